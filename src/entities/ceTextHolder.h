// ceTextHolder: a pop-up text in the world or on the screen. Show starts its appear, hold and fade
// animation; so far it keeps what it was asked to show.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cVector.h"
#include "render/cBody.h"

class ceTextHolder : public cBody {
public:
    ceTextHolder();
    ~ceTextHolder() override;

    void Init() override;  // joins "TextHolders"
    cBody* Spawn(const cString& spawnName) override;

    void Show(bool inWorld, int style, float appear, float hold, float fade, bool endFlag,
              const cVector& where, const cString& text, float size, uint32_t colourTop,
              uint32_t colourBottom);
    void SetFont(const cString& name) { fontName = name; }

    cVector driftVelocity;  // units per second, set by the caller right after Show
    bool endFlag;           // set to dismiss a text that waits in its hold phase

    // What the last Show asked for.
    bool inWorld;
    int style;                             // 0-5
    float appearTime, holdTime, fadeTime;  // seconds
    cVector showPosition;
    cString text;
    float size;
    uint32_t colourTop, colourBottom;  // ARGB
    cString fontName;
};
