// ceMouseRayCast: the picking ray.
#include "entities/ceMouseRayCast.h"

#include <cmath>

#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

// Turns the pointer's place on the screen into a line in world space and picks the nearest body
// touching it. Update rebuilds both ends of the line from the view layer's camera, then goes
// through the contacts already in the list and keeps the closest one that IsPickable accepts.
ceMouseRayCast::ceMouseRayCast() : viewLayer(nullptr), picked(nullptr) {
    type = TYPE;
    collides = true;
    ownContacts = true;
    canBeHit = false;
    dynamic = false;
}

ceMouseRayCast::~ceMouseRayCast() {
    if (FindGroup("Helpers")) {
        LeaveGroup("Helpers");
    }
    pickGroups.Clear();
}

void ceMouseRayCast::Init() {
    JoinGroup("Helpers");
    cpLine::Init();
}

cBody* ceMouseRayCast::Spawn(const cString& spawnName) {
    ceMouseRayCast* entity = NEW ceMouseRayCast();
    entity->SetName(spawnName);
    return entity;
}

void ceMouseRayCast::AddPickGroup(const cString& groupName) {
    if (!gInterpreter || pickGroups.Find(groupName)) {
        return;
    }
    if (cGroup* group = gInterpreter->GetGroup(groupName)) {
        pickGroups.Add(group);
    }
}

bool ceMouseRayCast::IsPickable(const cPhysicsEntity* other) const {
    // Without pick groups there is no filter and any contact counts; otherwise membership in one
    // group is enough.
    if (pickGroups.GetCount() == 0) {
        return true;
    }
    for (int i = 0; i < pickGroups.GetCount(); ++i) {
        if (other->FindGroup(pickGroups[i]->GetName())) {
            return true;
        }
    }
    return false;
}

// The result points into the contact list, so it must not be kept once that list changes.
const cContact* ceMouseRayCast::FindContact(const cBody* body) {
    for (int i = 0; i < contacts.GetCount(); ++i) {
        if (contacts[i].GetOther(this) == body) {
            return &contacts[i];
        }
    }
    return nullptr;
}

void ceMouseRayCast::Update(float dt, float modelDt) {
    const float w = gRenderer ? static_cast<float>(gRenderer->GetScreenWidth()) : 0.0f;
    const float h = gRenderer ? static_cast<float>(gRenderer->GetScreenHeight()) : 0.0f;
    const float g = gRenderer ? static_cast<float>(gRenderer->GetGuiWidth()) : 0.0f;
    // Without a screen the pointer's sideways term would divide by zero and a NaN line would enter
    // the collision pass: the ray then keeps its last line and pick, as without a view layer.
    if (viewLayer && w > 0.0f && h > 0.0f && g > 0.0f) {
        cMatrix toWorld;
        toWorld.Invert(viewLayer->GetView());
        const float f = std::tan(30.0f * 3.14159265f / 180.0f);
        // With a 1600 by 900 screen, a GUI width of 1600 and mouse.x 1200, this is 1.78 * 0.577 *
        // 0.25, about 0.257. The near point then lies 5.1 across at depth 10 and the far one 513
        // at depth 1000, both on one ray from the camera. The vertical term changes sign because
        // mouse.y grows downwards.
        const float across = w * f * (mouse.x / g - 0.5f) / h;
        const float up = -(mouse.y / 1200.0f - 0.5f) * f;
        const cVector nearPoint(across * 20.0f, up * 20.0f, 10.0f);
        const cVector farPoint(across * 2000.0f, up * 2000.0f, 1000.0f);
        position = nearPoint * toWorld;
        local.SetTranslation(position);
        SetEnd(farPoint * toWorld);
        picked = nullptr;
        float best = 0.0f;
        for (int i = 0; i < contacts.GetCount(); ++i) {
            const cContact& c = contacts[i];
            cPhysicsEntity* other = c.GetOther(this);
            if (!other || !IsPickable(other)) {
                continue;
            }
            // Squared lengths order the same as lengths. The first candidate is taken whatever
            // best holds, and on a tie the earlier contact stays.
            const float d = (c.point - position).LengthSquared();
            if (!picked || d < best) {
                picked = other;
                best = d;
            }
        }
    }
    cpLine::Update(dt, modelDt);
}
