// The power-ups' pick-ups as a player reaches them: each hidden place of every field, seen through the
// play camera at 4:3, 5:4, 16:10 and 16:9 with the pointer led onto the pick-up (the camera follows
// the pointer, so the hand and the view settle together), must show its whole card where a press goes
// to the field, clear of the HUD's bars and frames and inside the window. Driven on the recording
// display with the build's HUD pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entities/ceCamera.h"
#include "game/HudFixture.h"
#include "game/cGameWorld.h"
#include "game/cScriptedClick.h"
#include "gui/cInterface.h"
#include "render/cLayer.h"

namespace {

struct Hidden {
    std::string name;
    cVector at;
};

// The IsHidden waypoints of a world script, where a pick-up stands (1.5 above the place).
std::vector<Hidden> HiddenPlaces(const std::string& world) {
    std::ifstream in(std::string(QUILLIMET_SOURCE_DIR) + "/data/Worlds/" + world + ".osc");
    std::vector<Hidden> places;
    std::string line, name;
    cVector position;
    bool waypoint = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string word, a, b;
        words >> word;
        if (word == "SpawnEntity") {
            words >> name >> a;
            waypoint = a == "WAYPOINT";
            position = cVector();
        } else if (word == "sp" && waypoint && (words >> a) && a == "Position") {
            words >> position.x >> position.y >> position.z;
        } else if (word == "sp" && waypoint && a == "IsHidden" && (words >> b) && b != "0") {
            places.push_back({name, position + cVector(0.0f, 0.0f, -1.5f)});
        }
    }
    return places;
}

struct Shape {
    int width, height;
};

class PickUpReachTest : public GameInterfaceTest, public ::testing::WithParamInterface<Shape> {
protected:
    // The pick-up's card (a square of CARD world units facing the camera) shows whole where presses
    // go to the field: its middle and its corners.
    bool WholeCardReachesWorld(const cVector& point, int px, int py, int height) const {
        constexpr float CARD = 5.0f;
        const float depth = (point * world->GetLayer()->GetView()).z;
        const int half = static_cast<int>(0.5f * CARD * static_cast<float>(height) /
                                          (2.0f * depth * std::tan(3.14159265f / 6.0f)));
        for (const int dx : {0, -half, half}) {
            for (const int dy : {0, -half, half}) {
                if (!cScriptedClick::PixelReachesWorld(*world, px + dx, py + dy)) {
                    return false;
                }
            }
        }
        return true;
    }
    // A window pixel where the pointer can rest on the pick-up: the camera follows the pointer, so
    // every pointer place on a grid of cells of a fortieth of the window's width is tried with the
    // camera settled on it, and the pick-up must show within a cell of the pointer, where a press
    // goes to the field. False when no such place is found.
    bool ClickablePixel(const cVector& point, int width, int height, int& px, int& py) {
        const int cell = width / 40;
        for (int y = cell / 2; y < height; y += cell) {
            for (int x = cell / 2; x < width; x += cell) {
                gInterface->SetMouseClientPosition(x, y);
                world->Update(0.001f, 0.001f);  // reads the pointer and places the camera's goals
                ceCamera* camera = world->GetCamera();
                camera->SetEyeTarget(camera->GetEyeTarget(), true);
                camera->SetLookAtTarget(camera->GetLookAtTarget(), true);
                world->Update(0.001f, 0.001f);  // the view from the settled camera
                if (cScriptedClick::Project(*world, point, px, py) && std::abs(px - x) <= cell &&
                    std::abs(py - y) <= cell && WholeCardReachesWorld(point, px, py, height)) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_P(PickUpReachTest, EveryHiddenPlaceCanBeClicked) {
    const Shape shape = GetParam();
    StartAt(shape.width, shape.height);
    ASSERT_FALSE(HasFatalFailure());
    gInterface->SetClientSize(shape.width, shape.height);
    Play();
    level->skipLock = true;  // the level has started: the camera follows the pointer
    for (const char* field : {"field_01", "field_02", "field_03", "field_04"}) {
        const std::vector<Hidden> places = HiddenPlaces(field);
        EXPECT_GE(places.size(), 8u) << field;
        for (const Hidden& place : places) {
            int px = 0, py = 0;
            EXPECT_TRUE(ClickablePixel(place.at, shape.width, shape.height, px, py))
                << field << " " << place.name << " (" << place.at.x << ", " << place.at.y
                << "): the pointer cannot rest on its pick-up with the whole card clear of the HUD";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PickUpReachTest,
                         ::testing::Values(Shape{800, 600}, Shape{1280, 1024}, Shape{1440, 900},
                                           Shape{1920, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
