// MipChain: box means for even sizes, bilinear taps at the texel centres for odd ones.
#include "platform/MipChain.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// The two source texels under destination texel i and the weight of the second, as a linear
// filter sampling at the destination texel's centre finds them (clamped at the edges).
struct Tap {
    uint32_t first, second;
    float weight;
};

std::vector<Tap> Taps(uint32_t source, uint32_t size) {
    std::vector<Tap> taps(size);
    const double scale = double(source) / double(size);
    for (uint32_t i = 0; i < size; ++i) {
        const double at = (double(i) + 0.5) * scale - 0.5;
        const double base = std::floor(at);
        const int64_t first = int64_t(base);
        const int64_t last = int64_t(source) - 1;
        taps[i].first = uint32_t(std::clamp<int64_t>(first, 0, last));
        taps[i].second = uint32_t(std::clamp<int64_t>(first + 1, 0, last));
        taps[i].weight = float(at - base);
    }
    return taps;
}

}  // namespace

void DownsampleLevel(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                     uint32_t bytesPerTexel, std::vector<uint8_t>& level, uint32_t width, uint32_t height) {
    level.resize(size_t(width) * height * bytesPerTexel);
    const size_t sourcePitch = size_t(sourceWidth) * bytesPerTexel;
    uint8_t* out = level.data();
    if (sourceWidth == 2 * width && sourceHeight == 2 * height) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* top = source + size_t(2 * y) * sourcePitch;
            const uint8_t* bottom = top + sourcePitch;
            for (uint32_t x = 0; x < width; ++x) {
                const size_t at = size_t(2 * x) * bytesPerTexel;
                for (uint32_t c = 0; c < bytesPerTexel; ++c) {
                    const uint32_t sum = uint32_t(top[at + c]) + top[at + bytesPerTexel + c] +
                                         bottom[at + c] + bottom[at + bytesPerTexel + c];
                    *out++ = uint8_t((sum + 2) / 4);
                }
            }
        }
        return;
    }
    const std::vector<Tap> across = Taps(sourceWidth, width);
    const std::vector<Tap> down = Taps(sourceHeight, height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* top = source + size_t(down[y].first) * sourcePitch;
        const uint8_t* bottom = source + size_t(down[y].second) * sourcePitch;
        const float wy = down[y].weight;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t left = size_t(across[x].first) * bytesPerTexel;
            const size_t right = size_t(across[x].second) * bytesPerTexel;
            const float wx = across[x].weight;
            for (uint32_t c = 0; c < bytesPerTexel; ++c) {
                const float upper = top[left + c] + (float(top[right + c]) - top[left + c]) * wx;
                const float lower = bottom[left + c] + (float(bottom[right + c]) - bottom[left + c]) * wx;
                const float value = upper + (lower - upper) * wy;
                *out++ = uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
            }
        }
    }
}

}  // namespace plat
