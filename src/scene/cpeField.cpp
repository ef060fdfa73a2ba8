// cpeField: velocity changes of the targets' live particles.
#include "scene/cpeField.h"

#include "scene/cpsDynamic.h"

// Changes the velocities of live particles in visible cpsDynamic targets and leaves their
// positions to the system's own update. Acceleration goes in first, then the pull moves the result
// a share of dt * rate towards the target velocity.
void cpeField::Update(float dt) {
    const cVector delta = acceleration * dt;
    const float pull = dt * rate;
    for (int s = 0; s < systems.GetCount(); ++s) {
        cpsDynamic* system = dynamic_cast<cpsDynamic*>(systems[s]);
        if (system == nullptr || !system->IsVisible()) {
            continue;  // a hidden system stands still
        }
        cArray<cParticle>& particles = system->GetParticles();
        cArray<cpsDynamic::cMotion>& motions = system->GetMotions();
        const int n = particles.GetCount() < motions.GetCount() ? particles.GetCount() : motions.GetCount();
        for (int i = 0; i < n; ++i) {
            if (!particles[i].alive) {
                continue;
            }
            cpsDynamic::cMotion& m = motions[i];
            m.vx += delta.x;
            m.vy += delta.y;
            m.vz += delta.z;
            if (rate != 0.0f) {
                // The pull sees the velocity just accelerated. With the defaults and dt = 0.1, a
                // resting particle gets vz = 1.5, and a pull of 0.05 towards 0 leaves 1.425.
                m.vx += pull * (target.x - m.vx);
                m.vy += pull * (target.y - m.vy);
                m.vz += pull * (target.z - m.vz);
            }
        }
    }
}
