// The bugs: the four bees, the bumblebee, the runner beetle and the caterpillar, and the bees of the
// gym, the lab and the rest with their props. Rigid mesh nodes; a node "grab" below the body where
// carried things hang.
#include <algorithm>
#include <string>

#include "Palette.h"
#include "cCatalogue.h"

namespace {

const char* const BUG_TEXTURE = "pal_bug01";

// The kind picks the headgear in Bee. QUEEN also gets a larger abdomen there and fewer clips in
// BeeClips.
enum class eBee { PLAIN, STRONG, SMART, QUEEN };

// A lathe along -y (from the front backwards) with one cell per band.
void Abdomen(cMeshBuilder& mesh, const std::vector<Ring>& profile, const std::vector<int>& cells, Vec3 at,
             float scale) {
    // Each pair of neighbouring rings becomes a lathe of its own, because one lathe takes one
    // cell: seven rings give six bands. The cells repeat when there are more bands than cells, so
    // the cell list must not be empty.
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        mesh.Lathe({profile[i], profile[i + 1]}, 10, At(at, {scale, scale, scale}, AboutX(90)),
                   cells[i % cells.size()]);
    }
}

// Adds to the head's own geometry and leaves it on cluster 0, so shapes the caller adds to the
// head afterwards stay out of the "eye" cluster. Forward is +y and up is +z.
void Eyes(cModelBuilder& model, int head, float spread, float forward, float up, float size) {
    cMeshBuilder& mesh = model.Geometry(head);
    mesh.SetCluster(model.Cluster(head, "eye"));
    for (float side : {-1.0f, 1.0f}) {
        mesh.Ball(At({side * spread, forward, up}, {size, size * 0.8f, size * 1.2f}), 8, 5, BUG_PUPIL);
    }
    mesh.SetCluster(0);
    // A glint on each eye, outside the eye cluster so that it stays white whatever the eyes wear.
    for (float side : {-1.0f, 1.0f}) {
        // Placed from the eye's centre by fractions of its size, so it follows any eye. For a bee
        // at scale 1 (spread 0.75, forward 1.0, up 0.25, size 0.55) the glints land at x ±0.83, y
        // 1.34, z 0.50.
        const float r = size * 0.28f;
        mesh.Ball(At({side * (spread + size * 0.15f), forward + size * 0.62f, up + size * 0.45f}, {r, r, r}),
                  6, 3, BUG_EYE_WHITE);
    }
}

// The x of base is not used: the feelers start at ±0.4 and end at ±1.3 whatever the length, which
// stretches them only forward and up. With base y 0.8, z 1.0 and length 1.6 the tips reach y 2.24,
// z 2.28.
void Antennae(cMeshBuilder& mesh, Vec3 base, float length) {
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 a{side * 0.4f, base.y, base.z};
        const Vec3 b{side * 0.8f, base.y + 0.4f * length, base.z + 0.6f * length};
        const Vec3 c{side * 1.3f, base.y + 0.9f * length, base.z + 0.8f * length};
        mesh.Tube({a, b, c}, 0.12f, 5, BEE_DARK);
        mesh.Ball(At(c, {0.3f, 0.3f, 0.3f}), 6, 4, BEE_DARK);
    }
}

// Six legs hanging from the node's origin.
void Legs(cMeshBuilder& mesh, float spread, float length) {
    for (int i = 0; i < 3; ++i) {
        // Three pairs at y 0.8, 0 and -0.8. This spacing and the tube's thickness are fixed; a
        // model's scale comes in only through spread and length. With spread 0.6 and length 1.2
        // the feet end at x ±1.0, z -1.2.
        const float y = 0.8f - 0.8f * float(i);
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 hip{side * spread, y, 0};
            const Vec3 knee{side * (spread + 0.5f), y + 0.1f, -0.5f * length};
            const Vec3 foot{side * (spread + 0.4f), y - 0.2f, -length};
            mesh.Tube({hip, knee, foot}, 0.14f, 5, BEE_DARK);
        }
    }
}

// The node's origin is the wing's root, so turning the node flaps the wing about the point where
// it joins the body.
void Wing(cModelBuilder& model, int wing, float side, float size) {
    cMeshBuilder& mesh = model.Geometry(wing);
    mesh.SetCluster(model.Cluster(wing, "Wing"));
    std::vector<std::pair<float, float>> outline;
    for (int i = 0; i <= 8; ++i) {
        // Half a turn in eight steps draws the curved rear edge from root to tip. At size 1 it
        // runs from (0, -0.3) through (2.1, -2.125) to (4.2, -1.35).
        const float a = float(i) / 8.0f * PI_F;
        // A rounded blade reaching out along x, swept back.
        const float x = (1.0f - std::cos(a)) * 0.5f * 4.2f;
        const float y = -0.3f - std::sin(a) * 1.3f - x * 0.25f;
        outline.push_back({side * x * size, y * size});
    }
    // Closes the blade at the root; the straight line from the tip to this point is the front
    // edge.
    outline.push_back({0.0f, 0.2f * size});
    if (side < 0.0f) {
        // Mirroring x for the left wing turns the point order from anticlockwise to clockwise.
        // Reversing the list restores it, so both wings are outlined in the same direction.
        std::reverse(outline.begin(), outline.end());
    }
    mesh.Outline(outline, At({0, 0, 0}), BUG_WING, true);
}

// Node numbers as given out by the model builder, used to fetch a node's geometry or to name its
// parent.
struct BeeNodes {
    int body, head, wingL, wingR, legs, grab;
};

// A bee facing +y, centred on the origin: body (thorax and striped abdomen), head with eyes and
// antennae, two wings, legs and the grab node.
BeeNodes Bee(cModelBuilder& model, eBee kind, float scale) {
    BeeNodes n{};
    // The other nodes are children of the body, so a clip that moves or tilts "body" carries the
    // whole bee. The node names matter as well: the clips find their nodes by them.
    n.body = model.Mesh("body", -1, {0, 0, 0});
    n.head = model.Mesh("head", n.body, Vec3{0, 2.2f, 0.6f} * scale);
    n.wingL = model.Mesh("wing_l", n.body, Vec3{-0.7f, 0.1f, 1.3f} * scale);
    n.wingR = model.Mesh("wing_r", n.body, Vec3{0.7f, 0.1f, 1.3f} * scale);
    n.legs = model.Mesh("legs", n.body, Vec3{0, 0.3f, -1.1f} * scale);
    // At scale 1 the feet end at z -1.1 - 1.2 = -2.3, so a carried thing hangs 0.9 below them.
    n.grab = model.Bone("grab", n.body, Vec3{0, 0.4f, -3.2f} * scale);

    cMeshBuilder& body = model.Geometry(n.body);
    body.Ball(At(Vec3{0, 0.5f, 0.1f} * scale, Vec3{1.5f, 1.5f, 1.4f} * scale), 10, 6, HONEY);
    // Despite its name the factor enlarges the abdomen in all directions, since it goes into one
    // uniform scale: the queen's widest ring grows from 2.2 to 2.97 before her own scale is
    // applied.
    const float length = kind == eBee::QUEEN ? 1.35f : 1.0f;
    Abdomen(
        body,
        {{0.0f, -0.3f}, {1.5f, 0.4f}, {2.0f, 1.4f}, {2.2f, 2.4f}, {1.9f, 3.4f}, {1.2f, 4.3f}, {0.0f, 5.0f}},
        {HONEY, BEE_DARK, HONEY, BEE_DARK, HONEY, BEE_DARK}, Vec3{0, -0.5f, 0.1f} * scale, scale * length);
    // The sting. The abdomen's tip lies at y -0.5 - 5.0 * length, so starting at 4.9 sinks the
    // cone's base slightly into it and leaves no gap: -5.4 against a tip at -5.5 for a plain bee.
    body.Lathe({{0.25f, 0.0f}, {0.0f, 0.9f}}, 6,
               At(Vec3{0, -0.5f - 4.9f * length, 0.1f} * scale, Vec3{1, 1, 1} * scale, AboutX(90)), BEE_DARK);

    cMeshBuilder& head = model.Geometry(n.head);
    head.Ball(At({0, 0.4f * scale, 0}, Vec3{1.35f, 1.25f, 1.3f} * scale), 10, 6, HONEY);
    head.Ball(At(Vec3{0, 1.45f, -0.35f} * scale, Vec3{0.35f, 0.2f, 0.2f} * scale), 6, 3, BUG_BLUSH);
    Eyes(model, n.head, 0.75f * scale, 1.0f * scale, 0.25f * scale, 0.55f * scale);
    Antennae(head, Vec3{0, 0.8f, 1.0f} * scale, 1.6f * scale);
    // Headgear goes into a named cluster of its own, and each branch returns to cluster 0 when
    // done. A plain bee takes none of the branches.
    if (kind == eBee::STRONG) {
        head.SetCluster(model.Cluster(n.head, "helmet"));
        head.Lathe({{1.55f, 0.0f}, {1.5f, 0.45f}, {1.2f, 1.0f}, {0.6f, 1.4f}, {0.0f, 1.5f}}, 12,
                   At(Vec3{0, 0.3f, 0.25f} * scale, Vec3{1, 1, 1} * scale), ALERT);
        head.Box(At(Vec3{0, 0.3f, 1.2f} * scale, Vec3{0.15f, 1.2f, 0.35f} * scale), BUG_HELMET);
        head.SetCluster(0);
    } else if (kind == eBee::SMART) {
        head.SetCluster(model.Cluster(n.head, "glass"));
        for (float side : {-1.0f, 1.0f}) {
            // A flat closed disc of radius 0.6, turned so that its axis points forward. The 0.75
            // to each side matches the spread given to Eyes, which puts a lens before each eye.
            head.Lathe({{0.0f, 0.0f}, {0.6f, 0.0f}, {0.6f, 0.12f}, {0.0f, 0.12f}}, 10,
                       At(Vec3{side * 0.75f, 1.55f, 0.3f} * scale, Vec3{1, 1, 1} * scale, AboutX(-90)),
                       BUG_GLASS);
        }
        head.SetCluster(0);
        // The bridge is drawn after the return to cluster 0, so it is not part of "glass". It
        // reaches x ±0.2 while the lenses begin at ±0.15, so its ends overlap them.
        head.Tube({Vec3{-0.2f, 1.65f, 0.3f} * scale, Vec3{0.2f, 1.65f, 0.3f} * scale}, 0.08f * scale, 4,
                  BLACK);
    } else if (kind == eBee::QUEEN) {
        head.SetCluster(model.Cluster(n.head, "jewelery"));
        head.Lathe({{0.9f, 0.0f}, {1.0f, 0.7f}, {0.0f, 0.7f}}, 10,
                   At(Vec3{0, 0.3f, 1.05f} * scale, Vec3{1, 1, 1} * scale), BUG_CROWN);
        for (int i = 0; i < 5; ++i) {
            // Five spikes 72 degrees apart on a circle of radius 0.8. Their bases at z 1.7 lie
            // just under the crown's top at 1.05 + 0.7 = 1.75, so they do not float above it.
            const float a = float(i) / 5.0f * 2.0f * PI_F;
            const Vec3 base = Vec3{std::cos(a) * 0.8f, 0.3f + std::sin(a) * 0.8f, 1.7f} * scale;
            head.Lathe({{0.25f, 0.0f}, {0.0f, 0.6f}}, 5, At(base, Vec3{1, 1, 1} * scale), BUG_CROWN);
        }
        head.Ball(At(Vec3{0, 1.3f, 1.4f} * scale, Vec3{0.3f, 0.3f, 0.3f} * scale), 6, 4, BUG_JEWEL);
        head.SetCluster(0);
    }
    Wing(model, n.wingL, -1.0f, scale);
    Wing(model, n.wingR, 1.0f, scale);
    Legs(model.Geometry(n.legs), 0.6f * scale, 1.2f * scale);
    return n;
}

// Wings flapping: raised by the angle about the body's length, left and right mirrored.
void Flap(cClipBuilder& clip, float rest, float swing, float flaps, float offset = 0.0f) {
    // A positive angle raises both wings: they reach out to opposite sides, so the same lift needs
    // opposite signs about y. A pose holds a shift, then turns in degrees about x, y and z. The
    // model must name its wings "wing_r" and "wing_l".
    clip.Move("wing_r", [=](float p) { return Pose{{}, {0, -(rest + swing * Wave(p, flaps, offset)), 0}}; });
    clip.Move("wing_l", [=](float p) { return Pose{{}, {0, rest + swing * Wave(p, flaps, offset), 0}}; });
}

// Clip names are the model's name plus a suffix, as in "Bugs/bee" and "Bugs/bee_idle". The shifts
// are not scaled, so a larger bee bobs by the same distance as a small one.
void BeeClips(cCatalogue& catalogue, const std::string& name, bool queen) {
    cClipBuilder& idle = catalogue.Clip(name + "_idle", 30);
    Flap(idle, 20, 35, 10);
    idle.Move("body", [](float p) { return Pose{{0, 0, 0.35f * Wave(p)}, {3 * Wave(p), 0, 0}}; });
    idle.Move("head", [](float p) { return Pose{{}, {0, 0, 6 * Wave(p)}}; });
    idle.Move("legs", [](float p) { return Pose{{}, {6 * Wave(p, 2), 0, 0}}; });

    cClipBuilder& fly = catalogue.Clip(name + "_fly", 16);
    Flap(fly, 15, 45, 8);
    // The negative turn about x dips the front. The head turns back by 8 against the body's 12 and
    // so stays nearly level, while the legs' -25 lets them trail behind.
    fly.Move("body", [](float p) { return Pose{{0, 0, 0.25f * Wave(p, 2)}, {-12 + 2 * Wave(p), 0, 0}}; });
    fly.Move("head", [](float p) { return Pose{{}, {8 + 2 * Wave(p), 0, 0}}; });
    fly.Move("legs", [](float p) { return Pose{{}, {-25 + 5 * Wave(p, 2), 0, 0}}; });

    cClipBuilder& talk = catalogue.Clip(name + "_talk", 30);
    Flap(talk, 20, 25, 6);
    talk.Move("body", [](float p) { return Pose{{0, 0, 0.2f * Wave(p, 2)}, {0, 0, 8 * Wave(p)}}; });
    talk.Move("head", [](float p) { return Pose{{}, {10 * Wave(p, 3), 0, 5 * Wave(p)}}; });
    talk.Move("legs", [](float p) { return Pose{{}, {10 * Wave(p, 2), 0, 0}}; });
    // The queen stops here with idle, fly and talk; the two carrying clips below are for the other
    // kinds.
    if (queen) {
        return;
    }
    cClipBuilder& grab = catalogue.Clip(name + "_grab", 20);
    Flap(grab, 15, 40, 8);
    grab.Move("body", [](float p) { return Pose{{0, 0, 0.3f * Wave(p)}, {-6, 0, 0}}; });
    // The opposite sign to flying: the legs swing forward, and the shift moves them forward and
    // down towards the grab node.
    grab.Move("legs", [](float p) { return Pose{{0, 0.3f, -0.2f}, {30 + 4 * Wave(p, 2), 0, 0}}; });

    cClipBuilder& heavy = catalogue.Clip(name + "_grabheavy", 20);
    Flap(heavy, 10, 50, 10);
    // The load shows in a body that hangs 0.3 lower and tilts nose up by 10. The head's -10
    // cancels that tilt, so the bee still looks ahead.
    heavy.Move("body", [](float p) { return Pose{{0, 0, -0.3f + 0.5f * Wave(p)}, {10, 0, 4 * Wave(p, 2)}}; });
    heavy.Move("head", [](float p) { return Pose{{}, {-10 + 4 * Wave(p), 0, 0}}; });
    heavy.Move("legs", [](float p) { return Pose{{0, 0.4f, -0.3f}, {40 + 3 * Wave(p, 2), 0, 0}}; });
}

void Bumblebee(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("Bugs/bumblebee", BUG_TEXTURE);
    // Built by hand instead of through Bee, but with the same node names, so that Flap works on it
    // unchanged.
    const int body = model.Mesh("body", -1, {0, 0, 0});
    const int head = model.Mesh("head", body, {0, 2.9f, 0.4f});
    const int wingL = model.Mesh("wing_l", body, {-1.0f, 0.3f, 2.4f});
    const int wingR = model.Mesh("wing_r", body, {1.0f, 0.3f, 2.4f});
    const int legs = model.Mesh("legs", body, {0, 0.4f, -2.0f});
    model.Bone("grab", body, {0, 0.5f, -3.6f});
    cMeshBuilder& b = model.Geometry(body);
    // Here the banded lathe is the whole body, not just the rear. The profile runs backwards, so
    // its first ring at -2.6 is the front at y 2.6 and the last lies at y -2.9.
    Abdomen(
        b,
        {{0.0f, -2.6f}, {2.0f, -2.0f}, {2.7f, -0.8f}, {2.8f, 0.4f}, {2.4f, 1.6f}, {1.4f, 2.5f}, {0.0f, 2.9f}},
        {BUG_FUZZ, BUG_STRIPE, BUG_FUZZ, BUG_STRIPE, BUG_FUZZ, BUG_FUZZ}, {0, 0, 0}, 1.0f);
    cMeshBuilder& h = model.Geometry(head);
    h.Ball(At({0, 0.4f, 0}, {1.5f, 1.3f, 1.4f}), 10, 6, BUG_FUZZ);
    Eyes(model, head, 0.85f, 1.0f, 0.3f, 0.5f);
    Antennae(h, {0, 0.7f, 1.0f}, 1.2f);
    Wing(model, wingL, -1.0f, 0.8f);
    Wing(model, wingR, 1.0f, 0.8f);
    Legs(model.Geometry(legs), 1.0f, 1.2f);

    cClipBuilder& idle = catalogue.Clip("Bugs/bumblebee_idle", 30);
    Flap(idle, 20, 30, 12);
    idle.Move("body", [](float p) { return Pose{{0, 0, 0.4f * Wave(p)}, {0, 4 * Wave(p), 0}}; });
    cClipBuilder& fly = catalogue.Clip("Bugs/bumblebee_fly", 16);
    Flap(fly, 15, 45, 10);
    fly.Move("body", [](float p) { return Pose{{0, 0, 0.3f * Wave(p, 2)}, {-10, 0, 3 * Wave(p)}}; });
    fly.Move("legs", [](float p) { return Pose{{}, {-20 + 4 * Wave(p, 2), 0, 0}}; });
    cClipBuilder& eat = catalogue.Clip("Bugs/bumblebee_eat", 24);
    Flap(eat, 25, 15, 6);
    eat.Move("body", [](float p) { return Pose{{0, 0, -0.3f * Bump(p)}, {-15 * Bump(p), 0, 0}}; });
    // The absolute value makes the head nod down from its rest position and back, without ever
    // tipping up past it.
    eat.Move("head", [](float p) { return Pose{{}, {-20 * std::fabs(Wave(p, 2)), 0, 0}}; });
}

// The runner: a round blue shell on six walking legs, a dark head with eyes.
void Runner(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("Bugs/runner", BUG_TEXTURE);
    const int body = model.Mesh("body", -1, {0, 0, 0});
    const int head = model.Mesh("head", body, {0, 2.6f, 0.6f});
    const char* legNames[6] = {"leg_l1", "leg_r1", "leg_l2", "leg_r2", "leg_l3", "leg_r3"};
    for (int i = 0; i < 6; ++i) {
        // Even numbers are left legs and odd ones right, while i / 2 counts the pairs from front
        // to back: i = 3 is "leg_r2" at x 1.6, y 0. The order of legNames must keep to this. Each
        // leg is a node of its own so that it can swing alone.
        const float side = i % 2 ? 1.0f : -1.0f;
        const int leg = model.Mesh(legNames[i], body, {side * 1.6f, 1.2f - 1.2f * float(i / 2), 0.4f});
        model.Geometry(leg).Tube({{0, 0, 0}, {side * 1.0f, 0.2f, -0.3f}, {side * 1.4f, 0.1f, -1.4f}}, 0.2f, 5,
                                 BEE_DARK);
    }
    // Above the body, unlike the bees' grab: the shell's top is at 0.3 + 2.4 = 2.7, so what the
    // runner carries rides on its back.
    model.Bone("grab", body, {0, 0.5f, 3.0f});
    cMeshBuilder& b = model.Geometry(body);
    b.Lathe({{2.3f, 0.0f}, {2.3f, 0.5f}, {2.0f, 1.4f}, {1.3f, 2.1f}, {0.0f, 2.4f}}, 14,
            At({0, 0, 0.3f}, {1, 1.25f, 1}), BUG_SHELL);
    // A flat disc with the shell's radius and stretch, closing its open underside.
    b.Lathe({{0.0f, 0.0f}, {2.3f, 0.0f}}, 14, At({0, 0, 0.3f}, {1, 1.25f, 1}), BEE_DARK);
    b.Box(At({0, 0, 2.1f}, {0.08f, 2.6f, 0.35f}), BUG_SHELL_DARK);
    // A glossy patch on the shell.
    b.Ball(At({-0.9f, 0.6f, 2.05f}, {0.45f, 0.9f, 0.2f}), 6, 3, BUG_EYE_WHITE);
    cMeshBuilder& h = model.Geometry(head);
    h.Ball(At({0, 0.3f, 0}, {1.1f, 0.9f, 0.8f}), 10, 5, BUG_SHELL_DARK);
    Eyes(model, head, 0.6f, 0.8f, 0.3f, 0.4f);
    Antennae(h, {0, 0.6f, 0.5f}, 1.4f);

    auto walk = [&](cClipBuilder& clip, float swing, float steps) {
        for (int i = 0; i < 6; ++i) {
            // Gives legs l1, r2 and l3 phase 0 and r1, l2 and r3 phase 0.5, so two sets of three
            // take turns as in an insect's walk. The pose function copies phase, which lasts for
            // only one turn of the loop.
            const float phase = (i % 2) == (i / 2) % 2 ? 0.0f : 0.5f;
            clip.Move(legNames[i], [=](float p) { return Pose{{}, {0, 0, swing * Wave(p, steps, phase)}}; });
        }
    };
    cClipBuilder& idle = catalogue.Clip("Bugs/runner_idle", 30);
    walk(idle, 4, 1);
    idle.Move("head", [](float p) { return Pose{{}, {0, 0, 15 * Wave(p)}}; });
    cClipBuilder& run = catalogue.Clip("Bugs/runner_walk", 12);
    walk(run, 30, 2);
    run.Move("body", [](float p) {
        // The absolute value lifts the body from its rest height but never lowers it, so the bob
        // does not push the feet down.
        return Pose{{0, 0, 0.15f * std::fabs(Wave(p, 2))}, {0, 3 * Wave(p, 2), 0}};
    });
    cClipBuilder& eat = catalogue.Clip("Bugs/runner_eat", 20);
    eat.Move("head", [](float p) {
        return Pose{{0, 0, -0.3f * Bump(p)}, {-25 * std::fabs(Wave(p, 2)), 0, 0}};
    });
    eat.Move("body", [](float p) { return Pose{{}, {-5 * Bump(p), 0, 0}}; });
}

// The caterpillar: a head and a chain of six segments, each the child of the one before.
void Caterpillar(cCatalogue& catalogue) {
    cModelBuilder& model = catalogue.Model("Bugs/caterpillar", BUG_TEXTURE);
    // The head is the root, not a body node, so moving it moves the whole chain of segments.
    const int head = model.Mesh("head", -1, {0, 3.0f, 1.4f});
    cMeshBuilder& h = model.Geometry(head);
    h.Ball(At({0, 0, 0}, {1.4f, 1.3f, 1.4f}), 10, 6, BUG_CATERPILLAR);
    Eyes(model, head, 0.6f, 1.0f, 0.4f, 0.4f);
    Antennae(h, {0, 0.3f, 1.1f}, 1.0f);
    model.Bone("grab", head, {0, 1.2f, -0.6f});
    int parent = head;
    for (int i = 1; i <= 6; ++i) {
        // The first step is longer and drops by 0.2 to clear the larger head; the others are
        // straight back. The chain ends with seg_6 at y 3.0 - 1.6 - 5 * 1.5 = -6.1.
        const Vec3 offset = i == 1 ? Vec3{0, -1.6f, -0.2f} : Vec3{0, -1.5f, 0};
        const int segment = model.Mesh("seg_" + std::to_string(i), parent, offset);
        // Tapers from 1.17 at the first segment to 0.77 at the sixth. The feet below are measured
        // from r, so they stick out by 0.3 on each segment.
        const float r = 1.25f - 0.08f * float(i);
        cMeshBuilder& s = model.Geometry(segment);
        s.Ball(At({0, 0, 0}, {r, r, r}), 10, 5, i % 2 ? BUG_CATERPILLAR_DARK : BUG_CATERPILLAR);
        s.Tube({{-0.5f, 0, -r * 0.7f}, {-0.6f, 0, -r - 0.3f}}, 0.15f, 4, BEE_DARK);
        s.Tube({{0.5f, 0, -r * 0.7f}, {0.6f, 0, -r - 0.3f}}, 0.15f, 4, BEE_DARK);
        parent = segment;
    }
    auto crawl = [&](cClipBuilder& clip, float lift, float turns, float sway) {
        for (int i = 1; i <= 6; ++i) {
            // Shifts the wave by 0.15 more for each segment, from 0.15 to 0.90, so that it travels
            // along the body. As each segment also carries those behind it, the lifts and turns
            // add up towards the tail; small values are enough.
            const float offset = float(i) * 0.15f;
            clip.Move("seg_" + std::to_string(i), [=](float p) {
                return Pose{{0, 0, lift * Wave(p, turns, -offset)}, {0, 0, sway * Wave(p, turns, -offset)}};
            });
        }
    };
    cClipBuilder& idle = catalogue.Clip("Bugs/caterpillar_idle", 30);
    crawl(idle, 0.1f, 1, 6);
    idle.Move("head", [](float p) { return Pose{{}, {0, 0, 10 * Wave(p)}}; });
    cClipBuilder& walk = catalogue.Clip("Bugs/caterpillar_walk", 15);
    crawl(walk, 0.5f, 1, 3);
    walk.Move("head", [](float p) { return Pose{{0, 0.2f * Wave(p), 0.2f * Wave(p)}, {}}; });
    cClipBuilder& eat = catalogue.Clip("Bugs/caterpillar_eat", 20);
    crawl(eat, 0.1f, 1, 2);
    eat.Move("head", [](float p) {
        return Pose{{0, 0, -0.5f * Bump(p)}, {-25 * std::fabs(Wave(p, 2)), 0, 0}};
    });
}

// The gym's, lab's and rest's special objects: a bee at work and its prop, each with one looping
// clip of its own name.
void SpecialObjects(cCatalogue& catalogue) {
    {
        cModelBuilder& model = catalogue.Model("Bugs/gym_base", BUG_TEXTURE);
        Bee(model, eBee::STRONG, 1.0f);
        cClipBuilder& clip = catalogue.Clip("Bugs/gym_base", 30);
        Flap(clip, 10, 10, 3);
        // The body dips on the same wave that raises the dumbbell in the prop's clip. Both clips
        // are given length 30, and changing one alone would put bee and weight out of step.
        clip.Move("body", [](float p) { return Pose{{0, 0, -0.6f * std::fabs(Wave(p))}, {15, 0, 0}}; });
        clip.Move("legs", [](float p) { return Pose{{}, {40 * std::fabs(Wave(p)), 0, 0}}; });
    }
    {
        cModelBuilder& model = catalogue.Model("Bugs/gym_base_prop", BUG_TEXTURE);
        const int bar = model.Mesh("dumbbell", -1, {0, 1.0f, -2.8f});
        cMeshBuilder& m = model.Geometry(bar);
        m.Tube({{-3.0f, 0, 0}, {3.0f, 0, 0}}, 0.2f, 6, METAL);
        for (float side : {-1.0f, 1.0f}) {
            m.Lathe({{0.0f, 0.0f}, {1.2f, 0.0f}, {1.2f, 0.6f}, {0.0f, 0.6f}}, 12,
                    At({side * 2.6f, 0, 0}, {1, 1, 1}, AboutY(90)), DARK_METAL);
        }
        cClipBuilder& clip = catalogue.Clip("Bugs/gym_base_prop", 30);
        clip.Move("dumbbell", [](float p) { return Pose{{0, 0, 3.0f * std::fabs(Wave(p))}, {}}; });
    }
    {
        cModelBuilder& model = catalogue.Model("Bugs/lab_base", BUG_TEXTURE);
        Bee(model, eBee::SMART, 1.0f);
        cClipBuilder& clip = catalogue.Clip("Bugs/lab_base", 30);
        Flap(clip, 20, 20, 5);
        // The -10 keeps the head bent down towards the flask, which the prop model places in front
        // of the bee and below it.
        clip.Move("head", [](float p) { return Pose{{}, {-10 + 8 * Wave(p, 2), 0, 0}}; });
        clip.Move("body", [](float p) { return Pose{{0, 0, 0.2f * Wave(p)}, {0, 0, 10 * Wave(p)}}; });
    }
    {
        cModelBuilder& model = catalogue.Model("Bugs/lab_base_prop", BUG_TEXTURE);
        const int flask = model.Mesh("flask", -1, {0, 2.5f, -3.0f});
        cMeshBuilder& m = model.Geometry(flask);
        m.Lathe({{0.0f, 0.0f},
                 {1.4f, 0.1f},
                 {1.6f, 0.8f},
                 {1.0f, 1.8f},
                 {0.4f, 2.4f},
                 {0.4f, 3.2f},
                 {0.0f, 3.2f}},
                12, At({0, 0, 0}), BUG_GLASS);
        // The liquid: its rings stay just inside the glass (1.35 against 1.4 near the bottom) so
        // that the surfaces do not cross, and the last ring closes it with a flat top at 0.9.
        m.Lathe({{0.0f, 0.2f}, {1.35f, 0.3f}, {1.45f, 0.9f}, {0.0f, 0.9f}}, 12, At({0, 0, 0}), GOOD);
        // A child of the flask, set at the top of its neck (3.2), so the bubbles lean with the
        // flask while their own clip moves them up.
        const int bubbles = model.Mesh("bubbles", flask, {0, 0, 3.2f});
        for (int i = 0; i < 3; ++i) {
            model.Geometry(bubbles).Ball(At({0.3f * float(i - 1), 0, 0.6f * float(i)}, {0.3f, 0.3f, 0.3f}), 6,
                                         4, BUG_CATERPILLAR);
        }
        cClipBuilder& clip = catalogue.Clip("Bugs/lab_base_prop", 30);
        clip.Move("bubbles", [](float p) { return Pose{{0, 0, 0.8f * Bump(p)}, {}}; });
        clip.Move("flask", [](float p) { return Pose{{}, {0, 6 * Wave(p, 2), 0}}; });
    }
    const struct {
        const char* name;
        eBee kind;
    } resting[] = {{"Bugs/rest_base_bee", eBee::PLAIN},
                   {"Bugs/rest_base_strong", eBee::STRONG},
                   {"Bugs/rest_base_smart", eBee::SMART}};
    for (const auto& rest : resting) {
        cModelBuilder& model = catalogue.Model(rest.name, BUG_TEXTURE);
        Bee(model, rest.kind, 1.0f);
        cClipBuilder& clip = catalogue.Clip(rest.name, 45);
        // The negative rest angle lets the wings sink below level, and the small swing barely
        // stirs them. The length of 45 matches the clip of the hammock prop.
        Flap(clip, -10, 3, 1);
        // Asleep on its back, breathing.
        clip.Move("body", [](float p) { return Pose{{0, 0, 0.15f * Wave(p)}, {0, 150, 0}}; });
        clip.Move("head", [](float p) { return Pose{{}, {6 * Wave(p), 0, 0}}; });
    }
    {
        cModelBuilder& model = catalogue.Model("Bugs/rest_base_prop", BUG_TEXTURE);
        // The node sits high above the net so that turning it about x swings the hammock from its
        // pivot like a pendulum.
        const int hammock = model.Mesh("hammock", -1, {0, 0, 4.0f});
        cMeshBuilder& m = model.Geometry(hammock);
        std::vector<Vec3> rope;
        for (int i = 0; i <= 8; ++i) {
            const float x = -4.5f + 9.0f * float(i) / 8.0f;
            // A parabola hanging between the ends: z is -2.4 at x ±4.5 and -4.0 in the middle.
            // With the node at 4.0 the lowest point comes to z 0, the height of the bee's origin.
            rope.push_back({x, 0, -1.6f * (1.0f - (x / 4.5f) * (x / 4.5f)) - 2.4f});
        }
        for (float y : {-1.2f, 0.0f, 1.2f}) {
            std::vector<Vec3> strand = rope;
            for (Vec3& p : strand) {
                p.y = y;
            }
            // The exact comparison is sound because y comes unchanged from the list above: the
            // middle strand is cream and the outer two are white.
            m.Tube(strand, 0.35f, 5, y == 0.0f ? CREAM : WHITE);
        }
        // A root of its own, not a child of the hammock, so the letters drift without swinging
        // along.
        const int zzz = model.Mesh("zzz", -1, {1.5f, 0, 2.0f});
        cMeshBuilder& z = model.Geometry(zzz);
        for (int i = 0; i < 3; ++i) {
            const float s = 0.4f + 0.2f * float(i);
            const Vec3 o{0.8f * float(i), 0, 1.2f * float(i)};
            // One tube through four corners draws a Z: top left, top right, bottom left, bottom
            // right. The three letters grow from half-size 0.4 to 0.8 as they climb to the right.
            z.Tube({o + Vec3{-s, 0, s}, o + Vec3{s, 0, s}, o + Vec3{-s, 0, -s}, o + Vec3{s, 0, -s}}, 0.12f, 4,
                   WHITE);
        }
        cClipBuilder& clip = catalogue.Clip("Bugs/rest_base_prop", 45);
        clip.Move("hammock", [](float p) { return Pose{{}, {8 * Wave(p), 0, 0}}; });
        clip.Move("zzz", [](float p) { return Pose{{0, 0, 1.0f * Wave(p)}, {0, 0, 10 * Wave(p)}}; });
    }
}

}  // namespace

// The entry point, which puts the models and their clips into the catalogue.
void AddBugModels(cCatalogue& catalogue) {
    const struct {
        const char* name;
        eBee kind;
        float scale;
    } bees[] = {{"Bugs/bee", eBee::PLAIN, 1.0f},
                {"Bugs/bee_strong", eBee::STRONG, 1.1f},
                {"Bugs/bee_smart", eBee::SMART, 1.0f},
                {"Bugs/bee_queen", eBee::QUEEN, 1.2f}};
    for (const auto& bee : bees) {
        cModelBuilder& model = catalogue.Model(bee.name, BUG_TEXTURE);
        // The scale is built into the geometry and node positions; the clips made next know
        // nothing of it.
        Bee(model, bee.kind, bee.scale);
        BeeClips(catalogue, bee.name, bee.kind == eBee::QUEEN);
    }
    Bumblebee(catalogue);
    Runner(catalogue);
    Caterpillar(catalogue);
    SpecialObjects(catalogue);
}
