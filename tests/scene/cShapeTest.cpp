// Tests of the shape tests: which pairs touch, the contact's fields, hand-over between the shapes,
// and degenerate lines.
#include <gtest/gtest.h>

#include "scene/PhysicsFixture.h"

namespace {

using cShapeTest = PhysicsFixture;

// Puts spheres, points, planes and lines at fixed places through the fixture's helpers, calls
// Collide and compares the returned contact with values worked out by hand. Unlike shapes are
// mostly asked from both sides, because the contact must name the same shape as a and the same as
// b whichever one was called. Depth is positive for an overlap, zero at a bare touch and negative
// for a gap. The last test turns to world boxes, which take up a changed radius only when Update
// runs.
TEST_F(cShapeTest, SpheresTouchUpToTheSumOfTheirRadii) {
    struct Case {
        float distance;
        bool hit;
        float depth;
    };
    // The spheres have radius 1, so depth is 2 - distance: 0.5 at 1.5, 0 at 2.0 and -0.5 at 2.5.
    // Zero still counts as a hit, and a miss still reports its gap.
    const Case cases[] = {{1.5f, true, 0.5f}, {2.0f, true, 0.0f}, {2.5f, false, -0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        cpSphere* a = Sphere(cVector(0, 0, 0));
        cpSphere* b = Sphere(cVector(c.distance, 0, 0));
        const cContact contact = a->Collide(b, true);
        EXPECT_EQ(contact.hit, c.hit);
        EXPECT_FLOAT_EQ(contact.depth, c.depth);
        // Between two shapes of one kind nothing is handed over: a is the shape called, b the
        // argument.
        EXPECT_EQ(contact.a, a);
        EXPECT_EQ(contact.b, b);
        EXPECT_EQ(contact.GetOther(a), b);
        EXPECT_EQ(contact.GetOther(b), a);
        if (c.hit) {
            EXPECT_VEC_NEAR(contact.normal, 1.0f, 0.0f, 0.0f, 1e-6f);
            // The contact point is the middle of the overlap. At distance 1.5 the surfaces lie at
            // x = 1 and x = 0.5, so the point is 1 - 0.25 = 0.75.
            EXPECT_VEC_NEAR(contact.point, 1.0f - c.depth * 0.5f, 0.0f, 0.0f, 1e-6f);
        }
    }
    // Concentric spheres: the zero normal stays zero.
    const cContact same = Sphere(cVector(1, 1, 1))->Collide(Sphere(cVector(1, 1, 1)), true);
    EXPECT_TRUE(same.hit);
    EXPECT_TRUE(same.normal.IsZero());
}

TEST_F(cShapeTest, ASphereAndAPointGiveTheSphereAsTester) {
    cpSphere* sphere = Sphere(cVector(0, 0, 0), 2.0f);
    cpPoint* point = Point(cVector(0, 1, 0));
    // The depth is the radius less the distance, 2 - 1 = 1, and the contact point lies half of
    // that inside the surface, at y = 1.5. The normal leads from sphere to point in both call
    // orders.
    for (const cContact& c : {sphere->Collide(point, true), point->Collide(sphere, true)}) {
        EXPECT_TRUE(c.hit);
        EXPECT_EQ(c.a, sphere);
        EXPECT_EQ(c.b, point);
        EXPECT_FLOAT_EQ(c.depth, 1.0f);
        EXPECT_VEC_NEAR(c.normal, 0.0f, 1.0f, 0.0f, 1e-6f);
        EXPECT_VEC_NEAR(c.point, 0.0f, 1.5f, 0.0f, 1e-6f);
    }
    EXPECT_FALSE(Point(cVector(0, 3, 0))->Collide(sphere, true).hit);
    // Neither side of a point pair knows it.
    EXPECT_FALSE(point->Collide(Point(cVector(0, 1, 0)), true).hit);
}

TEST_F(cShapeTest, PlanesTouchOnlyLines) {
    cpPlane* plane = Plane();
    cpSphere* sphere = Sphere(cVector(0, 0, 0), 5.0f);
    // This sphere is centred on the plane, so the miss comes from the pairing and not from its
    // place.
    EXPECT_FALSE(plane->Collide(sphere, true).hit);
    EXPECT_FALSE(sphere->Collide(plane, true).hit);
    EXPECT_FALSE(plane->Collide(Point(cVector()), true).hit);

    // The line ends short of the plane, yet counts as unbounded.
    cpLine* ray = Line(cVector(0, 0, -10), cVector(0, 0, -9));
    for (const cContact& c : {plane->Collide(ray, true), ray->Collide(plane, true)}) {
        EXPECT_TRUE(c.hit);
        EXPECT_EQ(c.a, plane);
        EXPECT_EQ(c.b, ray);
        EXPECT_VEC_NEAR(c.point, 0.0f, 0.0f, 0.0f, 1e-6f);
        // The normal faces back to the side the line starts from, here -z.
        EXPECT_VEC_NEAR(c.normal, 0.0f, 0.0f, -1.0f, 0.0f);
        EXPECT_EQ(c.depth, 0.0f);
    }
    EXPECT_FALSE(plane->Collide(Line(cVector(0, 0, -1), cVector(5, 3, -1)), true).hit);  // parallel
    // A line of no length has no direction: no contact, nothing non-finite.
    const cContact none = plane->Collide(Line(cVector(1, 1, -1), cVector(1, 1, -1)), true);
    // With start equal to end the direction is zero, and dividing by its share along the normal
    // would put infinities or NaN into the point.
    EXPECT_FALSE(none.hit);
    EXPECT_TRUE(Finite(none.point));
}

TEST_F(cShapeTest, SegmentsTestTheirClosestPointToTheSphere) {
    struct Case {
        cVector centre;
        bool hit;
        cVector closest;  // q
    };
    const cVector start(0, 0, 0);
    const cVector end(10, 0, 0);
    // The closest point is held within the segment, then compared with the radius of 1. A centre
    // at x = 10.8 is measured from the end at 10, a distance of 0.8 and a depth of 0.2; one at x =
    // -1.5 lies 1.5 from the start and misses by 0.5.
    const Case cases[] = {
        {cVector(5, 0.5f, 0), true, cVector(5, 0, 0)},  // beside the middle
        {cVector(-0.5f, 0, 0), true, start},            // behind the start
        {cVector(-1.5f, 0, 0), false, start},          {cVector(10.8f, 0, 0), true, end},  // beyond the end
        {cVector(5, 2, 0), false, cVector(5, 0, 0)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        cpLine* line = Line(start, end);
        cpSphere* sphere = Sphere(c.centre, 1.0f);
        for (const cContact& contact : {line->Collide(sphere, true), sphere->Collide(line, true)}) {
            EXPECT_EQ(contact.hit, c.hit);
            // The line is the tester in both call orders, on a miss as well.
            EXPECT_EQ(contact.a, line);
            EXPECT_FLOAT_EQ(contact.depth, 1.0f - (c.centre - c.closest).Length());
            if (c.hit) {
                cVector n = c.centre - c.closest;
                n.Normalize();
                // The point lies on the way from the closest point to the centre. In case 0 the
                // depth is 0.5, so it is 0.75 from the line, at (5, 0.75, 0).
                const cVector expected = c.closest + n * (1.0f - contact.depth * 0.5f);
                EXPECT_VEC_NEAR(contact.point, expected.x, expected.y, expected.z, 1e-5f);
            }
        }
    }
    // A segment of no length acts as the single point (1, 0, 0), 0.5 from the centre. Projecting
    // onto it without a guard would divide zero by zero.
    const cContact zero =
        Line(cVector(1, 0, 0), cVector(1, 0, 0))->Collide(Sphere(cVector(1.5f, 0, 0)), true);
    EXPECT_TRUE(zero.hit);
    EXPECT_TRUE(Finite(zero.point) && Finite(zero.normal));
}

TEST_F(cShapeTest, BoundsOfTheShapes) {
    cpSphere* sphere = Sphere(cVector(1, 2, 3), 2.0f);
    // The box is centre plus or minus radius on each axis: 1 - 2 = -1 and 3 + 2 = 5.
    EXPECT_FLOAT_EQ(sphere->GetWorldBox().minX, -1.0f);
    EXPECT_FLOAT_EQ(sphere->GetWorldBox().maxZ, 5.0f);
    sphere->SetRadius(3.0f);  // bounds follow at the next step
    EXPECT_FLOAT_EQ(sphere->GetWorldBox().maxZ, 5.0f);
    // A step of no time is enough to refresh the box, now 3 + 3 = 6.
    sphere->Update(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(sphere->GetWorldBox().maxZ, 6.0f);

    cpLine* line = Line(cVector(4, -1, 0), cVector(-2, 3, -5));
    // A line's radius is its whole length, not half of it: the ends differ by 6, 4 and 5.
    EXPECT_FLOAT_EQ(line->GetRadius(), std::sqrt(36.0f + 16.0f + 25.0f));
    // The ends are sorted per axis, so the smallest x comes from the end and the largest from the
    // start.
    EXPECT_FLOAT_EQ(line->GetWorldBox().minX, -2.0f);
    EXPECT_FLOAT_EQ(line->GetWorldBox().maxX, 4.0f);
    EXPECT_FLOAT_EQ(line->GetWorldBox().minZ, -5.0f);
    line->SetPosition(100, 100, 100);  // the box waits for the bounds, not the position
    line->Update(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(line->GetWorldBox().maxX, 4.0f);

    cpPlane* plane = Plane();
    EXPECT_TRUE(plane->IsGlobal());
    EXPECT_FALSE(plane->IsDynamic());
    EXPECT_FALSE(line->IsDynamic());
}

}  // namespace
