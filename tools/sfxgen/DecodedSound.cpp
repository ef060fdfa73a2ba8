// DecodedSound: decoding through libvorbisfile's callbacks over a byte string.
#include "DecodedSound.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include <vorbis/vorbisfile.h>

namespace {

// Decodes a whole Ogg Vorbis stream from memory. FromFile loads the bytes and passes them to
// FromBytes, which lets libvorbisfile pull them through Read, with the position kept in a Reader
// that must outlive the decoder.
struct Reader {
    const std::string* bytes;
    size_t at;
};

// Follows fread: copies at most what is left and returns whole items, so 0 marks the end.
size_t Read(void* out, size_t size, size_t count, void* source) {
    Reader* reader = static_cast<Reader*>(source);
    const size_t want = size * count;
    const size_t left = reader->bytes->size() - reader->at;
    const size_t got = want < left ? want : left;
    std::memcpy(out, reader->bytes->data() + reader->at, got);
    reader->at += got;
    return size == 0 ? 0 : got / size;
}

}  // namespace

bool DecodedSound::FromBytes(const std::string& bytes, DecodedSound* out, std::string* error) {
    Reader reader{&bytes, 0};
    // Without a seek callback the stream is read forward only; without a close callback the bytes
    // stay the caller's.
    ov_callbacks callbacks{Read, nullptr, nullptr, nullptr};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        *error = "not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    out->channels = info->channels;
    out->rate = info->rate;
    out->samples.clear();
    char buffer[8192];
    for (;;) {
        int section = 0;
        const long got = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section);
        // A hole is a gap in the data, after which decoding can go on.
        if (got == OV_HOLE) {
            continue;
        }
        if (got < 0) {
            ov_clear(&file);
            *error = "the stream breaks off";
            return false;
        }
        if (got == 0) {
            break;
        }
        for (long i = 0; i + 1 < got; i += 2) {
            // Joins low byte, then high byte: 0x00, 0xC0 is -16384, which scales to -0.5.
            const auto value = static_cast<int16_t>(static_cast<uint8_t>(buffer[i]) |
                                                    (static_cast<uint8_t>(buffer[i + 1]) << 8));
            out->samples.push_back(value / 32768.0f);
        }
    }
    ov_clear(&file);
    return true;
}

bool DecodedSound::FromFile(const std::string& path, DecodedSound* out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "missing";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FromBytes(bytes, out, error);
}
