// ceMouseRayCast: the mouse ray, a physics line rebuilt every step from the camera through the
// pointer. The collision pass records what it crosses in its own contact list; it keeps the nearest
// contacted body of its pick groups.
#pragma once

#include "base/cSearchableArray.h"
#include "base/cVector.h"
#include "scene/cpLine.h"

class cBody;
class cLayer;

class ceMouseRayCast : public cpLine {
public:
    static constexpr const char* TYPE = "MOUSERAYCAST";  // the module type
    ceMouseRayCast();
    ~ceMouseRayCast() override;  // leaves "Helpers", forgets the pick groups

    void Init() override;  // joins "Helpers", then "PhysicsEntities"
    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;

    void SetViewLayer(cLayer* layer) { viewLayer = layer; }
    cLayer* GetViewLayer() const { return viewLayer; }
    void SetMouse(const cVector& position) { mouse = position; }
    cBody* GetPicked() const { return picked; }
    void ClearPicked() { picked = nullptr; }
    // The interpreter's group of that name joins the pick groups unless one of that name is there.
    void AddPickGroup(const cString& groupName);
    int GetPickGroupCount() const { return pickGroups.GetCount(); }
    // The ray's contact with that body, or null.
    const cContact* FindContact(const cBody* body);

private:
    bool IsPickable(const cPhysicsEntity* other) const;

    cLayer* viewLayer;            // whose view places the camera; null: the line is kept; not owned
    cVector mouse;                // interface units; z unused
    cBody* picked;                // nearest contacted body of the pick groups; not owned
    cSearchableArray pickGroups;  // cGroup*; owned by the interpreter
};
