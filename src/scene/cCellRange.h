// cCellRange: the block of grid cells of one level that a box touches in the spatial hash, with
// inclusive cell coordinates.
#pragma once

#include <cstdint>

class cCellRange {
public:
    int32_t x0 = 0, x1 = 0;
    int32_t y0 = 0, y1 = 0;
    int32_t z0 = 0, z1 = 0;
    int32_t cellCount = 0;  // cells of the block, held at INT32_MAX when larger
    int32_t level = 0;

    bool Differs(const cCellRange& o) const {
        return level != o.level || x0 != o.x0 || x1 != o.x1 || y0 != o.y0 || y1 != o.y1 || z0 != o.z0 ||
               z1 != o.z1;
    }
};
