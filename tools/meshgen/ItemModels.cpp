// The field items: each stands on a flat "shadow" cluster, has a node "ref" on top (the detector,
// the signs and the seeds go there) and a clip of its own name played when it is clicked; the gym,
// the lab and the rest also loop a "<name>_work" clip while a bee works inside. The belt is decor.
#include <string>

#include "Palette.h"
#include "cCatalogue.h"

namespace {

// Builds the field items and the belt into the catalogue, one function per item or family. An
// item's function first calls Item, or Deck which calls it, to create the model with its base
// node, shadow and ref; it then fetches that same model through catalogue.Last(), adds shapes and
// moving parts, and finally its clips. No other model may be added between those two calls, or
// Last would give the wrong one. Parts hang under base, so a clip that moves base carries the
// whole item with it.
const char* const ITEM_TEXTURE = "pal_itm01";

// A new item: the base mesh with its shadow, and the ref node at the given height.
int Item(cCatalogue& catalogue, const std::string& name, float shadow, float refHeight) {
    cModelBuilder& model = catalogue.Model(name, ITEM_TEXTURE);
    // The parent -1 makes this the root node. The name is fixed because Click and several work
    // clips move "base".
    const int base = model.Mesh("base", -1, {0, 0, 0});
    cMeshBuilder& m = model.Geometry(base);
    m.SetCluster(model.Cluster(base, "shadow"));
    // An ellipse, 0.85 as deep as it is wide: the faucet's shadow of 5.0 is 4.25 along y.
    m.Disc(At({0, 0, 0.05f}, {shadow, shadow * 0.85f, 1}), 16, SHADOW);
    // The callers go on drawing into this same mesh; without the return to cluster 0 their shapes
    // would join the shadow.
    m.SetCluster(0);
    // A child of base, so whatever is attached there hops along with the item.
    model.Bone("ref", base, {0, 0, refHeight});
    return base;
}

// The click: a hop and a wobble that ends where it started.
void Click(cCatalogue& catalogue, const std::string& name) {
    // Takes the item's own name, which is how the click finds it; items with a moving part of
    // their own, such as the faucet, build this clip themselves and do not call Click.
    cClipBuilder& clip = catalogue.Clip(name, 12);
    clip.Move("base", [](float p) { return Pose{{0, 0, 1.2f * Bump(p)}, {0, 4 * Wave(p, 2), 0}}; });
}

void Faucet(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/faucet", 5.0f, 11.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    // The profile climbs the outer wall to a rim at 1.3 and comes back down inside to a floor at
    // 0.6, leaving a hollow for the water.
    m.Lathe({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.2f, 1.2f}, {3.6f, 1.3f}, {3.4f, 0.6f}, {0.0f, 0.6f}}, 14,
            At({0, 1.5f, 0}), STONE);
    // The water lies at 0.9, between floor and rim, and its radius of 3.3 keeps it inside the
    // wall.
    m.Disc(At({0, 1.5f, 0.9f}, {3.3f, 3.3f, 1}), 14, WATER);
    m.Drum(At({0, -2.0f, 0}, {0.7f, 0.7f, 10.0f}), 8, METAL);
    m.Tube({{0, -2.0f, 9.0f}, {0, 0.0f, 9.6f}, {0, 1.6f, 8.6f}, {0, 1.8f, 7.4f}}, 0.45f, 8, METAL);
    // Its node sits on the pipe's axis, just above the top at 10.0, so the turn about z spins the
    // handle in place.
    const int handle = model.Mesh("handle", base, {0, -2.0f, 10.3f});
    cMeshBuilder& h = model.Geometry(handle);
    h.Lathe({{0.0f, 0.0f}, {1.3f, 0.0f}, {1.3f, 0.3f}, {0.0f, 0.3f}}, 10, At({0, 0, 0}), ALERT);
    h.Box(At({0, 0, 0.4f}, {1.4f, 0.2f, 0.2f}), ALERT);
    // Straight below the spout's mouth, which ends at y 1.8 and z 7.4; move these two nodes with
    // it.
    model.Bone("water_flow", base, {0, 1.8f, 7.1f});
    model.Bone("water_stream", base, {0, 1.8f, 6.0f});
    cClipBuilder& clip = catalogue.Clip("Items/faucet", 15);
    // A full circle, so the handle ends looking as it began.
    clip.Move("handle", [](float p) { return Pose{{}, {0, 0, 360 * Ease(p)}}; });
    clip.Move("base", [](float p) { return Pose{{0, 0, 0.5f * Bump(p)}, {}}; });
}

void Well(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/well", 7.0f, 13.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    // Has no floor: the profile stops inside at radius 3.6 and height 2.6, exactly where the water
    // disc closes it. Changing one without the other opens a gap.
    m.Lathe({{4.8f, 0.0f}, {4.6f, 3.4f}, {3.6f, 3.4f}, {3.6f, 2.6f}}, 12, At({0, 0, 0}), STONE);
    m.Disc(At({0, 0, 2.6f}, {3.6f, 3.6f, 1}), 12, WATER);
    for (float side : {-1.0f, 1.0f}) {
        m.Box(At({side * 4.0f, 0, 6.5f}, {0.35f, 0.35f, 3.2f}), WOOD);
    }
    m.Lathe({{5.6f, 0.0f}, {0.0f, 3.0f}}, 4, At({0, 0, 9.4f}, {1.0f, 0.8f, 1.0f}), ITM_ROOF, 45);
    // The underside of the roof, a separate flat piece because the sloped one above is a single
    // open surface and this side has another colour.
    m.Lathe({{0.0f, 0.0f}, {5.6f, 0.0f}}, 4, At({0, 0, 9.4f}, {1.0f, 0.8f, 1.0f}), DARK_WOOD, 45);
    m.Tube({{-4.0f, 0, 7.5f}, {4.0f, 0, 7.5f}}, 0.3f, 6, DARK_WOOD);
    const int bucket = model.Mesh("bucket", base, {0, 0, 5.0f});
    cMeshBuilder& b = model.Geometry(bucket);
    b.Lathe({{0.0f, 0.0f}, {0.9f, 0.0f}, {1.1f, 1.3f}, {0.0f, 1.3f}}, 10, At({0, 0, 0}), WOOD);
    // The rope's upper end is at 5.0 + 2.5 = 7.5, the height of the axle, so bucket and axle have
    // to move together.
    b.Tube({{0, 0, 1.3f}, {0, 0, 2.5f}}, 0.06f, 3, CREAM);
    // Both water nodes belong to base and not to the bucket, so the bucket's swing does not move
    // them.
    model.Bone("water_flow", base, {0, 0, 5.4f});
    model.Bone("water_stream", base, {0, 0, 4.0f});
    cClipBuilder& clip = catalogue.Clip("Items/well", 20);
    clip.Move("bucket", [](float p) { return Pose{{0, 0, 1.5f * Bump(p)}, {0, 0, 20 * Wave(p)}}; });
}

void Trashcan(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/trashcan", 4.0f, 8.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    m.Lathe({{0.0f, 0.0f}, {2.6f, 0.0f}, {3.0f, 6.5f}, {0.0f, 6.5f}}, 14, At({0, 0, 0}), METAL);
    for (float z : {1.5f, 3.5f, 5.5f}) {
        m.Lathe({{2.75f, z - 0.2f}, {2.95f, z}, {2.75f, z + 0.2f}}, 14, At({0, 0, 0}), DARK_METAL);
    }
    // The node is the hinge, on the can's rear rim. The lid's shapes are shifted forward by the
    // same 3.0 to lie centred on the can, so a turn about x swings the lid from the rim and not
    // about its middle.
    const int lid = model.Mesh("lid", base, {0, -3.0f, 6.5f});
    cMeshBuilder& l = model.Geometry(lid);
    l.Lathe({{3.3f, 0.0f}, {3.2f, 0.4f}, {2.0f, 0.9f}, {0.0f, 1.1f}}, 14, At({0, 3.0f, 0}), METAL);
    l.Tube({{-0.7f, 3.0f, 1.1f}, {-0.5f, 3.0f, 1.7f}, {0.5f, 3.0f, 1.7f}, {0.7f, 3.0f, 1.1f}}, 0.2f, 5,
           DARK_METAL);
    cClipBuilder& clip = catalogue.Clip("Items/trashcan", 15);
    clip.Move("lid", [](float p) { return Pose{{}, {-70 * Bump(p), 0, 0}}; });
}

void Compostbin(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/compostbin", 7.0f, 8.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    for (int i = 0; i < 4; ++i) {
        // Plank centres at 1.0, 2.7, 4.4 and 6.1; being 1.4 high, they leave gaps of 0.3 through
        // which the compost shows.
        const float z = 1.0f + 1.7f * float(i);
        m.Box(At({0, -4.0f, z}, {5.0f, 0.3f, 0.7f}), i % 2 ? DARK_WOOD : WOOD);
        // Swaps the two woods against the opposite wall, so the layers alternate differently at
        // front and back.
        m.Box(At({0, 4.0f, z}, {5.0f, 0.3f, 0.7f}), i % 2 ? WOOD : DARK_WOOD);
        m.Box(At({-4.7f, 0, z}, {0.3f, 3.7f, 0.7f}), WOOD);
        m.Box(At({4.7f, 0, z}, {0.3f, 3.7f, 0.7f}), DARK_WOOD);
    }
    // Peaks at 7.6, above the top planks' edge at 6.8, so the heap shows over the walls.
    m.Lathe({{4.4f, 0.0f}, {3.8f, 5.5f}, {2.0f, 7.2f}, {0.0f, 7.6f}}, 8, At({0, 0, 0}, {1.0f, 0.85f, 1.0f}),
            ITM_COMPOST, 22.5f);
    for (int i = 0; i < 4; ++i) {
        m.Outline({{0.0f, 0.0f}, {0.5f, 1.0f}, {0.0f, 2.0f}, {-0.5f, 1.0f}},
                  At({-1.5f + float(i), 0.5f * float(i % 2), 7.0f}, {1, 1, 1},
                     AboutX(60).Then(AboutZ(float(i) * 80))),
                  LEAF, true);
    }
    // Three places for bags in a row before the front wall, at x -4, 0 and 4; the names count from
    // 1.
    for (int n = 1; n <= 3; ++n) {
        model.Bone("compost_bag_pos_" + std::to_string(n), base, {-4.0f + 4.0f * float(n - 1), 6.0f, 0.0f});
    }
    Click(catalogue, "Items/compostbin");
}

void Funnel(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/funnel", 5.5f, 14.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    for (int i = 0; i < 3; ++i) {
        // Three legs 120 degrees apart; the 0.5 is in radians and turns the whole tripod by about
        // 29 degrees.
        const float a = float(i) / 3.0f * 2.0f * PI_F + 0.5f;
        m.Tube({{std::cos(a) * 4.0f, std::sin(a) * 4.0f, 0}, {std::cos(a) * 3.2f, std::sin(a) * 3.2f, 9.0f}},
               0.35f, 5, DARK_WOOD);
    }
    m.Lathe({{0.6f, 4.0f}, {0.6f, 6.5f}, {1.2f, 8.0f}, {4.5f, 12.0f}, {5.0f, 12.6f}}, 16, At({0, 0, 0}),
            HONEY);
    // The inside of the cone. Its points run from the rim down to the axis, the reverse of the
    // outer surface, because it is seen from above.
    m.Lathe({{4.6f, 12.4f}, {1.1f, 8.3f}, {0.0f, 8.0f}}, 16, At({0, 0, 0}), AMBER);
    // The lip joins the outer edge, radius 5.0 at 12.6, to the inner one, 4.6 at 12.4, and so
    // closes the wall's thickness.
    m.Lathe({{5.0f, 12.6f}, {5.1f, 12.9f}, {4.6f, 12.4f}}, 16, At({0, 0, 0}), AMBER);
    // Starts 0.2 up inside the neck and has the neck's radius of 0.6, which hides the joint.
    m.Tube({{0, 0, 4.2f}, {0, 1.0f, 2.5f}, {0, 3.0f, 2.0f}}, 0.6f, 6, METAL);
    Click(catalogue, "Items/funnel");
}

// Builds both hives from one set of measures given for size 1. The big one adds a roof and lifts
// the ref node by 4 more: 12 * 1.3 + 4 = 19.6, just above the roof's tip at 14.5 * 1.3 = 18.85.
void Hive(cCatalogue& catalogue, const std::string& name, float size, bool big) {
    const int base = Item(catalogue, name, 6.0f * size, 12.0f * size + (big ? 4.0f : 0.0f));
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    // A Place scales only the shape and not the position it is moved to, so positions away from
    // the origin must be multiplied by size as well, as the roof's and the door's are below.
    m.Drum(At({0, 0, 0}, Vec3{3.0f, 3.0f, 2.0f} * size), 8, WOOD);
    const int bands = 6;
    for (int i = 0; i < bands; ++i) {
        const float z0 = 2.0f + 1.5f * float(i);
        // Outline of the dome at a height, in size 1 units: 5.2 at the bottom, about 1.78 at the
        // top of the last band. A band ends at the height where the next begins and both ask this
        // function, so their edges meet without a gap.
        auto radius = [&](float z) {
            const float t = (z - 2.0f) / (1.5f * float(bands));
            return 5.0f * std::sqrt(std::max(0.0f, 1.0f - t * t * 0.9f)) + 0.2f;
        };
        // The middle point bulges out by 0.35, which gives the coiled look; the colours alternate
        // from band to band.
        m.Lathe({{radius(z0), z0}, {radius(z0) + 0.35f, z0 + 0.75f}, {radius(z0 + 1.5f), z0 + 1.5f}}, 14,
                At({0, 0, 0}, {size, size, size}), i % 2 ? AMBER : ITM_HIVE);
    }
    m.Lathe({{1.4f, 11.0f}, {0.0f, 11.6f}}, 14, At({0, 0, 0}, {size, size, size}), AMBER);
    m.Lathe({{1.2f, 0.0f}, {0.0f, 0.0f}}, 10, At(Vec3{0, 4.7f, 3.8f} * size, {size, size, size}, AboutX(-90)),
            BLACK);
    // The roof's edge at 6.5 overhangs the dome's 5.2. The second shape closes it from below.
    if (big) {
        m.Lathe({{6.5f, 0.0f}, {0.0f, 3.5f}}, 8, At(Vec3{0, 0, 11.0f} * size, {size, size, size}), ITM_ROOF,
                22.5f);
        m.Lathe({{0.0f, 0.0f}, {6.5f, 0.0f}}, 8, At(Vec3{0, 0, 11.0f} * size, {size, size, size}), DARK_WOOD,
                22.5f);
    }
    const int door = model.Mesh("door", base, Vec3{0, 4.8f, 2.4f} * size);
    model.Geometry(door).Box(At({0, 0, 0}, Vec3{1.6f, 0.25f, 0.3f} * size), DARK_WOOD);
    Click(catalogue, name);
}

void Seedbox(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/seedbox", 5.5f, 5.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    m.Box(At({0, 0, 2.2f}, {4.5f, 3.2f, 2.2f}), WOOD);
    for (float x : {-4.6f, 4.6f}) {
        m.Box(At({x, 0, 2.2f}, {0.25f, 3.4f, 2.4f}), DARK_WOOD);
    }
    // Spans 4.4 to 4.6, so it lies on the box's top face instead of coinciding with it.
    m.Box(At({0, 0, 4.5f}, {4.2f, 3.0f, 0.1f}), SOIL);
    m.Box(At({0, 3.3f, 2.6f}, {2.2f, 0.1f, 1.2f}), CREAM);
    // A ball flattened to a badge. It reaches y 3.55, past the plate's front at 3.4, so it stands
    // out from the plate.
    m.Ball(At({0, 3.45f, 2.6f}, {0.8f, 0.1f, 0.8f}), 8, 4, GOOD);
    const int sign = model.Mesh("sign", base, {3.0f, -2.0f, 4.4f});
    cMeshBuilder& s = model.Geometry(sign);
    s.Box(At({0, 0, 1.5f}, {0.2f, 0.2f, 1.5f}), DARK_WOOD);
    s.Box(At({0, 0, 3.2f}, {1.5f, 0.15f, 1.0f}), CREAM);
    Click(catalogue, "Items/seedbox");
}

// The honey meter: a post with a round dial housing, its centre where the faces and the finger of
// the dial (their own models) sit.
void Meter(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/meter", 4.0f, 16.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    m.Lathe({{0.0f, 0.0f}, {2.0f, 0.0f}, {1.6f, 1.0f}, {0.0f, 1.0f}}, 10, At({0, 0, 0}), STONE);
    m.Drum(At({0, 0, 1.0f}, {0.6f, 0.6f, 8.5f}), 8, WOOD);
    // Modelled lying down and turned by -90 about x, so that its axis points forward; the
    // profile's second number is then depth. The face lies at -0.1 and the rim at 0.5, which
    // leaves a recess 0.6 deep in front of the face.
    m.Lathe({{0.0f, -0.6f},
             {4.2f, -0.6f},
             {4.4f, 0.0f},
             {4.2f, 0.5f},
             {3.6f, 0.5f},
             {3.6f, -0.1f},
             {0.0f, -0.1f}},
            20, At({0, 0.8f, 12.0f}, {1, 1, 1}, AboutX(-90)), HONEY);
    m.Lathe({{0.9f, 0.0f}, {0.0f, 1.2f}}, 8, At({0, 0.8f, 16.3f}), ITM_COIN);
    // The pivot is 0.2 below the bell's mouth, since the shape is lifted by 1.6, so the bell rocks
    // on its foot.
    const int bell = model.Mesh("bell", base, {0, 0.8f, 16.6f});
    model.Geometry(bell).Lathe({{0.0f, -1.4f}, {1.0f, -1.4f}, {0.5f, -0.3f}, {0.0f, 0.0f}}, 10,
                               At({0, 0, 1.6f}), ITM_COIN);
    cClipBuilder& clip = catalogue.Clip("Items/meter", 15);
    // The factor 1 - p lets the swing die out, so the bell comes to rest upright.
    clip.Move("bell", [](float p) { return Pose{{}, {0, 25 * Wave(p, 3) * (1.0f - p), 0}}; });
}

// A work place: a wooden deck with the place where the working bee shows.
int Deck(cCatalogue& catalogue, const std::string& name, const std::string& anchor) {
    // Gives all the work places the same shadow and the same ref height of 10, whatever is built
    // on the deck.
    const int base = Item(catalogue, name, 8.0f, 10.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    m.Lathe({{0.0f, 0.0f}, {7.0f, 0.0f}, {7.0f, 1.0f}, {0.0f, 1.0f}}, 8, At({0, 0, 0}), WOOD, 22.5f);
    // Rises from 1.0 at its edge to 1.05 in the middle, so it does not share the plane of the
    // deck's top face.
    m.Lathe({{6.2f, 1.0f}, {0.0f, 1.05f}}, 8, At({0, 0, 0}), DARK_WOOD, 22.5f);
    // The name differs from place to place, so the caller passes it; it stands at the deck's
    // surface, a little to the front.
    model.Bone(anchor, base, {0, 1.0f, 1.0f});
    return base;
}

// The blocks keep three alike sets of local names apart. In each one Deck comes first and Last
// must follow before another model is added; the click clip and the looping work clip then go to
// the same model.
void Workplaces(cCatalogue& catalogue) {
    {
        const int base = Deck(catalogue, "Items/gym", "anim_pos_gym");
        cModelBuilder& model = catalogue.Last();
        cMeshBuilder& m = model.Geometry(base);
        for (float x : {-5.0f, 5.0f}) {
            m.Box(At({x, -3.0f, 4.0f}, {0.4f, 0.4f, 3.0f}), METAL);
        }
        m.Tube({{-5.5f, -3.0f, 6.5f}, {5.5f, -3.0f, 6.5f}}, 0.25f, 6, METAL);
        // The node lies at the bar's height, so the clip's offsets are measured from the weights'
        // resting place on it.
        const int weight = model.Mesh("weights", base, {0, -3.0f, 6.5f});
        cMeshBuilder& w = model.Geometry(weight);
        for (float x : {-4.0f, 4.0f}) {
            // Turned by 90 degrees about y, so that the flat discs stand upright with their axis
            // along the bar.
            w.Lathe({{0.0f, 0.0f}, {1.6f, 0.0f}, {1.6f, 0.7f}, {0.0f, 0.7f}}, 12,
                    At({x, 0, 0}, {1, 1, 1}, AboutY(90)), ALERT);
        }
        Click(catalogue, "Items/gym");
        cClipBuilder& work = catalogue.Clip("Items/gym_work", 30);
        // The absolute value folds the wave's downward half upward, so the weights only rise from
        // their place and do not sink below the bar. Base adds its own 0.1 in the same rhythm.
        work.Move("weights", [](float p) { return Pose{{0, 0, 0.6f * std::fabs(Wave(p, 2))}, {}}; });
        work.Move("base", [](float p) { return Pose{{0, 0, 0.1f * std::fabs(Wave(p, 2))}, {}}; });
    }
    {
        const int base = Deck(catalogue, "Items/lab", "anim_pos_lab");
        cModelBuilder& model = catalogue.Last();
        cMeshBuilder& m = model.Geometry(base);
        // The top is 0.6 thick and ends at 4.8, where the flasks' node stands; its underside at
        // 4.2 meets the legs, which rise from the deck at 1.0.
        m.Box(At({0, -3.5f, 4.5f}, {5.0f, 1.8f, 0.3f}), WHITE);
        for (float x : {-4.5f, 4.5f}) {
            m.Box(At({x, -3.5f, 2.6f}, {0.3f, 1.5f, 1.6f}), METAL);
        }
        // One node for the three flasks, so they shake together as a set.
        const int flasks = model.Mesh("flasks", base, {0, -3.5f, 4.8f});
        cMeshBuilder& f = model.Geometry(flasks);
        const int cells[3] = {GOOD, ALERT, WATER};
        for (int i = 0; i < 3; ++i) {
            f.Lathe({{0.0f, 0.0f}, {1.0f, 0.1f}, {1.1f, 0.8f}, {0.4f, 1.6f}, {0.4f, 2.3f}, {0.0f, 2.3f}}, 10,
                    At({-3.0f + 3.0f * float(i), 0, 0}), cells[i]);
        }
        Click(catalogue, "Items/lab");
        cClipBuilder& work = catalogue.Clip("Items/lab_work", 30);
        work.Move("flasks", [](float p) {
            return Pose{{0, 0, 0.3f * std::fabs(Wave(p, 3))}, {0, 3 * Wave(p, 3), 0}};
        });
        work.Move("base", [](float p) { return Pose{{}, {0, 1 * Wave(p, 2), 0}}; });
    }
    {
        const int base = Deck(catalogue, "Items/rest", "anim_pos_rest");
        cModelBuilder& model = catalogue.Last();
        cMeshBuilder& m = model.Geometry(base);
        for (float x : {-5.5f, 5.5f}) {
            m.Box(At({x, 0, 5.0f}, {0.35f, 0.35f, 4.0f}), WOOD);
        }
        // At 9.0, where the posts end: they are centred on 5.0 and reach 4.0 either way.
        const int roof = model.Mesh("roof", base, {0, 0, 9.0f});
        model.Geometry(roof).Lathe({{8.0f, 0.0f}, {0.0f, 3.5f}}, 4, At({0, 0, 0}, {1.0f, 0.6f, 1.0f}),
                                   ITM_ROOF, 45);
        model.Geometry(roof).Lathe({{0.0f, 0.0f}, {8.0f, 0.0f}}, 4, At({0, 0, 0}, {1.0f, 0.6f, 1.0f}),
                                   DARK_WOOD, 45);
        const int pillow = model.Mesh("pillow", base, {-3.0f, 0, 1.5f});
        model.Geometry(pillow).Ball(At({0, 0, 0}, {2.0f, 1.4f, 0.7f}), 10, 5, CREAM);
        Click(catalogue, "Items/rest");
        cClipBuilder& work = catalogue.Clip("Items/rest_work", 45);
        // No absolute value here, so the pillow moves both above and below its resting height.
        work.Move("pillow", [](float p) { return Pose{{0, 0, 0.2f * Wave(p)}, {}}; });
        work.Move("roof", [](float p) { return Pose{{}, {0, 1.5f * Wave(p), 0}}; });
    }
}

// World 2's hive: a straw skep in coiled bands on a little wooden stand, its entrance at the front.
void Skep(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/skep", 6.0f, 14.0f);
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    m.Lathe({{0.0f, 0.0f}, {4.6f, 0.0f}, {4.6f, 1.6f}, {0.0f, 1.6f}}, 8, At({0, 0, 0}), DARK_WOOD, 22.5f);
    // A constexpr constant can be read inside the lambda below without being captured.
    constexpr int BANDS = 7;
    for (int i = 0; i < BANDS; ++i) {
        const float z0 = 1.6f + 1.45f * float(i);
        auto radius = [](float z) {
            const float t = (z - 1.6f) / (1.45f * float(BANDS));
            // At the top of the last band t is 1 and the root's argument 0; rounding could push it
            // just below, and the max keeps the root from giving a NaN. The added 0.3 keeps the
            // top from shrinking to a point.
            return 5.2f * std::sqrt(std::max(0.0f, 1.0f - t * t)) + 0.3f;
        };
        // Each band is turned 6 degrees further than the one below, so the edges of the 14 sides
        // do not line up in columns.
        m.Lathe({{radius(z0), z0}, {radius(z0) + 0.4f, z0 + 0.72f}, {radius(z0 + 1.45f), z0 + 1.45f}}, 14,
                At({0, 0, 0}), i % 2 ? AMBER : HONEY, float(i) * 6.0f);
    }
    // Begins at 11.7, slightly below the last band's end at 11.75, and is wider than that band's
    // 0.3 opening, which it covers.
    m.Lathe({{0.9f, 11.7f}, {0.0f, 12.2f}}, 14, At({0, 0, 0}), AMBER);
    const int door = model.Mesh("door", base, {0, 4.9f, 2.4f});
    model.Geometry(door).Lathe({{1.1f, 0.0f}, {0.0f, 0.0f}}, 10, At({0, 0, 0}, {1, 1, 1}, AboutX(-90)),
                               BLACK);
    Click(catalogue, "Items/skep");
}

// A flower container: a raised wooden planter with two soil beds, where the level's start puts a
// flower bed at each "slot_" node (the item's first node's children other than "ref").
void Planter(cCatalogue& catalogue) {
    const int base = Item(catalogue, "Items/planter", 11.0f, 4.0f);
    // Walls, posts and soil are all drawn into base itself. A further node under base would count
    // as a slot, since the level's start takes the children other than ref.
    cModelBuilder& model = catalogue.Last();
    cMeshBuilder& m = model.Geometry(base);
    for (float y : {-4.2f, 4.2f}) {
        m.Box(At({0, y, 0.9f}, {10.4f, 0.35f, 0.9f}), WOOD);
    }
    for (float x : {-10.4f, 10.4f}) {
        m.Box(At({x, 0, 0.9f}, {0.35f, 4.2f, 0.9f}), DARK_WOOD);
    }
    for (float x : {-10.4f, 0.0f, 10.4f}) {
        for (float y : {-4.2f, 4.2f}) {
            m.Drum(At({x, y, 0}, {0.6f, 0.6f, 2.2f}), 6, DARK_WOOD);
        }
    }
    // The divider is 0.3 to either side of the middle; the beds, of radius 4.6 about x -5 and 5,
    // stop at 0.4 and so stay clear of it.
    m.Box(At({0, 0, 0.9f}, {0.3f, 3.9f, 0.8f}), DARK_WOOD);
    for (float x : {-5.0f, 5.0f}) {
        m.Lathe({{4.6f, 1.3f}, {3.6f, 1.55f}, {2.4f, 1.5f}, {1.2f, 1.62f}, {0.0f, 1.55f}}, 12,
                At({x, 0, 0}, {1.0f, 0.85f, 1.0f}), SOIL, 15.0f);
    }
    // The slots share the beds' centres and lie 0.05 above the soil there, which is at 1.55; a bed
    // that moves must take its slot along.
    model.Bone("slot_1", base, {-5.0f, 0, 1.6f});
    model.Bone("slot_2", base, {5.0f, 0, 1.6f});
    Click(catalogue, "Items/planter");
}

// The belt: decor, a conveyor piece with its belt in the belt texture; no ref.
void Belt(cCatalogue& catalogue) {
    // Does not go through Item, which would add a ref node, so the shadow is set up here by hand.
    // It gets no clip either.
    cModelBuilder& model = catalogue.Model("Items/belt", ITEM_TEXTURE);
    const int base = model.Mesh("base", -1, {0, 0, 0});
    cMeshBuilder& m = model.Geometry(base);
    m.SetCluster(model.Cluster(base, "shadow"));
    m.Disc(At({0, 0, 0.05f}, {11.0f, 4.5f, 1}), 16, SHADOW);
    m.SetCluster(0);
    for (float x : {-9.0f, 0.0f, 9.0f}) {
        for (float y : {-2.6f, 2.6f}) {
            m.Box(At({x, y, 1.5f}, {0.4f, 0.3f, 1.5f}), DARK_METAL);
        }
    }
    for (float y : {-2.8f, 2.8f}) {
        m.Box(At({0, y, 3.2f}, {10.5f, 0.25f, 0.5f}), METAL);
    }
    for (int i = 0; i < 6; ++i) {
        // Six rollers from x -9 to 9, 3.6 apart. Their tops reach 3.25, just into the belt, whose
        // underside is at 3.2.
        m.Tube({{-9.0f + 3.6f * float(i), -2.5f, 2.9f}, {-9.0f + 3.6f * float(i), 2.5f, 2.9f}}, 0.35f, 6,
               DARK_METAL);
    }
    // The belt gets its own cluster because it uses another texture than the rest of the model.
    // Cluster and planar mapping are not set back afterwards, so this has to stay the last shape
    // drawn into the mesh, or new parts must go above it.
    m.SetCluster(model.Cluster(base, "belt", "belt_0001"));
    m.SetPlanar(5.0f);
    m.Box(At({0, 0, 3.3f}, {10.0f, 2.5f, 0.1f}), 0);
}

}  // namespace

// Adds 15 models: the two hives come from one function and the gym, lab and rest from Workplaces.
// Each function finishes its model before the next starts, which the use of Last depends on.
void AddItemModels(cCatalogue& catalogue) {
    Faucet(catalogue);
    Well(catalogue);
    Trashcan(catalogue);
    Compostbin(catalogue);
    Funnel(catalogue);
    Hive(catalogue, "Items/hive", 1.0f, false);
    Hive(catalogue, "Items/hive_big", 1.3f, true);
    Skep(catalogue);
    Planter(catalogue);
    Seedbox(catalogue);
    Meter(catalogue);
    Workplaces(catalogue);
    Belt(catalogue);
}
