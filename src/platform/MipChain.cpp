// MipChain: box means for even sizes, bilinear taps at the texel centres for odd ones.
#include "platform/MipChain.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

namespace {

// The two source texels under destination texel i and the weight of the second, as a linear
// filter sampling at the destination texel's centre finds them (clamped at the edges).
struct Tap {
    // Both are clamped into 0 to source - 1, so at an edge they can be the same texel, and the
    // weight then changes nothing.
    uint32_t first, second;
    float weight;
};

// Maps each destination centre back into the source. For source 5 and size 2 the scale is 2.5:
// texel 0 samples at 0.75 (texels 0 and 1, weight 0.75) and texel 1 at 3.25 (texels 3 and 4,
// weight 0.25). The source must have at least one texel, or the clamp range below would be empty.
std::vector<Tap> Taps(uint32_t source, uint32_t size) {
    std::vector<Tap> taps(size);
    const double scale = double(source) / double(size);
    for (uint32_t i = 0; i < size; ++i) {
        // Texel i has its centre at i + 0.5, so the half is added before scaling and taken off
        // again to get back to texel indices.
        const double at = (double(i) + 0.5) * scale - 0.5;
        // floor, not a cast, which would round a negative position (a source smaller than the
        // destination) up to 0 and make the weight negative.
        const double base = std::floor(at);
        const int64_t first = int64_t(base);
        const int64_t last = int64_t(source) - 1;
        taps[i].first = uint32_t(std::clamp<int64_t>(first, 0, last));
        taps[i].second = uint32_t(std::clamp<int64_t>(first + 1, 0, last));
        // Taken from the unclamped base, so it stays a fraction from 0 up to 1.
        taps[i].weight = float(at - base);
    }
    return taps;
}

// The rounded 2 x 2 means of rows `top` and `bottom` into `out`, `width` texels of 4 bytes or of 1,
// sixteen bytes of each row at a time: the same sums and rounding as one texel at a time.
#if defined(__SSE2__)
uint32_t HalveRows4(const uint8_t* top, const uint8_t* bottom, uint8_t* out, uint32_t width) {
    // Returns how many destination texels were written; the caller finishes an odd last one. Bytes
    // are widened to 16 bits because four of them plus the rounding 2 reach 1022.
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    uint32_t x = 0;
    for (; x + 2 <= width; x += 2) {  // four texels of each row make two
        // x counts destination texels, each standing for 8 source bytes; the loop condition keeps
        // the 16-byte load inside a row of 2 * width texels.
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + size_t(x) * 8));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + size_t(x) * 8));
        // Adds the rows channel by channel: low holds the sums for source texels 0 and 1, high
        // those for 2 and 3.
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        // Moving the register down 8 bytes lays the right texel's four channels over the left
        // one's, so the lower half holds the full 2 x 2 sums. The upper half is left over and
        // dropped by the unpack below.
        const __m128i first = _mm_add_epi16(low, _mm_srli_si128(low, 8));
        const __m128i second = _mm_add_epi16(high, _mm_srli_si128(high, 8));
        const __m128i sums = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(first, second), two), 2);
        // The pack repeats the eight result bytes in both halves; only the lower 8 bytes, two
        // texels, are stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(x) * 4), _mm_packus_epi16(sums, sums));
    }
    return x;
}

// As HalveRows4 for one channel, but neighbours already share a 16-bit lane, so no widening is
// needed. Up to seven texels at the end of a row are left to the caller.
uint32_t HalveRows1(const uint8_t* top, const uint8_t* bottom, uint8_t* out, uint32_t width) {
    const __m128i even = _mm_set1_epi16(0x00FF);
    const __m128i two = _mm_set1_epi16(2);
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {  // sixteen texels of each row make eight
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + size_t(x) * 2));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + size_t(x) * 2));
        // The mask keeps the left byte of each pair and the shift brings down the right one, so
        // each lane ends up with the sum of its four texels.
        const __m128i pairs = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(t, even), _mm_srli_epi16(t, 8)),
                                            _mm_add_epi16(_mm_and_si128(b, even), _mm_srli_epi16(b, 8)));
        const __m128i sums = _mm_srli_epi16(_mm_add_epi16(pairs, two), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(sums, sums));
    }
    return x;
}
#else
// Without SSE2 zero texels are reported as done, so the caller's scalar loop makes the whole row.
uint32_t HalveRows4(const uint8_t*, const uint8_t*, uint8_t*, uint32_t) {
    return 0;
}
uint32_t HalveRows1(const uint8_t*, const uint8_t*, uint8_t*, uint32_t) {
    return 0;
}
#endif

}  // namespace

// The level is resized before the source is read, so source must not point into level's own
// storage.
void DownsampleLevel(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                     uint32_t bytesPerTexel, std::vector<uint8_t>& level, uint32_t width, uint32_t height) {
    level.resize(size_t(width) * height * bytesPerTexel);
    const size_t sourcePitch = size_t(sourceWidth) * bytesPerTexel;
    uint8_t* out = level.data();
    // Both sizes must halve exactly. A 4 x 1 source going to 2 x 1 takes the bilinear path, where
    // the height's single tap has weight 0.
    if (sourceWidth == 2 * width && sourceHeight == 2 * height) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* top = source + size_t(2 * y) * sourcePitch;
            const uint8_t* bottom = top + sourcePitch;
            uint32_t x = bytesPerTexel == 4   ? HalveRows4(top, bottom, out, width)
                         : bytesPerTexel == 1 ? HalveRows1(top, bottom, out, width)
                                              : 0;
            // The scalar loop writes through out, so it must first step over the texels already
            // made.
            out += size_t(x) * bytesPerTexel;
            for (; x < width; ++x) {
                const size_t at = size_t(2 * x) * bytesPerTexel;
                for (uint32_t c = 0; c < bytesPerTexel; ++c) {
                    // Adding 2 before the division rounds to nearest, halves up: 1, 2, 2 and 2 sum
                    // to 7, and 9 / 4 gives 2.
                    const uint32_t sum = uint32_t(top[at + c]) + top[at + bytesPerTexel + c] +
                                         bottom[at + c] + bottom[at + bytesPerTexel + c];
                    *out++ = uint8_t((sum + 2) / 4);
                }
            }
        }
        return;
    }
    // The taps depend only on the column or the row, so they are worked out once per axis and
    // reused for all texels.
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
                // One operand is made float before the subtraction, and the result mixes left and
                // right within the row. With 10, 20 and weight 0.75 it is 17.5; the two rows are
                // then mixed by wy in the same way.
                const float upper = top[left + c] + (float(top[right + c]) - top[left + c]) * wx;
                const float lower = bottom[left + c] + (float(bottom[right + c]) - bottom[left + c]) * wx;
                const float value = upper + (lower - upper) * wy;
                *out++ = uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
            }
        }
    }
}

}  // namespace plat
