// cViewCull: box and sphere tests against the clip volume's six half-spaces.
#include "render/cViewCull.h"

#include <cmath>

#include "render/cModel.h"

namespace {

// Every point (x, y, z, w) the device keeps lies in -w <= x <= w, -w <= y <= w, 0 <= z <= w. For the
// product M of the matrices a point p (row vector, w 1) passes through, each limit is p . a + d >= 0
// with a and d from M's columns.
struct cPlane {
    double a[3];
    double d;
};

void ClipPlanes(const cMatrix& matrix, cPlane (&planes)[6]) {
    const float* m = matrix.m;
    auto column = [&](int c, int row) { return double(m[row * 4 + c]); };
    // (column, sign) pairs added to the w column; the near limit is the z column alone.
    const int columns[6] = {0, 0, 1, 1, 2, 2};
    const double signs[6] = {1.0, -1.0, 1.0, -1.0, 1.0, -1.0};
    for (int p = 0; p < 6; ++p) {
        const double w = p == 4 ? 0.0 : 1.0;  // near: z >= 0
        for (int row = 0; row < 4; ++row) {
            const double value = w * column(3, row) + signs[p] * column(columns[p], row);
            if (row < 3) {
                planes[p].a[row] = value;
            } else {
                planes[p].d = value;
            }
        }
    }
}

// Beyond the plane by more than the margin: a hundredth of the extent, and a thousandth of the
// magnitudes the sum is made of for the rounding of single-precision matrices.
bool Beyond(const cPlane& plane, const double (&center)[3], double extent) {
    double distance = plane.d;
    double magnitude = std::fabs(plane.d);
    for (int k = 0; k < 3; ++k) {
        distance += plane.a[k] * center[k];
        magnitude += std::fabs(plane.a[k] * center[k]);
    }
    return distance + extent * 1.01 < -1e-3 * (magnitude + extent);
}

}  // namespace

void cViewCull::SetView(const cMatrix& view, const cMatrix& projection) {
    viewProjection.Multiply(view, projection);
    ready = true;
    SetBillboardView(view);
}

void cViewCull::SetBillboardView(const cMatrix& view) {
    const float* v = view.m;
    billboardsKnown = v[3] == 0.0f && v[7] == 0.0f && v[11] == 0.0f && v[15] == 1.0f;
    if (!billboardsKnown) {
        return;
    }
    // The renderer turns a billboard by the inverse view's 3 x 3 part (and a roll about its own z
    // axis, which keeps lengths); its Frobenius norm bounds how much that stretches a vector.
    cMatrix inverse;
    inverse.Invert(view);
    double sum = 0.0;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            sum += double(inverse.m[row * 4 + c]) * double(inverse.m[row * 4 + c]);
        }
    }
    billboardScale = std::sqrt(sum);
    billboardsKnown = std::isfinite(billboardScale);
}

bool cViewCull::IsOutside(cModel& model) const {
    cVector center;
    cVector half;
    if (!ready || !model.GetBounds(center, half)) {
        return false;
    }
    cPlane planes[6];
    const cMatrix& world = model.GetWorldMatrix();
    if (model.IsBillboard()) {
        if (!billboardsKnown || world.m[15] != 1.0f) {
            return false;
        }
        const double c[3] = {center.x, center.y, center.z};
        const double h[3] = {half.x, half.y, half.z};
        const double reach = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) +
                             std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        const double radius = reach * billboardScale;
        const double at[3] = {world.m[12], world.m[13], world.m[14]};
        ClipPlanes(viewProjection, planes);
        for (const cPlane& plane : planes) {
            const double length =
                std::sqrt(plane.a[0] * plane.a[0] + plane.a[1] * plane.a[1] + plane.a[2] * plane.a[2]);
            if (Beyond(plane, at, radius * length)) {
                return true;
            }
        }
        return false;
    }
    // The planes in the model's own space: the box is tested exactly, whatever the world matrix.
    cMatrix product;
    product.Multiply(world, viewProjection);
    ClipPlanes(product, planes);
    const double c[3] = {center.x, center.y, center.z};
    for (const cPlane& plane : planes) {
        const double extent =
            std::fabs(plane.a[0]) * half.x + std::fabs(plane.a[1]) * half.y + std::fabs(plane.a[2]) * half.z;
        if (Beyond(plane, c, extent)) {
            return true;
        }
    }
    return false;
}
