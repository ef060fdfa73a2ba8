// The widget scenes drawn by guipng against their golden pictures (see GoldenPicture.h). A failure
// leaves the actual picture and a difference picture in build/golden-failures.
//
// Add or regenerate a picture after a deliberate change (from the build folder):
//   LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe ./tools/guipng NAME ../tests/gui/golden/NAME.png
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GoldenPicture.h"

namespace {

// The scene names guipng lists: a scene file added there is tested without a change here.
std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    FILE* list = popen((std::string("'") + GUIPNG_BINARY + "' --list").c_str(), "r");
    if (list == nullptr) {
        return names;
    }
    char line[256];
    while (std::fgets(line, sizeof line, list) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
            name.pop_back();
        }
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    pclose(list);
    return names;
}

class GuiSceneGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(GuiSceneGolden, MatchesItsPicture) {
    const std::string name = GetParam();
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/";
    const std::string actualPath = failures + name + ".png";
    // The working folder is the build folder: the engine reads the build's Data.
    const std::string command = std::string("cd '") + QUILLIMET_BUILD_DIR +
                                "' && mkdir -p golden-failures && '" + GUIPNG_BINARY + "' '" + name + "' '" +
                                actualPath + "' 2>'" + failures + name + ".log'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; its log: " << failures << name << ".log";
    EXPECT_TRUE(golden::Matches(actualPath, std::string(QUILLIMET_GOLDEN_DIR) + "/" + name + ".png")) << name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GuiSceneGolden, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
