// Golden pictures: a rendered PNG against the committed one. A pixel matches when each channel is
// within 2; at most 0.1 % of the pixels may miss. A failure leaves a difference picture (misses in
// red) beside the actual one; a match deletes the actual picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "render/StbImage.h"

namespace golden {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

inline bool Load(const std::string& path, Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t* pixels = StbImageLoad(file, &picture.width, &picture.height);
    std::fclose(file);
    if (pixels == nullptr) {
        return false;
    }
    picture.rgba.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 4);
    StbImageFree(pixels);
    return true;
}

// actualPath is "<folder>/<name>.png"; the difference goes to "<folder>/<name>-difference.png".
inline ::testing::AssertionResult Matches(const std::string& actualPath, const std::string& goldenPath) {
    Picture golden;
    Picture actual;
    if (!Load(goldenPath, golden)) {
        return ::testing::AssertionFailure()
               << "no golden picture " << goldenPath << "; the actual one is " << actualPath;
    }
    if (!Load(actualPath, actual)) {
        return ::testing::AssertionFailure() << "no actual picture " << actualPath;
    }
    if (actual.width != golden.width || actual.height != golden.height) {
        return ::testing::AssertionFailure() << actual.width << " x " << actual.height << " against "
                                             << golden.width << " x " << golden.height;
    }
    std::vector<uint8_t> difference(actual.rgba.size(), 0);
    size_t misses = 0;
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        bool miss = false;
        for (size_t c = 0; c < 4; ++c) {
            miss = miss || std::abs(int(actual.rgba[i + c]) - int(golden.rgba[i + c])) > 2;
        }
        difference[i] = miss ? 255 : golden.rgba[i] / 4;
        difference[i + 1] = miss ? 0 : golden.rgba[i + 1] / 4;
        difference[i + 2] = miss ? 0 : golden.rgba[i + 2] / 4;
        difference[i + 3] = 255;
        misses += miss ? 1 : 0;
    }
    const size_t pixels = actual.rgba.size() / 4;
    if (misses * 1000 > pixels) {
        const std::string stem = actualPath.substr(0, actualPath.size() - 4);
        WritePng(stem + "-difference.png", actual.width, actual.height, difference);
        return ::testing::AssertionFailure()
               << misses << " of " << pixels << " pixels differ; see " << stem << "-difference.png";
    }
    std::remove(actualPath.c_str());
    return ::testing::AssertionSuccess();
}

}  // namespace golden
