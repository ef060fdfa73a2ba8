// cScriptedPress: a test-input file's press on an interface widget by its name. Each frame it looks
// the widget up among the shown widgets (every one up its parent chain visible and not suspended,
// its middle on the screen; of several, the first in the topmost top-level widget), puts the pointer
// on its middle and, once the interface hovers it, presses the left button and releases it a frame
// later. A name no widget has, a widget not shown and one the pointer cannot hover (hit-transparent)
// are given up at once, as a click on an entity that is not there; so is a widget not hovered within
// MAX_FRAMES (covered, or sliding away under the pointer). Each give-up is a warning.
#pragma once

#include <string>

#include "base/cString.h"

class cInterfaceObject;

class cScriptedPress {
public:
    static constexpr int MAX_FRAMES = 120;

    void Begin(const std::string& widgetName);
    bool Step();  // false once the press is done or given up

    // The shown widget of that name, else null; any widget of the name, shown or not, in named.
    static cInterfaceObject* Find(const cString& name, bool* named = nullptr);
    // The window pixel of the widget's middle.
    static void Middle(const cInterfaceObject& widget, int& px, int& py);

private:
    enum Stage { STAGE_AIM, STAGE_RELEASE };

    bool GiveUp(const char* why);

    cString name;
    Stage stage = STAGE_AIM;
    int frames = 0;
    bool aimed = false;  // the pointer was put on the widget's middle last frame
};
