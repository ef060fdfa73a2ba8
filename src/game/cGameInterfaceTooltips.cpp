// cGameInterface, the tooltips: the hover card of a jar, a bug, a bed, an item or a HUD widget, its
// icon rows and counts, its dark backing, and its place clear of the bar, the edges and the hint
// arrows.
#include "game/cGameInterface.h"

#include <algorithm>
#include <vector>

#include "base/Color.h"
#include "entities/EntityCast.h"
#include "entities/ceBug.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "game/GameInterfaceTerms.h"
#include "game/HudTerms.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "scene/cSprite.h"

using namespace gameinterface;

namespace {

const char* const MIX_ICON = "gui/main/flower_icon_00_a";
constexpr int JAR_LAYERS = 5;
constexpr uint32_t EMPTY_LAYER = 0x80808080u;
constexpr uint32_t FILLED_LAYER = 0xCFFFFFFFu;
constexpr uint32_t TOOLTIP_BACKING_ALPHA = 0xE8u;  // of the card's backing under a fully shown title

// The text id named by a module's text property, as the player reads it.
cString TextOf(cModule* module, const char* property) {
    return Text(module->GetStringProperty(property).GetText());
}

}  // namespace

void cGameInterface::FadeOutRows() {
    for (int i = 0; i < TOOLTIP_ROWS; ++i) {
        hud::Fade(tooltipIcons[i], CLEAR_BLACK, TOOLTIP_FADE_OUT);
        hud::Fade(tooltipCounts[i], CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
    }
}

void cGameInterface::FadeOutTooltip() {
    hud::Fade(tooltipTitle, CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
    hud::Fade(tooltipText, CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
    tooltipClearTimer = TOOLTIP_FADE_OUT;
    FadeOutRows();
    hoverTime = 0.0f;
}

void cGameInterface::BuildJarTooltip(cBody* entity, cString& title, cString& text) {
    const ceJar* jar = dynamic_cast<const ceJar*>(entity);
    if (!jar || jar->state == 0) {
        return;
    }
    title = Text("ITEM_JAR");
    SetTooltipTitleColor(0xFFFFFF40u);
    SetTooltipTitleColor2(0xFFC08000u);
    // A flower index that is no species (the mix jar's -1, a jar not set up yet, a damaged save)
    // reads as the mix jar.
    ceFlower* species = Species(jar->flowerKind);
    text =
        species ? Text(("JARFOR_" + species->GetStringProperty("NameText")).GetText()) : Text("JARFOR_MIXED");
    const cString emptyIcon = species ? species->GetStringProperty("Icon") : cString(MIX_ICON);
    for (int i = 0; i < JAR_LAYERS; ++i) {
        const int32_t kind = jar->honeyKinds[i];
        ceFlower* layer = kind == -1 ? nullptr : Species(kind);
        ciImagePanel* icon = tooltipIcons[i];
        icon->SetImage(kind == -1 ? emptyIcon
                                  : (layer ? layer->GetStringProperty("Icon") : cString(MIX_ICON)));
        icon->GetSprite()->SetFrame(-1);
        icon->GetSprite()->SetTextureRect(0.0f, 0.0f, 1.0f, 1.0f);
        hud::Fade(icon, kind == -1 ? EMPTY_LAYER : FILLED_LAYER, 0.2f);
    }
}

void cGameInterface::BuildItemTooltip(cBody* entity, cString& title, cString& text) {
    ceItem* item = dynamic_cast<ceItem*>(entity);
    if (!item) {
        return;
    }
    const ceItem::Kind kind = item->GetKind();
    tooltipHasCounts = false;
    SetTooltipTitleColor(HUD_PALE_TOP);
    SetTooltipTitleColor2(HUD_PALE_BOTTOM);
    cString detail;
    if (kind == ceItem::KIND_SEED) {
        SetTooltipTitleColor(0xFFFFFF80u);
        SetTooltipTitleColor2(0xFFFF8000u);
        if (ceFlower* s = Species(Whole(item->GetProperty("ItemLevel")))) {
            tooltipHasCounts = true;
            for (int i : {0, 1, 3, 4, 5}) {
                tooltipIcons[i]->SetImage(TOOLTIP_ICONS[i]);
            }
            cSprite* seeds = tooltipIcons[SEEDS_ICON]->GetSprite();
            seeds->SetFramesPerRow(2);
            seeds->SetFrame(0);
            if (hoverTime > DETAIL_WAIT) {
                auto value = [s](const char* name) { return Whole(s->GetProperty(name)); };
                tooltipIcons[2]->SetImage(s->GetStringProperty("Icon"));
                tooltipIcons[2]->GetSprite()->SetFrame(-1);
                tooltipIcons[2]->GetSprite()->SetTextureRect(0.0f, 0.0f, 1.0f, 1.0f);
                const int32_t bloomings = value("Bloomings");
                tooltipCounts[0]->SetText("x" +
                                          Number(value("WaterNeed") + value("RewaterNeed") * bloomings));
                tooltipCounts[1]->SetText("x" + Number(value("CompostNeed")));
                tooltipCounts[2]->SetText("x" + Number(bloomings));
                tooltipCounts[3]->SetText("x" + Number(value("Nectars") * bloomings));
                tooltipCounts[4]->SetText(Number(value("ExtraSeedChance")) + "%");
                tooltipCounts[5]->SetText(Number(value("Value")) + Text("GUI_PERJAR"));
            }
            detail = "\n\n\n\n" + Text("GUI_VALUE") + "\n\n\n" + TextOf(s, "DescText") + "\n" +
                     TextOf(s, "DescTextB");
        }
    } else if (kind == ceItem::KIND_METER) {
        cLevel* level = RunningLevel();
        if (level && level->GetOrderTimeOutMax() != 0.0f) {
            const int32_t t = Whole(level->GetOrderTimeOut());
            detail = ClockText(t) + "\n\n" + Text("SCORE_COMPLETIONBONUS") + ": $" +
                     Number(level->GetOrderBonus());
            const int timeBonus = level->GetTimeBonus();
            if (timeBonus != 0) {
                detail = detail + "\n+ " + Text("SCORE_TIMEBONUS") + ": $" + Number(timeBonus);
            }
        } else {
            detail = Text("GUI_NOORDERS");
        }
    }
    title = TextOf(item, "NameText");
    if (kind == ceItem::KIND_SEED) {
        const int32_t free = item->CountFreeSeeds();
        title = title + (free > 0 ? " #Cax" + Number(free) : cString(" #Crx0"));
    }
    if (mode.load() == MODE_SHOP) {
        // The shop's lines stand apart from a description above them (a seed box's ends mid-line).
        if (detail.GetLength() > 0) {
            detail = detail + "\n\n";
        }
        if (item->IsOwned()) {
            ceItem* upgrade = item->IsUpgradeAvailable() ? item->FindUpgradeItem() : nullptr;
            if (upgrade) {
                detail = detail + Text("GUI_UPGRADABLETO") + "\n#cy" + TextOf(upgrade, "NameText") + "\n" +
                         "#cy$" + Number(Whole(upgrade->GetProperty("Price"))) +
                         (item->CanAffordUpgrade() ? "\n\n#cg" + Text("GUI_CLICKTOUPGRADE")
                                                   : "\n\n#cr" + Text("GUI_NOTENOUGHMONEY"));
            }
        } else {
            detail = detail + "#cy$" + Number(Whole(item->GetProperty("Price"))) +
                     (item->CanAfford() ? "\n\n#cg" + Text("GUI_CLICKTOBUY")
                                        : "\n\n#cr" + Text("GUI_NOTENOUGHMONEY"));
        }
    }
    text = detail;
}

void cGameInterface::BuildOwnTooltip(cBody* entity) {
    cString title;
    cString text;
    SetTooltipTextColor(0xCFFFFF80u);
    SetTooltipTextColor2(0xCFFFFFFFu);
    if (!entity) {
        if (world->IsSeedSelectionOld()) {
            title = Text("GUI_RIGHTCLICKSEED");
            SetTooltipTitleColor(HUD_PALE_TOP);
            SetTooltipTitleColor2(HUD_PALE_BOTTOM);
        }
    } else if (IsType(entity, ceJar::TYPE)) {
        tooltipHasCounts = false;
        BuildJarTooltip(entity, title, text);
    } else if (IsType(entity, ceBug::TYPE)) {
        tooltipHasCounts = false;
        title = TextOf(entity, "NameText");
        SetTooltipTitleColor(0xFFFFFF80u);
        SetTooltipTitleColor2(0xFFFF8000u);
    } else if (IsType(entity, ceFlower::TYPE)) {
        tooltipHasCounts = false;
        if (const ceFlower* bed = dynamic_cast<const ceFlower*>(entity)) {
            if (bed->GetState() != 0) {
                title = TextOf(entity, "NameText");
                SetTooltipTitleColor(0xFFC0FFC0u);
                SetTooltipTitleColor2(0xFF00C000u);
                text = bed->GetStatusText();
            } else {
                title = Text("ITEM_SPOT");
                SetTooltipTitleColor(0xFFFFC040u);
                SetTooltipTitleColor2(0xFF804000u);
            }
        }
    } else if (IsType(entity, ceItem::TYPE)) {
        BuildItemTooltip(entity, title, text);
    }
    SetTooltipTitle(title);
    SetTooltipText(text);
}

void cGameInterface::UpdateTooltips(const cInterfaceObject* hovered, float dt, float px, float py) {
    if (tooltipClearTimer != 0.0f) {
        tooltipClearTimer -= dt;
        if (tooltipClearTimer <= 0.0f) {
            tooltipClearTimer = 0.0f;
            tooltipTitle->SetText(cString());
            tooltipText->SetText(cString());
            for (int i = 0; i < TOOLTIP_ROWS; ++i) {
                tooltipIcons[i]->SetBusy(true);
                tooltipCounts[i]->SetBusy(true);
            }
        }
    }
    cBody* entity = world->GetHoveredEntity();
    if (hovered == this) {
        BuildOwnTooltip(entity);
    }
    const bool titleShown = tooltipTitle->GetText().GetLength() > 0;
    const bool ours =
        hovered && (hovered == this || hovered->GetParentWidget() == this || SlotOf(hovered) >= 0);
    if (!hovered) {
        if (titleShown && tooltipClearTimer == 0.0f) {
            FadeOutRows();
            hoverTime = 0.0f;
        }
    } else if (!ours) {
        if (titleShown && tooltipClearTimer == 0.0f) {
            FadeOutTooltip();
        }
    } else if (tooltipTitle->GetText() != hovered->GetTooltipTitle() ||
               tooltipText->GetText() != hovered->GetTooltipText()) {
        if (hovered->GetTooltipTitle().GetLength() == 0) {
            if (tooltipClearTimer == 0.0f) {
                FadeOutTooltip();
            }
        } else {
            tooltipTitle->SetText(hovered->GetTooltipTitle());
            hud::Fade(tooltipTitle, hovered->GetTooltipTitleColor(), hovered->GetTooltipTitleColor2(), 0.2f);
            if (hoverTime <= DETAIL_WAIT && tooltipHasCounts) {
                // A seed box's details wait until the pointer has rested on it.
                hud::Fade(tooltipText, CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
                FadeOutRows();
                hoverTime += dt;
            } else {
                const uint32_t top = hovered->GetTooltipTextColor();
                const uint32_t bottom = hovered->GetTooltipTextColor2();
                tooltipText->SetText(hovered->GetTooltipText());
                hud::Fade(tooltipText, top, bottom, 0.2f);
                const ceJar* jar = dynamic_cast<const ceJar*>(entity);
                for (int i = 0; i < TOOLTIP_ROWS; ++i) {
                    if (entity && jar) {
                        if (i < JAR_LAYERS) {
                            hud::Fade(tooltipIcons[i], jar->honeyKinds[i] == -1 ? EMPTY_LAYER : FILLED_LAYER,
                                      0.2f);
                        }
                    } else if (entity && tooltipHasCounts) {
                        hud::Fade(tooltipIcons[i], 0xFFFFFFFFu, 0.2f);
                        hud::Fade(tooltipCounts[i], top, bottom, 0.2f);
                    } else {
                        hud::Fade(tooltipIcons[i], CLEAR_BLACK, TOOLTIP_FADE_OUT);
                        hud::Fade(tooltipCounts[i], CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
                    }
                }
                hoverTime = 0.0f;
            }
        }
    }
    LayOutTooltip(px, py);
}

void cGameInterface::LayOutTooltip(float px, float py) {
    // A text measures itself when it is next laid out, after this: one just given a new line is
    // measured now, or the card would stand by the old line's width for a frame (past the edge).
    for (cText* text : {tooltipTitle, tooltipText}) {
        if (text->IsDirty()) {
            text->Rebuild();
        }
    }
    const float W = static_cast<float>(width);
    const float widest = std::max(tooltipTitle->GetTextWidth(), tooltipText->GetTextWidth());
    const float h = tooltipText->GetTextHeight();
    // The texts stay on the screen; the icon grid goes with them, and the whole card stays above the
    // bottom bar while the bar shows, so that nothing of it lies over the bar or past an edge.
    float x = std::min(px + 48.0f, W - widest - 32.0f);
    const float floor = bottomBar->IsBusy() ? TOOLTIP_FLOOR : std::min(TOOLTIP_FLOOR, bottomBar->GetY());
    const bool iconsShown = !tooltipIcons[0]->IsBusy();
    const float iconsBottom = iconsShown ? py + (tooltipHasCounts ? 204.0f : 104.0f) + 48.0f : py;
    float dy = std::min(0.0f, floor - std::max(py + 56.0f + h, iconsBottom));
    float dx = x - (px + 48.0f);
    const float span = std::max(widest, iconsShown ? (tooltipHasCounts ? 340.0f : 240.0f) : 0.0f);
    const auto card = [&](float left, float down) {
        return Area{left - 8.0f, py + down + 8.0f, left + span + 8.0f,
                    std::max(py + 56.0f + h, iconsBottom) + down};
    };
    // A hint arrow's text, the queen's line or a frame of the HUD above the bar (her frame, the pick-up
    // cards, the clock, the gauge) under the card: the card goes to the pointer's left, or up above
    // what it met, where it leaves them to be read and is read whole itself; failing that it leaves
    // the hints. The bar is kept clear by the floor.
    const std::vector<Area> hints = HintAreas(*world, W);
    std::vector<Area> texts = hints;
    for (const cFrame& f : HudFrames(false, false)) {
        if (f.y0 < floor) {
            texts.push_back(f);
        }
    }
    const auto covers = [](const std::vector<Area>& areas, const Area& area) {
        return std::any_of(areas.begin(), areas.end(), [&area](const Area& a) { return a.Meets(area); });
    };
    // The backing reaches past the card's texts.
    const auto backing = [&](float left, float down) {
        const Area c = card(left, down);
        return Area{c.x0 - 16.0f, c.y0 - 8.0f, c.x1 + 16.0f, c.y1 + 16.0f};
    };
    // Up from the pointer's place until the backing ends above everything it meets, a few steps deep.
    const auto above = [&](float left) {
        float down = dy;
        for (int step = 0; step < 4; ++step) {
            const Area b = backing(left, down);
            const auto met =
                std::find_if(texts.begin(), texts.end(), [&b](const Area& a) { return a.Meets(b); });
            if (met == texts.end()) {
                break;
            }
            down += met->y0 - 8.0f - b.y1;
        }
        return down;
    };
    const float left = std::max(32.0f, px - 48.0f - span);
    struct Place {
        float x, dy;
    };
    const Place places[] = {{x, dy}, {left, dy}, {x, above(x)}, {left, above(left)}};
    const Place* chosen = nullptr;
    const std::vector<Area>* const avoids[] = {&texts, &hints};
    for (const std::vector<Area>* avoid : avoids) {
        for (const Place& p : places) {
            if (!chosen && backing(p.x, p.dy).y0 >= 0.0f && !covers(*avoid, backing(p.x, p.dy))) {
                chosen = &p;
            }
        }
    }
    if (chosen) {
        dx += chosen->x - x;
        x = chosen->x;
        dy = chosen->dy;
    }
    // The backing covers the card and shows as much as its title does.
    const Area back = backing(x, dy);
    hud::Place(tooltipBacking, back.x0, back.y0);
    hud::Size(tooltipBacking, back.x1 - back.x0, back.y1 - back.y0);
    const uint32_t titleAlpha = tooltipTitle->GetText().GetLength() > 0 ? tooltipTitle->GetColor() >> 24 : 0u;
    tooltipBacking->SetColor((titleAlpha * TOOLTIP_BACKING_ALPHA / 255u) << 24);
    px += dx;
    py += dy;
    hud::Place(tooltipTitle, x, py + 8.0f);
    hud::Place(tooltipText, x, py + 56.0f);
    if (!tooltipHasCounts) {
        for (int i = 0; i < JAR_LAYERS; ++i) {
            hud::Place(tooltipIcons[i], px + 40.0f + 48.0f * static_cast<float>(i), py + 104.0f);
            hud::Size(tooltipIcons[i], 48.0f, 48.0f);
        }
        return;
    }
    struct Cell {
        int column;
        float y;
    };
    const Cell cells[TOOLTIP_ROWS] = {{0, 56.0f},  {1, 56.0f},  {0, 104.0f},
                                      {1, 104.0f}, {2, 104.0f}, {0, 204.0f}};
    for (int i = 0; i < TOOLTIP_ROWS; ++i) {
        const bool firstRow = i < 2;
        if (firstRow && tooltipCounts[i]->GetText() == "x0") {
            // Nothing needed of it: the entry is put out of sight.
            hud::Place(tooltipIcons[i], -128.0f, -128.0f);
            hud::Size(tooltipIcons[i], 64.0f, 64.0f);
            hud::Place(tooltipCounts[i], -128.0f, -128.0f);
            hud::Size(tooltipCounts[i], 128.0f, 64.0f);
            continue;
        }
        const float column = 84.0f * static_cast<float>(cells[i].column);
        hud::Place(tooltipIcons[i], px + 40.0f + column, py + cells[i].y);
        hud::Size(tooltipIcons[i], 48.0f, 48.0f);
        hud::Place(tooltipCounts[i], px + 84.0f + column, py + cells[i].y);
        hud::Size(tooltipCounts[i], 128.0f, 64.0f);
    }
}
