// cLine: joint directions, the rows of vertices and the bands between them.
#include "scene/cLine.h"

#include <cmath>

#include "base/Color.h"
#include "scene/QuadWriter.h"

namespace {

cVector Normalised(cVector v) {
    v.Normalize();  // a zero vector stays zero
    return v;
}

// Only x and y shape the band.
cVector Flat(const cVector& v) {
    return cVector(v.x, v.y, 0.0f);
}

}  // namespace

// The Build call runs with no points yet, so it takes the short path that leaves one empty index
// group: a line is in a valid state before its first point is set.
cLine::cLine() : color(0x80000000u), closed(false), segmentColors(false) {
    vertexFormat = 0;
    Build();
}

// Setting point 3 of an empty line adds points 0 to 3, the skipped ones at the origin with white
// colours. The colour is reset each time, so SetPointColor has to follow SetPoint. A negative i is
// ignored.
void cLine::SetPoint(int i, float x, float y, float z) {
    if (i < 0) {
        return;
    }
    while (points.GetCount() <= i) {
        points.Add(cVector());
    }
    while (pointColors.GetCount() <= i) {
        pointColors.Add(WHITE);
    }
    points[i] = cVector(x, y, z);
    pointColors[i] = WHITE;
}

// Grows the colour list alone, so it may run longer than the point list.
void cLine::SetPointColor(int i, uint32_t c) {
    if (i < 0) {
        return;
    }
    while (pointColors.GetCount() <= i) {
        pointColors.Add(WHITE);
    }
    pointColors[i] = c;
}

void cLine::SetStroke(float width, uint32_t c) {
    if (outerStrokes.GetCount() == 0) {
        outerStrokes.Add(cStroke{width, c});
        return;
    }
    outerStrokes[0] = cStroke{width, c};
}

// The shift divides by 256, not 255, so a channel darkens slightly even under white: 255 x 255 =
// 65025, and 65025 >> 8 is 254.
uint32_t cLine::ModulateColor(uint32_t a, uint32_t b) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = (((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu)) >> 8;
        result |= channel << shift;
    }
    return result;
}

void cLine::ShadePoints(float tilt, float lightX, float lightY, float lightZ, bool flip) {
    const int n = points.GetCount();
    cVector light = Normalised(cVector(lightX, lightY, lightZ));
    for (int i = 0; i < n; ++i) {
        // The last point takes the edge back to point 0, whether or not the line is closed.
        cVector e = (i + 1 < n ? points[i + 1] : points[0]) - points[i];
        if (flip) {
            e = -e;
        }
        // The edge turned a quarter in the plane: edge (0, 1) gives normal (1, 0). Two points at
        // the same x and y give a zero normal.
        const cVector normal = Normalised(cVector(e.y, -e.x, 0.0f));
        const cVector q = Normalised(cVector(normal.x, normal.y, tilt));
        float v = (-light).Dot(q) * 255.0f;
        // Written as a negated test so that a NaN also becomes 0 before the cast to an integer.
        if (!(v > 0.0f)) {
            v = 0.0f;
        } else if (v > 255.0f) {
            v = 255.0f;
        }
        // Spreads one grey over R, G and B with full alpha: v = 128 gives 0xFF808080.
        SetPointColor(i, 0xFF000000u + static_cast<uint32_t>(v) * 0x010101u);
    }
}

void cLine::Build() {
    vertexFormat = 0;
    ReserveGroups(1);
    const int n = points.GetCount();
    if (n < 2) {
        SetUsedVertexCount(0, false);
        SetUsedIndexCount(0, 0, false);
        cModel::Build();
        return;
    }
    const int inner = innerStrokes.GetCount();
    const int outer = outerStrokes.GetCount();
    const int bands = inner + outer;
    const int k = bands + 1;
    const int rowsPerPoint = segmentColors ? 2 : 1;
    // Counted in 64 bits because the total decides between 16-bit and 32-bit indices before it is
    // narrowed to int.
    const int64_t vertices = static_cast<int64_t>(n) * k * rowsPerPoint;
    const int segments = closed ? n : n - 1;
    SetIndexFormat(QuadWriter::NeedsWideIndices(vertices) ? 1 : 0);
    SetUsedVertexCount(static_cast<int>(vertices), true);
    SetUsedIndexCount(0, bands * segments * 6, true);
    const bool wide = indexFormat == 1;
    float innerSum = 0.0f;
    for (int j = 0; j < inner; ++j) {
        innerSum += innerStrokes[j].width;
    }
    const int colourCount = pointColors.GetCount();
    auto pointColour = [&](int i) { return i < colourCount ? pointColors[i] : WHITE; };

    int vertex = 0;
    for (int i = 0; i < n; ++i) {
        const cVector p = Flat(points[i]);
        const bool hasNext = i + 1 < n || closed;
        const bool hasPrevious = i > 0 || closed;
        const cVector dOut = hasNext ? Normalised(Flat(points[(i + 1) % n]) - p) : cVector();
        const cVector dIn = hasPrevious ? Normalised(p - Flat(points[(i + n - 1) % n])) : cVector();
        cVector d;
        cVector t;
        if (!closed && i == 0) {
            d = t = dOut;
        } else if (!closed && i == n - 1) {
            d = t = dIn;
        } else {
            t = dIn + dOut;
            d = closed && i == n - 1 ? dIn : dOut;
        }
        // The joint's offset direction is square to the sum of both edge directions. A line that
        // doubles back on itself has a zero sum, so m stays zero and the band narrows to the
        // centre there.
        cVector m = Normalised(cVector(-t.y, t.x, t.z));
        // u is the cosine between the joint's normal and an edge's normal. Dividing by it keeps
        // the stroke width along the edges: for edges (1, 0) and (0, 1), m is (-0.707, 0.707), u
        // is 0.707 and the result is (-1, 1), 1.41 long.
        const float u = m.Dot(cVector(-d.y, d.x, d.z));
        if (u != 0.0f) {
            m = m / u;  // the mitre, longer at sharp corners
        }
        const uint32_t here = pointColour(i);
        const uint32_t before =
            i > 0 ? pointColour(i - 1) : (colourCount > 0 ? pointColors[colourCount - 1] : WHITE);
        for (int row = 0; row < rowsPerPoint; ++row) {
            // With segment colours a point has two rows: the first ends the segment before it in
            // that segment's colour, the second starts the next in its own. Both rows share
            // positions, so colours change sharply at the joint.
            const uint32_t tint = segmentColors && row == 0 ? before : here;
            // A row runs from the farthest inner stroke through the centre to the farthest outer
            // one, which is the order the indices rely on. Inner widths 2 and 3 give offsets -5
            // and -2.
            float o = -innerSum;
            for (int j = 0; j < inner; ++j) {
                const cStroke& s = innerStrokes[inner - 1 - j];
                QuadWriter::WritePlainVertex(vertexData, vertex++, p.x - m.x * o, p.y - m.y * o, 0.0f,
                                             ModulateColor(s.color, tint));
                o += s.width;
            }
            QuadWriter::WritePlainVertex(vertexData, vertex++, p.x, p.y, 0.0f, ModulateColor(color, tint));
            o = 0.0f;
            for (int j = 0; j < outer; ++j) {
                const cStroke& s = outerStrokes[j];
                o += s.width;
                QuadWriter::WritePlainVertex(vertexData, vertex++, p.x - m.x * o, p.y - m.y * o, 0.0f,
                                             ModulateColor(s.color, tint));
            }
        }
    }

    uint8_t* indices = groups[0].indexData;
    for (int s = 0; s < n - 1; ++s) {
        // Segment s joins the second row of point s to the first row of point s + 1. With segment
        // colours, segment 1 uses rows 3 and 4.
        const int firstRow = segmentColors ? 2 * s + 1 : s;
        const int secondRow = segmentColors ? 2 * s + 2 : s + 1;
        for (int j = 0; j < bands; ++j) {
            const uint32_t a = static_cast<uint32_t>(firstRow * k + j);
            const uint32_t b = static_cast<uint32_t>(secondRow * k + j);
            const uint32_t six[6] = {b, a, a + 1, a + 1, b + 1, b};
            for (int q = 0; q < 6; ++q) {
                QuadWriter::WriteIndex(indices, wide, (s * bands + j) * 6 + q, six[q]);
            }
        }
    }
    if (closed) {
        const int lastRow = segmentColors ? 2 * n - 1 : n - 1;
        for (int j = 0; j < bands; ++j) {
            const uint32_t a = static_cast<uint32_t>(j);
            const uint32_t b = static_cast<uint32_t>(lastRow * k + j);
            // Here a lies on point 0 and b on the last point. The quad is split along its other
            // diagonal, but the triangles wind the same way as those above.
            const uint32_t six[6] = {a, b, a + 1, b + 1, a + 1, b};
            for (int q = 0; q < 6; ++q) {
                QuadWriter::WriteIndex(indices, wide, ((n - 1) * bands + j) * 6 + q, six[q]);
            }
        }
    }
    cModel::Build();
}
