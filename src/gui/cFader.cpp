// cFader: the level's course through the states and the rectangle that shows it.
#include "gui/cFader.h"

#include "gui/cInterface.h"
#include "render/cRectangle.h"

// Moves a level between 0 and 1 and draws it as the alpha of one rectangle sized to the interface.
// FadeIn, FadeOut and SetOpaque only set state, speed and level, and Update steps the level and
// rebuilds the rectangle while a fade runs. In a settled state Update returns early, so a fade of
// zero length calls Rebuild itself.
cFader::cFader() : color(0xFF000000u), level(0.0f), speed(1.0f), state(STATE_CLEAR), rect(nullptr) {
    type = "FADER";
    SetName("Fader");
}

cFader::~cFader() = default;

void cFader::CreateModels() {
    if (ownsModels) {
        return;
    }
    rect = NEW cRectangle();
    rect->SetMaterialByName(0, cString("SYSTEM/blendedgui"));
    AddModel(rect);
    visible = false;
    ownsModels = true;
}

void cFader::DestroyModels() {
    if (!rect) {
        return;
    }
    RemoveModel(rect);
    delete rect;
    rect = nullptr;
    ownsModels = false;
}

void cFader::SetOpaque() {
    // Speed 0 with level 1 makes the next Update settle in STATE_OPAQUE and rebuild, even with a
    // zero time step.
    state = STATE_FADING_IN;
    speed = 0.0f;
    level = 1.0f;
    visible = true;
}

void cFader::FadeIn(float seconds) {
    visible = true;
    if (!(seconds > 0.0f)) {
        // An infinite speed would make the level of a frame without time NaN.
        level = 1.0f;
        state = STATE_OPAQUE;
        Rebuild();
        return;
    }
    // The time is for a full sweep: with 2 seconds the speed is 0.5, so a start at level 0.4
    // arrives after 1.2 seconds.
    speed = 1.0f / seconds;
    state = STATE_FADING_IN;
}

void cFader::FadeOut(float seconds) {
    visible = true;
    if (!(seconds > 0.0f)) {
        level = 0.0f;
        state = STATE_CLEAR;
        visible = false;
        Rebuild();
        return;
    }
    speed = 1.0f / seconds;
    state = STATE_FADING_OUT;
}

void cFader::Update(float dt, float modelDt) {
    cInterfaceObject::Update(dt, modelDt);
    switch (state) {
        case STATE_FADING_IN:
            level += dt * speed;
            if (level >= 1.0f) {
                level = 1.0f;
                state = STATE_OPAQUE;
            }
            break;
        case STATE_FADING_OUT:
            level -= dt * speed;
            if (level <= 0.0f) {
                level = 0.0f;
                state = STATE_CLEAR;
                visible = false;
            }
            break;
        default:
            return;
    }
    Rebuild();
}

void cFader::Rebuild() {
    if (rect) {
        // A colour alpha of 128 at level 0.5 draws as 64; fractions are cut off.
        const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(color >> 24) * level);
        const uint32_t corner = (alpha << 24) | (color & 0x00FFFFFFu);
        rect->SetCornerColors(corner, corner, corner, corner);
        rect->SetSize(gInterface ? gInterface->GetWidth() : cInterface::DEFAULT_WIDTH, cInterface::HEIGHT);
        rect->Build();
    }
    cInterfaceObject::Rebuild();
}
