// cLayer: defaults, projections, the body list and the per-frame update.
#include "render/cLayer.h"

#include "render/cBody.h"
#include "render/cRenderer.h"

namespace {

// Holds a layer's camera, fog and body list and runs its frame step. A new layer starts with a
// perspective projection, which Update refits to the screen's aspect as long as the mode is
// PROJECTION_SCREEN. SetOrthographic replaces the projection and the mode together, so Update then
// leaves it alone. The bodies are moved first and placed in the world afterwards.
constexpr float FIELD_OF_VIEW = 1.0471976f;  // 60 degrees
constexpr float DEFAULT_ASPECT = 1.6f;
constexpr float NEAR_PLANE = 1.0f;
constexpr float FAR_PLANE = 1000.0f;

}  // namespace

cLayer::cLayer()
    : target(nullptr), copyTarget(false), treeOrder(false), lights(nullptr), fogDensity(0), fogStart(0),
      fogEnd(0), fogColor(0xFFFFFFFFu), clearColor(0), fogMode(FOG_NONE), visible(true), paused(false),
      projectionMode(PROJECTION_SCREEN), bodyUpdate(false) {
    SetKey(DEFAULT_KEY);
    projection.SetPerspective(FIELD_OF_VIEW, DEFAULT_ASPECT, NEAR_PLANE, FAR_PLANE);
}

cLayer::~cLayer() {
    // Owners remove their layers first; one that forgot must not leave a dangling entry.
    if (gRenderer != nullptr) {
        gRenderer->RemoveLayer(this);
    }
}

void cLayer::SetOrthographic(float width, float height, float originX, float originY) {
    // The origin shifts the visible range: width 800 with originX 100 shows x from -100 to 700.
    projection.SetOrtho(-originX, width - originX, height - originY, -originY, 1000.0f, -1000.0f);
    view.SetIdentity();
    projectionMode = PROJECTION_ORTHO;
}

void cLayer::SetLinearFog(float start, float end, uint32_t colour) {
    fogStart = start;
    fogEnd = end;
    fogColor = colour;
    fogMode = FOG_LINEAR;
}

void cLayer::SetExponentialFog(float density, uint32_t colour) {
    fogDensity = density;
    fogColor = colour;
    fogMode = FOG_EXP;
}

void cLayer::AddBody(cBody* body) {
    bodies.Add(body);
}

void cLayer::RemoveBody(cBody* body) {
    bodies.RemoveValue(body);
}

cBody* cLayer::AddModel(cModel* model) {
    cBody* body = NEW cBody();
    body->AddModel(model);
    bodies.Add(body);
    return body;
}

void cLayer::Update(float dt) {
    if (projectionMode == PROJECTION_SCREEN && gRenderer != nullptr && gRenderer->GetScreenHeight() != 0) {
        projection.SetPerspective(FIELD_OF_VIEW,
                                  float(gRenderer->GetScreenWidth()) / float(gRenderer->GetScreenHeight()),
                                  NEAR_PLANE, FAR_PLANE);
    }
    // A pause does not skip the bodies: they are still updated, with a zero time step, and
    // transformed.
    if (paused) {
        dt = 0.0f;
    }
    if (!bodyUpdate || !visible) {
        return;
    }
    for (int i = 0; i < bodies.GetCount(); ++i) {
        bodies[i]->Update(dt, dt);
    }
    // A separate loop, so that a body changed by another body's update is still transformed with
    // its new state in this frame.
    cMatrix identity;
    for (int i = 0; i < bodies.GetCount(); ++i) {
        bodies[i]->UpdateTransform(identity, true);
    }
}
