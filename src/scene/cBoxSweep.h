// cBoxSweep: the pairs of overlapping boxes among many, by a sweep along x. The boxes are sorted by
// their minimum x and each is tested only against those that start before its own maximum x. The
// order of the last sweep is the first guess of the next, so boxes that moved a little since cost a
// pass of insertion sort.
#pragma once

#include "base/cArray.h"
#include "base/cBox.h"
#include "base/cTracked.h"

class cBoxSweep : public cTracked {
public:
    struct cPair {
        int first;  // ids: the order of Add since Begin
        int second;
    };

    cBoxSweep() = default;
    ~cBoxSweep();
    cBoxSweep(const cBoxSweep&) = delete;
    cBoxSweep& operator=(const cBoxSweep&) = delete;

    void Begin();              // no boxes; the last order is kept as the next guess
    int Add(const cBox& box);  // its id
    int GetCount() const { return boxes.GetCount(); }
    // Appends every pair of boxes that overlap as cPhysicsEntity::BoxesOverlap has it (boxes that
    // only touch overlap, every comparison made, an inverted box too), each pair once, in no set
    // order. The boxes must not hold a NaN.
    void FindPairs(cArray<cPair>& pairs);

private:
    void Sort();

    cArray<cBox> boxes;   // by id
    cArray<int> order;    // ids by ascending minimum x
    cArray<cBox> sorted;  // boxes in that order
};
