// cButton: the state's colours, the three looks laid out on the children, and the menu sounds.
#include "gui/cButton.h"

#include "base/Color.h"
#include "gui/GuiImage.h"
#include "gui/cPanel.h"
#include "gui/cText.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

namespace {

const char* const MATERIAL = "SYSTEM/blendedgui";
const char* const SOUND_HOVER = "sfx/menu_mouseover";
const char* const SOUND_CLICK = "sfx/menu_click";
constexpr float HOVER_VOLUME = 0.45f;
constexpr float CLICK_VOLUME = 0.5f;
constexpr float PANEL_BORDER = 3.0f;
constexpr float CHECK_BORDER = 1.5f;
constexpr float CHECK_INSET = 3.0f;  // the check mark inside the box
constexpr float LABEL_GAP = 6.0f;    // between the box and the check box's label

// rgb of c with its alpha scaled by factor / 256.
uint32_t ScaledAlpha(uint32_t c, uint32_t factor) {
    // The product is shifted down by 8 bits, so a factor of 255 does not quite keep the alpha: 255
    // * 255 >> 8 is 254, and a factor of 192 turns 255 into 191.
    return SetColorAlpha(c, int32_t(((c >> 24) * factor) >> 8));
}

uint32_t BlackWithAlpha(uint32_t alpha) {
    return SetColorAlpha(0, int32_t(alpha));
}

void PlayMenuSound(const char* name, float volume) {
    // With no sound manager the button works silently.
    if (gSoundManager) {
        gSoundManager->PlaySound(cString(name), volume, 0.0f, 1.0f, false);
    }
}

}  // namespace

// Every colour is derived from c and h after the disabled adjustment, so a disabled button dims as
// a whole without its own case for each entry. The order of the assignments matters: p3 and p4
// start from p1, p5 from p2, q5 from q2, and the shadows read the alpha already scaled into p2 and
// q2.
cButton::Palette cButton::MakePalette(uint32_t c, uint32_t h, bool enabled) {
    if (!enabled) {
        c = BrightenColor(DesaturateColor(c), -32);
        h = BrightenColor(DesaturateColor(h), -32);
    }
    Palette p;
    p.p1 = ScaledAlpha(c, 192);
    p.p2 = ScaledAlpha(c, 255);
    p.p3 = BrightenColor(p.p1, -32);
    p.p4 = BrightenColor(p.p1, -96);
    p.p5 = BrightenColor(p.p2, 64);
    p.q2 = ScaledAlpha(h, 255);
    p.q3 = BrightenColor(ScaledAlpha(h, 192), -32);
    p.q5 = BrightenColor(p.q2, 64);
    // The shadows take only the alpha of p2 and q2, halved here and quartered for s2 and t2: an
    // alpha of 254 gives 127 and 63, so a translucent button casts a fainter shadow.
    p.s1 = BlackWithAlpha(((p.p2 >> 24) * 128) >> 8);
    p.s2 = BlackWithAlpha(((p.p2 >> 24) * 64) >> 8);
    p.t1 = BlackWithAlpha(((p.q2 >> 24) * 128) >> 8);
    p.t2 = BlackWithAlpha(((p.q2 >> 24) * 64) >> 8);
    return p;
}

cButton::cButton()
    : look(LOOK_PANEL), mode(MODE_PUSH), fontName("system"), color(0xFF0000FFu), hoverColor(0xFFFFFFFFu),
      panel(nullptr), checkPanel(nullptr), text(nullptr), sprite(nullptr), fontSize(16.0f), textSpacing(0.0f),
      held(false), hovered(false), checked(false), textOffset{0.0f, 0.0f, 0.0f}, imageStyle(0), fixedTint(0) {
    // The three children are made once and kept for all looks; Rebuild shows, hides and resizes
    // them, so the look can change at any time without creating or deleting widgets.
    panel = NEW cPanel();
    panel->SetName("Panel");
    AddChild(panel);
    checkPanel = NEW cPanel();
    checkPanel->SetName("CheckPanel");
    AddChild(checkPanel);
    text = NEW cText();
    text->SetName("Text");
    AddChild(text);
    sprite = NEW cSprite();
    sprite->ReserveGroups(1);
    sprite->SetAllMaterials(cString(MATERIAL));
    AddModel(sprite);
    hitTransparent = false;
    type = "BUTTON";
    // The radio handling in OnMouseDown compares this exact string, so a button whose class name
    // differs is not unchecked by its siblings.
    className = "Button";
    dirty = true;
}

// Only stores the values and marks the widget dirty; colours, rectangles and label reach the
// children in Rebuild.
void cButton::Setup(const cString& newLabel, const cString& newFontName, float newFontSize, int newLook,
                    int newMode, uint32_t newColor, uint32_t newHoverColor, float newTextSpacing) {
    label = newLabel;
    fontName = newFontName;
    fontSize = newFontSize;
    look = newLook;
    mode = newMode;
    color = newColor;
    hoverColor = newHoverColor;
    textSpacing = newTextSpacing;
    dirty = true;
}

void cButton::SetText(const cString& newLabel) {
    label = newLabel;
    dirty = true;
}

void cButton::SetColors(uint32_t newColor, uint32_t newHoverColor) {
    color = newColor;
    hoverColor = newHoverColor;
    dirty = true;
}

void cButton::SetImage(const cString& textureName) {
    // When the named picture is not found, ShowImage returns the one already on the sprite, so the
    // button is sized to that earlier picture. Only a sprite with no texture at all leaves the
    // size alone.
    if (const cTexture* shown = ShowImage(sprite, textureName)) {
        SetSize(float(shown->GetContentWidth()), float(shown->GetContentHeight()));
    }
}

void cButton::SetColor(uint32_t tint) {
    // Goes straight to the sprite and is not remembered: in the image look the next Rebuild
    // replaces it with the state's tint or the fixed one. A tint that must last goes through
    // SetFixedTint.
    sprite->SetColor(tint);
}

void cButton::SetTextOffset(float ox, float oy, float oz) {
    textOffset[0] = ox;
    textOffset[1] = oy;
    textOffset[2] = oz;
    dirty = true;
}

void cButton::SetImageStyle(int style) {
    imageStyle = style;
    dirty = true;
}

void cButton::SetFixedTint(uint32_t tint) {
    // A value of 0 hands the tint back to the button's state.
    fixedTint = tint;
    dirty = true;
}

void cButton::Check() {
    // Sets this button alone: radio siblings are not unchecked and no sound is played, unlike a
    // press with the mouse.
    checked = true;
    dirty = true;
}

void cButton::Uncheck() {
    if (!held) {
        checked = false;
        dirty = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Events

void cButton::OnMouseEnter() {
    hovered = true;
    PlayMenuSound(SOUND_HOVER, HOVER_VOLUME);
    dirty = true;
    cInterfaceObject::OnMouseEnter();
}

void cButton::OnMouseLeave() {
    hovered = false;
    dirty = true;
    cInterfaceObject::OnMouseLeave();
}

void cButton::OnMouseDown(int button) {
    held = true;
    // This test has to come before the radio branch sets checked, or a radio button would never
    // click. As it stands, a button that is already checked is silent when pressed, except a
    // toggle, which changes each time it is clicked.
    if (!checked || mode == MODE_TOGGLE) {
        PlayMenuSound(SOUND_CLICK, CLICK_VOLUME);
    }
    // A radio group is the set of radio buttons directly under the same parent, so two independent
    // groups need separate parents. The siblings' flags are cleared directly rather than through
    // Uncheck, which would refuse one that is held.
    if (mode == MODE_RADIO) {
        if (cModule* owner = GetParent()) {
            for (int i = 0; i < owner->GetChildCount(); ++i) {
                auto* sibling = dynamic_cast<cButton*>(owner->GetChild(i));
                if (sibling && sibling != this && sibling->className == "Button" &&
                    sibling->mode == MODE_RADIO) {
                    sibling->checked = false;
                    sibling->dirty = true;
                }
            }
        }
        checked = true;
    }
    dirty = true;
    cInterfaceObject::OnMouseDown(button);
}

void cButton::OnMouseUp(int button) {
    held = false;
    dirty = true;
    cInterfaceObject::OnMouseUp(button);
}

void cButton::OnClick(int button) {
    if (mode == MODE_TOGGLE) {
        // A toggle changes on the click, while a radio button is already checked on the press.
        // Until then the held flag alone gives the toggle its pressed look.
        checked = !checked;
    }
    dirty = true;
    cInterfaceObject::OnClick(button);
}

// ---------------------------------------------------------------------------------------------------
// Looks

void cButton::StylePanel(const Palette& p) {
    // Held and checked look the same. Pressing swaps the two fills of the resting style, and
    // hovering moves both fills one step brighter, from p3 and p4 to p1 and p3; the border stays
    // p2 throughout.
    const bool pressedLook = held || checked;
    if (hovered) {
        if (pressedLook) {
            panel->SetStyle(p.p3, p.p1, 3, p.p2, PANEL_BORDER);
        } else {
            panel->SetStyle(p.p1, p.p3, 1, p.p2, PANEL_BORDER);
        }
    } else if (pressedLook) {
        panel->SetStyle(p.p4, p.p3, 3, p.p2, PANEL_BORDER);
    } else {
        panel->SetStyle(p.p3, p.p4, 1, p.p2, PANEL_BORDER);
    }
}

void cButton::Rebuild() {
    const Palette p = MakePalette(color, hoverColor, enabled);
    // Both boxes are emptied first so that a box the current look does not use keeps no area or
    // points from an earlier look. The branches below give a size back to those they need.
    for (cPanel* box : {panel, checkPanel}) {
        box->SetRect(0.0f, 0.0f, 0.0f, 0.0f);
        box->ClearPoints();
    }
    const uint32_t labelColor = hovered ? p.q5 : p.q2;
    switch (look) {
        case LOOK_PANEL:
            panel->SetRect(0.0f, 0.0f, width, height);
            panel->SetVisible(true);
            StylePanel(p);
            text->SetRect((height - fontSize) / 2.0f, 0.0f, width, height);
            text->SetFont(fontName);
            text->SetText(label);
            text->SetStyle(cText::ALIGN_CENTER, labelColor, fontSize, fontSize, textSpacing, labelColor,
                           0.0f);
            // The pointer passes through the label to the button, so hovering the text does not
            // count as leaving the button.
            text->SetHitTransparent(true);
            text->SetVisible(true);
            checkPanel->SetVisible(false);
            sprite->SetVisible(false);
            panel->Rebuild();
            text->Rebuild();
            break;
        case LOOK_CHECKBOX:
            panel->SetRect(0.0f, 0.0f, height, height);
            panel->SetVisible(true);
            StylePanel(p);
            if (checked) {
                checkPanel->SetStyle(p.q2, p.q5, 1, p.q2, CHECK_BORDER);
                // The box is a square as high as the button. With a height of 20 the mark sits at
                // 3, 3 and is 14 by 14, and the label starts at 26; a button 120 wide leaves it
                // 94.
                checkPanel->SetRect(CHECK_INSET, CHECK_INSET, height - 2.0f * CHECK_INSET,
                                    height - 2.0f * CHECK_INSET);
                checkPanel->SetVisible(true);
            } else {
                checkPanel->SetVisible(false);
            }
            text->SetRect(height + LABEL_GAP, 0.0f, width - height - LABEL_GAP, height);
            text->SetFont(fontName);
            text->SetText(label);
            text->SetStyle(cText::ALIGN_LEFT, labelColor, fontSize, fontSize, textSpacing, labelColor, 0.0f);
            // The label takes the pointer itself: over it, the label is hovered and pressed.
            text->SetHitTransparent(false);
            text->SetVisible(true);
            sprite->SetVisible(false);
            checkPanel->Rebuild();
            panel->Rebuild();
            text->Rebuild();
            break;
        case LOOK_IMAGE:
            RebuildImage(p);
            break;
        default:
            break;
    }
    cInterfaceObject::Rebuild();
}

void cButton::RebuildImage(const Palette& p) {
    const bool pressedLook = held || checked;
    // A picture button of the plain style reads at rest and disabled: its label stands in the
    // button's own colour over the picture at half brightness, and a disabled one, dimmer, over the
    // picture darkened (a faint shadow of a picture under a black label could not be read). The
    // hover colour shows under the pointer.
    const bool plain = imageStyle == 0;
    // A fixed tint overrides every state, even disabled, so only the label's colours then show the
    // state. Otherwise disabled wins over pressed, and pressed over hovered.
    uint32_t tint = fixedTint;
    if (tint == 0) {
        if (!enabled) {
            tint = imageStyle == 3 ? 0xC0000000u : (plain ? 0xC0404040u : 0x40000000u);
        } else if (pressedLook) {
            tint = 0xFFFFFFFFu;
        } else if (hovered) {
            tint = 0xFFD0D0D0u;
        } else {
            tint = imageStyle == 3 ? 0xFFA0A0A0u : 0xE0808080u;
        }
    }
    sprite->SetColor(tint);

    // The label's two colours follow the same precedence as the tint, but ignore the fixed one.
    // The image style matters only at rest and when disabled; the plain style passes the same
    // colour twice there, so its label has a single colour.
    uint32_t first, second;
    if (!enabled) {
        first = imageStyle == 2 ? p.p2 : (plain ? p.p1 : p.s2);
        second = imageStyle == 2 ? p.q2 : (plain ? p.p1 : p.t2);
    } else if (pressedLook) {
        first = p.p5;
        second = p.q5;
    } else if (hovered) {
        first = p.p2;
        second = p.q2;
    } else {
        first = imageStyle == 1 ? p.s1 : (plain ? p.p2 : p.p3);
        second = imageStyle == 1 ? p.t1 : (plain ? p.p2 : p.q3);
    }
    text->SetFont(fontName);
    text->SetText(label);
    // The label's line is centred vertically by its font size: a height of 40 and a font size of
    // 16 put it at 12, plus the offset. The horizontal offset moves the rectangle without
    // narrowing it, so the centred text shifts by the full amount.
    text->SetRect(textOffset[0], height / 2.0f - fontSize / 2.0f + textOffset[1], width, height);
    text->SetStyle(cText::ALIGN_CENTER, first, fontSize, fontSize, textSpacing, second, 0.0f);
    text->SetHitTransparent(true);
    text->SetVisible(true);

    // The padding enlarges the sprite beyond the button and moves it back by a quarter of itself:
    // a width of 100 with a padding of 8 gives a sprite 108 wide at 47. Without padding it lies at
    // the button's middle less one unit.
    sprite->SetSize(width + imagePadWidth, height + imagePadHeight);
    sprite->SetPosition((width - imagePadWidth / 2.0f) / 2.0f - 1.0f,
                        (height - imagePadHeight / 2.0f) / 2.0f - 1.0f, 0.0f);
    sprite->SetVisible(true);
    sprite->Build();
    checkPanel->SetVisible(false);
    panel->SetVisible(false);
    text->Rebuild();
}
