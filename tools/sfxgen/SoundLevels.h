// SoundLevels: the loudness measures the generator levels its sounds by and the content tests check
// them with, on samples in [-1, 1] (interleaved when there are several channels). Decibels are
// relative to full scale: a full-scale square is 0 dB, a full-scale sine -3 dB.
#pragma once

#include <cstddef>
#include <vector>

namespace SoundLevels {

constexpr double RATE = 44100.0;

double ToDb(double amplitude);  // -200 for silence

double PeakDb(const std::vector<float>& samples);

// RMS of the frames [from, to), all channels together.
double RmsDb(const std::vector<float>& samples, int channels, size_t from, size_t to);

// RMS of the loudest window of the given seconds (the whole sound when it is shorter), stepped a
// tenth of a window at a time; *at gets the window's first frame when given.
double LoudestWindowDb(const std::vector<float>& samples, int channels, double seconds, size_t* at = nullptr);

// Where a loop turns from its last frame to its first.
struct Seam {
    double edgeDifferenceDb;  // RMS of the first 10 ms less that of the last 10 ms, absolute
    double step;              // largest change across the seam, over the channels
    double medianStep;        // median change between neighbouring frames, over all channels
};
Seam MeasureSeam(const std::vector<float>& samples, int channels);

// Frames of a mono loop, on a 5 ms grid, where its file could begin, best first (at most count):
// those the wave crosses in a step no larger than its median one come first, and among them those
// whose 10 ms before and after are closest in level. A seamless loop sounds the same from anywhere;
// the file's first frame is only where playing starts.
std::vector<size_t> RankTurns(const std::vector<float>& loop, size_t count);

}  // namespace SoundLevels
