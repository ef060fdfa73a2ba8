// Score: one music track for the step sequencer: tempo, measures of 4/4, a chord per measure and
// tracks that each play one instrument from patterns, panned in stereo, with a shared reverb.
//   tempo 84
//   measures 24
//   chords C Am F G
//   reverb 0.25 room 0.6
//   track pad pan=-0.3 gain=0.5 octave=4 from=1 to=24 send=0.4
//   pattern x---------------
// A pattern holds one measure of steps (any number), used in turn measure by measure: "." rest,
// "-" holds the note before, "1" to "9" chord tones (1 root, 2 third, 3 fifth, 4 seventh or octave,
// 5 to 8 the same an octave up, 9 two octaves up), "X" "x" "o" hits loud, normal, soft (for a pad,
// the whole chord). The track renders as a loop: what rings past the last measure sounds over the
// first.
#pragma once

#include <string>
#include <vector>

class Instrument;

class Score {
public:
    struct Track {
        const Instrument* instrument = nullptr;
        double pan = 0.0, gain = 1.0, send = 0.2;
        int octave = 4;
        int from = 1, to = 1000000;  // measures, 1-based, inclusive
        std::vector<std::string> patterns;
    };
    struct Chord {
        int root = 0;                // semitones above C
        std::vector<int> intervals;  // semitones above the root
    };

    double tempo = 100.0;  // beats a minute
    int measures = 16;
    std::vector<Chord> chords;
    double reverb = 0.2, room = 0.5;
    std::vector<Track> tracks;

    // false with "line N: ..." in error.
    bool Parse(const std::string& text, std::string* error);

    // Seconds of one measure and of the whole loop.
    double MeasureSeconds() const { return 4.0 * 60.0 / tempo; }
    int Frames() const;

    // Interleaved stereo samples at 44,100 Hz, not yet levelled.
    std::vector<double> Render(uint32_t seed) const;
};
