// MapPlaces: where the built Data's level scripts put their mission buttons on the map, for the
// menus' map tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct MapPlace {
    std::string name, type;
    float x = 0.0f, y = 0.0f;
};

// Every level script of the built Data with its Type, MapX and MapY.
inline std::vector<MapPlace> LevelMapPlaces() {
    std::vector<MapPlace> places;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QUILLIMET_BUILD_DIR) + "/Data/Scripts/Levels")) {
        std::ifstream in(entry.path());
        MapPlace place{entry.path().stem().string(), ""};
        std::string word, key;
        while (in >> word) {
            if (word != "sp" || !(in >> key)) {
                continue;
            }
            if (key == "Type") {
                in >> place.type;
            } else if (key == "MapX") {
                in >> place.x;
            } else if (key == "MapY") {
                in >> place.y;
            }
        }
        places.push_back(place);
    }
    return places;
}
