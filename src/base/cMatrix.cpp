// cMatrix: products, rotations, projections and inverses of the 4 x 4 matrix.
#include "base/cMatrix.h"

#include <utility>

namespace {

// Turns rows i and j of m in their plane: row i' = c row i + s row j, row j' = c row j - s row i.
// This is R x m for the axis rotations, whose two non-trivial rows are (c, s) and (-s, c).
void TurnRows(float* m, int i, int j, float angle) {
    const double c = Cos(angle);
    const double s = Sin(angle);
    for (int k = 0; k < 4; ++k) {
        const double a = m[i * 4 + k];
        const double b = m[j * 4 + k];
        m[i * 4 + k] = static_cast<float>(c * a + s * b);
        m[j * 4 + k] = static_cast<float>(c * b - s * a);
    }
}

}  // namespace

void cMatrix::Multiply(const cMatrix& a, const cMatrix& b) {
    cMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += static_cast<double>(a.m[i * 4 + k]) * b.m[k * 4 + j];
            }
            r.m[i * 4 + j] = static_cast<float>(sum);
        }
    }
    *this = r;
}

void cMatrix::MultiplyAffine(const cMatrix& a, const cMatrix& b) {
    cMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = i == 3 ? b.m[12 + j] : 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += static_cast<double>(a.m[i * 4 + k]) * b.m[k * 4 + j];
            }
            r.m[i * 4 + j] = static_cast<float>(sum);
        }
        r.m[i * 4 + 3] = i == 3 ? 1.0f : 0.0f;
    }
    *this = r;
}

void cMatrix::Compose(const cMatrix3& r, const cVector& p) {
    for (int i = 0; i < 3; ++i) {
        m[i * 4] = r.m[i * 3];
        m[i * 4 + 1] = r.m[i * 3 + 1];
        m[i * 4 + 2] = r.m[i * 3 + 2];
        m[i * 4 + 3] = 0.0f;
    }
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    m[15] = 1.0f;
}

void cMatrix::RotateX(float angle) {
    TurnRows(m, 1, 2, angle);
}

void cMatrix::RotateY(float angle) {
    // Ry has rows (c, 0, -s) and (s, 0, c): row 2 takes the part of (c, s), row 0 that of (-s, c).
    TurnRows(m, 2, 0, angle);
}

void cMatrix::RotateZ(float angle) {
    TurnRows(m, 0, 1, angle);
}

void cMatrix::RotateZGlobal(float angle) {
    const double c = Cos(angle);
    const double s = Sin(angle);
    for (int i = 0; i < 4; ++i) {
        const double a0 = m[i * 4];
        const double a1 = m[i * 4 + 1];
        m[i * 4] = static_cast<float>(a0 * c - a1 * s);
        m[i * 4 + 1] = static_cast<float>(a0 * s + a1 * c);
    }
}

void cMatrix::SetRotationEuler(float x, float y, float z) {
    // Rounded to float as every caller rounds them. Held in memory: at -O2 the compiler's pairing of
    // these products drops the rounding of some of them, and the matrix would differ in its last bits
    // from the one a debug or sanitizer build makes.
    const volatile float rounded[6] = {Sin(x), Cos(x), Sin(y), Cos(y), Sin(z), Cos(z)};
    const double sx = rounded[0], cx = rounded[1];
    const double sy = rounded[2], cy = rounded[3];
    const double sz = rounded[4], cz = rounded[5];
    m[0] = static_cast<float>(cz * cy);
    m[1] = static_cast<float>(cy * sz);
    m[2] = static_cast<float>(-sy);
    m[4] = static_cast<float>(cz * sy * sx - sz * cx);
    m[5] = static_cast<float>(cz * cx + sz * sy * sx);
    m[6] = static_cast<float>(cy * sx);
    m[8] = static_cast<float>(sz * sx + cz * sy * cx);
    m[9] = static_cast<float>(sz * sy * cx - cz * sx);
    m[10] = static_cast<float>(cy * cx);
}

void cMatrix::SetLookAt(const cVector& direction, const cVector& up, float roll) {
    cVector d = direction;
    d.Normalize();
    cVector x = up.Cross(d);
    x.Normalize();
    const cVector y = d.Cross(x);
    const cMatrix3 axes(x, d, -y);
    Compose(axes, cVector());
    RotateZGlobal(-roll);
}

bool cMatrix::SetPerspective(float fovY, float aspect, float zNear, float zFar) {
    const double halfFov = static_cast<double>(fovY) / 2.0;
    const double sine = Sin(static_cast<float>(halfFov));
    const double depth = static_cast<double>(zFar) - zNear;
    if (std::abs(depth) < 0.01 || std::abs(sine) < 0.01) {
        return false;
    }
    const double cot = Cos(static_cast<float>(halfFov)) / sine;
    for (float& e : m) {
        e = 0.0f;
    }
    m[0] = static_cast<float>(cot / aspect);
    m[5] = static_cast<float>(cot);
    m[10] = static_cast<float>(zFar / depth);
    m[11] = 1.0f;
    m[14] = static_cast<float>(-static_cast<double>(zNear) * zFar / depth);
    return true;
}

void cMatrix::SetOrtho(float left, float right, float bottom, float top, float z1, float z2) {
    const double l = left, r = right, b = bottom, t = top, n = z1, f = z2;
    for (float& e : m) {
        e = 0.0f;
    }
    m[0] = static_cast<float>(2.0 / (r - l));
    m[5] = static_cast<float>(2.0 / (t - b));
    m[10] = static_cast<float>(1.0 / (n - f));
    m[12] = static_cast<float>((l + r) / (l - r));
    m[13] = static_cast<float>((t + b) / (b - t));
    m[14] = static_cast<float>(n / (n - f));
    m[15] = 1.0f;
}

void cMatrix::InvertRigid(const cMatrix& a) {
    cMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i * 4 + j] = a.m[j * 4 + i];
        }
    }
    // Translation = -t x R transposed: component j is -(t . row j of R).
    for (int j = 0; j < 3; ++j) {
        const double dot = static_cast<double>(a.m[12]) * a.m[j * 4] +
                           static_cast<double>(a.m[13]) * a.m[j * 4 + 1] +
                           static_cast<double>(a.m[14]) * a.m[j * 4 + 2];
        r.m[12 + j] = static_cast<float>(-dot);
    }
    *this = r;
}

void cMatrix::Invert(const cMatrix& a) {
    double src[4][4];
    double dst[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            src[i][j] = a.m[i * 4 + j];
            dst[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    for (int k = 0; k < 4; ++k) {
        // Moves rows with a non-zero element in column k up over the zero ones, so row k holds a
        // pivot whenever the column has one.
        for (int r = k; r < 4; ++r) {
            if (src[r][k] != 0.0) {
                continue;
            }
            for (int s = r + 1; s < 4; ++s) {
                if (src[s][k] != 0.0) {
                    std::swap(src[r], src[s]);
                    std::swap(dst[r], dst[s]);
                    break;
                }
            }
        }
        const double pivot = src[k][k];
        for (int j = 0; j < 4; ++j) {
            src[k][j] /= pivot;
            dst[k][j] /= pivot;
        }
        for (int r = 0; r < 4; ++r) {
            const double f = src[r][k];
            if (r == k || f == 0.0) {
                continue;
            }
            for (int j = 0; j < 4; ++j) {
                src[r][j] -= f * src[k][j];
                dst[r][j] -= f * dst[k][j];
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i * 4 + j] = static_cast<float>(dst[i][j]);
        }
    }
}
