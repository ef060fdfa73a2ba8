// The world's decor: the ground around the field, the conveyor, and fences, trees, bushes, rocks,
// the shed and the windmill with its turning sails.
#include <string>

#include "Palette.h"
#include "cCatalogue.h"

namespace {

// Used for the objects here; the grounds name a grass texture of their own.
const char* const WORLD_TEXTURE = "pal_wld01";

// The field is 280 x 200 around the origin and flat; the ground rolls into low hills around it.
constexpr float FIELD_HALF_X = 140.0f;
constexpr float FIELD_HALF_Y = 100.0f;

// Zero over the field and a 10-unit margin around it. The bracket stays between 14 - 6 - 5 = 3 and
// 25, so the ground never dips below the field. At x = 180, y = 0 the distance is 30, the rise
// 0.5, and the height 0.25 * 12.8, about 3.2.
float GroundHeight(float x, float y) {
    const float dx = std::max(0.0f, std::fabs(x) - FIELD_HALF_X - 10.0f);
    const float dy = std::max(0.0f, std::fabs(y) - FIELD_HALF_Y - 10.0f);
    // The distance to the flat rectangle: beyond a corner both parts count, so the hills follow a
    // rounded corner.
    const float beyond = std::sqrt(dx * dx + dy * dy);
    const float rise = std::min(1.0f, beyond / 60.0f);
    // Squaring the rise makes the slope start at zero, so no crease shows where the flat part
    // ends.
    return rise * rise * (14.0f + 6.0f * std::sin(x * 0.031f) + 5.0f * std::cos(y * 0.043f + 1.0f));
}

void Conveyor(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/conveyor", WORLD_TEXTURE);
    const int frame = model.Mesh("frame", -1, {0, 0, 0});
    cMeshBuilder& m = model.Geometry(frame);
    const float half = 50.0f;
    for (int i = 0; i <= 5; ++i) {
        // Six pairs of legs, 20 apart, from -50 to 50.
        const float x = -half + 2.0f * half * float(i) / 5.0f;
        for (float y : {-3.2f, 3.2f}) {
            m.Box(At({x, y, 2.0f}, {0.5f, 0.4f, 2.0f}), DARK_METAL);
        }
    }
    for (float y : {-3.4f, 3.4f}) {
        m.Box(At({0, y, 4.6f}, {half + 1.0f, 0.3f, 0.7f}), WLD_BELT_METAL);
    }
    for (float x : {-half, half}) {
        m.Tube({{x, -3.0f, 4.2f}, {x, 3.0f, 4.2f}}, 0.8f, 8, DARK_METAL);
    }
    // The belt in pieces of one texture tile each, from its corner, inside the clamped texture.
    m.SetCluster(model.Cluster(frame, "belt", "belt_0001"));
    constexpr int BELT_PIECES = 16;
    const float piece = 2.0f * half / float(BELT_PIECES);
    // The tile is one piece long, 100 / 16 = 6.25, and its origin is the belt's corner, so tile
    // lines fall on the joints between pieces. The width of 6 fits within one tile too.
    m.SetPlanar(piece, -half, -3.0f);
    for (int i = 0; i < BELT_PIECES; ++i) {
        // The cell number has no effect while a planar scale is set.
        m.Box(At({-half + piece * (float(i) + 0.5f), 0, 4.6f}, {0.5f * piece, 3.0f, 0.15f}), 0);
    }
}

void Fence(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/fence", WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("fence", -1, {0, 0, 0}));
    for (int i = 0; i < 6; ++i) {
        const float x = -20.0f + 8.0f * float(i);
        m.Box(At({x, 0, 3.0f}, {0.5f, 0.5f, 3.0f}), i % 2 ? WLD_FENCE : DARK_WOOD);
        // A four-sided lathe has its corners on the axes, so it is turned by 45 degrees to line up
        // with the square post. Its half side is 0.72 * cos 45 = 0.51, just over the post's 0.5.
        m.Lathe({{0.72f, 0.0f}, {0.0f, 0.8f}}, 4, At({x, 0, 6.0f}), WLD_FENCE, 45);
    }
    for (float z : {2.2f, 4.6f}) {
        // The rails end at 20.5, flush with the outer sides of the end posts at 20 + 0.5.
        m.Box(At({0, 0.6f, z}, {20.5f, 0.15f, 0.45f}), WLD_FENCE);
    }
}

// A round-crowned tree; the crown's two shades give the season.
void Tree(cCatalogue& catalogue, const char* name, int foliage, int foliageLight) {
    cModelBuilder& model = catalogue.Model(name, WORLD_TEXTURE);
    const int trunk = model.Mesh("trunk", -1, {0, 0, 0});
    cMeshBuilder& t = model.Geometry(trunk);
    t.Lathe({{0.0f, 0.0f}, {3.2f, 0.0f}, {2.2f, 3.0f}, {1.8f, 18.0f}, {1.2f, 24.0f}, {0.0f, 24.0f}}, 8,
            At({0, 0, 0}), WLD_BARK);
    // The branch starts on the trunk's axis, so its lower end is hidden in the wood, and it ends
    // inside the puff on the +x side.
    t.Tube({{0, 0, 14.0f}, {5.0f, 1.0f, 20.0f}, {7.0f, 1.0f, 23.0f}}, 0.9f, 6, WLD_BARK);
    // The crown is a node of its own under the trunk, so the puffs below are placed from its
    // origin at height 26. The middle one reaches down to 26 + 4 - 8.5 = 21.5 and covers the
    // trunk's top at 24.
    const int crown = model.Mesh("crown", trunk, {0, 0, 26.0f});
    cMeshBuilder& c = model.Geometry(crown);
    const Vec3 puffs[5] = {
        {0, 0, 4.0f}, {-7.0f, 2.0f, 0}, {7.0f, 0, -1.0f}, {1.0f, -6.0f, 0}, {0, 6.0f, 1.0f}};
    const float sizes[5] = {10.0f, 7.5f, 7.0f, 7.0f, 6.5f};
    for (int i = 0; i < 5; ++i) {
        // Puffs 0, 2 and 4 take the main shade, 1 and 3 the light one.
        c.Ball(At(puffs[i], {sizes[i], sizes[i], sizes[i] * 0.85f}), 10, 6, i % 2 ? foliageLight : foliage);
    }
}

// A bush of four puffs in two shades, dotted with berries or blossoms.
void Bush(cCatalogue& catalogue, const char* name, int leaf, int leafDark, int dots) {
    cModelBuilder& model = catalogue.Model(name, WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("bush", -1, {0, 0, 0}));
    const Vec3 puffs[4] = {{0, 0, 3.5f}, {-3.5f, 1.0f, 2.5f}, {3.2f, -0.5f, 2.4f}, {0.5f, 3.0f, 2.2f}};
    for (int i = 0; i < 4; ++i) {
        // The first puff is the large one in the middle; the other three lean out of it.
        const float r = i == 0 ? 4.2f : 3.0f;
        m.Ball(At(puffs[i], {r, r, r * 0.85f}), 9, 5, i % 2 ? leafDark : leaf);
    }
    for (int i = 0; i < 5; ++i) {
        // Steps of 1.3 radians put the five dots at 0 to 5.2, short of a full turn, so none falls
        // on another. The sine varies their height by up to 1 around 3.5.
        const float a = float(i) * 1.3f;
        m.Ball(At({std::cos(a) * 3.6f, std::sin(a) * 3.6f - 0.5f, 3.5f + std::sin(a * 2.0f)},
                  {0.5f, 0.5f, 0.5f}),
               5, 3, dots);
    }
}

void Rock(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/rock", WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("rock", -1, {0, 0, 0}));
    // A lumpy ball: a lathe whose rings are pushed in and out, then flattened at the ground.
    std::vector<Ring> profile;
    for (int i = 0; i <= 6; ++i) {
        // Seven rings from -30 to 90 degrees, 20 degrees apart: the ball is cut off below, not at
        // its equator.
        const float a = (-30.0f + 120.0f * float(i) / 6.0f) * PI_F / 180.0f;
        // The last radius is set to exactly 0 to close the top. Adding 0.5 to the sine puts the
        // first ring at height 0, as sin(-30) is -0.5.
        profile.push_back(
            {(i == 6 ? 0.0f : std::cos(a)) * (1.0f + 0.12f * std::sin(float(i) * 2.1f)), std::sin(a) + 0.5f});
    }
    // A point on the axis at the first ring's height closes the flat underside.
    profile.insert(profile.begin(), {0.0f, profile.front().second});
    // Heights of 0 to 1.5 become -1 to 5 after the scale and the offset, so the base is sunk into
    // the ground.
    m.Lathe(profile, 9, At({0, 0, -1.0f}, {6.0f, 4.5f, 4.0f}), WLD_ROCK, 10);
    m.Lathe({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.8f, 0.6f}, {0.0f, 0.7f}}, 7,
            At({5.0f, 2.0f, 0}, {2.0f, 1.6f, 1.6f}), WLD_ROCK_DARK, 20);
}

void Plot(cCatalogue& catalogue) {
    // A bed's tilled patch, flat under the plant's own mound, so that an empty bed shows on the grass:
    // a low rim around a furrowed middle.
    cModelBuilder& model = catalogue.Model("World/plot", WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("plot", -1, {0, 0, 0}));
    // The profile runs from the outer edge in to the axis, which makes the surface face up; there
    // is no underside. The heights go up and down from ring to ring to form the furrows. The phase
    // is half of a 22.5-degree side.
    m.Lathe({{5.0f, 0.0f},
             {4.6f, 0.3f},
             {4.0f, 0.4f},
             {3.5f, 0.22f},
             {3.0f, 0.32f},
             {2.3f, 0.18f},
             {1.6f, 0.28f},
             {0.0f, 0.2f}},
            16, At({0, 0, 0}), SOIL, 11.25f);
}

void Shed(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/shed", WORLD_TEXTURE);
    cMeshBuilder& m = model.Geometry(model.Mesh("shed", -1, {0, 0, 0}));
    // Half extents again: the walls span 20 by 14 and reach from the ground to 12.
    m.Box(At({0, 0, 6.0f}, {10.0f, 7.0f, 6.0f}), WLD_SHED_WALL);
    for (int i = 0; i < 6; ++i) {
        m.Box(At({-8.5f + 3.4f * float(i), 7.05f, 6.0f}, {0.3f, 0.1f, 5.8f}), DARK_WOOD);
    }
    // The door and windows are centred 0.1 further out than the planks, so they stay in front
    // where they overlap them.
    m.Box(At({0, 7.15f, 4.0f}, {2.2f, 0.1f, 4.0f}), DARK_WOOD);
    m.Box(At({6.0f, 7.15f, 8.0f}, {1.6f, 0.1f, 1.4f}), WLD_WINDOW);
    m.Box(At({-6.0f, 7.15f, 8.0f}, {1.6f, 0.1f, 1.4f}), WLD_WINDOW);
    // The roof: a ridge along x over both long sides.
    const float x = 11.0f;
    const Vec3 ridgeL{-x, 0, 17.0f}, ridgeR{x, 0, 17.0f};
    const Vec3 eaveFL{-x, 8.5f, 11.0f}, eaveFR{x, 8.5f, 11.0f}, eaveBL{-x, -8.5f, 11.0f},
        eaveBR{x, -8.5f, 11.0f};
    m.Quad(eaveFL, eaveFR, ridgeR, ridgeL, WLD_SHED_ROOF);
    m.Quad(eaveBR, eaveBL, ridgeL, ridgeR, WLD_SHED_ROOF);
    m.Quad(eaveFR, eaveFL, eaveBL, eaveBR, DARK_WOOD);
    m.Tri(Vec3{-10.0f, 7.0f, 12.0f}, Vec3{-10.0f, 0, 17.0f}, Vec3{-10.0f, -7.0f, 12.0f}, WLD_SHED_WALL);
    m.Tri(Vec3{10.0f, -7.0f, 12.0f}, Vec3{10.0f, 0, 17.0f}, Vec3{10.0f, 7.0f, 12.0f}, WLD_SHED_WALL);
    m.Drum(At({6.0f, -3.0f, 17.0f}, {1.0f, 1.0f, 3.0f}), 8, STONE);
    // A low octagonal slab beside the shed; turning it by half a side sets a flat edge, not a
    // corner, towards the wall.
    m.Lathe({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 0.2f}, {0.0f, 0.2f}}, 8, At({-14.0f, 5.0f, 0}), STONE, 22.5f);
}

void Windmill(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("World/windmill", WORLD_TEXTURE);
    const int tower = model.Mesh("tower", -1, {0, 0, 0});
    cMeshBuilder& t = model.Geometry(tower);
    t.Lathe({{0.0f, 0.0f}, {7.0f, 0.0f}, {6.5f, 2.0f}, {4.5f, 26.0f}, {0.0f, 26.0f}}, 10, At({0, 0, 0}),
            WLD_TRIM);
    // The cap starts at 25.5, below the tower's top at 26, and is wider than it, so no gap shows
    // between them.
    t.Lathe({{4.9f, 25.5f}, {5.0f, 27.0f}, {2.0f, 31.0f}, {0.0f, 31.5f}}, 10, At({0, 0, 0}), WLD_SHED_ROOF);
    t.Box(At({0, 6.3f, 3.0f}, {1.6f, 0.4f, 3.0f}), DARK_WOOD);
    t.Box(At({0, 5.3f, 14.0f}, {1.2f, 0.4f, 1.4f}), WLD_WINDOW);
    // The rotor's origin is the hub, in front of the tower, so a turn about y spins the sails in
    // place.
    const int rotor = model.Mesh("rotor", tower, {0, 5.5f, 25.0f});
    cMeshBuilder& r = model.Geometry(rotor);
    r.Lathe({{0.0f, 0.0f}, {1.2f, 0.0f}, {1.0f, 1.5f}, {0.0f, 2.0f}}, 8,
            At({0, 0, 0}, {1, 1, 1}, AboutX(-90)), DARK_WOOD);
    for (int i = 0; i < 4; ++i) {
        // The turn is used twice: to carry the arm's centre round the hub and to tilt the box
        // itself. For arm 1, at 90 degrees, the centre (0, 0.8, 8) moves to (8, 0.8, 0).
        const Turn turn = AboutY(float(i) * 90.0f);
        r.Box(At(turn.Apply({0, 0.8f, 8.0f}), {0.35f, 0.25f, 8.0f}, turn), WOOD);
        // Set off to one side of the spar and a little in front of it, and carried round by the
        // same turn.
        r.Box(At(turn.Apply({1.6f, 1.0f, 9.5f}), {1.4f, 0.1f, 6.0f}, turn), WLD_SAIL);
    }
    cClipBuilder& clip = catalogue.Clip("World/windmill", 60);
    // One full turn in 60 frames, or 4 s. The speed is even and 360 degrees looks the same as 0,
    // so the clip loops without a jerk.
    clip.Move("rotor", [](float p) { return Pose{{}, {0, 360.0f * p, 0}}; });
}

}  // namespace

void Ground(cCatalogue& catalogue, const std::string& name, const std::string& texture,
            float (*height)(float x, float y)) {
    // One grass tile a cell, and the origin on a cell corner, so that no cell's texture coordinates
    // leave the (clamped) texture.
    constexpr int CELLS_X = 30;
    constexpr int CELLS_Y = 22;
    constexpr float HALF_X = 260.0f;
    constexpr float TILE = 2.0f * HALF_X / float(CELLS_X);
    // The depth follows from the tile size so that cells stay square: a tile is 520 / 30 = 17.33,
    // which gives a half depth of about 190.7.
    constexpr float HALF_Y = 0.5f * TILE * float(CELLS_Y);
    cModelBuilder& model = catalogue.Model(name, texture);
    cMeshBuilder& m = model.Geometry(model.Mesh("ground", -1, {0, 0, 0}));
    m.SetPlanar(TILE);
    // Neighbouring cells work out a shared corner from the same indices, so they get the same
    // position and no cracks open between them.
    auto point = [height](int i, int j) {
        const float x = -HALF_X + 2.0f * HALF_X * float(i) / float(CELLS_X);
        const float y = -HALF_Y + 2.0f * HALF_Y * float(j) / float(CELLS_Y);
        return Vec3{x, y, height(x, y)};
    };
    for (int j = 0; j < CELLS_Y; ++j) {
        for (int i = 0; i < CELLS_X; ++i) {
            // The corners run counter-clockwise seen from above, so the ground faces up.
            m.Quad(point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1), 0);
        }
    }
}

void AddWorldModels(cCatalogue& catalogue) {
    Ground(catalogue, "World/field_ground", "grass_g01", GroundHeight);
    Conveyor(catalogue);
    Fence(catalogue);
    Tree(catalogue, "World/tree", WLD_FOLIAGE, WLD_FOLIAGE_LIGHT);
    Bush(catalogue, "World/bush", WLD_BUSH, WLD_BUSH_DARK, ALERT);
    // Worlds 3 and 4: the orchard in autumn and the heath at dusk.
    Ground(catalogue, "World/field_ground_03", "grass_g03", GroundHeight);
    Ground(catalogue, "World/field_ground_04", "grass_g04", GroundHeight);
    Tree(catalogue, "World/tree_autumn", WLD_AUTUMN_LEAF, WLD_AUTUMN_LIGHT);
    Bush(catalogue, "World/bush_heather", WLD_HEATHER, WLD_HEATHER_DARK, WHITE);
    Rock(catalogue);
    Plot(catalogue);
    Shed(catalogue);
    Windmill(catalogue);
    AddFarWorldModels(catalogue);
}
