// cpsFlow: colour, size and fades by age.
#include "scene/cpsFlow.h"

// Styles each live particle by its age, then lets cpsDynamic age and move it, so the look belongs
// to the age before the step. The fraction of life passed picks colour and size, while the two
// fades run in seconds and scale alpha alone. The default size goes from 1 over 2 at half life to
// 4.
cpsFlow::cpsFlow() : fadeOut(1.0f), fadeIn(0.5f) {
    gradient.Clear();
    gradient.AddColor(0x7FFFFFFFu, 0.0f);
    gradient.AddColor(0x3F404040u, 1.0f);
    sizeCurve.Clear();
    sizeCurve.AddValue(0.0f, 1.0f);
    sizeCurve.AddValue(0.5f, 2.0f);
    sizeCurve.AddValue(1.0f, 4.0f);
    worldSpace = 1;
    templateMotion.lifetime = 2.0f;
}

void cpsFlow::Update(float dt) {
    const int n = particles.GetCount() < motions.GetCount() ? particles.GetCount() : motions.GetCount();
    for (int i = 0; i < n; ++i) {
        cParticle& p = particles[i];
        if (!p.alive) {
            continue;
        }
        const cMotion& m = motions[i];
        // A particle that lives until killed stays at the curves' start and never fades out.
        const bool mortal = m.lifetime > 0.0f;
        const float t = mortal ? m.age / m.lifetime : 0.0f;
        // A colour of its own replaces the gradient whole, alpha included.
        const uint32_t base = p.ownColor != 0 ? p.ownColor : gradient.GetColor(t);
        p.width = p.height = sizeCurve.GetValue(t);
        float fade = 1.0f;
        if (m.age < fadeIn) {
            fade = m.age / fadeIn;
        }
        if (mortal) {
            const float left = m.lifetime - m.age;
            // The smaller fade wins where both apply. With a lifetime of 2 and a fadeOut of 1, age
            // 1.5 leaves 0.5 and so a fade of 0.5.
            if (left < fadeOut) {
                const float b = left / fadeOut;
                fade = b < fade ? b : fade;
            }
        }
        // The negated test also turns NaN into 0, which keeps the alpha below within a byte.
        if (!(fade > 0.0f)) {
            fade = 0.0f;
        } else if (fade > 1.0f) {
            fade = 1.0f;
        }
        const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(base >> 24) * fade);
        p.drawnColor = alpha << 24 | (base & 0x00FFFFFFu);
    }
    cpsDynamic::Update(dt);
}
