// Tests of the widget base: the event reports, hit testing, the timed move, focus, the enabled flag
// and the two properties.
#include "gui/cInterfaceObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/cProperty.h"
#include "gui/RecordingHandler.h"
#include "gui/cInterface.h"

namespace {

// Builds a widget alone, with no parent or interface, and pins the defaults the later tests start
// from. Hit-transparent is on by default, so a test that wants a widget found must switch it off;
// dragging has to be switched on in the same way. Most tests then call the widget directly and
// read its place, flags or the handler's reports, passing Update their own time steps.
TEST(cInterfaceObjectTest, DefaultsAndIdentity) {
    cInterfaceObject widget;
    EXPECT_STREQ(widget.GetType().GetText(), "INTERFACEOBJECT");
    EXPECT_STREQ(widget.GetName().GetText(), "InterfaceObject0000");
    EXPECT_EQ(widget.GetKey(), 1000);
    EXPECT_TRUE(widget.IsEnabled());
    EXPECT_TRUE(widget.IsHitTransparent());
    EXPECT_TRUE(widget.IsSolidInWireframe());
    EXPECT_EQ(widget.GetOwnerId(), -1);
    EXPECT_EQ(widget.GetHeight(), 1200.0f);
    EXPECT_STREQ(widget.GetClassName().GetText(), "None");
    EXPECT_EQ(widget.GetTooltipTitleColor(), 0xFFFFFFFFu);
}

// Each row makes one call and states the single report it must cause: the code, and the numbers
// carried in x and y.
TEST(cInterfaceObjectTest, EventOperationsReportTheirCodes) {
    cInterfaceObject widget;
    cInterfaceObject other;
    RecordingHandler handler;
    widget.SetEventHandler(&handler);
    widget.SetOwnerId(7);
    // Without this the OnDrag row would report nothing, as the drag test below shows.
    widget.SetDraggable(true);
    widget.SetRect(10, 10, 100, 100);
    struct Case {
        // A plain function pointer, so the lambdas can't capture; the widget and the other one
        // come in as arguments.
        void (*call)(cInterfaceObject&, cInterfaceObject*);
        int code;
        // Moves and drags fill both numbers. Buttons, keys, characters and the wheel travel in x
        // alone, with y left at 0.
        float x, y;
        bool valueIsOther;
    };
    // The wheel value is taken as a signed 16-bit number: 65416 - 65536 = -120, while 120 stays
    // 120.
    const Case cases[] = {
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnMouseMove(3.5f, 4.5f); }, 0, 3.5f, 4.5f, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnMouseEnter(); }, 1, 0, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnMouseLeave(); }, 2, 0, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnMouseDown(2); }, 3, 2, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnMouseUp(1); }, 4, 1, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnClick(0); }, 5, 0, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnDoubleClick(); }, 6, 0, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnDrag(5, -3); }, 7, 5, -3, false},
        {[](cInterfaceObject& w, cInterfaceObject* o) { w.OnDragDrop(o); }, 8, 0, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject* o) { w.OnDrop(o); }, 9, 0, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnMouseWheel(65416); }, 10, -120, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnMouseWheel(120); }, 10, 120, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnKeyDown(28); }, 11, 28, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnKeyUp(211); }, 12, 211, 0, false},
        {[](cInterfaceObject& w, cInterfaceObject*) { w.OnChar('a'); }, 13, 'a', 0, false},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so the size check below counts that row's reports only.
        handler.reports.clear();
        c.call(widget, &other);
        ASSERT_EQ(handler.reports.size(), 1u) << "code " << c.code;
        const EventReport& r = handler.reports[0];
        EXPECT_EQ(r.sender, &widget);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.ownerId, 7);
        EXPECT_EQ(r.x, c.x) << "code " << c.code;
        EXPECT_EQ(r.y, c.y) << "code " << c.code;
        EXPECT_EQ(r.value, 0) << "code " << c.code;
    }
    // Without a handler nothing is reported, but the drag still moves the widget.
    widget.SetEventHandler(nullptr);
    handler.reports.clear();
    widget.OnDrag(1, 1);
    widget.OnClick(0);
    EXPECT_TRUE(handler.reports.empty());
}

TEST(cInterfaceObjectTest, DragMovesOnlyDraggableWidgetsAndClampsToTheParent) {
    cInterfaceObject parent;
    parent.SetRect(0, 0, 200, 100);
    auto* child = NEW cInterfaceObject();
    child->AttachToParent("Child", &parent);
    child->SetRect(10, 10, 50, 50);
    RecordingHandler handler;
    child->SetEventHandler(&handler);
    // Not draggable yet: the call neither moves the child nor reports.
    child->OnDrag(5, 5);
    EXPECT_EQ(child->GetX(), 10.0f);
    EXPECT_TRUE(handler.reports.empty());
    child->SetDraggable(true);
    // The child may go as far as 200 - 50 = 150 across, so 10 + 500 is cut to 150; upwards 10 - 30
    // = -20 is cut to 0.
    child->OnDrag(500, -30);
    EXPECT_EQ(child->GetX(), 150.0f);
    EXPECT_EQ(child->GetY(), 0.0f);
    // The opposite corner: 150 - 1000 is cut to 0, and 0 + 1000 to 100 - 50 = 50.
    child->OnDrag(-1000, 1000);
    EXPECT_EQ(child->GetX(), 0.0f);
    EXPECT_EQ(child->GetY(), 50.0f);
    // Three drags were made and two reported: the refused one is silent, and a clamped one still
    // counts.
    EXPECT_EQ(handler.Count(cInterfaceObject::EVENT_DRAG), 2);
}

// parent (100, 100, 200 x 200) > middle (20, 20, 100 x 100, hit-transparent) > leaf (10, 10, 30 x 30)
TEST(cInterfaceObjectTest, FindChildAt) {
    cInterfaceObject parent;
    parent.SetRect(100, 100, 200, 200);
    // Needed for the edge cases: a parent left hit-transparent would not be returned for points
    // outside the leaf.
    parent.SetHitTransparent(false);
    auto* middle = NEW cInterfaceObject();
    middle->AttachToParent("A", &parent);
    middle->SetRect(20, 20, 100, 100);
    auto* leaf = NEW cInterfaceObject();
    leaf->AttachToParent("Leaf", middle);
    leaf->SetRect(10, 10, 30, 30);
    leaf->SetHitTransparent(false);
    struct Case {
        float x, y;
        cInterfaceObject* expected;
    };
    // Points are in screen coordinates and both edges count as inside. The leaf covers 130 to 160
    // on each axis. A hit-transparent widget is not returned itself, but its children are still
    // searched, which is how the leaf is reached through the middle.
    const Case cases[] = {
        {100, 100, &parent},                                              // top-left edge
        {300, 300, &parent},                                              // bottom-right edge
        {99.9f, 150, nullptr}, {300.1f, 150, nullptr}, {130, 130, leaf},  // 100 + 20 + 10: nested offsets
        {160, 160, leaf},                                                 // leaf's far edge
        {161, 161, &parent},  // inside the hit-transparent middle only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parent.FindChildAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // The later child of the list wins over the earlier where they overlap.
    auto* cover = NEW cInterfaceObject();
    cover->AttachToParent("B", &parent);
    // Fills the whole parent, so it lies over the leaf at (130, 130).
    cover->SetRect(0, 0, 200, 200);
    cover->SetHitTransparent(false);
    EXPECT_EQ(parent.FindChildAt(130, 130), cover);
    // A hidden widget is passed over, and the search goes on to the earlier child.
    cover->SetVisible(false);
    EXPECT_EQ(parent.FindChildAt(130, 130), leaf);
    // A hit-transparent leaf is never found, even inside.
    cInterfaceObject plain;
    plain.SetRect(0, 0, 10, 10);
    EXPECT_EQ(plain.FindChildAt(5, 5), nullptr);
}

// top (100, 50) > middle (20, 30, hidden) > leaf (5, 7, 40 x 10); a stranger beside them.
TEST(cInterfaceObjectTest, RectanglesAddTheParentsPlaces) {
    cInterfaceObject top;
    top.SetRect(100, 50, 400, 300);
    auto* middle = NEW cInterfaceObject();
    middle->AttachToParent("Middle", &top);
    middle->SetRect(20, 30, 200, 100);
    middle->SetVisible(false);  // a hidden parent still places its children
    auto* leaf = NEW cInterfaceObject();
    leaf->AttachToParent("Leaf", middle);
    leaf->SetRect(5, 7, 40, 10);
    cInterfaceObject stranger;
    struct Case {
        const cInterfaceObject* within;
        float x0, y0;
    };
    // On screen the leaf is at 100 + 20 + 5 = 125 and 50 + 30 + 7 = 87. Within an ancestor the sum
    // stops below that ancestor, so top gives 25 and 37. The stranger is no ancestor, so the sum
    // runs to the root and equals the screen place.
    const Case cases[] = {
        {nullptr, 125, 87}, {&top, 25, 37}, {middle, 5, 7}, {leaf, 0, 0}, {&stranger, 125, 87},
    };
    for (const Case& c : cases) {
        // The null row stands for the screen rectangle and is never passed to GetRectWithin.
        const cInterfaceObject::cRect r = c.within ? leaf->GetRectWithin(c.within) : leaf->GetScreenRect();
        EXPECT_EQ(r.x0, c.x0);
        EXPECT_EQ(r.y0, c.y0);
        EXPECT_EQ(r.x1, c.x0 + 40);
        EXPECT_EQ(r.y1, c.y0 + 10);
    }
    const cInterfaceObject::cRect own = top.GetScreenRect();
    EXPECT_EQ(own.x0, 100);
    EXPECT_EQ(own.y1, 350);
    // Rectangles that touch along an edge share no area.
    const cInterfaceObject::cRect a{0, 0, 10, 10};
    // These two overlap by one unit each way, from 9 to 10.
    EXPECT_TRUE(a.Meets({9, 9, 20, 20}));
    EXPECT_FALSE(a.Meets({10, 0, 20, 10}));
    EXPECT_FALSE(a.Meets({0, 10, 10, 20}));
}

TEST(cInterfaceObjectTest, MoveToEasesOutAfterItsDelayAndSuspends) {
    cInterfaceObject widget;
    // The arguments are whether to stay busy at the end, the mode, the target x and y, the
    // duration and the delay.
    widget.MoveTo(true, 1, 100, 50, 0.5f, 0.2f);
    const float step = 0.05f;
    // Still through the 0.2 s delay (the frame on which it runs out in float included).
    int stillFrames = 0;
    // Ends on the first frame that moves the widget; the limit of ten keeps a move that never
    // starts from looping for ever.
    while (stillFrames < 10) {
        widget.Update(step, step);
        if (widget.GetX() != 0.0f) {
            break;
        }
        ++stillFrames;
    }
    // 0.2 / 0.05 is four frames; float rounding may leave a sliver of delay that costs a fifth.
    EXPECT_GE(stillFrames, 4);
    EXPECT_LE(stillFrames, 5);
    float previous = 0.0f;
    // Large enough that the first step passes the slowing-down check, having no earlier step to
    // compare with.
    float previousStep = 1e9f;
    for (int i = 1; i < 10; ++i) {
        // The frame that ended the loop above was already the first moving one, so i = 1 checks it
        // without another update.
        if (i > 1) {
            widget.Update(step, step);
        }
        const float elapsed = step * float(i);
        if (elapsed > 0.5f - 1e-3f) {
            break;
        }
        // The part of the time still left. At i = 2, 0.1 s has passed, g is 0.8 and x is 100 * (1
        // - 0.64) = 36.
        const float g = 1.0f - elapsed / 0.5f;
        EXPECT_NEAR(widget.GetX(), 100.0f * (1.0f - g * g), 0.05f) << i;
        EXPECT_NEAR(widget.GetY(), 50.0f * (1.0f - g * g), 0.05f) << i;
        EXPECT_LT(widget.GetX() - previous, previousStep + 1e-3f) << i;  // slowing down
        previousStep = widget.GetX() - previous;
        previous = widget.GetX();
        EXPECT_FALSE(widget.IsBusy());
    }
    // Nine moving frames make 0.45 s. The first update here may fall just short of 0.5 in float;
    // the second is surely past it.
    for (int i = 0; i < 2; ++i) {
        widget.Update(step, step);
    }
    // Compared exactly: the move must end on the target itself, not on a rounded point of the
    // curve.
    EXPECT_EQ(widget.GetX(), 100.0f);
    EXPECT_EQ(widget.GetY(), 50.0f);
    EXPECT_TRUE(widget.IsBusy());
    EXPECT_FALSE(widget.IsMoving());
}

TEST(cInterfaceObjectTest, MoveToModesReplacementAndNoDuration) {
    // Mode 0 stays put until the time has passed, then jumps.
    cInterfaceObject jumper;
    jumper.MoveTo(false, 0, 40, 30, 0.3f, 0.0f);
    // Six steps add up to about the whole 0.3 s and the widget still hasn't moved; the seventh
    // takes it past the end.
    for (int i = 0; i < 6; ++i) {
        jumper.Update(0.05f, 0.05f);
        EXPECT_EQ(jumper.GetX(), 0.0f) << i;
    }
    jumper.Update(0.05f, 0.05f);
    EXPECT_EQ(jumper.GetX(), 40.0f);
    EXPECT_FALSE(jumper.IsBusy());

    // A new call replaces the running move, starting from where the widget stands.
    cInterfaceObject widget;
    widget.MoveTo(true, 1, 100, 0, 1.0f, 0.0f);
    widget.Update(0.5f, 0.5f);
    const float halfway = widget.GetX();
    // Easing out, half the time covers 1 - 0.5 * 0.5 = 0.75 of the way, so x is about 75; an even
    // pace would give 50.
    EXPECT_GT(halfway, 50.0f);
    // Asks not to stay busy, where the first move asked for it: the new call must replace that
    // wish along with the target.
    widget.MoveTo(false, 1, -10, 0, 0.1f, 0.0f);
    widget.Update(0.2f, 0.2f);
    EXPECT_EQ(widget.GetX(), -10.0f);
    EXPECT_FALSE(widget.IsBusy());

    // No duration: the move ends with its delay, suspended as asked.
    cInterfaceObject quick;
    quick.MoveTo(true, 1, 7, 8, 0.0f, 0.1f);
    quick.Update(0.05f, 0.05f);
    EXPECT_EQ(quick.GetX(), 0.0f);
    // The total of 0.11 s passes the 0.1 s delay, and with no duration the widget lands in the
    // same update.
    quick.Update(0.06f, 0.06f);
    EXPECT_EQ(quick.GetX(), 7.0f);
    EXPECT_EQ(quick.GetY(), 8.0f);
    EXPECT_TRUE(quick.IsBusy());
    cInterfaceObject instant;
    // With neither delay nor duration the move finishes inside the call, before any Update.
    instant.MoveTo(true, 0, 3, 4, -1.0f, 0.0f);
    EXPECT_EQ(instant.GetX(), 3.0f);
    EXPECT_TRUE(instant.IsBusy());
}

TEST(cInterfaceObjectTest, EnabledMarksDirtyOnlyOnChange) {
    cInterfaceObject widget;
    cMatrix identity;
    // Clears the dirty flag, so the checks that follow see only what SetEnabled does.
    widget.UpdateTransform(identity, false);
    EXPECT_FALSE(widget.IsDirty());
    widget.SetEnabled(true);
    EXPECT_FALSE(widget.IsDirty());
    widget.SetEnabled(false);
    EXPECT_TRUE(widget.IsDirty());
    widget.UpdateTransform(identity, false);
    // Disabling a widget that is already disabled is no change and must leave the flag clear.
    widget.SetEnabled(false);
    EXPECT_FALSE(widget.IsDirty());
}

TEST(cInterfaceObjectTest, TransformRebuildsAndPlacesTheBody) {
    cInterfaceObject widget;
    widget.SetIPosition(12, 34);
    cMatrix identity;
    widget.UpdateTransform(identity, false);
    EXPECT_FALSE(widget.IsDirty());
    EXPECT_EQ(widget.GetPosition().x, 12.0f);
    EXPECT_EQ(widget.GetPosition().y, 34.0f);
    // With following off, the new place stays in the widget and the body keeps its old x of 12.
    widget.SetPositionFollows(false);
    widget.SetIPosition(50, 60);
    widget.UpdateTransform(identity, false);
    EXPECT_EQ(widget.GetPosition().x, 12.0f);
}

TEST(cInterfaceObjectTest, PropertiesIPositionSizeAndTheBodysOwn) {
    cInterfaceObject widget;
    widget.SetRect(1, 2, 3, 4);
    EXPECT_EQ(widget.GetProperty("IPosition", 0), 1.0f);
    EXPECT_EQ(widget.GetProperty("IPosition", 1), 2.0f);
    EXPECT_EQ(widget.GetProperty("Size", 0), 3.0f);
    EXPECT_EQ(widget.GetProperty("Size", 1), 4.0f);
    // Writes one component; the other must keep its value. Index 0 is x or width, index 1 is y or
    // height.
    widget.SetProperty("IPosition", 1, 20.0f);
    EXPECT_EQ(widget.GetY(), 20.0f);
    EXPECT_EQ(widget.GetX(), 1.0f);
    widget.SetProperty("Size", 0, 30.0f);
    EXPECT_EQ(widget.GetWidth(), 30.0f);
    EXPECT_TRUE(widget.IsDirty());
    // Position belongs to the body, not the widget, yet is reached by the same call.
    widget.SetProperty("Position", 2, 5.0f);
    EXPECT_EQ(widget.GetPosition().z, 5.0f);
    EXPECT_EQ(widget.FindProperty("IPosition")->GetId(), 23);
    EXPECT_EQ(widget.FindProperty("Size")->GetId(), 24);
}

TEST(cInterfaceObjectTest, SetFocusKeepsOneHolder) {
    // The widgets are never attached to it, so SetFocus finds the interface by itself; it has to
    // exist before the first call.
    cInterface interface;
    cInterfaceObject a;
    cInterfaceObject b;
    a.SetFocus(true);
    EXPECT_EQ(interface.GetFocusWidget(), &a);
    // Taking the focus must also clear the former holder's own flag, not just move the interface's
    // pointer.
    b.SetFocus(true);
    EXPECT_FALSE(a.IsFocused());
    EXPECT_TRUE(b.IsFocused());
    EXPECT_EQ(interface.GetFocusWidget(), &b);
    a.SetFocus(false);  // not the holder: nothing changes
    EXPECT_EQ(interface.GetFocusWidget(), &b);
    b.SetFocus(false);
    EXPECT_EQ(interface.GetFocusWidget(), nullptr);
    // The same rule from the interface's side: its pointer and the widgets' flags have to agree
    // whichever end makes the change.
    interface.SetFocusWidget(&a);
    EXPECT_TRUE(a.IsFocused());
    interface.SetFocusWidget(&b);
    EXPECT_FALSE(a.IsFocused());
    EXPECT_TRUE(b.IsFocused());
    interface.SetFocusWidget(nullptr);
    EXPECT_FALSE(b.IsFocused());
    EXPECT_EQ(interface.GetFocusWidget(), nullptr);
}

}  // namespace
