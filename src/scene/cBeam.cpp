// cBeam: the quad across the line from start to end, in the z = 0 plane.
#include "scene/cBeam.h"

#include "scene/QuadWriter.h"

void cBeam::Build() {
    vertexFormat = 1;
    const bool wide = QuadWriter::PrepareStorage(*this, 4, 6);
    const cVector d = end - start;
    cVector n(-d.y, d.x, 0.0f);
    n.Normalize();
    n = n * halfWidth;
    QuadWriter writer(vertexData, groups[0].indexData, wide);
    writer.Vertex(0, start.x + n.x, start.y + n.y, 0.0f, startColor, 0.0f, 0.0f);
    writer.Vertex(1, end.x + n.x, end.y + n.y, 0.0f, endColor, 0.0f, 0.0f);
    writer.Vertex(2, start.x - n.x, start.y - n.y, 0.0f, startColor, 0.0f, 0.0f);
    writer.Vertex(3, end.x - n.x, end.y - n.y, 0.0f, endColor, 0.0f, 0.0f);
    writer.Quad(0, 0);
    cModel::Build();
}
