// cByteReader: reads fixed-width little-endian fields from bytes in memory, never past their end.
// A read that does not fit fails and leaves the reader failed, so a caller may read a whole record
// and check once.
#pragma once

#include <bit>
#include <cstdint>

class cByteReader {
public:
    cByteReader(const uint8_t* bytes, int count) : data(bytes), size(bytes && count > 0 ? count : 0) {}

    bool ReadInt32(int32_t& value) {
        uint32_t bits = 0;
        if (!ReadUint32(bits)) {
            return false;
        }
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool ReadFloat(float& value) {
        uint32_t bits = 0;
        if (!ReadUint32(bits)) {
            return false;
        }
        value = std::bit_cast<float>(bits);
        return true;
    }
    bool ReadUint32(uint32_t& value) {
        if (!Fits(4)) {
            return false;
        }
        const uint8_t* p = data + position;
        value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        position += 4;
        return true;
    }
    // Whether count records of recordSize bytes can still follow; a negative count never can.
    bool CanHold(int64_t count, int64_t recordSize) const {
        return count >= 0 && recordSize >= 0 && count * recordSize <= size - position;
    }
    int GetPosition() const { return position; }
    bool Failed() const { return failed; }

private:
    bool Fits(int count) {
        if (failed || count > size - position) {
            failed = true;
            return false;
        }
        return true;
    }

    const uint8_t* data;
    int size;  // bytes, 0 for no data
    int position = 0;
    bool failed = false;  // a read did not fit; every later read fails too
};
