// cScriptedClick: drives the click lines of a test-input file. Each frame it aims the pointer at
// the entity through the play camera (its detector sphere, else the entity itself, plus the line's
// offset); once the world hovers the entity, and a press there would go to the world rather than to
// the interface over it, it presses the button, and releases it a frame later. Where the interface
// covers the entity's middle it aims at another point of its detector sphere.
// A pick-up that has not taken the click by the next frame is aimed at and pressed again. A pick-up,
// or a pest, on the mouse ray counts as hovered behind what the ray picks: the press clicks every
// collectible and hurts every pest the ray crosses.
// Until the entity is seen inside the window's edge (its outer tenth on each side, where the
// interface's bars are), for at most 20 frames, the pointer rests in the middle of the window,
// where the play camera, which follows the pointer, looks at the middle of the field. An entity
// that is not there, or not hovered within 120 frames, is warned about and given up. A press line
// on an interface widget is carried out by cScriptedPress.
#pragma once

#include <cstdint>
#include <string>

#include "base/cString.h"
#include "base/cVector.h"
#include "gui/cScriptedPress.h"
#include "platform/TestInput.h"

class cBody;
class cGameWorld;

class cScriptedClick : public plat::ClickDriver {
public:
    static constexpr int MAX_FRAMES = 120;
    static constexpr int REST_FRAMES = 20;  // at most, in the middle until the entity is seen inside
    static constexpr int EDGE_PART = 10;    // a tenth of the window on each side is its edge

    // The game's driver, set while the game runs.
    static void Install();
    static void Uninstall();

    void Begin(const plat::InputEvent& click) override;
    bool Step() override;

    // The window pixel under which the point is seen, false when it lies outside the view.
    static bool Project(const cGameWorld& world, const cVector& point, int& px, int& py);
    // The same window point in pixels wherever it lies, inside the window or beyond its edges;
    // false only behind the ray's near point.
    static bool ProjectAnywhere(const cGameWorld& world, const cVector& point, float& x, float& y);
    // The window pixel lies inside the window's edge.
    static bool Inside(int px, int py);
    // A press at the point (interface units) or the window pixel goes to the world: the interface's
    // hit test there meets the world's in-game interface itself, no widget over it.
    static bool ReachesWorld(const cGameWorld& world, float ux, float uy);
    static bool PixelReachesWorld(const cGameWorld& world, int px, int py);
    // The window pixel to aim at: the target's middle (plus the offset) where a press there reaches
    // the world, else another point inside its detector sphere that does; false when none does.
    static bool Aim(const cGameWorld& world, const cBody* target, const cVector& offset, int& px, int& py);
    // "Locate <name> <x> <y> <hovered 0 or 1>": the window pixel under which the entity (its
    // detector sphere, else itself) is seen, at a point no interface widget covers where there is
    // one (as Aim), and whether a press now would click it (the world hovers it and no widget lies
    // under the pointer); "Locate <name> none"
    // when it is not there or out of view.
    static std::string Describe(cGameWorld& world, const cString& name);
    // "Locate <label> <x> <y> <hit> <enabled>": the window pixel at the middle of the visible part of
    // the first shown button with that label some part of which lies in the window, searched from the top
    // widget down; whether a press there lands on it (1 or 0) and whether it is enabled; "Locate
    // <label> none" when there is none.
    static std::string DescribeButton(const cString& label);

private:
    enum Stage { STAGE_AIM, STAGE_RELEASE, STAGE_CHECK };

    bool GiveUp();
    // The detector sphere whose owner the entity is, or the entity itself.
    static cBody* Target(cGameWorld& world, cBody* entity);
    // The world hovers the entity, or its detector sphere is under the pointer; never while the
    // letterbox is on, when the world does not pick.
    static bool IsHovered(const cGameWorld& world, const cBody* entity, const cBody* target);

    bool pressing = false;  // a press line on a widget, carried out by press
    cScriptedPress press;
    std::string name;
    int button = 0;  // 0 left, 2 right
    bool hasOffset = false;
    cVector offset;
    Stage stage = STAGE_AIM;
    int frames = 0;            // frames spent aiming
    int hoveredFrames = 0;     // frames in a row the entity was hovered
    bool pickUpClick = false;  // the press was on a collectible, which is checked after the release
    int clicksBefore = 0;      // the clicks it had taken before the press
    bool seenInside = false;   // the entity was seen inside the window's edge (or the rest is over)
};
