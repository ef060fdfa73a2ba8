// cEventHandler: the one operation through which widgets report their input events to their owner
// (the world, the menus, the in-game interface, the editor link).
#pragma once

class cInterfaceObject;

class cEventHandler {
public:
    virtual ~cEventHandler() = default;

    // code 0-13 (see cInterfaceObject::Event); ownerId is the sender's, passed unchanged.
    virtual void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) {
        (void)sender;
        (void)code;
        (void)ownerId;
        (void)x;
        (void)y;
        (void)value;
    }
};
