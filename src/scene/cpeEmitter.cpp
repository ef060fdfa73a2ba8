// cpeEmitter: rate-driven emission and bursts.
#include "scene/cpeEmitter.h"

// Turns a rate into whole particles: the accumulator gathers rate * dt, each target gets its whole
// part, and the fraction waits. At 10 per second, a first dt of 0.25 emits 2 and keeps 0.5.
void cpeEmitter::Update(float dt) {
    accumulator += rate * dt;
    const float whole = accumulator;
    if (!(whole >= 1.0f)) {
        return;
    }
    // The limit is the largest float below 2^31, so the cast to int cannot overflow.
    const int n = whole < 2147483520.0f ? static_cast<int>(whole) : 2147483520;
    for (int i = 0; i < systems.GetCount(); ++i) {
        Emit(systems[i], n);
    }
    accumulator -= static_cast<float>(n);
}

void cpeEmitter::Burst(int count) {
    for (int i = 0; i < systems.GetCount(); ++i) {
        Emit(systems[i], count);
    }
}
