// Tests of the particle systems: slots and their reset, the quads, facing, world space, motion,
// the flow curves and fades, and the grains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scene/ParticleFixture.h"
#include "scene/cGizmos.h"
#include "scene/cpeField.h"
#include "scene/cpsDynamic.h"
#include "scene/cpsFlow.h"
#include "scene/cpsGrains.h"

namespace {

cParticle Alive(float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    // The values go by position, so a change in the order of the fields of cParticle changes their
    // meaning here. The own colour is 0, which stands for none, the drawn colour is white, the
    // sizes are 1, and frame -1 selects no cell.
    cParticle p{1, x, y, z, 0u, 0xFFFFFFFFu, 1.0f, 1.0f, 1.0f, 0.0f, -1};
    return p;
}

TEST(cParticleSystemTest, SetParticleCountReservesInStepsAndResetsOnlyTheNewRecords) {
    struct Case {
        int first;   // count set before, -1 none
        int second;  // count set then
        int count;
        int capacityRecords;
    };
    // The capacity grows in steps of sixteen records: 20 needs 32, 150 needs 160. The count is
    // kept to sixteen bits, so 70000 becomes 70000 - 65536 = 4464, which is already a multiple of
    // sixteen.
    const Case cases[] = {{-1, 0, 0, 0}, {-1, 20, 20, 32}, {100, 150, 150, 160}, {-1, 70000, 4464, 4464}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        cParticleSystem system;
        int old = 0;
        if (c.first >= 0) {
            system.SetParticleCount(c.first);
            old = c.first;
            for (int i = 0; i < old; ++i) {
                // Gives the old records values that a reset would wipe out, so the loop below can
                // tell kept records from fresh ones.
                system.GetParticles()[i] = Alive(1.0f, 2.0f, 3.0f);
            }
        }
        system.SetParticleCount(c.second);
        EXPECT_EQ(system.GetParticleCount(), c.count);
        // The capacity is in bytes, hence the record size on the other side.
        EXPECT_EQ(system.GetParticles().GetCapacity(),
                  c.capacityRecords * static_cast<int>(sizeof(cParticle)));
        for (int i = 0; i < c.count; ++i) {
            const cParticle& p = system.GetParticles()[i];
            if (i < old) {
                ASSERT_EQ(p.alive, 1) << i;
                ASSERT_EQ(p.x, 1.0f) << i;
            } else {
                ASSERT_EQ(p.alive, 0) << i;
                ASSERT_EQ(p.frame, -1) << i;
                ASSERT_EQ(p.drawnColor, 0u) << i;
                ASSERT_EQ(p.width, 0.0f) << i;
            }
        }
    }
}

TEST(cParticleSystemTest, FindFreeParticleTakesTheNextDeadSlotOrOverwritesInTurn) {
    cParticleSystem system;
    system.SetParticleCount(10);
    for (int i = 0; i < 10; ++i) {
        system.GetParticles()[i] = Alive();
    }
    system.Build();  // counts the live ones
    ASSERT_EQ(system.GetLiveCount(), 10);
    // With all ten alive there is no free slot, and the cursor simply moves on. It starts at 0 and
    // steps before it answers, so slot 1 comes first and slot 0 last.
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
        EXPECT_EQ(system.FindFreeParticle(), expected);
    }
    // With room left the search skips the alive ones from the cursor.
    system.GetParticles()[3].alive = 0;
    system.GetParticles()[7].alive = 0;
    // The search relies on the live count of the last build. Without this call it would still take
    // the system for full and hand out slot 1, although that one is alive.
    system.Build();
    EXPECT_EQ(system.FindFreeParticle(), 3);
    // Fills the slot as a caller would. There is no build in between, so the count is still eight
    // and the search goes on to the next dead slot.
    system.GetParticles()[3].alive = 1;
    EXPECT_EQ(system.FindFreeParticle(), 7);
}

TEST(cParticleSystemTest, AnEmptySystemTakesNoParticle) {
    cpsDynamic system;
    EXPECT_EQ(system.FindFreeParticle(), -1);
    // Without slots there is no index to write to, so the caller gets null and must check for it.
    EXPECT_EQ(system.AddParticle(Alive(), system.GetTemplateMotion()), nullptr);
    EXPECT_EQ(system.GetParticleCount(), 0);
    system.Build();
    EXPECT_EQ(system.GetVertexCount(), 0);
}

TEST(cParticleSystemTest, CornersAreQuarterTurnsOfTheFirstSoEveryQuadIsSquare) {
    cParticleSystem system;
    system.SetParticleCount(1);
    cParticle p = Alive(10.0f, 20.0f, 0.0f);
    p.width = 2.0f;
    p.height = 1.0f;
    for (float rotation : {0.0f, 0.7f}) {
        SCOPED_TRACE(rotation);
        p.rotation = rotation;
        system.GetParticles()[0] = p;
        system.Build();
        ASSERT_EQ(system.GetVertexCount(), 4);
        ASSERT_EQ(system.GetIndexCount(0), 6);
        for (int i = 0; i < 4; ++i) {
            const QuadWriter::cVertex v = BuiltVertex(system, i);
            // The first corner is half the width and half the height away from the centre: the
            // root of 1 + 0.25, which is the root of 5 divided by 2. Turning keeps this distance,
            // so it holds for each corner and both rotations.
            EXPECT_NEAR(std::hypot(v.x - 10.0f, v.y - 20.0f), std::sqrt(5.0f) / 2.0f, 1e-5f);
            EXPECT_EQ(v.colour, 0xFFFFFFFFu);
        }
        // Vertices 0, 1, 3, 2 go round the square: neighbours are a side apart.
        const int ring[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) {
            const QuadWriter::cVertex a = BuiltVertex(system, ring[i]);
            const QuadWriter::cVertex b = BuiltVertex(system, ring[(i + 1) % 4]);
            // The side of a square is the root of 2 times the distance from centre to corner: the
            // root of 2 * 1.25 = 2.5. A true 2 by 1 rectangle would have sides of 2 and 1 instead.
            EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), std::sqrt(2.5f), 1e-5f);
        }
    }
    // The two triangles share the diagonal from vertex 1 to vertex 2 and run round the same way.
    const uint32_t expected[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(BuiltIndex(system, i), expected[i]);
    }
    // Unturned, the first corner is the top left.
    p.rotation = 0.0f;
    system.GetParticles()[0] = p;
    system.Build();
    // Half the width to the left, 10 - 1 = 9, and half the height up, 20 + 0.5 = 20.5.
    EXPECT_NEAR(BuiltVertex(system, 0).x, 9.0f, 1e-6f);
    EXPECT_NEAR(BuiltVertex(system, 0).y, 20.5f, 1e-6f);
}

TEST(cParticleSystemTest, DeadParticlesLeaveNoGapAndAShrinkingCloudDrawsOnlyItsLiveQuads) {
    cParticleSystem system;
    system.SetParticleCount(5);
    for (int i = 0; i < 5; ++i) {
        system.GetParticles()[i] = Alive(10.0f * static_cast<float>(i));
    }
    system.GetParticles()[1].alive = 0;
    system.GetParticles()[3].alive = 0;
    system.Build();
    // Three of the five are alive: 3 * 4 vertices and 3 * 6 indices. The dead slots 1 and 3 take
    // no room in either buffer.
    ASSERT_EQ(system.GetVertexCount(), 12);
    ASSERT_EQ(system.GetIndexCount(0), 18);
    EXPECT_EQ(system.GetLiveCount(), 3);
    // Quad k belongs to the k-th live particle, centred on it, and its indices name its own vertices.
    const float centres[3] = {0.0f, 20.0f, 40.0f};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        float sum = 0.0f;
        for (int corner = 0; corner < 4; ++corner) {
            sum += BuiltVertex(system, 4 * k + corner).x;
        }
        // The corners lie evenly round the centre, so their mean is the particle's x, whatever its
        // size.
        EXPECT_NEAR(sum / 4.0f, centres[k], 1e-5f);
        // The base follows the number of quads written so far, not the slot. Slot 4 is the third
        // live particle and starts at vertex 8.
        const uint32_t b = static_cast<uint32_t>(4 * k);
        const uint32_t expected[6] = {b, b + 1, b + 2, b + 3, b + 2, b + 1};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(BuiltIndex(system, 6 * k + i), expected[i]);
        }
    }
    system.GetParticles()[0].alive = 0;
    system.Build();
    EXPECT_EQ(system.GetVertexCount(), 8);
    EXPECT_EQ(system.GetIndexCount(0), 12);
    // Only the particles at 20 and 40 are left. Vertices 0 and 3 are opposite corners, so their x
    // values add up to twice the centre: 2 * 20.
    EXPECT_NEAR(BuiltVertex(system, 0).x + BuiltVertex(system, 3).x, 40.0f, 1e-5f);
}

TEST(cParticleSystemTest, TextureCellsComeFromTheSystemFrameOrTheParticleFrame) {
    struct Case {
        int systemFrame;
        int perRow;
        int8_t particleFrame;
        float u0, v0, u1, v1;
    };
    // A frame set on the particle goes before that of the system. The column is the frame modulo
    // the frames per row, the row is the quotient: frame 3 with 2 per row is column 1, row 1, from
    // 0.5 to 1. In the last case -3 per row counts as one, so frame 2 lies two whole textures
    // down, from 2 to 3.
    const Case cases[] = {
        {-1, 2, -1, 0.0f, 0.0f, 1.0f, 1.0f},  // the whole texture
        {0, 1, -1, 0.0f, 0.0f, 1.0f, 1.0f},   // one frame per row
        {0, 2, 3, 0.5f, 0.5f, 1.0f, 1.0f},    // bottom-right quarter
        {1, 2, -1, 0.5f, 0.0f, 1.0f, 0.5f},   // the system's frame
        {0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f},    // no frames per row counts as one
        {0, -3, 2, 0.0f, 2.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.systemFrame << " " << c.perRow << " " << int(c.particleFrame));
        cParticleSystem system;
        system.SetFrame(c.systemFrame);
        system.SetFramesPerRow(c.perRow);
        system.SetParticleCount(1);
        cParticle p = Alive();
        p.frame = c.particleFrame;
        system.GetParticles()[0] = p;
        system.Build();
        const QuadWriter::cVertex v0 = BuiltVertex(system, 0);
        const QuadWriter::cVertex v1 = BuiltVertex(system, 1);
        const QuadWriter::cVertex v2 = BuiltVertex(system, 2);
        const QuadWriter::cVertex v3 = BuiltVertex(system, 3);
        // The corners run left to right, then top to bottom: vertices 0 and 1 share the upper v,
        // vertices 0 and 2 the left u.
        EXPECT_FLOAT_EQ(v0.u, c.u0);
        EXPECT_FLOAT_EQ(v0.v, c.v0);
        EXPECT_FLOAT_EQ(v1.u, c.u1);
        EXPECT_FLOAT_EQ(v1.v, c.v0);
        EXPECT_FLOAT_EQ(v2.u, c.u0);
        EXPECT_FLOAT_EQ(v2.v, c.v1);
        EXPECT_FLOAT_EQ(v3.u, c.u1);
        EXPECT_FLOAT_EQ(v3.v, c.v1);
    }
}

TEST(cParticleSystemTest, FacingAxesFromVectorsAndFromTheCamera) {
    cParticleSystem system;
    EXPECT_EQ(system.GetNormal().z, 1.0f);
    EXPECT_EQ(system.GetUp().y, 1.0f);
    EXPECT_EQ(system.GetRight().x, 1.0f);

    // An up leaning towards the normal is made perpendicular.
    system.SetFacing(cVector(0.0f, 0.0f, 2.0f), cVector(0.0f, 1.0f, 1.0f));
    EXPECT_NEAR(system.GetUp().y, 1.0f, 1e-6f);
    EXPECT_NEAR(system.GetUp().z, 0.0f, 1e-6f);

    cMatrix camera;
    camera.RotateZ(0.5f);
    // The facing axes are directions, so this offset must not show up in any of them.
    camera.SetTranslation(cVector(100.0f, 50.0f, 7.0f));
    system.SetViewMatrix(camera);
    // The inverse of a rotation is its transpose: the rows are the camera's columns.
    EXPECT_NEAR(system.GetRight().x, camera.m[0], 1e-6f);
    EXPECT_NEAR(system.GetRight().y, camera.m[4], 1e-6f);
    EXPECT_NEAR(system.GetUp().x, camera.m[1], 1e-6f);
    EXPECT_NEAR(system.GetNormal().z, 1.0f, 1e-6f);
}

TEST(cParticleSystemTest, WorldSpaceMovesTheWorldBoxAndKeepsPositionsInTheWorld) {
    cParticleSystem system;
    system.SetBox(cBox(cVector(-1.0f, -2.0f, -3.0f), cVector(1.0f, 2.0f, 3.0f)));
    cMatrix parent;
    parent.SetTranslation(cVector(10.0f, 20.0f, 30.0f));
    system.SetWorldSpace(true);
    system.UpdateTransform(parent, false);
    // The box is still moved by the parent, -1 + 10 = 9 and 3 + 30 = 33, while the matrix below
    // stays without an offset. Positions already in world coordinates would otherwise be moved
    // twice.
    EXPECT_EQ(system.GetWorldBox().minX, 9.0f);
    EXPECT_EQ(system.GetWorldBox().maxZ, 33.0f);
    EXPECT_EQ(system.GetWorldMatrix().m[12], 0.0f);

    system.SetWorldSpace(false);
    system.UpdateTransform(parent, false);
    EXPECT_EQ(system.GetWorldMatrix().m[12], 10.0f);
}

TEST(cpsDynamicTest, ParticlesMoveSpinAgeAndDieAfterTheirLifetime) {
    cpsDynamic system;
    system.SetParticleCount(3);
    // In order: spin, the velocity along x, y and z, age, lifetime. The different numbers make a
    // mix-up of two fields show in the checks after the first step.
    const cpsDynamic::cMotion mortal{2.0f, 1.0f, -2.0f, 4.0f, 0.0f, 0.15f};
    const cpsDynamic::cMotion forever{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_NE(system.AddParticle(Alive(), mortal), nullptr);
    ASSERT_NE(system.AddParticle(Alive(5.0f), forever), nullptr);
    system.Update(0.1f);
    const cParticle& p = system.GetParticles()[0];
    EXPECT_EQ(p.alive, 1);
    EXPECT_NEAR(p.x, 0.1f, 1e-6f);
    EXPECT_NEAR(p.y, -0.2f, 1e-6f);
    EXPECT_NEAR(p.z, 0.4f, 1e-6f);
    EXPECT_NEAR(p.rotation, 0.2f, 1e-6f);
    EXPECT_TRUE(system.IsDirty());
    // The age goes from 0.1 to 0.2 and passes the lifetime of 0.15. Age is checked before the
    // move, so x stays at the 0.1 of the first step.
    system.Update(0.1f);
    EXPECT_EQ(system.GetParticles()[0].alive, 0);
    EXPECT_NEAR(system.GetParticles()[0].x, 0.1f, 1e-6f);  // a dying particle does not move
    for (int i = 0; i < 100; ++i) {
        system.Update(1.0f);
    }
    EXPECT_EQ(system.GetParticles()[1].alive, 1);  // lifetime 0 never dies of age
}

TEST(cpsFlowTest, FadesInAndOutAndFollowsItsCurves) {
    struct Case {
        float age;
        float lifetime;
        uint32_t alpha;
        float size;
    };
    // Own colour 0x80FFFFFF: alpha 128. Fade-in 0.5, fade-out 1.
    const Case cases[] = {
        {0.25f, 2.0f, 64, 1.25f},
        {1.5f, 2.0f, 64, 3.0f},
        {1.0f, 2.0f, 128, 2.0f},
        {0.0f, 2.0f, 0, 1.0f},
        {2.0f, 2.0f, 0, 4.0f},
        // Lives until killed: the curves' start, faded in only.
        {0.25f, 0.0f, 64, 1.0f},
        {30.0f, 0.0f, 128, 1.0f},
        {30.0f, -1.0f, 128, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << " " << c.lifetime);
        cpsFlow system;
        system.SetParticleCount(1);
        cParticle p = Alive();
        p.ownColor = 0x80FFFFFFu;
        system.AddParticle(p, cpsDynamic::cMotion{0.0f, 0.0f, 0.0f, 0.0f, c.age, c.lifetime});
        // A step of zero time works out colour and size without adding to the age set above.
        system.Update(0.0f);
        const cParticle& q = system.GetParticles()[0];
        EXPECT_EQ(q.drawnColor >> 24, c.alpha);
        EXPECT_EQ(q.drawnColor & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_FLOAT_EQ(q.width, c.size);
        EXPECT_FLOAT_EQ(q.height, c.size);
    }
}

TEST(cpsFlowTest, WithoutItsOwnColourAParticleTakesTheGradient) {
    cpsFlow system;
    EXPECT_TRUE(system.IsWorldSpace());
    EXPECT_EQ(system.GetTemplateMotion().lifetime, 2.0f);
    system.SetParticleCount(1);
    // Age 1 of 2 is past the fade-in of 0.5 and just at the start of the fade-out, so the
    // gradient's colour at 0.5 arrives unfaded and can be compared exactly.
    system.AddParticle(Alive(), cpsDynamic::cMotion{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f});
    system.Update(0.0f);
    EXPECT_EQ(system.GetParticles()[0].drawnColor, system.gradient.GetColor(0.5f));
}

// The grains' draws, stepped independently of the system.
struct Draws {
    uint32_t seed = cParticleSystem::INITIAL_SEED;
    // The new seed is the draw itself. The unsigned product wraps at 32 bits, which is part of the
    // sequence.
    uint32_t Raw() { return seed = seed * 69069u + 1u; }
    // Divides in double by two to the power of 32 and narrows only the result, since a float could
    // not hold all 32 bits of the draw.
    float Next() { return static_cast<float>(Raw() / 4294967296.0); }
};

TEST(cpsGrainsTest, TheFirstGrainsOfTheSeedLieWhereTheDrawsPutThem) {
    cpsGrains grains;
    grains.SetParticleCount(3);
    // One sequence serves all three grains, eight draws for each. A draw added, left out or moved
    // in the system changes every value after it.
    Draws d;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const cParticle& p = grains.GetParticles()[i];
        const cpsDynamic::cMotion& m = grains.GetMotions()[i];
        // The order of these checks is the order of the draws: z, y, x, size, colour, frame, vy,
        // vx. The test macros evaluate an argument once, so each check takes exactly one number.
        EXPECT_FLOAT_EQ(p.z, -60.0f + 70.0f * d.Next());
        EXPECT_FLOAT_EQ(p.y, -180.0f + 280.0f * d.Next());
        EXPECT_FLOAT_EQ(p.x, -70.0f + 170.0f * d.Next());
        // Drawn once and kept, because width and height share one number. A second draw here would
        // put the rest out of step.
        const float size = 6.0f + 9.0f * d.Next();
        EXPECT_FLOAT_EQ(p.width, size);
        EXPECT_FLOAT_EQ(p.height, size);
        // Adds 0 to 63 to the lowest byte only: 0x70 + 63 = 0xAF, so nothing carries over into
        // green.
        EXPECT_EQ(p.drawnColor, 0xCF788070u + ((d.Raw() >> 1) & 63u));
        // The remainder runs from 0 to 99, and values from 50 up give frame 3, which splits the
        // grains in halves.
        EXPECT_EQ(p.frame, (d.Raw() >> 1) % 100u > 49u ? 3 : 2);
        EXPECT_EQ(p.alive, 1);
        EXPECT_FLOAT_EQ(m.vy, 8.0f * d.Next() - 4.0f);
        EXPECT_FLOAT_EQ(m.vx, 8.0f * d.Next() - 4.0f);
        EXPECT_EQ(m.vz, 4.0f);
    }
    EXPECT_EQ(grains.GetMaxAlpha(), 128.0f);
}

TEST(cpsGrainsTest, GrainsWrapBackInAtTheSameDistanceAndFadeWithHeight) {
    struct Case {
        float x, z;
        float wrappedX, wrappedZ;
        uint32_t alpha;
    };
    // Box x -70 .. 100, z -60 .. 10; alpha 128 at the top (min z).
    const Case cases[] = {
        {105.0f, -60.0f, -65.0f, -60.0f, 128},
        {-75.0f, 15.0f, 95.0f, -55.0f, 118},
        {0.0f, 10.0f, 0.0f, 10.0f, 0},
        {100.0f + 170.0f * 40.0f + 5.0f, -25.0f, -65.0f, -25.0f, 64},  // far away: by the remainder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        cpsGrains grains;
        grains.SetParticleCount(1);
        cParticle& p = grains.GetParticles()[0];
        p.x = c.x;
        p.z = c.z;
        cpsDynamic::cMotion& m = grains.GetMotions()[0];
        // With no velocity the grain stays at the x and z set above, and a vx other than zero
        // afterwards can only come from the random walk.
        m.vx = m.vy = m.vz = 0.0f;
        grains.Update(0.0f);
        EXPECT_NEAR(p.x, c.wrappedX, 1e-3f);
        EXPECT_NEAR(p.z, c.wrappedZ, 1e-4f);
        EXPECT_EQ(p.drawnColor >> 24, c.alpha);
        EXPECT_NE(m.vx, 0.0f);  // the random walk
    }
}

TEST(cpsGrainsTest, AnAxisWithoutExtentOrACoordinateThatIsNotFiniteIsNotWrapped) {
    cpsGrains grains;
    // The y axis runs from 5 down to -5 and the z axis has no length, so neither gives a width to
    // wrap by; only x does.
    grains.SetBox(cBox(cVector(0.0f, 5.0f, 0.0f), cVector(10.0f, -5.0f, 0.0f)));
    grains.SetParticleCount(2);
    cParticle& p = grains.GetParticles()[0];
    p.y = 50.0f;
    p.z = 3.0f;
    // Comparisons with a value that is not a number are false, and infinity less a width is still
    // infinity. Wrapping by repeated steps could not bring such coordinates into the box.
    grains.GetParticles()[1].x = std::nanf("");
    grains.GetParticles()[1].y = INFINITY;
    for (int i = 0; i < 2; ++i) {
        grains.GetMotions()[i] = cpsDynamic::cMotion{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
    grains.Update(0.0f);  // returns
    EXPECT_EQ(p.y, 50.0f);
    EXPECT_EQ(p.z, 3.0f);
    // The fade divides by the height of the box. With a height of zero it is left out, and the
    // grain keeps the full alpha of 128.
    EXPECT_EQ(p.drawnColor >> 24, 128u);
    EXPECT_TRUE(std::isnan(grains.GetParticles()[1].x));
}

// Between showers the hidden rain costs nothing: neither its update nor its field moves a grain, and
// no geometry is built; shown again, the grains drift from where they waited and fade as before.
TEST(cpsGrainsTest, HiddenGrainsStandStillUntilShown) {
    cpsGrains grains;
    grains.SetParticleCount(50);
    cpeField field;
    field.AddSystem(&grains);
    grains.SetVisible(false);
    // Copies the records by value before the steps, so the comparison is against the old state and
    // not the live buffer.
    const std::vector<cParticle> particles(grains.GetParticles().GetData(),
                                           grains.GetParticles().GetData() + 50);
    const cpsDynamic::cMotion motion = grains.GetMotions()[7];
    for (int step = 0; step < 5; ++step) {
        field.Update(0.1f);
        grains.Update(0.1f);
        grains.UpdateTransform(cMatrix(), true);
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(std::memcmp(&grains.GetParticles()[i], &particles[i], sizeof(cParticle)), 0) << i;
    }
    EXPECT_EQ(grains.GetMotions()[7].vz, motion.vz);
    // The live count is set by a build, so zero after five transform updates shows that none took
    // place, although there are fifty live grains.
    EXPECT_EQ(grains.GetLiveCount(), 0);  // never built
    grains.SetVisible(true);
    grains.SetMaxAlpha(10.0f);
    // The field goes first, so the velocity it adds already counts in the move of the update after
    // it.
    field.Update(0.1f);
    grains.Update(0.1f);
    grains.UpdateTransform(cMatrix(), true);
    EXPECT_NE(grains.GetMotions()[7].vz, motion.vz);
    EXPECT_NE(grains.GetParticles()[7].z, particles[7].z);
    // The fade scales the new maximum with height, so no grain may exceed 10. A higher value would
    // mean that the colour from before the change was still in use.
    EXPECT_LE(grains.GetParticles()[7].drawnColor >> 24, 10u);
    EXPECT_EQ(grains.GetLiveCount(), 50);
}

TEST(cGizmosTest, SpinModesHoldOrTurnTheParticles) {
    cGizmos gizmos;
    gizmos.SetParticleCount(2);
    gizmos.GetParticles()[0] = Alive();
    gizmos.GetParticles()[0].rotation = 1.0f;
    gizmos.GetParticles()[1] = Alive();
    gizmos.GetGizmos()[1].spinMode = 1;
    gizmos.Update(0.25f);
    // Mode 0 does not just stop the spin: it sets the rotation of 1 set above back to 0.
    EXPECT_EQ(gizmos.GetParticles()[0].rotation, 0.0f);
    // In mode 1 a quarter of a second gives a quarter turn, half of pi.
    EXPECT_NEAR(gizmos.GetParticles()[1].rotation, 3.14159265f / 2.0f, 1e-6f);
}

TEST(cParticleSystemTest, PastSixteenThousandParticlesTheIndicesAreThirtyTwoBits) {
    struct Case {
        int count;
        int format;
    };
    // 16384 particles have 65536 vertices, whose last index, 65535, just fits into sixteen bits.
    // 20000 particles reach index 79999 and need the wide format.
    for (const Case& c : {Case{16384, 0}, Case{20000, 1}}) {
        SCOPED_TRACE(c.count);
        cpsDynamic system;
        system.SetParticleCount(c.count);
        for (int i = 0; i < c.count; ++i) {
            system.GetParticles()[i] = Alive(static_cast<float>(i));
        }
        system.Build();
        EXPECT_EQ(system.GetIndexFormat(), c.format);
        ASSERT_EQ(system.GetIndexCount(0), 6 * c.count);
        // Two bytes per index in format 0, four in format 1.
        EXPECT_EQ(system.GetIndexBytesUsed(0), 6 * c.count * (c.format == 1 ? 4 : 2));
        uint32_t largest = 0;
        for (int i = 0; i < 6 * c.count; ++i) {
            largest = std::max(largest, BuiltIndex(system, i));
        }
        EXPECT_EQ(largest, static_cast<uint32_t>(4 * c.count - 1));
        // The fourth index of a quad names its last corner, so for the last quad it must be the
        // very last vertex. An index cut to sixteen bits would show here.
        EXPECT_EQ(BuiltIndex(system, 6 * (c.count - 1) + 3), static_cast<uint32_t>(4 * c.count - 1));
    }
}

}  // namespace
