// cOtxFile: the engine's texture file, read from bytes and written for the tools. Little-endian:
// width, height, content width, content height (int32 each), then width x height texels of the
// bytes B, G, R, A, rows top to bottom. The reader accepts a size of 1 .. maxSize texels each way and
// clamps the content size into 1 .. size. A file that holds fewer texel bytes than its size needs is
// damaged and refused before anything is allocated: a lying header cannot make it fill gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cArray.h"

class cOtxFile {
public:
    enum Result {
        RESULT_OK = 0,
        RESULT_SHORT_TEXELS,  // fewer texel bytes than the size needs: refused
        RESULT_SHORT_HEADER,
        RESULT_BAD_SIZE,
    };
    static constexpr int HEADER_BYTES = 16;

    Result Read(const uint8_t* bytes, size_t size, int maxSize);
    // The same checks from the header's HEADER_BYTES bytes and the file's whole size, for a reader
    // that takes the texels from the file itself; texelData stays null.
    Result ReadHeader(const uint8_t* header, size_t fileSize, int maxSize);
    // The file's bytes for a texture of width x height with that content size.
    static void Write(int32_t width, int32_t height, int32_t contentWidth, int32_t contentHeight,
                      const uint8_t* texels, cArray<uint8_t>& out);
    static const char* Describe(Result result);

    int32_t width = 0;
    int32_t height = 0;
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    // width x height x 4 bytes after a good read, in the bytes read (valid while those bytes live).
    const uint8_t* texelData = nullptr;
};
