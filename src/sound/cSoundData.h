// cSoundData: one decoded sound effect in the sound manager's cache, named like the effect
// (without folder and extension): 16-bit signed little-endian PCM as the file gave it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/cSearchable.h"

class cSoundData : public cSearchable {
public:
    static constexpr int64_t MAX_BYTES = int64_t(64) << 20;  // larger effects count as missing

    ~cSoundData() override;

    // Decodes a whole Ogg Vorbis stream from an open C stream, which it closes in every case. Null
    // (with a level-2 line naming path) when the stream is not Ogg Vorbis or its decoded size is
    // negative or above MAX_BYTES. A stream that fails part-way ends where it failed.
    static cSoundData* Decode(const cString& name, FILE* file, const cString& path);

    int GetSize() const { return size; }  // bytes; 0 for an effect with no samples
    const uint8_t* GetSamples() const { return samples; }

private:
    cSoundData() = default;

    int size = 0;                // bytes of samples
    uint8_t* samples = nullptr;  // owned, tracked heap
};
