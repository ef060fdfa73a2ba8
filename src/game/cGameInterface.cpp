// cGameInterface: the in-game interface's modes and the state the world and the level set on it.
#include "game/cGameInterface.h"

#include "game/cGameWorld.h"
#include "render/cRenderer.h"

cGameInterface::cGameInterface(cGameWorld* owner)
    : nextMode(0), nextModeDelay(0.0f), letterboxOn(false), letterboxImmediate(false), hintStyle(-1),
      hintBoxBusy(false), fadeColour(0), fadeSeconds(0.0f), orderKinds{-1, -1, -1}, lastEventCode(-1),
      eventCount(0), world(owner), mode(MODE_HIDDEN) {
    SetName("GameInterface");
    type = "GAMEINTERFACE";
    className = "GameInterface";
    SetKey(ORDER_KEY);
    SetHitTransparent(false);
    SetOwnerId(0);
    const int width = gRenderer ? gRenderer->GetGuiWidth() : 0;
    SetRect(0.0f, 0.0f, width > 0 ? static_cast<float>(width) : 1600.0f, SCREEN_HEIGHT);
}

cGameInterface::~cGameInterface() {
    world = nullptr;  // the world may be going away: mode 0 must not pause it
    SetMode(MODE_HIDDEN);
}

void cGameInterface::SetMode(int m) {
    const int old = mode.load();
    if (m == old) {
        return;
    }
    switch (m) {
        case MODE_HIDDEN:
        case MODE_MENUS:
            SetLetterbox(false, false);
            nextModeDelay = 0.0f;
            nextMode = old;
            SetTooltipTitle(cString());
            if (world) {
                world->SetPaused(true);
            }
            break;
        case MODE_START:
            FollowUp(MODE_START2, 2.0f);
            hintStyle = -1;
            hintTextId = cString();
            hintBoxBusy = false;
            SetTooltipTitle(cString());
            break;
        case MODE_START2:
            FollowUp(MODE_PLAY, 1.0f);
            break;
        case MODE_RESULT:
            FollowUp(MODE_MENUS, 8.0f);
            break;
        default:
            break;
    }
    mode.store(m);
}

void cGameInterface::Update(float dt, float modelDt) {
    // The follow-up counts only while the world runs.
    if (nextModeDelay > 0.0f && world && !world->IsPaused()) {
        nextModeDelay -= dt;
        if (nextModeDelay <= 0.0f) {
            nextModeDelay = 0.0f;
            SetMode(nextMode);
        }
    }
    cInterfaceObject::Update(dt, modelDt);
}

void cGameInterface::HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y,
                                 int value) {
    (void)sender;
    (void)ownerId;
    lastEventCode = code;
    ++eventCount;
    (void)x;
    (void)y;
    (void)value;
}
