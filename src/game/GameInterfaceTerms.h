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

cString Text(const char* id);
cString Number(int32_t n);
int32_t Whole(float value);
uint32_t WithAlpha(int alpha);

// A rectangle of interface units.
struct Area {
    float x0, y0, x1, y1;
    bool Meets(const Area& other) const {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
};

// A hint arrow showing in the world as the screen sees it, in interface units of a screen width
// units wide: its projected point, the interface units per world unit at its depth and its text's
// lines. False for another holder or one out of view.
struct HintView {
    float cx, cy, perUnit;
    int lines, longest;
};

bool ViewHint(const cGameWorld& world, const ceTextHolder* hint, float width, HintView& view);
// The hint's text lines as held, before any shift, with half a glyph to spare around them.
Area HintTextArea(const ceTextHolder& hint, const HintView& view);
// Where the hint arrows showing in the world stand on the screen: about each holder's projected
// point, its text's lines at the glyph size and the arrow, sized for their depth, with a glyph to
// spare at the sides and an arrow's length up and down.
std::vector<Area> HintAreas(const cGameWorld& world, float width);

}  // namespace gameinterface
