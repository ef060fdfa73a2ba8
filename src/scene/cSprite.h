// cSprite: a textured quad with a frame atlas, centred on the origin or anchored at it; y grows
// down in screen space and up in the world.
#pragma once

#include <cstdint>

#include "render/cModel.h"

class cSprite : public cModel {
public:
    cSprite();

    void Build() override;
    void SetSize(float w, float h) {
        width = w;
        height = h;
        dirty = true;
    }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    void SetColor(uint32_t c);
    uint32_t GetColor() const { return color; }
    void SetFrame(int n) {
        frame = n;
        dirty = true;
    }
    void SetFramesPerRow(int n) { framesPerRow = n; }
    void SetTextureRect(float l, float t, float r, float b) {
        texLeft = l;
        texTop = t;
        texRight = r;
        texBottom = b;
        dirty = true;
    }
    void SetEdgeOffsets(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetAnchored(bool value) { anchored = value; }
    float GetTextureTop() const { return texTop; }
    float GetEdgeTop() const { return top; }

private:
    float width;
    float height;
    uint32_t color;
    int frame;  // -1: the texture rectangle alone
    int framesPerRow;
    bool anchored;
    float texLeft, texTop, texRight, texBottom;
    float left, top, right, bottom;  // edge offsets in units of the size
};
