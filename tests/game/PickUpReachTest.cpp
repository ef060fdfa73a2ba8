// The power-ups' pick-ups and the seed boxes as a player reaches them: each hidden place of every
// field, seen through the play camera at 4:3, 5:4, 16:10 and 16:9 with the pointer led onto the
// pick-up (the camera follows the pointer, so the hand and the view settle together), must show its
// whole card where a press goes to the field, clear of the HUD's bars and frames and inside the
// window; at the resting camera of the day's start every pick-up and every seed box shows so already.
// Driven on the recording display with the build's HUD pictures.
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
#include "gui/ciImagePanel.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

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

// The seed boxes of a world script ("> seed_..." blocks): the middle of each box's body.
std::vector<Hidden> SeedBoxes(const std::string& world) {
    std::ifstream in(std::string(QUILLIMET_SOURCE_DIR) + "/data/Worlds/" + world + ".osc");
    std::vector<Hidden> boxes;
    std::string line, name;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string word, a;
        words >> word;
        if (word == ">") {
            words >> a;
            name = a.rfind("seed_", 0) == 0 ? a : std::string();
        } else if (word == "sp" && !name.empty() && (words >> a) && a == "Position") {
            cVector p;
            words >> p.x >> p.y >> p.z;
            boxes.push_back({name, p + cVector(0.0f, 0.0f, -2.0f)});
            name.clear();
        }
    }
    return boxes;
}

struct Shape {
    int width, height;
};

class PickUpReachTest : public GameInterfaceTest, public ::testing::WithParamInterface<Shape> {
protected:
    // The pick-up's card (a square of CARD world units facing the camera) shows whole where presses
    // go to the field: its middle and its corners.
    // Half the side of a square of CARD world units at the point, in window pixels.
    int HalfSquare(const cVector& point, int height) const {
        constexpr float CARD = 5.0f;
        const float depth = (point * world->GetLayer()->GetView()).z;
        return static_cast<int>(0.5f * CARD * static_cast<float>(height) /
                                (2.0f * depth * std::tan(3.14159265f / 6.0f)));
    }
    bool WholeCardReachesWorld(const cVector& point, int px, int py, int height) const {
        return SquareReachesWorld(point, px, py, height, false);
    }
    // The same for a square of CARD units (a card, a seed box's front) at the point, which also lies
    // inside the window's edge when inside is set.
    bool SquareReachesWorld(const cVector& point, int px, int py, int height, bool inside) const {
        const int half = HalfSquare(point, height);
        for (const int dx : {0, -half, half}) {
            for (const int dy : {0, -half, half}) {
                const int x = px + dx, y = py + dy;
                if ((inside && (x < 0 || y < 0 || x >= gRenderer->GetScreenWidth() ||
                                y >= gRenderer->GetScreenHeight())) ||
                    !cScriptedClick::PixelReachesWorld(*world, x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
    // The level started at the shape, its bars and all three power-up slots in place, and the
    // camera settled where it rests with the pointer in the middle of the window.
    void StartResting(const Shape& shape) {
        display->desktop.width = 2560;  // room for every shape's window
        display->desktop.height = 1600;
        StartAt(shape.width, shape.height);
        ASSERT_FALSE(HasFatalFailure());
        gInterface->SetClientSize(shape.width, shape.height);
        Play();
        level->RegisterProperty("DayTime", -1, 0.0f, 0);
        level->SetProperty("DayTime", 0, 300.0f);  // the day runs
        level->skipLock = true;                    // the level has started: the camera follows the pointer
        Run(2.5f);                                 // the bottom bar and the slots in place
        gInterface->SetMouseClientPosition(shape.width / 2, shape.height / 2);
        world->Update(0.001f, 0.001f);  // reads the pointer and places the camera's goals
        ceCamera* camera = world->GetCamera();
        camera->SetEyeTarget(camera->GetEyeTarget(), true);
        camera->SetLookAtTarget(camera->GetLookAtTarget(), true);
        world->Update(0.001f, 0.001f);  // the view from the settled camera
    }
    // Every place of the list shows its whole square where a press goes to the field.
    void ExpectWholeAtRest(const char* field, const std::vector<Hidden>& places, int height) {
        for (const Hidden& place : places) {
            int px = -1, py = -1;
            const bool seen = cScriptedClick::Project(*world, place.at, px, py);
            // The bottom bar lets presses through to the field, yet a card under it is half hidden.
            const float barTop = hud->bottomBar->GetScreenRect().y0 * static_cast<float>(height) / 1200.0f;
            EXPECT_TRUE(seen && SquareReachesWorld(place.at, px, py, height, true) &&
                        static_cast<float>(py + HalfSquare(place.at, height)) < barTop)
                << field << " " << place.name << " at pixel (" << px << ", " << py
                << "): not whole where a press reaches the field at the resting camera";
        }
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
    display->desktop.width = 2560;  // room for every shape's window, else it falls back to the default
    display->desktop.height = 1600;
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

// When the day starts the camera rests with the pointer in the middle of the window: every pick-up
// then shows its whole card inside the window, above the bottom bar and clear of the power-up slots,
// and so does every seed box, so that a player sees them before going for them.
TEST_P(PickUpReachTest, EveryHiddenPlaceAndSeedBoxShowsWholeAtRest) {
    const Shape shape = GetParam();
    StartResting(shape);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* field : {"field_01", "field_02", "field_03", "field_04"}) {
        const std::vector<Hidden> boxes = SeedBoxes(field);
        EXPECT_GE(boxes.size(), 5u) << field;
        ExpectWholeAtRest(field, HiddenPlaces(field), shape.height);
        ExpectWholeAtRest(field, boxes, shape.height);
    }
}

// At the resting camera no pick-up's card stands over a seed box: a card standing in front of a box
// takes the press meant for the box and hides what it holds.
TEST_P(PickUpReachTest, NoPickUpStandsOverASeedBoxAtRest) {
    const Shape shape = GetParam();
    StartResting(shape);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* field : {"field_01", "field_02", "field_03", "field_04"}) {
        for (const Hidden& place : HiddenPlaces(field)) {
            int cx = 0, cy = 0;
            if (!cScriptedClick::Project(*world, place.at, cx, cy)) {
                continue;  // the test above fails it
            }
            const int card = HalfSquare(place.at, shape.height);
            for (const Hidden& box : SeedBoxes(field)) {
                int bx = 0, by = 0;
                if (cScriptedClick::Project(*world, box.at, bx, by)) {
                    const int reach = card + HalfSquare(box.at, shape.height);
                    EXPECT_FALSE(std::abs(cx - bx) < reach && std::abs(cy - by) < reach)
                        << field << " " << place.name << "'s card at pixel (" << cx << ", " << cy
                        << ") stands over " << box.name << " at (" << bx << ", " << by << ")";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PickUpReachTest,
                         ::testing::Values(Shape{800, 600}, Shape{1024, 768}, Shape{1280, 1024},
                                           Shape{1440, 900}, Shape{1920, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
