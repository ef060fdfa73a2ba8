// OggTone: test sounds made on the spot: sine tones and ramps as 16-bit PCM, encoded by the sound
// tool's encoder into Ogg Vorbis bytes, and small edits of such bytes (a page dropped, links
// chained) for the broken-file cases.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OggEncoder.h"

// frames of a sine at hz, amplitude 0..1; channels 2 puts the same tone at half the amplitude on
// the right side, so the sides differ.
inline std::vector<int16_t> MakeTone(int frames, int channels, double hz, double amplitude = 0.5) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; i++) {
        const double v = std::sin(2.0 * M_PI * hz * i / 44100.0) * amplitude * 32767.0;
        for (int c = 0; c < channels; c++) {
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(c == 0 ? v : v / 2));
        }
    }
    return pcm;
}

// Ogg Vorbis bytes of the interleaved samples (possibly none: a stream of headers only). With
// pagePerPacket every audio packet gets a page of its own (many small pages to cut out).
inline std::string EncodeOgg(const std::vector<int16_t>& pcm, int channels, float quality = 0.3f,
                             bool pagePerPacket = false, int serial = 1234) {
    std::vector<float> samples(pcm.size());
    for (size_t i = 0; i < pcm.size(); i++) {
        samples[i] = pcm[i] / 32768.0f;
    }
    OggEncoder::cOptions options;
    options.quality = quality;
    options.serial = serial;
    options.pagePerPacket = pagePerPacket;
    return OggEncoder::Encode(samples, channels, options);
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes Data/Audio/<name>.ogg under folder (name may hold a sub-folder).
inline void WriteSound(const std::filesystem::path& folder, const std::string& name,
                       const std::string& bytes) {
    WriteFileBytes(folder / "Data/Audio" / (name + ".ogg"), bytes);
}

// Offsets of the pages ("OggS") of an Ogg stream.
inline std::vector<size_t> OggPages(const std::string& bytes) {
    std::vector<size_t> pages;
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4)) {
        pages.push_back(at);
    }
    return pages;
}

// Recomputes the checksum of the page at offset (after an edit); false, changing nothing, when the
// page does not fit in the bytes.
inline bool FixOggChecksum(std::string& bytes, size_t offset) {
    if (offset + 27 > bytes.size()) {
        return false;
    }
    const auto* page = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
    const size_t segments = page[26];
    size_t length = 27 + segments;
    if (offset + length > bytes.size()) {
        return false;
    }
    for (size_t i = 0; i < segments; i++) {
        length += page[27 + i];
    }
    if (offset + length > bytes.size()) {
        return false;
    }
    std::memset(&bytes[offset + 22], 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; i++) {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << 24;
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    for (int i = 0; i < 4; i++) {
        bytes[offset + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    return true;
}

// A chained stream: links copies of one mono stream of silence of seconds each, every link with
// its own serial number. Its length is links x seconds, though its bytes stay few.
inline std::string ChainedSilence(int links, int seconds) {
    const std::string link =
        EncodeOgg(std::vector<int16_t>(static_cast<size_t>(seconds) * 44100, 0), 1, -0.1f);
    const std::vector<size_t> pages = OggPages(link);
    std::string chain;
    for (int i = 0; i < links; i++) {
        std::string copy = link;
        for (size_t page : pages) {
            for (int b = 0; b < 4; b++) {
                copy[page + 14 + b] = static_cast<char>(((100 + i) >> (8 * b)) & 0xFF);
            }
            FixOggChecksum(copy, page);
        }
        chain += copy;
    }
    return chain;
}

// The stream without its page index (0 = the first page).
inline std::string WithoutPage(const std::string& bytes, size_t index) {
    const std::vector<size_t> pages = OggPages(bytes);
    const size_t end = index + 1 < pages.size() ? pages[index + 1] : bytes.size();
    return bytes.substr(0, pages[index]) + bytes.substr(end);
}
