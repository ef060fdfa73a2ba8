// Tests of the vector, quaternion and box records and of vectors transformed by matrices.
#include "base/MathUtil.h"
#include "base/cBox.h"
#include "base/cMatrix.h"
#include "base/cQuaternion.h"
#include "base/cVector.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The tolerance is absolute for each component, so larger expected values need a larger one.
void ExpectVectorNear(const cVector& actual, const cVector& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct NormalizeCase {
    cVector in;
    cVector expected;
};

// In float the square of 1e-30 is 0, which would pass for length 0 and leave the vector unchanged;
// the square of 4e30 is infinite and would reduce the result to 0.
TEST(cVectorTest, Normalize) {
    const NormalizeCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},  // length 0 stays unchanged
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        // Squares that underflow or overflow in float must not spoil the length.
        {{1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{3e30f, 0.0f, 4e30f}, {0.6f, 0.0f, 0.8f}},
    };
    for (const NormalizeCase& c : cases) {
        cVector v = c.in;
        v.Normalize();
        ExpectVectorNear(v, c.expected);
    }
}

TEST(cVectorTest, LengthsAndDistances) {
    const cVector v(3.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    EXPECT_FLOAT_EQ(v.LengthSquared(), 25.0f);
    // The differences are 2, -2 and 2, so their squares add up to 12.
    EXPECT_FLOAT_EQ(v.DistanceSquared(cVector(1.0f, 2.0f, 2.0f)), 4.0f + 4.0f + 4.0f);
    EXPECT_FLOAT_EQ(cVector(3e30f, 0.0f, 4e30f).Length(), 5e30f);

    cVector w = v;
    // The length goes from 5 to 10, which doubles each component and keeps the direction.
    w.SetLength(10.0f);
    ExpectVectorNear(w, cVector(6.0f, 0.0f, 8.0f), 1e-5f);
}

TEST(cVectorTest, IsZeroCountsNegativeZero) {
    EXPECT_TRUE(cVector().IsZero());
    EXPECT_TRUE(cVector(-0.0f, 0.0f, -0.0f).IsZero());
    // 1e-38 lies below the smallest normal float but is not 0: IsZero applies no tolerance.
    EXPECT_FALSE(cVector(0.0f, 0.0f, 1e-38f).IsZero());
}

TEST(cVectorTest, DotAndCross) {
    const cVector x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    ExpectVectorNear(x.Cross(y), z);
    ExpectVectorNear(y.Cross(z), x);
    ExpectVectorNear(z.Cross(x), y);
    // The components are 2 * 6 - 3 * 5, 3 * 4 - 1 * 6 and 1 * 5 - 2 * 4. Swapping the operands
    // would change all three signs.
    ExpectVectorNear(cVector(1.0f, 2.0f, 3.0f).Cross(cVector(4.0f, 5.0f, 6.0f)), cVector(-3.0f, 6.0f, -3.0f));
    EXPECT_FLOAT_EQ(cVector(1.0f, 2.0f, 3.0f).Dot(cVector(4.0f, -5.0f, 6.0f)), 12.0f);
}

TEST(cVectorTest, TimesMatrixIsARowVectorWithTranslation) {
    cMatrix m;
    for (int i = 0; i < 16; ++i) {
        // Sixteen different values make a wrong index or a transposed read show up in the sums.
        m.m[i] = static_cast<float>(i + 1);
    }
    // x' = x m0 + y m4 + z m8 + m12, ...; elements 3, 7, 11 and 15 are not read.
    const cVector v(1.0f, 2.0f, 3.0f);
    ExpectVectorNear(v * m, cVector(1 + 10 + 27 + 13, 2 + 12 + 30 + 14, 3 + 14 + 33 + 15));
    cVector w = v;
    w.Transform(m);
    ExpectVectorNear(w, v * m);

    // The pointer's direction: (0, -1, 0) turned about Z by -60 degrees.
    cMatrix r;
    // RotateZ puts (-sin, cos, 0) in row 1, and the vector (0, -1, 0) picks that row negated:
    // (sin, -cos, 0), which at -60 degrees is (-0.866, -0.5, 0).
    r.RotateZ(-1.0471976f);
    cVector d(0.0f, -1.0f, 0.0f);
    d.Transform(r);
    ExpectVectorNear(d, cVector(-0.8660254f, -0.5f, 0.0f));
}

TEST(cVectorTest, TimesRotation) {
    // The result is 1 * row 0 + 2 * row 1 + 3 * row 2. The last row has length 2, so z becomes 6;
    // the product does not normalize rows.
    const cMatrix3 r(cVector(0.0f, 1.0f, 0.0f), cVector(-1.0f, 0.0f, 0.0f), cVector(0.0f, 0.0f, 2.0f));
    ExpectVectorNear(cVector(1.0f, 2.0f, 3.0f) * r, cVector(-2.0f, 1.0f, 6.0f));
}

struct QuaternionCase {
    cQuaternion q;
    cVector rows[3];
};

// The initializers give w first, then x, y and z. For (0, 0, 0, 3) the scale is 2 / 9, so the
// first two diagonal elements are 1 - 9 * 2 / 9 = -1: a half turn about Z.
TEST(cQuaternionTest, ToMatrix) {
    const float h = 0.70710678f;  // sin and cos of 45 degrees
    const QuaternionCase cases[] = {
        // Not of unit length: scaled by 2 / |q|^2.
        {{2.0f, 0.0f, 0.0f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        {{0.0f, 0.0f, 0.0f, 3.0f}, {{-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        // 90 degrees about X, Y and Z turn the axes as RotateX, RotateY and RotateZ do.
        {{h, h, 0.0f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}}},
        {{h, 0.0f, h, 0.0f}, {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}},
        {{h, 0.0f, 0.0f, h}, {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
    };
    for (const QuaternionCase& c : cases) {
        const cMatrix3 r = c.q.ToMatrix();
        for (int i = 0; i < 3; ++i) {
            ExpectVectorNear(r.GetRow(i), c.rows[i]);
        }
    }
}

TEST(cQuaternionTest, FromAxisAngleMatchesTheMatrixRotations) {
    const float angle = 0.7f;
    struct Axis {
        cVector axis;
        void (cMatrix::*rotate)(float);
    };
    const Axis axes[] = {{{1.0f, 0.0f, 0.0f}, &cMatrix::RotateX},
                         {{0.0f, 1.0f, 0.0f}, &cMatrix::RotateY},
                         {{0.0f, 0.0f, 1.0f}, &cMatrix::RotateZ}};
    for (const Axis& a : axes) {
        const cQuaternion q = cQuaternion::FromAxisAngle(a.axis, angle);
        // A quaternion holds the cosine of half the angle, here 0.7 / 2.
        EXPECT_FLOAT_EQ(q.w, Cos(0.35f));
        // Starts as the identity, so after one turn it holds that rotation alone.
        cMatrix expected;
        (expected.*a.rotate)(angle);
        const cMatrix3 r = q.ToMatrix();
        for (int i = 0; i < 3; ++i) {
            ExpectVectorNear(r.GetRow(i), expected.GetRow(i));
        }
    }
}

TEST(cBoxTest, SizesAndCorners) {
    // A default box has both corners at the origin.
    const cBox empty;
    ExpectVectorNear(empty.GetMin(), cVector());
    ExpectVectorNear(empty.GetMax(), cVector());
    // The sizes are maximum minus minimum: 4 - (-1) = 5, 7 - 2 = 5 and 4.5 - 3 = 1.5.
    const cBox box(cVector(-1.0f, 2.0f, 3.0f), cVector(4.0f, 7.0f, 4.5f));
    EXPECT_FLOAT_EQ(box.GetWidth(), 5.0f);
    EXPECT_FLOAT_EQ(box.GetHeight(), 5.0f);
    EXPECT_FLOAT_EQ(box.GetDepth(), 1.5f);
    ExpectVectorNear(box.GetMax(), cVector(4.0f, 7.0f, 4.5f));
}

TEST(cBoxTest, TouchingBoxesIntersectSeparatedOnesDoNot) {
    const cBox unit(cVector(0.0f, 0.0f, 0.0f), cVector(1.0f, 1.0f, 1.0f));
    const cVector axes[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const cVector& axis : axes) {
        for (float sign : {1.0f, -1.0f}) {
            // A shift by exactly 1 leaves one shared face: along +X the ranges are 0 to 1 and 1 to
            // 2. Bounds are inclusive, so this counts as an intersection, while the shift by 1.001
            // below leaves a gap of about 0.001.
            const cVector touch = axis * sign;
            const cVector apart = axis * (sign * 1.001f);
            const cBox touching(unit.GetMin() + touch, unit.GetMax() + touch);
            const cBox separated(unit.GetMin() + apart, unit.GetMax() + apart);
            EXPECT_TRUE(cBox::Intersects(unit, touching));
            // Both argument orders are tested because each one exercises the other side of the
            // comparisons.
            EXPECT_TRUE(cBox::Intersects(touching, unit));
            EXPECT_TRUE(cBox::IsDisjoint(unit, separated));
            EXPECT_TRUE(cBox::IsDisjoint(separated, unit));
            EXPECT_FALSE(cBox::Intersects(unit, separated));
        }
    }
    // A box wholly inside another intersects it although no faces meet.
    const cBox inside(cVector(0.25f, 0.25f, 0.25f), cVector(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(cBox::Intersects(unit, inside));
    EXPECT_TRUE(cBox::Intersects(inside, unit));
}

// A plain cast of a value outside the int32_t range, or of NaN, is undefined in C++, so these
// cases need handling before the cast. 2147483648 is 2^31, one above INT32_MAX, whereas -2^31 is
// INT32_MIN itself and fits.
TEST(TruncateToInt, TowardZeroHeldAtTheEndsNaNIsZero) {
    struct Case {
        float value;
        int32_t expected;
    };
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {1e10f, INT32_MAX},
        {-1e10f, INT32_MIN},
        {2147483648.0f, INT32_MAX},
        {-2147483648.0f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
    }
}

}  // namespace
