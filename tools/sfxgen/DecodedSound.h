// DecodedSound: an Ogg Vorbis file or buffer decoded with libvorbisfile as the engine decodes it
// (16-bit samples), as floats in [-1, 1), interleaved.
#pragma once

#include <string>
#include <vector>

struct DecodedSound {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Seconds() const {
        return rate > 0 ? static_cast<double>(Frames()) / static_cast<double>(rate) : 0.0;
    }

    // false with a reason in error when the bytes are not a readable Ogg Vorbis stream.
    static bool FromBytes(const std::string& bytes, DecodedSound* out, std::string* error);
    static bool FromFile(const std::string& path, DecodedSound* out, std::string* error);
};
