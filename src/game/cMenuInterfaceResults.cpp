// cMenuInterface, the results and the trophies: the results page of a level's end (goal or expert,
// statistics; a challenge's time, place and high-score table) with OK and Try again, and the
// trophies page with what each trophy's next level needs.
#include "base/Color.h"
#include "game/HudTerms.h"
#include "game/MenuTerms.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"

using namespace menu;

namespace {

// Indexed by the place from AddPlayerHighScore, which counts from 0: place 0 is the first.
const char* const PLACE_TEXTS[5] = {"GUI_1STPLACE", "GUI_2NDPLACE", "GUI_3RDPLACE", "GUI_4THPLACE",
                                    "GUI_5THPLACE"};

}  // namespace

// Places the trophies at their lowest level and clear; EnterTrophies later fades them in and sets
// the pictures and tips for the current player.
void cMenuInterface::BuildTrophies() {
    // Halved as an integer to stay on whole pixels: a width of 1365 gives 682, and the background
    // lies at 170.
    const float halfW = static_cast<float>(static_cast<int>(width) / 2);
    trophyBackground = MakeImage(this, "gui/main/trophy_bg", halfW - 512.0f, 152.0f);
    trophyBackground->SetColor(CLEAR_WHITE);
    trophyBackground->SetHitTransparent(true);
    trophyBackground->SetBusy(true);  // not drawn while clear: the page resumes when it fades in
    static const float TROPHY_AT[TROPHIES][2] = {{618, 439}, {456, 439}, {538, 583}, {294, 439},
                                                 {697, 583}, {213, 583}, {292, 724}, {454, 724}};
    for (int i = 0; i < TROPHIES; ++i) {
        // Pictures and texts are numbered from 1, while the profile's TrophyValue properties count
        // from 0. The fixed "0" in front suits single digits.
        const cString n = Number(i + 1);
        trophies[i] = MakeImage(trophyBackground, nullptr, TROPHY_AT[i][0], TROPHY_AT[i][1]);
        trophies[i]->SetImage("gui/main/trophy_0" + n + "_00");
        trophies[i]->SetTooltipTitle(Text("TROPHY_NAME_0" + n));
        trophies[i]->SetTooltipTitleColor(MENU_PALE_TOP);
        trophies[i]->SetTooltipTitleColor2(MENU_PALE_BOTTOM);
        trophies[i]->SetColor(CLEAR_WHITE);
        trophies[i]->SetHitTransparent(false);
        trophies[i]->SetEventHandler(this);
    }
}

void cMenuInterface::BuildResults() {
    const float halfW = static_cast<float>(static_cast<int>(width) / 2);
    resultsPanel = MakeImage(this, "gui/menu/menu_profile_panel", halfW - 400.0f, 1300.0f);
    resultsPanel->SetBusy(true);
    resultsTitle = MakeLabel(resultsPanel, Text("GUI_STATUS"), MAIN_FONT, 0.0f, 96.0f, 800.0f, 72.0f);
    resultsTitle->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 40.0f, 50.0f, 0.0f, MENU_PALE_BOTTOM, 0.0f);
    resultsTitle->SetOutline();
    // As wide as the panel leaves inside its border: an order's line with four-figure sums stays one
    // line, so that the body at its spacing ends above Try Again.
    resultsBody = MakeLabel(resultsPanel, cString(), BODY_FONT, 80.0f, 192.0f, 640.0f, 700.0f);
    resultsBody->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 48.0f, 48.0f, 0.0f, MENU_PALE_BOTTOM,
                          BODY_LINE_SPACING);
    resultsOk = MakeButton(resultsPanel, Text("GUI_OK"), 40.0f, WHITE, BUTTON_HOVER, -0.05f,
                           "gui/menu/menu_pause_button", 146.0f, 690.0f);
    resultsOk->SetTextOffset(-4.0f, -2.0f, 0.0f);
    tryAgain = MakeButton(resultsPanel, Text("GUI_TRYAGAIN"), 40.0f, WHITE, BUTTON_HOVER, -0.05f,
                          "gui/menu/menu_pause_button", 146.0f, 602.0f);
    tryAgain->SetTextOffset(-4.0f, -2.0f, 0.0f);
}

// Cuts to hundredths and does not round: 83.456 seconds become 8345, shown as 1:23.45. There is no
// hour part, so the minutes run on past 59.
cString cMenuInterface::FormatTime(float seconds) {
    const int32_t t = static_cast<int32_t>(seconds * 100.0f);
    return Number(t / 6000) + ":" + Number((t / 100) % 60, -2) + "." + Number(t % 100, -2);
}

// Does more than compose: for a won challenge it enters the time among the high scores, and it
// sets the body's colours. It should therefore run once for each end of a level, not whenever the
// text is wanted.
cString cMenuInterface::ComposeResults() {
    cGame* game = Game();
    cLevel* level = RunningLevel();
    cProfile* profile = CurrentProfile();
    cGameInterface* hud = Hud();
    if (!game || !level || !profile || !hud) {
        return cString();
    }
    cString text;
    if (level->GetStringProperty("Type") == "challenge") {
        // Lies outside the five places that have a text. A lost challenge keeps it, and its page
        // shows the table alone.
        int place = 6;
        if (hud->IsLevelWon()) {
            const float time = level->GetProperty("DayTime");
            text = Text("GUI_CHALLENGECOMPLETED") + "\n" + Text("GUI_CHALLENGETIME") + " " + FormatTime(time);
            // Comes before the table is read below, so that the new time is already in it.
            place = game->AddPlayerHighScore(time);
            // A time that misses the table changes nothing worth saving and gets no place text.
            if (place >= 0 && place < 5) {
                game->SaveConfig();
                text = text + " " + Text(PLACE_TEXTS[place]);
            }
        }
        resultsBody->SetColors(MENU_PALE_TOP, 0xFFFF8040u);
        text = text + "\n\n#ca#Cy" + Text("GUI_HIGHSCORES") + ":";
        if (cGame::cHighScores* table = game->FindHighScores(level->GetName())) {
            for (int i = 0; i < cGame::HIGHSCORE_RANKS; ++i) {
                // The row of the time just entered gets its own colour code, so that the player
                // finds it.
                const char* mark = i == place ? "g" : "a";
                // A score of exactly 0 marks a row without a time: only the name is written, under
                // another code.
                if (table->scores[i] != 0.0f) {
                    // The first piece is made a cString because two plain character pointers
                    // cannot be joined with +.
                    text = text + cString("\n#ca#C") + mark + table->players[i] + " " +
                           FormatTime(table->scores[i]);
                } else {
                    text = text + cString("\n#ck#C") + mark + table->players[i];
                }
            }
        }
        return text;
    }
    resultsBody->SetColors(MENU_PALE_TOP, 0xFFFF8040u);
    const float money = level->GetProperty("LevelMoney");
    // Both limits count as reached when met exactly. With a goal of 500 and an expert sum of 800,
    // 499 fails, 500 reaches the goal and 800 is expert. The goal is tested first, so expert never
    // shows without it.
    if (money < level->GetProperty("MoneyGoal")) {
        text = Text("GUI_ENDFAIL");
    } else if (money >= level->GetProperty("MoneyExpert")) {
        text = Text("GUI_ENDREACHEDEXPERT");
    } else {
        text = Text("GUI_ENDREACHEDGOAL");
    }
    text = text + "\n\n" +
           Format("RESULTS_ORDERS", {Whole(level->GetProperty("Stat_CompletedOrders")),
                                     Whole(level->GetProperty("Stat_AllOrders")),
                                     Whole(level->GetProperty("Stat_OrderMoney"))});
    text = text + "\n\n" +
           Format("RESULTS_MIXED",
                  {Whole(level->GetProperty("Stat_MixMade")), Whole(level->GetProperty("Stat_MixMoney"))});
    text = text + "\n\n";
    // Tested on the whole amount that would be printed, so no line with a zero appears. The lines
    // for orders and mixes stay even at zero.
    if (Whole(money) != 0) {
        text = text + Format("RESULTS_MONEY", {Whole(money)}) + "\n\n";
    }
    text = text + Format("RESULTS_TOTAL", {Whole(profile->GetProperty("TotalMoney"))});
    return text;
}

// The page opens in any case; the body is replaced only when level, player and interface are all
// there, the same things ComposeResults needs. Otherwise the former text stays.
void cMenuInterface::EnterResults() {
    resultsOk->SetEnabled(true);
    resultsTitle->SetText(Text("GUI_MISSIONRESULTS"));
    Catch();
    View(5);
    if (RunningLevel() && CurrentProfile() && Hud()) {
        resultsBody->SetText(ComposeResults());
    }
}

// Brings the pictures and tips up to date on each visit, as the values may have grown since.
// Without a current player the trophies still fade in, with the look they had before.
void cMenuInterface::EnterTrophies() {
    MainButtonsInert(true);
    titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
    FadeTo(trophyBackground, 0xCFFFFFFFu, 2.0f);
    trophyBackground->SetHitTransparent(false);
    for (int i = 0; i < TROPHIES; ++i) {
        trophies[i]->SetHitTransparent(false);
        FadeTo(trophies[i], WHITE, 2.0f);
    }
    if (cProfile* profile = CurrentProfile()) {
        static const char* const LEVEL_TEXTS[3] = {"TROPHY_BRONZE", "TROPHY_SILVER", "TROPHY_GOLD"};
        // Not reached and bronze a shade lighter than their first look: the thin letters of the
        // trophy's text read at 4.5:1 on their outline also at 800 x 600.
        static const uint32_t TOP[4] = {0xFFC0C0C0u, 0xFFFFC080u, 0xFFFFFFFFu, 0xFFFFFF00u};
        static const uint32_t BOTTOM[4] = {0xFF909090u, 0xFFD06030u, 0xFFC0C0C0u, 0xFFFF8000u};
        for (int i = 0; i < TROPHIES; ++i) {
            const cString n = Number(i + 1);
            const int32_t v = Whole(profile->GetProperty("TrophyValue" + Number(i)));
            const cString main = Format(("TROPHY_MAIN_0" + n).GetText(), {v});
            int reached = 0;  // levels reached: 0 none .. 3 gold
            // Counts thresholds from the lowest up, so they must rise. With 10, 20 and 50, a value
            // of 25 passes two: the picture is that of silver, and the tip tells of gold at 50.
            // The test of reached comes first, so no fourth threshold is asked for.
            while (reached < 3 && v >= hud::TrophyThreshold(i, reached)) {
                ++reached;
            }
            trophies[i]->SetImage("gui/main/trophy_0" + n + "_0" + Number(reached));
            cString tip = main;
            // At gold the tip is just the main text.
            if (reached < 3) {
                tip = tip + "\n\n" + Format(LEVEL_TEXTS[reached], {hud::TrophyThreshold(i, reached)});
            }
            trophies[i]->SetTooltipText(tip);
            trophies[i]->SetTooltipTitleColor(TOP[reached]);
            trophies[i]->SetTooltipTitleColor2(BOTTOM[reached]);
        }
    }
    Catch();
    missionFadeSpeed = -3.0f;
    View(5);
}

// ---- events ---------------------------------------------------------------------------------------

void cMenuInterface::HandleResultsClick(cInterfaceObject* sender) {
    if (sender == resultsOk) {
        if (cProfile* profile = CurrentProfile()) {
            profile->Save(false);
        }
        // The flag decides where the player goes on: to the main menu, or to the map.
        SetState(returnToMenu ? STATE_ENTER_MAIN : STATE_MAP);
    } else if (sender == tryAgain) {
        if (cLevel* level = RunningLevel()) {
            // The name is kept before loading, since the load may replace the running level; the
            // level pointer is not used after this.
            selectedLevel = level->GetName();
            if (cGameInterface* hud = Hud()) {
                hud->SetLetterbox(true, false);
            }
            if (cGame* game = Game()) {
                game->LoadLevel(selectedLevel);
            }
            SetState(STATE_INGAME);
        }
    }
}
