// MenuPictures: the build's interface pictures, fonts and font metrics linked into a test's Data
// folder, which the menus' tests draw and measure with.
#pragma once

#include <filesystem>
#include <string>

inline void LinkMenuPictures() {
    std::filesystem::create_directories("Data/Textures");
    for (const char* folder : {"Textures/gui", "Textures/Fonts", "FontMetrics"}) {
        std::filesystem::create_symlink(std::string(QUILLIMET_BUILD_DIR) + "/Data/" + folder,
                                        std::string("Data/") + folder);
    }
}
