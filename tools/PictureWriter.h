// PictureWriter: pictures written by the tools and the tests, from R, G, B, A bytes (top row first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The folders above the file are made when missing. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
bool WriteJpg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, int quality);
// A PNG file's bytes.
std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba);
