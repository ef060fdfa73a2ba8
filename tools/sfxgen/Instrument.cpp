// Instrument: the instruments' layers.
#include "Instrument.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "RecipeText.h"

namespace {

// Turns a fixed table of recipe texts into instruments and mixes single notes from them. The first
// call of Find parses the whole table into a static map; later calls only look names up there, so
// callers share the instruments and own nothing. Play works on a copy of the layers, which lets a
// note stretch their gates while the shared instrument stays const. It then adds each layer into
// one mono buffer long enough for the layer that ends last.
struct Definition {
    const char* name;
    bool pitched, holds, chordal;
    std::vector<const char*> layers;
};

// Warm and rounded: low-passed harmonics, soft attacks, drums without a harsh top.
const Definition DEFINITIONS[] = {
    {"pluck",
     true,
     false,
     false,
     {"wave=triangle ratio=1 gate=1.2 a=0.003 d=0.9 s=0 r=0.3 lp=2800 gain=0.7",
      "wave=sine ratio=2 gate=0.5 a=0.002 d=0.35 s=0 r=0.2 gain=0.22",
      "wave=sine ratio=1 fm=3 fmindex=1.2 fmdecay=0.08 gate=0.4 a=0.002 d=0.3 s=0 r=0.2 gain=0.25"}},
    {"pad",
     true,
     true,
     true,
     {"wave=saw ratio=1 detune=-6 a=0.5 d=0.6 s=0.8 r=1.0 filter=low cutoff=800 q=0.6 gain=0.2",
      "wave=saw ratio=1 detune=6 a=0.5 d=0.6 s=0.8 r=1.0 filter=low cutoff=800 q=0.6 gain=0.2",
      "wave=triangle ratio=1 vib=4.5 vibdepth=0.05 a=0.6 d=0.6 s=0.8 r=1.0 gain=0.25"}},
    {"bass",
     true,
     true,
     false,
     {"wave=sine ratio=1 a=0.006 d=0.3 s=0.7 r=0.12 gain=0.8",
      "wave=triangle ratio=2 a=0.006 d=0.2 s=0.3 r=0.1 lp=700 gain=0.25"}},
    {"kick",
     false,
     false,
     false,
     {"wave=sine freq=120 to=46 glide=0.08 gate=0.3 a=0.001 d=0.3 s=0 r=0.05 gain=1",
      "wave=noise gate=0.01 a=0.0005 d=0.01 s=0 r=0.005 lp=1200 gain=0.12"}},
    {"snare",
     false,
     false,
     false,
     {"wave=noise gate=0.16 a=0.001 d=0.14 s=0 r=0.05 filter=band cutoff=1800 q=0.8 lp=5000 gain=0.6",
      "wave=sine freq=200 to=170 gate=0.08 a=0.001 d=0.07 s=0 r=0.03 gain=0.4"}},
    {"hihat",
     false,
     false,
     false,
     {"wave=noise gate=0.04 a=0.0005 d=0.035 s=0 r=0.02 hp=6000 lp=10000 gain=0.35"}},
    {"shaker",
     false,
     false,
     false,
     {"wave=noise gate=0.06 a=0.008 d=0.05 s=0 r=0.03 filter=band cutoff=5000 q=1.2 gain=0.4"}},
};

}  // namespace

const Instrument* Instrument::Find(const std::string& name) {
    static const std::map<std::string, Instrument> instruments = [] {
        std::map<std::string, Instrument> made;
        for (const Definition& definition : DEFINITIONS) {
            Instrument instrument;
            instrument.pitched = definition.pitched;
            instrument.holds = definition.holds;
            instrument.chordal = definition.chordal;
            for (const char* text : definition.layers) {
                // A new Layer for each text, so a key that the text leaves out keeps its default
                // from Layer.h.
                Layer layer;
                std::string error;
                layer.Parse(SplitWords(text), 0, &error);
                instrument.layers.push_back(layer);
            }
            made[definition.name] = instrument;
        }
        return made;
    }();
    const auto found = instruments.find(name);
    // The map is not changed once built, so the address stays good for as long as the map lives
    // and a track can keep it.
    return found == instruments.end() ? nullptr : &found->second;
}

std::vector<double> Instrument::Play(double hz, double seconds, double velocity, uint32_t seed) const {
    std::vector<Layer> playing = layers;
    double end = 0.0;
    for (Layer& layer : playing) {
        if (holds) {
            // A gate shorter than the attack would start the release before the level reaches 1. A
            // pad layer with a=0.5 is held 0.5 s even for a note of 0.2 s.
            layer.gate = std::max(seconds, layer.envelope.attack);
        }
        end = std::max(end, layer.End());
    }
    // The extra frame makes up for the truncation. A pluck ends at 1.5 s (gate 1.2 plus release
    // 0.3), which gives 66151 frames.
    std::vector<double> out(static_cast<size_t>(end * 44100.0) + 1, 0.0);
    for (size_t i = 0; i < playing.size(); i++) {
        // A note frequency of 0 makes Render fall back on the layer's own freq, which is how the
        // drums keep their pitch.
        playing[i].Render(out, seed + 31u * static_cast<uint32_t>(i), pitched ? hz : 0.0, velocity);
    }
    return out;
}
