// The decor that only worlds 3 and 4 stand among: the orchard's pines and haystacks, the heath's
// standing stones and lanterns. Their grounds, autumn trees and heather share the shapes of world 1's
// (WorldModels.cpp).
#include <cmath>

#include "Palette.h"
#include "cCatalogue.h"

namespace {

const char* const WORLD_TEXTURE = "pal_wld01";

void Pine(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/pine", WORLD_TEXTURE);
    const int trunk = model.Mesh("trunk", -1, {0, 0, 0});
    cMeshBuilder& t = model.Geometry(trunk);
    t.Lathe({{0.0f, 0.0f}, {2.0f, 0.0f}, {1.4f, 2.0f}, {1.0f, 10.0f}, {0.0f, 10.0f}}, 7, At({0, 0, 0}),
            WLD_BARK);
    const int crown = model.Mesh("crown", trunk, {0, 0, 6.0f});
    cMeshBuilder& c = model.Geometry(crown);
    // Three stacked cones, each narrower, the lowest darkest.
    for (int i = 0; i < 3; ++i) {
        const float base = 7.0f * float(i);
        const float r = 9.0f - 2.4f * float(i);
        c.Lathe({{0.0f, 0.0f}, {r, 0.0f}, {r * 0.8f, 1.5f}, {0.0f, 11.0f}}, 9, At({0, 0, base}),
                i == 1 ? DEEP_LEAF : WLD_PINE, 20.0f * float(i));
    }
}

void Haystack(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/haystack", WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("haystack", -1, {0, 0, 0}));
    m.Lathe({{0.0f, 0.0f}, {6.0f, 0.0f}, {6.4f, 3.0f}, {5.6f, 7.0f}, {3.6f, 10.0f}, {0.0f, 11.5f}}, 11,
            At({0, 0, 0}), WLD_HAY, 8.0f);
    // A band of rope round its middle and a fork leaning on it.
    m.Lathe({{6.45f, 3.6f}, {6.3f, 4.4f}}, 11, At({0, 0, 0}), DARK_WOOD, 8.0f);
    m.Tube({{7.0f, -1.0f, 0.0f}, {5.0f, -1.5f, 9.0f}}, 0.3f, 5, WOOD);
    for (float dy : {-0.6f, 0.0f, 0.6f}) {
        m.Tube({{5.0f, -1.5f + dy, 9.0f}, {4.6f, -1.6f + dy, 11.0f}}, 0.12f, 4, METAL);
    }
}

void StandingStone(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/standing_stone", WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("stone", -1, {0, 0, 0}));
    m.Lathe({{0.0f, 0.0f}, {3.2f, 0.0f}, {3.0f, 6.0f}, {2.4f, 14.0f}, {1.4f, 17.0f}, {0.0f, 17.6f}}, 9,
            At({0, 0, 0}, {1.0f, 0.6f, 1.0f}), WLD_MOONSTONE, 15.0f);
    // Moss at its foot.
    m.Lathe({{0.0f, 0.0f}, {3.9f, 0.0f}, {3.3f, 1.0f}, {0.0f, 1.2f}}, 12, At({0, 0, 0}, {1.0f, 0.75f, 1.0f}),
            DEEP_LEAF, 5.0f);
}

void Lantern(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/lantern", WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("lantern", -1, {0, 0, 0}));
    m.Lathe({{0.0f, 0.0f}, {1.4f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}, 10, At({0, 0, 0}), DARK_STONE);
    m.Drum(At({0, 0, 0.8f}, {0.45f, 0.45f, 12.0f}), 8, DARK_WOOD);
    m.Box(At({1.6f, 0, 12.4f}, {2.0f, 0.3f, 0.3f}), DARK_WOOD);
    // The lamp hangs from the arm: a glowing body under a small roof.
    m.Box(At({3.0f, 0, 10.4f}, {0.9f, 0.9f, 1.3f}), WLD_LANTERN_GLOW);
    m.Lathe({{0.0f, 0.0f}, {1.4f, 0.0f}, {0.0f, 1.2f}}, 4, At({3.0f, 0, 11.7f}), BEE_DARK, 45.0f);
    m.Lathe({{0.0f, 0.0f}, {1.1f, 0.0f}, {0.0f, -0.6f}}, 4, At({3.0f, 0, 9.1f}), BEE_DARK, 45.0f);
}

}  // namespace

void AddFarWorldModels(cCatalogue& catalogue) {
    Pine(catalogue);
    Haystack(catalogue);
    StandingStone(catalogue);
    Lantern(catalogue);
}
