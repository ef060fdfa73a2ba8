// Tests of the effectors: targets, rate-driven emission and bursts, the point emitter's spreads,
// lifetimes and frame ranges, and the force field.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "scene/cpeField.h"
#include "scene/cpeSimplePointEmitter.h"
#include "scene/cpsDynamic.h"

namespace {

// Adds the flags up directly, which works because a live particle holds exactly 1 and a dead one
// 0.
int AliveCount(cParticleSystem& system) {
    int n = 0;
    for (int i = 0; i < system.GetParticleCount(); ++i) {
        n += system.GetParticles()[i].alive;
    }
    return n;
}

// Counts what Emit is asked for.
class CountingEmitter : public cpeEmitter {
public:
    // Adds no particle and ignores the system. One entry is stored per call, so the size of the
    // list also reveals calls that asked for nothing.
    void Emit(cParticleSystem*, int count) override { emitted.push_back(count); }
    std::vector<int> emitted;
};

TEST(cParticleEffectorTest, NullTargetsAreIgnoredAndClearingEmptiesTheList) {
    cpsDynamic a;
    cpeField field;
    field.AddSystem(nullptr);
    field.AddSystem(&a);
    field.AddSystem(&a);
    // The null was dropped, but the same system added twice is held twice: the list does not look
    // for duplicates.
    EXPECT_EQ(field.GetSystemCount(), 2);
    field.ClearSystems();
    EXPECT_EQ(field.GetSystemCount(), 0);
}

TEST(cpeEmitterTest, RateEmissionCarriesTheFractionOver) {
    cpsDynamic system;
    CountingEmitter emitter;
    emitter.AddSystem(&system);
    emitter.SetRate(25.0f);
    for (int frame = 0; frame < 3; ++frame) {
        // 25 per second over 0.016 s is 0.4 particles a frame. The accumulator runs 0.4, 0.8, 1.2;
        // the third frame emits one whole particle and keeps 0.2.
        emitter.Update(0.016f);
    }
    ASSERT_EQ(emitter.emitted.size(), 1u);  // nothing in the first two frames
    EXPECT_EQ(emitter.emitted[0], 1);
    EXPECT_NEAR(emitter.GetAccumulator(), 0.2f, 1e-5f);
}

TEST(cpeEmitterTest, BurstEmitsIntoEveryTargetAndNothingForCountsBelowOne) {
    cpsDynamic a;
    cpsDynamic b;
    // Sixteen slots leave room for the burst of five, so no live particle is overwritten and the
    // counts are exact.
    a.SetParticleCount(16);
    b.SetParticleCount(16);
    cpeSimplePointEmitter emitter;
    emitter.AddSystem(&a);
    emitter.AddSystem(&b);
    for (int count : {0, -3}) {
        emitter.Burst(count);
    }
    EXPECT_EQ(AliveCount(a), 0);
    emitter.Burst(5);
    // Each target receives the full five; the burst is not shared out between them.
    EXPECT_EQ(AliveCount(a), 5);
    EXPECT_EQ(AliveCount(b), 5);

    // A system without particles takes none.
    cpsDynamic empty;
    emitter.Emit(&empty, 3);
    EXPECT_EQ(empty.GetParticleCount(), 0);
}

TEST(cpeSimplePointEmitterTest, SpreadsStayInTheirShapes) {
    struct Case {
        int mode;
        bool exact;  // on the circle
        bool flat;   // in the X-Y plane
    };
    // Mode 2 puts the points on the circle, mode 1 anywhere inside it, and mode 0 spreads them in
    // depth as well.
    for (const Case& c : {Case{2, true, true}, Case{1, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.mode);
        cpsDynamic system;
        system.SetParticleCount(64);
        cpeSimplePointEmitter emitter;
        emitter.SetSource(cVector(1.0f, 2.0f, 3.0f), 10.0f);
        emitter.sourceMode = c.mode;
        // The same mode shapes the velocity spread, with radius 2 around the mean (0, 0, -5). That
        // is why the checks below add 5 to vz before taking the length.
        emitter.SetVelocity(cVector(0.0f, 0.0f, -5.0f), 2.0f, c.mode);
        emitter.Emit(&system, 64);
        bool offPlane = false;
        for (int i = 0; i < 64; ++i) {
            const cParticle& p = system.GetParticles()[i];
            const cpsDynamic::cMotion& m = system.GetMotions()[i];
            const float distance =
                std::sqrt((p.x - 1) * (p.x - 1) + (p.y - 2) * (p.y - 2) + (p.z - 3) * (p.z - 3));
            if (c.exact) {
                ASSERT_NEAR(distance, 10.0f, 1e-4f);
            } else {
                ASSERT_LE(distance, 10.0f + 1e-4f);
            }
            const float speed = std::sqrt(m.vx * m.vx + m.vy * m.vy + (m.vz + 5) * (m.vz + 5));
            ASSERT_LE(speed, 2.0f + 1e-5f);
            if (c.flat) {
                // An exact comparison is right here: a flat spread adds nothing along z, so the
                // source's value arrives unrounded.
                ASSERT_EQ(p.z, 3.0f);
                ASSERT_EQ(m.vz, -5.0f);
            }
            offPlane = offPlane || std::fabs(p.z - 3.0f) > 0.1f;
        }
        // Works both ways. A flat mode must have no particle off the plane, and the solid one
        // needs at least one of its 64 more than 0.1 away, or it would be flat as well.
        EXPECT_EQ(offPlane, !c.flat);
    }
}

TEST(cpeSimplePointEmitterTest, ParticlesTakeTheEmittersColourSizeAndALifetimeInTheUpperHalf) {
    cpsDynamic system;
    system.SetParticleCount(100);
    system.SetLifetime(4.0f);
    cpeSimplePointEmitter emitter;
    emitter.SetColor(0x80112233u);
    emitter.size = 3.0f;
    emitter.Emit(&system, 100);
    // Both start values lie outside the possible range of 2 to 4, so the first particle replaces
    // them.
    float shortest = 10.0f;
    float longest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        const float l = system.GetMotions()[i].lifetime;
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
        EXPECT_EQ(system.GetParticles()[i].ownColor, 0x80112233u);
        EXPECT_EQ(system.GetParticles()[i].size, 3.0f);
        EXPECT_EQ(system.GetParticles()[i].alive, 1);
    }
    EXPECT_GE(shortest, 2.0f);
    EXPECT_LT(longest, 4.0f);
    // With a range of 2 to 4, a hundred draws should come within 0.2 of either end. A constant or
    // a narrower spread would pass the two bounds above but fail here.
    EXPECT_LT(shortest, 2.2f);
    EXPECT_GT(longest, 3.8f);
}

TEST(cpeSimplePointEmitterTest, FrameRangesYieldUpToOnePastTheMaximum) {
    struct Case {
        int min, max;
        std::set<int> frames;
    };
    // The number of frames is maximum - minimum + 2: 0 to 3 gives five, 2 to 1 gives one. For 3 to
    // 1 it is zero and for 7 to 1 it is -4, and then the minimum is used alone.
    const Case cases[] = {
        {0, 3, {0, 1, 2, 3, 4}},
        {-1, -1, {-1}},  // no range: the template's frame
        {2, 1, {2}},     // maximum + 1 = minimum
        {3, 1, {3}},     // minimum = maximum + 2: no division by zero
        {7, 1, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max);
        cpsDynamic system;
        system.SetParticleCount(200);
        cpeSimplePointEmitter emitter;
        emitter.frameMin = c.min;
        emitter.frameMax = c.max;
        emitter.Emit(&system, 200);
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            seen.insert(system.GetParticles()[i].frame);
        }
        // Comparing whole sets asks for two things: no frame outside the list, and each listed one
        // drawn at least once in 200 tries.
        EXPECT_EQ(seen, c.frames);
    }
    cpeSimplePointEmitter emitter;
    emitter.SetFrameRange0To3();
    EXPECT_EQ(emitter.frameMin, 0);
    EXPECT_EQ(emitter.frameMax, 3);
}

TEST(cpeFieldTest, AcceleratesLiveParticlesAndPullsTowardsTheTarget) {
    cpsDynamic system;
    system.SetParticleCount(2);
    // Fills the first of the two slots. The other stays dead and shows that the field passes over
    // it.
    system.AddParticle(system.GetTemplate(), system.GetTemplateMotion());
    cpeField field;
    EXPECT_EQ(field.acceleration.z, 15.0f);
    EXPECT_EQ(field.rate, 0.5f);
    field.SetAcceleration(cVector(0.0f, 0.0f, 18.0f));
    field.SetTarget(cVector(), 0.25f);
    field.AddSystem(&system);
    field.Update(0.01f);
    // The acceleration comes first: 18 * 0.01 = 0.18. The pull then works on the new velocity and
    // takes 0.01 * 0.25 * 0.18 = 0.00045 off again, leaving 0.17955. In the other order nothing
    // would be taken off.
    EXPECT_NEAR(system.GetMotions()[0].vz, 0.18f - 0.01f * 0.25f * 0.18f, 1e-7f);
    EXPECT_EQ(system.GetMotions()[1].vz, 0.0f);  // dead
    EXPECT_EQ(system.GetMotions()[0].vx, 0.0f);
}

}  // namespace
