// The editor link over the real socket: a stand-in editor records the exact bytes of "treedata",
// "entitytypelist", "entityproperties" and the screenshot, and the command tables drive the module
// as the editor program's lines do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/StandInEditor.h"
#include "editor/cEditor.h"
#include "editor/cEditorObject.h"
#include "engine/cProperty.h"
#include "entities/ceGrid.h"
#include "game/GameFixture.h"
#include "platform/GfxDevice.h"
#include "render/cRenderer.h"
#include "scene/cFoliage.h"

namespace {

class EditorModuleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The config must be written before Start reads it. The size fixes the dimensions that the
        // screenshot test expects.
        WriteConfig({"screensize 640 480", "fullscreen 0"});
        link = std::make_unique<StandInEditor>(runtime / "editor.sock");
        // Checked before Start, so that a socket that could not be opened is reported as such and
        // not as a failed connection later.
        ASSERT_TRUE(link->IsListening());
        Start();
        ASSERT_TRUE(link->Accept());
        editor = game->GetEditor();
        ASSERT_NE(editor, nullptr);
        Messages();  // what start-up sent
    }
    void TearDown() override {
        GameFixture::TearDown();
        link.reset();
    }

    // Runs editor lines on the module, as the editor program's lines reach it.
    void Lines(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            // The module is passed as the target of the line, so its own command table answers and
            // no "> name" line is needed first.
            gInterpreter->ExecuteLine(line.c_str(), editor);
        }
    }
    // The messages sent since the last call, log lines left out.
    std::vector<EditorMessage> Messages() {
        game->SendToEditor(cString("sync"), nullptr, 0);
        const int at = link->WaitFor("sync", seen);
        EXPECT_GE(at, 0);
        std::vector<EditorMessage> out = link->Since(seen, static_cast<size_t>(at));
        // Steps over the "sync" frame itself, so that the next call does not find the old fence
        // and return at once with nothing.
        seen = static_cast<size_t>(at) + 1;
        return out;
    }
    static const EditorMessage* Named(const std::vector<EditorMessage>& messages, const char* name) {
        // Returns the first match as a pointer into the caller's list. A test that reads the
        // message must keep the list in a variable, while a plain comparison with null may use a
        // temporary.
        for (const EditorMessage& m : messages) {
            if (m.name == name) {
                return &m;
            }
        }
        return nullptr;
    }
    static std::string PropertiesOf(cModule* module) {
        // The expected text comes from the module's own writer, so the tests check the framing
        // around the properties and not each property.
        cString out;
        module->WriteProperties(out);
        return out.GetText();
    }
    // A world with three bodies and a nested sub-object, in edit mode.
    void EditWorld() {
        Load({"SpawnEntity Hive STATIC", "SpawnEntity Bee STATIC", "SpawnEntity Path WAYPOINT"});
        Body02 = NEW cBody();
        Body02->SetName("Body02");
        // Hive owns the sub-object from here on. Body02 remains a plain pointer, which a test that
        // takes the body out has to delete and reset itself.
        world->FindEntity("Hive")->AddChild(Body02);
        Lines({"EditMode 1"});
        Messages();
    }
    // The running state's frame: the world, then the editor.
    void Step() {
        world->Update(0.01f, 0.01f);
        world->UpdateTransform(cMatrix(), true);
        editor->Update(0.01f);
    }
    cEditorObject* MarkerOf(const char* name) { return editor->FindMarker(world->FindEntity(name)); }

    std::unique_ptr<StandInEditor> link;
    cEditor* editor = nullptr;
    cBody* Body02 = nullptr;
    size_t seen = 0;
};

TEST_F(EditorModuleTest, TreeDataListsTheMarkersAndIsEmptyWithoutThem) {
    Load({"SpawnEntity Hive STATIC"});
    Lines({"EditMode 0"});
    std::vector<EditorMessage> sent = Messages();
    // Switching edit mode off sends the tree even when there is nothing to list, so the message is
    // present with empty data.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "treedata");
    EXPECT_EQ(sent[0].data, "") << "no markers, no bytes";

    Lines({"EditMode 1"});
    sent = Messages();
    const EditorMessage* tree = Named(sent, "treedata");
    ASSERT_NE(tree, nullptr);
    // Every direct child but the camera, the particle holders and the select ray, in creation order.
    std::string expected;
    for (int i = 0; i < editor->GetMarkerCount(); ++i) {
        // Marker names are the target's name behind the prefix "EO_". Skipping three characters
        // turns EO_Hive into Hive, the form the tree uses.
        expected += std::string(editor->GetMarker(i)->GetName().GetText() + 3) + "\r\n";
    }
    EXPECT_EQ(tree->data, expected);
    EXPECT_NE(tree->data.find("Hive\r\n"), std::string::npos);
    EXPECT_NE(tree->data.find("MainGrid\r\n"), std::string::npos);
    EXPECT_NE(tree->data.find("GameRayCast\r\n"), std::string::npos) << "helpers get markers";
    EXPECT_EQ(tree->data.find("SelectRayCast"), std::string::npos);
    EXPECT_EQ(tree->data.find("Camera"), std::string::npos);
    EXPECT_NE(editor->GetMainGrid(), nullptr);
    EXPECT_FLOAT_EQ(editor->GetSupportGrid()->GetProperty("Spacing"), 1.0f);
    EXPECT_STREQ(editor->GetSupportGrid()->GetStringProperty("ColorHighlight").GetText(), "ff404060");

    Lines({"EditMode 0"});
    // Leaving edit mode takes the markers away together with the grid and the select ray that edit
    // mode had put into the world.
    EXPECT_EQ(editor->GetMarkerCount(), 0);
    EXPECT_EQ(world->FindEntity("MainGrid"), nullptr);
    EXPECT_EQ(world->FindEntity("SelectRayCast"), nullptr);
}

TEST_F(EditorModuleTest, SelectInfoDescribesTheWorldOrEverySelectedEntity) {
    EditWorld();
    Lines({"SendSelectInfo"});
    std::vector<EditorMessage> sent = Messages();
    // With nothing selected there are exactly two messages, the material list first, and the world
    // stands in for an entity.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "materiallist");
    EXPECT_EQ(sent[1].name, "entityproperties");
    EXPECT_EQ(sent[1].data,
              std::string(world->GetName().GetText()) + "\r\nGAMEWORLD\r\n" + PropertiesOf(world));

    editor->Select(MarkerOf("Hive"), false);
    editor->Select(MarkerOf("Bee"), true);
    Lines({"SendSelectInfo"});
    sent = Messages();
    const EditorMessage* properties = Named(sent, "entityproperties");
    ASSERT_NE(properties, nullptr);
    cBody* bee = world->FindEntity("Bee");
    cBody* hive = world->FindEntity("Hive");
    // Each entity's block is its name, its type and its properties, and a line of three stars
    // separates the blocks. Bee is the primary and therefore leads, with Hive after the separator.
    EXPECT_EQ(properties->data,
              "Bee\r\nSTATIC\r\n" + PropertiesOf(bee) + "***\r\nHive\r\nSTATIC\r\n" + PropertiesOf(hive))
        << "the primary first, then the others in name order";
}

TEST_F(EditorModuleTest, FunctionModeCreateSendsTheCreatableClasses) {
    EditWorld();
    Lines({"FunctionMode 3"});
    EXPECT_EQ(Named(Messages(), "entitytypelist"), nullptr);
    // The mode is also accepted by name, in lower case, and only create mode sends the list of
    // classes.
    Lines({"FunctionMode fm_create"});
    EXPECT_EQ(editor->GetFunctionMode(), cEditor::FM_CREATE);
    const std::vector<EditorMessage> sent = Messages();
    const EditorMessage* types = Named(sent, "entitytypelist");
    ASSERT_NE(types, nullptr);
    // These classes exist in the engine but are left out of what the editor may create. Each name
    // is searched with its line end, so that a longer name starting the same way does not count.
    for (const char* left : {"PARTICLEHOLDER\r\n", "MOUSERAYCAST\r\n", "GRID\r\n", "CAMERA\r\n"}) {
        EXPECT_EQ(types->data.find(left), std::string::npos) << left;
    }
    EXPECT_NE(types->data.find("WAYPOINT\r\n"), std::string::npos);
    EXPECT_NE(types->data.find("FOLIAGECONTROL\r\n"), std::string::npos);
    EXPECT_LT(types->data.find("BUG\r\n"), types->data.find("WAYPOINT\r\n")) << "name order";
}

TEST_F(EditorModuleTest, GetScreenSendsTheLastFrameAsBlueGreenRedAlpha) {
    // A frame has to be drawn first, since the screenshot is taken from the back buffer.
    game->Tick();
    Lines({"GetScreen"});
    const std::vector<EditorMessage> sent = Messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "image 640 480");
    // Four bytes per pixel make 640 * 480 * 4 = 1,228,800 bytes, and the dimensions travel in the
    // message's name.
    ASSERT_EQ(sent[0].data.size(), 640u * 480u * 4u);
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gRenderer->GetDevice()->ReadBackBuffer(rgba, width, height));
    ASSERT_EQ(rgba.size(), sent[0].data.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const auto* got = reinterpret_cast<const uint8_t*>(sent[0].data.data() + i);
        // The device returns red, green, blue, alpha, so blue, byte 0 of the message, is compared
        // with byte 2 of the device's pixel, and the reverse for red. Counting differences gives
        // one result instead of an expectation for each of 307,200 pixels.
        mismatches +=
            got[0] != rgba[i + 2] || got[1] != rgba[i + 1] || got[2] != rgba[i] || got[3] != rgba[i + 3];
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(EditorModuleTest, SetEntityPropertyActsOnTheWholeSelection) {
    EditWorld();
    editor->Select(MarkerOf("Hive"), false);
    editor->Select(MarkerOf("Bee"), true);
    editor->Select(MarkerOf("Path"), true);
    // One line must reach all three selected entities, not just the primary.
    Lines({"sep Position 1 2 3"});
    for (const char* name : {"Hive", "Bee", "Path"}) {
        const cVector p = world->FindEntity(name)->GetPosition();
        EXPECT_FLOAT_EQ(p.x, 1.0f) << name;
        EXPECT_FLOAT_EQ(p.y, 2.0f) << name;
        EXPECT_FLOAT_EQ(p.z, 3.0f) << name;
    }
    Lines({"sep NoSuchProperty 4"});  // passed over silently
    Messages();

    // Several renamed alike: the siblings keep their names unique, and the markers follow.
    Lines({"sep Name X"});
    const std::vector<EditorMessage> sent = Messages();
    ASSERT_NE(Named(sent, "entityproperties"), nullptr);
    // Three siblings cannot all be called X, so one keeps the plain name and the others get names
    // that start with it. Each marker has to carry whatever name its target ended up with.
    for (int i = 0; i < editor->GetSelectionCount(); ++i) {
        cEditorObject* marker = editor->GetSelected(i);
        EXPECT_EQ(std::string(marker->GetName().GetText()),
                  "EO_" + std::string(marker->GetTarget()->GetName().GetText()));
        EXPECT_EQ(marker->GetTarget()->GetName().GetText()[0], 'X');
    }
    EXPECT_NE(world->FindEntity("X"), nullptr);
}

TEST_F(EditorModuleTest, RenamingOneEntityRenamesItsMarkerAndRefusesUnsafeNames) {
    EditWorld();
    Lines({"SelectEntity Bee"});
    Messages();
    Lines({"sep Name Bee2"});
    const std::vector<EditorMessage> sent = Messages();
    const EditorMessage* properties = Named(sent, "entityproperties");
    ASSERT_NE(properties, nullptr);
    // The description sent after the rename must already begin with the new name.
    EXPECT_EQ(properties->data.rfind("Bee2\r\n", 0), 0u);
    ASSERT_NE(editor->GetPrimary(), nullptr);
    EXPECT_STREQ(editor->GetPrimary()->GetName().GetText(), "EO_Bee2");

    // A bar separates owner and sub-object in SelectEntity, and a slash does so in the
    // descriptions, as in Hive|Body02 and Hive/Body02. A name containing either could not be told
    // from a path.
    for (const char* bad : {"sep Name \"\"", "sep Name a|b", "sep Name a/b"}) {
        SCOPED_TRACE(bad);
        // Clears the log for each name, so that a refusal logged for the previous one cannot
        // satisfy the check.
        ClearLog();
        Lines({bad});
        EXPECT_NE(world->FindEntity("Bee2"), nullptr) << "nothing renamed";
        EXPECT_TRUE(Logged("Cannot rename to '"));
        EXPECT_EQ(Named(Messages(), "entityproperties"), nullptr);
    }
    // A line end inside a name would split one entry into two in messages such as the tree, where
    // each name takes one line.
    EXPECT_FALSE(cEditor::IsAcceptableName(cString("a\r\nb")));
    EXPECT_FALSE(cEditor::IsAcceptableName(cString("")));
    EXPECT_FALSE(cEditor::IsAcceptableName(cString("it's")));
    EXPECT_TRUE(cEditor::IsAcceptableName(cString("Bee 3")));
}

TEST_F(EditorModuleTest, SubObjectMarkersComeAndGoWithTheirView) {
    EditWorld();
    Lines({"SelectEntity Hive|Body02"});
    EXPECT_EQ(editor->GetPrimary(), nullptr) << "no sub-object markers yet";
    EXPECT_EQ(editor->GetSelectionCount(), 0);
    // The count without sub-objects is kept, so that switching the view off later can be shown to
    // restore exactly this state.
    const int plain = editor->GetMarkerCount();

    editor->SetProperty("View_SubObjects", 0, 1.0f);
    EXPECT_NE(Named(Messages(), "treedata"), nullptr);
    EXPECT_GT(editor->GetMarkerCount(), plain);
    Lines({"SelectEntity Hive|Body02"});
    ASSERT_NE(editor->GetPrimary(), nullptr);
    EXPECT_EQ(editor->GetPrimary()->GetTarget(), Body02);
    const std::vector<EditorMessage> sent = Messages();
    const EditorMessage* properties = Named(sent, "entityproperties");
    ASSERT_NE(properties, nullptr);
    // A sub-object is described with its owner's name in front, while the line that selected it
    // used a bar between the two.
    EXPECT_EQ(properties->data.rfind("Hive/Body02\r\nBODY\r\n", 0), 0u);

    editor->SetProperty("View_SubObjects", 0, 0.0f);
    EXPECT_NE(Named(Messages(), "treedata"), nullptr);
    EXPECT_EQ(editor->GetMarkerCount(), plain);
    // The sub-object was the primary when its marker went, so a selection that was not updated
    // would keep a pointer to a removed marker.
    EXPECT_EQ(editor->GetPrimary(), nullptr) << "the removed marker left the selection";
}

TEST_F(EditorModuleTest, WireframeOnlyAtExactlyOne) {
    // Half is a value that a test for non-zero would take as on, which is why it is tried here.
    editor->SetProperty("View_Wireframe", 0, 0.5f);
    EXPECT_FALSE(gRenderer->IsWireframe());
    editor->SetProperty("View_Wireframe", 0, 1.0f);
    EXPECT_TRUE(gRenderer->IsWireframe());
    editor->SetProperty("View_Wireframe", 0, 0.0f);
    EXPECT_FALSE(gRenderer->IsWireframe());
    EXPECT_FLOAT_EQ(editor->GetProperty("EnableKeys"), 1.0f);
    EXPECT_EQ(editor->FindProperty("EnableKeys")->GetId(), cEditor::PROP_ENABLEKEYS);
}

TEST_F(EditorModuleTest, DisconnectSelectedAndRebuildFoliage) {
    Load({"SpawnEntity a WAYPOINT", "SpawnEntity b WAYPOINT", "SpawnEntity third WAYPOINT", "> a",
          "ConnectTo b", "<", "> third", "ConnectTo b", "<", "SpawnEntity patch FOLIAGECONTROL", "> patch",
          "sp Count 5", "<"});
    Lines({"EditMode 1", "DisconnectSelected"});  // nothing selected: nothing happens
    EXPECT_EQ(world->FindEntity("a")->GetConnectionCount(), 1);
    // Both a and third point at b. Disconnecting a must leave the connection of third alone,
    // although it ends at the same entity.
    Lines({"SelectEntity a", "DisconnectSelected"});
    EXPECT_EQ(world->FindEntity("a")->GetConnectionCount(), 0);
    ASSERT_NE(world->FindEntity("third"), nullptr);
    EXPECT_EQ(world->FindEntity("third")->GetConnectionCount(), 1) << "only the selection's connections go";

    Script({"> patch", "sp Count 7", "<"});
    // The count was changed from 5 to 7 after the grass had been built, and the rebuild has to
    // pick up the new number, which shows as 7 blades below.
    Lines({"RebuildFoliage"});
    cFoliage* grass = dynamic_cast<cFoliage*>(world->GetGrassBody()->GetModel(0));
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass->GetBlades().GetCount(), 7);
}

// Targets go while their markers live: each way must take the marker first.
TEST_F(EditorModuleTest, MarkersGoBeforeTheirTargets) {
    EditWorld();
    editor->SetProperty("View_SubObjects", 0, 1.0f);
    ASSERT_NE(editor->FindMarker(Body02), nullptr);
    // The sub-object is made the primary, so the marker and the selection both have to let go of
    // it when it is freed.
    editor->Select(editor->FindMarker(Body02), false);
    // A sub-object freed inside its owner.
    cBody* hive = world->FindEntity("Hive");
    // The body is taken out of its owner before it is deleted, because Hive would otherwise still
    // hold it as a child.
    hive->RemoveChild(Body02);
    delete Body02;
    Body02 = nullptr;
    EXPECT_EQ(editor->GetPrimary(), nullptr);
    // A removable entity deleted by the world's own update.
    Script({"DespawnEntity Bee"});
    // The despawned entity is removed in the course of the world's update, not by the command
    // itself, so frames must pass before the markers are checked.
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    for (int i = 0; i < editor->GetMarkerCount(); ++i) {
        cBody* target = editor->GetMarker(i)->GetTarget();
        ASSERT_NE(target, nullptr);
        // Every remaining marker must point at a body that is still somewhere in the world,
        // sub-objects included.
        EXPECT_TRUE(world->HasDescendant(target));
    }
    // A world load clears everything.
    editor->RemoveAllMarkers();
    // Loading replaces the entities, so the markers were removed first, while their targets still
    // existed. The frame after it gives Other a marker without edit mode being switched on again.
    Load({"SpawnEntity Other STATIC"});
    Step();
    EXPECT_NE(MarkerOf("Other"), nullptr);
}

}  // namespace
