// cHashSection: one cell of the spatial hash, named "level:x,y,z". It holds the objects filed in it
// and knows its parent cell (the cell of the level above that contains it) and its child cells.
#pragma once

#include <cstdint>

#include "base/cHashObject.h"
#include "base/cSearchableArray.h"
#include "render/cBodyList.h"

class cBoundedObject;

class cHashSection : public cHashObject {
public:
    cHashSection() = default;
    ~cHashSection() override;

    // Makes object and every other object of the ancestor cells mutual neighbours.
    void LinkWithAncestors(cBoundedObject* object);
    // The same with the objects of this cell and of every cell below it.
    void LinkWithSubtree(cBoundedObject* object);
    // Adds each to the other's neighbours unless it is already there (by identity).
    static void Link(cBoundedObject* a, cBoundedObject* b);

    int32_t level = 0;
    int32_t x = 0, y = 0, z = 0;     // cell coordinates on the level
    cBodyList objects;               // cBoundedObject*; not owned
    cHashSection* parent = nullptr;  // null on level 0
    cSearchableArray children;       // cHashSection*; owned by the hash space's table

private:
    void LinkWithSelfAndAncestors(cBoundedObject* object);
};
