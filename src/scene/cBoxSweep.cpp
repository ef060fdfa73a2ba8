// cBoxSweep: the sort by minimum x and the sweep.
#include "scene/cBoxSweep.h"

#include <algorithm>

cBoxSweep::~cBoxSweep() {
    boxes.Free();
    order.Free();
    sorted.Free();
}

void cBoxSweep::Begin() {
    boxes.SetCount(0);
}

int cBoxSweep::Add(const cBox& box) {
    return boxes.Add(box);
}

void cBoxSweep::Sort() {
    const int count = boxes.GetCount();
    const cBox* box = boxes.GetData();
    if (order.GetCount() != count) {
        // Another set of boxes: sorted from scratch.
        order.SetCount(count);
        int* ids = order.GetData();
        for (int i = 0; i < count; ++i) {
            ids[i] = i;
        }
        std::sort(ids, ids + count, [box](int a, int b) { return box[a].minX < box[b].minX; });
        return;
    }
    // The same count: most likely the same boxes moved a little. Insertion sort from the last order,
    // given up for a full sort once it has moved more than a few entries per box.
    int* ids = order.GetData();
    long moves = 0;
    const long budget = 8L * count + 64;
    for (int i = 1; i < count; ++i) {
        const int id = ids[i];
        const float key = box[id].minX;
        int j = i;
        while (j > 0 && box[ids[j - 1]].minX > key) {
            ids[j] = ids[j - 1];
            --j;
        }
        ids[j] = id;
        moves += i - j;
        if (moves > budget) {
            std::sort(ids, ids + count, [box](int a, int b) { return box[a].minX < box[b].minX; });
            return;
        }
    }
}

void cBoxSweep::FindPairs(cArray<cPair>& pairs) {
    Sort();
    const int count = boxes.GetCount();
    const int* ids = order.GetData();
    sorted.SetCount(count);
    cBox* s = sorted.GetData();
    for (int i = 0; i < count; ++i) {
        s[i] = boxes[ids[i]];
    }
    // Sorted by minimum x, a box that starts beyond a's maximum x cannot overlap a, nor can any after
    // it; the rest get the whole test.
    for (int i = 0; i < count; ++i) {
        const cBox a = s[i];
        for (int j = i + 1; j < count && s[j].minX <= a.maxX; ++j) {
            const cBox& b = s[j];
            const bool disjoint = (a.minX > b.maxX) | (a.maxX < b.minX) | (a.minY > b.maxY) |
                                  (a.maxY < b.minY) | (a.minZ > b.maxZ) | (a.maxZ < b.minZ);
            if (!disjoint) {
                pairs.Add(cPair{ids[i], ids[j]});
            }
        }
    }
}
