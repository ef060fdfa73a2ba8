// Tests of the interface layer's routing, driven through the calls the window procedure makes and
// the frame's Update: click timings, drags and drops, disabled presses, keys, hover, the pointer in
// interface units and widgets that disappear between and during events.
#include "gui/cInterface.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/cConsole.h"
#include "gui/RecordingHandler.h"
#include "gui/cInterfaceObject.h"
#include "gui/cMousePointer.h"
#include "platform/MainWindow.h"

namespace {

// A widget that counts its drag calls, which report nothing unless it is draggable.
class cDragCounter : public cInterfaceObject {
public:
    // The count goes up before the base call, so it records what the interface routed here even
    // when the base class then reports nothing.
    void OnDrag(float dx, float dy) override {
        ++drags;
        cInterfaceObject::OnDrag(dx, dy);
    }
    int drags = 0;
};

// Deletes the sender on the chosen event, as a menu replacing its page does.
class DeletingHandler : public RecordingHandler {
public:
    // Recording comes first because the sender is gone after the delete; the test then reads from
    // the reports which code came last. The widget is taken out of the interface before it is
    // freed. On return the caller holds a dead pointer, which is the situation under test.
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override {
        RecordingHandler::HandleEvent(sender, code, ownerId, x, y, value);
        if (code == deleteOn && gInterface) {
            gInterface->RemoveWidget(sender);
            delete sender;
            ++deleted;
        }
    }
    int deleteOn = -1;
    int deleted = 0;
};

class cInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second argument stands for the foreground: the hover test passes false there and the
        // pointer then finds no widget. It has to be true before the first move.
        plat::SetWindowStateForTesting(false, true);
        interface = NEW cInterface();
        interface->Init();
        // Counted before the two test widgets join, so that started + 1 later means one of them is
        // left.
        started = interface->GetWidgetCount();  // the widgets Init makes
        // One client pixel per interface unit (1600 wide without a renderer).
        interface->SetClientSize(1600, 1200);
        // The widgets cover x 0 to 100 and 200 to 300. A pointer at 50 is inside the first, 250
        // inside the second and 150 in the gap between them.
        a = AddWidget(0, 0, 100, 100, 1000, &handlerA);
        b = AddWidget(200, 0, 100, 100, 1001, &handlerB);
        interface->SortWidgets();
    }
    void TearDown() override {
        delete interface;
        plat::ClearWindowStateForTesting();
    }
    // Makes a widget that the pointer can hit and adds it without sorting, so a test that depends
    // on the widget order calls SortWidgets afterwards.
    cDragCounter* AddWidget(float x, float y, float w, float h, int key, cEventHandler* handler) {
        auto* widget = NEW cDragCounter();
        widget->SetRect(x, y, w, h);
        widget->SetHitTransparent(false);
        widget->SetKey(key);
        widget->SetEventHandler(handler);
        interface->AddWidget(widget);
        return widget;
    }
    // The zero time step runs the frame's hover and drag work while the clock stands still, so a
    // move cannot disturb the click timings.
    void Move(int x, int y) {
        interface->SetMouseClientPosition(x, y);
        interface->Update(0.0f);
    }
    void Frame(float dt) { interface->Update(dt); }
    // The codes received so far without the pointer's enter, leave and move reports.
    static std::vector<int> Buttons(const RecordingHandler& handler) {
        std::vector<int> codes;
        for (int code : handler.Codes()) {
            // This relies on the numbering of the codes: enter, move and leave are the lowest, so
            // whatever lies above leave is kept, beginning with 3 for the mouse-down. Wheel and
            // key codes would pass as well.
            if (code > cInterfaceObject::EVENT_MOUSELEAVE) {
                codes.push_back(code);
            }
        }
        return codes;
    }

    cInterface* interface = nullptr;
    // As members the handlers outlive TearDown, so the widgets' pointers to them still hold while
    // the interface is deleted.
    RecordingHandler handlerA;
    RecordingHandler handlerB;
    cDragCounter* a = nullptr;
    cDragCounter* b = nullptr;
    int started = 0;
};

using E = cInterfaceObject::Event;

// The bare numbers in the expectations are 3 for down, 4 for up, 5 for click and 6 for double
// click. Together the cases place the double-click limit between 0.4 and 0.5 s from press to
// press.
TEST_F(cInterfaceTest, ClickTimings) {
    Move(50, 50);
    // 0.4 s apart: click; then down and double click; then up and click.
    interface->MouseDown(0);
    Frame(0.1f);
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_EQ(Buttons(handlerA), (std::vector<int>{E::EVENT_MOUSEDOWN, E::EVENT_MOUSEUP, E::EVENT_CLICK}));
    Frame(0.2f);
    // The frames so far add up to 0.1 + 0.1 + 0.2 = 0.4 s since the first press. The double click
    // therefore comes with this press, ahead of its release, and the release still adds a click.
    interface->MouseDown(0);
    Frame(0.1f);
    EXPECT_EQ(Buttons(handlerA), (std::vector<int>{3, 4, 5, 3, 6}));
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_EQ(Buttons(handlerA), (std::vector<int>{3, 4, 5, 3, 6, 4, 5}));

    // The second press and release within one frame: the click is dropped.
    handlerA.reports.clear();
    // A second of idle time lets the previous click expire; without it the next press would count
    // as the second half of a double click.
    Frame(1.0f);
    interface->MouseDown(0);
    interface->MouseUp(0);
    Frame(0.1f);
    interface->MouseDown(0);
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_EQ(Buttons(handlerA), (std::vector<int>{3, 4, 5, 3, 4, 6}));

    // 0.5 s apart: two clicks.
    handlerA.reports.clear();
    Frame(1.0f);
    interface->MouseDown(0);
    Frame(0.1f);
    interface->MouseUp(0);
    // With the 0.1 s the button was held this makes 0.5 s between the presses, too long for a
    // pair.
    Frame(0.4f);
    interface->MouseDown(0);
    Frame(0.1f);
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_EQ(Buttons(handlerA), (std::vector<int>{3, 4, 5, 3, 4, 5}));
    EXPECT_EQ(handlerA.reports.back().x, 0.0f);  // the button
}

TEST_F(cInterfaceTest, DragFromOneWidgetToAnother) {
    Move(50, 50);
    interface->MouseDown(0);
    Frame(0.1f);
    EXPECT_EQ(interface->GetPressedWidget(), a);
    // The first move ends in the gap and the second inside b, yet both count as drags of a,
    // because the press keeps hold of its widget wherever the pointer goes.
    Move(150, 50);
    Move(250, 50);
    EXPECT_EQ(a->drags, 2);
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_EQ(Buttons(handlerA), (std::vector<int>{E::EVENT_MOUSEDOWN, E::EVENT_MOUSEUP}));  // no click
    EXPECT_EQ(Buttons(handlerB), (std::vector<int>{E::EVENT_DRAGDROP, E::EVENT_DROP}));
    EXPECT_EQ(interface->GetPressedWidget(), nullptr);
}

// The distance is the root of 36 + 64, which is 10. A drag needs more than that, so the release
// still ends in a click.
TEST_F(cInterfaceTest, ExactlyTenUnitsIsNoDrag) {
    Move(50, 50);
    interface->MouseDown(0);
    Frame(0.1f);
    Move(56, 58);  // 6, 8: exactly 10 away
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_EQ(a->drags, 0);
    EXPECT_EQ(Buttons(handlerA), (std::vector<int>{3, 4, 5}));
}

TEST_F(cInterfaceTest, DisabledPressDeliversNothing) {
    // Disabled before the pointer arrives, so that not even an enter report is recorded and the
    // list can be checked for being empty.
    a->SetEnabled(false);
    Move(50, 50);
    EXPECT_EQ(interface->GetHoveredWidget(), nullptr);  // hovering skips it
    interface->MouseDown(0);
    Frame(0.1f);
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_TRUE(handlerA.reports.empty());
}

TEST_F(cInterfaceTest, HoverEnterLeaveAndLocalMoves) {
    Move(50, 60);
    Move(220, 30);
    // Entering brings an enter and a move in the same frame, while going away brings the leave
    // alone, without a last move.
    ASSERT_EQ(handlerA.Codes(),
              (std::vector<int>{E::EVENT_MOUSEENTER, E::EVENT_MOUSEMOVE, E::EVENT_MOUSELEAVE}));
    ASSERT_EQ(handlerB.Codes(), (std::vector<int>{E::EVENT_MOUSEENTER, E::EVENT_MOUSEMOVE}));
    // Positions are relative to the widget: b starts at (200, 0), so (220, 30) becomes (20, 30).
    // Report 0 is the enter.
    EXPECT_EQ(handlerB.reports[1].x, 20.0f);
    EXPECT_EQ(handlerB.reports[1].y, 30.0f);
    // Not in the foreground: nothing is found, so the next move ends the hover.
    plat::SetWindowStateForTesting(false, false);
    Move(221, 30);
    EXPECT_EQ(handlerB.Codes().back(), E::EVENT_MOUSELEAVE);
    EXPECT_EQ(interface->GetHoveredWidget(), nullptr);
}

TEST_F(cInterfaceTest, NestedChildMovesAreLocalAndFocusHolderIsHitInItsParentsCoordinates) {
    b->SetRect(200, 300, 400, 400);
    auto* inner = NEW cInterfaceObject();
    inner->AttachToParent("Inner", b);
    inner->SetRect(50, 50, 20, 20);
    inner->SetHitTransparent(false);
    RecordingHandler handler;
    inner->SetEventHandler(&handler);
    inner->SetFocus(true);
    Move(260, 360);  // 200 + 50 + 10
    EXPECT_EQ(interface->GetHoveredWidget(), inner);
    ASSERT_EQ(handler.Codes(), (std::vector<int>{E::EVENT_MOUSEENTER, E::EVENT_MOUSEMOVE}));
    EXPECT_EQ(handler.reports[1].x, 10.0f);
    EXPECT_EQ(handler.reports[1].y, 10.0f);
    EXPECT_EQ(interface->FindWidgetAt(false), inner);
    // The inner widget covers x 250 to 270 and y 350 to 370 on the screen. The point (60, 60)
    // would hit its 50 to 70 square only if the parent's offset were left out. No frame is needed,
    // as FindWidgetAt works from the position just set.
    interface->MouseMove(60, 60);  // the holder's own place in its parent: not under the pointer
    EXPECT_NE(interface->FindWidgetAt(false), inner);
}

TEST_F(cInterfaceTest, KeysGoToTheFocusHolderOrEveryTopLevelWidgetButTheFirst) {
    RecordingHandler handlerC;
    AddWidget(400, 0, 10, 10, 1002, &handlerC);
    interface->SortWidgets();
    std::vector<cInterfaceObject*> order;
    // Keeps the senders in one list across widgets, since the order between widgets is what
    // matters here. The list pointer must be set before the first event, because HandleEvent uses
    // it unchecked.
    struct Orderer : RecordingHandler {
        std::vector<cInterfaceObject*>* order;
        void HandleEvent(cInterfaceObject* s, int c, int o, float x, float y, int v) override {
            RecordingHandler::HandleEvent(s, c, o, x, y, v);
            order->push_back(s);
        }
    } orderer;
    orderer.order = &order;
    for (int i = 0; i < interface->GetWidgetCount(); ++i) {
        interface->GetWidget(i)->SetEventHandler(&orderer);
    }
    interface->KeyDown(30);
    interface->KeyUp(30);
    interface->CharTyped('a');
    // Each event reaches every widget from the last down to index 1.
    const int reached = interface->GetWidgetCount() - 1;
    ASSERT_EQ(order.size(), size_t(3 * reached));
    for (int i = 0; i < reached; ++i) {
        // With 5 widgets reached is 4 and the senders run through indices 4, 3, 2, 1. Just the
        // first event's share of the list is compared.
        EXPECT_EQ(order[i], interface->GetWidget(reached - i)) << i;
    }
    std::vector<int> codes;
    // Key down, key up and character are 11, 12 and 13. One event finishes its round of the
    // widgets before the next begins, so equal codes stand together.
    for (int code : {11, 12, 13}) {
        codes.insert(codes.end(), size_t(reached), code);
    }
    EXPECT_EQ(orderer.Codes(), codes);
    EXPECT_EQ(orderer.reports[0].x, 30.0f);
    order.clear();
    orderer.reports.clear();
    a->SetFocus(true);
    interface->KeyDown(28);
    interface->CharTyped('z');
    EXPECT_EQ(order, (std::vector<cInterfaceObject*>{a, a}));
}

TEST_F(cInterfaceTest, OpenConsoleTakesCharactersDropsKeyUpsAndClosesOnEscape) {
    cConsole console;
    // The console lives on this test's stack, so the global pointer must be put back before
    // returning. EXPECT carries on after a failure, so the restoring line is still reached.
    cConsole* before = gConsole;
    gConsole = &console;
    console.SetOpen(true);
    interface->CharTyped('x');
    interface->KeyDown(30);
    interface->KeyUp(30);
    EXPECT_STREQ(console.GetInput().GetText(), "x");
    EXPECT_TRUE(handlerB.reports.empty());
    interface->KeyDown(1);
    EXPECT_FALSE(console.IsOpen());
    EXPECT_STREQ(console.GetInput().GetText(), "");
    // The same key now gets through. A single key-down in the list also shows that the Escape
    // which closed the console was not passed on.
    interface->KeyDown(30);
    EXPECT_EQ(handlerB.Codes(), (std::vector<int>{E::EVENT_KEYDOWN}));
    gConsole = before;
}

TEST_F(cInterfaceTest, MousePositionInInterfaceUnits) {
    struct Case {
        int clientW, clientH, x, y;
        float ux, uy;
    };
    const Case cases[] = {
        {800, 600, 400, 300, 800.0f, 600.0f},
        {1000, 500, 250, 100, 400.0f, 240.0f},
        {0, 0, 3, 2, 4800.0f, 2400.0f},  // a 0 x 0 client counts as 1 x 1
    };
    for (const Case& c : cases) {
        interface->SetClientSize(c.clientW, c.clientH);
        interface->SetMouseClientPosition(c.x, c.y);
        // The axes scale separately, x by 1600 / width and y by 1200 / height: 250 of 1000 gives
        // 400, and 100 of 500 gives 240.
        const cVector position = interface->GetMousePosition();
        EXPECT_FLOAT_EQ(position.x, c.ux) << c.clientW;
        EXPECT_FLOAT_EQ(position.y, c.uy) << c.clientW;
        Frame(0.0f);
        EXPECT_FLOAT_EQ(interface->GetMouseX(), c.ux);
    }
    // Client positions are 16-bit.
    interface->SetMouseClientPosition(70000, -70000);
    // 70000 - 65536 = 4464 is what remains in 16 bits.
    EXPECT_EQ(interface->GetMouseClientX(), static_cast<int16_t>(70000));
}

TEST_F(cInterfaceTest, WheelReachesTheHoveredWidgetSigned) {
    Move(50, 50);
    // As an unsigned 16-bit value -120 is 65416, which has to be read back as signed. The wheel is
    // delivered by the call itself, with no frame in between.
    interface->MouseWheel(static_cast<uint16_t>(-120));
    interface->MouseWheel(240);
    ASSERT_EQ(handlerA.Count(E::EVENT_MOUSEWHEEL), 2);
    EXPECT_EQ(handlerA.reports[handlerA.reports.size() - 2].x, -120.0f);
    EXPECT_EQ(handlerA.reports.back().x, 240.0f);
}

TEST_F(cInterfaceTest, WidgetsRemovedOrDeletedBetweenEvents) {
    Move(50, 50);
    a->SetFocusable(true);
    interface->MouseDown(0);
    interface->MouseUp(0);
    Frame(0.1f);
    ASSERT_EQ(interface->GetFocusWidget(), a);
    interface->MouseDown(0);
    // Removed with a press pending: nothing is delivered and every reference is gone.
    interface->RemoveWidget(a);
    EXPECT_EQ(interface->GetHoveredWidget(), nullptr);
    EXPECT_EQ(interface->GetFocusWidget(), nullptr);
    // Counted after the removal, so the check covers what later frames and the release might still
    // send.
    const size_t reports = handlerA.reports.size();
    Frame(0.1f);
    interface->MouseUp(0);
    Frame(0.1f);
    EXPECT_EQ(handlerA.reports.size(), reports);
    // Deleted while hovered, pressed and focused, without being removed first.
    interface->AddWidget(a);
    Move(51, 51);
    a->SetFocus(true);
    interface->MouseDown(0);
    // No RemoveWidget call here: destruction alone has to clear the hover, press and focus
    // references, or the calls below would reach freed memory.
    delete a;
    a = nullptr;
    Frame(0.1f);
    interface->MouseUp(0);
    interface->KeyDown(30);
    Move(52, 52);
    EXPECT_EQ(interface->GetFocusWidget(), nullptr);
    // Init's own widgets and b are left.
    EXPECT_EQ(interface->GetWidgetCount(), started + 1);
}

TEST_F(cInterfaceTest, HandlerDeletingItsSenderEndsTheDelivery) {
    const int codes[] = {E::EVENT_MOUSEDOWN, E::EVENT_MOUSEUP, E::EVENT_CLICK};
    for (int code : codes) {
        DeletingHandler deleting;
        deleting.deleteOn = code;
        cInterfaceObject* w = AddWidget(500, 500, 50, 50, 2000, &deleting);
        Move(510, 510);
        // Press and release wait for the same frame, so a deletion on the press must also stop the
        // release and click that would follow it.
        interface->MouseDown(0);
        interface->MouseUp(0);
        Frame(0.1f);
        EXPECT_EQ(deleting.deleted, 1) << code;
        EXPECT_EQ(deleting.Codes().back(), code);
        EXPECT_EQ(interface->GetPressedWidget(), nullptr);
        (void)w;
        // Presses of successive rounds are 0.2 s apart at one spot, yet the last round must get a
        // plain click: a deleted widget's press does not pair with its successor's.
        Frame(0.1f);
    }
}

}  // namespace
