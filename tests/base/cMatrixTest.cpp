// Tests of the 4 x 4 matrix: products, rotations and their order, look-at, projections and inverses.
#include "base/cMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr float HALF_PI = 1.5707963f;

// Fills the elements in storage order, row by row. The callers give all 16 values; with fewer, the
// rest would keep the identity that a new matrix holds.
cMatrix Rows(std::initializer_list<float> values) {
    cMatrix m;
    int i = 0;
    for (float v : values) {
        m.m[i++] = v;
    }
    return m;
}

// Tests prefill with 7 to see which elements a setter writes: one it skips still reads 7
// afterwards.
cMatrix Filled(float value) {
    cMatrix m;
    for (float& e : m.m) {
        e = value;
    }
    return m;
}

// A tolerance of 0 demands equal values, which the tests use for matrices that must be left
// untouched or merely copied.
void ExpectMatrixNear(const cMatrix& actual, const cMatrix& expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// Compares the rotation part only. Row i starts at element i * 4, and its fourth element is
// skipped.
void ExpectRows3(const cMatrix& m, const cVector& r0, const cVector& r1, const cVector& r2) {
    const cVector rows[] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.m[i * 4], rows[i].x, 1e-6f) << "row " << i;
        EXPECT_NEAR(m.m[i * 4 + 1], rows[i].y, 1e-6f) << "row " << i;
        EXPECT_NEAR(m.m[i * 4 + 2], rows[i].z, 1e-6f) << "row " << i;
    }
}

// A rotation about all three axes plus a translation.
cMatrix Rigid(float x, float y, float z, const cVector& position) {
    // Has to start as the identity: SetRotationEuler writes only the nine rotation elements, so
    // the last column 0, 0, 0, 1 comes from here.
    cMatrix m;
    m.SetRotationEuler(x, y, z);
    m.SetTranslation(position);
    return m;
}

struct LookAtCase {
    cVector direction;
    float roll;
    cVector rows[3];
};

// The normalized direction becomes row 1, so (0, 5, 0) gives the same result as (0, 1, 0). Row 2
// is the opposite of the second argument, made perpendicular to the direction, and row 0 is row 1
// x row 2. For direction X that is (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
TEST(cMatrixTest, SetLookAt) {
    const LookAtCase cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0.0f, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        {{0.0f, 5.0f, 0.0f}, 0.0f, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        {{1.0f, 0.0f, 0.0f}, 0.0f, {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        // Roll turns the result about the parent's Z by -roll.
        {{0.0f, 1.0f, 0.0f}, HALF_PI, {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        // Looking down at 45 degrees: the Z row tilts with the view.
        {{0.0f, 1.0f, 1.0f},
         0.0f,
         {{1.0f, 0.0f, 0.0f}, {0.0f, 0.70710678f, 0.70710678f}, {0.0f, -0.70710678f, 0.70710678f}}},
    };
    for (const LookAtCase& c : cases) {
        // Prefilled so that the checks below prove that the last column and the translation are
        // written as well, not left over.
        cMatrix m = Filled(7.0f);
        m.SetLookAt(c.direction, cVector(0.0f, 0.0f, -1.0f), c.roll);
        ExpectRows3(m, c.rows[0], c.rows[1], c.rows[2]);
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[7], 0.0f);
        EXPECT_EQ(m.m[11], 0.0f);
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[13], 0.0f);
        EXPECT_EQ(m.m[14], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
}

// The field of view is 60 degrees, so the vertical scale is 1 / tan (30 degrees) = 1.732, and the
// horizontal scale is that divided by the aspect ratio 1.6. Element 11 copies the view depth into
// w for the later divide.
TEST(cMatrixTest, SetPerspective) {
    cMatrix m = Filled(7.0f);
    ASSERT_TRUE(m.SetPerspective(1.0471976f, 1.6f, 1.0f, 1000.0f));
    const float root3 = 1.7320508f;
    cMatrix expected = Filled(0.0f);
    expected.m[0] = root3 / 1.6f;
    expected.m[5] = root3;
    expected.m[10] = 1000.0f / 999.0f;
    expected.m[11] = 1.0f;
    expected.m[14] = -1000.0f / 999.0f;
    ExpectMatrixNear(m, expected, 2e-6f);

    // The near plane maps to depth 0 and the far plane to depth 1 after the divide by w.
    const float nearDepth = (1.0f * m.m[10] + m.m[14]) / 1.0f;
    // Worked through: (1000 * 1000 / 999 - 1000 / 999) / 1000 = 1000 / 1000 = 1. The division by
    // 1000 is the one by w, which equals the view depth.
    const float farDepth = (1000.0f * m.m[10] + m.m[14]) / 1000.0f;
    EXPECT_NEAR(nearDepth, 0.0f, 1e-6f);
    EXPECT_NEAR(farDepth, 1.0f, 1e-6f);
}

struct RefusedPerspective {
    float fovY;
    float zNear;
    float zFar;
};

// The limits apply to magnitudes, so a reversed depth range and a negative angle are refused only
// when too small.
TEST(cMatrixTest, SetPerspectiveRefusesDegenerateRanges) {
    const RefusedPerspective cases[] = {
        {1.0471976f, 1.0f, 1.005f},   // depth range under 0.01
        {1.0471976f, 5.0f, 4.995f},   // the same, reversed
        {0.0f, 1.0f, 1000.0f},        // no field of view
        {0.019f, 1.0f, 1000.0f},      // sin (fovY / 2) under 0.01
        {6.2831853f, 1.0f, 1000.0f},  // a full turn: sin (pi) is 0
        {-0.019f, 1.0f, 1000.0f},     // negative, still too small
    };
    for (const RefusedPerspective& c : cases) {
        cMatrix m = Filled(7.0f);
        EXPECT_FALSE(m.SetPerspective(c.fovY, 1.6f, c.zNear, c.zFar)) << c.fovY << " " << c.zNear;
        // A refused call must leave the matrix exactly as it was, so a caller can go on using the
        // previous projection.
        ExpectMatrixNear(m, Filled(7.0f), 0.0f);
    }
}

TEST(cMatrixTest, SetOrthoMapsTheInterfaceScreen) {
    cMatrix m = Filled(7.0f);
    // Bottom is 1200 and top is 0, so y runs downward on the screen and element 5 is negative. The
    // depth pair 1000, -1000 sends z to z / 2000 + 0.5.
    m.SetOrtho(0.0f, 1920.0f, 1200.0f, 0.0f, 1000.0f, -1000.0f);
    cMatrix expected = Filled(0.0f);
    expected.m[0] = 2.0f / 1920.0f;
    expected.m[5] = -2.0f / 1200.0f;
    expected.m[10] = 1.0f / 2000.0f;
    expected.m[12] = -1.0f;
    expected.m[13] = 1.0f;
    expected.m[14] = 0.5f;
    expected.m[15] = 1.0f;
    ExpectMatrixNear(m, expected);

    // Top-left corner at z 1000 goes to (-1, 1, 1), bottom-right at z -1000 to (1, -1, 0).
    const cVector topLeft = cVector(0.0f, 0.0f, 1000.0f) * m;
    // The vector product does no divide by w; none is needed, because this projection leaves w at
    // 1.
    const cVector bottomRight = cVector(1920.0f, 1200.0f, -1000.0f) * m;
    EXPECT_NEAR(topLeft.x, -1.0f, 1e-6f);
    EXPECT_NEAR(topLeft.y, 1.0f, 1e-6f);
    EXPECT_NEAR(topLeft.z, 1.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.x, 1.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.y, -1.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.z, 0.0f, 1e-6f);
}

TEST(cMatrixTest, InvertGivesTheInverse) {
    const cMatrix cases[] = {
        // m0 = 0, m4 = 1: the first pivot comes from a row exchange.
        Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1}),
        // The pivot of column 0 is two rows down, and column 1 needs a second exchange.
        Rows({0, 0, 2, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 4, 0, 0}),
        // A full projective matrix.
        Rows({2, 1, 0, 1, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 1, 5}),
        Rigid(0.3f, -0.7f, 1.1f, cVector(4.0f, -5.0f, 6.0f)),
    };
    for (const cMatrix& m : cases) {
        cMatrix inverse;
        inverse.Invert(m);
        cMatrix product;
        // Both orders are checked, since an inverse has to cancel from the left and from the
        // right.
        product.Multiply(m, inverse);
        ExpectMatrixNear(product, cMatrix(), 1e-5f);
        product.Multiply(inverse, m);
        ExpectMatrixNear(product, cMatrix(), 1e-5f);
    }

    // In place.
    cMatrix m = Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1});
    // Source and destination are the same object, so no element may be overwritten while its old
    // value is still needed. The inverse swaps x and y and halves z, which turns the translation
    // (3, 4, 5) into -(4, 3, 2.5).
    m.Invert(m);
    ExpectMatrixNear(m, Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0, -4, -3, -2.5f, 1}));
}

// A singular matrix is not reported by a return value here: it shows in the result, where all 16
// elements are infinite or NaN.
TEST(cMatrixTest, InvertOfTheZeroMatrixIsNotFinite) {
    cMatrix m;
    m.Invert(Filled(0.0f));
    for (float e : m.m) {
        EXPECT_FALSE(std::isfinite(e));
    }
}

// For a rotation with a translation, the inverse is the transposed rotation with the translation
// -t times that transpose. It agrees with the general inverse only for such matrices; scaling
// would break it.
TEST(cMatrixTest, InvertRigid) {
    const cMatrix m = Rigid(0.3f, -0.7f, 1.1f, cVector(4.0f, -5.0f, 6.0f));
    cMatrix rigid;
    rigid.InvertRigid(m);
    cMatrix general;
    general.Invert(m);
    ExpectMatrixNear(rigid, general, 1e-5f);
    cMatrix product;
    product.Multiply(m, rigid);
    ExpectMatrixNear(product, cMatrix(), 1e-5f);

    // A pure translation turns round; a turn of 90 degrees about Z is undone with its translation.
    cMatrix turned;
    turned.RotateZ(HALF_PI);
    turned.SetTranslation(cVector(1.0f, 2.0f, 3.0f));
    rigid.InvertRigid(turned);
    // The transposed rows are (0, -1, 0), (1, 0, 0) and (0, 0, 1). They take (1, 2, 3) to (2, -1,
    // 3), and negated this is the translation (-2, 1, -3).
    ExpectMatrixNear(rigid, Rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1}));
}

// The shorter product may replace the full one when the last column of both factors is 0, 0, 0, 1,
// as it is for matrices made by Rigid.
TEST(cMatrixTest, MultiplyAffineMatchesMultiplyOnAffineMatrices) {
    const cMatrix a = Rigid(0.3f, -0.7f, 1.1f, cVector(4.0f, -5.0f, 6.0f));
    const cMatrix b = Rigid(-1.2f, 0.4f, 2.0f, cVector(-1.0f, 2.0f, 0.5f));
    cMatrix full, affine;
    full.Multiply(a, b);
    affine.MultiplyAffine(a, b);
    ExpectMatrixNear(affine, full, 1e-6f);

    // a's translation is transformed by b as a point.
    cMatrix local;
    local.SetTranslation(cVector(1.0f, 0.0f, 0.0f));
    cMatrix parent;
    parent.RotateZ(HALF_PI);
    parent.SetTranslation(cVector(0.0f, 0.0f, 5.0f));
    cMatrix world;
    // The child comes first and the parent second. The parent's quarter turn takes (1, 0, 0) to
    // (0, 1, 0), and its own translation then adds 5 to z.
    world.MultiplyAffine(local, parent);
    ExpectMatrixNear(world, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 5, 1}));
}

// A projection keeps its w terms in the last column, so MultiplyAffine loses them: the first three
// columns agree with Multiply, but the fourth is set to 0, 0, 0, 1.
TEST(cMatrixTest, MultiplyAffineIgnoresTheLastColumn) {
    cMatrix a;
    a.SetTranslation(cVector(1.0f, 2.0f, 3.0f));
    cMatrix projection;
    ASSERT_TRUE(projection.SetPerspective(1.0471976f, 1.6f, 1.0f, 1000.0f));
    cMatrix full, affine;
    full.Multiply(a, projection);
    affine.MultiplyAffine(a, projection);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(affine.m[i * 4 + j], full.m[i * 4 + j], 1e-6f);
        }
    }
    EXPECT_EQ(affine.m[3], 0.0f);
    EXPECT_EQ(affine.m[7], 0.0f);
    EXPECT_EQ(affine.m[11], 0.0f);
    EXPECT_EQ(affine.m[15], 1.0f);
    EXPECT_EQ(full.m[11], 1.0f);
    // The translation's z of 3 times element 11 of the projection, which is 1. This is the w that
    // the affine product drops.
    EXPECT_EQ(full.m[15], 3.0f);
}

// The destination may be the left factor, the right factor or both. Writing an element straight
// into it would spoil a row or column that later sums still read, so the result must not depend on
// such a write.
TEST(cMatrixTest, ProductsMayOverwriteTheirArguments) {
    const cMatrix a = Rigid(0.3f, -0.7f, 1.1f, cVector(4.0f, -5.0f, 6.0f));
    // Its last column is not 0, 0, 0, 1, so all four columns of the full product are put to the
    // test.
    const cMatrix b = Rows({2, 1, 0, 1, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 1, 5});
    cMatrix expected;
    expected.Multiply(a, b);
    cMatrix m = a;
    m.Multiply(m, b);
    ExpectMatrixNear(m, expected);
    m = b;
    m.Multiply(a, m);
    ExpectMatrixNear(m, expected);

    expected.MultiplyAffine(a, a);
    m = a;
    m.MultiplyAffine(m, m);
    ExpectMatrixNear(m, expected);
}

// Pairs a turning method with a function that builds the same rotation by hand; global tells on
// which side of the old matrix the rotation is multiplied.
struct RotateCase {
    void (cMatrix::*rotate)(float);
    cMatrix (*make)(float c, float s);
    bool global;
};

// Written for row vectors: at 90 degrees row 1 becomes (0, 0, 1), so Y turns to Z, and row 2
// becomes (0, -1, 0).
cMatrix MakeRx(float c, float s) {
    return Rows({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}
// The minus sign stands in row 0 here, unlike in the other two: a positive turn about Y takes Z to
// X and X to -Z.
cMatrix MakeRy(float c, float s) {
    return Rows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}
cMatrix MakeRz(float c, float s) {
    return Rows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(cMatrixTest, RotationsApplyOnTheLeftGlobalOnTheRight) {
    const RotateCase cases[] = {
        {&cMatrix::RotateX, MakeRx, false},
        {&cMatrix::RotateY, MakeRy, false},
        {&cMatrix::RotateZ, MakeRz, false},
        {&cMatrix::RotateZGlobal, MakeRz, true},
    };
    const float angle = 0.9f;
    // Needs both a rotation and a translation. From the identity, left and right products would be
    // equal and a wrong side would go unnoticed.
    const cMatrix start = Rigid(0.2f, 0.4f, 0.6f, cVector(1.0f, 2.0f, 3.0f));
    for (const RotateCase& c : cases) {
        const cMatrix r = c.make(std::cos(angle), std::sin(angle));
        cMatrix expected;
        if (c.global) {
            expected.Multiply(start, r);
        } else {
            expected.Multiply(r, start);
        }
        cMatrix m = start;
        (m.*c.rotate)(angle);
        ExpectMatrixNear(m, expected);
    }
}

// A product on the left mixes only the first three rows, so row 3, the translation, stays (1, 0,
// 0). A product on the right transforms row 3 as well and carries it to (0, 1, 0).
TEST(cMatrixTest, TurnsAboutOwnAxesKeepTheTranslationGlobalTurnsMoveIt) {
    cMatrix m;
    m.SetTranslation(cVector(1.0f, 0.0f, 0.0f));
    m.RotateZ(HALF_PI);
    ExpectMatrixNear(m, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}));
    // The turns accumulate on what the matrix holds, so the second half has to start again from
    // the identity.
    m.SetIdentity();
    m.SetTranslation(cVector(1.0f, 0.0f, 0.0f));
    m.RotateZGlobal(HALF_PI);
    ExpectMatrixNear(m, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}));
}

struct EulerCase {
    float x, y, z;
    cVector rows[3];
};

// In the last case row 2 shows the order: the X turn takes (0, 0, 1) to (0, -1, 0), and the Z turn
// then takes that to (1, 0, 0). With Z turned first, it would end at (0, -1, 0).
TEST(cMatrixTest, SetRotationEuler) {
    const EulerCase cases[] = {
        {HALF_PI, 0.0f, 0.0f, {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}}},
        {0.0f, HALF_PI, 0.0f, {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}},
        {0.0f, 0.0f, HALF_PI, {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        // Rx x Ry x Rz: X first of the row-vector chain, so Z is turned last.
        {HALF_PI, 0.0f, HALF_PI, {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}}},
    };
    for (const EulerCase& c : cases) {
        cMatrix m;
        m.SetRotationEuler(c.x, c.y, c.z);
        ExpectRows3(m, c.rows[0], c.rows[1], c.rows[2]);
    }

    // The same as Rx (x) x Ry (y) x Rz (z) built by turning; the rest of the matrix is left alone.
    cMatrix turned;
    // Each turn multiplies on the left, so the calls run backward: Z, then Y, then X builds Rx x
    // Ry x Rz.
    turned.RotateZ(0.6f);
    turned.RotateY(-0.4f);
    turned.RotateX(1.3f);
    cMatrix m = Filled(7.0f);
    m.SetRotationEuler(1.3f, -0.4f, 0.6f);
    for (int i = 0; i < 16; ++i) {
        // Selects elements 0 to 2, 4 to 6 and 8 to 10. The last column and the translation row
        // must still hold 7.
        const bool rotation = i < 11 && i % 4 != 3;
        EXPECT_NEAR(m.m[i], rotation ? turned.m[i] : 7.0f, 1e-6f) << "element " << i;
    }
}

TEST(cMatrixTest, ComposeAndAccessors) {
    const cMatrix3 r(cVector(0.0f, 1.0f, 0.0f), cVector(-1.0f, 0.0f, 0.0f), cVector(0.0f, 0.0f, 1.0f));
    cMatrix m = Filled(7.0f);
    // Unlike SetRotationEuler, Compose writes all 16 elements, the last column included, so none
    // of the 7s may remain.
    m.Compose(r, cVector(4.0f, 5.0f, 6.0f));
    ExpectMatrixNear(m, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}), 0.0f);
    EXPECT_FLOAT_EQ(m.GetRow(1).x, -1.0f);
    EXPECT_FLOAT_EQ(m.GetTranslation().z, 6.0f);
}

}  // namespace
