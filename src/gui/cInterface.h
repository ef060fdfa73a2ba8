// cInterface: the interface layer that turns keyboard and mouse input into widget events. So far
// only the part the engine root and the window procedure call: it records the input it is given.
#pragma once

#include "base/cArray.h"
#include "engine/cModule.h"

class cInterface : public cModule {
public:
    cInterface();
    ~cInterface() override;

    void Init();
    void Shutdown();
    void SetClientSize(int width, int height);
    // Makes the widget a child module and appends it to the top-level list (unsorted).
    void AddWidget(cModule* widget);
    // Takes the widget out of the child list and the top-level list; does not delete it.
    void RemoveWidget(cModule* widget);
    int GetWidgetCount() const { return widgets.GetCount(); }
    cModule* GetWidget(int index) const { return widgets[index]; }
    void AcquireKeyboard() {}
    void CharTyped(char c);
    void SetMouseClientPosition(int x, int y);
    void MouseDown(int button);
    void MouseUp(int button);
    void MouseWheel(int delta);

    int GetClientWidth() const { return clientWidth; }
    int GetClientHeight() const { return clientHeight; }
    int GetMouseX() const { return mouseX; }
    int GetMouseY() const { return mouseY; }
    bool IsMouseMoved() const { return mouseMoved; }
    bool IsButtonDown(int button) const { return button >= 0 && button < 3 && buttons[button]; }

private:
    int clientWidth;  // pixels
    int clientHeight;
    int mouseX;  // client position, pixels
    int mouseY;
    bool mouseMoved;
    bool buttons[3];           // left, middle, right
    cArray<cModule*> widgets;  // the top-level widgets in drawing order; not owned
};

extern cInterface* gInterface;
