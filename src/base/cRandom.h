// cRandom: the linear congruential generator whose single seed word lives inside its owner. Every
// draw first steps seed = seed x 69069 + 1 (modulo 2^32) and then reads the new seed.
#pragma once

#include <cmath>
#include <cstdint>

class cRandom {
public:
    static constexpr uint32_t MULTIPLIER = 69069;
    static constexpr uint32_t INCREMENT = 1;

    constexpr explicit cRandom(uint32_t s = 0) : seed(s) {}

    void SetSeed(uint32_t s) { seed = s; }
    uint32_t GetSeed() const { return seed; }

    // Steps the generator and returns the new seed.
    uint32_t Step() {
        seed = seed * MULTIPLIER + INCREMENT;
        return seed;
    }

    // A float from a towards b, never b itself: a + (b - a) x seed / 2^32.
    float FloatRange(float a, float b) {
        const double r = Step() / 4294967296.0;
        return Short(a + (static_cast<double>(b) - a) * r, a, b);
    }
    // A float in [0, x): x x seed / 2^32.
    float Float(float x) { return FloatRange(0.0f, x); }
    // lo + seed mod (hi - lo + 1), counted unsigned; lo = hi gives lo without stepping.
    int32_t IntRange(int32_t lo, int32_t hi) {
        if (lo == hi) {
            return lo;
        }
        const uint32_t count = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
        const uint32_t s = Step();
        // A count of 0 is the whole 32-bit range.
        const uint32_t offset = count == 0 ? s : s % count;
        return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
    }
    // (seed >> 1) mod n, counted unsigned; n = 0 gives 0 (the seed still steps).
    int32_t Int(int32_t n) {
        const uint32_t s = Step() >> 1;
        if (n == 0) {
            return 0;
        }
        return static_cast<int32_t>(s % static_cast<uint32_t>(n));
    }

private:
    // The double result stored as float, kept off the end value b that rounding could reach.
    static float Short(double value, float a, float b) {
        const float f = static_cast<float>(value);
        if (f == b && a != b) {
            return std::nextafter(b, a);
        }
        return f;
    }

    uint32_t seed;  // the whole state; owners may save and restore it
};

static_assert(sizeof(cRandom) == 4);
