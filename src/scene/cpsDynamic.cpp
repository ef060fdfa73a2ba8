// cpsDynamic: ageing and motion of the particles.
#include "scene/cpsDynamic.h"

#include <cstring>

// Keeps a motion record beside each particle and advances the live ones: age first, then death,
// rotation and position. Both arrays share one index, so resizing, resetting and adding have to
// handle the two together. Update passes over dead slots, which AddParticle fills again through
// FindFreeParticle.
cpsDynamic::cpsDynamic() : templateMotion{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f} {}

void cpsDynamic::SetParticleCount(int n) {
    // The cast keeps the low 16 bits, so 65537 asks for one motion record.
    const int count = static_cast<int>(static_cast<uint16_t>(n));
    const int old = motions.GetCount();
    motions.SetCount(count);
    for (int i = old; i < count; ++i) {
        // Records gained by growing start at zero. When the count shrinks, the loop does not run.
        std::memset(static_cast<void*>(&motions[i]), 0, sizeof(cMotion));
    }
    cParticleSystem::SetParticleCount(n);
}

void cpsDynamic::ResetParticles(int first, int end) {
    // The range is half open and cut to the records that exist, so first may be negative and end
    // may lie past the array.
    const int last = end < motions.GetCount() ? end : motions.GetCount();
    for (int i = first < 0 ? 0 : first; i < last; ++i) {
        cMotion& m = motions[i];
        m.spin = 0.0f;
        m.vx = m.vy = m.vz = 0.0f;
    }
    cParticleSystem::ResetParticles(first, end);
}

cpsDynamic::cMotion* cpsDynamic::AddParticle(const cParticle& particle, const cMotion& motion) {
    const int slot = FindFreeParticle();
    if (slot < 0) {
        return nullptr;
    }
    particles[slot] = particle;
    // Set after the copy, which brings along whatever flag the source particle had.
    particles[slot].alive = 1;
    motions[slot] = motion;
    return &motions[slot];
}

void cpsDynamic::Update(float dt) {
    if (!IsVisible()) {
        return;  // a hidden system stands still: nothing of it shows (the rain between showers)
    }
    const int n = particles.GetCount() < motions.GetCount() ? particles.GetCount() : motions.GetCount();
    for (int i = 0; i < n; ++i) {
        cParticle& p = particles[i];
        if (!p.alive) {
            continue;
        }
        cMotion& m = motions[i];
        m.age += dt;
        // A particle whose age equals its lifetime still lives. Once past it, the particle dies
        // without moving in this step.
        if (m.lifetime > 0.0f && m.lifetime < m.age) {
            p.alive = 0;
            continue;
        }
        if (m.spin != 0.0f) {
            p.rotation += m.spin * dt;
        }
        if (m.vx != 0.0f || m.vy != 0.0f || m.vz != 0.0f) {
            p.x += m.vx * dt;
            p.y += m.vy * dt;
            p.z += m.vz * dt;
        }
    }
    Invalidate();
    cModel::Update(dt);
}
