// cpsGrains: a fixed cloud of drifting grains kept inside the world box (rain).
#pragma once

#include "scene/cpsDynamic.h"

class cpsGrains : public cpsDynamic {
public:
    cpsGrains();

    void Update(float dt) override;
    void ResetParticles(int first, int end) override;
    void SetMaxAlpha(float value) { maxAlpha = value; }
    float GetMaxAlpha() const { return maxAlpha; }

private:
    float Draw() { return static_cast<float>(random.Step() / 4294967296.0); }

    float maxAlpha;
};
