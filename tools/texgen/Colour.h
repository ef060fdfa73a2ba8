// Colour: an ARGB colour of the art palette with the few mixes the textures need.
#pragma once

#include <cstdint>

// Holds a colour as four doubles, normally 0 .. 1, and builds new shades by value, leaving the
// source colour as it was. Nothing is clamped, so an amount or alpha out of range gives channels
// out of range. The palette constants below are unpacked through Argb, and the drawing code
// derives its highlights and shadows from them.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;

    // The top byte is alpha: 0xFFE0A030 gives r = 224 / 255 = 0.878 and a = 1, while a literal
    // written without it, 0xE0A030, would be fully transparent.
    static Colour Argb(uint32_t argb) {
        return {((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                ((argb >> 24) & 255) / 255.0};
    }
    Colour WithAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Towards white (amount > 0) or black (amount < 0).
    Colour Lighter(double amount) const {
        // A channel of 0.5 becomes 0.6 at 0.2 and 0.45 at -0.1; alpha stays, and amounts within -1
        // .. 1 keep the channels in range.
        if (amount >= 0) {
            return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
        }
        return {r * (1 + amount), g * (1 + amount), b * (1 + amount), a};
    }
    // Alpha is mixed too; t = 0 gives this colour, t = 1 the other.
    Colour Mix(const Colour& other, double t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
    }
};

// The art palette (ARGB).
namespace art {
inline const Colour HONEY = Colour::Argb(0xFFE0A030);
inline const Colour AMBER = Colour::Argb(0xFFC07810);
inline const Colour BEE_DARK = Colour::Argb(0xFF3A2E28);
inline const Colour CREAM = Colour::Argb(0xFFE8DCB8);
inline const Colour LEAF = Colour::Argb(0xFF5DA832);
inline const Colour DEEP_LEAF = Colour::Argb(0xFF2E7D32);
inline const Colour GRASS = Colour::Argb(0xFF7FB24A);
inline const Colour SOIL = Colour::Argb(0xFF6B4A2B);
inline const Colour WOOD = Colour::Argb(0xFFA0683A);
inline const Colour WATER = Colour::Argb(0xFF3FA7D6);
inline const Colour STONE = Colour::Argb(0xFF9A9A94);
inline const Colour METAL = Colour::Argb(0xFFB0B8C0);
inline const Colour ALERT = Colour::Argb(0xFFD64545);
inline const Colour GOOD = Colour::Argb(0xFF4CAF50);
inline const Colour WHITE = Colour::Argb(0xFFFFFFFF);
inline const Colour CACTUS_BLOOM = Colour::Argb(0xFFE070A0);
// Species 0 to 8: daisy, marigold, bluebell, sunflower, poppy, lavender, cactus, rose, weed.
inline const Colour SPECIES[9] = {
    Colour::Argb(0xFFE6E6DC), Colour::Argb(0xFFE88420), Colour::Argb(0xFF5B7FD6),
    Colour::Argb(0xFFE6C430), Colour::Argb(0xFFD8453A), Colour::Argb(0xFFA07BD0),
    Colour::Argb(0xFF4E9A52), Colour::Argb(0xFFC0324B), Colour::Argb(0xFF8A8F3C)};
}  // namespace art
