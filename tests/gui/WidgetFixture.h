// WidgetFixture: the models' resource manager of ModelFixture with the interface material
// "SYSTEM/blendedgui", and readers of the vertices the widgets' models are built with.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/ModelFixture.h"

// Format 0 (lines, shapes) and format 1 (rectangles, sprites) vertices.
struct PlainVertex {
    float x, y, z;
    uint32_t color;
};
struct TexturedVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

class WidgetFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gui = AddMaterial("SYSTEM/blendedgui");
    }

    static int VertexCount(cModel* model) { return model->GetVertexBytesUsed() / model->GetStride(); }
    static int IndexCount(cModel* model) { return model->GetIndexBytesUsed(0) / model->GetIndexSize(); }
    template <class Vertex>
    static Vertex VertexAt(cModel* model, int i) {
        Vertex vertex;
        std::memcpy(&vertex, model->GetVertexData() + i * model->GetStride(), sizeof(vertex));
        return vertex;
    }

    cMaterial* gui = nullptr;
};
