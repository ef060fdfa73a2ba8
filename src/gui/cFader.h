// cFader: a full-screen colour curtain over the widgets below it. It fades in to opaque or out to
// clear at a speed in levels per second, and hides itself once clear.
#pragma once

#include <cstdint>

#include "gui/cInterfaceObject.h"

class cRectangle;

class cFader : public cInterfaceObject {
public:
    enum State { STATE_FADING_IN = 0, STATE_FADING_OUT = 1, STATE_CLEAR = 2, STATE_OPAQUE = 3 };

    cFader();
    ~cFader() override;

    void Update(float dt, float modelDt) override;
    // The rectangle, once; the fader starts hidden.
    void CreateModels() override;
    void DestroyModels() override;
    void Rebuild() override;

    void SetColor(uint32_t c) { color = c; }
    uint32_t GetColor() const { return color; }
    // Opaque from the next update on, whatever its time step.
    void SetOpaque();
    // Fades over the given seconds from the current level; 0 seconds or less ends the fade at once.
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    int GetState() const { return state; }
    float GetLevel() const { return level; }
    cRectangle* GetRect() const { return rect; }

private:
    uint32_t color;  // ARGB; the drawn alpha is its alpha x level
    float level;     // 0 clear .. 1 opaque
    float speed;     // levels per second
    int state;
    cRectangle* rect;  // in the body's model list while the models exist
};
