// The props: the carried cans and compost bag, the jars with their cap and honey, the signs, the
// seed packets, the thorns, and the honey meter's faces and finger (drawn in the meter's frame: they
// sit at its origin, their centre on the meter's dial).
#include <string>

#include "Palette.h"
#include "cCatalogue.h"

namespace {

// Each model in these helpers uses this one texture; what tells the parts apart is the cell number
// handed to each primitive.
const char* const ITEM_TEXTURE = "pal_itm01";

// The glass, the cap and the honey all take their sizes from this radius, so changing it rescales
// the three together.
constexpr float JAR_RADIUS = 3.0f;
constexpr float JAR_HEIGHT = 7.5f;
// These two heights place the honey's bones and rings and also set its skin weights and the clip's
// travel, so the four stay in step when a value changes.
constexpr float HONEY_BOTTOM = 0.4f;
constexpr float HONEY_TOP = 7.0f;
constexpr int HONEY_FRAMES = 50;

// The dial's centre in the meter's frame, its face towards +y, and the finger's sweep: pointer
// angles clockwise from up as seen from the front, over the finger's 60 frames (4 s).
const Vec3 DIAL{0, 0.75f, 12.0f};
// The sweep is 270 degrees in 4 s, or 67.5 degrees a second.
constexpr float SWEEP_FROM = -135.0f;
constexpr float SWEEP_TO = 135.0f;
constexpr float SWEEP_SECONDS = 4.0f;

// Linear and not clamped: 1.8 s gives -135 + 270 * 0.45 = -13.5 degrees, 2.8 s gives 54 and 4 s
// gives 135. Faces and finger both use it, which keeps the printed scale and the moving finger in
// agreement.
float PointerAngle(float seconds) {
    return SWEEP_FROM + (SWEEP_TO - SWEEP_FROM) * seconds / SWEEP_SECONDS;
}
// A point of the dial at a pointer angle and radius (the front's right is -x).
Vec3 DialPoint(float angle, float radius, float depth) {
    // Angle 0 points to +z and 90 to -x, the right-hand side for someone looking at the front. The
    // depth moves the point along +y, out of the dial towards the viewer.
    const float a = angle * PI_F / 180.0f;
    return DIAL + Vec3{-std::sin(a) * radius, depth, std::cos(a) * radius};
}

void Can(cCatalogue& catalogue, const std::string& name, float size) {
    cModelBuilder& model = catalogue.Model(name, ITEM_TEXTURE);
    const int can = model.Mesh("can", -1, {0, 0, 0});
    cMeshBuilder& m = model.Geometry(can);
    const Vec3 s{size, size, size};
    m.Lathe({{0.0f, 0.0f}, {1.5f, 0.0f}, {1.6f, 0.3f}, {1.6f, 2.4f}, {1.3f, 2.8f}, {0.0f, 2.9f}}, 12,
            At({0, 0, 0}, s), ITM_BLUE);
    // An open band with no caps. Its smallest radius, 1.62, is just over the body's 1.6, so the
    // two surfaces don't coincide.
    m.Lathe({{1.62f, 1.0f}, {1.7f, 1.2f}, {1.62f, 1.4f}}, 12, At({0, 0, 0}, s), WHITE);
    // A tube takes no Place, so its path and radius are multiplied by the size by hand, while the
    // lathes get the same scale through theirs.
    m.Tube({Vec3{0, 1.2f, 0.6f} * size, Vec3{0, 2.4f, 1.6f} * size, Vec3{0, 3.2f, 2.9f} * size}, 0.3f * size,
           6, METAL);
    m.Lathe({{0.3f, 0.0f}, {0.55f, 0.5f}, {0.0f, 0.55f}}, 8, At(Vec3{0, 3.2f, 2.9f} * size, s, AboutX(-35)),
            METAL);
    m.Tube({Vec3{0, -1.2f, 2.6f} * size, Vec3{0, -1.0f, 3.6f} * size, Vec3{0, 0.6f, 3.5f} * size,
            Vec3{0, 0.8f, 2.7f} * size},
           0.22f * size, 5, DARK_METAL);
    // A child of the can at the spout's mouth, so it tips along with the can when the clip plays.
    model.Bone("water_pos", can, Vec3{0, 3.5f, 3.3f} * size);
    // Pouring: tips forward and holds (the carrier plays it forth and back).
    cClipBuilder& clip = catalogue.Clip(name, 15);
    // Ease stops at 1, so the last key holds the full tilt: -45 degrees and 0.4 up. Halfway,
    // Ease(0.5) = 0.5 gives -22.5 degrees and 0.2. The lift is the same for both can sizes.
    clip.Move("can", [](float p) { return Pose{{0, 0, 0.4f * Ease(p)}, {-45 * Ease(p), 0, 0}}; });
}

// Adds the bag's geometry to a mesh the caller has already made, so the carried and the placed bag
// share one shape at different sizes.
void Sack(cMeshBuilder& m, float size) {
    const Vec3 s{size, size, size};
    m.Lathe(
        {{0.0f, 0.0f}, {1.6f, 0.1f}, {2.0f, 1.2f}, {1.9f, 2.6f}, {1.2f, 3.3f}, {0.7f, 3.5f}, {0.0f, 3.5f}},
        10, At({0, 0, 0}, Vec3{1.0f, 0.7f, 1.0f} * size), ITM_BAG);
    m.Lathe({{0.72f, 3.3f}, {0.8f, 3.5f}, {0.72f, 3.7f}}, 10, At({0, 0, 0}, Vec3{1.0f, 0.7f, 1.0f} * size),
            DARK_WOOD);
    m.Lathe({{0.9f, 3.6f}, {0.5f, 4.3f}, {0.0f, 4.4f}}, 8, At({0, 0, 0}, s), ITM_COMPOST);
    // The body is squashed to 0.7 in depth, so its widest ring reaches y = 2.0 * 0.7 = 1.4; the
    // label's centre at 1.45 keeps it showing on the front.
    m.Box(At(Vec3{0, 1.45f, 1.8f} * size, Vec3{0.9f, 0.05f, 0.6f} * size), GOOD);
}

void CompostBags(cCatalogue& catalogue) {
    cModelBuilder& carry = catalogue.Model("Props/compost_bag_carry", ITEM_TEXTURE);
    const int bag = carry.Mesh("compos_bag_a", -1, {0, 0, 0});
    Sack(carry.Geometry(bag), 0.9f);
    // At 4.0 this lies just over the heap of compost, whose top is 4.4 * 0.9 = 3.96.
    carry.Bone("compos_bag_a.down", bag, {0, 0.3f, 4.0f});
    // A clip goes to the model added last, so this has to come before the placed bag's model is
    // made.
    cClipBuilder& clip = catalogue.Clip("Props/compost_bag_carry", 15);
    // The node name must match the mesh name letter for letter, since Move throws for a name the
    // model doesn't have.
    clip.Move("compos_bag_a", [](float p) {
        return Pose{{0, 0.5f * Ease(p), 0.5f * Ease(p)}, {-110 * Ease(p), 0, 0}};
    });

    cModelBuilder& place = catalogue.Model("Props/compost_bag_place", ITEM_TEXTURE);
    Sack(place.Geometry(place.Mesh("bag", -1, {0, 0, 0})), 1.0f);
}

void Jars(cCatalogue& catalogue) {
    // The jars differ only in the cell of their label; the shape is built anew for each name.
    const struct {
        const char* name;
        int label;
    } jars[] = {{"Props/jar_mix", HONEY},   {"Props/jar_01", DAISY},        {"Props/jar_02", MARIGOLD},
                {"Props/jar_03", BLUEBELL}, {"Props/jar_04", SUNFLOWER},    {"Props/jar_05", POPPY},
                {"Props/jar_06", LAVENDER}, {"Props/jar_07", CACTUS_BLOOM}, {"Props/jar_08", ROSE}};
    for (const auto& jar : jars) {
        cModelBuilder& model = catalogue.Model(jar.name, ITEM_TEXTURE);
        const int glass = model.Mesh("glass", -1, {0, 0, 0});
        cMeshBuilder& m = model.Geometry(glass);
        const float r = JAR_RADIUS;
        // The glass is two separate bands, with a gap from 2.0 to 5.2 that the label fills.
        m.Lathe({{0.0f, 0.0f}, {r * 0.9f, 0.0f}, {r, 0.4f}, {r, 2.0f}}, 16, At({0, 0, 0}), ITM_GLASS);
        // The last ring turns inwards to 0.75 of the radius without reaching the axis, which gives
        // the rim a lip and leaves the mouth open.
        m.Lathe(
            {{r, 5.2f}, {r * 0.95f, 6.4f}, {r * 0.8f, 7.0f}, {r * 0.8f, JAR_HEIGHT}, {r * 0.75f, JAR_HEIGHT}},
            16, At({0, 0, 0}), ITM_GLASS);
        // Triangles take the cluster that is current when they are added, so only the band between
        // the two SetCluster calls belongs to the label.
        m.SetCluster(model.Cluster(glass, "label"));
        m.Lathe({{r + 0.05f, 2.0f}, {r + 0.05f, 5.2f}}, 16, At({0, 0, 0}), jar.label);
        m.SetCluster(0);
    }
    cModelBuilder& cap = catalogue.Model("Props/jar_cap", ITEM_TEXTURE);
    // The node's height puts the cap in place when cap and jar stand at the same origin: it starts
    // at 7.2, 0.3 below the rim, and its radius of 2.55 goes round the neck's 2.4.
    const int lid = cap.Mesh("cap", -1, {0, 0, JAR_HEIGHT - 0.3f});
    cMeshBuilder& c = cap.Geometry(lid);
    c.Lathe({{0.0f, 0.0f},
             {JAR_RADIUS * 0.85f, 0.0f},
             {JAR_RADIUS * 0.88f, 0.9f},
             {JAR_RADIUS * 0.7f, 1.2f},
             {0.0f, 1.25f}},
            16, At({0, 0, 0}), ITM_COIN);
    // Eight ridges round the cap's edge. Each box is turned by the same angle as its position, so
    // it keeps one side facing outwards: ridge 2 sits at a quarter turn and is turned by 90
    // degrees.
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) / 8.0f * 2.0f * PI_F;
        c.Box(At({std::cos(a) * JAR_RADIUS * 0.87f, std::sin(a) * JAR_RADIUS * 0.87f, 0.45f},
                 {0.12f, 0.12f, 0.4f}, AboutZ(float(i) * 45.0f)),
              AMBER);
    }
}

// The honey: a cylinder inside the jar whose rings follow the top bone by their height, so that
// moving the bone fills the jar.
void Honey(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("Props/honey", ITEM_TEXTURE);
    // Both bones are roots, so lowering the top one leaves the bottom one where it is.
    const int bottom = model.Bone("honey_bottom", -1, {0, 0, HONEY_BOTTOM});
    (void)bottom;
    model.Bone("honey_top", -1, {0, 0, HONEY_TOP});
    const int honey = model.Mesh("honey", -1, {0, 0, 0});
    const float r = JAR_RADIUS * 0.92f;
    // The two rings in between, at heights 2.6 and 4.8, give the wall vertices that follow the top
    // bone by one third and two thirds.
    model.Geometry(honey).Lathe({{0.0f, HONEY_BOTTOM},
                                 {r, HONEY_BOTTOM},
                                 {r, HONEY_BOTTOM + (HONEY_TOP - HONEY_BOTTOM) / 3.0f},
                                 {r, HONEY_BOTTOM + (HONEY_TOP - HONEY_BOTTOM) * 2.0f / 3.0f},
                                 {r, HONEY_TOP},
                                 {0.0f, HONEY_TOP}},
                                16, At({0, 0, 0}), ITM_HONEY);
    // The weights come in the order of the bone names and add up to 1. At z = 2.6 the top bone
    // gets 2.2 / 6.6 = 1/3 and the bottom one 2/3; the clamp keeps rounding at the ends from
    // giving a negative weight.
    model.Skin(honey, {"honey_bottom", "honey_top"}, [](Vec3 p) {
        float top = (p.z - HONEY_BOTTOM) / (HONEY_TOP - HONEY_BOTTOM);
        top = top < 0.0f ? 0.0f : (top > 1.0f ? 1.0f : top);
        return std::vector<float>{1.0f - top, top};
    });
    cClipBuilder& clip = catalogue.Clip("Props/honey", HONEY_FRAMES);
    // The neutral pose is the full jar, so the clip starts with the bone lowered by 6.5, to 0.5,
    // and ends with no offset. The 0.1 left over keeps the honey from collapsing to zero height at
    // the first frame. The rise is linear.
    clip.Move("honey_top", [](float p) {
        return Pose{{0, 0, -(HONEY_TOP - HONEY_BOTTOM - 0.1f) * (1.0f - p)}, {}};
    });
}

void Signs(cCatalogue& catalogue) {
    cModelBuilder& coin = catalogue.Model("Props/coin_a", ITEM_TEXTURE);
    cMeshBuilder& c = coin.Geometry(coin.Mesh("coin", -1, {0, 0, 0}));
    // Turned about the y axis of the model by laying the profile's height along +y. The front runs
    // from the rim at 0.3 back to 0.22, which leaves a sunken face.
    c.Lathe({{0.0f, -0.3f},
             {1.8f, -0.3f},
             {2.0f, -0.15f},
             {2.0f, 0.15f},
             {1.8f, 0.3f},
             {1.5f, 0.3f},
             {1.5f, 0.22f},
             {0.0f, 0.22f}},
            20, At({0, 0, 0}, {1, 1, 1}, AboutX(-90)), ITM_COIN);
    // Box sizes are half extents: each bar spans y from 0.17 to 0.33, so it is rooted in the
    // sunken face at 0.22 and ends just past the rim at 0.3.
    c.Box(At({0, 0.25f, 0}, {0.22f, 0.08f, 1.0f}), AMBER);
    c.Box(At({0, 0.25f, 0.55f}, {0.7f, 0.08f, 0.18f}), AMBER);
    c.Box(At({0, 0.25f, -0.55f}, {0.7f, 0.08f, 0.18f}), AMBER);

    cModelBuilder& arrow = catalogue.Model("Props/arrow_a", ITEM_TEXTURE);
    cMeshBuilder& a = arrow.Geometry(arrow.Mesh("arrow", -1, {0, 0, 0}));
    // The step from 0.6 to 1.5 at the same height makes the flat underside of the head; the tip is
    // up, at 2.4.
    a.Lathe({{0.0f, -2.0f}, {0.6f, -2.0f}, {0.6f, 0.3f}, {1.5f, 0.3f}, {0.0f, 2.4f}}, 20, At({0, 0, 0}),
            GOOD);
}

void Seeds(cCatalogue& catalogue) {
    for (int k = 1; k <= 5; ++k) {
        cModelBuilder& model = catalogue.Model("Props/seed_0" + std::to_string(k), ITEM_TEXTURE);
        // The packets stand 1.2 apart from -2.4 to 2.4, with odd ones 0.3 further forward. The
        // turn below fans them from -16 to 16 degrees, so packet 3 is upright in the middle.
        const float x = -2.4f + 1.2f * float(k - 1);
        const int packet = model.Mesh("packet", -1, {x, 0.3f * float(k % 2), 0});
        model.SetTurn(packet, {0, 8.0f * float(k - 3), 0});
        cMeshBuilder& m = model.Geometry(packet);
        m.Box(At({0, 0, 1.0f}, {0.6f, 0.12f, 0.9f}), ITM_LABEL);
        m.Tube({{-0.6f, 0, 1.95f}, {0.6f, 0, 1.95f}}, 0.1f, 4, DARK_WOOD);
        // A ball flattened to 0.06 and centred at 0.13, near the packet's front at 0.12, so about
        // half of it stands out as a low relief.
        m.Ball(At({0, 0.13f, 1.05f}, {0.38f, 0.06f, 0.38f}), 8, 4,
               k == 1 ? POPPY : (k == 2 ? SUNFLOWER : (k == 3 ? BLUEBELL : (k == 4 ? DAISY : LAVENDER))));
        m.Ball(At({0, 0.14f, 0.45f}, {0.3f, 0.05f, 0.1f}), 6, 3, LEAF);
    }
}

void Thorns(cCatalogue& catalogue) {
    cModelBuilder& cactus = catalogue.Model("Props/spike_cactus", ITEM_TEXTURE);
    // The profile's height is laid along +y: the tip is 2.0 ahead of the origin and the base 1.0
    // behind it.
    cactus.Geometry(cactus.Mesh("spike", -1, {0, 0, 0}))
        .Lathe({{0.0f, -1.0f}, {0.35f, -0.9f}, {0.3f, 0.0f}, {0.22f, 0.6f}, {0.15f, 1.2f}, {0.0f, 2.0f}}, 16,
               At({0, 0, 0}, {1, 1, 1}, AboutX(-90)), CREAM);
    cModelBuilder& rose = catalogue.Model("Props/spike_rose", ITEM_TEXTURE);
    cMeshBuilder& r = rose.Geometry(rose.Mesh("spike", -1, {0, 0, 0}));
    r.Lathe({{0.0f, -0.8f}, {0.55f, -0.7f}, {0.45f, 0.0f}, {0.2f, 0.8f}, {0.0f, 1.6f}}, 16,
            At({0, 0, 0}, {1, 1, 1}, AboutX(-90)), DARK_WOOD);
    r.Ball(At({0, -0.8f, 0}, {0.5f, 0.2f, 0.5f}), 8, 4, DEEP_LEAF);
}

// Face a, b and c: the dial with its scale up to where the finger stands after 1.8, 2.8 and 4.0 s.
void MeterFaces(cCatalogue& catalogue) {
    const struct {
        const char* name;
        float seconds;
    } faces[] = {{"Items/honey_meter_face_a", 1.8f},
                 {"Items/honey_meter_face_b", 2.8f},
                 {"Items/honey_meter_face_c", 4.0f}};
    for (const auto& face : faces) {
        cModelBuilder& model = catalogue.Model(face.name, ITEM_TEXTURE);
        cMeshBuilder& m = model.Geometry(model.Mesh("face", -1, {0, 0, 0}));
        // A disc faces its own +z, and the turn about x brings that to the dial's +y.
        m.Disc(At(DIAL, {3.55f, 3.55f, 1}, AboutX(-90)), 24, ITM_DIAL);
        const int steps = 12;
        // The whole scale is spread between the start and this angle, so each face ends exactly
        // where the finger is at its time. Face a covers 121.5 degrees, which makes its steps
        // 10.125 degrees each.
        const float end = PointerAngle(face.seconds);
        for (int i = 0; i < steps; ++i) {
            const float a0 = SWEEP_FROM + (end - SWEEP_FROM) * float(i) / float(steps);
            const float a1 = SWEEP_FROM + (end - SWEEP_FROM) * float(i + 1) / float(steps);
            // Integer arithmetic: 12 * 6 / 10 is 7, so steps 0 to 6 are GOOD, 7 to 9 HONEY and the
            // last two ALERT, whatever the face's length.
            const int cell = i < steps * 6 / 10 ? GOOD : (i < steps - 2 ? HONEY : ALERT);
            // The corners run so that the normal points to +y, and the depth of 0.05 lifts the
            // band off the disc.
            m.Quad(DialPoint(a0, 2.4f, 0.05f), DialPoint(a1, 2.4f, 0.05f), DialPoint(a1, 3.2f, 0.05f),
                   DialPoint(a0, 3.2f, 0.05f), cell);
        }
        // Seven marks for six intervals, so both ends of the scale get one.
        for (int i = 0; i <= 6; ++i) {
            const float a = SWEEP_FROM + (end - SWEEP_FROM) * float(i) / 6.0f;
            const Vec3 at = DialPoint(a, 2.05f, 0.08f);
            // Pointer angles grow the opposite way to turns about y, hence the minus; it lines the
            // mark's long side up with the radius.
            m.Box(At(at, {0.1f, 0.04f, 0.3f}, AboutY(-a)), BLACK);
        }
    }
}

void MeterFinger(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("Items/honey_meter_finger", ITEM_TEXTURE);
    // The pivot lies on the dial's axis, 0.12 in front of the disc, so the finger turns about the
    // centre without cutting into the scale.
    const int pivot = model.Bone("pivot", -1, DIAL + Vec3{0, 0.12f, 0});
    // The neutral turn is 135, which shows as pointer angle -135, the start of the sweep.
    model.SetTurn(pivot, {0, -SWEEP_FROM, 0});
    cMeshBuilder& m = model.Geometry(model.Mesh("finger", pivot, {0, 0, 0}));
    m.Lathe({{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.2f}, {0.3f, 0.35f}, {0.0f, 0.35f}}, 16,
            At({0, 0, 0}, {1, 1, 1}, AboutX(-90)), DARK_METAL);
    // The two turns stand the outline up with its long point towards +z and its face towards +y.
    // It has no thickness, so it is made two-sided to be seen from behind as well.
    m.Outline({{0.0f, 3.0f}, {-0.18f, 0.0f}, {0.0f, -0.6f}, {0.18f, 0.0f}},
              At({0, 0.2f, 0}, {1, 1, 1}, AboutX(-90).Then(AboutY(180))), ITM_NEEDLE, true);
    // One even sweep over the 60 frames.
    const int frames = int(SWEEP_SECONDS * 15.0f);
    cClipBuilder& clip = catalogue.Clip("Items/honey_meter_finger", frames);
    clip.Move("pivot", [](float p) {
        // A pose is added to the neutral turn, so the start angle is taken off here. At phase 0.5
        // the pointer angle is 0, the pose is -135, and 135 - 135 leaves the finger upright.
        return Pose{{}, {0, -(PointerAngle(p * SWEEP_SECONDS) - SWEEP_FROM), 0}};
    });
}

}  // namespace

// The helpers don't depend on each other, but their order is the order of the catalogue's entries.
// Each one adds its clips straight after the model they belong to.
void AddPropModels(cCatalogue& catalogue) {
    Can(catalogue, "Props/can_small", 1.0f);
    Can(catalogue, "Props/can_big", 1.4f);
    CompostBags(catalogue);
    Jars(catalogue);
    Honey(catalogue);
    Signs(catalogue);
    Seeds(catalogue);
    Thorns(catalogue);
    MeterFaces(catalogue);
    MeterFinger(catalogue);
}
