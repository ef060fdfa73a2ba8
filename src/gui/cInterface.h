// cInterface: the interface layer that turns keyboard and mouse input into widget events. So far
// only the part the engine root and the window procedure call: it records the input it is given.
#pragma once

#include "engine/cModule.h"

class cInterface : public cModule {
public:
    cInterface();
    ~cInterface() override;

    void Init();
    void Shutdown();
    void SetClientSize(int width, int height);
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
    bool buttons[3];  // left, middle, right
};

extern cInterface* gInterface;
