// cpsGrains: grains placed at random in the box, wrapped back into it and walked at random.
#include "scene/cpsGrains.h"

#include <cmath>

namespace {

// Brings v into [lo, hi] by whole extents. An axis without a positive extent, or a coordinate that
// is not finite, is left alone: it could never be brought in.
float Wrap(float v, float lo, float hi) {
    const float extent = hi - lo;
    if (!(extent > 0.0f) || !std::isfinite(v) || !std::isfinite(extent)) {
        return v;
    }
    // Far outside, one step could be lost in the rounding: go there by the remainder first.
    if (v > hi + 16.0f * extent || v < lo - 16.0f * extent) {
        v = lo + std::fmod(v - lo, extent);
        if (v < lo) {
            v += extent;
        }
        return v;
    }
    while (v > hi) {
        v -= extent;
    }
    while (v < lo) {
        v += extent;
    }
    return v;
}

}  // namespace

cpsGrains::cpsGrains() : maxAlpha(128.0f) {
    SetBox(cBox(cVector(-70.0f, -180.0f, -60.0f), cVector(100.0f, 100.0f, 10.0f)));
    worldSpace = 1;
}

void cpsGrains::ResetParticles(int first, int end) {
    const int last = end < motions.GetCount() ? end : motions.GetCount();
    const cBox& b = worldBox;
    for (int i = first < 0 ? 0 : first; i < last && i < particles.GetCount(); ++i) {
        cParticle& p = particles[i];
        p = templateParticle;
        p.z = b.minZ + (b.maxZ - b.minZ) * Draw();
        p.y = b.minY + (b.maxY - b.minY) * Draw();
        p.x = b.minX + (b.maxX - b.minX) * Draw();
        p.width = p.height = 6.0f + 9.0f * Draw();
        p.alive = 1;
        p.drawnColor = 0xCF788070u + ((random.Step() >> 1) & 63u);
        p.rotation = 0.0f;
        p.frame = static_cast<int8_t>((random.Step() >> 1) % 100u > 49u ? 3 : 2);
        cMotion& m = motions[i];
        m.spin = 0.0f;
        m.vy = 8.0f * Draw() - 4.0f;
        m.vx = 8.0f * Draw() - 4.0f;
        m.vz = 4.0f;
    }
    maxAlpha = 128.0f;
    Invalidate();
}

void cpsGrains::Update(float dt) {
    if (!IsVisible()) {
        return;  // between showers: the grains wait where they are
    }
    Invalidate();
    cpsDynamic::Update(dt);
    const cBox& b = worldBox;
    const float depth = b.maxZ - b.minZ;
    const int n = particles.GetCount() < motions.GetCount() ? particles.GetCount() : motions.GetCount();
    for (int i = 0; i < n; ++i) {
        cParticle& p = particles[i];
        if (!p.alive) {
            continue;
        }
        p.x = Wrap(p.x, b.minX, b.maxX);
        p.y = Wrap(p.y, b.minY, b.maxY);
        p.z = Wrap(p.z, b.minZ, b.maxZ);
        // Most opaque at minZ, the top: up is -Z.
        float alpha = depth > 0.0f ? maxAlpha * (1.0f - (p.z - b.minZ) / depth) : maxAlpha;
        if (!(alpha > 0.0f)) {
            alpha = 0.0f;
        } else if (alpha > 255.0f) {
            alpha = 255.0f;
        }
        p.drawnColor = static_cast<uint32_t>(alpha) << 24 | (p.drawnColor & 0x00FFFFFFu);
        cMotion& m = motions[i];
        m.vz += 0.8f * Draw() - 0.4f;
        m.vy += 0.8f * Draw() - 0.4f;
        m.vx += 0.8f * Draw() - 0.4f;
    }
}
