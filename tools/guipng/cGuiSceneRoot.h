// cGuiSceneRoot: the engine root of guipng. It starts like the game (display, interface, fonts,
// faders, pointer, console view) but, in place of the game's start-up script, builds one scene's
// widgets into the interface.
#pragma once

#include "GuiScene.h"
#include "root/cOrbel.h"

class cGuiSceneRoot : public cOrbel {
public:
    explicit cGuiSceneRoot(const GuiScene& scene);
    ~cGuiSceneRoot() override;

    bool Built() const { return built; }

protected:
    void InitApplication() override;

private:
    const GuiScene& scene;
    bool built = false;
};
