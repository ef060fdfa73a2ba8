// cButton: the clickable widget of the menus and the in-game interface. Three looks (a shaded panel
// with a centred label, a check box with its label to the right, an image with an optional label),
// three behaviours (push, toggle, radio), the menu sounds, and every colour of the look derived from
// two colours and the state: enabled, hovered, held, checked.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "gui/cInterfaceObject.h"

class cPanel;
class cSprite;
class cText;

class cButton : public cInterfaceObject {
public:
    enum Look { LOOK_PANEL = 0, LOOK_CHECKBOX = 1, LOOK_IMAGE = 2 };
    enum Mode { MODE_PUSH = 0, MODE_TOGGLE = 1, MODE_RADIO = 2 };

    // The colours of one state, from the base colour C and the second colour H.
    struct Palette {
        uint32_t p1, p2, p3, p4, p5;  // from C: fills, border, highlight
        uint32_t q2, q3, q5;          // from H: label and check mark
        uint32_t s1, s2, t1, t2;      // black shadows of P2's and Q2's alpha
    };
    // C and H as given when enabled; desaturated and darkened by 32 when disabled.
    static Palette MakePalette(uint32_t color, uint32_t hoverColor, bool enabled);

    // Children and sprite go with the body.
    cButton();

    void Rebuild() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(int button) override;
    void OnMouseUp(int button) override;
    void OnClick(int button) override;

    void Setup(const cString& newLabel, const cString& newFontName, float newFontSize, int newLook,
               int newMode, uint32_t newColor, uint32_t newHoverColor, float newTextSpacing);
    void SetText(const cString& newLabel);
    const cString& GetText() const { return label; }
    void SetColors(uint32_t newColor, uint32_t newHoverColor);
    // The texture on the sprite; when the sprite then has one, the button takes its picture's size.
    void SetImage(const cString& textureName);
    void SetColor(uint32_t tint);  // the sprite's tint
    void SetTextOffset(float ox, float oy, float oz);
    void SetImageStyle(int style);
    void SetFixedTint(uint32_t tint);
    void Check();
    void Uncheck();  // not while held
    bool IsChecked() const { return checked; }
    bool IsHovered() const { return hovered; }
    bool IsHeld() const { return held; }
    int GetLook() const { return look; }
    int GetMode() const { return mode; }

    cPanel* GetPanel() const { return panel; }
    cPanel* GetCheckPanel() const { return checkPanel; }
    cText* GetLabel() const { return text; }
    cSprite* GetSprite() const { return sprite; }

private:
    // The box of looks 0 and 1, styled by hovered, held and checked.
    void StylePanel(const Palette& palette);
    void RebuildImage(const Palette& palette);

    int look;
    int mode;
    cString label;
    cString fontName;
    uint32_t color;       // C
    uint32_t hoverColor;  // H
    cPanel* panel;        // child "Panel"
    cPanel* checkPanel;   // child "CheckPanel"
    cText* text;          // child "Text"
    cSprite* sprite;      // in the body's models
    float fontSize;
    float textSpacing;
    bool held;
    bool hovered;
    bool checked;
    float textOffset[3];
    int imageStyle;
    uint32_t fixedTint;  // 0: the state's tint
};
