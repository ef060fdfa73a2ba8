// Editor gestures in edit mode 1: the select ray picks markers under the mouse through a camera
// looking straight down on the ground from 100 units up; presses, releases, drags, keys and the
// wheel arrive as the in-game interface's events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/StandInEditor.h"
#include "editor/cEditor.h"
#include "editor/cEditorObject.h"
#include "engine/cProperty.h"
#include "entities/ceCamera.h"
#include "entities/ceGrid.h"
#include "entities/ceMouseRayCast.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "gui/cInterface.h"
#include "render/cRenderer.h"
#include "scene/cPhysicsWorld.h"

namespace {

// What the x argument of Event means depends on the code: a screen position for MOVE, a button
// number for DOWN and UP, a key code for KEYDOWN and KEYUP, and an amount for WHEEL.
enum { MOVE = 0, DOWN = 3, UP = 4, WHEEL = 10, KEYDOWN = 11, KEYUP = 12 };
enum { LEFT = 0, MIDDLE = 1, RIGHT = 2 };
// EMPTY lies 25 units from the bush and 35 from the rock, well outside their markers, so a ray
// sent there meets no entity the tests spawned.
constexpr float ROCK = 20.0f, TREE = 50.0f, BUSH = -40.0f, EMPTY = -15.0f;  // x on the ground

class EditorInputTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        WriteConfig({"screensize 640 480", "fullscreen 0"});
        link = std::make_unique<StandInEditor>(runtime / "editor.sock");
        Start();
        // Accept also starts the thread that records frames. Without it Messages would never find
        // its "sync" frame and would run into its timeout.
        ASSERT_TRUE(link->Accept());
        editor = game->GetEditor();
        // Away from the origin, where the world's own lights and jars stand.
        Load({"SpawnEntity Rock STATIC", "> Rock", "sp Position 20 0 0", "<", "SpawnEntity Tree STATIC",
              "> Tree", "sp Position 50 0 0", "<", "SpawnEntity Bush STATIC", "> Bush", "sp Position -40 0 0",
              "<"});
        // At converts gui coordinates to pixels with the constants 640 and 480, so the client size
        // has to be exactly this.
        gInterface->SetClientSize(640, 480);
        camera = world->GetCamera();
        ASSERT_NE(camera, nullptr);
        camera->SetAnchor(cVector());
        // Up is negative z here, so -100 is 100 units above the ground on which the three entities
        // stand.
        camera->SetPosition(cVector(0.0f, 0.0f, -100.0f));
        gInterpreter->ExecuteLine("EditMode 1", editor);
        Mode(cEditor::FM_SELECT);
        // Each test therefore starts with the ray on Rock's marker, and the Messages call below
        // discards what the set-up made the engine send.
        At(Over(ROCK));
        Messages();
    }
    void TearDown() override {
        // The game shuts down while the other end of its link still exists. Only then does
        // resetting the link close the connection and join the recording thread.
        GameFixture::TearDown();
        link.reset();
    }

    void Mode(int mode) {
        gInterpreter->ExecuteLine(("FunctionMode " + std::to_string(mode)).c_str(), editor);
    }
    cVector Centre() const {
        // The gui is 1200 units high whatever the window, so 600 is the middle row, while its
        // width has to be asked of the renderer.
        return cVector(static_cast<float>(gRenderer->GetGuiWidth()) / 2.0f, 600.0f, 0.0f);
    }
    // x units to the right of the centre on the screen is about x * 38 / (gui width / 4) on the ground.
    cVector Over(float groundX) const {
        // With a gui width of 1600, for example, Over(50) is 800 + 50 / 38 * 400, about 1326. The
        // edges of the view are about 76 ground units from the centre, which keeps every x used
        // here visible.
        return cVector(Centre().x + groundX / 38.0f * static_cast<float>(gRenderer->GetGuiWidth()) / 4.0f,
                       600.0f, 0.0f);
    }
    void Event(int code, float x, float y = 0.0f, int owner = 0) {
        editor->HandleEvent(nullptr, code, owner, x, y, 0);
    }
    // Moves the mouse there and runs frames until the ray has looked again.
    void At(const cVector& p) {
        // The world reads the mouse from the interface's client position, in pixels.
        gInterface->SetMouseClientPosition(
            static_cast<int>(p.x * 640.0f / static_cast<float>(gRenderer->GetGuiWidth())),
            static_cast<int>(p.y * 480.0f / 1200.0f));
        // The mouse position travels two ways: the client position set above steers the ray, and
        // this event gives the editor the same point in gui units. Changing only one would leave
        // the two disagreeing about where the mouse is.
        Event(MOVE, p.x, p.y);
        for (int i = 0; i < 3; ++i) {
            Step();
        }
    }
    void Step() {
        // The order matters: the world moves first, its transforms are then refreshed, and the
        // editor runs last on the result.
        world->Update(0.01f, 0.01f);
        world->UpdateTransform(cMatrix(), true);
        editor->Update(0.01f);
    }
    std::vector<EditorMessage> Messages() {
        // The "sync" frame is a fence. Frames arrive in the order they were sent, so everything
        // recorded before it was sent before this call.
        game->SendToEditor(cString("sync"), nullptr, 0);
        const int at = link->WaitFor("sync", seen);
        EXPECT_GE(at, 0);
        std::vector<EditorMessage> out = link->Since(seen, static_cast<size_t>(at));
        // The next call starts just behind the fence. If seen was 4 and "sync" has index 9, this
        // call returns entries 4 to 8, less the log lines, and seen becomes 10.
        seen = static_cast<size_t>(at) + 1;
        return out;
    }
    static std::vector<std::string> Names(const std::vector<EditorMessage>& messages) {
        std::vector<std::string> names;
        for (const EditorMessage& m : messages) {
            // A "materiallist" goes out along with the selection's description, so it is dropped
            // to let the tests compare only the messages that tell gestures apart.
            if (m.name != "materiallist") {
                names.push_back(m.name);
            }
        }
        return names;
    }
    cEditorObject* MarkerOf(const char* name) { return editor->FindMarker(world->FindEntity(name)); }
    std::vector<std::string> Selected() {
        // The names keep the selection's own order, and the tests expect name order, so Rock comes
        // before Tree in the lists below.
        std::vector<std::string> names;
        for (int i = 0; i < editor->GetSelectionCount(); ++i) {
            names.push_back(editor->GetSelected(i)->GetTarget()->GetName().GetText());
        }
        return names;
    }
    void Click(const cVector& at, int button) {
        // The mouse moves and frames run before the press, so the ray's pick is already the marker
        // at this point when DOWN arrives. No frame runs between press and release.
        At(at);
        Event(DOWN, static_cast<float>(button));
        Event(UP, static_cast<float>(button));
    }

    std::unique_ptr<StandInEditor> link;
    cEditor* editor = nullptr;
    ceCamera* camera = nullptr;
    // Index into the link's record of the first message that no Messages call has covered yet.
    size_t seen = 0;
};

TEST_F(EditorInputTest, TheSelectRayPicksTheMarkerUnderTheMouseAndTouchesTheSupportGrid) {
    ASSERT_NE(editor->GetSelectRay(), nullptr);
    // No move is needed first, because SetUp left the mouse over Rock.
    EXPECT_EQ(editor->GetSelectRay()->GetPicked(), MarkerOf("Rock"));
    // The ray keeps a contact with the support grid even while a marker is its pick, so a point on
    // the ground is known in both cases.
    EXPECT_NE(editor->GetSelectRay()->FindContact(editor->GetSupportGrid()), nullptr);
    At(Over(TREE));
    EXPECT_EQ(editor->GetSelectRay()->GetPicked(), MarkerOf("Tree"));
    EXPECT_EQ(MarkerOf("Tree")->GetHighlight(), cEditorObject::HIGHLIGHT_HOVER);
    // Moving on to Tree must also take the hover state off Rock, or two markers would look hovered
    // at once.
    EXPECT_EQ(MarkerOf("Rock")->GetHighlight(), cEditorObject::HIGHLIGHT_NORMAL);
}

TEST_F(EditorInputTest, ClicksSelectAndReleasesElsewhereSelectNothing) {
    // (From mode 3 on, moving ten units away with the button held starts a drag, which selects.)
    for (int mode : {cEditor::FM_SELECT, cEditor::FM_CAMERA}) {
        SCOPED_TRACE(mode);
        Mode(mode);
        Click(Over(ROCK), LEFT);
        EXPECT_EQ(Selected(), std::vector<std::string>{"Rock"});
        EXPECT_EQ(editor->GetPrimary(), MarkerOf("Rock"));
        // Discards the messages of the click above, so that the list read below holds only what
        // the press on Tree and the release elsewhere caused.
        Messages();
        At(Over(TREE));
        Event(DOWN, LEFT);
        At(Over(EMPTY));
        Event(UP, LEFT);
        // Rock was selected before this gesture. The empty result shows that such a release clears
        // the old selection as well as not selecting Tree.
        EXPECT_TRUE(Selected().empty());
        const std::vector<EditorMessage> sent = Messages();
        ASSERT_FALSE(Names(sent).empty());
        EXPECT_EQ(Names(sent).back(), "entityproperties");
        // A search with rfind from position 0 can only match at the very start, so a result of 0
        // means the data begins with the world's name and type. With nothing selected, the world
        // is what gets described.
        EXPECT_EQ(sent.back().data.rfind(std::string(world->GetName().GetText()) + "\r\nGAMEWORLD\r\n", 0),
                  0u);
    }
    // Events from another owner are not the in-game interface's.
    At(Over(ROCK));
    // The mouse is over Rock and the selection is empty, so if owner 7 were let through, Rock
    // would show up in the check below.
    Event(DOWN, LEFT, 0.0f, 7);
    Event(UP, LEFT, 0.0f, 7);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(EditorInputTest, ShiftAddsAndTakesAwayByButton) {
    // Key code 42 is Shift, and it stays held until the matching KEYUP further down, so every
    // click in between changes the selection instead of replacing it.
    Event(KEYDOWN, 42);
    Click(Over(ROCK), LEFT);
    Click(Over(TREE), MIDDLE);
    Click(Over(BUSH), RIGHT);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Rock", "Tree"}))
        << "Shift with the right button selects nothing";
    // Tree is already selected, so a second click with Shift held takes it out again, and the
    // primary passes to Rock, the one that is left.
    Click(Over(TREE), LEFT);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Rock"});
    EXPECT_EQ(editor->GetPrimary(), MarkerOf("Rock")) << "the last selected in name order";
    Click(Over(ROCK), LEFT);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(editor->GetPrimary(), nullptr);
    Event(KEYUP, 42);
    // With Shift up each click replaces the selection, so only the second click's Tree remains.
    Click(Over(ROCK), LEFT);
    Click(Over(TREE), LEFT);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Tree"});
}

TEST_F(EditorInputTest, LeftDragsMoveTheSelectionOnTheSupportGrid) {
    Mode(cEditor::FM_MOVE);
    // Under ten units: a click, nothing moves.
    At(Over(ROCK));
    Event(DOWN, LEFT);
    // The distance is measured in gui units: 5 is below the threshold of 10, so the release counts
    // as a click, which selects Rock and leaves it at x 20.
    At(cVector(Over(ROCK).x + 5.0f, 600.0f, 0.0f));
    Event(UP, LEFT);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Rock"});
    EXPECT_FLOAT_EQ(world->FindEntity("Rock")->GetPosition().x, ROCK);

    // From an unselected marker with Shift: it joins, and both move by the same offset.
    Event(KEYDOWN, 54);
    At(Over(TREE));
    // Rock is still selected from the click above. The drag takes Tree from 50 to about -15, an
    // offset of -65, which brings Rock from 20 to about -45.
    Event(DOWN, LEFT);
    At(Over(EMPTY));
    Step();
    Event(UP, LEFT);
    Event(KEYUP, 54);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Rock", "Tree"}));
    const float treeX = world->FindEntity("Tree")->GetPosition().x;
    // The tolerance is wide because Over is only an approximate conversion and the entity lands on
    // a grid point, not exactly at the requested x.
    EXPECT_NEAR(treeX, EMPTY, 1.5f) << "the pressed entity lands on the grid point under the mouse";
    // The gap of 20 - 50 = -30 has to survive almost exactly, since both entities are moved by one
    // shared offset. This holds wherever the drag ends.
    EXPECT_NEAR(world->FindEntity("Rock")->GetPosition().x - treeX, ROCK - TREE, 1e-3f);
    EXPECT_NEAR(world->FindEntity("Rock")->GetPosition().z, 0.0f, 1e-3f);
}

TEST_F(EditorInputTest, MiddleDragsLiftAndLowerTheSelection) {
    Mode(cEditor::FM_MOVE);
    // Tree is selected first so that the drag from Rock, with Shift held, has to add Rock and move
    // the two together.
    Click(Over(TREE), LEFT);
    Event(KEYDOWN, 42);
    At(Over(ROCK));
    Event(DOWN, MIDDLE);
    // From 600 to 700 is 100 gui units down the screen, and each is worth 0.1 in z. Positive z
    // points down, so the pair is lowered by 10.
    At(cVector(Over(ROCK).x, 700.0f, 0.0f));
    Event(UP, MIDDLE);
    EXPECT_NEAR(world->FindEntity("Rock")->GetPosition().z, 10.0f, 1e-3f) << "100 units down: z + 10";
    EXPECT_NEAR(world->FindEntity("Tree")->GetPosition().z, 10.0f, 1e-3f);
    EXPECT_NEAR(world->FindEntity("Tree")->GetPosition().x, TREE, 1e-3f);
}

TEST_F(EditorInputTest, CreateModeSpawnsOnTheGridAndNotOnAMarker) {
    Mode(cEditor::FM_CREATE);
    // Entering create mode sends its own messages, which are discarded here.
    Messages();
    At(Over(ROCK));
    Event(DOWN, LEFT);
    Event(UP, LEFT);
    EXPECT_EQ(world->FindEntity("Unnamed"), nullptr) << "a press on a marker creates nothing";

    At(Over(EMPTY));
    // Clears what the press and release on Rock sent, so the check below sees only the messages of
    // the creating press.
    Messages();
    Event(DOWN, LEFT);
    // The entity is looked up before the release, which shows that the press creates it. Without
    // any SetCreateParams the class is WAYPOINT and the name is Unnamed.
    cBody* made = world->FindEntity("Unnamed");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), "WAYPOINT");
    EXPECT_NEAR(made->GetPosition().x, EMPTY, 1.5f);
    EXPECT_EQ(editor->GetPrimary(), MarkerOf("Unnamed"));
    // The new marker changes the tree and is then selected, so the list of entities goes out
    // before the description. The release comes later to keep its messages out of this list.
    EXPECT_EQ(Names(Messages()), (std::vector<std::string>{"treedata", "entityproperties"}));
    Event(UP, LEFT);

    // NOSUCH is not a known class, so the press creates nothing and sends nothing, even over free
    // ground.
    gInterpreter->ExecuteLine("SetCreateParams NOSUCH Thing", editor);
    At(Over(-60.0f));
    Messages();
    Event(DOWN, LEFT);
    Event(UP, LEFT);
    EXPECT_EQ(world->FindEntity("Thing"), nullptr);
    EXPECT_EQ(Names(Messages()), std::vector<std::string>{"entityproperties"}) << "only the release's";
}

TEST_F(EditorInputTest, ConnectModeConnectsThePrimaryOnceWithTheRightButton) {
    Mode(cEditor::FM_CONNECT);
    Click(Over(ROCK), LEFT);
    // The second round repeats the same gesture. The count stays at one only if a repeated press
    // neither adds a duplicate connection nor removes the first.
    for (int i = 0; i < 2; ++i) {
        At(Over(TREE));
        Event(DOWN, RIGHT);
        Event(UP, RIGHT);
    }
    cBody* rock = world->FindEntity("Rock");
    // This has to stop the test on failure, because the next line reads connection 0.
    ASSERT_EQ(rock->GetConnectionCount(), 1);
    EXPECT_EQ(rock->GetConnection(0), world->FindEntity("Tree"));
}

TEST_F(EditorInputTest, TheWheelMovesTheCameraOutsideModesZeroAndOne) {
    for (int mode : {cEditor::FM_NONE, cEditor::FM_SELECT}) {
        Mode(mode);
        Event(WHEEL, 120);
        EXPECT_FLOAT_EQ(camera->GetPosition().z, -100.0f);
    }
    Mode(cEditor::FM_CAMERA);
    // Only the sign of the amount counts: 1 moves the camera 10 units down towards the ground, to
    // -90, and -500 below moves it the same 10 units back.
    Event(WHEEL, 1);
    EXPECT_NEAR(camera->GetPosition().z, -90.0f, 1e-3f);
    Event(WHEEL, -500);
    EXPECT_NEAR(camera->GetPosition().z, -100.0f, 1e-3f);
}

TEST_F(EditorInputTest, KeysDeleteAndEmptyTheSelection) {
    Click(Over(ROCK), LEFT);
    // Rock is selected at this point, so with keys enabled the Delete key, code 211, would remove
    // it.
    editor->SetProperty("EnableKeys", 0, 0.0f);
    Event(KEYDOWN, 211);
    EXPECT_NE(world->FindEntity("Rock"), nullptr) << "keys are off";
    Event(KEYDOWN, 42);
    Event(KEYUP, 42);  // Shift goes up whatever the keys say
    editor->SetProperty("EnableKeys", 0, 1.0f);
    ClearLog();

    // Backspace: nothing selected, the world described.
    Messages();
    Event(KEYDOWN, 14);
    EXPECT_TRUE(Selected().empty());
    std::vector<EditorMessage> sent = Messages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().name, "entityproperties");
    EXPECT_EQ(sent.back().data.rfind(std::string(world->GetName().GetText()) + "\r\n", 0), 0u);
    // The key code is logged as a number with two decimals, so Backspace, 14, appears as 14.00.
    // ClearLog above makes sure the match comes from this key press.
    EXPECT_TRUE(Logged("14.00"));

    // Delete takes the selected entities, but never a helper.
    Click(Over(ROCK), LEFT);
    // Adds a helper's marker to the selection beside Rock. Delete must then remove one target and
    // spare the other, yet leave the selection empty.
    editor->Select(editor->FindMarker(editor->GetMainGrid()), true);
    Messages();
    Event(KEYDOWN, 211);
    EXPECT_EQ(world->FindEntity("Rock"), nullptr);
    EXPECT_EQ(MarkerOf("Tree") != nullptr, true);
    EXPECT_NE(world->FindEntity("MainGrid"), nullptr);
    EXPECT_TRUE(Selected().empty());
    EXPECT_NE(Names(Messages()).back(), "");
    for (int i = 0; i < editor->GetMarkerCount(); ++i) {
        EXPECT_NE(editor->GetMarker(i)->GetTarget(), nullptr);
    }
}

// Deleting an entity that others point at, or that has selected sub-objects, leaves no marker or
// connection pointing at freed memory (the sanitizer build reads every one the next frames).
TEST_F(EditorInputTest, DeleteGoesThroughTheWorldAndSparesSubObjects) {
    // Here b has an incoming connection from a and outgoing ones to c and a, so deleting it has to
    // clean up both directions.
    Script({"SpawnEntity a WAYPOINT", "> a", "sp Position 0 30 0", "<", "SpawnEntity b WAYPOINT", "> b",
            "sp Position 0 40 0", "<", "SpawnEntity c WAYPOINT", "> c", "sp Position 0 50 0", "<", "> a",
            "ConnectTo b", "<", "> b", "ConnectTo c", "ConnectTo a", "<"});
    cBody* part = NEW cBody();
    part->SetName("Part");
    // Tree takes over the new body here, so the test must not delete it.
    world->FindEntity("Tree")->AddChild(part);
    editor->SetProperty("View_SubObjects", 0, 1.0f);
    // A frame has to pass before the marker of the new sub-object is looked up.
    Step();
    ASSERT_NE(editor->FindMarker(part), nullptr);
    editor->Select(MarkerOf("b"), false);
    editor->Select(editor->FindMarker(part), true);
    Event(KEYDOWN, 211);
    EXPECT_EQ(world->FindEntity("b"), nullptr);
    EXPECT_EQ(world->FindEntity("Tree")->FindChild("Part"), part)
        << "a sub-object is not the world's to delete";
    EXPECT_NE(editor->FindMarker(part), nullptr);
    // The link from a to b must vanish from a, and the link from b to c from c. Either one left
    // behind would point at the deleted b.
    EXPECT_EQ(world->FindEntity("a")->GetConnectionCount(), 0);
    EXPECT_EQ(world->FindEntity("c")->GetIncomingCount(), 0);
    // These frames make the remaining markers follow their targets and connections again, so a
    // stale pointer would be read here. Afterwards a's marker has dropped its line to b.
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(MarkerOf("a")->GetLineCount(), 0);
    // The whole Tree goes with its sub-object's marker.
    editor->Select(MarkerOf("Tree"), false);
    Event(KEYDOWN, 211);
    Step();
    for (int i = 0; i < editor->GetMarkerCount(); ++i) {
        // The body went with Tree, so part is only compared as an address here and must not be
        // dereferenced.
        ASSERT_NE(editor->GetMarker(i)->GetTarget(), part);
    }
}

}  // namespace
