// cGameInterface: the in-game interface, a full-screen widget over the world. The world is its
// event handler, so a press on the bare field reaches the world; the world hands back the events it
// does not handle. So far it keeps its display mode with the timed follow-ups between modes, the
// letterbox, the tooltip and the hint box; its displays come with the HUD.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/cString.h"
#include "gui/cEventHandler.h"
#include "gui/cInterfaceObject.h"

class cGameWorld;

class cGameInterface : public cInterfaceObject, public cEventHandler {
public:
    enum Mode {
        MODE_HIDDEN = 0,
        MODE_START = 1,
        MODE_START2 = 2,
        MODE_PLAY = 3,
        MODE_MENUS = 4,
        MODE_RESULT = 5,
        MODE_SHOP = 7
    };
    static constexpr int ORDER_KEY = 10;

    explicit cGameInterface(cGameWorld* owner);
    ~cGameInterface() override;  // back to mode 0

    void Update(float dt, float modelDt) override;
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override;

    // Nothing when the interface already is in that mode.
    void SetMode(int m);
    int GetMode() const { return mode.load(); }
    void Hide() { SetMode(MODE_HIDDEN); }
    void Fade(uint32_t colour, float seconds) {
        fadeColour = colour;
        fadeSeconds = seconds;
    }
    void SetLetterbox(bool on, bool immediate) {
        letterboxOn = on;
        letterboxImmediate = immediate;
    }
    bool IsLetterboxOn() const { return letterboxOn; }
    void SetHintText(int style, const cString& textId) {
        hintStyle = style;
        hintTextId = textId;
    }
    bool IsHintBoxBusy() const { return hintBoxBusy; }
    void UpdateOrderDisplay(int kind0, int kind1, int kind2) {
        orderKinds[0] = kind0;
        orderKinds[1] = kind1;
        orderKinds[2] = kind2;
    }

    int nextMode;         // the follow-up
    float nextModeDelay;  // seconds; 0 no follow-up
    bool letterboxOn;
    bool letterboxImmediate;
    int hintStyle;  // hint box portrait
    cString hintTextId;
    bool hintBoxBusy;
    uint32_t fadeColour;  // ARGB
    float fadeSeconds;
    int orderKinds[3];
    int lastEventCode;  // of the last event the world handed on; -1 none
    int eventCount;

private:
    void FollowUp(int m, float seconds) {
        nextMode = m;
        nextModeDelay = seconds;
    }

    cGameWorld* world;  // the owner; not owned
    std::atomic<int> mode;
};
