/*
 * Collects scenes in one shared list that registrations append to and that name lookups and sorted
 * listings read.
 */
#include "GuiScene.h"

#include <algorithm>
#include <cstring>

namespace {

// Built on first use: registrations run during static initialisation, in any file order.
std::vector<GuiScene>& Scenes() {
    static std::vector<GuiScene> scenes;
    return scenes;
}

}  // namespace

std::vector<GuiScene> GuiScene::All() {
    std::vector<GuiScene> scenes = Scenes();
    std::sort(scenes.begin(), scenes.end(),
              [](const GuiScene& a, const GuiScene& b) { return std::strcmp(a.name, b.name) < 0; });
    return scenes;
}

// The result points into the shared vector, so a later Register may invalidate it.
const GuiScene* GuiScene::Find(const std::string& name) {
    for (const GuiScene& scene : Scenes()) {
        if (name == scene.name) {
            return &scene;
        }
    }
    return nullptr;
}

int GuiScene::Register(const char* name, Builder build) {
    Scenes().push_back({name, build});
    // Returning a value lets GUI_SCENE make this call from a static variable's initialiser.
    return int(Scenes().size());
}
