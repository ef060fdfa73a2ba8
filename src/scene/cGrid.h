// cGrid: the editor's line grid on the ground plane, every highlightEvery-th line from the centre
// in the highlight colour. The grid entity writes the fields and marks the model dirty.
#pragma once

#include <cstdint>

#include "render/cModel.h"

class cGrid : public cModel {
public:
    cGrid();

    void Build() override;

    float spacing = 10.0f;
    // Lines on each side of the centre line; below 0 counts as 0, above MAX_SIZE as MAX_SIZE (a
    // script's size would otherwise overflow the vertex count).
    int size = 25;
    static constexpr int MAX_SIZE = 10000;
    uint32_t color = 0xFF303030u;
    uint32_t colorHighlight = 0xFF505050u;
    int highlightEvery = 5;  // below 1 counts as 1
};
