// The widget base: event reports, the timed move, hit testing, focus and the two properties.
#include "gui/cInterfaceObject.h"

#include <algorithm>

#include "engine/cProperty.h"
#include "gui/cEventHandler.h"
#include "gui/cInterface.h"
#include "render/cModel.h"
#include "render/cRenderer.h"

namespace {

// Falls back to 1600 when there is no renderer or its width is not positive, so a widget built
// early still gets a usable size. The width is read on each call and not cached.
float ScreenWidth() {
    const int w = gRenderer ? gRenderer->GetGuiWidth() : 0;
    return w > 0 ? static_cast<float>(w) : cInterface::DEFAULT_WIDTH;
}

}  // namespace

// A new widget covers the whole screen and is hit-transparent, so the hit test passes through it
// until SetHitTransparent(false) is called.
cInterfaceObject::cInterfaceObject()
    : enabled(true), x(0.0f), y(0.0f), width(ScreenWidth()), height(SCREEN_HEIGHT), imagePadWidth(0.0f),
      imagePadHeight(0.0f), moveFromX(0.0f), moveFromY(0.0f), moveToX(0.0f), moveToY(0.0f), moveMode(0),
      moveElapsed(0.0f), moveDuration(0.0f), moveDelay(0.0f), clipToRect(false), focusable(false),
      focused(false), hitTransparent(true), draggable(false), ownsModels(false), ownerId(-1), dirty(false),
      eventHandler(nullptr), screenSpace(true), positionFollows(true), className("None"),
      tooltipTitleColor(0xFFFFFFFFu), tooltipTitleColor2(0xFFFFFFFFu), tooltipTextColor(0xFFFFFFFFu),
      tooltipTextColor2(0xFFFFFFFFu), suspendWhenMoved(false) {
    SetKey(DEFAULT_KEY);
    type = "INTERFACEOBJECT";
    SetName("InterfaceObject0000");
    solidInWireframe = true;
    // During construction this virtual call runs the version of this class, so an override in a
    // derived widget is not reached from here.
    RegisterProperties();
}

cInterfaceObject::~cInterfaceObject() {
    // Off the layer's thread only a parked subtree is torn down, which the layer does not point into.
    if (gInterface && gInterface->IsOwnThread()) {
        // Runs while the children are still attached, because the interface also drops references
        // to widgets below this one.
        gInterface->ForgetWidget(this);
        // A top-level widget deleted without RemoveWidget must not stay in the layer's list.
        gInterface->RemoveBody(this);
    }
    if (ownsModels) {
        DeleteModels();
    }
}

void cInterfaceObject::RegisterProperties() {
    RegisterProperty("IPosition", PROP_IPOSITION, 0.0f, 0);
    RegisterProperty("Size", PROP_SIZE, 0.0f, 0);
}

void cInterfaceObject::DestroyModels() {
    if (ownsModels) {
        DeleteModels();
    }
}

// Overrides should finish by calling this version: it clips the models to the final size and
// clears the dirty flag, without which UpdateTransform would rebuild again each time.
void cInterfaceObject::Rebuild() {
    if (clipToRect) {
        for (int i = 0; i < models.GetCount(); ++i) {
            models[i]->SetClipSize(width, height);
        }
    }
    dirty = false;
}

// Without a handler the event is dropped. Buttons, keys, characters and wheel steps travel as
// floats in px, so a handler has to read px according to the event code.
void cInterfaceObject::Report(int code, float px, float py, int value) {
    if (eventHandler) {
        eventHandler->HandleEvent(this, code, ownerId, px, py, value);
    }
}

void cInterfaceObject::OnMouseMove(float px, float py) {
    Report(EVENT_MOUSEMOVE, px, py, 0);
}

void cInterfaceObject::OnMouseEnter() {
    Report(EVENT_MOUSEENTER, 0.0f, 0.0f, 0);
}

void cInterfaceObject::OnMouseLeave() {
    Report(EVENT_MOUSELEAVE, 0.0f, 0.0f, 0);
}

void cInterfaceObject::OnMouseDown(int button) {
    Report(EVENT_MOUSEDOWN, static_cast<float>(button), 0.0f, 0);
}

void cInterfaceObject::OnMouseUp(int button) {
    Report(EVENT_MOUSEUP, static_cast<float>(button), 0.0f, 0);
}

void cInterfaceObject::OnClick(int button) {
    Report(EVENT_CLICK, static_cast<float>(button), 0.0f, 0);
}

void cInterfaceObject::OnDoubleClick() {
    Report(EVENT_DOUBLECLICK, 0.0f, 0.0f, 0);
}

// A widget that is not draggable neither moves nor reports. The handler receives the requested dx
// and dy, not the distance left after clamping.
void cInterfaceObject::OnDrag(float dx, float dy) {
    if (!draggable) {
        return;
    }
    x += dx;
    y += dy;
    const cInterfaceObject* parentWidget = GetParentWidget();
    // The place is relative to the parent, so the parent's size is the limit; a top-level widget
    // is held within the screen.
    const float limitW = parentWidget ? parentWidget->width : ScreenWidth();
    const float limitH = parentWidget ? parentWidget->height : SCREEN_HEIGHT;
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);
    // The right edge is checked after the left and wins: with a limit of 400, a widget 100 wide at
    // 350 goes back to 300, while one 500 wide ends at -100.
    if (x + width > limitW) {
        x = limitW - width;
    }
    if (y + height > limitH) {
        y = limitH - height;
    }
    Report(EVENT_DRAG, dx, dy, 0);
}

void cInterfaceObject::OnDragDrop(cInterfaceObject* dragged) {
    (void)dragged;
    Report(EVENT_DRAGDROP, 0.0f, 0.0f, 0);
}

void cInterfaceObject::OnDrop(cInterfaceObject* dragged) {
    (void)dragged;
    Report(EVENT_DROP, 0.0f, 0.0f, 0);
}

// Only the low 16 bits count and they are read as signed, so 0xFF88 is reported as -120.
void cInterfaceObject::OnMouseWheel(int delta) {
    Report(EVENT_MOUSEWHEEL, static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(delta))), 0.0f, 0);
}

void cInterfaceObject::OnKeyDown(int key) {
    Report(EVENT_KEYDOWN, static_cast<float>(key), 0.0f, 0);
}

void cInterfaceObject::OnKeyUp(int key) {
    Report(EVENT_KEYUP, static_cast<float>(key), 0.0f, 0);
}

void cInterfaceObject::OnChar(int ch) {
    Report(EVENT_CHAR, static_cast<float>(ch), 0.0f, 0);
}

void cInterfaceObject::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_IPOSITION:
            property->SetValue(0, x);
            property->SetValue(1, y);
            return;
        case PROP_SIZE:
            property->SetValue(0, width);
            property->SetValue(1, height);
            return;
        default:
            cBody::UpdateProperty(property);
            return;
    }
}

// Goes through the setters so that the edit marks the widget dirty. Ids not handled here must
// reach cBody, which owns the remaining properties.
void cInterfaceObject::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_IPOSITION:
            SetIPosition(property->GetValue(0), property->GetValue(1));
            return;
        case PROP_SIZE:
            SetSize(property->GetValue(0), property->GetValue(1));
            return;
        default:
            cBody::CommitProperty(property);
            return;
    }
}

void cInterfaceObject::Update(float dt, float modelDt) {
    if (moveDelay > 0.0f) {
        moveDelay -= dt;
        if (moveDelay <= 0.0f) {
            dt += moveDelay;
            moveDelay = 0.0f;
            // A move without a duration ends with its delay, at the target.
            if (moveDuration <= 0.0f) {
                EndMove();
            }
        }
    } else if (moveDuration != 0.0f) {
        moveElapsed += dt;
        if (moveElapsed > moveDuration) {
            EndMove();
        } else if (moveMode == 1) {
            // g is the share of time left, and its square weights the start point. From 0 to 100
            // at half the duration, g is 0.5, g2 is 0.25 and x is 75, so the move is fast first
            // and slows down. Other modes stay at the start until EndMove.
            const float g = 1.0f - moveElapsed / moveDuration;
            const float g2 = g * g;
            x = moveFromX * g2 + moveToX * (1.0f - g2);
            y = moveFromY * g2 + moveToY * (1.0f - g2);
            dirty = true;
        }
    }
    cBody::Update(dt, modelDt);
}

// Clearing the duration and the delay is what makes IsMoving false. The suspend flag must be
// copied into busy before it is reset.
void cInterfaceObject::EndMove() {
    x = moveToX;
    y = moveToY;
    busy = suspendWhenMoved;
    dirty = true;
    moveMode = 0;
    moveDuration = 0.0f;
    moveElapsed = 0.0f;
    moveDelay = 0.0f;
    suspendWhenMoved = false;
}

// Setters only mark the widget dirty, so several changes before this call cost one rebuild. With
// positionFollows off, the body position is left as it was set elsewhere.
void cInterfaceObject::UpdateTransform(const cMatrix& parentWorld, bool flagGroups) {
    if (dirty) {
        Rebuild();
    }
    if (positionFollows) {
        SetPosition(x, y, 0.0f);
    }
    cBody::UpdateTransform(parentWorld, flagGroups);
}

// Does not cancel a running move, which will still put the widget at its own target when it ends.
void cInterfaceObject::SetIPosition(float px, float py) {
    x = px;
    y = py;
    dirty = true;
}

void cInterfaceObject::SetSize(float w, float h) {
    width = w;
    height = h;
    dirty = true;
}

void cInterfaceObject::SetRect(float px, float py, float w, float h) {
    SetIPosition(px, py);
    SetSize(w, h);
}

void cInterfaceObject::SetEnabled(bool value) {
    if (enabled != value) {
        enabled = value;
        dirty = true;
    }
}

// Keeps at most one holder in the interface. The old holder is switched off first, and that nested
// call clears the holder before this widget is entered. Switching off a widget that is not the
// holder changes only its own flag.
void cInterfaceObject::SetFocus(bool on) {
    focused = on;
    if (!gInterface) {
        return;
    }
    cInterfaceObject* holder = gInterface->GetFocusWidget();
    if (on) {
        if (holder == this) {
            return;
        }
        if (holder && holder->IsFocused()) {
            holder->SetFocus(false);
        }
        gInterface->SetFocusHolder(this);
    } else if (holder == this) {
        gInterface->SetFocusHolder(nullptr);
    }
}

// Replaces a move in progress and starts from the place reached so far. Without suspendWhenDone,
// busy is cleared at once; with it, busy keeps its value until EndMove sets it.
void cInterfaceObject::MoveTo(bool suspendWhenDone, int mode, float tx, float ty, float duration,
                              float delay) {
    if (!suspendWhenDone) {
        busy = false;
    }
    moveFromX = x;
    moveFromY = y;
    moveToX = tx;
    moveToY = ty;
    moveMode = mode;
    suspendWhenMoved = suspendWhenDone;
    moveDuration = duration;
    moveDelay = delay;
    moveElapsed = 0.0f;
    // A move without a duration ends when its delay does; without a delay, at once.
    if (moveDuration <= 0.0f && moveDelay <= 0.0f) {
        EndMove();
    }
}

cInterfaceObject* cInterfaceObject::GetParentWidget() const {
    return dynamic_cast<cInterfaceObject*>(parent);
}

// A widget at (10, 5) in a top-level parent at (100, 50) gives (110, 55) on the screen and (10, 5)
// within that parent. An ancestor that is never met lets the loop run to the top.
cInterfaceObject::cRect cInterfaceObject::GetRectWithin(const cInterfaceObject* ancestor) const {
    float left = 0.0f, top = 0.0f;
    for (const cInterfaceObject* up = this; up && up != ancestor; up = up->GetParentWidget()) {
        left += up->x;
        top += up->y;
    }
    return {left, top, left + width, top + height};
}

// A point outside a widget, or a hidden widget, rules out its whole subtree, so children reaching
// past their parent are not hit there. Later children are tried first and win where siblings
// overlap. A hit-transparent widget still lets its children be found. Disabled widgets are
// returned too.
cInterfaceObject* cInterfaceObject::FindChildAt(float px, float py) {
    if (px < x || py < y || px > x + width || py > y + height || !visible) {
        return nullptr;
    }
    for (int i = children.GetCount() - 1; i >= 0; --i) {
        if (auto* child = dynamic_cast<cInterfaceObject*>(GetChild(i))) {
            // Children are placed relative to this widget, so its own place is subtracted: with x
            // at 100, a point at 130 is tested as 30.
            if (cInterfaceObject* hit = child->FindChildAt(px - x, py - y)) {
                return hit;
            }
        }
    }
    return hitTransparent ? nullptr : this;
}
