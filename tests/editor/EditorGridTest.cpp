// The editor grid and the foliage control as world entities: live grid properties, the rebuilt line
// count, spawns from the defaults, and which rays may touch a grid.
#include <gtest/gtest.h>

#include "engine/cGroup.h"
#include "entities/ceFoliageControl.h"
#include "entities/ceGrid.h"
#include "entities/ceMouseRayCast.h"
#include "game/GameFixture.h"
#include "scene/cGrid.h"

namespace {

// Runs script lines against a started game, then looks the spawned entities up by name and
// compares their properties, model fields and group membership with what the script set. The
// fixture starts the game before each test body, so the world's prototypes can be searched by type
// straight away. Grid tests follow a value from script text through the entity into its line
// model; the foliage test follows an entity into its group and out again.
class EditorGridTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
    }
};

TEST_F(EditorGridTest, GridPropertiesReadTheModelAndRebuildIt) {
    Script({"SpawnEntity ground GRID", "> ground", "sp Size 50.7", "sp HighlightEvery 2.9",
            "sp Color FF202050", "sp ColorHighlight 00123456", "sp Spacing 2.5", "sp Position 3 4 0", "<"});
    ceGrid* grid = Find<ceGrid>("ground");
    ASSERT_NE(grid, nullptr);
    cGrid* model = grid->GetGrid();
    // Size and HighlightEvery are whole numbers in the model, so fractions are cut off, not
    // rounded: 50.7 gives 50 and 2.9 gives 2.
    EXPECT_EQ(model->size, 50);
    EXPECT_EQ(model->highlightEvery, 2);
    EXPECT_FLOAT_EQ(model->spacing, 2.5f);
    EXPECT_EQ(model->color, 0xFF202050u);
    // Setting properties leaves the model dirty, and the index count is read after the explicit
    // Build. Size 50 gives lines -50 to 50, so 101 each way, and 2 directions x 101 lines x 2
    // indices = 404. Spacing does not enter the count.
    ASSERT_TRUE(model->IsDirty());
    model->Build();
    EXPECT_EQ(model->GetIndexCount(0), 4 * 101) << "101 lines each way, two indices a line";
    EXPECT_STREQ(grid->GetStringProperty("Color").GetText(), "ff202050");
    // Colours read back as lower-case hex without leading zeros, so 00123456 comes back as six
    // digits.
    EXPECT_STREQ(grid->GetStringProperty("ColorHighlight").GetText(), "123456");
    EXPECT_FLOAT_EQ(grid->GetProperty("Size"), 50.0f);
    EXPECT_FLOAT_EQ(grid->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(grid->GetPosition().y, 4.0f);
}

TEST_F(EditorGridTest, SpawnedGridsStartFromTheDefaultsWhateverThePrototypeHolds) {
    cBody* prototype = nullptr;
    for (int i = 0; i < world->GetPrototypes().GetCount(); ++i) {
        if (world->GetPrototypes()[i]->GetType() == "GRID") {
            prototype = world->GetPrototypes()[i];
        }
    }
    ASSERT_NE(prototype, nullptr);
    // These values differ from the defaults of 25 and 10 expected below, so a spawn that copied
    // the prototype would fail here.
    prototype->SetProperty("Size", 0, 3.0f);
    prototype->SetProperty("Spacing", 0, 1.0f);
    Script({"SpawnEntity fresh GRID"});
    ceGrid* grid = Find<ceGrid>("fresh");
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->GetProperty("Size"), 25.0f);
    EXPECT_FLOAT_EQ(grid->GetProperty("Spacing"), 10.0f);
    EXPECT_TRUE(grid->FindGroup("Helpers"));
}

TEST_F(EditorGridTest, AGridCollidesOnlyWithNoneAndRaysThatListItsGroup) {
    Load({"SpawnEntity ground GRID"});
    ceGrid* grid = Find<ceGrid>("ground");
    cPhysicsEntity* gameRay = Find<cPhysicsEntity>("GameRayCast");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(gameRay, nullptr);
    EXPECT_TRUE(grid->Collides());
    EXPECT_FALSE(grid->CanCollideWith(gameRay)) << "the grid lists only \"None\"";
    ceMouseRayCast markersOnly;
    markersOnly.AddCollisionGroup("EOs");
    EXPECT_FALSE(markersOnly.CanInteract(grid));
    // Groups add up on the ray: the same ray that passed over the grid with EOs alone can touch it
    // once Helpers is listed too.
    markersOnly.AddCollisionGroup("Helpers");
    EXPECT_TRUE(markersOnly.CanInteract(grid));
}

TEST_F(EditorGridTest, FoliageControlsJoinTheirGroupOnlyWhenSpawned) {
    cBody* prototype = nullptr;
    for (int i = 0; i < world->GetPrototypes().GetCount(); ++i) {
        if (world->GetPrototypes()[i]->GetType() == "FOLIAGECONTROL") {
            prototype = world->GetPrototypes()[i];
        }
    }
    ASSERT_NE(prototype, nullptr);
    EXPECT_FALSE(prototype->FindGroup("FoliageControls"));
    Script({"SpawnEntity patch FOLIAGECONTROL", "> patch", "sp Shape 1.8", "sp Color FF00FF00", "<"});
    ceFoliageControl* control = Find<ceFoliageControl>("patch");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->FindGroup("FoliageControls"));
    EXPECT_FLOAT_EQ(control->GetProperty("Shape"), 1.8f) << "stored as written; the rebuild truncates";
    // Unlike the grid's colour, this text comes back with its capitals.
    EXPECT_STREQ(control->GetStringProperty("Color").GetText(), "FF00FF00");
    EXPECT_FALSE(Logged("not implemented")) << "its values are kept without a warning";
    cGroup* group = gInterpreter->GetGroup("FoliageControls");
    // Counted while patch is still a member, so despawning it must lower the count by exactly one.
    const int members = group->GetMembers().GetCount();
    Script({"DespawnEntity patch"});
    EXPECT_EQ(group->GetMembers().GetCount(), members - 1);
}

}  // namespace
