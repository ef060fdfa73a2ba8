// Editor markers: the kind table, the highlight states, connection lines, the velocity arrow and the
// label that follows the target's name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/cEditorObject.h"
#include "game/GameFixture.h"
#include "scene/cRadialPoly.h"

namespace {

// A vertex takes 16 bytes: three floats for the position, then a 32-bit colour at offset 12.
// Vertex 12, for example, starts at byte 192 and has its colour at byte 204. The copy avoids
// reading a number through a byte pointer.
uint32_t VertexColor(cModel* model, int i) {
    uint32_t color = 0;
    std::memcpy(&color, model->GetVertexData() + static_cast<size_t>(i) * 16 + 12, 4);
    return color;
}

cVector VertexAt(cModel* model, int i) {
    float xyz[3];
    std::memcpy(xyz, model->GetVertexData() + static_cast<size_t>(i) * 16, sizeof(xyz));
    return cVector(xyz[0], xyz[1], xyz[2]);
}

class EditorObjectTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
    }
    // The caller owns the marker, which the editor knows nothing about. Held in a local variable,
    // it is destroyed before TearDown takes down the world with its target. A failed lookup is
    // only an EXPECT, because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<cEditorObject> Marker(const char* entity) {
        cBody* target = world->FindEntity(entity);
        EXPECT_NE(target, nullptr) << entity;
        return std::unique_ptr<cEditorObject>(NEW cEditorObject(target));
    }
};

TEST_F(EditorObjectTest, KindsSetTheHaloColourSidesAndPickRadius) {
    Script({"SpawnEntity path WAYPOINT", "SpawnEntity ground GRID", "SpawnEntity rock STATIC"});
    // This body is not part of the world and stands for a target of no special kind. It is
    // declared before the markers, so it outlives the one that points at it.
    cBody plain;
    plain.SetName("plain");
    struct KindCase {
        const char* entity;
        uint32_t rgb;
        int sides;
        float radius;
    };
    const KindCase cases[] = {
        {"path", 0xFF8000u, 3, 1.5f},
        {"ground", 0x0000FFu, 4, 2.5f},
        {"rock", 0x80FF80u, 6, 4.0f},
        {nullptr, 0xC000C0u, 6, 0.4f},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.entity ? c.entity : "BODY");
        // Both branches of the conditional must have the same type, so the marker is released to a
        // raw pointer and taken over again at once.
        std::unique_ptr<cEditorObject> marker(c.entity ? Marker(c.entity).release()
                                                       : NEW cEditorObject(&plain));
        cRadialPoly* halo = marker->GetHalo();
        EXPECT_EQ(marker->GetHighlight(), cEditorObject::HIGHLIGHT_NORMAL);
        // The centre is stored once per side, so it fills a whole row just as each ring does:
        // three sides give 12 vertices, four give 16 and six give 24.
        EXPECT_EQ(halo->GetVertexCount(), c.sides * 4) << "a centre and three rings";
        // Row 0 is the centre and row 1 is ring 0, so ring 1 starts at twice the number of sides.
        // For path that is vertex 6, with the colour 0x80FF8000, half transparent.
        EXPECT_EQ(VertexColor(halo, 2 * c.sides), 0x80000000u | c.rgb) << "ring 1 in the kind's colour";
        EXPECT_FLOAT_EQ(marker->GetRadius(), c.radius);
        EXPECT_EQ(VertexColor(marker->GetArrow(), 0), 0xFF000000u | c.rgb);
        EXPECT_TRUE(marker->GetModelCount() >= 2);
        EXPECT_TRUE(marker->Collides());
        EXPECT_TRUE(marker->IsSolidInWireframe());
    }
}

TEST_F(EditorObjectTest, HighlightStatesColourTheHaloAndLabel) {
    Script({"SpawnEntity rock STATIC"});
    std::unique_ptr<cEditorObject> marker = Marker("rock");
    struct StateCase {
        int state;
        uint32_t ring0, ring1;
    };
    const StateCase cases[] = {
        {cEditorObject::HIGHLIGHT_HOVER, 0x8080FF80u, 0xFF80FF80u},
        {cEditorObject::HIGHLIGHT_SELECTED, 0x00000000u, 0xFFFFFF80u},
        {cEditorObject::HIGHLIGHT_SELECTED_HOVER, 0x80FFFF80u, 0xFFFFFF80u},
        {cEditorObject::HIGHLIGHT_NORMAL, 0x00000000u, 0x8080FF80u},
    };
    // A new marker starts in the normal state, so that case comes last. Each call is then a real
    // change, and the marker ends up normal for the check after the loop.
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.state);
        marker->SetHighlight(c.state);
        // Rock's halo has six sides: vertices 0 to 5 are the centre, 6 begins ring 0 and 12 begins
        // ring 1. The label always takes the colour of ring 1.
        EXPECT_EQ(VertexColor(marker->GetHalo(), 6), c.ring0);
        EXPECT_EQ(VertexColor(marker->GetHalo(), 12), c.ring1);
        EXPECT_EQ(marker->GetLabel().GetColor(), c.ring1);
    }
    // The same state again rebuilds nothing.
    marker->GetHalo()->Invalidate();
    // The dirty flags serve as a probe: a rebuild would clear them, so they are set by hand and
    // must survive a call with the unchanged state. The later change to selected must clear the
    // halo's flag.
    marker->GetArrow()->Invalidate();
    marker->SetHighlight(cEditorObject::HIGHLIGHT_NORMAL);
    EXPECT_TRUE(marker->GetHalo()->IsDirty());
    EXPECT_TRUE(marker->GetArrow()->IsDirty());
    marker->SetHighlight(cEditorObject::HIGHLIGHT_SELECTED);
    EXPECT_FALSE(marker->GetHalo()->IsDirty());
}

TEST_F(EditorObjectTest, ConnectionLinesFollowTheOutgoingConnections) {
    Script({"SpawnEntity a WAYPOINT", "SpawnEntity b WAYPOINT", "SpawnEntity c WAYPOINT",
            "SpawnEntity d WAYPOINT", "> b", "sp Position 0 10 0", "<", "> a", "ConnectTo b", "ConnectTo c",
            "ConnectTo d", "<"});
    // The marker works with transformed positions, so b's move to y 10 has to be carried through
    // before the marker updates.
    world->UpdateTransform(cMatrix(), true);
    std::unique_ptr<cEditorObject> marker = Marker("a");
    // Connection lines are added to the marker's own models, so the count before the first update
    // is the base for the checks below.
    const int models = marker->GetModelCount();
    marker->Update(0.01f, 0.01f);
    ASSERT_EQ(marker->GetLineCount(), 3);
    EXPECT_EQ(marker->GetModelCount(), models + 3);
    cRadialPoly* first = marker->GetLine(0);
    EXPECT_EQ(first->GetOwner(), marker.get());
    // The first line points at b, ten units along y: its tip is 0.9 of the way in red.
    const cVector tip = VertexAt(first, 3);
    // The connection is 10 units long and 0.9 of that is 9. The absolute value leaves open which
    // way along y the model is built.
    EXPECT_NEAR(std::abs(tip.y), 9.0f, 1e-3f);
    EXPECT_EQ(VertexColor(first, 3), 0xFFFF0000u);

    Script({"> a", "DisconnectFrom c", "DisconnectFrom d", "<"});
    marker->Update(0.01f, 0.01f);
    ASSERT_EQ(marker->GetLineCount(), 1);
    // The connection to b is the one that remains, and its line must be the same object as before,
    // so surplus lines are dropped without rebuilding the rest.
    EXPECT_EQ(marker->GetLine(0), first) << "lines go from the end";
    EXPECT_EQ(marker->GetModelCount(), models + 1);
}

TEST_F(EditorObjectTest, MarkersFollowTheirTargetAndItsName) {
    Script({"SpawnEntity ground GRID", "> ground", "sp Position 5 6 -1", "<", "SpawnEntity rock STATIC"});
    world->UpdateTransform(cMatrix(), true);
    std::unique_ptr<cEditorObject> grid = Marker("ground");
    std::unique_ptr<cEditorObject> rock = Marker("rock");
    ASSERT_NE(grid->GetVelocityArrow(), nullptr) << "a physics entity";
    EXPECT_EQ(rock->GetVelocityArrow(), nullptr);
    EXPECT_STREQ(grid->GetLabel().GetText().GetText(), "ground[GRID]");

    grid->Update(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(grid->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(grid->GetPosition().z, -1.0f);
    const cVector tip = VertexAt(grid->GetVelocityArrow(), 3);
    EXPECT_NEAR(tip.x, 0.0f, 1e-5f) << "a resting target's arrow has no length";
    EXPECT_NEAR(tip.y, 0.0f, 1e-5f);

    world->FindEntity("ground")->SetName("floor");
    // The label still shows the old name, because the marker compares names only in its update.
    // The next update brings the new one.
    EXPECT_STREQ(grid->GetLabel().GetText().GetText(), "ground[GRID]");
    grid->Update(0.01f, 0.01f);
    EXPECT_STREQ(grid->GetLabel().GetText().GetText(), "floor[GRID]");

    grid->ForgetTarget();
    // After ForgetTarget both the update and Init have to work without a target. Init still puts
    // the marker in its own group, and not in the one for physics entities.
    grid->Update(0.01f, 0.01f);  // nothing to follow
    grid->Init();
    EXPECT_TRUE(grid->FindGroup("EOs"));
    EXPECT_FALSE(grid->FindGroup("PhysicsEntities"));
}

}  // namespace
