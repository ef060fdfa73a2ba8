// ceMouseDetectorSphere: an invisible sphere that a bed or an item places around itself to be
// clickable. The world sets its hovered and clicked flags; the owner reads and clears them.
#pragma once

#include "base/cString.h"
#include "scene/cpSphere.h"

class cBody;

class ceMouseDetectorSphere : public cpSphere {
public:
    static constexpr const char* TYPE = "MOUSEDETECTORSPHERE";  // the module type
    ceMouseDetectorSphere();
    ~ceMouseDetectorSphere() override;  // leaves "MouseDetectorSpheres"

    void Init() override;  // joins "MouseDetectorSpheres", then "PhysicsEntities"
    cBody* Spawn(const cString& spawnName) override;

    bool IsHovered() const { return hovered; }
    void SetHovered() { hovered = true; }
    void ClearHovered() { hovered = false; }
    void SetClicked() { clicked = true; }
    bool IsClicked() const { return clicked; }
    bool TestAndClearClicked() {
        const bool was = clicked;
        clicked = false;
        return was;
    }
    // The owner while the sphere's parent (the world) still holds it among its children, looked up
    // by its name as saved references are; null once it was deleted. Unparented: the owner as set.
    cBody* GetOwner() const;
    void SetOwner(cBody* entity);
    // The owner as set, compared without looking it up (the caller knows the entity lives).
    bool IsOwnedBy(const cBody* entity) const { return entity && owner == entity; }

private:
    bool hovered;
    bool clicked;
    cBody* owner;  // the bed or item it belongs to; not owned, only compared while in a world
    cString ownerName;
};
