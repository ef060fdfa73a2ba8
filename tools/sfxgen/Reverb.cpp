// Reverb: delay lines tuned for 44,100 Hz.
#include "Reverb.h"

#include <cstddef>

namespace {

// Smears a mono signal into a decaying tail, one sample per call of Process. The input feeds four
// combs side by side, and their average then passes through two all-passes in series. The delay
// lines keep their contents between calls, so samples must come in order and each side needs its
// own object.
constexpr int COMB_LENGTHS[4] = {1116, 1188, 1277, 1356};
constexpr int ALLPASS_LENGTHS[2] = {556, 341};
constexpr int SIDE_SPREAD = 23;
constexpr double DAMPING = 0.35;  // share of the high end each comb pass loses: warm, not metallic

}  // namespace

// Size 0.3 gives a feedback of 0.64 and size 1 gives 0.85; it must stay below 1 for the tail to
// die away.
Reverb::Reverb(double size, int side) : feedback(0.55 + 0.3 * size) {
    for (int i = 0; i < 4; i++) {
        combs[i].samples.assign(static_cast<std::size_t>(COMB_LENGTHS[i] + side * SIDE_SPREAD), 0.0);
    }
    for (int i = 0; i < 2; i++) {
        allPasses[i].samples.assign(static_cast<std::size_t>(ALLPASS_LENGTHS[i] + side * SIDE_SPREAD), 0.0);
    }
}

double Reverb::Process(double x) {
    double sum = 0.0;
    for (Line& comb : combs) {
        double& slot = comb.samples[static_cast<std::size_t>(comb.at)];
        const double out = slot;
        comb.filtered = out * (1.0 - DAMPING) + comb.filtered * DAMPING;
        slot = x + comb.filtered * feedback;
        comb.at = (comb.at + 1) % static_cast<int>(comb.samples.size());
        sum += out;
    }
    double y = sum * 0.25;
    for (Line& pass : allPasses) {
        double& slot = pass.samples[static_cast<std::size_t>(pass.at)];
        const double delayed = slot;
        // The slot must be written before y is replaced, since both results need the incoming y.
        slot = y + delayed * 0.5;
        y = delayed - y * 0.5;
        pass.at = (pass.at + 1) % static_cast<int>(pass.samples.size());
    }
    return y;
}
