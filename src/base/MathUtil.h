// MathUtil: scalar helpers of the math kit. Each applies the double-precision library function to a
// float and stores the result as float, so every caller rounds the same way.
#pragma once

#include <cmath>

inline float Sqrt(float x) {
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

inline float Sin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

inline float Cos(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
