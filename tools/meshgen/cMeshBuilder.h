// cMeshBuilder: the triangles of one mesh node, flat-shaded (every triangle its own three vertices
// and one normal), each in a cluster and coloured by a palette cell, or by planar texture
// coordinates for a tiled texture. Primitives: triangles, quads, lathes (balls, cylinders, cones,
// discs), boxes, flat outlines and tubes along a path. Triangles face outward by the right-hand rule
// in authoring axes; degenerate ones are dropped.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "Geometry.h"

// A lathe profile point: radius and height, listed from the bottom up for an outward surface.
using Ring = std::pair<float, float>;

class cMeshBuilder {
public:
    struct Corner {
        Vec3 position;
        float u = 0.0f;
        float v = 0.0f;  // from the top of the texture
    };
    struct Triangle {
        Corner c[3];
        Vec3 normal;
        int cluster = 0;
    };

    void SetCluster(int cluster) { currentCluster = cluster; }
    // Texture coordinates from positions instead of cells: u = (x - x0) / scale, v = (y - y0) / scale,
    // less the whole tiles before the triangle's centre (tiling).
    void SetPlanar(float scale, float x0 = 0.0f, float y0 = 0.0f) {
        planarScale = scale;
        planarX0 = x0;
        planarY0 = y0;
    }

    void Tri(Vec3 a, Vec3 b, Vec3 c, int cell);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int cell);
    // Around the z axis of the place, sides segments, the first at angle phase (degrees).
    void Lathe(const std::vector<Ring>& profile, int sides, const Place& place, int cell, float phase = 0.0f);
    // A ball of radius 1 scaled by the place's size, with rings bands from pole to pole.
    void Ball(const Place& place, int sides, int rings, int cell);
    // A closed cylinder of radius 1 and height 1 standing on z = 0, scaled by the place's size.
    void Drum(const Place& place, int sides, int cell);
    // A cube of half size 1 centred on the place, scaled by its size.
    void Box(const Place& place, int cell);
    // A flat disc facing up at the place, radius 1 scaled by its size.
    void Disc(const Place& place, int sides, int cell);
    // A flat polygon (x, y) facing up (+z) in the place, fanned from its first point; both faces when
    // twoSided.
    void Outline(const std::vector<std::pair<float, float>>& points, const Place& place, int cell,
                 bool twoSided);
    // A tube of the given radius through the points, sides around, ends closed.
    void Tube(const std::vector<Vec3>& path, float radius, int sides, int cell);

    const std::vector<Triangle>& Triangles() const { return triangles; }
    int TriangleCount() const { return int(triangles.size()); }
    bool Empty() const { return triangles.empty(); }

private:
    std::vector<Triangle> triangles;
    int currentCluster = 0;
    float planarScale = 0.0f;
    float planarX0 = 0.0f;
    float planarY0 = 0.0f;
};
