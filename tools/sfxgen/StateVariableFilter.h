// StateVariableFilter: a two-pole state-variable filter (the Chamberlin form, run twice a sample
// so that it stays stable up to a third of the rate) giving low-, band- and high-pass at once.
#pragma once

#include <algorithm>
#include <cmath>

class StateVariableFilter {
public:
    enum Mode { LOW, BAND, HIGH };

    // q 0.5 (soft) .. 10 (ringing)
    void Set(double hz, double q, double rate) {
        f = 2.0 * std::sin(M_PI * std::min(hz, rate / 6.0) / (2.0 * rate));
        damping = 1.0 / std::max(q, 0.5);
    }

    double Process(double x, Mode mode) {
        double out = 0.0;
        for (int pass = 0; pass < 2; pass++) {
            low += f * band;
            const double high = x - low - damping * band;
            band += f * high;
            out = mode == LOW ? low : mode == BAND ? band : high;
        }
        return out;
    }

private:
    double f = 0.1;
    double damping = 1.0;
    double low = 0.0;
    double band = 0.0;
};
