// TextFit: the text widget's own layout measures the text.
#include "TextFit.h"

#include <cstdio>

#include "gui/cFont.h"
#include "gui/cText.h"

TextSize LayOut(cFont* font, const TextBox& box, const std::string& text) {
    cText* widget = NEW cText();
    widget->SetSize(box.width, box.height);
    widget->SetFont(font);
    widget->SetStyle(cText::ALIGN_LEFT, 0xFFFFFFFFu, box.glyphWidth, box.glyphHeight, box.spacing,
                     0xFFFFFFFFu, box.lineSpacing);
    widget->SetText(cString(text.c_str(), int(text.size())));
    widget->Rebuild();
    const TextSize size{widget->GetTextWidth(), widget->GetTextHeight()};
    delete widget;
    return size;
}

std::string CheckFit(cFont* font, const TextBox& box, const std::string& id, const std::string& text) {
    // A glyph's quad is its whole cell, centred on its advance: past a line's last advance the
    // cell's empty margin may reach up to half a glyph further.
    const float slack = 0.5f * box.glyphWidth;
    const TextSize size = LayOut(font, box, text);
    if (size.width <= box.width + slack && size.height <= box.height + 0.5f) {
        return std::string();
    }
    char message[256];
    std::snprintf(message, sizeof(message), "TextID '%s' does not fit %s: %.0f x %.0f in a %.0f x %.0f box",
                  id.c_str(), box.where, double(size.width), double(size.height), double(box.width),
                  double(box.height));
    return message;
}
