// Envelope: attack, decay, sustain, release over a gate: rises to 1 in the attack, falls to the
// sustain level in the decay, holds until the gate ends and falls to 0 in the release. Curves are
// raised-cosine rises and exponential-like falls, so no edge is sharp.
#pragma once

#include <algorithm>
#include <cmath>

class Envelope {
public:
    double attack = 0.002;  // seconds
    double decay = 0.1;     // seconds
    double sustain = 0.0;   // 0 .. 1
    double release = 0.05;  // seconds

    // The level t seconds after the start of a gate that lasts gate seconds.
    double At(double t, double gate) const {
        if (t < 0.0) {
            return 0.0;
        }
        if (t < gate) {
            return Held(t);
        }
        const double from = Held(gate);
        const double r = (t - gate) / std::max(release, 1e-4);
        return r >= 1.0 ? 0.0 : from * Fall(r);
    }

    // Seconds from the start to silence.
    double Length(double gate) const { return gate + release; }

private:
    // 1 at 0 falling to 0 at 1: an exponential curve pulled down to meet 0 at the end.
    static double Fall(double x) {
        constexpr double FLOOR = 0.006737946999085467;  // e^-5
        return (std::exp(-5.0 * x) - FLOOR) / (1.0 - FLOOR);
    }

    double Held(double t) const {
        if (t < attack) {
            return 0.5 - 0.5 * std::cos(M_PI * t / attack);
        }
        const double d = (t - attack) / std::max(decay, 1e-4);
        return d >= 1.0 ? sustain : sustain + (1.0 - sustain) * Fall(d);
    }
};
