// cShape: a flat filled polygon from a point list, cut into triangles by a simple ear rule with no
// test of other points inside a triangle: it suits convex polygons.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cVector.h"
#include "render/cModel.h"

class cShape : public cModel {
public:
    cShape();

    void Build() override;
    // The list grows with zero points up to i.
    void SetPoint(int i, float x, float y, float z);
    void ClearPoints() { points.SetCount(0); }
    void SetColor(uint32_t c) { color = c; }
    int GetPointCount() const { return points.GetCount(); }

private:
    uint32_t color;
    cArray<cVector> points;  // only x and y are used
    cArray<int> work;        // vertex numbers still to cut off
};
