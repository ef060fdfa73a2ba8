// cBoundedObject: the bounding operations of the base, which knows no shape.
#include "scene/cBoundedObject.h"

#include "engine/cConsole.h"

// Gives a body fallback bounds: a cube built from the radius and placed at its position.
// ComputeBoundingSphere sets the radius to 0, so a box computed after it shrinks to a point.
cBoundedObject::cBoundedObject()
    : radius(0.0f), maxCells(MAX_CELLS), global(false), queried(false), space(nullptr),
      parked(false), stayLow{}, stayHigh{} {}

cBoundedObject::~cBoundedObject() {
    neighbours.Clear();
    cells.Clear();
}

void cBoundedObject::UpdateBoundingBox() {
    // Translation only: a local x range of -1 to 1 at position 5 becomes 4 to 6.
    const cVector p = GetPosition();
    worldBox = cBox(localBox.GetMin() + p, localBox.GetMax() + p);
}

void cBoundedObject::ComputeBoundingSphere() {
    LogMessage("ComputeBoundingSphere function is not implemented.", LOG_REFUSED, "BoundedObject", cString());
    radius = 0.0f;
}

void cBoundedObject::ComputeBoundingBox() {
    localBox = cBox(cVector(-radius, -radius, -radius), cVector(radius, radius, radius));
    UpdateBoundingBox();
}
