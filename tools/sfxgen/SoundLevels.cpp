// SoundLevels: peak, RMS, loudest window and loop seam.
#include "SoundLevels.h"

#include <algorithm>
#include <cmath>

namespace SoundLevels {

// The floor meets the curve: 20 * log10(1e-10) is exactly -200, so levels fall to it without a
// jump and log10 never sees zero. An amplitude of 0.5 gives about -6 dB.
double ToDb(double amplitude) {
    return amplitude > 1e-10 ? 20.0 * std::log10(amplitude) : -200.0;
}

double PeakDb(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return ToDb(peak);
}

double RmsDb(const std::vector<float>& samples, int channels, size_t from, size_t to) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Clamping lets a caller pass any large number for "to the end"; MeasureDb passes the sample
    // count, which for stereo is twice the frame count.
    to = std::min(to, frames);
    if (from >= to) {
        return -200.0;
    }
    double sum = 0.0;
    for (size_t i = from * channels; i < to * channels; i++) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return ToDb(std::sqrt(sum / static_cast<double>((to - from) * channels)));
}

double LoudestWindowDb(const std::vector<float>& samples, int channels, double seconds, size_t* at) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t window = std::min(frames, static_cast<size_t>(seconds * RATE));
    // For 0.1 s the window is 4410 frames and the hop 441. The minimum of 1 keeps the loop
    // advancing when the window is under 10 frames.
    const size_t hop = std::max<size_t>(1, window / 10);
    double best = -200.0;
    size_t bestAt = 0;
    for (size_t start = 0; start + window <= frames; start += hop) {
        const double level = RmsDb(samples, channels, start, start + window);
        // Strictly greater, so the earliest of equally loud windows is reported, and silence
        // reports frame 0.
        if (level > best) {
            best = level;
            bestAt = start;
        }
        if (window == 0) {
            break;
        }
    }
    if (at != nullptr) {
        *at = bestAt;
    }
    return best;
}

Seam MeasureSeam(const std::vector<float>& samples, int channels) {
    Seam seam{0.0, 0.0, 0.0};
    const size_t c = static_cast<size_t>(channels);
    const size_t frames = samples.size() / c;
    if (frames < 2) {
        return seam;
    }
    const size_t edge = std::min(frames, static_cast<size_t>(0.01 * RATE));
    seam.edgeDifferenceDb =
        std::abs(RmsDb(samples, channels, 0, edge) - RmsDb(samples, channels, frames - edge, frames));
    std::vector<float> steps;
    steps.reserve(samples.size());
    for (size_t ch = 0; ch < c; ch++) {
        seam.step =
            std::max(seam.step, static_cast<double>(std::abs(samples[ch] - samples[(frames - 1) * c + ch])));
        // Starting at 1 leaves the step across the seam out of the median it is compared with.
        for (size_t i = 1; i < frames; i++) {
            steps.push_back(std::abs(samples[i * c + ch] - samples[(i - 1) * c + ch]));
        }
    }
    // Only the middle element has to land in its sorted place, which costs less than a full sort;
    // for an even count it is the upper of the two middle ones.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    seam.medianStep = steps[steps.size() / 2];
    return seam;
}

std::vector<size_t> RankTurns(const std::vector<float>& loop, size_t count) {
    const size_t edge = static_cast<size_t>(0.01 * RATE);
    const size_t size = loop.size();
    if (size < 4 * edge) {
        return {0};
    }
    auto rms = [&](size_t from) {
        double sum = 0.0;
        for (size_t i = 0; i < edge; i++) {
            const double v = loop[(from + i) % size];
            sum += v * v;
        }
        return std::sqrt(sum / static_cast<double>(edge));
    };
    std::vector<float> steps(size);
    for (size_t i = 0; i < size; i++) {
        // Adding size before subtracting 1 keeps the unsigned index from wrapping below zero, so
        // sample 0 is compared with the last one.
        steps[i] = std::abs(loop[i] - loop[(i + size - 1) % size]);
    }
    std::vector<float> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(size / 2), sorted.end());
    const double median = sorted[size / 2];
    std::vector<std::pair<double, size_t>> scored;
    for (size_t at = 0; at < size; at += edge / 2) {
        const double difference = std::abs(ToDb(rms(at + size - edge)) - ToDb(rms(at)));
        // Levels of samples in [-1, 1] differ by at most 200 dB, so the 1000 puts every turn with
        // a large step behind all those with a small one. Equal scores sort by position, which
        // keeps the order repeatable.
        scored.push_back({difference + (steps[at] > median ? 1000.0 : 0.0), at});
    }
    std::sort(scored.begin(), scored.end());
    std::vector<size_t> turns;
    for (size_t i = 0; i < scored.size() && i < count; i++) {
        turns.push_back(scored[i].second);
    }
    return turns;
}

}  // namespace SoundLevels
