// Layer: parsing and rendering.
#include "Layer.h"

#include <cmath>
#include <cstdlib>

#include "Noise.h"
#include "OnePole.h"
#include "RecipeText.h"
#include "StateVariableFilter.h"

namespace {

// Fills a layer from recipe words and adds its sound into a buffer the caller owns. Parse only
// overrides the fields that are named, so defaults fill the rest. Render draws the random shift
// and bend of the hits from one generator, in hit order, and hands each hit to RenderHit. That
// runs frame by frame: pitch, oscillator, state-variable filter, one-pole filters, tremolo, then
// envelope and gain. Phases, filter states and the noise are local to a hit, so hits do not
// disturb each other and the same seed gives the same sound.
constexpr double RATE = 44100.0;

// The band-limiting correction of a step at phase 0 (dt is the phase step).
double PolyBlep(double t, double dt) {
    // Just after the step: the result climbs from -1 to 0 within one phase step; halfway through
    // it is 0.5 + 0.5 - 0.25 - 1 = -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the step: t becomes -1 to 0 and the result climbs from 0 to 1, with 0.25 at the
    // halfway point.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

bool Layer::Parse(const std::vector<std::string>& words, size_t first, std::string* error) {
    for (size_t i = first; i < words.size(); i++) {
        const std::string& word = words[i];
        const size_t equals = word.find('=');
        if (equals == std::string::npos) {
            *error = "expected key=value, found \"" + word + "\"";
            return false;
        }
        const std::string key = word.substr(0, equals);
        const std::string text = word.substr(equals + 1);
        // These two keys take names, so they must be dealt with before the value is read as a
        // number.
        if (key == "wave" || key == "filter") {
            // The position found is cast straight to the enumerator, so both lists must keep the
            // order of Wave and Filter in Layer.h, and the counts below must match them.
            static const char* const WAVES[] = {"sine", "triangle", "saw", "square", "noise"};
            static const char* const FILTERS[] = {"none", "low", "band", "high"};
            const char* const* names = key == "wave" ? WAVES : FILTERS;
            const int count = key == "wave" ? 5 : 4;
            int found = -1;
            for (int n = 0; n < count; n++) {
                found = text == names[n] ? n : found;
            }
            if (found < 0) {
                *error = "unknown " + key + " \"" + text + "\"";
                return false;
            }
            if (key == "wave") {
                wave = static_cast<Wave>(found);
            } else {
                filter = static_cast<Filter>(found);
            }
            continue;
        }
        double value = 0.0;
        if (!ReadNumber(text, &value)) {
            *error = "bad number in \"" + word + "\"";
            return false;
        }
        struct Key {
            const char* name;
            double* slot;
        };
        // Built anew for each word because it holds the addresses of this object's fields. When a
        // key is given twice, the last value stands.
        const Key keys[] = {{"at", &at},
                            {"gate", &gate},
                            {"freq", &freq},
                            {"to", &to},
                            {"glide", &glide},
                            {"ratio", &ratio},
                            {"detune", &detune},
                            {"vib", &vibRate},
                            {"vibdepth", &vibDepth},
                            {"am", &amRate},
                            {"amdepth", &amDepth},
                            {"fm", &fmRatio},
                            {"fmindex", &fmIndex},
                            {"fmdecay", &fmDecay},
                            {"a", &envelope.attack},
                            {"d", &envelope.decay},
                            {"s", &envelope.sustain},
                            {"r", &envelope.release},
                            {"gain", &gain},
                            {"lp", &lowPass},
                            {"hp", &highPass},
                            {"cutoff", &cutoff},
                            {"cutto", &cutTo},
                            {"q", &q},
                            {"every", &every},
                            {"jitter", &jitter},
                            {"spread", &spread}};
        bool known = false;
        for (const Key& k : keys) {
            if (key == k.name) {
                *k.slot = value;
                known = true;
            }
        }
        // Kept out of the table because repeat is an int. The range is checked before the cast,
        // which drops any fraction: 2.9 gives 2 hits.
        if (key == "repeat") {
            if (value < 1.0 || value > 10000.0) {
                *error = "repeat must be 1 to 10000";
                return false;
            }
            repeat = static_cast<int>(value);
            known = true;
        }
        if (!known) {
            *error = "unknown key \"" + key + "\"";
            return false;
        }
    }
    // Checked once all words are read, so their order does not matter. On false the fields read so
    // far keep their new values.
    if (gate < 0.0 || envelope.attack < 0.0 || envelope.decay < 0.0 || envelope.release < 0.0 || at < 0.0 ||
        every < 0.0 || gate > 600.0 || envelope.release > 60.0) {
        *error = "times must be positive and at most minutes";
        return false;
    }
    return true;
}

double Layer::End() const {
    // An upper bound, since the random shift is at most the jitter. With repeat=3 every=0.2
    // jitter=0.01 gate=0.1 r=0.05 it is 0.4 + 0.01 + 0.15 = 0.56 s.
    return at + every * (repeat - 1) + std::abs(jitter) + envelope.Length(gate);
}

void Layer::Render(std::vector<double>& out, uint32_t seed, double noteHz, double velocity, bool wrap) const {
    // The changed seed keeps these draws apart from the noise of hit 0, which starts from the
    // plain seed.
    Noise random(seed ^ 0xA5A5u);
    const double base = ratio > 0.0 && noteHz > 0.0 ? noteHz * ratio : freq;
    for (int hit = 0; hit < repeat; hit++) {
        const double shift = jitter != 0.0 ? random.Next() * jitter : 0.0;
        // Shift and bend share one stream, so switching jitter on also changes the numbers spread
        // receives. A draw of 0.5 with spread=12 is 6 semitones up, a factor of 1.414.
        const double bend = spread != 0.0 ? std::pow(2.0, random.Next() * spread / 12.0) : 1.0;
        // Stops a negative shift from putting a hit before frame 0, where the index in RenderHit
        // would be negative.
        const double start = std::max(0.0, at + every * hit + shift);
        RenderHit(out, start, base * bend, seed + 7919u * static_cast<uint32_t>(hit), gain * velocity, wrap);
    }
}

void Layer::RenderHit(std::vector<double>& out, double start, double hz, uint32_t seed, double amplitude,
                      bool wrap) const {
    Noise noise(seed);
    OnePole low, high;
    low.SetCutoff(lowPass, RATE);
    high.SetCutoff(highPass, RATE);
    StateVariableFilter svf;
    // NONE ends up as HIGH here, but the mode is read only when a filter is set.
    const StateVariableFilter::Mode mode = filter == LOW    ? StateVariableFilter::LOW
                                           : filter == BAND ? StateVariableFilter::BAND
                                                            : StateVariableFilter::HIGH;
    const double detuned = hz * std::pow(2.0, detune / 1200.0);
    // The end of the sweep gets the same detune as the start but not the random bend, so hits with
    // spread start at different pitches and glide to the same one.
    const double target = to > 0.0 ? to * (detuned / hz) : detuned;
    // The floor of 1 ms avoids a division by zero when both glide and gate are 0.
    const double sweep = glide > 0.0 ? glide : std::max(gate, 1e-3);
    const double length = envelope.Length(gate);
    const int frames = static_cast<int>(length * RATE) + 1;
    const int first = static_cast<int>(std::lround(start * RATE));
    const int size = static_cast<int>(out.size());
    double phase = 0.0, modPhase = 0.0;
    for (int i = 0; i < frames; i++) {
        const double t = i / RATE;
        const double level = envelope.At(t, gate);
        const double s = std::min(t / sweep, 1.0);
        // For the kick, 120 to 46 Hz, halfway through the glide this gives the geometric mean,
        // about 74 Hz, not the 83 Hz of a straight line.
        double f = target == detuned ? detuned : detuned * std::pow(target / detuned, s);  // even in pitch
        if (vibRate > 0.0) {
            // Vibrato eases in over the first 50 ms so the attack stays on pitch.
            f *=
                std::pow(2.0, vibDepth / 12.0 * std::sin(2.0 * M_PI * vibRate * t) * std::min(t / 0.05, 1.0));
        }
        double v = 0.0;
        if (wave == NOISE) {
            v = noise.Next();
        } else {
            double p = phase;
            if (fmRatio > 0.0) {
                const double index = fmDecay > 0.0 ? fmIndex * std::exp(-t / fmDecay) : fmIndex;
                // The index is in radians and p in cycles, hence the division. The offset goes
                // into p and not into phase, so it does not pile up in the carrier from frame to
                // frame.
                p += index * std::sin(2.0 * M_PI * modPhase) / (2.0 * M_PI);
                modPhase += f * fmRatio / RATE;
                modPhase -= std::floor(modPhase);
                // The wave shapes and PolyBlep need a phase in 0 .. 1, which the offset can leave
                // on either side.
                p -= std::floor(p);
            }
            // Above 0.5 the two ranges corrected by PolyBlep would overlap.
            const double dt = std::min(f / RATE, 0.5);
            switch (wave) {
                case SINE:
                    v = std::sin(2.0 * M_PI * p);
                    break;
                case TRIANGLE:
                    v = 1.0 - 4.0 * std::abs(p - 0.5);
                    break;
                case SAW:
                    // The saw jumps down where the phase wraps, so the correction for an upward
                    // step is subtracted.
                    v = 2.0 * p - 1.0 - PolyBlep(p, dt);
                    break;
                case SQUARE: {
                    // The square jumps up at phase 0 and down at 0.5. q2 is the phase shifted by
                    // half a cycle, which places the second correction on the downward jump.
                    double q2 = p + 0.5;
                    q2 -= std::floor(q2);
                    v = (p < 0.5 ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(q2, dt);
                    break;
                }
                case NOISE:
                    break;
            }
            phase += f / RATE;
            phase -= std::floor(phase);
        }
        if (filter != NONE) {
            // With a fixed cutoff the coefficients are set once, on the first frame; a moving one
            // needs them on each frame.
            if (cutTo > 0.0 || i == 0) {
                const double sweepShare = std::min(t / std::max(gate, 1e-3), 1.0);
                // The sweep is geometric over the gate and then stays at its end: cutoff=1000
                // cutto=4000 passes 2000 Hz at half the gate.
                svf.Set(cutTo > 0.0 ? cutoff * std::pow(cutTo / cutoff, sweepShare) : cutoff, q, RATE);
            }
            v = svf.Process(v, mode);
        }
        // The test is needed: a cut-off of 0 gives OnePole a coefficient of 0, and its low-pass
        // would put out silence.
        if (lowPass > 0.0) {
            v = low.LowPass(v);
        }
        if (highPass > 0.0) {
            v = high.HighPass(v);
        }
        if (amRate > 0.0) {
            // Tremolo starts at its lowest point: with amdepth=0.5 the factor is 0.5 at t = 0 and
            // reaches 1 half a period later.
            v *= 1.0 - amDepth * (0.5 + 0.5 * std::cos(2.0 * M_PI * amRate * t));
        }
        int index = first + i;
        if (index >= size) {
            // Without wrap all later frames lie past the end too, so the hit can stop. The size
            // test also guards the modulo below against zero.
            if (!wrap || size == 0) {
                break;
            }
            index %= size;
        }
        out[static_cast<size_t>(index)] += v * level * amplitude;
    }
}
