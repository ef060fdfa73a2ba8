// cLayer: one pass of the frame. A camera (projection and view), the bodies drawn in it, optional
// lights and fog, a clear colour and an optional render-target texture. The renderer draws its
// layers in ascending key order; owners add and remove them.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "engine/cModule.h"

class cBody;
class cLight;
class cModel;
class cTexture;

class cLayer : public cModule {
public:
    enum FogMode { FOG_NONE = 0, FOG_LINEAR = 1, FOG_EXP = 2 };
    enum ProjectionMode { PROJECTION_ORTHO = 1, PROJECTION_SCREEN = 3 };
    static constexpr int DEFAULT_KEY = 1000;

    cLayer();
    // Frees the body list (the bodies stay) and leaves the renderer's list when it is still there.
    ~cLayer() override;

    // Follows the screen's aspect, then updates and transforms the bodies (body-update flag only).
    virtual void Update(float dt);

    // y grows downwards; the visible z range is 1000 to -1000.
    void SetOrthographic(float width, float height, float originX, float originY);

    void AddBody(cBody* body);     // the same body may be added twice
    void RemoveBody(cBody* body);  // every occurrence; not deleted
    void ClearBodies() { bodies.SetCount(0); }
    cBody* GetBody(int i) const { return i >= 0 && i < bodies.GetCount() ? bodies[i] : nullptr; }
    int GetBodyCount() const { return bodies.GetCount(); }
    // A new parentless body holding the model, appended and returned.
    cBody* AddModel(cModel* model);

    void SetVisible(bool value) { visible = value; }
    bool IsVisible() const { return visible; }
    void SetPaused(bool value) { paused = value; }
    bool IsPaused() const { return paused; }
    void EnableBodyUpdate() { bodyUpdate = true; }
    bool IsBodyUpdateEnabled() const { return bodyUpdate; }
    void SetTreeOrder(bool value) { treeOrder = value; }
    bool IsTreeOrder() const { return treeOrder; }
    void SetClearColor(uint32_t argb) { clearColor = argb; }
    uint32_t GetClearColor() const { return clearColor; }
    void SetLinearFog(float start, float end, uint32_t colour);
    void SetExponentialFog(float density, uint32_t colour);
    void DisableFog() { fogMode = FOG_NONE; }
    int GetFogMode() const { return fogMode; }
    float GetFogStart() const { return fogStart; }
    float GetFogEnd() const { return fogEnd; }
    float GetFogDensity() const { return fogDensity; }
    uint32_t GetFogColor() const { return fogColor; }
    void SetLights(cArray<cLight*>* list) { lights = list; }
    cArray<cLight*>* GetLights() const { return lights; }
    // The layer draws into the back buffer and the frame copies it into the texture afterwards.
    void SetTarget(cTexture* texture) {
        target = texture;
        copyTarget = texture != nullptr;
    }
    // The layer draws into the texture itself (no copy).
    void SetDrawTarget(cTexture* texture) {
        target = texture;
        copyTarget = false;
    }
    cTexture* GetTarget() const { return target; }
    bool IsTargetCopied() const { return copyTarget; }
    cMatrix& GetProjection() { return projection; }
    cMatrix& GetView() { return view; }
    int GetProjectionMode() const { return projectionMode; }

protected:
    cTexture* target;  // not owned
    bool copyTarget;
    cMatrix projection;
    cMatrix view;
    cArray<cBody*> bodies;    // not owned
    bool treeOrder;           // false: by material in the opaque and blended passes
    cArray<cLight*>* lights;  // owned by someone else; null leaves the device's lights alone
    float fogDensity;
    float fogStart;
    float fogEnd;
    uint32_t fogColor;  // ARGB
    uint32_t clearColor;
    int32_t fogMode;
    bool visible;
    bool paused;
    int32_t projectionMode;
    bool bodyUpdate;
};
