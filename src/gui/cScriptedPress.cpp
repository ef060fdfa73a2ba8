// cScriptedPress: the test-input file's presses on widgets.
#include "gui/cScriptedPress.h"

#include "engine/cConsole.h"
#include "gui/cInterface.h"
#include "gui/cInterfaceObject.h"
#include "platform/TestInput.h"

namespace {

// Depth first below the widget: the first shown widget of the name; every widget of the name counts
// in named.
cInterfaceObject* FindBelow(cInterfaceObject* widget, const cString& name, bool& named) {
    if (!widget || !widget->IsActive()) {
        if (widget && widget->GetName() == name) {
            named = true;
        }
        return nullptr;  // nothing below a hidden or suspended widget is shown
    }
    if (widget->GetName() == name) {
        named = true;
        int px = 0;
        int py = 0;
        cScriptedPress::Middle(*widget, px, py);
        // A match whose middle lies off the screen does not end the search: its children, then the
        // widgets after it, may still supply one.
        if (px >= 0 && py >= 0 && px < gInterface->GetClientWidth() && py < gInterface->GetClientHeight()) {
            return widget;
        }
    }
    for (int i = 0; i < widget->GetChildCount(); ++i) {
        // A child that is no cInterfaceObject casts to null, which the test at the top turns away.
        if (cInterfaceObject* found =
                FindBelow(dynamic_cast<cInterfaceObject*>(widget->GetChild(i)), name, named)) {
            return found;
        }
    }
    return nullptr;
}

// A widget counts as within itself; a null widget is within nothing.
bool IsWithin(const cInterfaceObject* widget, const cInterfaceObject* ancestor) {
    for (; widget; widget = widget->GetParentWidget()) {
        if (widget == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

void cScriptedPress::Begin(const std::string& widgetName) {
    name = cString(widgetName.c_str());
    stage = STAGE_AIM;
    frames = 0;
    aimed = false;
}

bool cScriptedPress::GiveUp(const char* why) {
    LogMessage("Input: press '" + name + "' " + why + ".", LOG_MISSING, "Interface", "INTERFACE");
    return false;
}

cInterfaceObject* cScriptedPress::Find(const cString& name, bool* named) {
    bool any = false;
    cInterfaceObject* found = nullptr;
    if (gInterface) {
        for (int i = gInterface->GetWidgetCount() - 1; i >= 0 && !found; --i) {
            found = FindBelow(gInterface->GetWidget(i), name, any);
        }
    }
    if (named) {
        *named = any || found;
    }
    return found;
}

void cScriptedPress::Middle(const cInterfaceObject& widget, int& px, int& py) {
    const cInterfaceObject::cRect at = widget.GetScreenRect();
    const float x = at.x0 + widget.GetWidth() / 2.0f;
    const float y = at.y0 + widget.GetHeight() / 2.0f;
    // Interface units become pixels, each axis by its own ratio: a middle at x 125 in an interface
    // 800 wide lands on pixel 250 of a 1600-pixel client area.
    px = static_cast<int>(x * static_cast<float>(gInterface->GetClientWidth()) / gInterface->GetWidth());
    py = static_cast<int>(y * static_cast<float>(gInterface->GetClientHeight()) / cInterface::HEIGHT);
}

bool cScriptedPress::Step() {
    // Tested before the lookup, so the button comes up even when the press itself hid or removed
    // the widget.
    if (stage == STAGE_RELEASE) {
        plat::InjectMouseButton(0, false);
        return false;
    }
    bool named = false;
    cInterfaceObject* widget = Find(name, &named);
    // Without an interface Find leaves named false, so this return also keeps the gInterface uses
    // below off a null pointer.
    if (!named) {
        return GiveUp("names no widget");
    }
    // Steps 1 to 120 may aim or press; the 121st finds frames at 120 and gives up.
    if (!widget || widget->IsHitTransparent() || frames >= MAX_FRAMES) {
        return GiveUp("not reached");  // not shown now, never hovered, or not within the frames
    }
    frames++;
    // A hover counts only after this press has moved the pointer, so the earliest press is on the
    // second step and its release on the third. A hovered child of the widget will do.
    if (aimed && IsWithin(gInterface->GetHoveredWidget(), widget)) {
        plat::InjectMouseButton(0, true);
        stage = STAGE_RELEASE;
        return true;
    }
    // The middle is taken anew on each aiming step, so the pointer follows a widget that moves.
    aimed = true;
    int px = 0;
    int py = 0;
    Middle(*widget, px, py);
    plat::InjectMouseMove(px, py);
    return true;
}
