// The flowers: five stage models for each of the nine species (sprout, bud, bloom, seeding,
// withered), the planned bed's marker, and the shooting clips of the cactus, the rose and the weed.
// Every stage stands on a soil mound with a flat "shadow" cluster; blooming and seeding stages have
// the node "nektar" at the flower's heart. Each stage's clip ends on the stage's neutral pose.
#include <string>

#include "Palette.h"
#include "cCatalogue.h"

namespace {

// Builds the flower models and their clips into the catalogue from one table of species.
// AddFlowerModels walks the table and calls FlowerStage five times per row; StageLook turns the
// row and stage number into sizes, tilts and colours, and the helpers draw the mound, petals and
// leaves. A model is a tree of named nodes, soil carrying the stem and the stem carrying leaves
// and head, so a turn or move of the stem takes the whole plant along. The clips address nodes by
// those names, so a renamed node needs its clip changed too.
const char* const FLOWER_TEXTURE = "pal_flw01";

// Selects how FlowerStage builds the head. BELLS and SPIKES have branches of their own; PETALS,
// CACTUS, ROSE and WEED share the last one and differ there in heart size, number of layers and
// petal shape.
enum class eHead { PETALS, BELLS, SPIKES, CACTUS, ROSE, WEED };

struct Species {
    const char* base;
    eHead head;
    int petalCell;
    int centreCell;
    // Also the number of bells or of spikes, for the heads built from those.
    int petals;
    float petalLength;
    float petalWidth;
    // Full height before FlowerStage multiplies it by the stage's growth and by 1.2: the daisy's
    // 7.0 gives 7.0 * 0.3 * 1.2 = 2.52 as a sprout and 8.4 in bloom.
    float height;
    float openTilt;  // petals' tilt above the horizontal when open, degrees
};

// The row order matters: FlowerStage adds a row's index to FLW_PETAL_DAISY to find its light
// shade, so lavender, row 5, takes the fifth cell after the daisy's. A row inserted or moved here
// needs the same change among those palette cells.
const Species SPECIES[] = {
    {"daisy", eHead::PETALS, DAISY, FLW_HEART_DAISY, 12, 2.4f, 0.8f, 7.0f, 12.0f},
    {"marigold", eHead::PETALS, MARIGOLD, FLW_HEART_MARIGOLD, 10, 2.0f, 1.3f, 6.0f, 25.0f},
    {"bluebell", eHead::BELLS, BLUEBELL, FLW_HEART_BLUEBELL, 3, 1.4f, 1.0f, 7.5f, 0.0f},
    {"sunflower", eHead::PETALS, SUNFLOWER, FLW_HEART_SUNFLOWER, 14, 2.6f, 1.0f, 10.0f, 8.0f},
    {"poppy", eHead::PETALS, POPPY, FLW_HEART_POPPY, 5, 2.6f, 2.4f, 7.0f, 30.0f},
    {"lavender", eHead::SPIKES, LAVENDER, FLW_HEART_LAVENDER, 5, 3.0f, 0.5f, 6.0f, 65.0f},
    {"cactus", eHead::CACTUS, CACTUS_BLOOM, FLW_HEART_CACTUS, 6, 1.2f, 0.8f, 6.5f, 35.0f},
    {"rose", eHead::ROSE, ROSE, FLW_HEART_ROSE, 8, 2.0f, 1.7f, 7.0f, 40.0f},
    {"weed", eHead::WEED, WEED, FLW_HEART_WEED, 7, 2.0f, 0.6f, 6.0f, 20.0f},
};

// The shadow disc reaches 1.3 times the mound's radius, 3.9 for a mound of 3.0, so a rim of it
// shows around the soil.
void Soil(cModelBuilder& model, int soil, float radius) {
    cMeshBuilder& m = model.Geometry(soil);
    m.Lathe({{radius, 0.0f}, {radius * 0.85f, 0.5f}, {radius * 0.5f, 0.8f}, {0.0f, 0.9f}}, 12, At({0, 0, 0}),
            SOIL, 15);
    m.SetCluster(model.Cluster(soil, "shadow"));
    m.Disc(At({0, 0, 0.05f}, {radius * 1.3f, radius * 1.3f, 1}), 14, SHADOW);
    // Back to cluster 0, so that whatever is added to this mesh later does not join the shadow.
    m.SetCluster(0);
}

// Lies flat with its base at the origin and its tip along +y, so the turn of the node that holds
// it lifts the tip about the base and then needs only an angle about z to place it in the ring.
void Petal(cMeshBuilder& m, float length, float width, int cell) {
    m.Outline({{0.0f, 0.0f},
               {width * 0.5f, length * 0.3f},
               {width * 0.45f, length * 0.8f},
               {0.0f, length},
               {-width * 0.45f, length * 0.8f},
               {-width * 0.5f, length * 0.3f}},
              At({0, 0, 0}), cell, true);
}

// Tilts each leaf up by 25 degrees first and only then swings it round the stem; the other order
// would tilt them all about the same fixed axis. Three leaves stand at 30, 150 and 270 degrees. A
// count of 0 draws nothing and never reaches the division.
void Leaves(cMeshBuilder& m, int count, float length, int cell) {
    for (int i = 0; i < count; ++i) {
        const float angle = float(i) * 360.0f / float(count) + 30.0f;
        m.Outline({{0.0f, 0.0f},
                   {0.5f * length * 0.35f, length * 0.4f},
                   {0.0f, length},
                   {-0.5f * length * 0.35f, length * 0.4f}},
                  At({0, 0, 0}, {1, 1, 1}, AboutX(25).Then(AboutZ(angle))), cell, true);
    }
}

struct Stage {
    int stage;   // 1 to 5
    float grow;  // 0..1 of the full height
    // Factor on the size of petals, bells and florets; 0 for the sprout, whose head is built
    // without them.
    float petalScale;
    // Degrees above the horizontal, negative when drooping. Bells take only -0.3 of it.
    float petalTilt;
    int petalCell;
    int leafCell;
    float headTurn;  // degrees about x, the head nodding forward
    float stemTurn;
};

// Gives the resting pose of a stage, the one its clip ends on. A stage outside 1 to 4 gets the
// withered look.
Stage StageLook(const Species& s, int stage) {
    switch (stage) {
        case 1:
            return {1, 0.3f, 0.0f, 0.0f, s.petalCell, FLW_LEAF_LIGHT, 0, 0};
        case 2:
            return {2, 0.7f, 0.6f, 80.0f, s.head == eHead::CACTUS ? CACTUS : LEAF, LEAF, 0, 0};
        case 3:
            return {3, 1.0f, 1.0f, s.openTilt, s.petalCell, LEAF, 0, 0};
        case 4:
            // Seeding petals drop 35 degrees from the open tilt: the daisy's go from 12 to -23,
            // while lavender's spikes, open at 65, still point up at 30. The clip below starts
            // from the same 35, so the two numbers must change together.
            return {4, 1.0f, 0.9f, s.openTilt - 35.0f, s.petalCell, DEEP_LEAF, -25, 0};
        default:
            return {5, 0.9f, 0.7f, -50.0f, FLW_WILTED, FLW_WILTED, -45, -20};
    }
}

// One stage model and its clip.
void FlowerStage(cCatalogue& catalogue, const Species& s, int index) {
    const Stage look = StageLook(s, index);
    // The species' light shade: most of lavender's florets and the inner ring of two-layer heads,
    // so that heads turned from the sun still read in their colour.
    const int lightCell = FLW_PETAL_DAISY + int(&s - SPECIES);
    // Model and clip share this name, for example Flowers/daisy_03 for the daisy in bloom.
    const std::string name = std::string("Flowers/") + s.base + "_0" + std::to_string(index);
    cModelBuilder& model = catalogue.Model(name, FLOWER_TEXTURE);
    const bool cactus = s.head == eHead::CACTUS;
    const float height = s.height * look.grow * 1.2f;
    const int soil = model.Mesh("soil", -1, {0, 0, 0});
    Soil(model, soil, 3.0f);
    // The stem starts at 0.6 while the mound's top is at 0.9, which buries its foot.
    const int stem = model.Mesh("stem", soil, {0, 0, 0.6f});
    model.SetTurn(stem, {look.stemTurn, 0, 0});
    cMeshBuilder& st = model.Geometry(stem);
    const int stemCell = index == 5 ? FLW_WILTED : (cactus ? CACTUS : FLW_STEM);
    if (cactus) {
        st.Lathe({{0.0f, 0.0f}, {1.1f, 0.0f}, {1.2f, height * 0.5f}, {1.0f, height * 0.9f}, {0.0f, height}},
                 8, At({0, 0, 0}), stemCell, 22.5f);
        // The arms grow only from the bloom on. Their tips, at x 2.2 to either side and 0.7 of the
        // height, are repeated in the shoot nodes below.
        if (index >= 3) {
            for (float side : {-1.0f, 1.0f}) {
                st.Tube({{side * 0.8f, 0, height * 0.35f},
                         {side * 2.0f, 0, height * 0.4f},
                         {side * 2.2f, 0, height * 0.7f}},
                        0.55f, 6, stemCell);
            }
        }
    } else {
        // Only the tip's offset along y; the same 1.2 or 0.2 is used again for the head's
        // position, and a change to one alone would part the head from the stem.
        const float lean = s.head == eHead::BELLS ? 1.2f : 0.2f;
        st.Tube({{0, 0, 0}, {0, lean * 0.3f, height * 0.5f}, {0, lean, height}}, index == 1 ? 0.35f : 0.42f,
                6, stemCell);
        if (s.head == eHead::ROSE && index >= 2) {
            for (int i = 0; i < 4; ++i) {
                // Thorns at 0.25, 0.42, 0.59 and 0.76 of the height, on alternating sides.
                const float z = height * (0.25f + 0.17f * float(i));
                const float side = i % 2 ? 1.0f : -1.0f;
                // The cone is built pointing up, and 80 degrees about y lays it outward, leaving
                // it 10 degrees above the horizontal.
                st.Lathe({{0.18f, 0.0f}, {0.0f, 0.5f}}, 4,
                         At({side * 0.2f, 0, z}, {1, 1, 1}, AboutY(side * 80)), DEEP_LEAF);
            }
        }
    }
    // Made for the cactus too, although its leaf count is 0: the spines go into this node, and the
    // clips of stages 1 and 2 move it by name for every species.
    const int leaves = model.Mesh("leaves", stem, {0, 0, cactus ? 0.2f : height * 0.25f});
    Leaves(model.Geometry(leaves), cactus ? 0 : (s.head == eHead::WEED ? 5 : 3), index == 1 ? 2.4f : 2.8f,
           s.head == eHead::WEED && index > 1 ? WEED : look.leafCell);
    if (cactus || index == 1) {
        // A cactus has no leaves of its own: small spines on the mound instead; a sprout has its
        // two seed leaves.
        cMeshBuilder& l = model.Geometry(leaves);
        if (cactus) {
            for (int i = 0; i < 6; ++i) {
                // Radians for std::cos and std::sin, unlike the degrees the turns take. The ring's
                // 1.2 is the body's widest radius, so the spines sit at its skin.
                const float a = float(i) / 6.0f * 2.0f * PI_F;
                l.Lathe({{0.15f, 0.0f}, {0.0f, 0.6f}}, 4,
                        At({std::cos(a) * 1.2f, std::sin(a) * 1.2f, height * 0.3f}), FLW_SPIKE);
            }
        }
    }
    const Vec3 top = cactus ? Vec3{0, 0, height} : Vec3{0, s.head == eHead::BELLS ? 1.2f : 0.2f, height};
    const int head = model.Mesh("head", stem, top);
    model.SetTurn(head, {look.headTurn, 0, 0});
    cMeshBuilder& h = model.Geometry(head);
    // Gathers the names of whatever the head is made of, bells, spikes or petals, so that the
    // opening clip can move them without knowing the kind.
    std::vector<std::string> petalNodes;
    // Tested before the kind of head, so all species share the same small bulb as sprouts.
    if (index == 1) {
        h.Ball(At({0, 0, 0}, {0.6f, 0.6f, 0.7f}), 6, 4, FLW_LEAF_LIGHT);
    } else if (s.head == eHead::BELLS) {
        h.Ball(At({0, 0, 0}, {0.35f, 0.35f, 0.35f}), 6, 4, FLW_STEM);
        for (int i = 0; i < s.petals; ++i) {
            // Placed for three bells: x is -1.4, 0 and 1.4, with the middle one 0.6 higher.
            // Another count would leave the group off centre.
            const int bell = model.Mesh("bell_" + std::to_string(i + 1), head,
                                        {1.4f * float(i - 1), 0.6f, -0.6f * float(i == 1 ? 0 : 1)});
            model.SetTurn(bell, {-look.petalTilt * 0.3f, 0, 0});
            const float r = 1.3f * s.petalWidth * look.petalScale;
            // The profile runs downward from the node's origin, so the bell hangs from its node
            // and swings about its top.
            model.Geometry(bell).Lathe(
                {{r * 1.1f, -1.4f}, {r * 1.3f, -1.6f}, {r * 0.9f, -1.0f}, {r * 0.6f, -0.2f}, {0.0f, 0.0f}}, 8,
                At({0, 0, 0}), index == 2 ? LEAF : look.petalCell);
            petalNodes.push_back(model.Nodes()[size_t(bell)].name);
        }
    } else if (s.head == eHead::SPIKES) {
        for (int i = 0; i < s.petals; ++i) {
            const int spike = model.Mesh("spike_" + std::to_string(i + 1), head, {0, 0, 0});
            model.SetTurn(spike, {look.petalTilt, 0, float(i) * 360.0f / float(s.petals)});
            cMeshBuilder& sp = model.Geometry(spike);
            const int count = index == 2 ? 3 : 6;
            for (int k = 0; k < count; ++k) {
                // Florets shrink by 8 percent per step towards the tip, the sixth being 0.6 of the
                // first.
                const float r = 0.62f * look.petalScale * (1.0f - 0.08f * float(k));
                // In lavender's six-floret spikes, florets 0 and 3 take the petal colour and the
                // other four the light shade; a withered spike is wilted throughout.
                sp.Ball(At({0, 0.5f * float(k) + 0.4f, 0}, {r, r * 1.2f, r}), 6, 3,
                        index == 2 ? FLW_LEAF_LIGHT : (k % 3 != 0 && index < 5 ? lightCell : look.petalCell));
            }
            sp.Tube({{0, 0, 0}, {0, 0.5f * float(count), 0}}, 0.12f, 4, FLW_STEM);
            petalNodes.push_back(model.Nodes()[size_t(spike)].name);
        }
    } else {
        // The base is compared as a std::string so that the text is compared; two plain char
        // pointers would compare addresses.
        const float centre =
            s.head == eHead::ROSE ? 0.65f : (s.base == std::string("sunflower") ? 1.7f : 0.9f);
        const int centreCell = index == 4 ? FLW_SEED : (index == 5 ? FLW_SOIL_DARK : s.centreCell);
        h.Ball(At({0, 0, 0}, {centre, centre, centre * 0.6f}), 10, 5, index == 2 ? LEAF : centreCell);
        // Eight seeds on a ring at 0.6 of the heart's radius. The flattened heart is 0.48 of its
        // radius high there and the seeds' centres lie at 0.45, so they sit about half sunk in it.
        if (index == 4) {
            for (int i = 0; i < 8; ++i) {
                const float a = float(i) / 8.0f * 2.0f * PI_F;
                h.Ball(At({std::cos(a) * centre * 0.6f, std::sin(a) * centre * 0.6f, centre * 0.45f},
                          {0.25f, 0.25f, 0.25f}),
                       5, 3, CREAM);
            }
        }
        const int layers = (s.head == eHead::ROSE || s.base == std::string("marigold")) && index >= 3 ? 2 : 1;
        for (int layer = 0; layer < layers; ++layer) {
            for (int i = 0; i < s.petals; ++i) {
                // Numbers run on through the layers, keeping the names distinct: the rose's inner
                // ring is petal_9 to petal_16.
                const int petal =
                    model.Mesh("petal_" + std::to_string(layer * s.petals + i + 1), head, {0, 0, 0});
                const float tilt = look.petalTilt + float(layer) * 20.0f;
                // The second ring is shifted by half a step so that its petals fill the gaps: for
                // the rose's 8 petals the step is 45 degrees and the shift 22.5.
                const float angle =
                    float(i) * 360.0f / float(s.petals) + float(layer) * 180.0f / float(s.petals);
                model.SetTurn(petal, {tilt, 0, angle});
                const float scale = 1.3f * look.petalScale * (1.0f - 0.25f * float(layer));
                cMeshBuilder& p = model.Geometry(petal);
                if (s.head == eHead::WEED && index >= 3) {
                    // The weed's spike is a cone built along z; the turn of -90 about x lays it
                    // along +y, the way Petal lies, so the same node turn suits both.
                    p.Lathe({{0.25f * scale, 0.0f}, {0.0f, s.petalLength * scale}}, 4,
                            At({0, centre * 0.5f, 0}, {1, 1, 1}, AboutX(-90)), look.petalCell);
                } else {
                    const bool inner = layer == 1 && index < 5;
                    Petal(p, s.petalLength * scale, s.petalWidth * scale, inner ? lightCell : look.petalCell);
                }
                petalNodes.push_back(model.Nodes()[size_t(petal)].name);
            }
        }
    }
    if (index == 3 || index == 4) {
        model.Bone("nektar", head, {0, 0, 0.6f});
    }
    if (index == 3 && cactus) {
        // x and y are plain distances, z a fraction of the height. The first two are the tips of
        // the arms, the other two lie on the body's skin, which has radius 1.2 at half height.
        const Vec3 tips[4] = {{-2.2f, 0, 0.7f}, {2.2f, 0, 0.7f}, {0, 1.2f, 0.5f}, {0, -1.2f, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            model.Bone("shoot_0" + std::to_string(i + 1), stem, {tips[i].x, tips[i].y, tips[i].z * height});
        }
    }
    if (index == 3 && s.head == eHead::ROSE) {
        model.Bone("shoot", stem, {-0.4f, 0, height * 0.42f});
        model.Bone("shoot1", stem, {0.4f, 0, height * 0.59f});
    }
    if (index == 3 && s.head == eHead::WEED) {
        model.Bone("null_nectar", head, {0, 0, 0.8f});
    }

    // The stage's clip, ending on the neutral pose.
    cClipBuilder& clip = catalogue.Clip(name, index == 5 ? 20 : 15);
    // Sprout and bud rise out of the soil, which stays still, while the leaves unwind by 40
    // degrees.
    if (index <= 2) {
        const float depth = index == 1 ? 2.0f : 1.5f;
        clip.Move("stem", [=](float p) { return Pose{{0, 0, -depth * (1.0f - Ease(p))}, {}}; });
        clip.Move("leaves", [=](float p) { return Pose{{}, {0, 0, 40.0f * (1.0f - Ease(p))}}; });
    } else if (index == 3) {
        clip.Move("head", [](float p) { return Pose{{0, 0, -0.4f * (1.0f - Ease(p))}, {}}; });
    } else if (index == 4) {
        // Starts by cancelling the node's own nod, 25 against -25, so the head begins upright and
        // sinks to its resting turn.
        clip.Move("head", [=](float p) { return Pose{{}, {-look.headTurn * (1.0f - Ease(p)), 0, 0}}; });
    } else {
        clip.Move("stem", [=](float p) { return Pose{{}, {-look.stemTurn * (1.0f - Ease(p)), 0, 0}}; });
        clip.Move("head", [=](float p) { return Pose{{}, {-look.headTurn * (1.0f - Ease(p)), 0, 0}}; });
    }
    if (index >= 3) {
        // Opening: the petals come up from closed (index 3), or sink from open (4 and 5).
        const float from = index == 3 ? 85.0f - s.openTilt : (index == 4 ? 35.0f : s.openTilt + 50.0f);
        // With the turn added to the node's own, daisy petals start at 73 + 12 = 85 degrees in
        // bloom, and at 35 - 23 = 12 or 62 - 50 = 12, the open tilt, when seeding or withered.
        for (const std::string& petal : petalNodes) {
            clip.Move(petal, [=](float p) { return Pose{{}, {from * (1.0f - Ease(p)), 0, 0}}; });
        }
    }
    // A clip apart from the opening one, so a shot can play without the flower opening again.
    if (index == 3 && (cactus || s.head == eHead::ROSE || s.head == eHead::WEED)) {
        cClipBuilder& shoot = catalogue.Clip(name + "_shoot", 9);
        shoot.Move("stem", [](float p) { return Pose{{0, 0, -0.3f * Bump(p)}, {-8 * Wave(p, 1), 0, 0}}; });
        shoot.Move("head", [](float p) { return Pose{{}, {12 * Bump(p), 0, 0}}; });
    }
}

// Draws its own mound instead of calling Soil: lower and wider, 0.75 high and 3.2 in radius.
void Planned(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("Flowers/planned", FLOWER_TEXTURE);
    const int soil = model.Mesh("soil", -1, {0, 0, 0});
    cMeshBuilder& m = model.Geometry(soil);
    m.Lathe({{3.2f, 0.0f}, {2.9f, 0.3f}, {2.2f, 0.55f}, {1.0f, 0.7f}, {0.0f, 0.75f}}, 12, At({0, 0, 0}), SOIL,
            15);
    m.SetCluster(model.Cluster(soil, "shadow"));
    m.Disc(At({0, 0, 0.05f}, {4.0f, 4.0f, 1}), 14, SHADOW);
    m.SetCluster(0);
    const int stake = model.Mesh("stake", soil, {1.2f, 0, 0.5f});
    cMeshBuilder& s = model.Geometry(stake);
    s.Box(At({0, 0, 2.5f}, {0.3f, 0.3f, 2.5f}), WOOD);
    // A marker block with a green plate on each side: the bed turns, so the sign reads from any side.
    s.Box(At({0, 0, 4.6f}, {1.1f, 1.1f, 0.8f}), CREAM);
    // Two crossed boxes make the four plates: this one sticks out 0.08 beyond the block at front
    // and back, the next one at left and right.
    s.Box(At({0, 0, 4.6f}, {0.7f, 1.18f, 0.45f}), GOOD);
    s.Box(At({0, 0, 4.6f}, {1.18f, 0.7f, 0.45f}), GOOD);
    cClipBuilder& clip = catalogue.Clip("Flowers/planned", 15);
    // The stake drops in from 1.5 above. The factor 1 - p fades the wobble to nothing by the end,
    // whatever the wave's value there.
    clip.Move("stake", [](float p) {
        return Pose{{0, 0, 1.5f * (1.0f - Ease(p))}, {0, 10 * Wave(p) * (1.0f - p), 0}};
    });
}

}  // namespace

// Adds 46 models, five for each of nine species and the planned marker.
void AddFlowerModels(cCatalogue& catalogue) {
    // Must stay a reference into SPECIES: FlowerStage finds the row's index by subtracting
    // addresses, which a copy would break.
    for (const Species& s : SPECIES) {
        for (int stage = 1; stage <= 5; ++stage) {
            FlowerStage(catalogue, s, stage);
        }
    }
    Planned(catalogue);
}
