// Fuzz target: the editor link's frame reader. The first byte picks how the rest is cut into
// chunks; the lines must not depend on the cuts, and none may exceed the limit or hold a NUL.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/EditorLink.h"

namespace {

std::vector<std::string> ReadAll(const uint8_t* data, size_t size, size_t chunk) {
    plat::EditorLink::FrameReader reader;
    std::vector<std::string> lines;
    std::string line;
    for (size_t at = 0; at < size; at += chunk) {
        size_t part = size - at < chunk ? size - at : chunk;
        reader.Append(reinterpret_cast<const char*>(data + at), part);
        while (reader.Next(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    size_t chunk = 1 + data[0] % 37;
    std::vector<std::string> whole = ReadAll(data + 1, size - 1, size);
    std::vector<std::string> cut = ReadAll(data + 1, size - 1, chunk);
    if (whole != cut) {
        std::abort();
    }
    for (const std::string& line : whole) {
        if (line.size() > plat::EditorLink::MAX_LINE_SIZE ||
            std::memchr(line.data(), 0, line.size()) != nullptr) {
            std::abort();
        }
    }
    return 0;
}
