// Tests of the view's cull: boxes in and out of a perspective and an orthographic view, placed by
// moved, scaled, turned and mirrored world matrices, and billboards, whose turn the draw makes.
#include "render/cViewCull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/cModel.h"

namespace {

// A model whose vertices are the corners of the box low .. high.
struct cBoxModel : cModel {
    cBoxModel(const cVector& low, const cVector& high) {
        SetUsedVertexCount(8, true);
        for (int i = 0; i < 8; ++i) {
            const float p[3] = {i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z};
            std::memcpy(GetVertexData() + i * GetStride(), p, sizeof p);
        }
    }
};

cMatrix Placed(float x, float y, float z, float scale = 1.0f, float turnY = 0.0f) {
    cMatrix m;
    m.m[0] = m.m[5] = m.m[10] = scale;
    m.RotateY(turnY);
    m.SetTranslation(cVector(x, y, z));
    return m;
}

TEST(cViewCullTest, BoxesInsideBeyondEachPlaneStraddlingAndBehind) {
    // The camera at the origin looking along +z, 60 degrees high, 4:3, depth 1 to 100: at z 10 the
    // view reaches 5.77 up and down and 7.70 to the sides.
    cMatrix perspective;
    ASSERT_TRUE(perspective.SetPerspective(1.0471976f, 4.0f / 3.0f, 1.0f, 100.0f));
    cMatrix ortho;  // x -10 .. 10, y -10 .. 10, z -50 .. 50
    ortho.SetOrtho(-10.0f, 10.0f, -10.0f, 10.0f, 50.0f, -50.0f);
    cMatrix mirror = Placed(-12.0f, 0.0f, 10.0f);
    mirror.m[0] = -3.0f;  // x -15 .. -9
    const cVector unit(1.0f, 1.0f, 1.0f);
    const struct {
        const char* what;
        const cMatrix* projection;
        cVector low, high;
        cMatrix world;
        bool outside;
    } cases[] = {
        {"inside", &perspective, -unit, unit, Placed(0, 0, 10), false},
        {"beyond the left plane", &perspective, -unit, unit, Placed(-20, 0, 10), true},
        {"beyond the right plane", &perspective, -unit, unit, Placed(20, 0, 10), true},
        {"beyond the top plane", &perspective, -unit, unit, Placed(0, 15, 10), true},
        {"beyond the bottom plane", &perspective, -unit, unit, Placed(0, -15, 10), true},
        {"beyond the far plane", &perspective, -unit, unit, Placed(0, 0, 102), true},
        {"before the near plane", &perspective, -unit * 0.4f, unit * 0.4f, Placed(0, 0, 0.5f), true},
        {"behind the camera", &perspective, -unit, unit, Placed(0, 0, -10), true},
        {"straddling the left plane", &perspective, -unit, unit, Placed(-8.5f, 0, 10), false},
        {"straddling the far plane", &perspective, -unit, unit, Placed(0, 0, 100.5f), false},
        {"straddling the near plane", &perspective, -unit, unit, Placed(0, 0, 1.5f), false},
        {"around the camera", &perspective, -unit, unit, Placed(0, 0, 0), false},
        {"just left of the view, scaled up into it", &perspective, -unit, unit, Placed(-12, 0, 10, 5.0f),
         false},
        {"straddling the left plane, scaled down out of it", &perspective, -unit, unit,
         Placed(-9, 0, 10, 0.5f), true},
        {"a rod behind the camera", &perspective, cVector(-10, -0.1f, -0.1f), cVector(10, 0.1f, 0.1f),
         Placed(0, 0, -5), true},
        {"the rod turned to reach past the camera", &perspective, cVector(-10, -0.1f, -0.1f),
         cVector(10, 0.1f, 0.1f), Placed(0, 0, -5, 1.0f, 1.5707964f), false},
        {"mirrored, still left of the view", &perspective, -unit, unit, mirror, true},
        {"an offset box placed back into the view", &perspective, unit * 40.0f, unit * 41.0f,
         Placed(-40.5f, -40.5f, -30), false},
        {"orthographic, inside", &ortho, -unit, unit, Placed(9.5f, -9.5f, 49.5f), false},
        {"orthographic, beyond a side", &ortho, -unit, unit, Placed(11.5f, 0, 10), true},
        {"orthographic, beyond the depth", &ortho, -unit, unit, Placed(0, 0, 51.5f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cViewCull cull;
        cBoxModel model(c.low, c.high);
        model.SetWorldMatrix(c.world);
        EXPECT_FALSE(cull.IsOutside(model));  // no view yet
        cull.SetView(cMatrix(), *c.projection);
        EXPECT_EQ(cull.IsOutside(model), c.outside);
        // The same through a view that moves and turns the camera, with the box moved along.
        cMatrix camera = Placed(3.0f, -2.0f, 7.0f, 1.0f, 0.6f);
        cMatrix view;
        view.Invert(camera);
        cMatrix world;
        world.Multiply(c.world, camera);
        model.SetWorldMatrix(world);
        cull.SetView(view, *c.projection);
        EXPECT_EQ(cull.IsOutside(model), c.outside);
    }
}

// A billboard's world matrix holds its place; the draw writes its turn (the inverse view's) over
// the rest, so neither the turn nor the scale the matrix holds counts, only what any turn reaches.
TEST(cViewCullTest, BillboardsAreTestedByASphereThatFitsEveryTurn) {
    cMatrix projection;
    ASSERT_TRUE(projection.SetPerspective(1.0471976f, 4.0f / 3.0f, 1.0f, 100.0f));
    const cVector unit(1.0f, 1.0f, 1.0f);
    const struct {
        const char* what;
        cVector low, high;
        cMatrix world;
        bool outside;
    } cases[] = {
        {"inside", -unit, unit, Placed(0, 0, 10), false},
        {"far to the left", -unit, unit, Placed(-30, 0, 10), true},
        {"far to the left, its matrix scaled up", -unit, unit, Placed(-30, 0, 10, 100.0f), true},
        {"offset from its place, which a turn swings into the view", cVector(3, -1, -1), cVector(5, 1, 1),
         Placed(-13, 0, 10), false},
        {"behind the camera", -unit, unit, Placed(0, 0, -10), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cViewCull cull;
        cull.SetView(cMatrix(), projection);
        cBoxModel model(c.low, c.high);
        model.SetBillboard(true);
        model.SetWorldMatrix(c.world);
        EXPECT_EQ(cull.IsOutside(model), c.outside);
    }
}

TEST(cViewCullTest, NothingIsCulledWithoutKnownBoundsOrWithAProjectionThatIsNotFinite) {
    cMatrix projection;
    ASSERT_TRUE(projection.SetPerspective(1.0471976f, 4.0f / 3.0f, 1.0f, 100.0f));
    cViewCull cull;
    cull.SetView(cMatrix(), projection);
    cModel empty;
    empty.SetWorldMatrix(Placed(-30, 0, 10));
    EXPECT_FALSE(cull.IsOutside(empty));
    cBoxModel model(-cVector(1, 1, 1), cVector(1, 1, 1));
    model.SetWorldMatrix(Placed(-30, 0, 10));
    ASSERT_TRUE(cull.IsOutside(model));
    projection.m[0] = std::nanf("");
    cull.SetView(cMatrix(), projection);
    EXPECT_FALSE(cull.IsOutside(model));
}

}  // namespace
