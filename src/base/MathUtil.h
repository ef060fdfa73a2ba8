// MathUtil: scalar helpers of the math kit. Each applies the double-precision library function to a
// float and stores the result as float, so every caller rounds the same way.
#pragma once

#include <cmath>
#include <cstdint>

// The circle constants as floats (the nearest float to each), for every angle of the program.
constexpr float PI = 3.14159265358979323846f;
constexpr float TWO_PI = 6.28318530717958647692f;
constexpr float HALF_PI = 1.57079632679489661923f;

inline float Sqrt(float x) {
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

inline float Sin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

inline float Cos(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

// A float truncated toward zero; values beyond int32's range stop at its ends and NaN gives 0, so
// script arguments of any value convert without undefined behaviour.
inline int32_t TruncateToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
