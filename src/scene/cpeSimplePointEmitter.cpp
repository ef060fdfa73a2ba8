// cpeSimplePointEmitter: the draws of each particle, in a fixed order.
#include "scene/cpeSimplePointEmitter.h"

#include "base/MathUtil.h"
#include "base/cMatrix.h"
#include "scene/cpsDynamic.h"

// Releases copies of a system's template particle with random offsets. Emit starts from the
// template, adds a Spread to source and velocity where one is set, draws a lifetime and perhaps a
// frame, then hands both records to AddParticle. The draws share one generator, so adding,
// dropping or moving one shifts the values that follow it.
cVector cpeSimplePointEmitter::Spread(float spread, int mode) {
    // The circle uses the full length and spends no draw on it. The other modes draw the length
    // evenly, which crowds the points towards the centre.
    const float length = mode == SPREAD_CIRCLE ? spread : spread * Draw();
    float a = 0.0f;
    if (mode == SPREAD_BALL) {
        a = PI * Draw() - PI / 2.0f;
    }
    const float b = 2.0f * PI * Draw() - PI;
    cMatrix turnZ;
    turnZ.RotateZ(b);
    cVector v = cVector(length, 0.0f, 0.0f) * turnZ;
    if (mode == SPREAD_BALL) {
        cMatrix turnY;
        turnY.RotateY(a);
        v = v * turnY;
    }
    return v;
}

void cpeSimplePointEmitter::Emit(cParticleSystem* system, int count) {
    cpsDynamic* target = dynamic_cast<cpsDynamic*>(system);
    // Leaves before the first draw, so a system without particles does not advance the random
    // sequence.
    if (target == nullptr || count < 1 || target->GetParticleCount() == 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        cParticle p = target->GetTemplate();
        cpsDynamic::cMotion m = target->GetTemplateMotion();
        cVector position = source;
        cVector speed = velocity;
        if (sourceSpread != 0.0f) {
            position += Spread(sourceSpread, sourceMode);
        }
        if (velocitySpread != 0.0f) {
            speed += Spread(velocitySpread, velocityMode);
        }
        const float lifetime = m.lifetime;
        // The result lies between half the template's lifetime and the whole: 2 gives 1 to 2. A
        // lifetime of 0 stays 0, which means the particle lives until killed.
        m.lifetime = lifetime / 2.0f + (lifetime - lifetime / 2.0f) * Draw();
        p.ownColor = colour;
        p.size = size;
        if (frameMin != -1 && frameMax != -1) {
            // maximum + 1 can come out, as the sheets expect. A range with no values (minimum two
            // or more past the maximum) gives the minimum rather than a division by zero.
            const int64_t span = static_cast<int64_t>(frameMax) - frameMin + 2;
            // The range 0 to 3 has a span of 5, so the remainder yields frames 0 to 4.
            if (frameMax + 1 == frameMin || span <= 0) {
                p.frame = static_cast<int8_t>(frameMin);
            } else {
                p.frame = static_cast<int8_t>(
                    frameMin + static_cast<int64_t>(random.Step() % static_cast<uint64_t>(span)));
            }
        }
        p.x = position.x;
        p.y = position.y;
        p.z = position.z;
        m.vx = speed.x;
        m.vy = speed.y;
        m.vz = speed.z;
        target->AddParticle(p, m);
    }
}
