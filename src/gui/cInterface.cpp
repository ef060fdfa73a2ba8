// The interface layer as the engine root and the window procedure use it: input is recorded here
// and the console line gets typed characters while it is open.
#include "gui/cInterface.h"

#include "engine/cConsole.h"

cInterface* gInterface = nullptr;

cInterface::cInterface()
    : clientWidth(0), clientHeight(0), mouseX(0), mouseY(0), mouseMoved(false), buttons{false, false, false} {
    type = "INTERFACE";
    SetName("Interface");
    SetKey(5000);
    gInterface = this;
}

cInterface::~cInterface() {
    if (gInterface == this)
        gInterface = nullptr;
    widgets.Free();
}

void cInterface::Init() {}

void cInterface::Shutdown() {}

void cInterface::SetClientSize(int width, int height) {
    clientWidth = width;
    clientHeight = height;
}

void cInterface::AddWidget(cModule* widget) {
    if (!widget)
        return;
    AddChild(widget);
    widgets.Add(widget);
}

void cInterface::RemoveWidget(cModule* widget) {
    if (!widget)
        return;
    RemoveChild(widget);
    widgets.RemoveValue(widget);
}

void cInterface::CharTyped(char c) {
    if (gConsole && gConsole->IsOpen())
        gConsole->OnChar(c);
}

void cInterface::SetMouseClientPosition(int x, int y) {
    mouseX = x;
    mouseY = y;
    mouseMoved = true;
}

void cInterface::MouseDown(int button) {
    if (button >= 0 && button < 3)
        buttons[button] = true;
}

void cInterface::MouseUp(int button) {
    if (button >= 0 && button < 3)
        buttons[button] = false;
}

void cInterface::MouseWheel(int delta) {
    (void)delta;
}
