// cHeightField: a scrolling mesh over a height map that wraps round at its edges. Up is -Z.
#pragma once

#include "render/cModel.h"

class cHeightField : public cModel {
public:
    cHeightField() = default;

    void Build() override;

    int mapWidth = 0;  // cells of the height map
    int mapHeight = 0;
    int columns = 0;  // vertices of the mesh
    int rows = 0;
    const float* heights = nullptr;  // mapWidth x mapHeight, row after row; not owned
    float cellSize = 1.0f;
    float alpha = 1.0f;  // 0 to 1
    float scrollX = 0.0f;
    float scrollY = 0.0f;
};
