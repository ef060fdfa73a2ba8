// WholeFile: the tools read and write whole files through the platform's file services. A write goes
// to a temporary file beside the target and replaces the target only once every byte is on disk, so a
// full disk or a read-only folder leaves the old file whole; each failure says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole regular file at path. False with the reason ("not a file" for a folder) in why.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);
// Replaces (or creates) the file at path with the bytes. False with the reason in why; the old file,
// if any, is then as it was.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string& why);
