// cFoliage: the grass of a world. Thousands of small upright textured quads scattered over
// rectangular or disc patches, swaying in a wind that runs on one clock shared by all foliage.
// Up is -Z: a blade's top lies at a smaller z than its foot.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cVector.h"
#include "render/cModel.h"

class cFoliage : public cModel {
public:
    static constexpr int VERTEX_FORMAT = 4;  // position, normal, colour, u, v: 36 bytes

    struct cFoliagePatch {
        int firstBlade;
        int bladeCount;
        int function;  // kept for the owner; not used by the model
    };
    struct cFoliageBlade {
        cVector base;       // foot point
        cVector direction;  // unit facing direction
        cVector side;       // (direction.y, -direction.x, 0), not normalised
        float width;
        float height;
        uint32_t color;
        cVector corner0, corner1;  // foot corners
        cVector top0, top1;        // top corners, unswayed
        cVector sway;              // wind offset of the top edge
        int frame;                 // -1: the whole texture
    };

    cFoliage();

    void Build() override;
    void Update(float dt) override;
    void AddRectPatch(int count, int frame, float minSize, float maxSize, uint32_t color, int function,
                      float x0, float x1, float y0, float y1, float z, const cVector& direction);
    void AddDiscPatch(int count, int frame, float minSize, float maxSize, uint32_t color, int function,
                      float centreX, float centreY, float z, float radius, const cVector& direction);
    // No blades and no patches; storage and the draw order stay.
    void Clear() {
        blades.SetCount(0);
        patches.SetCount(0);
    }
    // Draw order by ascending base y.
    void SortBlades();
    void SetFramesPerRow(int n) { framesPerRow = n; }

    const cArray<cFoliageBlade>& GetBlades() const { return blades; }
    const cArray<cFoliagePatch>& GetPatches() const { return patches; }
    const cArray<int>& GetDrawOrder() const { return drawOrder; }
    static float GetClock();

private:
    float Draw() {
        seed = seed * 69069u + 1u;
        return static_cast<float>(seed / 4294967296.0);
    }
    // Appends the patch and room for its blades; returns its first blade.
    int BeginPatch(int count, int function);
    cVector Jitter(const cVector& direction);
    void Shape(cFoliageBlade& blade, const cVector& base, const cVector& direction, float size, int frame,
               uint32_t color);

    int framesPerRow;
    uint32_t seed;
    cArray<cFoliagePatch> patches;
    cArray<cFoliageBlade> blades;
    cArray<int> drawOrder;
};
