// PictureWriter: pictures and texture files written by the tools and the tests (top row first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The folders above the file are made when missing. Each file is written whole and atomically
// (WholeFile.h): false when it cannot be, with the reason in why when given, and the old file whole.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* why = nullptr);
bool WriteJpg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, int quality,
              std::string* why = nullptr);
// A texture file (.otx) of width x height texels given as the bytes B, G, R, A, with that content
// size: the one texture writer of every generator.
bool WriteOtx(const std::string& path, int width, int height, int contentWidth, int contentHeight,
              const std::vector<uint8_t>& bgra, std::string* why = nullptr);
// A PNG file's bytes.
std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba);
// The CRC-32 of PNG and zip (reflected polynomial 0xEDB88320) over the bytes.
uint32_t Crc32(const uint8_t* bytes, size_t size);
