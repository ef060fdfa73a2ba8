// cViewCull: the clip volume of a layer's view and projection, and whether a model lies wholly outside
// it. The renderer leaves out the queued groups of such a model: the device would clip every one of
// their triangles away, after transforming and shading all their vertices.
#pragma once

#include "base/cMatrix.h"

class cModel;

class cViewCull {
public:
    // The planes for the matrices the device draws with; none is known before the first call.
    void SetView(const cMatrix& view, const cMatrix& projection);
    // The view whose inverse turns the billboards (the layer's view as the draw reads it).
    void SetBillboardView(const cMatrix& view);
    // True only when the model's box, placed by its world matrix, lies beyond one plane of the clip
    // volume by more than a small margin. A billboard's turn is made in the draw: its box is taken
    // as a sphere about the world matrix's translation that fits every turn.
    bool IsOutside(cModel& model) const;

private:
    bool ready = false;
    bool billboardsKnown = false;  // the view is affine and its inverse turns billboards
    cMatrix viewProjection;
    double billboardScale = 0.0;  // bounds how far the inverse view's turn stretches a vector
};
