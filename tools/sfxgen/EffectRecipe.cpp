// EffectRecipe: parsing and rendering of effects.
#include "EffectRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "RecipeText.h"
#include "Reverb.h"

namespace {

// Parses recipe text into effects and renders each to mono samples. An effect line opens a recipe
// and layer lines attach to the latest one, so their order counts. Render runs the layers into one
// buffer, blends in the reverb, then either folds a loop's tail onto its start or fades the end.
constexpr double RATE = 44100.0;
constexpr double END_FADE = 0.02;  // seconds: every effect ends in a fade, never a cut

// Reads the name, then key=value words in any order; a repeated key overwrites the earlier value.
bool ReadEffectLine(const std::vector<std::string>& words, EffectRecipe* recipe, std::string* error) {
    if (words.size() < 2) {
        *error = "effect needs a name";
        return false;
    }
    recipe->name = words[1];
    for (size_t i = 2; i < words.size(); i++) {
        const size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        const std::string text = equals == std::string::npos ? "" : words[i].substr(equals + 1);
        if (key == "family") {
            if (text == "effect" || text == "long" || text == "loop") {
                recipe->family = text == "effect" ? EffectRecipe::EFFECT
                                 : text == "long" ? EffectRecipe::LONG
                                                  : EffectRecipe::LOOP;
                continue;
            }
            *error = "unknown family \"" + text + "\"";
            return false;
        }
        double value = 0.0;
        if (!ReadNumber(text, &value)) {
            *error = "bad value in \"" + words[i] + "\"";
            return false;
        }
        // A known key with a value out of range falls through to the same error as an unknown key.
        if (key == "length" && value > 0.0 && value <= 120.0) {
            recipe->length = value;
        } else if (key == "reverb" && value >= 0.0 && value <= 1.0) {
            recipe->reverb = value;
        } else if (key == "room" && value >= 0.0 && value <= 1.0) {
            recipe->room = value;
        } else {
            *error = "unknown or out-of-range \"" + words[i] + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

bool EffectRecipe::ParseAll(const std::string& text, std::vector<EffectRecipe>* out, std::string* error) {
    return ReadLines(
        text,
        [out](const std::vector<std::string>& words) -> std::string {
            std::string problem;
            if (words[0] == "effect") {
                // Added before parsing, so a bad line leaves a partly filled recipe in out.
                out->emplace_back();
                ReadEffectLine(words, &out->back(), &problem);
            } else if (words[0] == "layer") {
                Layer layer;
                if (out->empty()) {
                    problem = "layer before any effect";
                } else if (layer.Parse(words, 1, &problem)) {
                    out->back().layers.push_back(layer);
                }
            } else {
                problem = "unknown line \"" + words[0] + "\"";
            }
            return problem;
        },
        error);
}

std::vector<double> EffectRecipe::Render() const {
    const int frames = static_cast<int>(std::lround(length * RATE));
    // A loop renders one cross-fade's worth further and folds it onto its start.
    const int overlap = family == LOOP ? static_cast<int>(std::min(1.0, length / 4.0) * RATE) : 0;
    // A 2 s loop overlaps by min(1, 0.5) s: 88200 + 22050 samples.
    std::vector<double> dry(static_cast<size_t>(frames + overlap), 0.0);
    // Seeded by name and layer index, so a recipe renders the same each time.
    const uint32_t seed = NameSeed(name);
    for (size_t i = 0; i < layers.size(); i++) {
        layers[i].Render(dry, seed + 101u * static_cast<uint32_t>(i));
    }
    std::vector<double> mixed = dry;
    if (reverb > 0.0) {
        Reverb room(this->room, 0);
        for (size_t i = 0; i < mixed.size(); i++) {
            // A reverb of 0.1 mixes 0.95 dry with 0.1 wet; even at 1, half the dry sound remains.
            mixed[i] = dry[i] * (1.0 - 0.5 * reverb) + room.Process(dry[i]) * reverb;
        }
    }
    std::vector<double> out(mixed.begin(), mixed.begin() + frames);
    if (family == LOOP) {
        // Equal-power cross-fade: sample 0 continues where the last sample left off.
        for (int i = 0; i < overlap; i++) {
            const double x = M_PI / 2.0 * i / overlap;
            // At i = 0 the weights are 0 and 1, so the loop opens with mixed[frames], the sample
            // right after its last.
            out[static_cast<size_t>(i)] = mixed[static_cast<size_t>(i)] * std::sin(x) +
                                          mixed[static_cast<size_t>(frames + i)] * std::cos(x);
        }
        return out;
    }
    // 882 samples, or the whole effect if shorter.
    const int fade = std::min(frames, static_cast<int>(END_FADE * RATE));
    for (int i = 0; i < fade; i++) {
        // Runs backwards from the last sample, which is multiplied by 0; at i = 441 of 882 the
        // factor is 0.5.
        out[static_cast<size_t>(frames - 1 - i)] *= 0.5 - 0.5 * std::cos(M_PI * i / fade);
    }
    return out;
}
