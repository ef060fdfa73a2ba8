// Instrument: a simple instrument of the music, built from synthesiser layers: plucked lead, soft
// pad, bass (they follow the note) and kick, snare, hi-hat, shaker (fixed pitch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Layer.h"

class Instrument {
public:
    // The named instrument, or null: "pluck", "pad", "bass", "kick", "snare", "hihat", "shaker".
    static const Instrument* Find(const std::string& name);

    bool pitched = false;  // follows the note
    bool holds = false;    // the envelope holds for the note's length (else the hit's own)
    bool chordal = false;  // an "x" plays every tone of the chord
    std::vector<Layer> layers;

    // One note, mono, from its onset to silence.
    std::vector<double> Play(double hz, double seconds, double velocity, uint32_t seed) const;
};
