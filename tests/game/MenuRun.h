// MenuRun: the real program on a small whole game (the menus, a menu level and one normal level),
// driven by input lines as a player would drive it. Shared by the headless test files.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/HeadlessProgram.h"

namespace headless {

// A small whole game: the build's language, character table and pictures, the menu level and one
// normal level, each on a world of a camera over a grid. 640 x 480 windowed at 0.05 s a frame: the
// GUI is 1600 units wide and a unit is 0.4 pixels.
class MenuRunTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        const std::filesystem::path built = std::filesystem::path(QUILLIMET_BINARY).parent_path() / "Data";
        for (const char* file : {"Scripts/lang0.oln", "Scripts/lang0_chars.osc"}) {
            std::filesystem::copy_file(built / file, work / ("Data/" + std::string(file)),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::create_directories(work / "Data/Textures");
        for (const char* folder : {"Textures/gui", "Textures/Fonts", "FontMetrics"}) {
            std::filesystem::create_symlink(built / folder, work / ("Data/" + std::string(folder)));
        }
        const std::vector<std::string> world = {"SpawnEntity Camera CAMERA",
                                                "> Camera",
                                                "sp Position 0 0 -100",
                                                "<",
                                                "SpawnEntity Grid GRID",
                                                "> Grid",
                                                "sp Size 10",
                                                "<",
                                                "sp FogType fog_linear",
                                                "sp FogColor FF4080C0"};
        WriteBytes(work / "Data/Worlds/menuworld.osc", CrLf(world));
        WriteBytes(work / "Data/Worlds/field.osc", CrLf(world));
        WriteBytes(work / "Data/Scripts/Levels/mainmenu_01.osc",
                   CrLf({"sp Type menu", "sp World menuworld", "menumode 1"}));
        WriteBytes(work / "Data/Scripts/Levels/level_1_01.osc",
                   CrLf({"sp Type normal", "sp World field", "sp MapX 300", "sp MapY 800", "sp DayTime 600",
                         "Script \"waitforload\"", "Script \"start\""}));
        SetInit({"echo \"menus ahead\""});
        SetConfig({"screensize 640 480", "fullscreen 0", "customcursors 0"});
    }
    // Runs the program on the input lines ("<second> <event>", at 20 frames a second unless told).
    // A larger frame time (at most 0.1 s, so that a click's press and release keep frames of their own)
    // runs the same seconds in fewer frames.
    std::unique_ptr<Program> Run(const std::vector<std::pair<float, std::string>>& input, int quitAfter,
                                 float frameSeconds = 0.05f) {
        std::vector<std::string> lines;
        for (const auto& [seconds, event] : input) {
            lines.push_back(std::to_string(static_cast<int>(std::lround(seconds / frameSeconds))) + " " +
                            event);
        }
        WriteBytes(work / "input.txt", CrLf(lines));
        std::vector<std::string> environment = Environment();
        environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
        environment.push_back("QUILLIMET_FIXED_DT=" + std::to_string(frameSeconds));
        environment.push_back("QUILLIMET_QUIT_AFTER=" + std::to_string(quitAfter));
        environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
        return std::make_unique<Program>(work.Path(), environment);
    }
    // A left click at (x, y) window pixels, starting at that second.
    static void Click(std::vector<std::pair<float, std::string>>& input, float seconds, int x, int y) {
        input.push_back({seconds, "move " + std::to_string(x) + " " + std::to_string(y)});
        input.push_back({seconds + 0.1f, "buttondown left"});
        input.push_back({seconds + 0.2f, "buttonup left"});
    }
    std::string User(const std::string& name) const { return userRoot / ("TrevinorGames/Quillimet/" + name); }
    static std::string Read(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::string bytes;
        if (file) {
            char buffer[4096];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                bytes.append(buffer, got);
            }
            std::fclose(file);
        }
        return bytes;
    }
    // Where the intro has ended: three brand logos of 3 s, the company logo for 3.5 s.
    static constexpr float MAIN_MENU = 13.0f;
    // More environment lines for every Run.
    std::vector<std::string> moreEnvironment;
};

}  // namespace headless
