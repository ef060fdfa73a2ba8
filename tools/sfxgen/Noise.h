// Noise: seeded white noise for the synthesiser, the same numbers for the same seed on every run.
#pragma once

#include <cstdint>

class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}

    // The next value, uniform in [-1, 1).
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state;  // xorshift32, never 0
};
