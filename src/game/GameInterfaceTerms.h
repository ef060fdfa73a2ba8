// GameInterfaceTerms: what the in-game interface's files share: language texts and numbers, the
// tooltip pictures, and where the hint arrows in the world stand on the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cString.h"
#include "game/cGameInterface.h"

class cGameWorld;
class ceTextHolder;

namespace gameinterface {

inline constexpr const char* TOOLTIP_ICONS[cGameInterface::TOOLTIP_ROWS] = {
    "gui/main/drop_a_a",  "gui/main/compost_sp_a", "gui/main/flower_icon_00_a",
    "Particles/nectar_a", "Particles/seeds_a",     "gui/main/coin_sp_a"};
constexpr int SEEDS_ICON = 4;
// The money counter's shadow lies this far right and down of the counter (interface units): a
// small drop under its outlined digits, where a shadow above them doubled every digit.
constexpr float MONEY_SHADOW_DX = 4.0f;
constexpr float MONEY_SHADOW_DY = 4.0f;
constexpr uint32_t SHOP_LABEL_TOP = 0xFF703000u;  // the shop label's top colour

cString Text(const char* id);
cString Number(int32_t n);
int32_t Whole(float value);
uint32_t WithAlpha(int alpha);

// A rectangle of interface units.
using Area = cInterfaceObject::cRect;

// The smallest area that holds both.
inline Area Union(const Area& a, const Area& b) {
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
            a.y1 > b.y1 ? a.y1 : b.y1};
}

// A text showing in the world as the screen sees it, in interface units of a screen width units
// wide: its projected point, the interface units per world unit at its depth and its text's lines.
struct HintView {
    float cx, cy, perUnit;
    int lines, longest;
};

// False for another holder, one on the screen or one behind the camera. Where it draws: a hint arrow
// rising into its place or out of it stands off its position while it moves.
bool ViewWorldText(const cGameWorld& world, const ceTextHolder* holder, float width, HintView& view);
// The same at its position, where a hint arrow settles.
bool ViewSettledText(const cGameWorld& world, const ceTextHolder* holder, float width, HintView& view);
// The same for a hint arrow only.
bool ViewHint(const cGameWorld& world, const ceTextHolder* hint, float width, HintView& view);
// The text's lines as the last frame laid them out, before any shift, with a quarter glyph to spare
// around them.
Area WorldTextArea(const ceTextHolder& holder, const HintView& view);
// The honey meter's dial on the screen: the square about its display point; false when there is
// none in view.
bool MeterArea(const cGameWorld& world, float width, Area& area);
// Where the hint arrows showing in the world stand on the screen: about each holder's projected
// point, its text's lines at the glyph size and the arrow, sized for their depth, with a glyph to
// spare at the sides and an arrow's length up and down; one that rises takes in where it draws
// and where it settles.
std::vector<Area> HintAreas(const cGameWorld& world, float width);

}  // namespace gameinterface
