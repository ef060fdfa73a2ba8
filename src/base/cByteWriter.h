// cByteWriter: appends fixed-width little-endian fields to a byte array in memory, the form of the
// engine's binary caches.
#pragma once

#include <bit>
#include <cstdint>

#include "base/cArray.h"

class cByteWriter {
public:
    explicit cByteWriter(cArray<uint8_t>& target) : out(target) {}

    void WriteInt32(int32_t value) { WriteUint32(static_cast<uint32_t>(value)); }
    void WriteFloat(float value) { WriteUint32(std::bit_cast<uint32_t>(value)); }
    void WriteUint32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.Add(static_cast<uint8_t>(value >> shift));
        }
    }

private:
    cArray<uint8_t>& out;
};
