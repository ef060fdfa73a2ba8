// OggEncoder: samples into Ogg Vorbis bytes with libvorbisenc. The defaults (a fixed quality and a
// fixed stream serial number) make the same samples always give the same bytes; the tests also ask
// for other qualities, serials and a page per packet (many small pages to cut out).
#pragma once

#include <string>
#include <vector>

namespace OggEncoder {

constexpr float QUALITY = 0.4f;  // libvorbisenc's scale: "quality 4"
constexpr int SERIAL = 0x51554C4C;

struct cOptions {
    float quality = QUALITY;
    int serial = SERIAL;
    bool pagePerPacket = false;
};

// Interleaved samples in [-1, 1] at 44,100 Hz (possibly none: a stream of headers only); empty on
// an encoder failure.
std::string Encode(const std::vector<float>& samples, int channels, const cOptions& options = cOptions());

}  // namespace OggEncoder
