// cWindow: a frame widget. A bordered frame, a title bar with its title text and a content panel
// for the owner's widgets; a double click minimises it to its title bar and restores it.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "gui/cInterfaceObject.h"

class cPanel;
class cText;

class cWindow : public cInterfaceObject {
public:
    static constexpr int STYLE_BEVELLED = 1;  // any other style is the plain look
    static constexpr float DEFAULT_BAR_HEIGHT = 32.0f;
    static constexpr uint32_t DEFAULT_COLOR = 0xFF3060A0u;   // frame edge and title bar
    static constexpr uint32_t DEFAULT_COLOR2 = 0xFFFFFFFFu;  // title text

    // Creates and attaches the children "Frame", "TitleBar", "TitleText" and "WindowContent" in that
    // order; children are kept and drawn in name order, which is this one. Defaults: the bevelled
    // style, font "system", an empty title, a bar 32 units high, the colours above; the window
    // takes the pointer and can be dragged.
    cWindow();
    ~cWindow() override;

    void Rebuild() override;
    // Minimises or restores; reports no event of its own.
    void OnDoubleClick() override;

    void SetStyle(int value) {
        style = value;
        dirty = true;
    }
    void SetTitle(const cString& text) {
        title = text;
        dirty = true;
    }
    void SetFontName(const cString& name) {
        fontName = name;
        dirty = true;
    }
    void SetColors(uint32_t c, uint32_t c2) {
        color = c;
        color2 = c2;
        dirty = true;
    }
    void SetBarHeight(float h) {
        barHeight = h;
        dirty = true;
    }
    bool IsMinimised() const { return minimised; }
    cPanel* GetFrame() const { return frame; }
    cPanel* GetTitleBar() const { return titleBar; }
    cText* GetTitleText() const { return titleText; }
    cPanel* GetContent() const { return content; }

private:
    int style;
    cString title;
    cString fontName;
    uint32_t color, color2;  // ARGB
    cPanel* frame;           // the four are child widgets, deleted with the window's children
    cPanel* content;
    cPanel* titleBar;
    cText* titleText;
    float barHeight;
    bool minimised;
    float savedHeight;  // the height to restore
};
