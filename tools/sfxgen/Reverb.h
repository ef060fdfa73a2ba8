// Reverb: a short room (four damped feedback combs into two all-passes), mono in, one side out;
// the two sides of a stereo mix use slightly different delay lengths.
#pragma once

#include <vector>

class Reverb {
public:
    // size 0.3 (small room) .. 1 (hall); side 0 or 1 spreads the delays.
    Reverb(double size, int side);

    double Process(double x);

private:
    struct Line {
        std::vector<double> samples;
        int at = 0;
        double filtered = 0.0;  // the comb's damping state
    };
    Line combs[4];
    Line allPasses[2];
    double feedback;
};
