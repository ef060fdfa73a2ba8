// cLine: a polyline turned into a flat band of triangles with mitred joints: a centre line and
// strokes on either side, each with its own width and colour.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cVector.h"
#include "render/cModel.h"

class cLine : public cModel {
public:
    struct cStroke {
        float width;
        uint32_t color;
    };

    cLine();

    void Build() override;
    // Both lists grow up to i; point i's colour becomes white.
    void SetPoint(int i, float x, float y, float z);
    void SetPointColor(int i, uint32_t c);
    void ClearPoints() { points.SetCount(0); }  // colours stay
    void SetStroke(float width, uint32_t c);    // outer stroke 0
    void ClearStrokes() {
        outerStrokes.SetCount(0);
        innerStrokes.SetCount(0);
    }
    void AddOuterStroke(float width, uint32_t c) { outerStrokes.Add(cStroke{width, c}); }
    void AddInnerStroke(float width, uint32_t c) { innerStrokes.Add(cStroke{width, c}); }
    void SetColor(uint32_t c) { color = c; }
    void SetClosed() { closed = true; }
    void SetSegmentColors() { segmentColors = true; }
    // Grey point colours from a light direction and the segments' normals tilted by tilt.
    void ShadePoints(float tilt, float lightX, float lightY, float lightZ, bool flip);
    // Per channel (A, R, G, B): (a x b) >> 8.
    static uint32_t ModulateColor(uint32_t a, uint32_t b);
    uint32_t GetPointColor(int i) const { return pointColors[i]; }

private:
    uint32_t color;
    cArray<cStroke> outerStrokes;  // from the centre outward
    cArray<cStroke> innerStrokes;  // from the centre inward
    cArray<cVector> points;        // only x and y shape the band
    cArray<uint32_t> pointColors;
    bool closed;
    bool segmentColors;
};
