// cInterfaceObject: the base of every widget. A body with a rectangle in interface units (relative
// to the parent widget), behaviour flags, a timed move, tooltip texts, an owner id and the event
// handler to which its input events are reported.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "render/cBody.h"

class cEventHandler;

class cInterfaceObject : public cBody {
public:
    enum Event {
        EVENT_MOUSEMOVE = 0,
        EVENT_MOUSEENTER = 1,
        EVENT_MOUSELEAVE = 2,
        EVENT_MOUSEDOWN = 3,
        EVENT_MOUSEUP = 4,
        EVENT_CLICK = 5,
        EVENT_DOUBLECLICK = 6,
        EVENT_DRAG = 7,
        EVENT_DRAGDROP = 8,
        EVENT_DROP = 9,
        EVENT_MOUSEWHEEL = 10,
        EVENT_KEYDOWN = 11,
        EVENT_KEYUP = 12,
        EVENT_CHAR = 13,
    };
    // After the body's own ids, so "Name", "Position" and "Direction" keep working on widgets.
    enum PropertyId { PROP_IPOSITION = PROP_FIRST_DERIVED, PROP_SIZE = PROP_FIRST_DERIVED + 1 };
    static constexpr int DEFAULT_KEY = 1000;
    static constexpr float SCREEN_HEIGHT = 1200.0f;

    // A rectangle in interface units: left, top, right, bottom.
    struct cRect {
        float x0, y0, x1, y1;
        // Whether the two share an area; rectangles that only touch do not.
        bool Meets(const cRect& other) const {
            return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
        }
    };

    cInterfaceObject();
    // Clears every reference the interface holds to this widget or its subtree and leaves its
    // top-level list, then deletes the models it owns.
    ~cInterfaceObject() override;

    virtual void RegisterCommands() {}
    virtual void RegisterProperties();
    virtual void CreateModels() { ownsModels = true; }
    virtual void DestroyModels();
    virtual void Rebuild();
    virtual void OnMouseMove(float px, float py);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseDown(int button);
    virtual void OnMouseUp(int button);
    virtual void OnClick(int button);
    virtual void OnDoubleClick();
    virtual void OnDrag(float dx, float dy);
    virtual void OnDragDrop(cInterfaceObject* dragged);
    virtual void OnDrop(cInterfaceObject* dragged);
    virtual void OnMouseWheel(int delta);
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnChar(int ch);

    void ExecuteCommand(cCommand* command) override { (void)command; }
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Update(float dt, float modelDt) override;
    void UpdateTransform(const cMatrix& parentWorld, bool flagGroups) override;

    void SetIPosition(float px, float py);
    void SetSize(float w, float h);
    void SetRect(float px, float py, float w, float h);
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    void Invalidate() { dirty = true; }
    bool IsDirty() const { return dirty; }
    void SetEnabled(bool value);
    bool IsEnabled() const { return enabled; }
    // Keeps the interface's focus holder in step; see the .cpp.
    void SetFocus(bool on);
    bool IsFocused() const { return focused; }
    void SetFocusable(bool value) { focusable = value; }
    bool IsFocusable() const { return focusable; }
    // A timed move from the current place to (tx, ty); mode 1 eases out, others jump at the end.
    void MoveTo(bool suspendWhenDone, int mode, float tx, float ty, float duration, float delay);
    bool IsMoving() const { return moveDuration != 0.0f || moveDelay > 0.0f; }
    // The deepest widget under (px, py), given in the parent's coordinates; null when none.
    cInterfaceObject* FindChildAt(float px, float py);
    // The widget's parent when that is a widget, else null.
    cInterfaceObject* GetParentWidget() const;
    // The widget's rectangle on the screen: its place with the places of all its parent widgets
    // added. Whether they are shown does not count.
    cRect GetScreenRect() const { return GetRectWithin(nullptr); }
    // The widget's rectangle in the coordinates an ancestor gives its children: the places of the
    // widget and of its parent widgets below the ancestor added. With an ancestor that is not above
    // the widget, or none, the rectangle on the screen; within itself, from (0, 0).
    cRect GetRectWithin(const cInterfaceObject* ancestor) const;

    void SetHitTransparent(bool value) { hitTransparent = value; }
    bool IsHitTransparent() const { return hitTransparent; }
    void SetDraggable(bool value) { draggable = value; }
    bool IsDraggable() const { return draggable; }
    void SetClipToRect(bool value) { clipToRect = value; }
    void SetPositionFollows(bool value) { positionFollows = value; }
    void SetScreenSpace(bool value) { screenSpace = value; }
    bool IsScreenSpace() const { return screenSpace; }
    void SetEventHandler(cEventHandler* handler) { eventHandler = handler; }
    cEventHandler* GetEventHandler() const { return eventHandler; }
    void SetOwnerId(int id) { ownerId = id; }
    int GetOwnerId() const { return ownerId; }
    void SetImagePad(float w, float h) {
        imagePadWidth = w;
        imagePadHeight = h;
    }

    void SetTooltipTitle(const cString& text) { tooltipTitle = text; }
    const cString& GetTooltipTitle() const { return tooltipTitle; }
    void SetTooltipText(const cString& text) { tooltipText = text; }
    const cString& GetTooltipText() const { return tooltipText; }
    void SetTooltipTitleColor(uint32_t argb) { tooltipTitleColor = argb; }
    uint32_t GetTooltipTitleColor() const { return tooltipTitleColor; }
    void SetTooltipTitleColor2(uint32_t argb) { tooltipTitleColor2 = argb; }
    uint32_t GetTooltipTitleColor2() const { return tooltipTitleColor2; }
    void SetTooltipTextColor(uint32_t argb) { tooltipTextColor = argb; }
    uint32_t GetTooltipTextColor() const { return tooltipTextColor; }
    void SetTooltipTextColor2(uint32_t argb) { tooltipTextColor2 = argb; }
    uint32_t GetTooltipTextColor2() const { return tooltipTextColor2; }
    const cString& GetClassName() const { return className; }

protected:
    void Report(int code, float px, float py, int value);
    // Places the widget at the move's target and ends the move.
    void EndMove();

    bool enabled;
    float x, y;  // IPosition
    float width, height;
    float imagePadWidth, imagePadHeight;
    float moveFromX, moveFromY, moveToX, moveToY;
    int moveMode;
    float moveElapsed, moveDuration, moveDelay;
    bool clipToRect;
    bool focusable;
    bool focused;
    bool hitTransparent;
    bool draggable;
    bool ownsModels;
    int ownerId;
    bool dirty;
    cEventHandler* eventHandler;  // not owned
    bool screenSpace;
    bool positionFollows;
    cString className;
    cString tooltipTitle;
    uint32_t tooltipTitleColor, tooltipTitleColor2;
    cString tooltipText;
    uint32_t tooltipTextColor, tooltipTextColor2;
    bool suspendWhenMoved;
};
