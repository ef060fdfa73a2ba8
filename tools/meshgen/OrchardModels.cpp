// World 2's decor, the orchard by the creek: its meadow ground, apple and blossom trees, a red barn,
// dry-stone walls, round hay bales, the creek along the back of the field with a footbridge over it,
// and a cart. All on pal_wld02 but the ground, which tiles grass_g02 like the first field's grass.
#include <string>
#include <vector>

#include "Palette.h"
#include "cCatalogue.h"

namespace {

const char* const ORCHARD_TEXTURE = "pal_wld02";

// The field is 280 x 200 around the origin and flat, as world 1's; beyond it the meadow rises in
// long, gentle waves, higher at the back where the creek runs below the hills.
constexpr float FIELD_HALF_X = 140.0f;
constexpr float FIELD_HALF_Y = 100.0f;

float GroundHeight(float x, float y) {
    const float dx = std::max(0.0f, std::fabs(x) - FIELD_HALF_X - 6.0f);
    const float dy = std::max(0.0f, std::fabs(y) - FIELD_HALF_Y - 6.0f);
    const float beyond = std::sqrt(dx * dx + dy * dy);
    const float rise = std::min(1.0f, beyond / 80.0f);
    const float back = y < 0.0f ? 1.35f : 0.8f;
    return rise * back * (18.0f + 7.0f * std::sin(x * 0.022f + 0.7f) + 4.0f * std::cos(y * 0.05f));
}

// A fruit tree: a short, leaning trunk with three boughs under a wide, low crown; apples or
// blossom dot the crown.
void FruitTree(cCatalogue& catalogue, const std::string& name, int leaf, int leafLight, int fruit) {
    cModelBuilder& model = catalogue.Model(name, ORCHARD_TEXTURE);
    const int trunk = model.Mesh("trunk", -1, {0, 0, 0});
    cMeshBuilder& t = model.Geometry(trunk);
    t.Lathe({{0.0f, 0.0f}, {2.6f, 0.0f}, {1.8f, 2.0f}, {1.5f, 10.0f}, {1.1f, 14.0f}, {0.0f, 14.0f}}, 8,
            At({0, 0, 0}), W2_BARK);
    t.Tube({{0, 0, 9.0f}, {-4.0f, 1.0f, 13.0f}, {-7.0f, 0.5f, 15.0f}}, 0.7f, 6, W2_BARK);
    t.Tube({{0, 0, 10.0f}, {4.5f, -1.0f, 14.0f}, {7.5f, -1.0f, 15.5f}}, 0.7f, 6, W2_BARK);
    t.Tube({{0, 0, 12.0f}, {0.5f, 4.0f, 16.0f}}, 0.6f, 6, W2_BARK);
    const int crown = model.Mesh("crown", trunk, {0, 0, 18.0f});
    cMeshBuilder& c = model.Geometry(crown);
    const Vec3 puffs[6] = {{0, 0, 2.0f},     {-7.5f, 1.0f, -1.0f}, {7.5f, -0.5f, -1.0f},
                           {0, -6.5f, 0.0f}, {0.5f, 6.5f, 0.5f},   {0, 0, 6.0f}};
    const float sizes[6] = {8.5f, 6.5f, 6.5f, 6.0f, 6.0f, 5.5f};
    for (int i = 0; i < 6; ++i) {
        c.Ball(At(puffs[i], {sizes[i], sizes[i], sizes[i] * 0.7f}), 9, 5, i % 2 ? leafLight : leaf);
    }
    for (int i = 0; i < 14; ++i) {
        const float a = float(i) * 2.4f;
        const float r = 7.0f + 3.0f * std::sin(float(i) * 1.7f);
        c.Ball(At({std::cos(a) * r, std::sin(a) * r, -1.0f + 5.0f * std::fabs(std::sin(float(i) * 0.9f))},
                  {0.8f, 0.8f, 0.8f}),
               5, 3, fruit);
    }
}

void Barn(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/barn", ORCHARD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("barn", -1, {0, 0, 0}));
    // The walls, with planks marked by darker battens, and white trim at the corners.
    m.Box(At({0, 0, 8.0f}, {13.0f, 9.0f, 8.0f}), W2_BARN);
    for (int i = 0; i < 9; ++i) {
        const float x = -12.0f + 3.0f * float(i);
        m.Box(At({x, 9.05f, 8.0f}, {0.25f, 0.1f, 7.8f}), W2_BARN_DARK);
        m.Box(At({x, -9.05f, 8.0f}, {0.25f, 0.1f, 7.8f}), W2_BARN_DARK);
    }
    for (float x : {-13.1f, 13.1f}) {
        for (float y : {-9.1f, 9.1f}) {
            m.Box(At({x, y, 8.0f}, {0.4f, 0.4f, 8.0f}), W2_BARN_TRIM);
        }
    }
    // The great door with its white cross, and a hay loft window above it.
    m.Box(At({0, 9.2f, 5.5f}, {4.5f, 0.15f, 5.5f}), W2_BARN_DARK);
    m.Tube({{-4.3f, 9.4f, 0.4f}, {4.3f, 9.4f, 10.6f}}, 0.35f, 4, W2_BARN_TRIM);
    m.Tube({{4.3f, 9.4f, 0.4f}, {-4.3f, 9.4f, 10.6f}}, 0.35f, 4, W2_BARN_TRIM);
    m.Box(At({0, 9.2f, 13.5f}, {2.2f, 0.15f, 1.8f}), W2_BARN_TRIM);
    m.Box(At({0, 9.3f, 13.5f}, {1.6f, 0.15f, 1.3f}), W2_HAY);
    // A gambrel roof: two pitches each side along x, slate grey, with gable ends.
    const float x = 14.0f;
    const Vec3 eaveF{0, 10.0f, 16.0f}, kneeF{0, 6.0f, 22.0f}, ridge{0, 0, 25.0f}, kneeB{0, -6.0f, 22.0f},
        eaveB{0, -10.0f, 16.0f};
    const Vec3 l{-x, 0, 0}, r{x, 0, 0};
    m.Quad(kneeF + l, kneeF + r, eaveF + r, eaveF + l, W2_SLATE);
    m.Quad(ridge + l, ridge + r, kneeF + r, kneeF + l, W2_SLATE);
    m.Quad(ridge + r, ridge + l, kneeB + l, kneeB + r, W2_SLATE);
    m.Quad(kneeB + r, kneeB + l, eaveB + l, eaveB + r, W2_SLATE);
    m.Quad(eaveB + r, eaveB + l, eaveF + l, eaveF + r, W2_BARN_DARK);
    for (float side : {-13.0f, 13.0f}) {
        const Vec3 s{side, 0, 0};
        const Vec3 a = Vec3{0, 9.0f, 16.0f} + s, b = Vec3{0, 5.4f, 21.6f} + s, c = Vec3{0, 0, 24.4f} + s,
                   d = Vec3{0, -5.4f, 21.6f} + s, e = Vec3{0, -9.0f, 16.0f} + s;
        if (side > 0) {
            m.Tri(a, b, c, W2_BARN);
            m.Tri(a, c, e, W2_BARN);
            m.Tri(e, c, d, W2_BARN);
        } else {
            m.Tri(c, b, a, W2_BARN);
            m.Tri(e, c, a, W2_BARN);
            m.Tri(d, c, e, W2_BARN);
        }
    }
    // A weather vane on the ridge.
    m.Drum(At({6.0f, 0, 25.0f}, {0.2f, 0.2f, 4.0f}), 6, DARK_METAL);
    m.Box(At({6.0f, 0, 28.5f}, {1.6f, 0.1f, 0.5f}), DARK_METAL);
}

void StoneWall(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/stone_wall", ORCHARD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("wall", -1, {0, 0, 0}));
    // Two courses of rounded stones along x, capped with flat stones, 40 long as world 1's fence.
    for (int course = 0; course < 2; ++course) {
        for (int i = 0; i < 9; ++i) {
            const float x = -18.0f + 4.5f * float(i) + (course ? 2.25f : 0.0f);
            if (x > 19.0f) {
                continue;
            }
            const float w = 2.4f + 0.4f * std::sin(float(i * 3 + course));
            m.Ball(At({x, 0, 1.4f + 2.3f * float(course)}, {w, 1.8f, 1.35f}), 6, 3,
                   (i + course) % 3 ? W2_WALL_STONE : W2_WALL_STONE_DARK);
        }
    }
    for (int i = 0; i < 5; ++i) {
        m.Box(
            At({-16.0f + 8.0f * float(i), 0, 5.4f}, {3.9f, 1.6f, 0.45f}, AboutZ(float(i % 2) * 4.0f - 2.0f)),
            W2_WALL_STONE_DARK);
    }
}

void HayBale(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/haybale", ORCHARD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("bale", -1, {0, 0, 0}));
    // A round bale lying on its side along x, with its spiral face and binding twine.
    const Place lying = At({0, 0, 3.6f}, {1, 1, 1}, AboutY(90));
    m.Lathe(
        {{0.0f, -4.0f}, {3.2f, -4.0f}, {3.6f, -3.4f}, {3.7f, 0.0f}, {3.6f, 3.4f}, {3.2f, 4.0f}, {0.0f, 4.0f}},
        14, lying, W2_HAY);
    for (float side : {-4.02f, 4.02f}) {
        for (int ring = 1; ring <= 2; ++ring) {
            const float r = 1.1f * float(ring);
            // Outward on the lower face, inward on the upper, so each ring faces away from the bale.
            const std::vector<Ring> ringProfile = side < 0 ? std::vector<Ring>{{r, side}, {r + 0.35f, side}}
                                                           : std::vector<Ring>{{r + 0.35f, side}, {r, side}};
            m.Lathe(ringProfile, 14, lying, W2_HAY_DARK, float(ring) * 8.0f);
        }
    }
    for (float z : {-1.6f, 1.6f}) {
        m.Lathe({{3.75f, z - 0.15f}, {3.8f, z}, {3.75f, z + 0.15f}}, 14, lying, W2_HAY_DARK);
    }
    // Loose straw at its foot.
    for (int i = 0; i < 4; ++i) {
        m.Outline({{0.0f, 0.0f}, {1.6f, 0.3f}, {1.4f, 1.0f}}, At({-3.0f + 2.0f * float(i), 3.2f, 0.05f}),
                  W2_STRAW, false);
    }
}

void Creek(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/creek", ORCHARD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("creek", -1, {0, 0, 0}));
    // A winding strip of water along x, 300 long, between pebble banks, with light ripples.
    constexpr int STEPS = 30;
    auto middle = [](float x) { return 7.0f * std::sin(x * 0.021f) + 3.0f * std::sin(x * 0.07f + 1.0f); };
    for (int i = 0; i < STEPS; ++i) {
        const float x0 = -150.0f + 300.0f * float(i) / float(STEPS);
        const float x1 = -150.0f + 300.0f * float(i + 1) / float(STEPS);
        const float y0 = middle(x0), y1 = middle(x1);
        const float w0 = 5.0f + 1.2f * std::sin(x0 * 0.05f), w1 = 5.0f + 1.2f * std::sin(x1 * 0.05f);
        m.Quad({x0, y0 - w0, 0.15f}, {x1, y1 - w1, 0.15f}, {x1, y1 + w1, 0.15f}, {x0, y0 + w0, 0.15f},
               i % 4 == 1 ? W2_CREEK_LIGHT : W2_CREEK);
        for (float side : {-1.0f, 1.0f}) {
            const float in0 = y0 + side * w0, in1 = y1 + side * w1;
            const float out0 = y0 + side * (w0 + 2.2f), out1 = y1 + side * (w1 + 2.2f);
            if (side > 0) {
                m.Quad({x0, in0, 0.15f}, {x1, in1, 0.15f}, {x1, out1, 0.1f}, {x0, out0, 0.1f}, W2_PEBBLE);
            } else {
                m.Quad({x0, out0, 0.1f}, {x1, out1, 0.1f}, {x1, in1, 0.15f}, {x0, in0, 0.15f}, W2_PEBBLE);
            }
        }
    }
    // Stones in the water and reeds with cattails on the banks.
    for (int i = 0; i < 12; ++i) {
        const float x = -140.0f + 24.0f * float(i) + 5.0f * std::sin(float(i));
        const float y = middle(x) + (i % 2 ? 2.5f : -2.0f);
        m.Ball(At({x, y, 0.2f}, {1.3f, 1.0f, 0.6f}), 6, 3, i % 3 ? W2_PEBBLE : W2_WALL_STONE_DARK);
    }
    for (int i = 0; i < 10; ++i) {
        const float x = -135.0f + 29.0f * float(i);
        const float side = i % 2 ? 1.0f : -1.0f;
        const float y = middle(x) + side * 7.5f;
        for (int k = 0; k < 3; ++k) {
            const Vec3 foot{x + float(k) * 0.9f - 0.9f, y + float(k % 2) * 0.6f, 0};
            m.Tube({foot, foot + Vec3{0.3f * float(k - 1), 0.2f, 4.0f + float(k)}}, 0.15f, 3, W2_REED);
        }
        m.Drum(At({x, y + 0.3f, 4.2f}, {0.35f, 0.35f, 1.2f}), 5, W2_CATTAIL);
    }
}

void Footbridge(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/footbridge", ORCHARD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("bridge", -1, {0, 0, 0}));
    // Planks arching across y over the creek, with a rail on each side.
    constexpr int PLANKS = 9;
    auto height = [](float y) { return 1.6f + 1.2f * std::cos(y / 9.0f * PI_F * 0.5f); };
    for (int i = 0; i < PLANKS; ++i) {
        const float y = -8.0f + 16.0f * float(i) / float(PLANKS - 1);
        m.Box(At({0, y, height(y)}, {3.2f, 0.85f, 0.2f}), i % 2 ? W2_PLANK : DARK_WOOD);
    }
    for (float x : {-3.0f, 3.0f}) {
        std::vector<Vec3> rail;
        for (int i = 0; i <= 6; ++i) {
            const float y = -8.0f + 16.0f * float(i) / 6.0f;
            rail.push_back({x, y, height(y) + 2.6f});
        }
        m.Tube(rail, 0.2f, 5, DARK_WOOD);
        for (int i = 0; i <= 4; ++i) {
            const float y = -8.0f + 4.0f * float(i);
            m.Box(At({x, y, height(y) + 1.3f}, {0.2f, 0.2f, 1.3f}), DARK_WOOD);
        }
    }
}

void Cart(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/cart", ORCHARD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("cart", -1, {0, 0, 0}));
    // A wooden hand cart loaded with apples, its shafts resting on the ground.
    m.Box(At({0, 0, 4.2f}, {4.5f, 3.0f, 0.3f}), W2_PLANK);
    for (float y : {-3.0f, 3.0f}) {
        m.Box(At({0, y, 5.3f}, {4.5f, 0.25f, 1.0f}), DARK_WOOD);
    }
    for (float x : {-4.5f, 4.5f}) {
        m.Box(At({x, 0, 5.3f}, {0.25f, 3.0f, 1.0f}), DARK_WOOD);
    }
    for (float y : {-3.4f, 3.4f}) {
        m.Lathe({{0.0f, -0.3f}, {3.0f, -0.3f}, {3.0f, 0.3f}, {0.0f, 0.3f}}, 10,
                At({0, y, 3.0f}, {1, 1, 1}, AboutX(90)), DARK_WOOD);
    }
    for (float y : {-1.5f, 1.5f}) {
        m.Tube({{4.5f, y, 4.0f}, {11.0f, y, 0.4f}}, 0.3f, 4, W2_PLANK);
    }
    for (int i = 0; i < 10; ++i) {
        const float x = -3.2f + 1.6f * float(i % 5);
        const float y = i < 5 ? -1.1f : 1.1f;
        m.Ball(At({x, y, 5.4f + 0.4f * float(i % 2)}, {1.0f, 1.0f, 1.0f}), 6, 4, i % 3 ? W2_APPLE : W2_PEAR);
    }
}

}  // namespace

void AddOrchardModels(cCatalogue& catalogue) {
    Ground(catalogue, "World/orchard_ground", "grass_g02", GroundHeight);
    FruitTree(catalogue, "World/apple_tree", W2_LEAF, W2_LEAF_LIGHT, W2_APPLE);
    FruitTree(catalogue, "World/blossom_tree", W2_BLOSSOM, W2_BLOSSOM_LIGHT, W2_LEAF_LIGHT);
    Barn(catalogue);
    StoneWall(catalogue);
    HayBale(catalogue);
    Creek(catalogue);
    Footbridge(catalogue);
    Cart(catalogue);
}
