// PictureFiles: pictures written for the loader tests (PNG through stb_image_write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes R, G, B, A pixels as a PNG file; false when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// The PNG file's bytes.
std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba);
