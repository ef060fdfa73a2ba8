// OnePole: a one-pole low-pass filter; the high-pass is the input less the low-pass.
#pragma once

#include <cmath>

class OnePole {
public:
    void SetCutoff(double hz, double rate) { coefficient = 1.0 - std::exp(-2.0 * M_PI * hz / rate); }

    double LowPass(double x) {
        state += coefficient * (x - state);
        return state;
    }
    double HighPass(double x) { return x - LowPass(x); }

private:
    double coefficient = 1.0;
    double state = 0.0;
};
