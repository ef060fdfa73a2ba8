// cParticle: one particle of a particle system, built into one camera-facing quad.
#pragma once

#include <cstdint>

struct cParticle {
    uint8_t alive;        // 0 dead, 1 alive
    float x, y, z;        // world coordinates when the system is in world space
    uint32_t ownColor;    // ARGB; 0 = none (a flow system takes its gradient colour)
    uint32_t drawnColor;  // ARGB, the quad's vertex colour
    float width;          // factors of the size
    float height;
    float size;
    float rotation;  // radians about the view axis
    int8_t frame;    // frame of the texture sheet; -1 = the system's frame
};
