// cHashSpace: the spatial hash. Bounded objects are filed in cubic grid cells of a hierarchy of
// levels, each level halving the cell size, on the coarsest level whose cells are not crowded; an
// object's neighbours are the objects of its cells, of their ancestors and of their descendants.
// Cells exist only where objects were and stay until Clear.
#pragma once

#include <cstdint>

#include "base/cBox.h"
#include "base/cHashTable.h"
#include "render/cBodyList.h"
#include "scene/cCellRange.h"

class cBoundedObject;
class cHashSection;

class cHashSpace : public cTracked {
public:
    static constexpr int BUCKETS = 1024;
    static constexpr int CAPACITY = 128;
    static constexpr int MAX_LEVEL = 16;                 // filing never descends further
    static constexpr int32_t MAX_RANGE_CELLS = 32768;    // a larger box is kept out of the cells
    static constexpr float COORD_LIMIT = 1073741824.0f;  // 2^30: cell coordinates are clamped to it

    cHashSpace();
    ~cHashSpace();  // unfiles every object, then deletes every cell

    void AddObject(cBoundedObject* object);
    void RemoveObject(cBoundedObject* object);
    // Re-files the object when its box has moved to other cells of its level.
    void UpdateObject(cBoundedObject* object);
    void Clear();       // unfiles every object, deletes every cell, 1024 buckets again
    void ResetTable();  // 1024 buckets again

    // False (range untouched) for a box that is not finite or spans more than MAX_RANGE_CELLS.
    bool GetCellRange(int level, const cBox& box, cCellRange& range) const;
    // An object of this box would be filed in cells, not parked.
    bool FilesBox(const cBox& box) const;
    cHashSection* GetCell(int level, int x, int y, int z, bool create);
    int CountObjects(const cCellRange& range);
    void FileObject(cBoundedObject* object, const cCellRange& range);
    void AddToCell(cHashSection* cell, cBoundedObject* object);

    float GetRootSize() const { return rootSize; }
    void SetRootSize(float size) { rootSize = size; }
    int GetCapacity() const { return capacity; }
    int GetCellCount() const;
    int GetObjectCount() const { return objectCount; }  // added and not removed, parked ones too
    bool Holds(const cBoundedObject* object) const;     // added here and not removed

private:
    // Files an object that is in no cell, from level 0, or parks it when its box is not sane.
    void File(cBoundedObject* object);
    // Takes the object out of its cells and neighbour lists; it stays known to this space.
    void Unfile(cBoundedObject* object);
    void Park(cBoundedObject* object);
    static void Detach(cBoundedObject* object);  // forgets its filing, as when every object leaves
    void DetachAll();                            // every object of every cell leaves this space

    float rootSize;    // edge of a level-0 cell; 0: the first filed object sets it
    cHashTable cells;  // cHashSection*, by name; owned
    int capacity;
    cBodyList parkedObjects;  // cBoundedObject*: added, but kept out of the cells; not owned
    int objectCount;
};
