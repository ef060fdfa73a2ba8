// TextFit: a text laid out by the text widget in a box of the interface, with a font's metrics, to
// see whether it stays inside the box.
#pragma once

#include <string>

class cFont;

struct TextBox {
    const char* where;  // the widget, for messages
    float glyphWidth, glyphHeight;
    float spacing, lineSpacing;
    float width, height;
};

struct TextSize {
    float width, height;
};

// The size the text widget gives the text, left aligned in the box (lines wrap at its width).
TextSize LayOut(cFont* font, const TextBox& box, const std::string& text);

// "" when the text fits the box, else a message naming the id, the box and both sizes.
std::string CheckFit(cFont* font, const TextBox& box, const std::string& id, const std::string& text);
