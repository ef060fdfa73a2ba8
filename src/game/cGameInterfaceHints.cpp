// cGameInterface, the hints: the queen's hint box with its portraits, the floating texts, and the
// hint arrows' texts kept clear of the HUD's bars and frames.
#include "game/cGameInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "entities/ceTextHolder.h"
#include "game/GameInterfaceTerms.h"
#include "game/HudTerms.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cMenuInterface.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "render/cTexture.h"
#include "scene/cSprite.h"

using namespace gameinterface;

namespace {

constexpr uint32_t PORTRAIT_SHOWN = 0xCFFFFFFFu;
constexpr uint32_t LIGHT_SHOWN = 0x9FFFFFFFu;
// Interface units between a pop-up moved clear of the order icons and their row: a frame's change
// of its glyphs never takes it back onto them.
constexpr float ICON_GAP = 8.0f;
const char* const TROPHY_LEVEL_WORDS[hud::TROPHY_LEVELS] = {"TROPHY_NEWBRONZE", "TROPHY_NEWSILVER",
                                                            "TROPHY_NEWGOLD"};

bool IsPortrait(int index) {
    return index >= 0 && index < cGameInterface::PORTRAITS;
}

// The shortest shift that takes the area clear of every obstacle and keeps it on a screen width
// units wide: out of the first obstacle it meets by each of the four ways, and from there on out of
// the next, a few steps deep; the area moved by it, and the shift added up. Where no such place is
// found it stays.
void MoveClear(Area& area, const std::vector<Area>& obstacles, float width, float& shiftX, float& shiftY) {
    struct Try {
        float dx, dy;
        int depth;
    };
    const auto firstMet = [&](float dx, float dy) -> const Area* {
        const Area moved{area.x0 + dx, area.y0 + dy, area.x1 + dx, area.y1 + dy};
        for (const Area& f : obstacles) {
            if (moved.Meets(f)) {
                return &f;
            }
        }
        return nullptr;
    };
    const Area* met = firstMet(0.0f, 0.0f);
    if (!met) {
        return;
    }
    constexpr int DEPTH = 4;
    std::vector<Try> tries{{0.0f, 0.0f, 0}};
    float bestLength = -1.0f, bestX = 0.0f, bestY = 0.0f;
    for (size_t t = 0; t < tries.size(); ++t) {
        const Try at = tries[t];
        const Area* f = firstMet(at.dx, at.dy);
        const float length = std::fabs(at.dx) + std::fabs(at.dy);
        if (!f) {
            if (bestLength < 0.0f || length < bestLength) {
                bestLength = length;
                bestX = at.dx;
                bestY = at.dy;
            }
            continue;
        }
        if (at.depth == DEPTH || (bestLength >= 0.0f && length >= bestLength)) {
            continue;
        }
        const Area moved{area.x0 + at.dx, area.y0 + at.dy, area.x1 + at.dx, area.y1 + at.dy};
        const float ways[4][2] = {{0.0f, f->y0 - moved.y1},
                                  {0.0f, f->y1 - moved.y0},
                                  {f->x0 - moved.x1, 0.0f},
                                  {f->x1 - moved.x0, 0.0f}};
        for (const auto& way : ways) {
            const float nx = at.dx + way[0], ny = at.dy + way[1];
            const bool onScreen = area.x0 + nx >= 0.0f && area.x1 + nx <= width && area.y0 + ny >= 0.0f &&
                                  area.y1 + ny <= cInterface::HEIGHT;
            if (onScreen) {
                tries.push_back({nx, ny, at.depth + 1});
            }
        }
    }
    if (bestLength < 0.0f) {
        return;
    }
    area = {area.x0 + bestX, area.y0 + bestY, area.x1 + bestX, area.y1 + bestY};
    shiftX += bestX;
    shiftY += bestY;
}

// A text that reaches into the screen but is cut by its edge comes wholly onto it (one wider or
// taller than the screen keeps its left or top edge on it); one wholly beyond the edges belongs to
// something out of view and stays there.
void BringOnScreen(Area& area, float width, float& shiftX, float& shiftY) {
    if (!(area.x1 > 0.0f && area.x0 < width && area.y1 > 0.0f && area.y0 < cInterface::HEIGHT)) {
        return;
    }
    const auto into = [](float low, float high, float limit) {
        return low < 0.0f ? -low : high > limit ? std::max(limit - high, -low) : 0.0f;
    };
    const float dx = into(area.x0, area.x1, width), dy = into(area.y0, area.y1, cInterface::HEIGHT);
    area = {area.x0 + dx, area.y0 + dy, area.x1 + dx, area.y1 + dy};
    shiftX += dx;
    shiftY += dy;
}

// The shortest move up or down that takes the area clear of every obstacle and keeps it between
// the top of the screen and the floor; 0 when it is clear, or when no such place is found. The move
// kept works first, so that a text does not jump from one side to the other as its glyphs change.
float ClearVertically(const Area& area, const std::vector<Area>& obstacles, float floor, float kept) {
    const auto clearAt = [&](float dy) {
        const Area moved{area.x0, area.y0 + dy, area.x1, area.y1 + dy};
        return moved.y0 >= 0.0f && moved.y1 <= floor &&
               std::none_of(obstacles.begin(), obstacles.end(),
                            [&](const Area& o) { return moved.Meets(o); });
    };
    if (clearAt(0.0f)) {
        return 0.0f;
    }
    if (kept != 0.0f && clearAt(kept)) {
        return kept;
    }
    float best = 0.0f;
    bool found = false;
    for (const Area& o : obstacles) {
        for (const float dy : {o.y0 - area.y1, o.y1 - area.y0}) {
            if ((!found || std::fabs(dy) < std::fabs(best)) && clearAt(dy)) {
                best = dy;
                found = true;
            }
        }
    }
    return best;
}

// The panel's area in interface units, its parents' places added; false when it draws with an
// alpha of at most minAlpha or has no size.
bool PanelArea(const ciImagePanel* panel, const cInterfaceObject* top, uint32_t minAlpha, Area& area) {
    if (!panel || !panel->IsActive() || (panel->GetColor() >> 24) <= minAlpha || panel->GetWidth() <= 0.0f ||
        panel->GetHeight() <= 0.0f) {
        return false;
    }
    area = panel->GetRectWithin(top);
    return true;
}

// An area of the HUD's frames: drawn more than half opaque.
bool FrameArea(const ciImagePanel* panel, const cInterfaceObject* top, Area& area) {
    return PanelArea(panel, top, 0x80u, area);
}

// The menus while their pause page shows; null otherwise.
const cMenuInterface* PausingMenus() {
    cGame* game = cGame::GetGame();
    const cMenuInterface* menus = game ? game->GetMenu() : nullptr;
    return menus && menus->IsActive() && menus->GetState() == cMenuInterface::STATE_PAUSE ? menus : nullptr;
}

// A page of the menus lies over the field (the pause page, the options opened from it, the results):
// the world stands still under it, and its pop-ups wait hidden rather than stand frozen under it.
bool MenusOverTheField() {
    cGame* game = cGame::GetGame();
    const cMenuInterface* menus = game ? game->GetMenu() : nullptr;
    return menus && menus->IsActive() && menus->GetState() != cMenuInterface::STATE_INGAME;
}

// A hint arrow: the tutorial's pointer in the world, which stays up while the game is paused.
bool IsHintArrow(const ceTextHolder& holder) {
    return holder.inWorld && holder.style == 3;
}

// An on-screen pop-up's lines as the last frame laid them out, before its shift; false before
// they were first measured.
bool ScreenTextArea(const ceTextHolder& holder, Area& area) {
    const cText* text = holder.text;
    if (holder.inWorld || !text || holder.phase == ceTextHolder::PHASE_IDLE || holder.IsDead() ||
        text->GetLineCount() == 0) {
        return false;
    }
    // Centred lines across the widget, hanging down from its offset.
    const float half = 0.5f * text->GetWidestLine();
    const float middle = holder.placeX + 0.5f * text->GetWidth();
    const float top = holder.placeY + holder.textOffset.y;
    area = {middle - half, top, middle + half, top + holder.glyph * static_cast<float>(text->GetLineCount())};
    return true;
}

}  // namespace

cString cGameInterface::HintText(int portrait, const cString& textId) {
    const cString main = gInterpreter ? gInterpreter->GetText(textId) : cString();
    if (!IsTrophyPortrait(portrait)) {
        return main;  // a mood, a pest, or an index outside the pictures: the text alone
    }
    const int trophy = (portrait - FIRST_TROPHY_PORTRAIT) % hud::TROPHIES;
    const int level = (portrait - FIRST_TROPHY_PORTRAIT) / hud::TROPHIES;
    const int32_t threshold = hud::TrophyThreshold(trophy, level);
    return Text(TROPHY_LEVEL_WORDS[level]) + " " + Text(("TROPHY_NAME_0" + Number(trophy + 1)).GetText()) +
           "\n\n" + hud::FormatInts(main, &threshold, 1);
}

bool cGameInterface::IsHintBoxBusy() const {
    return hintState != 0 && (IsHintQueued() || hintTimer >= 8.0f);
}

void cGameInterface::SayHintText(int portrait, const cString& textId) {
    if (textId.GetLength() == 0) {
        return;
    }
    if (keptLines.size() >= static_cast<size_t>(KEPT_LINES)) {
        keptLines.back() = {portrait, textId};
    } else {
        keptLines.push_back({portrait, textId});
    }
    latestKept = true;
}

std::vector<cGameInterface::cHintLine> cGameInterface::UnreadLines() const {
    std::vector<cHintLine> lines;
    // The line showing is read once it closes or gives way: its time ran out.
    if (hintKept && hintTextId.GetLength() > 0 && hintState >= 1 && hintState <= 4) {
        lines.push_back({hintPortrait, hintTextId});
    }
    lines.insert(lines.end(), keptLines.begin(), keptLines.end());
    return lines;
}

bool cGameInterface::LatestIsKept() const {
    return !keptLines.empty() && (latestKept || pendingHintId.GetLength() == 0);
}

const cString& cGameInterface::GetLatestHintId() const {
    if (LatestIsKept()) {
        return keptLines.back().textId;
    }
    return pendingHintId.GetLength() > 0 ? pendingHintId : hintTextId;
}

int cGameInterface::GetLatestPortrait() const {
    if (LatestIsKept()) {
        return keptLines.back().portrait;
    }
    return pendingHintId.GetLength() > 0 ? pendingPortrait : hintPortrait;
}

void cGameInterface::TakeNextHint() {
    if (!keptLines.empty()) {
        hintTextId = keptLines.front().textId;
        hintPortrait = keptLines.front().portrait;
        keptLines.erase(keptLines.begin());
        hintKept = true;
        return;
    }
    hintTextId = pendingHintId;
    pendingHintId = cString();
    hintPortrait = pendingPortrait;
    pendingPortrait = -1;
    hintKept = false;
}

void cGameInterface::EmptyHintBox() {
    hintState = 0;
    hintTimer = 0.0f;
    hintUpTime = 0.0f;
    hintPortrait = -1;
    pendingPortrait = -1;
    hintTextId = cString();
    pendingHintId = cString();
    keptLines.clear();
    hintKept = false;
    latestKept = false;
}

void cGameInterface::FadeOutPortrait(int index, float seconds) {
    if (IsPortrait(index)) {
        hud::Fade(portraits[index], CLEAR_WHITE, seconds);
        hud::Fade(queenLight, CLEAR_WHITE, seconds);
    }
}

void cGameInterface::StepHintBox(float dt) {
    // A line shown in the shop stays up while the shop waits for the player, so that it can be read
    // at any pace, unless another line waits to be said; it runs its time once the day starts. No
    // hint runs its time while the world stands still under the menus (the pause page): the player
    // is not reading it.
    // A trophy won at the day's end stays up, and is not cut short, until it was read: the results
    // wait for it.
    const bool reading =
        hintState == 2 && mode.load() == MODE_RESULT && TrophyLineShowing() && hintUpTime < LINE_READ_TIME;
    const bool held =
        (hintState == 2 && mode.load() == MODE_SHOP && keptLines.empty()) ||
        (world && world->IsPaused() && mode.load() != MODE_HIDDEN && mode.load() != MODE_MENUS) || reading;
    if (hintTimer != 0.0f && !held) {
        hintTimer -= dt;
        if (hintTimer <= 0.0f) {
            hintTimer = 0.0f;
        }
    }
    const bool queued = IsHintQueued();
    const bool elapsed = hintTimer == 0.0f;
    switch (hintState) {
        case 0:
            if (!queued) {
                break;
            }
            hintTimer = 2.0f;
            TakeNextHint();
            queenText->SetText(HintText(hintPortrait, hintTextId));
            hud::Fade(queenTextPanel, 0xFFFFFFFFu, 1.0f);
            hud::Fade(queenText, HUD_PALE_TOP, HUD_PALE_BOTTOM, 2.0f);
            if (IsPortrait(hintPortrait)) {
                hud::Fade(portraits[hintPortrait], PORTRAIT_SHOWN, 2.0f);
                hud::Fade(queenLight, LIGHT_SHOWN, 2.0f);
            }
            if (mode.load() == MODE_SHOP) {
                ShowShopTalk();
            }
            hintState = 1;
            break;
        case 1:
            if (elapsed) {
                hintTimer = 15.0f;
                hintState = 2;
                hintUpTime = 0.0f;
            }
            break;
        case 2:
            if (elapsed && queued) {
                hintTimer = 1.0f;
                hud::Fade(queenText, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 1.0f);
                if (NextPortrait() != hintPortrait) {
                    FadeOutPortrait(hintPortrait, 1.0f);
                }
                hintState = 3;
            } else if (elapsed) {
                hintTimer = 2.0f;
                hud::Fade(queenTextPanel, CLEAR_WHITE, 2.0f);
                hud::Fade(queenText, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 1.0f);
                FadeOutPortrait(hintPortrait, 3.0f);
                hintState = 5;
            } else {
                const int c = TruncateToInt(96.0f * Cos(PI * runTime));
                hud::Set(queenLight, (static_cast<uint32_t>(159 + c) << 24) | 0x00FFFFFFu);
                // A queued hint cuts the shown one short after its first 2, unless the shown one
                // is a line that must be read.
                if (queued && !hintKept && !reading && hintTimer <= 13.0f) {
                    hintTimer = 0.0f;
                }
            }
            break;
        case 3: {
            if (!elapsed) {
                break;
            }
            hud::Fade(queenText, HUD_PALE_TOP, HUD_PALE_BOTTOM, 1.0f);
            const int shown = hintPortrait;
            const int next = NextPortrait();
            TakeNextHint();
            if (next != shown) {
                if (IsPortrait(shown)) {
                    hud::Fade(portraits[shown], CLEAR_WHITE, 1.0f);
                }
                if (IsPortrait(next)) {
                    hud::Fade(portraits[next], PORTRAIT_SHOWN, 1.0f);
                }
                hud::Fade(queenLight, LIGHT_SHOWN, 1.0f);
            }
            queenText->SetText(HintText(hintPortrait, hintTextId));
            hintState = 4;
            break;
        }
        case 4:
            if (elapsed) {
                hintTimer = 10.0f;
                hintState = 2;
                hintUpTime = 0.0f;
            }
            break;
        case 5:
            if (elapsed) {
                queenText->SetText(cString());
                hintState = 0;
            }
            break;
        default:
            break;
    }
}

void cGameInterface::WobblePortrait() {
    if (hintPortrait >= 0 && hintPortrait <= 5) {
        const float px = 32.0f + 16.0f * Sin(PI * runTime / 7.0f);
        const float py = 40.0f + 16.0f * Sin(PI * runTime / 3.0f);
        hud::Place(portraits[hintPortrait], px, py);
        hud::Place(queenLight, px, py);
    } else {
        hud::Place(queenLight, 32.0f, 40.0f);
    }
}

void cGameInterface::StoreHintArt() {
    for (int i = 0; i < PORTRAITS + 2; ++i) {
        ciImagePanel* panel = i < PORTRAITS ? portraits[i] : i == PORTRAITS ? queenLight : queenTextPanel;
        cTexture* texture = panel->GetSprite()->GetTexture(0, 0);
        if (!texture) {
            continue;
        }
        if (panel->IsFading() || (panel->GetColor() >> 24) != 0) {
            if (texture->IsReleased()) {
                texture->Prepare();  // before its first frame on screen
            }
            hintArtHeld[i] = true;
        } else if (hintArtHeld[i] && texture->ReleaseStorage()) {
            // Suspended as a finished fade-out leaves it, so that no draw of the clear panel
            // reads the picture back.
            panel->SetBusy(true);
            hintArtHeld[i] = false;
        }
    }
}

ceTextHolder* cGameInterface::FloatingText(int style, float appear, float hold, float fade, float x, float y,
                                           const cString& shown, float size, uint32_t top, uint32_t bottom) {
    ceTextHolder* holder =
        world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr;
    if (holder) {
        holder->Show(false, style, appear, hold, fade, true, cVector(x, y, 0.0f), shown, size, top, bottom);
    }
    return holder;
}

void cGameInterface::AnnounceCrossing(const char* textId, float y1, float y2, uint32_t top) {
    // The text's first line drifts right, the rest left; a text of one line is shown alone.
    const cString shown = Text(textId);
    const char* lineFeed = std::strchr(shown.GetText(), '\n');
    const int split = lineFeed ? static_cast<int>(lineFeed - shown.GetText()) : shown.GetLength();
    const float halfW = static_cast<float>(width / 2);
    if (ceTextHolder* first = FloatingText(4, 1.0f, 4.0f, 1.0f, halfW - 816.0f, y1, shown.Left(split), 96.0f,
                                           top, 0xFFFFC080u)) {
        first->SetVelocity(cVector(8.0f, 0.0f, 0.0f));
    }
    if (lineFeed) {
        if (ceTextHolder* second = FloatingText(5, 1.0f, 4.0f, 1.0f, halfW - 752.0f, y2, shown.Mid(split + 1),
                                                96.0f, top, 0xFFFFC080u)) {
            second->SetVelocity(cVector(-8.0f, 0.0f, 0.0f));
        }
    }
}

std::vector<cGameInterface::cFrame> cGameInterface::Frames() const {
    return HudFrames(true);
}

std::vector<cGameInterface::cFrame> cGameInterface::HudFrames(bool withPausePage, bool withLetterbox) const {
    std::vector<cFrame> frames;
    const ciImagePanel* const panels[] = {bottomBar,     queenFrame,   clockPanel,      coinGauge,
                                          coinGaugeTop,  letterboxTop, letterboxBottom, powerUpBox[0],
                                          powerUpBox[1], powerUpBox[2]};
    static_assert(POWERUP_SLOTS == 3, "one power-up box a slot");
    for (const ciImagePanel* panel : panels) {
        Area area{};
        if ((withLetterbox || (panel != letterboxTop && panel != letterboxBottom)) &&
            FrameArea(panel, this, area)) {
            frames.push_back(area);
        }
    }
    // The queen's bubble counts as it draws, without the clear margin of its picture.
    cFrame talk{};
    if (TalkRect(talk)) {
        frames.push_back(talk);
    }
    // The pause page lies over the field while it shows: a text half under its edge reads as
    // little as one under the HUD's frames.
    const cMenuInterface* menus = withPausePage ? PausingMenus() : nullptr;
    Area page{};
    if (menus && FrameArea(menus->pausePanel, menus, page)) {
        frames.push_back(page);
    }
    return frames;
}

bool cGameInterface::HintTextRect(const ceTextHolder& hint, cFrame& rect) const {
    return IsHintArrow(hint) && PopUpRect(hint, rect);
}

bool cGameInterface::PopUpRect(const ceTextHolder& holder, cFrame& rect) const {
    Area area{};
    HintView view{};
    if (holder.inWorld) {
        if (!world || !ViewWorldText(*world, &holder, static_cast<float>(width), view)) {
            return false;
        }
        area = WorldTextArea(holder, view);
        const float dx = holder.screenShiftX * view.perUnit, dy = -holder.screenShiftY * view.perUnit;
        rect = {area.x0 + dx, area.y0 + dy, area.x1 + dx, area.y1 + dy};
        return true;
    }
    if (!ScreenTextArea(holder, area)) {
        return false;
    }
    rect = {area.x0 + holder.screenShiftX, area.y0 + holder.screenShiftY, area.x1 + holder.screenShiftX,
            area.y1 + holder.screenShiftY};
    return true;
}

void cGameInterface::PlaceWorldTexts() {
    if (mode.load() != MODE_HIDDEN) {
        KeepWorldTextsClear();
    }
}

void cGameInterface::KeepWorldTextsClear() {
    cGroup* group = gInterpreter ? gInterpreter->FindGroupByName("TextHolders") : nullptr;
    if (!group || !world) {
        return;
    }
    const float W = static_cast<float>(width);
    // Hint arrows keep clear of the frames and the pause page; then the pop-ups, in the order they
    // came, of the frames, the honey meter and every text placed before them, so that texts that
    // show at once each read on the field.
    std::vector<Area> forHints = HudFrames(true);
    std::vector<Area> forPopUps = HudFrames(false);
    Area meter{};
    if (MeterArea(*world, W, meter)) {
        forPopUps.push_back(meter);
    }
    // The hover card stays at the pointer, where the player looks: a pop-up under it moves.
    cFrame card{};
    if (HoverCardRect(card)) {
        forPopUps.push_back(card);
    }
    // So does one under a text on the screen, a banner or an announcement, where it showed last,
    // with a gap to spare for a frame's change of its glyphs.
    cNamedList<cModule>& holders = group->GetMembers();
    for (int i = 0; i < holders.GetCount(); ++i) {
        const ceTextHolder* shown = dynamic_cast<const ceTextHolder*>(holders[i]);
        cFrame rect{};
        if (shown && !shown->inWorld && shown->text && shown->text->IsVisible() && PopUpRect(*shown, rect)) {
            forPopUps.push_back(
                {std::max(rect.x0, 0.0f), rect.y0 - ICON_GAP, std::min(rect.x1, W), rect.y1 + ICON_GAP});
        }
    }
    for (int hints = 1; hints >= 0; --hints) {
        for (int i = 0; i < holders.GetCount(); ++i) {
            ceTextHolder* holder = dynamic_cast<ceTextHolder*>(holders[i]);
            HintView view{};
            if (!holder || IsHintArrow(*holder) != (hints == 1) || !ViewWorldText(*world, holder, W, view) ||
                !(view.perUnit > 0.0f)) {
                continue;
            }
            // From the text's own place each frame, so a shift is never built on the last one.
            Area area = WorldTextArea(*holder, view);
            float shiftX = 0.0f, shiftY = 0.0f;
            BringOnScreen(area, W, shiftX, shiftY);
            MoveClear(area, hints == 1 ? forHints : forPopUps, W, shiftX, shiftY);
            // A hint rising into its place keeps the way to it: the pop-ups stay clear of where it
            // draws and of where it settles, and do not follow it as it moves.
            HintView settled{};
            if (hints == 1 && ViewSettledText(*world, holder, W, settled) && settled.perUnit > 0.0f) {
                const Area rest = WorldTextArea(*holder, settled);
                const float k = settled.perUnit / view.perUnit;
                area = Union(area, {rest.x0 + k * shiftX, rest.y0 + k * shiftY, rest.x1 + k * shiftX,
                                    rest.y1 + k * shiftY});
            }
            forPopUps.push_back(area);
            // Interface units down become world units up the billboard.
            holder->screenShiftX = shiftX / view.perUnit;
            holder->screenShiftY = -shiftY / view.perUnit;
            holder->ApplyScreenShift();
        }
    }
}

bool cGameInterface::TalkRect(cFrame& rect) const {
    // The bubble's body and tail in its picture, 960 x 448 units: a clear margin lies left of it
    // and its drop shadow under it.
    constexpr float BODY_X0 = 184.0f, BODY_Y0 = 24.0f, BODY_X1 = 956.0f, BODY_Y1 = 446.0f;
    Area area{};
    if (!FrameArea(queenTextPanel, this, area)) {
        return false;
    }
    const float kx = (area.x1 - area.x0) / 960.0f, ky = (area.y1 - area.y0) / TALK_HEIGHT;
    rect = {area.x0 + BODY_X0 * kx, area.y0 + BODY_Y0 * ky, area.x0 + BODY_X1 * kx, area.y0 + BODY_Y1 * ky};
    return true;
}

bool cGameInterface::HoverCardRect(cFrame& rect) const {
    return PanelArea(tooltipBacking, this, 0u, rect);
}

std::vector<cGameInterface::cFrame> cGameInterface::OrderIconAreas() const {
    std::vector<cFrame> areas;
    for (int k = 0; k < ORDER_ICONS; ++k) {
        for (const ciImagePanel* icon : {orderIcon[k], orderIconShadow[k]}) {
            Area area{};
            if (PanelArea(icon, this, 0u, area) && icon->GetY() <= ORDER_ICON_Y + 4.0f) {
                areas.push_back(area);
            }
        }
    }
    return areas;
}

void cGameInterface::KeepPopUpsClear() {
    cGroup* group = gInterpreter ? gInterpreter->FindGroupByName("TextHolders") : nullptr;
    if (!group) {
        return;
    }
    // The world stands still under the pause page and the results: its pop-ups wait, hidden, and show
    // again where they were once play goes on; the hint arrows' texts stay up, clear of the page.
    const bool paused = MenusOverTheField();
    // The icons stand in one row: a text comes clear of the row as a whole.
    const std::vector<cFrame> icons = OrderIconAreas();
    Area row{};
    for (size_t k = 0; k < icons.size(); ++k) {
        row = k == 0 ? icons[k] : Union(row, icons[k]);
    }
    const Area clearing{row.x0, row.y0 - ICON_GAP, row.x1, row.y1 + ICON_GAP};
    const float W = static_cast<float>(width);
    // A text moved on the screen stays above the bottom bar while the bar shows.
    Area bar{};
    const float floor =
        FrameArea(bottomBar, this, bar) ? std::min(bar.y0, cInterface::HEIGHT) : cInterface::HEIGHT;

    struct Shown {
        ceTextHolder* holder;
        Area area;     // as it draws, with the shifts so far
        Area held;     // its lines at full size in its hold, with its column shift
        float reach;   // how far below its held top its glyphs ever reach, growing in and out
        float shiftY;  // the shifts so far
    };
    std::vector<Shown> shown;
    cNamedList<cModule>& holders = group->GetMembers();
    for (int i = 0; i < holders.GetCount(); ++i) {
        ceTextHolder* holder = dynamic_cast<ceTextHolder*>(holders[i]);
        if (!holder || !holder->text || IsHintArrow(*holder)) {
            continue;
        }
        // A text on the screen shows once its lines were measured and placed here: its first frame,
        // at its own place, could lie on another.
        Area area{};
        const bool measured = ScreenTextArea(*holder, area) && holder->glyph > 0.0f;
        holder->text->SetVisible(!paused && (measured || holder->inWorld));
        if (!measured) {
            continue;
        }
        // Off the screen's sides a text is not read: only its part on the screen must come clear.
        // A crossing line slides in over one side and out over the other: it is reckoned from
        // where it is to where it holds, and in its fade on to the edge it leaves by, so that the
        // way is clear before it comes.
        if (holder->style == 4 || holder->style == 5) {
            const float heldMiddle = holder->position.x + 0.5f * holder->text->GetWidth();
            const float halfHeld = 0.5f * (area.x1 - area.x0);
            area.x0 = std::min(area.x0, heldMiddle - halfHeld);
            area.x1 = std::max(area.x1, heldMiddle + halfHeld);
            if (holder->phase == ceTextHolder::PHASE_FADE) {
                (holder->style == 4 ? area.x1 : area.x0) = holder->style == 4 ? W : 0.0f;
            }
        }
        area.x0 = std::max(area.x0, 0.0f);
        area.x1 = std::min(area.x1, W);
        const float lines = static_cast<float>(holder->text->GetLineCount());
        const float middle = 0.5f * (area.x0 + area.x1);
        const float half = 0.5f * (area.x1 - area.x0) * holder->size / holder->glyph;
        Shown s{holder,
                area,
                {middle - half, holder->placeY, middle + half, holder->placeY + holder->size * lines},
                0.0f,
                0.0f};
        // Style 2 grows from twice its size half a glyph down, style 3 to twice its size.
        s.reach = holder->style == 2   ? holder->size * (0.5f + 2.0f * lines)
                  : holder->style == 3 ? 2.0f * holder->size * lines
                                       : holder->size * lines;
        // Two texts given one place stand in a column: the later one below the earlier one's whole
        // reach, so that neither covers the other while it grows. Texts placed edge to edge (an
        // announcement's lines) keep their places.
        float column = holder->columnShiftY;
        for (size_t pass = 0; pass <= shown.size(); ++pass) {
            bool moved = false;
            for (const Shown& e : shown) {
                const Area at{s.held.x0, s.held.y0 + column, s.held.x1, s.held.y1 + column};
                const float below = e.held.y0 + e.reach + ICON_GAP - s.held.y0;
                if (at.Meets(e.held) && s.held.y1 + below <= floor) {
                    column = below;
                    moved = true;
                }
            }
            if (!moved) {
                break;
            }
        }
        holder->columnShiftY = column;
        s.held.y0 += column;
        s.held.y1 += column;
        s.area.y0 += column;
        s.area.y1 += column;
        s.shiftY = column;
        // A banner across the screen moves up or down, on the side of the row its held place is:
        // the way stays the same while its glyphs shrink into the hold and grow in the fade.
        if (!icons.empty() && s.area.Meets(clearing)) {
            const float up = clearing.y0 - s.area.y1;
            const float down = clearing.y1 - s.area.y0;
            const bool above = s.held.y0 + s.held.y1 < row.y0 + row.y1;
            const float dy = above && s.area.y0 + up >= 0.0f ? up : down;
            s.area.y0 += dy;
            s.area.y1 += dy;
            s.shiftY += dy;
        }
        shown.push_back(s);
    }

    // A text under the HUD's bars and frames, or under the hover card, which stays at the pointer
    // where the player looks, moves up or down by the shortest way that leaves it clear of them, of
    // the icons and of the texts before it; the texts shown in one frame move together, so an
    // announcement keeps the order of its lines. The cut-scene's letterbox is no frame here: its
    // texts are read on its bars.
    // Each with a gap to spare, so that a frame's change of a text's glyphs does not take it back
    // under.
    std::vector<Area> covers;
    for (const cFrame& f : HudFrames(false, false)) {
        covers.push_back({f.x0, f.y0 - ICON_GAP, f.x1, f.y1 + ICON_GAP});
    }
    cFrame cardRect{};
    if (HoverCardRect(cardRect)) {
        covers.push_back({cardRect.x0, cardRect.y0 - ICON_GAP, cardRect.x1, cardRect.y1 + ICON_GAP});
    }
    std::vector<Area> placed;
    std::vector<bool> done(shown.size(), false);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (done[i]) {
            continue;
        }
        std::vector<size_t> together;
        Area block = shown[i].area;
        for (size_t k = i; k < shown.size(); ++k) {
            if (!done[k] && shown[k].holder->age == shown[i].holder->age) {
                together.push_back(k);
                done[k] = true;
                block = Union(block, shown[k].area);
            }
        }
        float dy = 0.0f;
        if (std::any_of(covers.begin(), covers.end(), [&block](const Area& c) { return block.Meets(c); })) {
            std::vector<Area> obstacles = placed;
            obstacles.insert(obstacles.end(), covers.begin(), covers.end());
            if (!icons.empty()) {
                obstacles.push_back(clearing);
            }
            const Shown& first = shown[i];
            dy = ClearVertically(block, obstacles, floor, first.holder->screenShiftY - first.shiftY);
        }
        for (const size_t k : together) {
            Shown& s = shown[k];
            s.area.y0 += dy;
            s.area.y1 += dy;
            placed.push_back(s.area);
            s.holder->screenShiftX = 0.0f;
            s.holder->screenShiftY = s.shiftY + dy;
            s.holder->ApplyScreenShift();
        }
    }
}
