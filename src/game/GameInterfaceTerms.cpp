// GameInterfaceTerms: the helpers the in-game interface's files share.
#include "game/GameInterfaceTerms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "entities/ceTextHolder.h"
#include "game/cGameWorld.h"
#include "game/cScriptedClick.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

namespace gameinterface {

cString Text(const char* id) {
    return gInterpreter ? gInterpreter->GetText(id) : cString();
}

cString Number(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(n));
    return cString(digits);
}

int32_t Whole(float value) {
    return TruncateToInt(value);
}

uint32_t WithAlpha(int alpha) {
    return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

bool ViewHint(const cGameWorld& world, const ceTextHolder* hint, float width, HintView& view) {
    cLayer* layer = world.GetLayer();
    const float screenW = gRenderer ? static_cast<float>(gRenderer->GetScreenWidth()) : 0.0f;
    const float screenH = gRenderer ? static_cast<float>(gRenderer->GetScreenHeight()) : 0.0f;
    if (!hint || !layer || screenW <= 0.0f || screenH <= 0.0f || !hint->text || !hint->inWorld ||
        hint->style != 3 || hint->phase == ceTextHolder::PHASE_IDLE || hint->IsDead()) {
        return false;
    }
    const cVector point = hint->position;  // where it shows, before its rise
    const float depth = (point * layer->GetView()).z;
    int px = 0, py = 0;
    if (!(depth > 0.0f) || !cScriptedClick::Project(world, point, px, py)) {
        return false;
    }
    // Screen units per world unit at that depth (the camera's 60 degrees up and down).
    view.perUnit = cInterface::HEIGHT / (2.0f * depth * std::tan(PI / 6.0f));
    view.cx = static_cast<float>(px) * width / screenW;
    view.cy = static_cast<float>(py) * cInterface::HEIGHT / screenH;
    const cString shown = hint->text->GetText();
    view.lines = 1;
    view.longest = 0;
    int run = 0;
    for (int k = 0; k < shown.GetLength(); ++k) {
        run = shown.GetText()[k] == '\n' ? 0 : run + 1;
        view.lines += shown.GetText()[k] == '\n' ? 1 : 0;
        view.longest = std::max(view.longest, run);
    }
    return true;
}

Area HintTextArea(const ceTextHolder& hint, const HintView& view) {
    const float glyph = std::max(hint.glyph, hint.size) * view.perUnit;
    const float lift = (3.5f * hint.size + 2.0f) * view.perUnit;
    const float half = 0.5f * glyph * static_cast<float>(view.longest + 1);
    return {view.cx - half, view.cy - lift - 1.5f * static_cast<float>(view.lines) * glyph - 0.5f * glyph,
            view.cx + half, view.cy - lift + 0.5f * glyph};
}

std::vector<Area> HintAreas(const cGameWorld& world, float width) {
    std::vector<Area> areas;
    cGroup* group = gInterpreter ? gInterpreter->FindGroupByName("TextHolders") : nullptr;
    if (!group) {
        return areas;
    }
    cNamedList<cModule>& holders = group->GetMembers();
    for (int i = 0; i < holders.GetCount(); ++i) {
        const ceTextHolder* hint = dynamic_cast<const ceTextHolder*>(holders[i]);
        HintView view{};
        if (!ViewHint(world, hint, width, view)) {
            continue;
        }
        const float glyph = std::max(hint->glyph, hint->size) * view.perUnit;
        const float arrow = std::max(hint->arrowHeight, 5.0f * hint->size) * view.perUnit;
        const float half = std::max(0.5f * glyph * static_cast<float>(view.longest), 0.25f * arrow) + glyph;
        areas.push_back({view.cx - half, view.cy - arrow - 1.5f * static_cast<float>(view.lines) * glyph,
                         view.cx + half, view.cy + arrow});
    }
    return areas;
}

}  // namespace gameinterface
