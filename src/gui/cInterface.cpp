// The interface layer: pending input turned into widget events once per frame, hit testing, key
// routing with the console taking precedence, and the script commands that stand in for the mouse.
#include "gui/cInterface.h"

#include <algorithm>

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "gui/cFader.h"
#include "gui/cFont.h"
#include "gui/cInterfaceObject.h"
#include "gui/cMousePointer.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/Thread.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "sound/cSoundManager.h"

// Collects mouse input as flags and hands it to widgets once per frame, while hover, wheel and key
// events go out directly. MouseDown and MouseUp note what happened and which widget was pressed;
// Update then reads the keyboard, applies the last pointer move, delivers the flags through
// DeliverPending and updates the layer. The bodies list holds the widgets in key order, the last
// one on top for hit tests. Several plain pointers into that widget tree (hovered, pressed,
// releaseTarget, focus) are shared by these steps, so a widget must pass through ForgetWidget
// before it leaves the list.
cInterface* gInterface = nullptr;

namespace {

const char* const CURSOR = "gui/gizmos/cursor_v1_a";
const char* const CURSOR_HELD = "gui/gizmos/cursor_v1_b";
// Shared by the whole program rather than kept per interface. While it is null, Update shows the
// mouse pointer each frame; otherwise the query's answer decides.
bool (*gCustomCursorQuery)() = nullptr;

bool ConsoleOpen() {
    return gConsole && gConsole->IsOpen();
}

}  // namespace

// Widgets, fonts and the keyboard wait for Init. The client size starts above zero because
// GetMousePosition divides by it, and the constructing thread becomes the one IsOwnThread accepts.
cInterface::cInterface()
    : keyboard(nullptr), initialised(false), renderer(nullptr), mouseClientX(512), mouseClientY(384),
      clientWidth(1024), clientHeight(768), buttonHeld(false), mouseMoved(false), pendingDown(false),
      downButton(0), pendingUp(false), upButton(0), pendingClick(false), clickButton(0),
      pendingDoubleClick(false), clickTimer(0.0f), mouseX(0.0f), mouseY(0.0f), dragPending(false),
      leftPressed(false), dropPending(false), pressX(0.0f), pressY(0.0f), lastX(0.0f), lastY(0.0f),
      mousePointer(nullptr), topFader(nullptr), middleFader(nullptr), bottomFader(nullptr), keyState{},
      hovered(nullptr), pressed(nullptr), releaseTarget(nullptr), focus(nullptr), parked(nullptr),
      ownerThread(plat::GetCurrentThreadId()) {
    type = "INTERFACE";
    SetName("Interface");
    SetKey(KEY);
    SetTreeOrder(true);
    EnableBodyUpdate();
    gInterface = this;
    RegisterCommands();
}

cInterface::~cInterface() {
    Shutdown();
    // Shutdown returns early if Init never ran, so fonts loaded without Init are freed here. After
    // a full Shutdown the list is already empty and this does nothing.
    FreeFonts();
    // Cleared only while it still names this object, so a later interface that took over the
    // global keeps it.
    if (gInterface == this) {
        gInterface = nullptr;
    }
    bodies.Free();
}

void cInterface::RegisterCommands() {
    // The commands are registered under the type, so a second interface finds them present and
    // adds none.
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_MOUSEMOVE, "mousemove 0 0");
    gInterpreter->AddCommand(this, CMD_MOUSEMAX, "mousemax 1280 1024");
    gInterpreter->AddCommand(this, CMD_MOUSEDOWN, "mousedown 1");
    gInterpreter->AddCommand(this, CMD_MOUSEUP, "mouseup 1");
    gInterpreter->AddCommand(this, CMD_MOUSEWHEEL, "mousewheel 120");
}

void cInterface::ExecuteCommand(cCommand* command) {
    // A missing argument reads as 0 and fractions are cut off: "mousemove 100.7" moves to (100,
    // 0).
    auto arg = [command](int i) {
        return i < command->GetArgumentCount() ? TruncateToInt(command->GetArgument(i)->GetFloat()) : 0;
    };
    switch (command->GetId()) {
        case CMD_MOUSEMOVE:
            SetMouseClientPosition(arg(0), arg(1));
            break;
        case CMD_MOUSEMAX:
            SetClientSize(arg(0), arg(1));
            break;
        case CMD_MOUSEDOWN:
            MouseDown(arg(0));
            break;
        case CMD_MOUSEUP:
            MouseUp(arg(0));
            break;
        case CMD_MOUSEWHEEL:
            if (hovered) {
                hovered->OnMouseWheel(static_cast<uint16_t>(arg(0)));
            }
            break;
        default:
            break;
    }
}

float cInterface::GetWidth() const {
    const int w = gRenderer ? gRenderer->GetGuiWidth() : 0;
    return w > 0 ? static_cast<float>(w) : DEFAULT_WIDTH;
}

// Runs once until Shutdown resets the flag. AddWidget only appends, so SortWidgets has to come
// after the faders and the pointer are in the list.
void cInterface::Init() {
    if (initialised) {
        return;
    }
    SetOrthographic(GetWidth(), HEIGHT, 0.0f, 0.0f);
    renderer = gRenderer;
    if (renderer) {
        renderer->AddLayer(this);
        renderer->SortLayers();
    }
    // The program starts black and clears in 2 s; the other two curtains wait hidden.
    topFader = AddFader("TopFader", TOP_FADER_KEY);
    middleFader = AddFader("MiddleFader", MIDDLE_FADER_KEY);
    bottomFader = AddFader("BottomFader", BOTTOM_FADER_KEY);
    // A new fader has level 0, from which FadeOut would end at the first update. Starting from
    // level 1, the 2 second fade runs at 0.5 levels per second.
    topFader->SetOpaque();
    topFader->FadeOut(2.0f);
    mousePointer = NEW cMousePointer();
    mousePointer->CreateModels();
    AddWidget(mousePointer);
    mousePointer->SetImage(cString(CURSOR));
    // Set-up results are not checked: a keyboard that fails leaves the keys silent.
    keyboard = plat::CreateKeyboard();
    keyboard->SetDataFormat();
    keyboard->SetCooperativeLevel(plat::GetMainWindow(), plat::COOP_NONEXCLUSIVE | plat::COOP_FOREGROUND);
    keyboard->SetBufferSize(KEY_BUFFER);
    keyboard->Acquire();
    LoadFont(cString("system"));
    LoadFont(cString("menufont_01"));
    SortWidgets();
    initialised = true;
}

void cInterface::Shutdown() {
    if (!initialised) {
        return;
    }
    // The count is read again on each pass because RemoveWidget shortens the list. The widget is
    // taken out before it is deleted, so neither the list nor the input pointers are left naming
    // freed memory.
    while (GetWidgetCount() > 0) {
        cInterfaceObject* widget = GetWidget(GetWidgetCount() - 1);
        RemoveWidget(widget);
        widget->DeleteChildren();
        delete widget;
    }
    if (keyboard) {
        keyboard->Release();
        keyboard = nullptr;
    }
    if (renderer) {
        renderer->RemoveLayer(this);
        renderer = nullptr;
    }
    hovered = pressed = releaseTarget = focus = nullptr;
    mousePointer = nullptr;
    topFader = middleFader = bottomFader = nullptr;
    FreeFonts();
    initialised = false;
}

// The fader belongs to the widget list, which Shutdown empties and deletes; the returned pointer
// is only borrowed. The key takes effect at the next SortWidgets.
cFader* cInterface::AddFader(const char* faderName, int key) {
    cFader* fader = NEW cFader();
    fader->CreateModels();
    fader->SetKey(key);
    fader->SetName(faderName);
    AddWidget(fader);
    return fader;
}

void cInterface::FreeFonts() {
    for (int i = 0; i < fonts.GetCount(); ++i) {
        delete fonts[i];
    }
    // With the count at zero a second call frees nothing twice; the destructor relies on this
    // after Shutdown.
    fonts.SetCount(0);
}

// Makes no check for a font already loaded. Loading a name twice adds a second entry, and FindFont
// goes on returning the first.
cFont* cInterface::LoadFont(const cString& name) {
    cFont* font = NEW cFont();
    LoadFontMetrics(font, name);
    fonts.Add(font);
    return font;
}

cFont* cInterface::FindFont(bool loadIfMissing, const cString& name) {
    for (int i = 0; i < fonts.GetCount(); ++i) {
        if (fonts[i]->name == name) {
            return fonts[i];
        }
    }
    // LoadFont adds an entry under this name even when its metrics file does not exist, so the
    // second search finds it. Passing false keeps the recursion to one level.
    if (loadIfMissing) {
        LoadFont(name);
        return FindFont(false, name);
    }
    // An unknown name falls back to the first font loaded; null comes back only when there are no
    // fonts at all.
    return fonts.GetCount() > 0 ? fonts[0] : nullptr;
}

// The name "system" gives the texture "Fonts/system" and the metrics file
// "FontMetrics/system.ofm". The result is true in every case, so it tells the caller nothing about
// whether either was found; the texture may be null.
bool cInterface::LoadFontMetrics(cFont* font, const cString& name) {
    font->name = name;
    cString textureName("Fonts/");
    textureName += name.GetText();
    font->texture = nullptr;
    if (gResourceManager) {
        font->texture =
            gResourceManager->LoadTexture(textureName, textureName, cTexture::TYPE_MIPMAPPED, false);
        if (font->texture) {
            font->texture->SetPersistent(true);
        }
    }
    if (!gFileSystem) {
        font->ReadMetrics(nullptr, 0);
        return true;
    }
    cString fileName("FontMetrics/");
    fileName += name.GetText();
    fileName += ".ofm";
    cFS_File* file = gFileSystem->Open(fileName.GetText());
    // A file that does not exist counts as size 0, which leaves every width at 1.0.
    font->ReadMetrics(file->GetData(), file->Exists() ? file->GetSize() : 0);
    gFileSystem->Close(file);
    return true;
}

void cInterface::AcquireKeyboard() {
    if (keyboard) {
        keyboard->Acquire();
    }
}

void cInterface::SetClientSize(int width, int height) {
    // GetMousePosition divides by both sizes, so a window reported as 0 x 0 is kept as 1 x 1.
    clientWidth = std::max(width, 1);
    clientHeight = std::max(height, 1);
}

void cInterface::SetMouseClientPosition(int x, int y) {
    // Only the low 16 bits count, as a signed value: 65535 becomes -1, a point just left of the
    // window. Several calls before the next TakePointerMove merge into one move to the last
    // position.
    mouseClientX = static_cast<int16_t>(x);
    mouseClientY = static_cast<int16_t>(y);
    mouseMoved = true;
}

cVector cInterface::GetMousePosition() const {
    // Scales client pixels to interface units on each axis: in a 1024 x 768 client area, pixel
    // (512, 384) maps to half of GetWidth() and half of HEIGHT.
    return cVector(float(mouseClientX) * GetWidth() / float(clientWidth),
                   float(mouseClientY) * HEIGHT / float(clientHeight), 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Widgets

cInterfaceObject* cInterface::GetWidget(int index) const {
    // The cast needs every body in this list to be a cInterfaceObject, which the parameter type of
    // AddWidget ensures for what it adds.
    return index >= 0 && index < bodies.GetCount() ? static_cast<cInterfaceObject*>(bodies[index]) : nullptr;
}

// The widget goes to the end of the list, on top for hit tests, whatever its key, until
// SortWidgets runs.
void cInterface::AddWidget(cInterfaceObject* widget) {
    if (!widget) {
        return;
    }
    AddChild(widget);
    bodies.Add(widget);
}

// Takes the widget out without deleting it; the caller owns it afterwards. ForgetWidget comes
// first, while the widget's descendants can still be looked up.
void cInterface::RemoveWidget(cInterfaceObject* widget) {
    if (!widget) {
        return;
    }
    ForgetWidget(widget);
    RemoveChild(widget);
    if (widget->GetParent() == this) {
        widget->SetParent(nullptr);
    }
    RemoveBody(widget);
}

void cInterface::SortWidgets() {
    // Besides saving work, this keeps &bodies[0] from being taken on an empty list.
    if (bodies.GetCount() < 2) {
        return;
    }
    // Stable, so widgets of equal keys keep the order they were added in.
    std::stable_sort(&bodies[0], &bodies[0] + bodies.GetCount(),
                     [](const cBody* a, const cBody* b) { return a->GetKey() < b->GetKey(); });
}

// True for the holder itself and for anything below it; a null widget is never covered.
bool cInterface::Covers(const cInterfaceObject* holder, const cInterfaceObject* widget) const {
    return widget && (widget == holder || holder->HasDescendant(widget));
}

// Clears input pointers to the widget and to its whole subtree: removing a panel must also drop a
// hovered button inside it. Handlers can remove widgets in the middle of an event, and the event
// code detects that by finding these pointers null.
void cInterface::ForgetWidget(const cInterfaceObject* widget) {
    // A pointer taken out of the list or deleted is no longer driven.
    if (widget == mousePointer) {
        mousePointer = nullptr;
    }
    if (widget == parked) {
        parked = nullptr;
    }
    if (Covers(widget, hovered)) {
        hovered = nullptr;
    }
    if (Covers(widget, pressed)) {
        pressed = nullptr;
    }
    if (Covers(widget, releaseTarget)) {
        releaseTarget = nullptr;
    }
    if (Covers(widget, focus)) {
        focus = nullptr;
    }
}

void cInterface::ParkWidget(cInterfaceObject* widget) {
    // Only one widget can be parked at a time; a second request is ignored, as is a widget that is
    // not in the list.
    if (!widget || parked || !bodies.Contains(widget)) {
        return;
    }
    ForgetWidget(widget);
    RemoveBody(widget);
    // Set last, because ForgetWidget clears parked when it names the same widget. The widget stays
    // a child of the interface; hover, press and focus lost here are not restored by UnparkWidget.
    parked = widget;
}

void cInterface::UnparkWidget() {
    if (!parked) {
        return;
    }
    bodies.Add(parked);
    parked = nullptr;
    // The widget was appended at the end, so sorting puts it back by key, behind others of the
    // same key.
    SortWidgets();
}

bool cInterface::IsOwnThread() const {
    return plat::GetCurrentThreadId() == ownerThread;
}

void cInterface::ClearWidgetRefs() {
    // Focus stays as it is. With pressed null, the next DeliverPending discards the mouse events
    // still waiting.
    hovered = pressed = releaseTarget = nullptr;
}

void cInterface::SetFocusWidget(cInterfaceObject* widget) {
    // The old holder loses focus before the new one gains it. Passing null just drops the focus.
    if (focus && focus != widget && focus->IsFocused()) {
        focus->SetFocus(false);
    }
    focus = widget;
    if (widget && !widget->IsFocused()) {
        widget->SetFocus(true);
    }
}

cInterfaceObject* cInterface::FindWidgetAt(bool includeDisabled) {
    if (!plat::IsWindowForeground()) {
        return nullptr;
    }
    cInterfaceObject* found = nullptr;
    // The focused widget is tried before the list, so it wins over widgets that lie above it. With
    // its parent at (100, 50) and the mouse at (130, 70), it is asked about (30, 20).
    if (focus) {
        // The holder's FindChildAt takes its parent's coordinates.
        const cInterfaceObject* parentWidget = focus->GetParentWidget();
        const cInterfaceObject::cRect inside =
            parentWidget ? parentWidget->GetScreenRect() : cInterfaceObject::cRect{0.0f, 0.0f, 0.0f, 0.0f};
        found = focus->FindChildAt(mouseX - inside.x0, mouseY - inside.y0);
    }
    for (int i = GetWidgetCount() - 1; i >= 0 && !found; --i) {
        found = GetWidget(i)->FindChildAt(mouseX, mouseY);
    }
    // A disabled widget still hides what lies beneath it: the result is null, not the next widget
    // down.
    if (found && !found->IsEnabled() && !includeDisabled) {
        return nullptr;
    }
    return found;
}

// ---------------------------------------------------------------------------------------------------
// Mouse

void cInterface::MouseMove(float x, float y) {
    mouseX = x;
    mouseY = y;
    if (mousePointer) {
        mousePointer->SetRect(x, y, 0.0f, 0.0f);
    }
    cInterfaceObject* w = FindWidgetAt(false);
    if (w != hovered) {
        cInterfaceObject* old = hovered;
        // Set before the handlers run. If OnMouseLeave removes the new widget, ForgetWidget clears
        // hovered and the check below skips OnMouseEnter.
        hovered = w;
        if (old) {
            old->OnMouseLeave();
        }
        if (w && hovered == w) {
            w->OnMouseEnter();
        }
    }
    // Read again, since either handler above may have changed it. The widget receives the position
    // relative to its own top left corner.
    if (hovered) {
        const cInterfaceObject::cRect at = hovered->GetScreenRect();
        hovered->OnMouseMove(x - at.x0, y - at.y0);
    }
    if (pressed && buttonHeld) {
        if (pressed != hovered) {
            leftPressed = true;
        }
        // Measured from the point of the press, not the last move, so a slow drag of many small
        // steps still passes the limit. Comparing squares avoids a root.
        const float dx = x - pressX;
        const float dy = y - pressY;
        if (dx * dx + dy * dy > DRAG_DISTANCE * DRAG_DISTANCE) {
            dragPending = true;
        }
    }
}

void cInterface::TakePointerMove() {
    if (mouseMoved) {
        // Cleared before the move is handled, so a handler that sets a new position leaves a move
        // waiting for the next call.
        mouseMoved = false;
        const cVector position = GetMousePosition();
        MouseMove(position.x, position.y);
    }
}

void cInterface::MouseDown(int button) {
    // A move that came before the press within the same frame goes first: the press lands where the
    // pointer is, not where the last frame left it.
    TakePointerMove();
    // Disabled widgets are included here so that a press on one is caught and answered with a
    // sound, not treated as a press on empty space.
    cInterfaceObject* w = FindWidgetAt(true);
    pendingDown = true;
    downButton = button;
    // The drop of the previous release still needs the old pressed widget, which is replaced
    // below, so it is delivered now with no time passing.
    if (dropPending) {
        Update(0.0f);
        // The earlier events may have removed the widget found above.
        w = FindWidgetAt(true);
    }
    pressX = lastX = mouseX;
    pressY = lastY = mouseY;
    // Must come before the timer is reset: clickTimer still holds the time since the previous
    // press. This works because a release leaves pressed in place.
    if (w && w == pressed && clickTimer < DOUBLE_CLICK_TIME) {
        pendingDoubleClick = true;
    }
    clickTimer = 0.0f;
    if (w && !w->IsEnabled()) {
        pressed = nullptr;
        if (gSoundManager) {
            gSoundManager->PlaySound("sfx/menu_disabled", 0.6f, 0.0f, 1.0f, false);
        }
    } else {
        pressed = w;
    }
    buttonHeld = true;
    if (mousePointer) {
        mousePointer->SetImage(cString(CURSOR_HELD));
    }
}

void cInterface::MouseUp(int button) {
    TakePointerMove();
    cInterfaceObject* w = FindWidgetAt(false);
    pendingUp = true;
    upButton = clickButton = button;
    // Press and release on the same widget make a click; pressing one widget and releasing on
    // another makes a drop. Over empty space or a disabled widget w is null and neither happens.
    if (w && w == pressed) {
        pendingClick = true;
    }
    releaseTarget = w;
    if (w && pressed && w != pressed) {
        dropPending = true;
    }
    // Ends dragging only. The pressed widget is kept, as DeliverPending sends the release to it
    // and MouseDown compares it with the next press.
    buttonHeld = false;
    if (mousePointer) {
        mousePointer->SetImage(cString(CURSOR));
    }
}

void cInterface::MouseWheel(int delta) {
    if (hovered) {
        hovered->OnMouseWheel(delta);
    }
}

// ---------------------------------------------------------------------------------------------------
// Keys

void cInterface::KeyDown(int code) {
    // An open console takes every key and passes none on; its text arrives through CharTyped. Next
    // comes the focused widget alone, and without focus the key goes to the widgets from the top
    // down, not stopping at the first.
    if (ConsoleOpen()) {
        if (code == plat::SCAN_ESCAPE) {
            gConsole->ClearInput();
            gConsole->SetOpen(false);
        }
        return;
    }
    if (focus) {
        focus->OnKeyDown(code);
        return;
    }
    // The widget at index 0 is left out. The null check covers a handler that removes widgets and
    // so shortens the list during the loop.
    for (int i = GetWidgetCount() - 1; i >= 1; --i) {
        if (cInterfaceObject* widget = GetWidget(i)) {
            widget->OnKeyDown(code);
        }
    }
}

void cInterface::KeyUp(int code) {
    if (ConsoleOpen()) {
        return;
    }
    if (focus) {
        focus->OnKeyUp(code);
        return;
    }
    for (int i = GetWidgetCount() - 1; i >= 1; --i) {
        if (cInterfaceObject* widget = GetWidget(i)) {
            widget->OnKeyUp(code);
        }
    }
}

void cInterface::CharTyped(int ch) {
    // Characters follow the same order as keys, except that an open console receives them as
    // input.
    if (ConsoleOpen()) {
        gConsole->OnChar(static_cast<char>(ch));
        return;
    }
    if (focus) {
        focus->OnChar(ch);
        return;
    }
    for (int i = GetWidgetCount() - 1; i >= 1; --i) {
        if (cInterfaceObject* widget = GetWidget(i)) {
            widget->OnChar(ch);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The frame

void cInterface::SetCustomCursorQuery(bool (*query)()) {
    gCustomCursorQuery = query;
}

void cInterface::Update(float dt) {
    if (mousePointer) {
        mousePointer->SetVisible(gCustomCursorQuery == nullptr || gCustomCursorQuery());
    }
    if (keyboard) {
        // The presses and releases since the last frame first, in order, so that a key tapped
        // between two frames is seen; then the state, which settles every held key (also after
        // events the buffer had no room for).
        plat::KeyEvent events[KEY_BUFFER];
        bool lost = false;
        const int count = keyboard->GetDeviceData(events, KEY_BUFFER, lost);
        for (int i = 0; i < count; ++i) {
            const int code = events[i].code;
            // keyState records what has been reported, so a repeated press or release is not sent
            // twice. For a key tapped between frames, the buffer gives KeyDown and KeyUp, and the
            // state pass then finds nothing to change.
            if (events[i].down && !keyState[code]) {
                keyState[code] = true;
                KeyDown(code);
            } else if (!events[i].down && keyState[code]) {
                keyState[code] = false;
                KeyUp(code);
            }
        }
        uint8_t state[plat::KEY_STATE_SIZE];
        keyboard->GetState(state);
        for (int code = 0; code < plat::KEY_STATE_SIZE; ++code) {
            if (keyState[code] && state[code] != plat::KEY_HELD) {
                keyState[code] = false;
                KeyUp(code);
            } else if (!keyState[code] && state[code] == plat::KEY_HELD) {
                keyState[code] = true;
                KeyDown(code);
            }
        }
    }
    clickTimer += dt;
    // The move goes first so that hovered is current when a drag or drop is delivered. The layer
    // updates last, after the handlers have made their changes.
    TakePointerMove();
    DeliverPending();
    cLayer::Update(dt);
}

void cInterface::DeliverPending() {
    // pressed is read afresh before each event: a handler may remove or delete it.
    if (pressed && pendingDown) {
        // Each flag is cleared before its handler runs, so a handler that leads back into Update
        // does not get the same event again. A press and release within one frame both arrive, in
        // that order.
        pendingDown = false;
        pressed->OnMouseDown(downButton);
    }
    if (pressed && pendingUp) {
        pendingUp = false;
        pressed->OnMouseUp(upButton);
    }
    if (pressed && pendingDoubleClick) {
        pendingDoubleClick = false;
        // A double click replaces a click already waiting and cancels any drag or drop.
        pendingClick = dragPending = leftPressed = dropPending = false;
        pressed->OnDoubleClick();
    } else if (pressed && pendingClick) {
        pendingClick = false;
        cInterfaceObject* target = pressed;
        target->OnClick(clickButton);
        // If OnClick removed the widget, ForgetWidget has cleared pressed, so target may be gone
        // and must not be touched. Otherwise a click on any other widget ends the old focus, even
        // if the clicked one cannot take it.
        if (pressed == target) {
            if (focus && focus != target) {
                if (focus->IsFocused()) {
                    focus->SetFocus(false);
                }
                focus = nullptr;
            }
            if (target->IsFocusable()) {
                target->SetFocus(true);
            }
        }
    }
    if (pressed && dragPending) {
        dragPending = false;
        // Passes the distance since the last OnDrag, or since the press for the first one. A press
        // at x 100 with drags delivered at 130 and 135 reports 30, then 5.
        pressed->OnDrag(mouseX - lastX, mouseY - lastY);
        lastX = mouseX;
        lastY = mouseY;
    }
    if (pressed && dropPending) {
        // hovered is the widget under the pointer now, releaseTarget the one under it at the
        // release; they can differ if the pointer moved on. pressed is checked again because
        // OnDragDrop may remove it.
        if (hovered) {
            hovered->OnDragDrop(pressed);
            leftPressed = false;
        }
        if (pressed && releaseTarget) {
            releaseTarget->OnDrop(pressed);
        }
        dropPending = false;
    }
    // With no pressed widget, after a press on empty space or a removal, waiting events are
    // dropped so that they cannot reach the next widget pressed.
    if (!pressed) {
        pendingDown = pendingUp = pendingClick = pendingDoubleClick = false;
        dragPending = leftPressed = dropPending = false;
    }
}
