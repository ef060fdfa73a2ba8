// MipChain: the smaller levels of a texture made on the CPU, so that a mipmapped texture's upload
// needs no GPU pass (on a software rasteriser each such pass first builds its shaders). Each level
// is sampled from the one above as a linear filter does at the centre of each texel: for an even
// size, the rounded mean of the 2 x 2 texels under it.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// The next level's size: half, rounded down, at least 1.
inline uint32_t NextLevelSize(uint32_t size) {
    return size > 1 ? size / 2 : 1;
}

// One level from the level above; bytesPerTexel channels of 8 bits, rows tightly packed.
void DownsampleLevel(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                     uint32_t bytesPerTexel, std::vector<uint8_t>& level, uint32_t width, uint32_t height);

}  // namespace plat
