// cGameInterface, the per-frame status: the closing level's hold, the shop's start button, the
// trophies, the clock, the end of a day or a challenge, the goal labels, the power-up slots, the
// money counter, the coin gauge and the carried seed.
#include "game/cGameInterface.h"

#include <algorithm>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cConsole.h"
#include "entities/ceFlower.h"
#include "game/GameInterfaceTerms.h"
#include "game/HudTerms.h"
#include "game/LevelNames.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "gui/GuiImage.h"
#include "gui/cButton.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "scene/cSprite.h"

using namespace gameinterface;

namespace {

// Turns the level's and the profile's numbers into what the player sees and hears each frame:
// colours, slides, texts, hints and sounds. The counter value displayedMoney ties much of it
// together: UpdateMoney eases it towards the real sum, its crossing of the goal sets off the
// labels or completes a challenge, and UpdateCoins fills the gauge from it. A day or a challenge
// ends by paying the profile, clearing the skip lock and entering MODE_RESULT. From then on
// HoldClosingLevel and HoldForTrophyLine may stretch nextModeDelay, so that a script or a line is
// not cut off.
const char* const POWER_UP_TITLES[POWERUP_TYPES] = {"POWERUP_RAIN",  "POWERUP_SPEED", "POWERUP_PESTICIDE",
                                                    "POWERUP_MONEY", "POWERUP_TIME",  "POWERUP_SEED"};

// Compares by content with the first count entries. The callers pass the length by hand (2 for
// CLOSING_LEVELS, 4 for NIGHT_LEVELS), so a list that changes size needs its call changed too.
bool IsOneOf(const cString& name, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (name == names[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Applies only to a won closing level whose script is still running. Called again and again, it
// tops the delay back up to 4 whenever it has sunk below 3, so the delay cannot run out while the
// script is busy, and the result screen lingers a few seconds after it.
void cGameInterface::HoldClosingLevel(cLevel* level) {
    if (mode.load() != MODE_RESULT || !levelWon || !IsOneOf(level->GetName(), CLOSING_LEVELS, 2) ||
        !level->IsScriptBusy() || !(nextModeDelay < 3.0f)) {
        return;
    }
    nextModeDelay = 4.0f;  // mode 4 waits until the closing script is done
    HideHud();
}

bool cGameInterface::TrophyLineUnread() const {
    if (pendingHintId.GetLength() > 0 && IsTrophyPortrait(pendingPortrait)) {
        return true;  // on its way
    }
    // State 3 counts as read at once, state 2 only after LINE_READ_TIME on screen. In other states
    // a showing line is still unread, because HoldForTrophyLine counts hintUpTime in state 2
    // alone.
    return TrophyLineShowing() && hintState != 3 && (hintState != 2 || hintUpTime < LINE_READ_TIME);
}

void cGameInterface::HoldForTrophyLine(float dt) {
    const bool still = world && world->IsPaused();
    // The reading time is counted before the mode checks below, so seconds the line was up during
    // play count too. A paused world stops the count; without a world it runs on.
    if (hintState == 2 && !still) {
        hintUpTime += dt;
    }
    // A delay of exactly 0 is left alone rather than turned into a new wait, and only a change to
    // the menus is held back.
    if (mode.load() != MODE_RESULT || nextMode != MODE_MENUS || nextModeDelay == 0.0f ||
        !TrophyLineUnread()) {
        return;
    }
    const float left = hintState == 2 ? LINE_READ_TIME - hintUpTime : LINE_READ_TIME;
    // Taking the larger value means this can lengthen a wait, such as the one set by
    // HoldClosingLevel, but never shorten it.
    nextModeDelay = std::max(nextModeDelay, left);
}

void cGameInterface::BlinkStartButton(const cInterfaceObject* hovered) {
    if (mode.load() != MODE_SHOP) {
        return;
    }
    // The colours swap every quarter second: a runTime of 0.1 gives 0 and the first pair, 0.3
    // gives 1 and the second. Under the pointer the button stays on the second pair.
    if (Whole(runTime * 4.0f) % 2 == 0 && hovered != startButton) {
        startButton->SetColors(0xFFFFFF40u, 0xFFC04040u);
    } else {
        startButton->SetColors(0xFFFFC000u, 0xFF800000u);
    }
}

void cGameInterface::WatchTrophies(cLevel* level, cProfile* profile) {
    for (int i = 0; i < hud::TROPHIES; ++i) {
        const int32_t v = Whole(profile->GetProperty("TrophyValue" + Number(i)));
        const int32_t p = trophyValues[i];
        // A previous value of -1 means nothing has been read yet: the first pass only stores the
        // values, so trophies already earned are not announced again. Gains made in menu mode are
        // stored silently too.
        if (p != -1 && !level->IsMenuMode()) {
            // The highest level newly passed is the one announced.
            for (int l = hud::TROPHY_LEVELS - 1; l >= 0; --l) {
                const int32_t threshold = hud::TrophyThreshold(i, l);
                if (v >= threshold && p < threshold) {
                    // Portraits are laid out level by level, TROPHIES to a level, so trophy 2 at
                    // level 1 is the first portrait plus 2 plus TROPHIES. The text id depends on
                    // the trophy alone: trophy 2 reads TROPHY_MAIN_03.
                    SetHintText(FIRST_TROPHY_PORTRAIT + i + hud::TROPHIES * l,
                                "TROPHY_MAIN_0" + Number(i + 1));
                    break;
                }
            }
        }
        trophyValues[i] = v;
    }
}

void cGameInterface::UpdateClock(cLevel* level, int32_t day, bool challenge) {
    // Needing a lower value than last time gives one tick per second instead of one per frame, and
    // keeps a clock that counts up silent. A frame that jumps from 31 to 29 misses the tick at 30.
    if (day < lastClock && (day == 30 || (day >= 1 && day <= 10))) {
        // Set at once, not faded, so that the fade below starts from pale again: each tick flashes
        // and then sinks back towards red.
        hud::Set(clockText, MENU_PALE_TOP, MENU_PALE_BOTTOM);
        // The second argument climbs from 0.325 at 10 seconds to 1.0 at the last one, so the ticks
        // build up to the end.
        PlayEffect("sfx/event_ordertime", day == 30 ? 1.0f : 1.0f - 0.075f * static_cast<float>(day - 1));
    }
    if (day <= 30 && !challenge) {
        clockText->FadeColors(0x8FFFC080u, 0xCFFF4040u, 0.7f);  // anew every frame: it keeps closing in
    } else {
        hud::Set(clockText, 0x8FFFFFC0u, 0xCFFFC080u);
    }
    lastClock = day;
    clockText->SetText(ClockText(day));

    const float halfW = static_cast<float>(width / 2);
    const bool wanted =
        level->GetProperty("IsTimerStarted") != 0.0f && day != 0 && !letterboxOn && mode.load() == MODE_PLAY;
    // clockShown lets a slide start only when the wanted state changes; otherwise the one-second
    // slide would be started afresh every frame.
    if (wanted && !clockShown) {
        hud::Slide(clockPanel, halfW - 192.0f, 0.0f, 1.0f);
        clockShown = true;
    } else if (!wanted && clockShown) {
        hud::SlideAndSuspend(clockPanel, halfW - 192.0f, -257.0f, 1.0f);
        clockShown = false;
    }
}

void cGameInterface::WarnOrEndDay(cLevel* level, cProfile* profile, int32_t day, bool challenge) {
    // This second spans many frames, so a warning held back by a busy hint box gets another try
    // until the second is over. The two id checks keep a warning that is queued or showing from
    // being set again.
    if (day == 60) {
        const char* const warning = "HINT_BOX_ONEMINUTE";
        if (!challenge && level->GetProperty("LevelMoney") < level->GetProperty("MoneyGoal") &&
            !IsHintBoxBusy() && pendingHintId != warning && hintTextId != warning) {
            SetHintText(2, warning);
        }
        return;
    }
    // EndDay changes the mode and clears the skip lock, both of which are tested here, so that the
    // same day is not paid out twice.
    if (!challenge && day == 0 && mode.load() == MODE_PLAY && level->IsSkipLocked()) {
        EndDay(level, profile);
    }
}

void cGameInterface::EndDay(cLevel* level, cProfile* profile) {
    // The day ends while its clock still shows under a second: from here it reads 0, so that nothing
    // pays after the sum below is shown and saved (a jar or an order completed, the seed boxes).
    level->SetProperty("DayTime", 0, 0.0f);
    const float halfW = static_cast<float>(width / 2);
    const bool night = IsOneOf(level->GetName(), NIGHT_LEVELS, 4);
    FloatingText(2, 1.0f, 6.0f, 1.0f, halfW - 800.0f, 400.0f, Text(night ? "GUI_ENDOFNIGHT" : "GUI_ENDOFDAY"),
                 96.0f, 0xCFFF8000u, 0xFFFFE040u);
    const float money = level->GetProperty("LevelMoney");
    FloatingText(1, 2.0f, 5.0f, 1.0f, halfW - 800.0f, 528.0f,
                 Text("GUI_MONEYEARNED") + " #Ca#ca$#C0#c0" + Number(Whole(money)), 64.0f, 0xCFFFC080u,
                 0xFFFFFF80u);
    // The counter may still lag behind the earnings. UpdateMoney aims at displayedMoney itself
    // once the day reads 0, so without this jump the counter would freeze short of the sum just
    // announced.
    displayedMoney = money;

    const float goal = level->GetProperty("MoneyGoal");
    const float expert = level->GetProperty("MoneyExpert");
    // The day's sum in the log: a run without a display (the autoplay) reads each level's money here.
    Log("Day over in '" + level->GetName() + "': $" + Number(Whole(money)) + " earned against a goal of $" +
            Number(Whole(goal)) + ".",
        LOG_PROGRESS);
    // Reaching a sum exactly is enough: with a goal of 500 and an expert sum of 800, 499 fails,
    // 500 reaches the goal and 800 is expert.
    const bool failed = money < goal;
    const bool reachedExpert = !failed && money >= expert;
    // Rolled once and used for both portrait and line, so that each line keeps its own speaker.
    const float r = random.Float(100.0f);
    const char* result;
    uint32_t top;
    if (failed) {
        result = "GUI_ENDFAIL";
        top = 0xCFFF0000u;
        SetHintText(r < 50.0f ? 2 : 3, r < 50.0f ? "HINT_BOX_END_FAIL_A" : "HINT_BOX_END_FAIL_B");
    } else if (reachedExpert) {
        result = "GUI_ENDREACHEDEXPERT";
        top = 0xCF00FFFFu;
        SetHintText(1, r < 50.0f ? "HINT_BOX_END_EXPERT_A" : "HINT_BOX_END_EXPERT_B");
    } else {
        result = "GUI_ENDREACHEDGOAL";
        top = 0xCF00FF00u;
        SetHintText(r < 50.0f ? 0 : 4, r < 50.0f ? "HINT_BOX_END_GOAL_A" : "HINT_BOX_END_GOAL_B");
    }
    PlayEffect(failed ? "sfx/event_loselevel" : "sfx/event_winlevel");
    FloatingText(1, 3.0f, 4.0f, 1.0f, halfW - 800.0f, 600.0f, Text(result), 64.0f, top, 0xFFFFE040u);
    levelWon = !failed;

    // The money is paid in before the profile is written, so the save holds it; a failed level is
    // saved too.
    profile->SetProperty("TotalMoney", 0, profile->GetProperty("TotalMoney") + money);
    if (failed) {
        profile->Save(false);
    } else {
        profile->CompleteLevel(level->GetName(), reachedExpert);
    }
    level->ClearSkipLock();
    SetMode(MODE_RESULT);
}

void cGameInterface::CompleteChallenge(cLevel* level, cProfile* profile) {
    levelWon = true;
    const float day = level->GetProperty("DayTime");
    // For a challenge DayTime is the time taken, kept here in hundredths: 245.5 seconds becomes
    // 24550.
    const int32_t score = Whole(day * 100.0f);
    profile->SetProperty("TotalMoney", 0,
                         profile->GetProperty("TotalMoney") + level->GetProperty("LevelMoney"));
    // The second argument is the expert mark, given here for speed instead of money. The fraction
    // is dropped first, so 360.9 seconds still earns it.
    profile->CompleteLevel(level->GetName(), Whole(day) <= 360);
    // The challenge's time in the log, as the day's sum of a normal level.
    Log("Challenge done in '" + level->GetName() + "': $" + Number(Whole(level->GetProperty("LevelMoney"))) +
            " earned in " + ChallengeTimeText(score) + " against a goal of $" +
            Number(Whole(level->GetProperty("MoneyGoal"))) + ".",
        LOG_PROGRESS);
    PlayEffect("sfx/event_winlevel");
    const float halfW = static_cast<float>(width / 2);
    FloatingText(2, 1.0f, 6.0f, 1.0f, halfW - 800.0f, 400.0f, Text("GUI_CHALLENGECOMPLETED"), 96.0f,
                 0xCFFF8000u, 0xFFFFE040u);
    FloatingText(1, 2.0f, 5.0f, 1.0f, halfW - 800.0f, 528.0f,
                 Text("GUI_CHALLENGETIME") + " " + ChallengeTimeText(score), 64.0f, 0xCFFFC080u, 0xFFFFFF80u);
    level->ClearSkipLock();
    SetMode(MODE_RESULT);
}

// The labels show while goalLabelTimer runs. Leaving play or a letterbox zeroes it, so the labels
// do not come back with time left over from before.
void cGameInterface::UpdateGoalLabels(cLevel* level, float dt, float px, float py) {
    if (goalLabelTimer != 0.0f && mode.load() == MODE_PLAY && !letterboxOn) {
        goalLabelTimer = std::max(0.0f, goalLabelTimer - dt);
        hud::Fade(goalLabel, MENU_PALE_TOP, MENU_PALE_BOTTOM, 0.2f);
        // When both sums are the same whole number, only the goal label is faded in.
        if (Whole(level->GetProperty("MoneyGoal")) != Whole(level->GetProperty("MoneyExpert"))) {
            hud::Fade(expertLabel, MENU_PALE_TOP, MENU_PALE_BOTTOM, 0.2f);
        }
    } else {
        goalLabelTimer = 0.0f;
        hud::Fade(goalLabel, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 0.5f);
        hud::Fade(expertLabel, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 0.5f);
    }
    // Tested after the fades, so hovering takes effect on the next call. The timer is refilled
    // while the pointer stays, which keeps the labels up for 4 seconds after it leaves.
    if (px < 192.0f && py > 816.0f) {
        goalLabelTimer = 4.0f;  // the pointer is over the coin gauge
    }
}

// Pieces, their progress and their starts lie in flat arrays with POWERUP_PICKUPS entries per
// slot, so piece j of slot k is at POWERUP_PICKUPS * k + j.
void cGameInterface::UpdatePowerUpSlot(int k, cLevel* level, const cInterfaceObject* hovered, float dt,
                                       float px, float py) {
    ciImagePanel* slot = powerUpSlot[k];
    cSprite** pieces = powerUpPiece + POWERUP_PICKUPS * k;
    const int32_t t = Whole(level->GetProperty("PowerUpType" + Number(k)));
    const int current = mode.load();
    if (t == POWERUP_EMPTY || current != MODE_PLAY || letterboxOn) {
        hud::Fade(powerUpBox[k], CLEAR_WHITE, 1.0f);
        hud::Fade(slot, CLEAR_WHITE, 1.0f);
        for (int j = 0; j < POWERUP_PICKUPS; ++j) {
            pieces[j]->SetColor(CLEAR_WHITE);
            // Resetting the progress while the stored start stays makes pieces already found fly
            // in again when the slot comes back, for instance after a letterbox.
            pieceProgress[POWERUP_PICKUPS * k + j] = 0.0f;
        }
        hud::Fade(powerUpGlow[k], CLEAR_WHITE, 1.0f);
        slot->SetTooltipTitle(cString());
        slot->SetTooltipText(cString());
        slot->SetHitTransparent(true);
        return;
    }
    slot->SetHitTransparent(false);
    hud::Fade(powerUpBox[k], 0xFFFFFFFFu, 1.0f);  // the box frames a shown slot
    const bool known = t >= 0 && t < POWERUP_TYPES;
    if (known) {
        slot->SetTooltipTitle(Text(POWER_UP_TITLES[t]));
        slot->SetTooltipText(Text((cString(POWER_UP_TITLES[t]) + "_DETAILS").GetText()));
    }
    const cString stem = cString("gui/main/hidden_") + (known ? POWERUP_WORDS[t] : "");
    // Types out of range share one extra number, POWERUP_TYPES, and the image stem without a word,
    // so the word and title tables are never indexed outside their bounds.
    const int shownType = known ? t : POWERUP_TYPES;
    // Images are loaded only when the type changes. Hiding a slot leaves slotTypes as it was, so
    // the same type returning reuses its pictures.
    if (slotTypes[k] != shownType) {
        slotTypes[k] = shownType;
        slot->SetImage(stem + "hud_00");
        slot->SetSize(256.0f, 256.0f);
        for (int j = 0; j < POWERUP_PICKUPS; ++j) {
            ShowImage(pieces[j], stem + "hud_0" + Number(j + 1));
        }
    }
    const float W = static_cast<float>(width);
    int complete = 0;
    for (int j = 0; j < POWERUP_PICKUPS; ++j) {
        float* start = pieceStart[POWERUP_PICKUPS * k + j];
        float& progress = pieceProgress[POWERUP_PICKUPS * k + j];
        if (level->GetProperty("PowerUpFound" + Number(k) + Number(j)) != 0.0f) {
            // Progress is in seconds and ends at 1, so a flight lasts one second. Only landed
            // pieces count as complete, so the slot lights up after the last one arrives.
            progress += dt;
            if (progress >= 1.0f) {
                progress = 1.0f;
                ++complete;
            }
            pieces[j]->SetSize(256.0f * progress, 256.0f * progress);
            pieces[j]->SetColor(0xAFFFFFFFu);
            // Blends from the start to 128, 128, the middle of the 256-wide slot: a start x of 100
            // at progress 0.25 gives 75 + 32 = 107.
            pieces[j]->SetPosition(start[0] * (1.0f - progress) + 128.0f * progress,
                                   start[1] * (1.0f - progress) + 128.0f * progress,
                                   start[2] * (1.0f - progress));
        } else {
            // Not found yet: a piece found later flies in from where the pointer was.
            start[0] = px - (W - 256.0f);
            start[1] = py;
            start[2] = 0.0f;
            pieces[j]->SetPosition(start[0], start[1], 0.0f);
            pieces[j]->SetColor(CLEAR_WHITE);
        }
    }
    if (complete == POWERUP_PICKUPS) {
        if (hovered == slot) {
            for (int j = 0; j < POWERUP_PICKUPS; ++j) {
                pieces[j]->SetColor(0xFFFFFFFFu);
            }
            hud::Fade(powerUpGlow[k], 0xFFFFFFFFu, 0.2f);
            hud::Fade(slot, 0xFFFFFFFFu, 0.2f);
        } else {
            // Pulses once a second between 65 and 255, which stays within an alpha byte and never
            // fades out entirely.
            const int a = Whole(Sin(2.0f * PI * runTime) * 95.0f + 160.0f);
            hud::Fade(powerUpGlow[k], WithAlpha(a), 0.2f);
            hud::Fade(slot, WithAlpha(a), 0.2f);
            for (int j = 0; j < POWERUP_PICKUPS; ++j) {
                pieces[j]->SetColor(0xAFFFFFFFu);
            }
        }
    } else {
        hud::Fade(powerUpGlow[k], CLEAR_WHITE, 1.0f);
        hud::Fade(slot, 0xAF8F8F8Fu, 1.0f);
        // Replaces the details text set above, so it has to come after it: with two pieces still
        // to land the id is POWERUP_COLLECT_2.
        slot->SetTooltipText(Text(("POWERUP_COLLECT_" + Number(POWERUP_PICKUPS - complete)).GetText()));
    }
}

// Eases the counter towards its target by a share of the gap, with a least speed so that it
// arrives, then compares the old and new values to find the sums it has just passed.
void cGameInterface::UpdateMoney(cLevel* level, cProfile* profile, float dt, int32_t day, bool challenge) {
    const bool shop = mode.load() == MODE_SHOP;
    float target = level->GetProperty("LevelMoney");
    float rate = 0.6f;
    float leastRise = 6.0f;
    float colourScale = 40.0f;
    if (shop) {
        target = profile->GetProperty("TotalMoney");
        rate = 2.0f;
        leastRise = 8.0f;
        colourScale = 100.0f;
    } else if (day == 0) {
        target = displayedMoney;  // the day is over: the counter stands
    }
    const float old = displayedMoney;
    float next = old + rate * dt * (target - old);
    const bool rising = old < target;
    if (rising) {
        // From 100 towards 200 with dt 0.02 the easing adds 1.2. Towards 101 it would add only
        // 0.012, so the least rise of 0.12 takes over. The outer min stops the counter at the
        // target even after a long frame.
        next = std::min(std::max(next, old + leastRise * dt), target);
    } else {
        next = std::max(std::min(next, old - 8.0f * dt), target);
    }

    if (!shop) {
        const float goal = level->GetProperty("MoneyGoal");
        const float expert = level->GetProperty("MoneyExpert");
        // True only for the step that passes the goal, so the announcement comes once per rise. A
        // counter that fell below the goal would announce it again on the way up.
        if (old < goal && goal <= next) {
            if (challenge) {
                displayedMoney = next;
                CompleteChallenge(level, profile);
            } else {
                if (level->GetProperty("TutorialLevel") == 1.0f) {
                    SetHintText(1, "HINT_BOX_GOAL");
                }
                AnnounceCrossing("GUI_GOALREACHED", 560.0f, 656.0f, 0xCF00FF00u);
                goalLabelTimer = 4.0f;
                if (!IsHintBoxBusy()) {
                    SetHintText(0, "HINT_BOX_LGOAL");
                }
                PlayEffect("sfx/event_goalreached");
            }
        }
        // Independent of the goal test: if the two sums are equal, or one step passes both, both
        // are announced in the same call.
        if (!challenge && old < expert && expert <= next) {
            AnnounceCrossing("GUI_EXPERTREACHED", 768.0f, 864.0f, 0xCF00FFC0u);
            goalLabelTimer = 4.0f;
            if (!IsHintBoxBusy()) {
                SetHintText(1, "HINT_BOX_EGOAL");
            }
            PlayEffect("sfx/event_expertreached");
        }
    }

    if (rising) {
        // The colour shows how far the counter lags: 20 short on a scale of 40 gives 0.5, half way
        // to green, and it settles to pale yellow on arrival.
        const float f = (target - next) / colourScale;
        hud::Set(moneyText, LerpColor(0xCFFFFF80u, 0xCF00FF00u, f), LerpColor(0xFFCFCF40u, 0xFF208000u, f));
    } else if (shop) {
        // In the shop a purchase pulls the target down, and the counter turns red in proportion to
        // what is still to be counted off.
        const float f = (next - target) / 100.0f;
        hud::Set(moneyText, LerpColor(0xCFFFFF8Fu, 0xCFFF4000u, f), LerpColor(0xFFCFCF40u, 0xFFA02000u, f));
    } else {
        hud::Set(moneyText, 0xCFFFFF8Fu, 0xFFCFCF40u);
    }
    displayedMoney = next;

    // Outside the shop the counter stays where it is until the level has earned something.
    if (level->GetProperty("LevelMoney") > 0.0f || mode.load() == MODE_SHOP) {
        hud::Slide(coinIcon, 288.0f, 64.0f, 1.0f);
        hud::Slide(moneyText, 352.0f, 64.0f, 1.0f);
        hud::Slide(moneyShadow, 352.0f + MONEY_SHADOW_DX, 64.0f + MONEY_SHADOW_DY, 1.0f);
        // Adding a half rounds to the nearest whole: 99.6 shows as 100.
        const cString shown = Number(Whole(displayedMoney + 0.5f));
        moneyText->SetText(shown);
        moneyShadow->SetText(shown);
    }
}

void cGameInterface::UpdateCoins(cLevel* level, float dt) {
    if (mode.load() != MODE_PLAY) {
        return;
    }
    if (coinTimer != 0.0f) {
        coinTimer = std::max(0.0f, coinTimer - dt);
    }
    const float expert = level->GetProperty("MoneyExpert");
    // Without a positive expert sum the gauge has no scale: no coin drops.
    if (coinTimer != 0.0f || coinCount >= COINS || !(expert > 0.0f)) {
        return;
    }
    // The gauge is full at the expert sum, and half of it drops half the coins. Beyond that wanted
    // exceeds COINS, and the coinCount test above keeps the array index in range.
    const int32_t wanted = Whole(displayedMoney / expert * static_cast<float>(COINS));
    // Coins are only ever added here: if the counter falls, those already dropped stay.
    if (wanted <= coinCount) {
        return;
    }
    ciImagePanel* coin = coins[coinCount];
    hud::Fade(coin, 0xFFFFFFFFu, 0.2f);
    // Each coin rests 10 higher than the one before: the first at 128, the third at 108.
    hud::Slide(coin, 64.0f, 128.0f - 10.0f * static_cast<float>(coinCount), 0.6f);
    ++coinCount;
    PlayEffect(random.Float(100.0f) < 70.0f ? "sfx/gui_coin" : "sfx/gui_coinb");
    // One coin drops per pause, so a large payment arrives as a run of coins with a sound each.
    coinTimer = COIN_PAUSE;
}

// Needs a world to be set. With no species for the selected seed the icon is put away through
// SetBusy(true); otherwise it follows the pointer, shifted by 32 both ways.
void cGameInterface::UpdateCarriedSeed(float px, float py) {
    ceFlower* species = Species(world->GetSelectedSeed());
    if (!species) {
        carriedSeedIcon->SetBusy(true);
        return;
    }
    carriedSeedIcon->SetBusy(false);
    carriedSeedIcon->SetImage(species->GetStringProperty("Icon"));
    hud::Place(carriedSeedIcon, px - 32.0f, py - 32.0f);
}
