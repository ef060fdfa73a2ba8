// The mission map at the screen shapes of 4:3, 5:4, 16:10 and 16:9: every level's mission button (its
// MapX and MapY) and every station of data/art/map_stations.txt, the START button and the world locks
// lie wholly inside the window and the map picture, above the map's bar (which holds the title) and
// clear of the map's Menu button. Driven on the recording display with the build's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/InkedLines.h"
#include "game/MenuFixture.h"
#include "game/MenuTerms.h"
#include "game/cGame.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/GlyphQuad.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/RecordingState.h"
#include "render/cModel.h"
#include "render/cOtxFile.h"
#include "render/cTexture.h"

namespace {

constexpr float DT = 0.02f;
using M = cMenuInterface;

struct Rect {
    float x0, y0, x1, y1;
    bool Inside(const Rect& outer) const {
        return x0 >= outer.x0 && y0 >= outer.y0 && x1 <= outer.x1 && y1 <= outer.y1;
    }
    bool Meets(const Rect& other) const {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
    std::string Text() const {
        std::ostringstream out;
        out << "(" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ")";
        return out.str();
    }
};

// The widget's rectangle on the screen, in interface units.
Rect On(const cInterfaceObject* widget) {
    float x = 0.0f, y = 0.0f;
    for (const cInterfaceObject* up = widget; up; up = up->GetParentWidget()) {
        x += up->GetX();
        y += up->GetY();
    }
    return {x, y, x + widget->GetWidth(), y + widget->GetHeight()};
}

using Place = MapPlace;

// The stations of the map's trails, as normal levels named station_<world>_<point>.
std::vector<Place> Stations() {
    std::vector<Place> places;
    std::ifstream in(std::string(QUILLIMET_SOURCE_DIR) + "/data/art/map_stations.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int world = 0, point = 0;
        float x = 0.0f, y = 0.0f;
        if (!line.empty() && line[0] != '#' && fields >> world >> point >> x >> y) {
            places.push_back(
                {"station_" + std::to_string(world) + "_" + std::to_string(point), "normal", x, y});
        }
    }
    return places;
}

struct Shape {
    int width, height;
};

class MenuMapLayoutTest : public MenuFixture {
protected:
    void StartAt(const Shape& shape) {
        display->desktop.width = 2560;
        display->desktop.height = 1600;
        WriteConfig({"screensize " + std::to_string(shape.width) + " " + std::to_string(shape.height),
                     "fullscreen 0"});
        WriteMenuData({{"GUI_MAP", "Map"},
                       {"GUI_START", "Start"},
                       {"GUI_MENU", "Menu"},
                       {"GUI_HIGHSCORES", "Best times"},
                       {"CH_NAME", "Orchard Rush"},
                       {"CH_DESC", "Earn the goal in the orchard as fast as you can."}},
                      "");
        WriteProfile("profile0", "Ada");
        StartGame(RECORDING, true);
        if (HasFatalFailure()) {
            return;
        }
        game->SetProfile("profile0");
        for (const std::vector<Place>& list : {LevelMapPlaces(), Stations()}) {
            for (const Place& place : list) {
                if (place.type != "normal" && place.type != "challenge") {
                    continue;  // the menus' own levels have no button
                }
                AddMapLevel(place);
                placed.push_back(place);
            }
        }
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / DT); ++i) {
            menu->Update(DT, DT);
        }
    }
    // Opens the map from the main menu in the mode and waits until its buttons have faded in.
    void OpenMap(bool challenges) {
        menu->SetState(M::STATE_MAIN);
        Run(3.0f);
        menu->HandleEvent(menu->mainButtons[challenges ? M::MAIN_CHALLENGES : M::MAIN_PLAY],
                          cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
        ASSERT_EQ(menu->GetState(), M::STATE_MAP);
        Run(3.0f);
    }
    // Where a widget of the map must lie: in the window and the map picture, above the bar, beside
    // the Menu button.
    void ExpectOnTheMap(const cInterfaceObject* widget, const std::string& what, const Shape& shape) {
        const Rect at = On(widget);
        const Rect window{0.0f, 0.0f, menu->GetWidth(), 1200.0f};
        const std::string where = what + " at " + std::to_string(shape.width) + "x" +
                                  std::to_string(shape.height) + ": " + at.Text();
        EXPECT_TRUE(at.Inside(window)) << where << " outside the window";
        EXPECT_TRUE(at.Inside(On(menu->mapPicture)))
            << where << " off the map " << On(menu->mapPicture).Text();
        EXPECT_LE(at.y1, On(menu->mapBar).y0) << where << " under the map's bar";
        EXPECT_FALSE(at.Meets(On(menu->mapMenuButton))) << where << " under the Menu button";
    }

    // A new player's map (or challenge map): the three worlds after the first are locked.
    void OpenNewPlayersMap(bool challenges = false) {
        WriteBytes(UserFolder() + "/profile1.osc", "MissionInProgress 0\r\nsp \"PlayerName\" \"Bo\"\r\n");
        game->SetProfile("profile1");
        OpenMap(challenges);
    }
    void Stop() {
        delete game;
        game = nullptr;
        placed.clear();
        for (const auto& entry : std::filesystem::directory_iterator(UserFolder())) {
            std::filesystem::remove_all(entry.path());
        }
        std::filesystem::remove_all("Data");
    }

    std::vector<Place> placed;
};

const Shape SHAPES[] = {{800, 600}, {1280, 1024}, {1440, 900}, {1920, 1080}, {1366, 768}};

TEST_F(MenuMapLayoutTest, EveryMissionStartAndLockLiesOnTheMapInsideTheWindowAtEveryShape) {
    for (const Shape shape : SHAPES) {
        StartAt(shape);
        if (HasFatalFailure()) {
            return;
        }
        for (const Place& place : placed) {
            game->GetCurrentProfile()->SetLevelState(place.name.c_str(), 1);
        }
        for (const bool challenges : {false, true}) {
            OpenMap(challenges);
            int shown = 0;
            for (const Place& place : placed) {
                const auto* button =
                    dynamic_cast<const cButton*>(menu->mapPicture->FindChild(place.name.c_str()));
                ASSERT_NE(button, nullptr) << place.name;
                const bool wanted = place.type == (challenges ? "challenge" : "normal");
                EXPECT_EQ(button->IsVisible(), wanted) << place.name;
                if (wanted) {
                    ExpectOnTheMap(button, place.name, shape);
                    ++shown;
                }
            }
            EXPECT_GT(shown, 0);
            if (!challenges) {
                const Rect start = On(menu->startButton);
                EXPECT_TRUE(start.Inside({0.0f, 0.0f, menu->GetWidth(), 1200.0f})) << start.Text();
            }
        }
        OpenNewPlayersMap();
        for (int i = 0; i < M::LOCKS; ++i) {
            ASSERT_FALSE(menu->locks[i]->IsBusy()) << i;
            ExpectOnTheMap(menu->locks[i], "lock " + std::to_string(i + 1), shape);
        }
        Stop();
    }
}

// A world's lock is a cloud on a square picture: what must stay clear of the shown mission buttons
// is the cloud itself, its texels of at least half opacity where they are drawn, not the square.
TEST_F(MenuMapLayoutTest, LockCloudsLieClearOfTheShownMissionButtonsAtEveryShape) {
    std::ifstream file(std::string(QUILLIMET_BUILD_DIR) + "/Data/Textures/gui/map/map_loc_lock.otx",
                       std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    cOtxFile cloud;
    ASSERT_EQ(cloud.Read(bytes.data(), bytes.size(), 4096), cOtxFile::RESULT_OK);
    constexpr int OPAQUE = 128;
    for (const Shape shape : SHAPES) {
        StartAt(shape);
        if (HasFatalFailure()) {
            return;
        }
        // The missions' map and the challenges' map, where the locked challenges show.
        for (const bool challenges : {false, true}) {
            OpenNewPlayersMap(challenges);
            std::vector<std::pair<std::string, Rect>> buttons;
            for (int i = 0; i < menu->mapPicture->GetChildCount(); ++i) {
                const auto* button = dynamic_cast<const cButton*>(menu->mapPicture->GetChild(i));
                // The game's own levels (the stations repeat their places).
                const std::string name = button ? button->GetName().GetText() : "";
                if (button && button->IsVisible() && !button->IsBusy() &&
                    name.rfind(challenges ? "challenge_" : "level_", 0) == 0) {
                    buttons.emplace_back(name, On(button));
                }
            }
            EXPECT_GT(buttons.size(), challenges ? 3u : 30u);
            for (int i = 0; i < M::LOCKS; ++i) {
                const Rect at = On(menu->locks[i]);
                const float sx = (at.x1 - at.x0) / static_cast<float>(cloud.contentWidth);
                const float sy = (at.y1 - at.y0) / static_cast<float>(cloud.contentHeight);
                std::vector<std::string> covered;
                for (const auto& [name, rect] : buttons) {
                    bool meets = false;
                    for (int ty = 0; ty < cloud.contentHeight && !meets; ++ty) {
                        for (int tx = 0; tx < cloud.contentWidth && !meets; ++tx) {
                            const uint8_t alpha = cloud.texelData[(ty * cloud.width + tx) * 4 + 3];
                            const float x = at.x0 + (static_cast<float>(tx) + 0.5f) * sx;
                            const float y = at.y0 + (static_cast<float>(ty) + 0.5f) * sy;
                            meets =
                                alpha >= OPAQUE && x > rect.x0 && x < rect.x1 && y > rect.y0 && y < rect.y1;
                        }
                    }
                    if (meets) {
                        covered.push_back(name);
                    }
                }
                std::string names;
                for (const std::string& name : covered) {
                    names += " " + name;
                }
                EXPECT_TRUE(covered.empty()) << "lock " << i + 1 << " at " << shape.width << "x"
                                             << shape.height << " " << at.Text() << " meets" << names;
            }
        }
        Stop();
    }
}

// Hovering a challenge shows its name, description and five best times over the challenge map: each
// text lies inside the window above the map's bar, clear of every shown challenge button (the
// hovered one too) and of the Menu button.
TEST_F(MenuMapLayoutTest, AChallengesInfoLiesClearOfTheChallengeButtonsAtEveryShape) {
    for (const Shape shape : SHAPES) {
        StartAt(shape);
        if (HasFatalFailure()) {
            return;
        }
        std::vector<std::string> challenges;
        for (const Place& place : placed) {
            if (place.type != "challenge") {
                continue;
            }
            cLevel* level = menu::FindLevel(cString(place.name.c_str()));
            ASSERT_NE(level, nullptr) << place.name;
            level->SetStringProperty("NameText", "CH_NAME");
            level->SetStringProperty("Description", "CH_DESC");
            level->SetStringProperty("OriginalName", place.name.c_str());
            game->GetCurrentProfile()->SetLevelState(place.name.c_str(), 1);
            game->SetCurrentLevel(level);
            for (int rank = 0; rank < cGame::HIGHSCORE_RANKS; ++rank) {
                game->AddPlayerHighScore(151.25f + 20.0f * static_cast<float>(rank));
            }
            challenges.push_back(place.name);
        }
        ASSERT_FALSE(challenges.empty());
        OpenMap(true);
        const float W = menu->GetWidth();
        for (const std::string& name : challenges) {
            const auto* hovered =
                dynamic_cast<const cInterfaceObject*>(menu->mapPicture->FindChild(name.c_str()));
            const Rect at = On(hovered);
            const float x = (at.x0 + at.x1) / 2.0f, y = (at.y0 + at.y1) / 2.0f;
            gInterface->SetMouseClientPosition(
                static_cast<int>(x * static_cast<float>(shape.width) / W),
                static_cast<int>(y * static_cast<float>(shape.height) / 1200.0f));
            gInterface->MouseMove(x, y);
            Run(0.5f);
            ASSERT_EQ(menu->selectedLevel, cString(name.c_str())) << "hovering selects";
            menu->infoTitle->Rebuild();
            menu->infoBody->Rebuild();
            ASSERT_GT(menu->infoBody->GetLineCount(), 5) << "the description and the best times show";
            // Each line's letters (a descender over the next line's capitals too) clear of the next's.
            const std::vector<std::pair<float, float>> lines = InkedLines(menu->infoBody);
            ASSERT_GE(lines.size(), 5u);
            for (size_t i = 1; i < lines.size(); ++i) {
                EXPECT_GT(lines[i].first - lines[i - 1].second, 0.05f * menu->infoBody->GetGlyphHeight())
                    << name << "'s info at " << shape.width << "x" << shape.height << ": line " << i
                    << " ends at " << lines[i - 1].second << ", line " << i + 1 << " starts at "
                    << lines[i].first;
            }
            for (cText* text : {menu->infoTitle, menu->infoBody}) {
                const Rect label = On(text);
                const float middle = (label.x0 + label.x1) / 2.0f;
                const Rect inked{middle - text->GetWidestLine() / 2.0f, label.y0,
                                 middle + text->GetWidestLine() / 2.0f, label.y0 + text->GetTextHeight()};
                const std::string where = name + "'s info at " + std::to_string(shape.width) + "x" +
                                          std::to_string(shape.height) + ": " + inked.Text();
                EXPECT_TRUE(inked.Inside({0.0f, 0.0f, W, On(menu->mapBar).y0})) << where;
                EXPECT_FALSE(inked.Meets(On(menu->mapMenuButton))) << where << " on the Menu button";
                for (const std::string& other : challenges) {
                    EXPECT_FALSE(inked.Meets(On(
                        dynamic_cast<const cInterfaceObject*>(menu->mapPicture->FindChild(other.c_str())))))
                        << where << " over " << other;
                }
            }
        }
        // The last challenge stood in as the current level; it belongs to the game's list, which
        // deletes it, while the game deletes its current level on its own.
        game->SetCurrentLevel(nullptr);
        Stop();
    }
}

}  // namespace
