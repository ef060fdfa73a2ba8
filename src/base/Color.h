// Color: arithmetic on 32-bit 0xAARRGGBB colours with 8-bit channels: blending, greying, brightening
// and fading for widgets, models and texts.
#pragma once

#include <cstdint>

// The colours that more than one part of the program names.
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t CLEAR_WHITE = 0x00FFFFFFu;  // white at alpha 0: where fades in start and fades out end
constexpr uint32_t CLEAR_BLACK = 0x00000000u;
constexpr uint32_t FAINT_WHITE = 0x0EFFFFFFu;  // nearly transparent: carried props and jars not in use
// The pale gradient of texts, top and bottom colour: the HUD's opaque, at alpha 0 for its fades, and
// the menus' at alpha 0xCF.
constexpr uint32_t HUD_PALE_TOP = 0xFFFFFFC0u;
constexpr uint32_t HUD_PALE_BOTTOM = 0xFFFFC080u;
constexpr uint32_t HUD_CLEAR_PALE_TOP = 0x00FFFFC0u;
constexpr uint32_t HUD_CLEAR_PALE_BOTTOM = 0x00FFC080u;
constexpr uint32_t MENU_PALE_TOP = 0xCFFFFFC0u;
constexpr uint32_t MENU_PALE_BOTTOM = 0xCFFFC080u;

namespace ColorDetail {

inline uint32_t Channel(uint32_t color, int shift) {
    return (color >> shift) & 0xFFu;
}

inline uint32_t ClampChannel(int64_t value) {
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace ColorDetail

// Each channel (alpha included) = (from x (255 - w) + to x w) >> 8 with w = trunc (t x 255) and t
// clamped to [0, 1] (a NaN counts as 0). Note that t = 0 gives 254 for a channel of 255.
inline uint32_t LerpColor(uint32_t from, uint32_t to, float t) {
    if (!(t > 0.0f)) {
        t = 0.0f;
    }
    if (t > 1.0f) {
        t = 1.0f;
    }
    const uint32_t w = static_cast<uint32_t>(t * 255.0f);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c =
            (ColorDetail::Channel(from, shift) * (255 - w) + ColorDetail::Channel(to, shift) * w) >> 8;
        result |= c << shift;
    }
    return result;
}

// Pulls red, green and blue three quarters of the way to their average; alpha stays.
inline uint32_t DesaturateColor(uint32_t color) {
    const uint32_t r = ColorDetail::Channel(color, 16);
    const uint32_t g = ColorDetail::Channel(color, 8);
    const uint32_t b = ColorDetail::Channel(color, 0);
    const uint32_t avg = (r + g + b) / 3;
    const uint32_t grey = 192 * avg;
    return (color & 0xFF000000u) | (((63 * r + grey) >> 8) << 16) | (((63 * g + grey) >> 8) << 8) |
           ((63 * b + grey) >> 8);
}

// The colour with its alpha replaced, alpha clamped to 0 .. 255.
inline uint32_t SetColorAlpha(uint32_t color, int32_t alpha) {
    return (ColorDetail::ClampChannel(alpha) << 24) | (color & 0x00FFFFFFu);
}

// Adds amount to red, green and blue, each clamped to 0 .. 255; alpha stays.
inline uint32_t BrightenColor(uint32_t color, int32_t amount) {
    uint32_t result = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // Widened so that amounts near the int32 limits cannot overflow.
        const int64_t sum = static_cast<int64_t>(ColorDetail::Channel(color, shift)) + amount;
        result |= ColorDetail::ClampChannel(sum) << shift;
    }
    return result;
}
