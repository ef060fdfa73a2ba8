// The labels of the menus' and the HUD's buttons read against their buttons: on the captured pixels
// of the real device, with the game's pictures and fonts over a field-green world, at 800 x 600 and
// at 1920 x 1080 (with the glow of wide screens), each label's
// colour and the colour under it (the same frame drawn without the label) stand at a contrast ratio
// of at least 4.5:1 (WCAG 2.1 AA) while the button rests, and of at least 3:1 while it is disabled;
// the HUD's hover card, the menus' titles, warnings and info texts, the HUD's counters and the
// world's pop-ups, hints and talk read at 4.5:1 over what lies under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "entities/ceBug.h"
#include "entities/ceTextHolder.h"
#include "game/HudTerms.h"
#include "game/MenuFixture.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "gui/cMousePointer.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Clock.h"
#include "platform/GfxAdapter.h"
#include "platform/GfxDevice.h"
#include "platform/ScopedEnv.h"
#include "render/cModel.h"
#include "render/cRenderer.h"
#include "render/cScreen.h"

namespace {

using M = cMenuInterface;

// The relative luminance of an sRGB colour (WCAG 2.1).
double Luminance(double r, double g, double b) {
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double Ratio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Shape {
    int width, height;
};

// At 800 x 600, and at 1920 x 1080, where the glow lights the world under the interface.
class MenuContrastTest : public MenuFixture, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        display->desktop.width = 2560;
        display->desktop.height = 1600;
        // The player of the configuration is current from the start: the main menu's bar welcomes her.
        WriteConfig(
            {"screensize " + std::to_string(GetParam().width) + " " + std::to_string(GetParam().height),
             "LastProfile profile0"});
        WriteMenuData(
            {
                {"GUI_OK", "OK"},
                {"GUI_BACK", "Back"},
                {"GUI_YES", "Yes"},
                {"GUI_NO", "No"},
                {"GUI_CONTINUEGAME", "Continue"},
                {"GUI_SAVEQUIT", "Save and quit"},
                {"GUI_TRYAGAIN", "Try again"},
                {"GUI_GOTOMAP", "To the map"},
                {"GUI_SKIP", "Skip"},
                {"GUI_START", "Start"},
                {"GUI_MENU", "Menu"},
                {"GUI_CHANGEPLAYER", "Change player"},
                {"GUI_NEWPLAYER", "New player"},
                {"GUI_PLAY", "Play"},
                {"GUI_CHALLENGES", "Challenges"},
                {"GUI_OPTIONS", "Options"},
                {"GUI_TROPHIES", "Trophies"},
                {"GUI_QUIT", "Quit"},
                {"GUI_CHOOSEPLAYER", "Who is playing?"},
                {"GUI_ENTERNAME", "Type your name:"},
                {"GUI_EXISTS", "Name taken!"},
                {"GUI_BLANKWARNING", "Type a name!"},
                {"GUI_PAUSED", "Paused"},
                {"GUI_SFX", "SFX"},
                {"GUI_MUSIC", "Music"},
                {"GUI_FULLSCREEN", "Full screen"},
                {"GUI_WELCOMEX", "Welcome,"},
                {"GUI_MAP", "Map"},
                {"GUI_SHOP", "Shop"},
                {"GUI_GOAL", "Goal"},
                {"GUI_EXPERT", "Expert"},
                {"TROPHY_NAME_01", "Challenge Champion"},
                {"TROPHY_MAIN_01", "Challenges done at expert level: %d"},
                {"TROPHY_BRONZE", "Bronze at %d."},
                {"TROPHY_SILVER", "Silver at %d."},
                {"TROPHY_GOLD", "Gold at %d."},
            },
            std::string(ADA_CHARS) + "char 0020 32\r\n");
        for (const char* file : {"profile0", "profile1"}) {
            WriteProfile(file, file);
        }
        WriteProfile("profile2", "A");
        StartGame(REAL_DEVICE, true);
        if (HasFatalFailure()) {
            return;
        }
        game->SetProfile("profile0");
        // A world of the field's green, as bright as the grass the game shows.
        Load({"sp FogType fog_linear", "sp FogColor FF6A9A40", "sp FogStart 0", "sp FogEnd 1",
              "SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 3 -20", "<"});
        gInterface->GetMousePointer()->SetVisible(false);
        gInterface->SetMouseClientPosition(GetParam().width - 1, GetParam().height / 2);  // on no button
        SkipIntro();
    }
    void Frames(int n) { MenuFixture::Frames(n, 1.0 / 30.0); }
    // A frame drawn with no time passing, read back.
    std::vector<uint8_t> Still() {
        game->Tick();
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(gDevice->ReadBackBuffer(rgba, w, h));
        width = static_cast<int>(w);
        return rgba;
    }
    // The contrast of the button's label against what lies under it: the pixels the label changes
    // most (its glyphs' cores), their mean colour with the label and without it.
    double Contrast(cButton* button) { return Contrast(button->GetLabel()); }
    // The same for a text against what lies under it.
    double Contrast(cText* label) {
        // The glyphs hidden, not the label: a blinking button lays its label out again every frame.
        cModel* glyphs = label->GetGlyphModel();
        const std::vector<uint8_t> with = Still();
        glyphs->SetVisible(false);
        const std::vector<uint8_t> without = Still();
        glyphs->SetVisible(true);
        std::vector<int> change(with.size() / 4, 0);
        int most = 0;
        for (size_t p = 0; p < change.size(); ++p) {
            for (int c = 0; c < 3; ++c) {
                change[p] = std::max(change[p], std::abs(int(with[4 * p + c]) - int(without[4 * p + c])));
            }
            most = std::max(most, change[p]);
        }
        double sums[2][3] = {};
        int cores = 0;
        for (size_t p = 0; p < change.size(); ++p) {
            if (most > 0 && change[p] * 10 >= most * 6) {
                for (int c = 0; c < 3; ++c) {
                    sums[0][c] += with[4 * p + c];
                    sums[1][c] += without[4 * p + c];
                }
                ++cores;
            }
        }
        if (cores == 0) {
            return 1.0;  // the label shows nothing
        }
        const double text = Luminance(sums[0][0] / cores, sums[0][1] / cores, sums[0][2] / cores);
        const double under = Luminance(sums[1][0] / cores, sums[1][1] / cores, sums[1][2] / cores);
        return Ratio(text, under);
    }
    void ExpectReadable(cButton* button, const char* what) {
        const bool disabled = !button->IsEnabled();
        const double ratio = Contrast(button);
        EXPECT_GE(ratio, disabled ? 3.0 : 4.5) << what << (disabled ? " (disabled)" : "") << ": " << ratio;
        std::printf("%-28s %s %.2f\n", what, disabled ? "disabled" : "resting ", ratio);
    }

    // The window pixel at the middle of a widget.
    void PointAt(const cInterfaceObject* widget) {
        float x = widget->GetWidth() / 2.0f, y = widget->GetHeight() / 2.0f;
        for (const cInterfaceObject* w = widget; w; w = w->GetParentWidget()) {
            x += w->GetX();
            y += w->GetY();
        }
        const float scale = static_cast<float>(GetParam().height) / cInterface::HEIGHT;
        gInterface->SetMouseClientPosition(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }
    void Type(const char* typed) {
        for (const char* c = typed; *c; ++c) {
            menu->HandleEvent(menu, cInterfaceObject::EVENT_CHAR, 0, float(*c), 0, 0);
        }
    }
    void Erase(int n) {
        for (int i = 0; i < n; ++i) {
            menu->HandleEvent(menu, cInterfaceObject::EVENT_CHAR, 0, 8.0f, 0, 0);
        }
    }

    void ExpectReadable(cText* text, const char* what) {
        const double ratio = Contrast(text);
        EXPECT_GE(ratio, 4.5) << what << ": " << ratio;
        std::printf("%-28s text     %.2f\n", what, ratio);
    }

    ScopedEnv headlessRun{"QUILLIMET_HEADLESS", "1"};
    ScopedEnv desktop{"QUILLIMET_DESKTOP", "2560x1600"};  // the window takes the size it asks for
    int width = 0;
};

TEST_P(MenuContrastTest, EveryButtonLabelReadsAgainstItsButton) {
    menu->SetState(M::STATE_CREATE);
    Frames(60);
    ExpectReadable(menu->createOk, "create OK");
    ExpectReadable(menu->createBack, "create Back");
    for (int c : {'A', 'd', 'a'}) {
        menu->HandleEvent(menu, cInterfaceObject::EVENT_CHAR, 0, float(c), 0, 0);
    }
    Frames(2);
    ExpectReadable(menu->createOk, "create OK");

    menu->SetState(M::STATE_CHOOSE);
    Frames(60);
    for (int i = 0; i <= menu->profileCount; ++i) {
        ExpectReadable(menu->profileButtons[i], i == 0 ? "current player" : "player");
    }
    ExpectReadable(menu->chooseBack, "choose Back");

    menu->SetState(M::STATE_OPTIONS);
    Frames(60);
    ExpectReadable(menu->optionsOk, "options OK");

    menu->SetState(M::STATE_MAIN);
    Frames(90);
    ExpectReadable(menu->mainButtons[M::MAIN_CHANGE_PLAYER], "Change player");
    for (int i = 0; i < 5; ++i) {
        ExpectReadable(menu->mainButtons[i], "main button");
    }

    menu->SetState(M::STATE_MAP);
    Frames(90);
    ExpectReadable(menu->startButton, "START");
    Frames(8);  // the other half of its blink
    ExpectReadable(menu->startButton, "START");
    ExpectReadable(menu->mapMenuButton, "map Menu");

    menu->SetState(M::STATE_CONTINUE_CONFIRM);
    Frames(60);
    ExpectReadable(menu->yesButton, "Yes");
    ExpectReadable(menu->noButton, "No");

    menu->SetState(M::STATE_INGAME);
    Frames(200);
    ExpectReadable(menu->inGameMenuButton, "in-game Menu");
    menu->SetState(M::STATE_PAUSE);
    Frames(60);
    ExpectReadable(menu->continueButton, "Continue");
    ExpectReadable(menu->saveQuitButton, "Save and quit");

    cLevel* level = NEW cLevel();
    level->SetName("level_1_01");
    level->levelName = "level_1_01";
    level->SetStringProperty("Type", "normal");
    game->SetCurrentLevel(level);
    menu->SetState(M::STATE_RESULTS);
    Frames(60);
    ExpectReadable(menu->resultsOk, "results OK");
    ExpectReadable(menu->tryAgain, "Try again");

    menu->SetState(M::STATE_INGAME);
    cGameInterface* hud = world->GetGameInterface();
    hud->SetBusy(false);  // the world's interface starts suspended
    hud->SetMode(cGameInterface::MODE_PLAY);
    hud->SetLetterbox(true, true);
    Frames(150);
    ExpectReadable(hud->skipButton, "Skip");
    hud->SetLetterbox(false, true);
    hud->SetMode(cGameInterface::MODE_SHOP);
    Frames(90);
    ExpectReadable(hud->startButton, "shop Start");

    // The hover card over the field, with the colours the beds' cards take.
    hud->SetMode(cGameInterface::MODE_PLAY);
    Frames(90);
    ciImagePanel* spot = NEW ciImagePanel();
    spot->SetName("spot");
    spot->SetImage("gui/main/maingui_black");
    spot->SetColor(0x00000000u);
    spot->SetSize(64.0f, 64.0f);
    spot->SetHitTransparent(false);
    hud->AddChild(spot);
    struct Card {
        const char* title;
        uint32_t top, bottom;
        const char* detail;
    };
    for (const Card& card : {Card{"Empty Bed", 0xFFFFC040u, 0xFF804000u, ""},
                             Card{"Marigold", 0xFFC0FFC0u, 0xFF00C000u, "Thirsty!"}}) {
        SCOPED_TRACE(card.title);
        spot->SetTooltipTitle(card.title);
        spot->SetTooltipTitleColor(card.top);
        spot->SetTooltipTitleColor2(card.bottom);
        spot->SetTooltipText(card.detail);
        spot->SetTooltipTextColor(0xCFFFFF80u);
        spot->SetTooltipTextColor2(0xCFFFFFFFu);
        // The spot under the pointer, a third of the way across and down the field; the card stands
        // where the world last saw the pointer.
        const float scale = static_cast<float>(GetParam().height) / cInterface::HEIGHT;
        spot->SetIPosition(static_cast<float>(GetParam().width) / scale / 3.0f - 32.0f, 400.0f - 32.0f);
        gInterface->SetMouseClientPosition(GetParam().width / 3, static_cast<int>(400.0f * scale));
        Frames(30);
        ASSERT_EQ(hud->tooltipTitle->GetText(), card.title);
        ExpectReadable(hud->tooltipTitle, card.title);
        if (card.detail[0] != '\0') {
            ExpectReadable(hud->tooltipText, card.detail);
        }
        spot->SetTooltipTitle("");
        spot->SetTooltipText("");
        Frames(30);
    }
    hud->RemoveChild(spot);
    delete spot;
    game->SetCurrentLevel(nullptr);
    delete level;
}

// The menus' own texts: titles and warnings on their panels, and the info texts the trophies show
// over the field.
TEST_P(MenuContrastTest, EveryMenuTextReadsAgainstWhatLiesUnderIt) {
    cLevel* level = NEW cLevel();
    level->SetName("level_1_01");
    level->levelName = "level_1_01";
    level->SetStringProperty("Type", "normal");
    game->SetCurrentLevel(level);

    // The welcome on the main menu's bar, the word and the player's name.
    menu->SetState(M::STATE_MAIN);
    Frames(90);
    ASSERT_EQ(menu->welcomeText->GetText(), "Welcome, #o4#O4profile0#o0#O0!");
    ExpectReadable(menu->welcomeText, "welcome");

    menu->SetState(M::STATE_CHOOSE);
    Frames(60);
    ExpectReadable(menu->chooseTitle, "Who is playing?");

    menu->SetState(M::STATE_CREATE);
    Frames(60);
    ExpectReadable(menu->namePrompt, "Type your name:");
    Type(" ");
    Frames(30);
    ASSERT_EQ(menu->nameWarning->GetText(), "Type a name!");
    ExpectReadable(menu->nameWarning, "Type a name!");
    Erase(1);
    Type("A");
    Frames(30);
    ASSERT_EQ(menu->nameWarning->GetText(), "Name taken!");
    ExpectReadable(menu->nameWarning, "Name taken!");

    // A trophy's name and text over the field, in the colours of each level it can have reached.
    for (int reached = 0; reached <= 3; ++reached) {
        SCOPED_TRACE(reached);
        game->GetCurrentProfile()->SetProperty(
            "TrophyValue0", 0,
            reached == 0 ? 0.0f : static_cast<float>(hud::TrophyThreshold(0, reached - 1)));
        menu->SetState(M::STATE_MAIN);
        Frames(30);
        menu->SetState(M::STATE_TROPHIES);
        Frames(30);
        PointAt(menu->trophies[0]);
        Frames(40);
        ASSERT_EQ(menu->infoTitle->GetText(), "Challenge Champion");
        ExpectReadable(menu->infoTitle, "trophy name");
        ExpectReadable(menu->infoBody, "trophy text");
        gInterface->SetMouseClientPosition(GetParam().width - 1, GetParam().height / 2);
    }

    // The map's title on the pale bar.
    menu->SetState(M::STATE_MAIN);
    Frames(60);
    menu->HandleEvent(menu->mainButtons[M::MAIN_PLAY], cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    ASSERT_EQ(menu->GetState(), M::STATE_MAP);
    Frames(90);
    ExpectReadable(menu->mapTitle, "Map");

    menu->SetState(M::STATE_INGAME);
    Frames(30);
    menu->SetState(M::STATE_PAUSE);
    Frames(60);
    ExpectReadable(menu->pauseTitle, "Paused");
    ExpectReadable(menu->pauseVolumeLabel[0], "SFX");
    ExpectReadable(menu->pauseVolumeLabel[1], "Music");

    menu->SetState(M::STATE_OPTIONS);
    Frames(60);
    ExpectReadable(menu->optionsTitle, "Options");
    ExpectReadable(menu->optionsVolumeLabel[0], "options SFX");
    ExpectReadable(menu->optionsVolumeLabel[1], "options Music");
    ExpectReadable(menu->fullScreenLabel, "Full screen");
    game->SetCurrentLevel(nullptr);
    delete level;
}

// The HUD's counters and the texts of the world over the field: a pop-up, a hint arrow and the words
// of a story actor.
TEST_P(MenuContrastTest, EveryHudAndWorldTextReadsOverTheField) {
    cLevel* level = NEW cLevel();
    level->SetName("level_1_01");
    level->levelName = "level_1_01";
    level->SetStringProperty("Type", "normal");
    level->SetProperty("DayTime", 0, 300.0f);
    level->SetProperty("IsTimerStarted", 0, 1.0f);
    level->SetProperty("MoneyGoal", 0, 500.0f);
    level->SetProperty("MoneyExpert", 0, 800.0f);
    game->SetCurrentLevel(level);
    game->RequestState(cGame::STATE_RUNNING);
    // The field's green behind the world's texts, with no fog over them.
    world->SetProperty("FogEnd", 0, 6000.0f);
    world->SetProperty("FogStart", 0, 5000.0f);
    menu->SetState(M::STATE_INGAME);
    cGameInterface* hud = world->GetGameInterface();
    hud->SetBusy(false);
    hud->SetMode(cGameInterface::MODE_PLAY);
    level->SetProperty("LevelMoney", 0, 120.0f);  // play starts at none
    Frames(90);
    ExpectReadable(hud->moneyText, "money");
    ExpectReadable(hud->clockText, "clock");
    // The coin gauge's labels over world 3's olive grass, as they show while the pointer is on it.
    world->SetFogColor(0xFF96801Fu);
    hud->goalLabelTimer = 4.0f;
    Frames(15);
    ExpectReadable(hud->expertLabel, "Expert:");
    ExpectReadable(hud->goalLabel, "Goal:");
    world->SetFogColor(0xFF6A9A40u);

    struct Shown {
        const char* what;
        int style;
        cVector where;
        float size;
        uint32_t top, bottom;
    };
    for (const Shown& shown :
         {Shown{"Click the seed box", 3, cVector(0.0f, 5.0f, -1.0f), 1.0f, 0xCFFF8000u, 0xFFFFCF80u},
          Shown{"Order complete!", 2, cVector(0.0f, 5.0f, 0.0f), 1.0f, 0xCFFFC080u, 0xFFFFFF40u}}) {
        ceTextHolder* holder = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        ASSERT_NE(holder, nullptr);
        holder->Show(true, shown.style, 0.5f, 30.0f, 0.5f, true, shown.where, shown.what, shown.size,
                     shown.top, shown.bottom);
        Frames(30);
        ExpectReadable(holder->text, shown.what);
        holder->Kill();
        Frames(2);
    }

    ceBug* queen = dynamic_cast<ceBug*>(world->SpawnEntity("queen", "BUG"));
    ASSERT_NE(queen, nullptr);
    queen->SetBugClass("queen", false);  // no class script: a bare actor
    queen->HideShadow();
    queen->SetPosition(0.0f, 5.0f, 8.0f);
    queen->Talk("Welcome to the field!", 20.0f);
    Frames(60);
    ExpectReadable(queen->GetTalkText(), "queen's talk");
    queen->Kill();

    // The shop's label on the bottom bar, before the day starts.
    hud->SetMode(cGameInterface::MODE_SHOP);
    Frames(60);
    ExpectReadable(hud->shopLabel, "Shop");
    game->SetCurrentLevel(nullptr);
    delete level;
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuContrastTest, ::testing::Values(Shape{800, 600}, Shape{1920, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
