// Score: parsing and the step sequencer.
#include "Score.h"

#include <cmath>
#include <cstdlib>

#include "Instrument.h"
#include "RecipeText.h"
#include "Reverb.h"

namespace {

// Reads a score text and renders it as a seamless stereo loop. Parse takes the text line by line,
// with each pattern line joining the latest track, and then checks what Render relies on. Render
// walks measures, tracks and pattern steps, turns each step into one or more notes, and mixes them
// into left, right and a mono reverb send. The send then runs through a reverb for each side and
// is added to the dry sound as interleaved samples.
constexpr double RATE = 44100.0;
constexpr double MAX_SECONDS = 600.0;

// "C", "F#m", "Bb7", "Amaj7", "Dm7", "Gsus4".
bool ReadChord(const std::string& text, Score::Chord* chord) {
    // Semitones above C, in the order of the letters from A.
    static const int LETTERS[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') {
        return false;
    }
    chord->root = LETTERS[text[0] - 'A'];
    size_t at = 1;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        // A flat adds 11 rather than taking 1 away, so the value cannot go negative: Cb is (0 +
        // 11) % 12 = 11, the same as B.
        chord->root = (chord->root + (text[at] == '#' ? 1 : 11)) % 12;
        at++;
    }
    const std::string quality = text.substr(at);
    struct Quality {
        const char* name;
        std::vector<int> intervals;
    };
    static const Quality QUALITIES[] = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},      {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"sus4", {0, 5, 7}},
        {"sus2", {0, 2, 7}},     {"6", {0, 4, 7, 9}},   {"add9", {0, 4, 7, 14}}};
    // The whole rest of the word must match: "Dm7" leaves "m7", and a bare "D" leaves the empty
    // name, the major chord.
    for (const Quality& q : QUALITIES) {
        if (quality == q.name) {
            chord->intervals = q.intervals;
            return true;
        }
    }
    return false;
}

// Semitones above the chord's root of tone digit 1 .. 9.
int ToneOffset(const Score::Chord& chord, int digit) {
    const std::vector<int>& iv = chord.intervals;
    // A triad has no fourth tone, so the root an octave up takes its place.
    const int seventh = iv.size() > 3 ? iv[3] : 12;
    const int base[] = {iv[0], iv[1], iv[2], seventh};
    if (digit == 9) {
        return iv[0] + 24;
    }
    // Digits climb through four tones and then repeat an octave higher. In Am7 digit 6 is the
    // second tone plus an octave, 3 + 12 = 15. In a triad digits 4 and 5 are both 12.
    return base[(digit - 1) % 4] + 12 * ((digit - 1) / 4);
}

bool ReadTrack(const std::vector<std::string>& words, Score::Track* track, std::string* error) {
    // The size is tested first so that words[1] is read only when it exists.
    if (words.size() < 2 || (track->instrument = Instrument::Find(words[1])) == nullptr) {
        *error = "track needs an instrument: pluck, pad, bass, kick, snare, hihat or shaker";
        return false;
    }
    for (size_t i = 2; i < words.size(); i++) {
        const size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        double value = 0.0;
        if (equals == std::string::npos || !ReadNumber(words[i].substr(equals + 1), &value)) {
            *error = "expected key=number, found \"" + words[i] + "\"";
            return false;
        }
        // Key and range are tested together, so a known key with a value out of range drops
        // through to the error at the end of the chain.
        if (key == "pan" && std::abs(value) <= 1.0) {
            track->pan = value;
        } else if (key == "gain" && value >= 0.0 && value <= 4.0) {
            track->gain = value;
        } else if (key == "send" && value >= 0.0 && value <= 1.0) {
            track->send = value;
        } else if (key == "octave" && value >= 0.0 && value <= 8.0) {
            // The cast drops a fraction, so octave=3.7 means 3.
            track->octave = static_cast<int>(value);
        } else if (key == "from" && value >= 1.0 && value <= 1000.0) {
            track->from = static_cast<int>(value);
        } else if (key == "to" && value >= 1.0 && value <= 1000.0) {
            track->to = static_cast<int>(value);
        } else {
            *error = "unknown or out-of-range \"" + words[i] + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

bool Score::Parse(const std::string& text, std::string* error) {
    const bool read = ReadLines(
        text,
        [this](const std::vector<std::string>& words) -> std::string {
            std::string problem;
            double value = 0.0;
            const std::string& head = words[0];
            // A known head with a wrong word count or value fails its condition and, like an
            // unknown head, ends in the last branch.
            if (head == "tempo" && words.size() == 2 && ReadNumber(words[1], &value) && value >= 30.0 &&
                value <= 300.0) {
                tempo = value;
            } else if (head == "measures" && words.size() == 2 && ReadNumber(words[1], &value) &&
                       value >= 1.0 && value <= 1000.0) {
                measures = static_cast<int>(value);
            } else if (head == "reverb" && words.size() == 4 && words[2] == "room" &&
                       ReadNumber(words[1], &reverb) && ReadNumber(words[3], &room) && reverb >= 0.0 &&
                       reverb <= 1.0 && room >= 0.0 && room <= 1.0) {
            } else if (head == "chords" && words.size() >= 2) {
                // A later chords line replaces the earlier progression instead of extending it.
                chords.clear();
                for (size_t i = 1; i < words.size() && problem.empty(); i++) {
                    Chord chord;
                    if (ReadChord(words[i], &chord)) {
                        chords.push_back(chord);
                    } else {
                        problem = "unknown chord \"" + words[i] + "\"";
                    }
                }
            } else if (head == "track") {
                // The track is added before it is read so that ReadTrack can fill it in place. A
                // failure sets problem, which ends the reading, so the returned bool is not
                // needed.
                tracks.emplace_back();
                ReadTrack(words, &tracks.back(), &problem);
            } else if (head == "pattern" && words.size() == 2) {
                if (tracks.empty()) {
                    problem = "pattern before any track";
                } else if (words[1].find_first_not_of(".-123456789Xxo") != std::string::npos) {
                    problem = "pattern steps are . - 1-9 X x o";
                } else {
                    // Words are never empty, so a stored pattern has at least one step, and Render
                    // can divide the measure by its length.
                    tracks.back().patterns.push_back(words[1]);
                }
            } else {
                problem = "cannot read \"" + head + "\" here";
            }
            return problem;
        },
        error);
    if (!read) {
        return false;
    }
    // These checks wait until all lines are read, as the lines may come in different orders.
    // Render takes the measure modulo the number of chords, which must not be 0.
    if (chords.empty()) {
        *error = "no chords";
        return false;
    }
    // The limit also keeps frame counts well inside an int: 600 s is 26,460,000 frames.
    if (measures * MeasureSeconds() > MAX_SECONDS) {
        *error = "a track lasts at most 10 minutes";
        return false;
    }
    for (const Track& track : tracks) {
        // Render also takes the measure modulo the number of patterns.
        if (track.patterns.empty()) {
            *error = "a track without a pattern";
            return false;
        }
    }
    return true;
}

int Score::Frames() const {
    return static_cast<int>(std::lround(measures * MeasureSeconds() * RATE));
}

std::vector<double> Score::Render(uint32_t seed) const {
    const int frames = Frames();
    std::vector<double> left(static_cast<size_t>(frames), 0.0), right = left, send = left;
    auto addNote = [&](const Track& track, double hz, double onset, double seconds, double velocity,
                       uint32_t noteSeed) {
        const std::vector<double> note = track.instrument->Play(hz, seconds, velocity, noteSeed);
        const double angle = (track.pan + 1.0) * M_PI / 4.0;  // equal-power pan
        // The root of 2 brings a centred track to exactly its gain on both sides; at pan=1 the
        // right side gets 1.414 times the gain and the left about 0.
        const double l = std::cos(angle) * track.gain * std::sqrt(2.0);
        const double r = std::sin(angle) * track.gain * std::sqrt(2.0);
        const int first = static_cast<int>(std::lround(onset * RATE));
        for (size_t i = 0; i < note.size(); i++) {
            // A note that rings past the end carries on at the start, so nothing is cut off where
            // the loop closes.
            const size_t at = static_cast<size_t>(first + static_cast<int>(i)) % static_cast<size_t>(frames);
            left[at] += note[i] * l;
            right[at] += note[i] * r;
            // The send follows the track's gain but not its pan: both reverbs are fed the same
            // mono signal.
            send[at] += note[i] * track.gain * track.send;
        }
    };
    for (int m = 0; m < measures; m++) {
        const Chord& chord = chords[static_cast<size_t>(m) % chords.size()];
        for (size_t t = 0; t < tracks.size(); t++) {
            const Track& track = tracks[t];
            // from and to count measures from 1, and both ends are included.
            if (m + 1 < track.from || m + 1 > track.to) {
                continue;
            }
            // Patterns rotate with the measure of the score, not with the track's entry: a track
            // with from=2 and two patterns begins with its second.
            const std::string& pattern = track.patterns[static_cast<size_t>(m) % track.patterns.size()];
            // A pattern fills one measure whatever its length, so tracks with 16 and 12 steps can
            // run side by side.
            const double step = MeasureSeconds() / static_cast<double>(pattern.size());
            for (size_t s = 0; s < pattern.size(); s++) {
                const char c = pattern[s];
                // Each '-' that prolongs a note is counted from that note below; one after a '.'
                // or at the start of a pattern is silent, so notes are not held across measures.
                if (c == '.' || c == '-') {
                    continue;
                }
                size_t held = 1;
                // For "x--." this stops at 3, a note of three steps.
                while (s + held < pattern.size() && pattern[s + held] == '-') {
                    held++;
                }
                const double onset = m * MeasureSeconds() + static_cast<double>(s) * step;
                const double seconds = static_cast<double>(held) * step;
                // Derived from the position and not drawn from a running generator, so editing one
                // pattern leaves the noise of the other tracks as it was.
                const uint32_t noteSeed = seed + static_cast<uint32_t>(m * 977 + static_cast<int>(t) * 131 +
                                                                       static_cast<int>(s) * 7);
                // MIDI numbering, where A in octave 4 is 12 * 5 + 9 = 69, the 440 Hz reference
                // used below.
                const int rootMidi = 12 * (track.octave + 1) + chord.root;
                std::vector<int> tones;
                double velocity = 0.8;
                if (c >= '1' && c <= '9') {
                    tones.push_back(rootMidi + ToneOffset(chord, c - '0'));
                } else {
                    velocity = c == 'X' ? 1.0 : c == 'x' ? 0.75 : 0.45;
                    // Only the letter steps sound a whole chord; a digit picks a single tone even
                    // on a chordal instrument.
                    if (track.instrument->chordal) {
                        for (int interval : chord.intervals) {
                            tones.push_back(rootMidi + interval);
                        }
                    } else {
                        tones.push_back(rootMidi);
                    }
                }
                for (int midi : tones) {
                    const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
                    // Adding the tone's number gives the notes of one chord different seeds.
                    addNote(track, hz, onset, seconds, velocity, noteSeed + static_cast<uint32_t>(midi));
                }
            }
        }
    }
    // The reverb runs twice round the loop and keeps the second lap, so its tail at the end is
    // already sounding at the start.
    Reverb roomLeft(room, 0), roomRight(room, 1);
    std::vector<double> out(static_cast<size_t>(frames) * 2);
    for (int lap = 0; lap < 2; lap++) {
        for (size_t i = 0; i < static_cast<size_t>(frames); i++) {
            const double wetLeft = roomLeft.Process(send[i]);
            const double wetRight = roomRight.Process(send[i]);
            // The first lap only fills the delay lines, so both reverbs must run on it although
            // its output is dropped.
            if (lap == 1) {
                out[2 * i] = left[i] + wetLeft * reverb;
                out[2 * i + 1] = right[i] + wetRight * reverb;
            }
        }
    }
    return out;
}
