// OggEncoder: samples into Ogg Vorbis bytes with libvorbisenc at a fixed quality and a fixed
// stream serial number, so the same samples always give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace OggEncoder {

constexpr float QUALITY = 0.4f;  // libvorbisenc's scale: "quality 4"
constexpr int SERIAL = 0x51554C4C;

// Interleaved samples in [-1, 1] at 44,100 Hz; empty on an encoder failure.
std::string Encode(const std::vector<float>& samples, int channels);

}  // namespace OggEncoder
