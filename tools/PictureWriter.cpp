// The picture writer behind the tools and the tests: stb_image_write, compiled once, and the
// texture file writer.
#include "PictureWriter.h"

#include <filesystem>
#include <fstream>

#include "render/cOtxFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

void MakeFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
}

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    MakeFolder(path);
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool WriteJpg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, int quality) {
    MakeFolder(path);
    return stbi_write_jpg(path.c_str(), width, height, 4, rgba.data(), quality) != 0;
}

bool WriteOtx(const std::string& path, int width, int height, int contentWidth, int contentHeight,
              const std::vector<uint8_t>& bgra) {
    if (width <= 0 || height <= 0 || bgra.size() != size_t(width) * size_t(height) * 4) {
        return false;
    }
    cArray<uint8_t> bytes;
    cOtxFile::Write(width, height, contentWidth, contentHeight, bgra.data(), bytes);
    MakeFolder(path);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount());
    return bool(file);
}

std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
    std::string bytes;
    stbi_write_png_to_func(AppendBytes, &bytes, width, height, 4, rgba.data(), width * 4);
    return bytes;
}

uint32_t Crc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}
