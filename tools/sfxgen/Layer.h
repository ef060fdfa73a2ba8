// Layer: one voice of a synthesised sound: an oscillator (sine, triangle, saw, square or noise)
// with a pitch sweep, vibrato, tremolo and FM, shaped by an ADSR envelope and filtered by one-pole
// and state-variable filters. A layer can repeat its hit, with seeded jitter in time and pitch.
// Written in a recipe as key=value words, for example
//   wave=sine freq=880 to=440 glide=0.1 gate=0.05 a=0.002 d=0.2 s=0 r=0.1 gain=0.8
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Envelope.h"

class Layer {
public:
    enum Wave { SINE, TRIANGLE, SAW, SQUARE, NOISE };
    enum Filter { NONE, LOW, BAND, HIGH };

    Wave wave = SINE;
    double at = 0.0;      // seconds from the start of the sound
    double gate = 0.1;    // seconds the envelope holds before its release
    double freq = 440.0;  // Hz at the start
    double to = 0.0;      // Hz at the end of the glide; 0 = no sweep
    double glide = 0.0;   // seconds of the sweep; 0 = the gate
    double ratio = 0.0;   // for instruments: the note's frequency times this (0 = freq as given)
    double detune = 0.0;  // cents
    double vibRate = 0.0, vibDepth = 0.0;  // Hz, semitones
    double amRate = 0.0, amDepth = 0.0;    // Hz, 0 .. 1
    double fmRatio = 0.0, fmIndex = 0.0;   // modulator frequency / carrier; peak phase deviation
    double fmDecay = 0.0;                  // seconds for the index to fall to a third; 0 = steady
    Envelope envelope;
    double gain = 1.0;
    double lowPass = 0.0, highPass = 0.0;  // one-pole cut-offs in Hz; 0 = off
    Filter filter = NONE;
    double cutoff = 1000.0, cutTo = 0.0, q = 0.7;  // state-variable filter: Hz, Hz at the gate's end
    int repeat = 1;                                // hits
    double every = 0.0;                            // seconds between hits
    double jitter = 0.0;                           // seconds of random shift of each hit
    double spread = 0.0;                           // semitones of random pitch change of each hit

    // Reads key=value words; false with a message on an unknown key or a bad value.
    bool Parse(const std::vector<std::string>& words, size_t first, std::string* error);

    // Seconds from the start of the sound to the end of the last hit.
    double End() const;

    // Adds the layer into out (mono, 44,100 Hz) from frame 0 of the sound; samples past the end of
    // out are added at index modulo the size when wrap is set, else dropped. noteHz is the note of
    // an instrument (0 for an effect) and velocity scales it.
    void Render(std::vector<double>& out, uint32_t seed, double noteHz = 0.0, double velocity = 1.0,
                bool wrap = false) const;

private:
    void RenderHit(std::vector<double>& out, double start, double hz, uint32_t seed, double amplitude,
                   bool wrap) const;
};
