// The picture writer behind the tools and the tests: stb_image_write, compiled once, and the
// texture file writer.
#include "PictureWriter.h"

#include <filesystem>

#include "WholeFile.h"
#include "render/cOtxFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// A bare name such as "a.png" has an empty parent path and needs no folder. The error is dropped
// because the write that follows fails and gives the reason.
void MakeFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
}

// The encoder may call this many times for one picture, so each piece is appended to the string
// behind context.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

// The encoded bytes as the whole file; an encoder that gave nothing has failed.
bool WriteEncoded(const std::string& path, bool encoded, const void* bytes, size_t size, std::string* why) {
    std::string reason;
    // A failed encoding returns before the disk is touched, so neither folders nor the old file
    // change.
    if (!encoded) {
        reason = "the picture could not be encoded";
    } else {
        MakeFolder(path);
        if (WriteWholeFile(path, bytes, size, reason)) {
            return true;
        }
    }
    if (why) {
        *why = reason;
    }
    return false;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* why) {
    const std::string bytes = PngBytes(width, height, rgba);
    return WriteEncoded(path, !bytes.empty(), bytes.data(), bytes.size(), why);
}

bool WriteJpg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, int quality,
              std::string* why) {
    std::string bytes;
    // The encoder takes four bytes a pixel but ignores the alpha; rgba must hold width * height *
    // 4 bytes.
    const bool encoded =
        stbi_write_jpg_to_func(AppendBytes, &bytes, width, height, 4, rgba.data(), quality) != 0;
    return WriteEncoded(path, encoded && !bytes.empty(), bytes.data(), bytes.size(), why);
}

bool WriteOtx(const std::string& path, int width, int height, int contentWidth, int contentHeight,
              const std::vector<uint8_t>& bgra, std::string* why) {
    // The signs are tested before the casts, as a negative int would turn into a huge size_t. A
    // 128 x 128 texture needs exactly 65536 bytes.
    const bool valid = width > 0 && height > 0 && bgra.size() == size_t(width) * size_t(height) * 4;
    cArray<uint8_t> bytes;
    if (valid) {
        cOtxFile::Write(width, height, contentWidth, contentHeight, bgra.data(), bytes);
    }
    // For invalid input bytes is still empty, and valid passed as the encoded flag turns that into
    // a failure with a reason.
    const bool written = WriteEncoded(path, valid, bytes.GetData(), size_t(bytes.GetCount()), why);
    bytes.Free();
    return written;
}

std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
    std::string bytes;
    if (stbi_write_png_to_func(AppendBytes, &bytes, width, height, 4, rgba.data(), width * 4) == 0) {
        // Pieces may have arrived before the failure; clearing them makes an empty string the one
        // failure sign, which WritePng tests.
        bytes.clear();
    }
    return bytes;
}

uint32_t Crc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction makes a mask from the low bit: 1 gives 0xFFFFFFFF and applies the
            // polynomial, 0 gives 0 and leaves only the shift.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    // With no bytes the start value is inverted to 0.
    return ~crc;
}
