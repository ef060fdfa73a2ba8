// GameInterfaceTerms: the helpers the in-game interface's files share.
#include "game/GameInterfaceTerms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "entities/ceItem.h"
#include "entities/ceMouseDetectorSphere.h"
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

namespace {

// The point as the screen sees it, in interface units of a screen width units wide, with the
// interface units per world unit at its depth; false behind the camera. A point beyond the window's
// edges is seen there too: a text about it may still reach into the window.
bool ViewPoint(const cGameWorld& world, const cVector& point, float width, float& cx, float& cy,
               float& perUnit) {
    cLayer* layer = world.GetLayer();
    const float screenW = gRenderer ? static_cast<float>(gRenderer->GetScreenWidth()) : 0.0f;
    const float screenH = gRenderer ? static_cast<float>(gRenderer->GetScreenHeight()) : 0.0f;
    if (!layer || screenW <= 0.0f || screenH <= 0.0f) {
        return false;
    }
    const float depth = (point * layer->GetView()).z;
    float px = 0.0f, py = 0.0f;
    if (!(depth > 0.0f) || !cScriptedClick::ProjectAnywhere(world, point, px, py)) {
        return false;
    }
    // Screen units per world unit at that depth (the camera's 60 degrees up and down).
    perUnit = cInterface::HEIGHT / (2.0f * depth * std::tan(PI / 6.0f));
    cx = std::floor(px) * width / screenW;
    cy = std::floor(py) * cInterface::HEIGHT / screenH;
    return true;
}

}  // namespace

namespace {

bool ViewTextAt(const cGameWorld& world, const ceTextHolder* holder, bool settled, float width,
                HintView& view) {
    if (!holder || !holder->text || !holder->inWorld || holder->phase == ceTextHolder::PHASE_IDLE ||
        holder->IsDead()) {
        return false;
    }
    // The body stands where the last frame laid it out, a hint lifted by its rise; before its first
    // frame it stands nowhere yet and shows at its position.
    const cVector at = settled || !(holder->glyph > 0.0f) ? holder->position : holder->GetPosition();
    if (!ViewPoint(world, at, width, view.cx, view.cy, view.perUnit)) {
        return false;
    }
    const cString shown = holder->text->GetText();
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

}  // namespace

bool ViewWorldText(const cGameWorld& world, const ceTextHolder* holder, float width, HintView& view) {
    return ViewTextAt(world, holder, false, width, view);
}

bool ViewSettledText(const cGameWorld& world, const ceTextHolder* holder, float width, HintView& view) {
    return ViewTextAt(world, holder, true, width, view);
}

bool ViewHint(const cGameWorld& world, const ceTextHolder* hint, float width, HintView& view) {
    return hint && hint->style == 3 && ViewWorldText(world, hint, width, view);
}

Area WorldTextArea(const ceTextHolder& holder, const HintView& view) {
    // The lines hang down the screen from the text's vertical offset, centred on the point across.
    const float glyph = std::max(holder.glyph, holder.size);
    const float offsetY = holder.textOffset.y - holder.appliedShiftY;
    float half = 0.5f * glyph * static_cast<float>(view.longest);
    float drop = glyph * static_cast<float>(view.lines);
    if (const cText* text = holder.text; text && text->GetLineCount() > 0) {
        // As the last frame laid them out.
        half = 0.5f * text->GetWidestLine();
        drop = glyph * static_cast<float>(text->GetLineCount());
    }
    const float spare = 0.25f * glyph;
    const float top = view.cy - offsetY * view.perUnit;
    return {view.cx - (half + spare) * view.perUnit, top - spare * view.perUnit,
            view.cx + (half + spare) * view.perUnit, top + (drop + spare) * view.perUnit};
}

bool MeterArea(const cGameWorld& world, float width, Area& area) {
    cNamedList<cModule>* items = cGroup::MembersOf("Items");
    for (int i = 0; items && i < items->GetCount(); ++i) {
        ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
        if (!item || item->GetKind() != ceItem::KIND_METER) {
            continue;
        }
        // The dial about the meter's display point (its ref node, where the level's texts about the
        // order start), as wide as the sphere a press on it hits.
        const cBody* dial = item->GetRefNode() ? item->GetRefNode() : item;
        const ceMouseDetectorSphere* sphere = item->GetDetector();
        const float radius = sphere ? sphere->GetRadius() : item->GetProperty("RefSize");
        float cx = 0.0f, cy = 0.0f, perUnit = 0.0f;
        if (!(radius > 0.0f) || !ViewPoint(world, dial->GetWorldPosition(), width, cx, cy, perUnit)) {
            return false;
        }
        const float r = radius * perUnit;
        area = {cx - r, cy - r, cx + r, cy + r};
        return true;
    }
    return false;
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
        HintView drawn{}, settled{};
        if (!ViewHint(world, hint, width, drawn) || !ViewSettledText(world, hint, width, settled)) {
            continue;
        }
        const auto about = [hint](const HintView& view) {
            const float glyph = std::max(hint->glyph, hint->size) * view.perUnit;
            const float arrow = std::max(hint->arrowHeight, 5.0f * hint->size) * view.perUnit;
            const float half =
                std::max(0.5f * glyph * static_cast<float>(view.longest), 0.25f * arrow) + glyph;
            return Area{view.cx - half, view.cy - arrow - 1.5f * static_cast<float>(view.lines) * glyph,
                        view.cx + half, view.cy + arrow};
        };
        areas.push_back(Union(about(drawn), about(settled)));
    }
    return areas;
}

}  // namespace gameinterface
