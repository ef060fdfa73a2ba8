// cmatBlur: a material whose stage-0 texture shows a softened, slowly following copy of a small
// render target. A layer draws into the local texture "rt"; every frame the material reads it back
// into "input", blends it into its last result (1/32 of the difference per frame), blurs that 1-2-1
// across and down, and writes it into "output", the texture it shows. Materials update before the
// layers draw, so "rt" holds the previous frame's picture. All targets are stored top row first.
#pragma once

#include <cstdint>

#include "render/cMaterial.h"

class cmatBlur : public cMaterial {
public:
    static constexpr int SIZE = 128;  // texels a side of the blur and its three textures

    cmatBlur();
    ~cmatBlur() override;  // frees the history

    // Makes the local textures "rt" (render target), "input" (system memory) and "output" (normal,
    // on stage 0); call once the material carries its final name.
    void CreateTextures();
    void Update(float dt) override;
    // Only the read-back of "rt" into "input", then the base update.
    void CopyRenderTarget(float dt);

    // The share of the result the material adds (255: all of it). Below 255 "output" holds the result
    // times weight / 255, rounded, and the material adds it as it is (blend one, one): the weight a
    // drawn alpha would give, without a multiply per pixel.
    void SetWeight(uint8_t value);
    uint8_t GetWeight() const { return weight; }
    // Whether "output" is black throughout: the material's source blend is then zero, and a draw
    // with it adds nothing.
    bool IsDark() const { return dark; }

    const uint8_t* GetHistory() const { return history; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    // One frame on 32-bit pixels (blue, green, red, alpha): output = (31 x history + input) / 32 per
    // colour byte with alpha 255, then the horizontal and the vertical 1-2-1 passes, which leave the
    // border columns and rows unblurred across the border. Rows lie the pitches apart; the history
    // (width x height x 4 bytes, rows packed) ends holding the result.
    static void Filter(uint8_t* output, int outputPitch, const uint8_t* input, int inputPitch,
                       uint8_t* history, int width, int height);

private:
    // Reads "rt" back into "input"; false when either is missing.
    bool ReadBack(cTexture*& input, cTexture*& output);

    // The source blend of the glow as it is shown: zero while "output" is black.
    void SetDark(bool value);

    int32_t width;  // texels, set by CreateTextures
    int32_t height;
    uint8_t* history;   // width x height x 4 bytes, the last result; owned
    uint8_t* weighted;  // width x height x 4 bytes, the result times the weight; owned, null at 255
    uint8_t weight;     // 0 .. 255, see SetWeight
    bool dark;          // "output" is black throughout
};
