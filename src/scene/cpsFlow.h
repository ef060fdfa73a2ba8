// cpsFlow: moving particles coloured and sized from curves over their life, faded in and out.
#pragma once

#include "engine/cCharacteristic.h"
#include "engine/cColorGradient.h"
#include "scene/cpsDynamic.h"

class cpsFlow : public cpsDynamic {
public:
    cpsFlow();

    void Update(float dt) override;
    void SetFade(float fadeInSeconds, float fadeOutSeconds) {
        fadeIn = fadeInSeconds;
        fadeOut = fadeOutSeconds;
    }

    cColorGradient gradient;
    cCharacteristic sizeCurve;
    float fadeOut;  // seconds
    float fadeIn;   // seconds
};
