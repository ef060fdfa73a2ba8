// cBoundedObject: a scene body with bounds: a local box, a bounding-sphere radius, the world box and
// its filing in the spatial hash (cells, cell range and the neighbours found there).
#pragma once

#include "base/cBox.h"
#include "base/cSearchableArray.h"
#include "render/cBody.h"
#include "render/cBodyList.h"
#include "scene/cCellRange.h"

class cHashSpace;

class cBoundedObject : public cBody {
public:
    static constexpr int MAX_CELLS = 8;

    cBoundedObject();
    ~cBoundedObject() override;

    virtual void UpdateBoundingBox();      // worldBox = localBox moved by the local position
    virtual void ComputeBoundingSphere();  // the base has none: radius 0
    virtual void ComputeBoundingBox();     // the cube of +- radius, then the world box

    const cBox& GetWorldBox() const { return worldBox; }
    const cBox& GetLocalBox() const { return localBox; }
    float GetRadius() const { return radius; }
    bool IsGlobal() const { return global; }
    void SetGlobal(bool value) { global = value; }
    // Not filed in the spatial hash, set before the object is added: a long segment whose box would
    // span hundreds of cells. The physics world tests it against the filed entities whose boxes
    // overlap its own, as if it were their neighbour.
    bool IsQueried() const { return queried; }
    void SetQueried(bool value) { queried = value; }

    // Filing in the spatial hash, kept by cHashSpace.
    const cCellRange& GetCellRange() const { return cellRange; }
    cSearchableArray& GetCells() { return cells; }
    cBodyList& GetNeighbours() { return neighbours; }
    int GetMaxCells() const { return maxCells; }
    bool IsParked() const { return parked; }

protected:
    friend class cHashSpace;

    cBox localBox;  // relative to the body's position
    float radius;   // bounding sphere
    cBox worldBox;
    cCellRange cellRange;
    cSearchableArray cells;  // cHashSection*; not owned
    int maxCells;
    cBodyList neighbours;  // cBoundedObject*; share or nest a cell with this one; not owned
    bool global;           // not in the spatial hash; tested against every entity
    bool queried;          // not in the spatial hash; tested against the filed entities it overlaps
    cHashSpace* space;     // the hash space that holds the object (also while parked); not owned
    bool parked;           // filed without cells: its box was not finite or too large
    // The world-box coordinates (minX, maxX, minY, maxY, minZ, maxZ) for which the cell range stays
    // as filed: low <= coordinate < high. Lets the per-step check skip the divisions.
    double stayLow[6];
    double stayHigh[6];
};
