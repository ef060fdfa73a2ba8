// GuiScene: the named widget compositions guipng draws. A scene file defines one with
//   GUI_SCENE(name) { ... ui.AddWidget(widget); ... }
// whose body builds widgets into the started interface `ui`; the file registers it by its name.
#pragma once

#include <string>
#include <vector>

class cInterface;

struct GuiScene {
    using Builder = void (*)(cInterface& ui);

    const char* name;
    Builder build;

    // Every scene of the program, in name order.
    static std::vector<GuiScene> All();
    // The scene of that name; null when none has it.
    static const GuiScene* Find(const std::string& name);
    // Called by GUI_SCENE's static registration.
    static int Register(const char* name, Builder build);
};

#define GUI_SCENE(NAME)                                                                                      \
    static void BuildGuiScene_##NAME(cInterface& ui);                                                        \
    [[maybe_unused]] static const int registeredGuiScene_##NAME =                                            \
        GuiScene::Register(#NAME, BuildGuiScene_##NAME);                                                     \
    static void BuildGuiScene_##NAME([[maybe_unused]] cInterface& ui)
