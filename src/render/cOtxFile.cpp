// The texture file: a checked reader and the writer.
#include "render/cOtxFile.h"

#include <cstring>

namespace {

// Reads and writes the texture file as plain byte arrays, assembling each integer byte by byte so
// the host's byte order doesn't matter. Read hands all checking to ReadHeader and sets texelData
// only once that succeeds, pointing into the caller's bytes instead of copying. Write produces the
// same layout in an array.
int32_t ReadInt32(const uint8_t* bytes) {
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

// Lowest byte first, mirroring ReadInt32: 258 is appended as 2, 1, 0, 0.
void AppendInt32(cArray<uint8_t>& out, int32_t value) {
    const uint32_t bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.Add(uint8_t(bits >> shift));
    }
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

cOtxFile::Result cOtxFile::Read(const uint8_t* bytes, size_t size, int maxSize) {
    const Result result = ReadHeader(bytes, size, maxSize);
    if (result == RESULT_OK) {
        texelData = bytes + HEADER_BYTES;
    }
    return result;
}

cOtxFile::Result cOtxFile::ReadHeader(const uint8_t* header, size_t fileSize, int maxSize) {
    // Cleared before any check, so a refused file leaves zero sizes and a null texelData even when
    // the object held an earlier texture.
    width = height = contentWidth = contentHeight = 0;
    texelData = nullptr;
    if (!header || fileSize < size_t(HEADER_BYTES)) {
        return RESULT_SHORT_HEADER;
    }
    const int32_t w = ReadInt32(header);
    const int32_t h = ReadInt32(header + 4);
    if (w <= 0 || h <= 0 || w > maxSize || h > maxSize) {
        return RESULT_BAD_SIZE;
    }
    const size_t needed = size_t(w) * size_t(h) * 4;
    // The header length was checked above, so this subtraction can't wrap. A 2 x 3 texture needs
    // 24 bytes: a 40-byte file passes, 39 is refused, and extra bytes at the end are ignored.
    if (fileSize - size_t(HEADER_BYTES) < needed) {
        return RESULT_SHORT_TEXELS;
    }
    width = w;
    height = h;
    // A bad content size is corrected, not refused: with w = 64, 0 becomes 1 and 100 becomes 64.
    contentWidth = Clamp(ReadInt32(header + 8), 1, w);
    contentHeight = Clamp(ReadInt32(header + 12), 1, h);
    return RESULT_OK;
}

void cOtxFile::Write(int32_t width, int32_t height, int32_t contentWidth, int32_t contentHeight,
                     const uint8_t* texels, cArray<uint8_t>& out) {
    out.SetCount(0);
    AppendInt32(out, width);
    AppendInt32(out, height);
    AppendInt32(out, contentWidth);
    AppendInt32(out, contentHeight);
    // A width or height of zero or less writes the header alone, and texels is not read.
    const size_t bytes = width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
    const int start = out.GetCount();
    out.SetCount(start + int(bytes));
    if (bytes) {
        std::memcpy(out.GetData() + start, texels, bytes);
    }
}

const char* cOtxFile::Describe(Result result) {
    switch (result) {
        case RESULT_OK:
            return "valid";
        case RESULT_SHORT_TEXELS:
            return "fewer texel bytes than its size needs";
        case RESULT_SHORT_HEADER:
            return "shorter than its 16-byte header";
        case RESULT_BAD_SIZE:
            return "size outside 1 to the largest texture size";
    }
    return "unknown";
}
