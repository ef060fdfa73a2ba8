// EffectRecipe: one sound effect as the recipe file describes it: its name, its family (a short
// effect, a long one such as thunder, or a seamless loop), its length, a short reverb, and layers.
//   effect sfx/menu_click family=effect length=0.15 reverb=0.1 room=0.3
//   layer wave=sine freq=1400 to=900 glide=0.02 gate=0.03 a=0.001 d=0.04 s=0 r=0.04 gain=0.6
#pragma once

#include <string>
#include <vector>

#include "Layer.h"

class EffectRecipe {
public:
    enum Family { EFFECT, LONG, LOOP };

    std::string name;  // as the game plays it, "sfx/..."
    Family family = EFFECT;
    double length = 0.5;  // seconds
    double reverb = 0.0;  // wet share
    double room = 0.5;    // reverb size
    std::vector<Layer> layers;

    // Every effect of a recipe file; false with "line N: ..." in error.
    static bool ParseAll(const std::string& text, std::vector<EffectRecipe>* out, std::string* error);

    // Mono samples at 44,100 Hz, not yet levelled. Effects end in a fade; a loop's end runs into its
    // start (its last second is cross-faded into its first).
    std::vector<double> Render() const;
};
