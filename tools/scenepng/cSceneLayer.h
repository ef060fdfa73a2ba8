// cSceneLayer: a scenepng layer. Without the body-update flag its bodies are still placed and
// queued in the layer's own update, as an owner that updates them itself would do, so each layer's
// models are drawn by that layer.
#pragma once

#include "render/cBody.h"
#include "render/cLayer.h"

class cSceneLayer : public cLayer {
public:
    void Update(float dt) override {
        cLayer::Update(dt);
        if (IsBodyUpdateEnabled() || !IsVisible()) {
            return;
        }
        cMatrix identity;
        for (int i = 0; i < GetBodyCount(); ++i) {
            GetBody(i)->UpdateTransform(identity, true);
        }
    }
};
