// cMeshBuilder: primitives as flat-shaded triangles.
#include "cMeshBuilder.h"

#include <cmath>

#include "Palette.h"

// The normal comes from the order of the corners: counter-clockwise seen from the front. It is
// worked out from the finished positions, so uneven scales in a Place need no correction.
void cMeshBuilder::Tri(Vec3 a, Vec3 b, Vec3 c, int cell) {
    const Vec3 n = Cross(b - a, c - a);
    const float length = Length(n);
    // Lathes rely on this: where a ring has radius 0, one half of each quad has no area, and it is
    // dropped before the division by the length.
    if (length < 1e-7f) {
        return;
    }
    Triangle t;
    const Vec3 p[3] = {a, b, c};
    // Loaded groups clamp their textures: a planar triangle is moved by whole tiles to the tile that
    // holds its centre, so geometry cut at the tile lines keeps every coordinate within 0 to 1 (a
    // wrapping material sees no difference).
    auto planarU = [this](float x) { return (x - planarX0) / planarScale; };
    auto planarV = [this](float y) { return (y - planarY0) / planarScale; };
    // The whole triangle shifts by one tile number, taken from its centre. With a scale of 10,
    // corners at x = 20, 30 and 30 have their centre at u = 2.67, so 2 is taken off and they get
    // 0, 1 and 1.
    const float tileU = planarScale > 0.0f ? std::floor(planarU((a.x + b.x + c.x) / 3.0f)) : 0.0f;
    const float tileV = planarScale > 0.0f ? std::floor(planarV((a.y + b.y + c.y) / 3.0f)) : 0.0f;
    for (int i = 0; i < 3; ++i) {
        t.c[i].position = p[i];
        if (planarScale > 0.0f) {
            t.c[i].u = planarU(p[i].x) - tileU;
            t.c[i].v = planarV(p[i].y) - tileV;
        } else {
            // All three corners get the same point of the texture, so the triangle has one flat
            // colour.
            CellCentre(cell, t.c[i].u, t.c[i].v);
        }
    }
    t.normal = n * (1.0f / length);
    t.cluster = currentCluster;
    triangles.push_back(t);
}

// Split along the diagonal from a to c; the corners must go round the edge in order.
void cMeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int cell) {
    Tri(a, b, c, cell);
    Tri(a, c, d, cell);
}

// A profile of (radius, height) pairs turned about the local z axis. Listed from bottom to top,
// its walls face outwards; listed downwards, they face in. The ends are closed only if the profile
// starts and ends at radius 0.
void cMeshBuilder::Lathe(const std::vector<Ring>& profile, int sides, const Place& place, int cell,
                         float phase) {
    auto point = [&](const Ring& ring, int side) {
        const float angle = (float(side) / float(sides) * 360.0f + phase) * PI_F / 180.0f;
        return place.Apply({ring.first * std::cos(angle), ring.first * std::sin(angle), ring.second});
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int j = 0; j < sides; ++j) {
            const Vec3 a = point(profile[i], j);
            const Vec3 b = point(profile[i], j + 1);
            const Vec3 c = point(profile[i + 1], j + 1);
            const Vec3 d = point(profile[i + 1], j);
            Quad(a, b, c, d, cell);
        }
    }
}

// A unit sphere, so the scale in the Place gives the radii.
void cMeshBuilder::Ball(const Place& place, int sides, int rings, int cell) {
    std::vector<Ring> profile;
    for (int i = 0; i <= rings; ++i) {
        const float a = (-90.0f + 180.0f * float(i) / float(rings)) * PI_F / 180.0f;
        profile.push_back({std::cos(a), std::sin(a)});
    }
    // The float cosine of 90 degrees isn't exactly 0, so the poles are put on the axis by hand;
    // otherwise thin slivers could be left there.
    profile.front().first = 0.0f;
    profile.back().first = 0.0f;
    Lathe(profile, sides, place, cell);
}

void cMeshBuilder::Drum(const Place& place, int sides, int cell) {
    Lathe({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}, sides, place, cell);
}

void cMeshBuilder::Box(const Place& place, int cell) {
    Vec3 v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of the index pick the sides: 1 for x, 2 for y, 4 for z. Corner 5 is therefore
        // (+x, -y, +z). The unit cube runs from -1 to 1, which makes a Place's scale the half
        // extents.
        v[i] = place.Apply({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    }
    Quad(v[0], v[2], v[3], v[1], cell);  // bottom
    Quad(v[4], v[5], v[7], v[6], cell);  // top
    Quad(v[0], v[1], v[5], v[4], cell);  // back (-y)
    Quad(v[2], v[6], v[7], v[3], cell);  // front (+y)
    Quad(v[0], v[4], v[6], v[2], cell);  // left (-x)
    Quad(v[1], v[3], v[7], v[5], cell);  // right (+x)
}

void cMeshBuilder::Disc(const Place& place, int sides, int cell) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < sides; ++i) {
        const float a = float(i) / float(sides) * 2.0f * PI_F;
        points.push_back({std::cos(a), std::sin(a)});
    }
    Outline(points, place, cell, false);
}

void cMeshBuilder::Outline(const std::vector<std::pair<float, float>>& points, const Place& place, int cell,
                           bool twoSided) {
    std::vector<Vec3> p;
    for (const auto& point : points) {
        p.push_back(place.Apply({point.first, point.second, 0.0f}));
    }
    // A fan from the first point, so the outline must be convex, or at least wholly visible from
    // that point. Counter-clockwise points face the local +z.
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        Tri(p[0], p[i], p[i + 1], cell);
        if (twoSided) {
            Tri(p[0], p[i + 1], p[i], cell);
        }
    }
}

void cMeshBuilder::Tube(const std::vector<Vec3>& path, float radius, int sides, int cell) {
    if (path.size() < 2) {
        return;
    }
    std::vector<std::vector<Vec3>> rings;
    for (size_t i = 0; i < path.size(); ++i) {
        // The direction at an inner point runs from the point before it to the one after, which
        // sets the ring between both segments; the ends use their only segment. These two points
        // must differ, as the direction is divided by its length.
        const Vec3 from = path[i == 0 ? 0 : i - 1];
        const Vec3 to = path[i + 1 < path.size() ? i + 1 : i];
        Vec3 t = to - from;
        t = t * (1.0f / Length(t));
        // The helper must not be parallel to the direction, or the cross product would vanish; for
        // steep paths x takes the place of z.
        const Vec3 helper = std::fabs(t.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
        Vec3 n1 = Cross(helper, t);
        n1 = n1 * (1.0f / Length(n1));
        const Vec3 n2 = Cross(t, n1);
        std::vector<Vec3> ring;
        // The first point is repeated at the end, so the walls can use j + 1 without wrapping
        // round.
        for (int j = 0; j <= sides; ++j) {
            const float a = float(j) / float(sides) * 2.0f * PI_F;
            ring.push_back(path[i] + (n1 * std::cos(a) + n2 * std::sin(a)) * radius);
        }
        rings.push_back(ring);
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int j = 0; j < sides; ++j) {
            Quad(rings[i][j], rings[i][j + 1], rings[i + 1][j + 1], rings[i + 1][j], cell);
        }
    }
    // The caps run in opposite orders so that each faces away from the tube.
    for (int j = 0; j < sides; ++j) {
        Tri(path.front(), rings.front()[j + 1], rings.front()[j], cell);
        Tri(path.back(), rings.back()[j], rings.back()[j + 1], cell);
    }
}
