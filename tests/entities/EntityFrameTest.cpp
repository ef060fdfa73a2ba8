// The entity frame: every class spawns a fresh instance of its own type, joins its groups in Init
// (or Spawn), registers the body commands only where the frame says so, and continues the property
// ids of its base.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "engine/cGroup.h"
#include "entities/ceActive.h"
#include "entities/ceAnimated.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceFoliageControl.h"
#include "entities/ceGrid.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "entities/ceParticleHolder.h"
#include "entities/ceStart.h"
#include "entities/ceStatic.h"
#include "entities/ceTextHolder.h"
#include "entities/ceWayPoint.h"
#include "scene/cGrid.h"

namespace {

// Tables of entity classes drive these tests: a factory makes an instance, and the test compares
// its type, groups, commands or property ids with the row. The spawn test follows the life of an
// entity from prototype through Spawn and Init to its destructor. The others run a body command
// between two entities and write properties through the float and string interface to see how they
// are converted. A new entity class is covered by adding its rows.
struct ClassCase {
    const char* type;
    std::function<cBody*()> make;
    std::vector<const char*> groups;  // after Spawn and Init
    bool bodyCommands;                // "ConnectTo" registered for the type
};

// Group names are compared as an ordered list, so a row must give them in the order the module
// reports them; here that is alphabetical, as in Nulls, Starts, WayPoints. An empty list means the
// class joins no group at all.
std::vector<ClassCase> Classes() {
    return {
        {"TEXTHOLDER", [] { return NEW ceTextHolder(); }, {"TextHolders"}, false},
        {"STATIC", [] { return NEW ceStatic(); }, {}, false},
        {"ANIMATED", [] { return NEW ceAnimated(); }, {}, false},
        {"PARTICLEHOLDER", [] { return NEW ceParticleHolder(); }, {"ParticleHolders"}, false},
        {"LIGHT", [] { return NEW ceLight(); }, {}, false},
        {"WAYPOINT", [] { return NEW ceWayPoint(); }, {"Nulls", "WayPoints"}, true},
        {"START", [] { return NEW ceStart(); }, {"Nulls", "Starts", "WayPoints"}, true},
        {"FOLIAGECONTROL", [] { return NEW ceFoliageControl(); }, {"FoliageControls"}, false},
        {"MOUSERAYCAST", [] { return NEW ceMouseRayCast(); }, {"Helpers", "PhysicsEntities"}, false},
        {"MOUSEDETECTORSPHERE",
         [] { return NEW ceMouseDetectorSphere(); },
         {"MouseDetectorSpheres", "PhysicsEntities"},
         true},
        {"JAR", [] { return NEW ceJar(); }, {"Jars", "PhysicsEntities"}, false},
        {"ITEM", [] { return NEW ceItem(); }, {"Items"}, true},
        {"FLOWER", [] { return NEW ceFlower(); }, {"Flowers"}, true},
        {"COLLECTIBLE", [] { return NEW ceCollectible(); }, {"Collectibles", "PhysicsEntities"}, false},
        {"CAMERA", [] { return NEW ceCamera(); }, {"PhysicsEntities"}, false},
        {"BUG", [] { return NEW ceBug(); }, {"Bugs", "PhysicsEntities"}, true},
        {"GRID", [] { return NEW ceGrid(); }, {"Helpers", "PhysicsEntities"}, false},
    };
}

// Copies the names into strings so that the lists compare by text and not by pointer. The module's
// own order is kept.
std::vector<std::string> GroupNames(cModule* module) {
    std::vector<std::string> names;
    for (int i = 0; i < module->GetGroups().GetCount(); ++i) {
        names.push_back(module->GetGroups()[i]->GetName().GetText());
    }
    return names;
}

class EntityFrameTest : public InterpreterFixture {};

TEST_F(EntityFrameTest, EachClassSpawnsAFreshInstanceThatJoinsItsGroups) {
    for (const ClassCase& c : Classes()) {
        SCOPED_TRACE(c.type);
        // The factory returns a raw pointer; the unique_ptr frees it at the end of the row, and
        // also when an ASSERT leaves the test early.
        std::unique_ptr<cBody> prototype(c.make());
        EXPECT_EQ(std::string(prototype->GetType().GetText()), c.type);
        EXPECT_TRUE(GroupNames(prototype.get()).empty()) << "a prototype belongs to no group";
        // The rows with false matter as much: they fail when a class starts to register body
        // commands it should not have.
        EXPECT_EQ(interpreter->HasModuleCommands(c.type), c.bodyCommands);
        // Renames the prototype before spawning, so the name check after it proves that the entity
        // is called e1 by the argument of Spawn.
        prototype->SetName("changed");

        std::unique_ptr<cBody> entity(prototype->Spawn("e1"));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(std::string(entity->GetType().GetText()), c.type);
        EXPECT_STREQ(entity->GetName().GetText(), "e1");
        // Some classes join their groups in Spawn and others in Init, so both must have run before
        // the groups are compared.
        entity->Init();
        std::vector<std::string> expected(c.groups.begin(), c.groups.end());
        EXPECT_EQ(GroupNames(entity.get()), expected);

        // The prototype is still alive here, so a count of 0 also shows that it did not join. The
        // group itself must outlast its last member, as the loop looks it up and reads it.
        entity.reset();  // the destructor leaves every group
        for (const char* group : c.groups) {
            EXPECT_EQ(interpreter->GetGroup(group)->GetMembers().GetCount(), 0) << group;
        }
    }
}

TEST_F(EntityFrameTest, BodyCommandsConnectEntitiesOfTheTypesThatTakeCommands) {
    cModule* parent = NEW cModule();
    root->AddChild(parent);
    ceWayPoint* a = NEW ceWayPoint();
    ceWayPoint* b = NEW ceWayPoint();
    // The names have to be set before the line runs, as the command finds its target by the name
    // b.
    a->SetName("a");
    b->SetName("b");
    parent->AddChild(a);
    parent->AddChild(b);
    // The second argument is the entity the line acts on, so the connection is stored in a and
    // points to b.
    interpreter->ExecuteLine("ConnectTo b", a);
    ASSERT_EQ(a->GetConnectionCount(), 1);
    EXPECT_EQ(a->GetConnection(0), b);
}

// Ids are consecutive numbers that run on from base to derived class: JarWaypointID is 26 in the
// waypoint, and the start follows with SideID at 27 and Index at 28. A property inserted into a
// base therefore shifts the ids after it, and code that selects a property by number would then
// hit the wrong one. The table is a sample; for items it goes from 27 to 29.
TEST_F(EntityFrameTest, PropertyIdsContinueTheBase) {
    struct IdCase {
        std::function<cBody*()> make;
        const char* property;
        int id;
    };
    const std::vector<IdCase> cases = {
        {[] { return NEW ceStatic(); }, "Model", 23},
        {[] { return NEW ceAnimated(); }, "MaxPlaySpeed", 26},
        {[] { return NEW ceWayPoint(); }, "JarWaypointID", 26},
        {[] { return NEW ceStart(); }, "SideID", 27},
        {[] { return NEW ceStart(); }, "Index", 28},
        {[] { return NEW ceFoliageControl(); }, "Slot", 34},
        {[] { return NEW ceGrid(); }, "ColorHighlight", 30},
        {[] { return NEW ceBug(); }, "TargetDirection", 30},
        {[] { return NEW ceBug(); }, "ScaleFactor", 31},
        {[] { return NEW ceBug(); }, "Save_PlayerID", 56},
        {[] { return NEW ceItem(); }, "ItemClass", 26},
        {[] { return NEW ceItem(); }, "ItemLevel", 27},
        {[] { return NEW ceItem(); }, "WorldID", 29},
        {[] { return NEW ceItem(); }, "Locked", 30},
        {[] { return NEW ceItem(); }, "Price", 34},
        {[] { return NEW ceItem(); }, "Save_Seeds", 40},
        {[] { return NEW ceItem(); }, "Save_CompostStock", 41},
        {[] { return NEW ceCollectible(); }, "Save_ClassID", 27},
        {[] { return NEW ceCollectible(); }, "Save_Clickable", 35},
    };
    for (const IdCase& c : cases) {
        // Neither Spawn nor Init is called: the properties must be there as soon as the
        // constructor has run.
        std::unique_ptr<cBody> entity(c.make());
        SCOPED_TRACE(std::string(entity->GetType().GetText()) + " " + c.property);
        cProperty* property = entity->FindProperty(c.property);
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetId(), c.id);
    }
}

TEST_F(EntityFrameTest, LivePropertiesConvertBothWays) {
    ceStart start;
    // Properties pass through float, and an int field drops the fraction: 2.7 is stored as 2 and
    // reads back as 2.0, not as the value written or rounded to 3.
    start.SetProperty("SideID", 0, 2.7f);
    EXPECT_EQ(start.sideId, 2);
    EXPECT_FLOAT_EQ(start.GetProperty("SideID"), 2.0f);

    ceGrid grid;
    grid.SetProperty("Size", 0, 50.7f);
    EXPECT_EQ(grid.GetGrid()->size, 50);
    // Writing the size must also mark the grid dirty, or the change would go unnoticed by whatever
    // depends on that flag.
    EXPECT_TRUE(grid.GetGrid()->IsDirty());
    grid.SetStringProperty("Color", "FF202050");
    EXPECT_STREQ(grid.GetStringProperty("Color").GetText(), "ff202050");
    // A written colour is parsed to a number and printed again in lower case without leading
    // zeros, so 00000A0B returns as a0b. Compare colours by value, not by the text that was
    // written.
    grid.SetStringProperty("ColorHighlight", "00000A0B");
    EXPECT_STREQ(grid.GetStringProperty("ColorHighlight").GetText(), "a0b");
    // Spawned from the grid whose size is now 50, so 25 shows that changed values are not copied
    // from the prototype.
    std::unique_ptr<cBody> fresh(grid.Spawn("g"));
    EXPECT_FLOAT_EQ(fresh->GetProperty("Size"), 25.0f) << "a spawn starts from the defaults";

    ceBug bug;
    // Set before the write, so the test can see that assigning a player id also ends the returning
    // state.
    bug.returning = true;
    bug.SetProperty("Save_PlayerID", 0, 7.9f);
    EXPECT_EQ(bug.playerId, 7);
    EXPECT_FALSE(bug.returning);

    ceFoliageControl control;
    EXPECT_FLOAT_EQ(control.GetProperty("Count"), 100.0f);
    // This default has not been written through the property and reads in upper case, unlike the
    // grid's colours above.
    EXPECT_STREQ(control.GetStringProperty("Color").GetText(), "FFFFFFFF");
}

}  // namespace
