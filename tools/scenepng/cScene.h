// cScene: the scene a scenepng script builds: the renderer with its screen, layers, bodies and
// their models, the layers' lights and render targets. Its commands are the script's lines.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cArray.h"
#include "engine/cModule.h"

class cAnimatedObject;
class cBody;
class cLayer;
class cLight;
class cModel;
class cRenderer;

class cScene : public cModule {
public:
    enum Command {
        CMD_SCREEN,
        CMD_LAYER,
        CMD_ORTHO,
        CMD_TREEORDER,
        CMD_BODYUPDATE,
        CMD_PAUSED,
        CMD_CAMERA,
        CMD_CLEAR,
        CMD_FOG,
        CMD_FOGEXP,
        CMD_LIGHT,
        CMD_TARGET,
        CMD_BODY,
        CMD_CHILD,
        CMD_POSITION,
        CMD_DIRECTION,
        CMD_HIDDEN,
        CMD_BUSY,
        CMD_SOLID,
        CMD_RECT,
        CMD_QUAD,
        CMD_BILLBOARD,
        CMD_CLIP,
        CMD_WIREFRAME,
        CMD_AMBIENT,
        CMD_FRAMES,
        CMD_SPRITE,
        CMD_PARTICLES,
        CMD_FOLIAGE,
        CMD_BLUR,
        CMD_MODEL,
        CMD_ANIM,
        CMD_PLAY,
        CMD_ADVANCE,
    };
    static constexpr float FRAME_TIME = 1.0f / 60.0f;

    cScene();
    ~cScene() override;  // bodies, layers, lights, then the renderer

    void ExecuteCommand(cCommand* command) override;
    // Draws the frames and reads the last one back; false (logged) without a device.
    bool Render(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
    // The body the last lines made or chose (null before any).
    cBody* GetCurrentBody() const { return body; }

private:
    bool EnsureScreen(int width, int height);
    bool NeedLayer();
    bool NeedBody();
    cModel* LastModel();
    cAnimatedObject* NeedAnimatedObject();
    void AddModel(cModel* model);

    cRenderer* renderer;
    cArray<cLayer*> layers;               // owned
    cArray<cArray<cLight*>*> lightLists;  // owned, one per layer that has lights
    cArray<cLight*> lights;               // owned
    cArray<cBody*> topBodies;             // owned; their children go with them
    cLayer* layer;                        // current
    cBody* body;                          // current
    bool wireframe;
    int frames;
};
