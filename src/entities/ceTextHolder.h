// ceTextHolder: a pop-up text in the world or on the screen. Show starts it; the holder then runs
// it through its appear, hold and fade phases in one of five styles and kills itself at the end.
// Style 3 in the world is a hint arrow that points down at the position, with its text above.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cVector.h"
#include "render/cBody.h"

class cSprite;
class cText;

class ceTextHolder : public cBody {
public:
    static constexpr const char* TYPE = "TEXTHOLDER";  // the module type
    enum Phase { PHASE_IDLE = 0, PHASE_APPEAR = 1, PHASE_HOLD = 2, PHASE_FADE = 3 };

    ceTextHolder();
    ~ceTextHolder() override;  // an on-screen text still attached leaves the interface with it

    void Init() override;  // the text widget, the arrow sprite, "TextHolders"
    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;

    void Show(bool inWorld, int style, float appear, float hold, float fade, bool autoFade,
              const cVector& where, const cString& shown, float size, uint32_t colourTop,
              uint32_t colourBottom);
    void SetFont(const cString& name);  // one the interface has loaded; nothing before Init
    void SetVelocity(const cVector& value) { velocity = value; }
    void AllowFade() { autoFade = true; }
    // The shift the interface set since the text was last placed, applied at once, so that the frame
    // being drawn shows the text where the interface put it for this frame's view.
    void ApplyScreenShift();

    // A colour with its alpha scaled by f (0 to 1) as the fades do it.
    static uint32_t FadeColour(uint32_t colour, float f);

    cSprite* GetArrow() const { return arrow; }
    cText* GetText() const { return text; }

    cSprite* arrow;  // a model of the body; owned through the model list
    cText* text;     // a child of the holder in the world, of the in-game interface on the screen
    int32_t phase;
    int32_t style;                         // 1-5; another style shows only in its hold
    float appearTime, holdTime, fadeTime;  // seconds
    bool autoFade;                         // false: the hold lasts until AllowFade or Kill
    bool inWorld;
    uint32_t colourTop, colourBottom;  // ARGB
    float size;                        // glyph width and height at full size
    cVector position;                  // world position, or interface x, y
    cVector velocity;                  // added to the position each second
    float phaseTime;                   // seconds in the current phase
    float age;                         // seconds since the holder was made

    // What the last frame laid out: glyph size, the text's offset, the arrow's size and bob.
    float glyph;
    cVector textOffset;
    float arrowWidth, arrowHeight;
    float arrowBob;  // top and bottom edge offsets, in units of the size
    // How far the text is moved across and up the screen to stay clear of the in-game interface's
    // bars and frames: in the world in world units at its depth, on the screen in interface units
    // (down positive); the interface sets it.
    float screenShiftX, screenShiftY;
    // On the screen: how far down the interface moved it below a text that held its place when it
    // came (interface units); kept for the rest of its life, so that it does not jump back.
    float columnShiftY;
    // The shift the last frame laid the text out with, and on the screen the widget's interface
    // place before it.
    float appliedShiftX, appliedShiftY;
    float placeX, placeY;

private:
    // One frame of the appear (appearing) or fade row of the style with f.
    void ApplyRow(float f, bool appearing);
    void ApplyHold();
    // Glyphs, colours, the text's offset and the position with its shifts.
    void Place(float glyph, float f, float vertical, float across, float rise);
    void SetArrow(float f, float k);
    void Bob();
    // Takes the on-screen widget out of the in-game interface and deletes it, once.
    void DropScreenText();

    bool onScreen;  // the widget is a child of the in-game interface
};
