// cScene: the scenepng commands and the headless frames.
#include "cScene.h"

#include "cSceneLayer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "render/cBody.h"
#include "render/cLayer.h"
#include "render/cLight.h"
#include "render/cModel.h"
#include "render/cRectangle.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "render/cmatBlur.h"
#include "scene/cAnimatedObject.h"
#include "scene/cFoliage.h"
#include "scene/cSprite.h"
#include "scene/cpsDynamic.h"

namespace {

// Turns the lines of a scene script into renderer objects, then draws them and hands back the
// pixels of the last frame. The constructor registers a template for each command id, and
// ExecuteCommand switches on that id. Lines work on two shared pointers, the current layer and the
// current body: layer, body, child and model lines move them, and many others act on whatever they
// point to, so the order of the script matters. A line that lacks its layer, body or model logs an
// error and changes nothing. The scene owns its renderer, layers, lights and top bodies, and the
// destructor releases them in dependency order.
constexpr int DEFAULT_WIDTH = 160;
constexpr int DEFAULT_HEIGHT = 120;
constexpr int TARGET_SIZE = 128;

// A quad of width x height from the origin in the x-y plane, lit: format 4 with the normal
// (0, 0, -1), the world's up. Its front faces up: seen from above its corners run clockwise.
class cQuad : public cModel {
public:
    cQuad(float w, float h, uint32_t argb) : width(w), height(h), colour(argb) {
        vertexFormat = 4;
        Invalidate();
    }
    // Writes the mesh from the stored size and colour. Each count is set before its copy because
    // the copies go straight into the model's own buffers, and the base Build runs last, once
    // vertices and indices are complete.
    void Build() override {
        struct Vertex {
            float x, y, z, nx, ny, nz;
            uint32_t colour;
            float u, v;
        };
        // The vertices are copied as raw bytes, so the struct must have no padding: 6 floats for
        // position and normal (24) + colour (4) + 2 texture coordinates (8) = 36.
        static_assert(sizeof(Vertex) == 36);
        // Corner 1 lies along x, corner 2 along y and corner 3 is opposite the origin; u grows
        // with x and v with y, so one texture covers the quad once.
        const Vertex vertices[4] = {
            {0, 0, 0, 0, 0, -1, colour, 0, 0},
            {width, 0, 0, 0, 0, -1, colour, 1, 0},
            {0, height, 0, 0, 0, -1, colour, 0, 1},
            {width, height, 0, 0, 0, -1, colour, 1, 1},
        };
        // Two triangles that share the diagonal between corners 1 and 2. Both must keep the same
        // winding, or one half would face the other way.
        const uint16_t indices[6] = {0, 2, 1, 3, 1, 2};
        SetVertexCount(4);
        SetUsedVertexCount(4, false);
        std::memcpy(vertexData, vertices, sizeof vertices);
        SetIndexCount(0, 6);
        SetUsedIndexCount(0, 6, false);
        std::memcpy(GetIndexData(0), indices, sizeof indices);
        cModel::Build();
    }

private:
    float width, height;
    uint32_t colour;
};

// Reads a colour as hexadecimal, with or without 0x: "80FF0000" gives alpha 0x80 and full red. Six
// digits leave alpha at 0, and text with no leading hex digit, such as "null", gives 0.
uint32_t Argb(const cArgument* argument) {
    const char* text = argument->GetText().GetText();
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text += 2;
    }
    return uint32_t(std::strtoul(text, nullptr, 16));
}

// Reads the leading number and ignores what follows it; text that starts with no number gives 0.
float Float(const cArgument* argument) {
    return std::strtof(argument->GetText().GetText(), nullptr);
}

// Tells whether an optional name was supplied: empty text and the word "null" both count as
// absent. The rect, sprite, particles and foliage lines ask it before they set a texture.
bool Given(const cArgument* argument) {
    return argument->GetText() != "" && argument->GetText() != "null";
}

}  // namespace

cScene::cScene() : renderer(nullptr), layer(nullptr), body(nullptr), wireframe(false), frames(1) {
    SetName("Scene");
    type = "SCENEPNG";
    // Commands are registered per module type, so a second scene finds them present and must not
    // add them again.
    if (gInterpreter->HasModuleCommands(type)) {
        return;
    }
    // The position in this list becomes the command id, so the order must match enum Command
    // exactly: "rect" is entry 19, and CMD_RECT is 19. A new command needs its entry at the same
    // place in both.
    const char* templates[] = {
        "screen 160 120",
        "layer 1000",
        "ortho 1600 1200",
        "treeorder",
        "bodyupdate",
        "paused",
        "camera 0 0 0 0 1 0",
        "clear null",
        "fog 0 100 null",
        "fogexp 0.01 null",
        "light null null null null null null null",
        "target null",
        "body null",
        "child null",
        "position 0 0 0",
        "direction 0 1 0",
        "hidden",
        "busy",
        "solid",
        "rect 1 1 null null null",
        "quad 1 1 null null",
        "billboard 0",
        "clip 0 0",
        "wireframe",
        "ambient null",
        "frames 1",
        "sprite 256 256 -1 1 null null",
        "particles 4 2 null null",
        "foliage 100 null null",
        "blur null",
        "model null 1 FFFFFFFF",
        "anim 0 null 1 1",
        "play 0",
        "advance 0",
    };
    for (int id = 0; id < int(sizeof templates / sizeof templates[0]); ++id) {
        gInterpreter->AddCommand(this, id, templates[id]);
    }
}

// The layers drop their body pointers first, while the bodies still exist. The renderer goes last
// because a layer takes itself off the renderer's list as it is deleted. Only top bodies are
// deleted here, since children go with their parents.
cScene::~cScene() {
    for (int i = 0; i < layers.GetCount(); ++i) {
        layers[i]->ClearBodies();
    }
    for (int i = 0; i < topBodies.GetCount(); ++i) {
        delete topBodies[i];
    }
    for (int i = 0; i < layers.GetCount(); ++i) {
        delete layers[i];  // leaves the renderer's list
    }
    for (int i = 0; i < lights.GetCount(); ++i) {
        delete lights[i];
    }
    for (int i = 0; i < lightLists.GetCount(); ++i) {
        delete lightLists[i];
    }
    delete renderer;
}

// Makes the renderer on first use. Once there is one, the size arguments are ignored, which is why
// a screen line has to come before whatever else would make the default screen.
bool cScene::EnsureScreen(int width, int height) {
    if (renderer != nullptr) {
        return true;
    }
    renderer = NEW cRenderer();
    renderer->Init();
    if (!renderer->InitDevice("scenepng", width, height, true)) {
        Log("No device for a " + cString(width, 0) + " x " + cString(height, 0) + " screen.", LOG_ERROR);
        return false;
    }
    return true;
}

// Guards the commands that need a current layer. The log line is the only report: the caller skips
// its work and ExecuteCommand returns as usual.
bool cScene::NeedLayer() {
    if (layer == nullptr) {
        Log("No layer yet.", LOG_ERROR);
    }
    return layer != nullptr;
}

bool cScene::NeedBody() {
    if (body == nullptr) {
        Log("No body yet.", LOG_ERROR);
    }
    return body != nullptr;
}

// Finds the model that billboard and clip lines change: the last one in the current body's list. A
// child line moves on to a body without models, so these lines must come before it.
cModel* cScene::LastModel() {
    if (body == nullptr || body->GetModelCount() == 0) {
        Log("No model yet.", LOG_ERROR);
        return nullptr;
    }
    return body->GetModel(body->GetModelCount() - 1);
}

// The cast yields null both for no body and for a plain cBody, so one message serves both cases. A
// child line after a model line makes a plain body current, so anim, play and advance must come
// before it.
cAnimatedObject* cScene::NeedAnimatedObject() {
    cAnimatedObject* object = dynamic_cast<cAnimatedObject*>(body);
    if (object == nullptr) {
        Log("No model body yet.", LOG_ERROR);
    }
    return object;
}

// Uses the current body without a check, so callers must have passed NeedBody first.
void cScene::AddModel(cModel* model) {
    body->AddModel(model);
}

// Runs one script line. Arguments are read by position, as laid out in the constructor's template
// for the same command, and whole numbers are truncated from floats, so "160.9" becomes 160.
void cScene::ExecuteCommand(cCommand* command) {
    auto arg = [command](int i) { return command->GetArgument(i); };
    const int id = command->GetId();
    if (id == CMD_SCREEN) {
        // Also refuses a screen line that follows some other command, because that command has
        // already made the default screen.
        if (renderer != nullptr) {
            Log("The screen is made already: screen comes first.", LOG_ERROR);
            return;
        }
        EnsureScreen(int(Float(arg(0))), int(Float(arg(1))));
        return;
    }
    // Past this point the renderer exists, so the cases below use it without a null check.
    if (!EnsureScreen(DEFAULT_WIDTH, DEFAULT_HEIGHT)) {
        return;
    }
    switch (id) {
        case CMD_LAYER:
            layer = NEW cSceneLayer();
            layer->SetKey(int(Float(arg(0))));
            layers.Add(layer);
            renderer->AddLayer(layer);
            // A new layer starts without a current body. Position or rect lines then fail until a
            // body or model line follows, instead of changing a body of the previous layer.
            body = nullptr;
            break;
        case CMD_ORTHO:
            if (NeedLayer()) {
                layer->SetOrthographic(Float(arg(0)), Float(arg(1)), 0, 0);
            }
            break;
        case CMD_TREEORDER:
            if (NeedLayer()) {
                layer->SetTreeOrder(true);
            }
            break;
        case CMD_BODYUPDATE:
            if (NeedLayer()) {
                layer->EnableBodyUpdate();
            }
            break;
        case CMD_PAUSED:
            if (NeedLayer()) {
                layer->SetPaused(true);
            }
            break;
        case CMD_CAMERA:
            if (NeedLayer()) {
                // A camera looking along +z of its own space, up (0, 0, -1) in the world.
                cVector eye(Float(arg(0)), Float(arg(1)), Float(arg(2)));
                // Eye and target must differ, or there is no direction to normalise.
                cVector forward = cVector(Float(arg(3)), Float(arg(4)), Float(arg(5))) - eye;
                forward.Normalize();
                // For the template's view along +y, (0, 0, -1) x (0, 1, 0) gives right = (1, 0,
                // 0), and forward x right below gives up = (0, 0, -1).
                cVector right = cVector(0, 0, -1).Cross(forward);
                // Looking straight up or down makes forward parallel to the up vector and the
                // cross product zero, so the x axis stands in. With forward (0, 0, 1), up then
                // becomes (0, 1, 0).
                if (right.Length() < 1e-6f) {
                    right = cVector(1, 0, 0);
                }
                right.Normalize();
                cVector up = forward.Cross(right);
                cMatrix camera;
                // The rows hold the camera's axes and, in the fourth, its position. The axes are
                // unit length and perpendicular, which the rigid inversion relies on to turn this
                // placement into a view matrix.
                const cVector rows[4] = {right, up, forward, eye};
                for (int r = 0; r < 4; ++r) {
                    camera.m[r * 4] = rows[r].x;
                    camera.m[r * 4 + 1] = rows[r].y;
                    camera.m[r * 4 + 2] = rows[r].z;
                }
                layer->GetView().InvertRigid(camera);
            }
            break;
        case CMD_CLEAR:
            if (NeedLayer()) {
                layer->SetClearColor(Argb(arg(0)));
            }
            break;
        case CMD_FOG:
            if (NeedLayer()) {
                layer->SetLinearFog(Float(arg(0)), Float(arg(1)), Argb(arg(2)));
            }
            break;
        case CMD_FOGEXP:
            if (NeedLayer()) {
                layer->SetExponentialFog(Float(arg(0)), Argb(arg(1)));
            }
            break;
        case CMD_LIGHT: {
            if (!NeedLayer()) {
                break;
            }
            cLight* light = new cLight();
            // Stored before its kind is checked, so the destructor also frees a light that is
            // refused below and never reaches a layer.
            lights.Add(light);
            const cString kind = arg(0)->GetText();
            if (kind == "dir") {
                light->SetDirectional(Float(arg(1)), Float(arg(2)), Float(arg(3)), Argb(arg(4)),
                                      Float(arg(5)));
            } else if (kind == "point") {
                light->SetPoint(Float(arg(1)), Float(arg(2)), Float(arg(3)), Argb(arg(4)), Float(arg(5)),
                                Float(arg(6)));
            } else {
                Log("A light is dir or point, not '" + kind + "'.", LOG_ERROR);
                break;
            }
            // The list is made with the layer's first accepted light. The layer only points to it;
            // lightLists owns it, and later lights of the same layer join it.
            if (layer->GetLights() == nullptr) {
                lightLists.Add(NEW cArray<cLight*>());
                layer->SetLights(lightLists[lightLists.GetCount() - 1]);
            }
            layer->GetLights()->Add(light);
            break;
        }
        case CMD_TARGET:
            if (NeedLayer()) {
                cTexture* texture = renderer->GetResourceManager()->CreateTexture(
                    arg(0)->GetText(), TARGET_SIZE, TARGET_SIZE, cTexture::FORMAT_ARGB32,
                    cTexture::TYPE_RENDER_TARGET, false);
                layer->SetTarget(texture);
            }
            break;
        case CMD_BLUR:
            // The material reads this layer's picture back from its "rt" in the next frame.
            if (NeedLayer()) {
                cResourceManager* manager = renderer->GetResourceManager();
                // The order matters: the material gets its name, then its textures are made, and
                // only then can the target be looked up. For the name "glow" the lookup asks for
                // "glow/rt".
                cmatBlur* blur = NEW cmatBlur();
                manager->AddMaterial(blur, cString(arg(0)->GetText()));
                blur->CreateTextures();
                cString target(arg(0)->GetText());
                target += "/rt";
                layer->SetTarget(manager->FindTexture(target, false));
            }
            break;
        case CMD_BODY:
            if (NeedLayer()) {
                body = NEW cBody();
                body->SetName(arg(0)->GetText());
                // Recorded as a top body so that the destructor deletes it; the layer's own list
                // is cleared there without being relied on for that.
                topBodies.Add(body);
                layer->AddBody(body);
            }
            break;
        case CMD_CHILD:
            if (NeedBody()) {
                cBody* child = NEW cBody();
                child->SetName(arg(0)->GetText());
                // The parent takes the child, which must stay out of topBodies or it would be
                // deleted twice. As the child becomes current, two child lines in a row nest: body
                // a, child b, child c puts c under b. No command steps back to the parent.
                body->AddChild(child);
                body = child;
            }
            break;
        case CMD_POSITION:
            if (NeedBody()) {
                body->SetPosition(Float(arg(0)), Float(arg(1)), Float(arg(2)));
            }
            break;
        case CMD_DIRECTION:
            if (NeedBody()) {
                body->SetDirection(cVector(Float(arg(0)), Float(arg(1)), Float(arg(2))));
            }
            break;
        case CMD_HIDDEN:
            // Hides the current body if there is one, otherwise the layer, so hiding a layer takes
            // a line placed before its first body.
            if (body != nullptr) {
                body->SetVisible(false);
            } else if (NeedLayer()) {
                layer->SetVisible(false);
            }
            break;
        case CMD_BUSY:
            if (NeedBody()) {
                body->SetBusy(true);
            }
            break;
        case CMD_SOLID:
            if (NeedBody()) {
                body->SetSolidInWireframe(true);
            }
            break;
        case CMD_RECT:
            if (NeedBody()) {
                cRectangle* rectangle = NEW cRectangle();
                rectangle->SetSize(Float(arg(0)), Float(arg(1)));
                uint32_t colour = Argb(arg(2));
                rectangle->SetCornerColors(colour, colour, colour, colour);
                rectangle->Invalidate();
                rectangle->SetMaterialByName(0, arg(3)->GetText());
                // The material name is passed on as given, while the texture is optional.
                if (Given(arg(4))) {
                    rectangle->SetTextureByName(0, arg(4)->GetText(), 0);
                }
                AddModel(rectangle);
            }
            break;
        case CMD_QUAD:
            if (NeedBody()) {
                cQuad* quad = NEW cQuad(Float(arg(0)), Float(arg(1)), Argb(arg(2)));
                quad->SetMaterialByName(0, arg(3)->GetText());
                AddModel(quad);
            }
            break;
        case CMD_BILLBOARD:
            // Applies to the model just added; sprites are created with billboarding off, so this
            // line is how a script turns it on.
            if (cModel* model = LastModel()) {
                model->SetBillboard(true);
                model->SetBillboardRoll(Float(arg(0)));
            }
            break;
        case CMD_CLIP:
            if (cModel* model = LastModel()) {
                model->SetClipSize(Float(arg(0)), Float(arg(1)));
            }
            break;
        case CMD_WIREFRAME:
            // Only remembered here and applied in Render, so the line may stand at any place in
            // the script and covers the whole scene.
            wireframe = true;
            break;
        case CMD_AMBIENT:
            renderer->SetAmbientColor(Argb(arg(0)));
            break;
        case CMD_FRAMES:
            // At least one frame is drawn, so that there is a picture to read back: "2.9" gives 2,
            // while "0", "-3" and plain words give 1.
            frames = Float(arg(0)) >= 1 ? int(Float(arg(0))) : 1;
            break;
        case CMD_SPRITE:
            if (NeedBody()) {
                cSprite* sprite = NEW cSprite();
                sprite->SetSize(Float(arg(0)), Float(arg(1)));
                sprite->SetFrame(int(Float(arg(2))));
                sprite->SetFramesPerRow(int(Float(arg(3))));
                sprite->SetBillboard(false);
                sprite->SetMaterialByName(0, arg(4)->GetText());
                if (Given(arg(5))) {
                    sprite->SetTextureByName(0, arg(5)->GetText(), 0);
                }
                AddModel(sprite);
            }
            break;
        case CMD_PARTICLES:
            if (NeedBody()) {
                // COUNT particles in a row along x, frame bytes 0, 1, 2, 3 in turn.
                const float wanted = Float(arg(0));
                // The range is tested as a float before the cast, because converting a huge float
                // to int is undefined. Values below 1 and text without a number give 0, and 1024
                // or more gives 1024.
                const int count = wanted >= 1.0f ? (wanted < 1024.0f ? int(wanted) : 1024) : 0;
                cpsDynamic* system = NEW cpsDynamic();
                system->SetFramesPerRow(int(Float(arg(1))));
                system->SetParticleCount(count);
                for (int i = 0; i < count; ++i) {
                    cParticle p = system->GetTemplate();
                    // Centres the row on x = 0 with a spacing of 1.25: four particles stand at
                    // -1.875, -0.625, 0.625 and 1.875.
                    p.x = (float(i) - float(count - 1) / 2.0f) * 1.25f;
                    p.frame = int8_t(i % 4);
                    system->AddParticle(p, system->GetTemplateMotion());
                }
                system->SetMaterialByName(0, arg(2)->GetText());
                if (Given(arg(3))) {
                    system->SetTextureByName(0, arg(3)->GetText(), 0);
                }
                AddModel(system);
            }
            break;
        case CMD_FOLIAGE:
            if (NeedBody()) {
                const float wanted = Float(arg(0));
                // Clamped like the particle count, but up to 100000.
                const int count = wanted >= 1.0f ? (wanted < 100000.0f ? int(wanted) : 100000) : 0;
                cFoliage* foliage = NEW cFoliage();
                foliage->SetFramesPerRow(2);
                // The patch is fixed; a script chooses only the blade count, the material and the
                // texture. Blades are sorted once the patch is in.
                foliage->AddRectPatch(count, 0, 0.5f, 1.0f, 0xFFFFFFFFu, 0, -4.0f, 4.0f, -4.0f, 4.0f, 0.0f,
                                      cVector(0.0f, 1.0f, 0.0f));
                foliage->SortBlades();
                foliage->SetMaterialByName(0, arg(1)->GetText());
                if (Given(arg(2))) {
                    foliage->SetTextureByName(0, arg(2)->GetText(), 0);
                }
                AddModel(foliage);
            }
            break;
        case CMD_MODEL:
            // An animated object with the model loaded, a top body of the layer.
            if (NeedLayer()) {
                cAnimatedObject* object = NEW cAnimatedObject();
                // The line gives the name first, but LoadModel takes it last, after the number and
                // the colour.
                object->LoadModel(Float(arg(1)), Argb(arg(2)), arg(0)->GetText());
                body = object;
                topBodies.Add(body);
                layer->AddBody(body);
            }
            break;
        case CMD_ANIM:
            // anim N NAME LOOP SPEED: animation N of the current model body.
            if (cAnimatedObject* object = NeedAnimatedObject()) {
                object->LoadAnimation(int(Float(arg(0))), Float(arg(2)) != 0.0f, Float(arg(3)),
                                      arg(1)->GetText());
            }
            break;
        case CMD_PLAY:
            if (cAnimatedObject* object = NeedAnimatedObject()) {
                object->PlayAnimation(int(Float(arg(0))));
            }
            break;
        case CMD_ADVANCE:
            // advance T: T seconds of model time, then the transform pass that poses the skins.
            if (cAnimatedObject* object = NeedAnimatedObject()) {
                const float seconds = Float(arg(0));
                object->Update(seconds, seconds);
                // An identity parent suits a top body, and is what cSceneLayer passes for its
                // bodies too.
                object->UpdateTransform(cMatrix(), true);
            }
            break;
        default:
            // Ids without a case here go to the base module.
            cModule::ExecuteCommand(command);
    }
}

// An empty script still yields a picture, on the default screen. Each frame advances by the fixed
// FRAME_TIME, not by the clock, so three frames cover 0.05 s however long they take to draw.
// Earlier frames are not read back, but they matter to materials that use the previous frame's
// picture.
bool cScene::Render(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    if (!EnsureScreen(DEFAULT_WIDTH, DEFAULT_HEIGHT)) {
        return false;
    }
    renderer->SetWireframe(wireframe);
    for (int frame = 0; frame < frames; ++frame) {
        renderer->RenderFrame(FRAME_TIME);
    }
    plat::GfxDevice* device = renderer->GetDevice();
    // The device is tested first, since the readback is a call on it; either failure is logged and
    // returns false.
    if (device == nullptr || !device->ReadBackBuffer(rgba, width, height)) {
        Log("The frame cannot be read back.", LOG_ERROR);
        return false;
    }
    return true;
}
