// MenuFixture: how the menus' tests start the game: a small language written from the test's table
// of texts with its character table, the build's interface pictures, fonts and font metrics linked
// into the Data folder, profile files, and the game started on the recording display or on the real
// device (headless, set by the test) with its menus at hand.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/GameFixture.h"
#include "game/LanguageFile.h"
#include "game/MapPlaces.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "gui/cFader.h"
#include "platform/Clock.h"

class MenuFixture : public GameFixture {
public:
    using Texts = LanguageTexts;

protected:
    // The characters 'A', 'a' and 'd': enough to type "Ada".
    static constexpr const char* ADA_CHARS = "char 0041 65\r\nchar 0061 97\r\nchar 0064 100\r\n";
    enum Display { RECORDING, REAL_DEVICE };

    // The language of the texts, its character table and the build's menu pictures.
    void WriteMenuData(const Texts& texts, const std::string& chars = ADA_CHARS) {
        WriteBytes("Data/Scripts/lang0.oln", LanguageBytes(texts));
        WriteBytes("Data/Scripts/lang0_chars.osc", chars);
        std::filesystem::create_directories("Data/Textures");
        for (const char* folder : {"Textures/gui", "Textures/Fonts", "FontMetrics"}) {
            std::filesystem::create_symlink(std::string(QUILLIMET_BUILD_DIR) + "/Data/" + folder,
                                            std::string("Data/") + folder);
        }
    }
    void WriteProfile(const std::string& file, const std::string& player) {
        WriteBytes(UserFolder() + "/" + file + ".osc",
                   "MissionInProgress 0\r\nsp \"PlayerName\" \"" + player + "\"\r\n");
    }
    // The game on the display; shown, the menus show although the Data here has no menu level.
    void StartGame(Display display, bool shown) {
        if (display == REAL_DEVICE) {
            StartOnDevice();
        } else {
            Start();
        }
        if (HasFatalFailure()) {
            return;
        }
        menu = game->GetMenu();
        ASSERT_NE(menu, nullptr);
        if (shown) {
            menu->SetVisible(true);
        }
    }
    // No intro: its white curtain is cleared at once.
    void SkipIntro() {
        menu->stateTimer = 0.0f;
        menu->fader->FadeOut(0.0f);
    }
    // Frames of the whole game on the manual clock.
    void Frames(int n, double seconds) {
        for (int i = 0; i < n; ++i) {
            plat::AdvanceClock(seconds);
            game->Tick();
        }
    }
    // A level of the map place with its mission button, as the game's level list has it.
    cLevel* AddMapLevel(const MapPlace& place) {
        cLevel* level = NEW cLevel();
        level->SetName(place.name.c_str());
        level->levelName = place.name.c_str();
        level->SetStringProperty("Type", place.type.c_str());
        game->GetLevels().Add(level);
        menu->AddMissionButton(cString(place.type.c_str()), cString(place.name.c_str()), place.x, place.y);
        return level;
    }

    cMenuInterface* menu = nullptr;
};
