// cInterface: the interface layer. Drawn orthographically over the scene, it holds the top-level
// widgets and turns input into widget events: the window procedure hands it pointer positions,
// buttons, wheel turns and typed characters as they arrive; once per frame it reads the keyboard's
// buffered presses and releases and its state, and delivers the pending events to the widgets they
// concern.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "render/cLayer.h"

class cFader;
class cFont;
class cInterfaceObject;
class cMousePointer;
class cRenderer;
namespace plat {
class Keyboard;
}

class cInterface : public cLayer {
public:
    enum Command {
        CMD_MOUSEMOVE = 0,
        CMD_MOUSEMAX = 1,
        CMD_MOUSEDOWN = 2,
        CMD_MOUSEUP = 3,
        CMD_MOUSEWHEEL = 4
    };
    static constexpr int KEY = 5000;
    static constexpr float DEFAULT_WIDTH = 1600.0f;  // interface width without a renderer
    static constexpr float HEIGHT = 1200.0f;
    static constexpr float DRAG_DISTANCE = 10.0f;     // units from the press point before a drag
    static constexpr float DOUBLE_CLICK_TIME = 0.5f;  // seconds between presses
    static constexpr int TOP_FADER_KEY = 6000;
    static constexpr int MIDDLE_FADER_KEY = 3000;
    static constexpr int BOTTOM_FADER_KEY = 0;
    static constexpr int KEY_BUFFER = 16;  // key events kept between two frames

    cInterface();
    ~cInterface() override;

    void Init();
    void Shutdown();
    bool IsInitialised() const { return initialised; }
    void ExecuteCommand(cCommand* command) override;
    void Update(float dt) override;

    // Input as the window procedure reports it.
    void SetMouseClientPosition(int x, int y);
    void MouseDown(int button);
    void MouseUp(int button);
    void MouseWheel(int delta);
    void CharTyped(int ch);
    void AcquireKeyboard();

    // Per-frame routing, also callable directly.
    void MouseMove(float x, float y);
    void KeyDown(int code);
    void KeyUp(int code);
    cInterfaceObject* FindWidgetAt(bool includeDisabled);

    // Top-level widgets: child modules of the interface and the layer's bodies.
    void AddWidget(cInterfaceObject* widget);
    void RemoveWidget(cInterfaceObject* widget);  // not deleted
    void SortWidgets();                           // ascending order key
    int GetWidgetCount() const { return bodies.GetCount(); }
    cInterfaceObject* GetWidget(int index) const;

    // (client x * W / client width, client y * 1200 / client height, 0)
    cVector GetMousePosition() const;
    cMousePointer* GetMousePointer() const { return mousePointer; }
    // Whether custom cursors are on, asked every frame for the pointer's visible flag; without a
    // query the pointer shows.
    static void SetCustomCursorQuery(bool (*query)());
    cInterfaceObject* GetPressedWidget() const { return buttonHeld ? pressed : nullptr; }
    cInterfaceObject* GetHoveredWidget() const { return hovered; }
    cInterfaceObject* GetFocusWidget() const { return focus; }
    void SetFocusWidget(cInterfaceObject* widget);
    // The widget's own bookkeeping of the holder (cInterfaceObject::SetFocus).
    void SetFocusHolder(cInterfaceObject* widget) { focus = widget; }
    void ClearWidgetRefs();
    // Forgets hovered, pressed, release target and focus where each is the widget or lies below it.
    void ForgetWidget(const cInterfaceObject* widget);
    // Parks a top-level widget: out of the update, the drawing and the hit tests, with the hovered,
    // pressed, release-target and focus references into it dropped, until UnparkWidget puts it back
    // in order. Meanwhile another thread may own its subtree; a widget deleted off this layer's
    // thread leaves the layer alone (nothing of the layer points into that subtree).
    void ParkWidget(cInterfaceObject* widget);
    void UnparkWidget();
    cInterfaceObject* GetParkedWidget() const { return parked; }
    bool IsOwnThread() const;  // the calling thread is the one that made the layer

    bool IsButtonHeld() const { return buttonHeld; }
    // The pointer at the last press, in interface units.
    float GetPressX() const { return pressX; }
    float GetPressY() const { return pressY; }
    bool IsMouseMoved() const { return mouseMoved; }
    void SetClientSize(int width, int height);  // below 1 counts as 1
    int GetClientWidth() const { return clientWidth; }
    int GetClientHeight() const { return clientHeight; }
    int GetMouseClientX() const { return mouseClientX; }
    int GetMouseClientY() const { return mouseClientY; }
    float GetMouseX() const { return mouseX; }
    float GetMouseY() const { return mouseY; }
    // The whole-number interface width W.
    float GetWidth() const;

    // The three full-screen curtains, made by Init: over everything, between the screens, under them.
    cFader* GetTopFader() const { return topFader; }
    cFader* GetMiddleFader() const { return middleFader; }
    cFader* GetBottomFader() const { return bottomFader; }

    // Fonts: loaded on demand and kept until Shutdown.
    cFont* LoadFont(const cString& name);
    // The font of that name; when none: loaded when asked, else the first font (null when none).
    cFont* FindFont(bool loadIfMissing, const cString& name);
    // Texture "Fonts/<name>" and widths from "FontMetrics/<name>.ofm"; a short or missing file
    // leaves the widths it lacks at 1.0.
    static bool LoadFontMetrics(cFont* font, const cString& name);
    int GetFontCount() const { return fonts.GetCount(); }

private:
    void RegisterCommands();
    void FreeFonts();
    cFader* AddFader(const char* faderName, int key);
    void DeliverPending();
    void TakePointerMove();  // the pointer's move since the last one taken, as MouseMove
    bool Covers(const cInterfaceObject* holder, const cInterfaceObject* widget) const;

    plat::Keyboard* keyboard;  // owned
    bool initialised;
    cRenderer* renderer;  // the renderer the layer registered with; not owned
    int16_t mouseClientX, mouseClientY;
    int clientWidth, clientHeight;
    bool buttonHeld;
    bool mouseMoved;
    bool pendingDown;
    int downButton;
    bool pendingUp;
    int upButton;
    bool pendingClick;
    int clickButton;
    bool pendingDoubleClick;
    float clickTimer;
    float mouseX, mouseY;
    bool dragPending;
    bool leftPressed;
    bool dropPending;
    float pressX, pressY;
    float lastX, lastY;
    cMousePointer* mousePointer;  // a top-level widget
    cFader* topFader;             // top-level widgets, deleted with them
    cFader* middleFader;
    cFader* bottomFader;
    bool keyState[256];
    cInterfaceObject* hovered;  // none of these is owned
    cInterfaceObject* pressed;
    cInterfaceObject* releaseTarget;
    cInterfaceObject* focus;
    cInterfaceObject* parked;  // a top-level widget out of the layer's list; not owned
    uint64_t ownerThread;      // the thread that made the layer
    cArray<cFont*> fonts;      // owned
};

extern cInterface* gInterface;
