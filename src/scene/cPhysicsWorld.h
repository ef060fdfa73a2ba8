// cPhysicsWorld: the physics of the running game world. Once per fixed step it re-files the entities
// in the spatial hash, finds the contacts between neighbours (and of the global entities with every
// entity) and resolves them with impulses and a positional push-apart. The entities integrate in
// their own Update afterwards.
#pragma once

#include "base/cArray.h"
#include "render/cBodyList.h"
#include "scene/cContact.h"
#include "scene/cHashSpace.h"

class cPhysicsEntity;

class cPhysicsWorld : public cTracked {
public:
    cPhysicsWorld() = default;
    ~cPhysicsWorld();

    // Lists the entity (its name is kept), computes its box and files it unless it is global.
    void AddEntity(cPhysicsEntity* entity);
    void RemoveEntity(cPhysicsEntity* entity);  // by identity
    void Clear();
    void Step();  // UpdateObject for the hashed entities, DetectCollisions, ResolveContacts

    void UpdateObjects();
    void DetectCollisions();
    void ResolveContacts();

    int GetEntityCount() const { return entities.GetCount(); }
    cPhysicsEntity* GetEntity(int i) const;
    cArray<cContact>& GetContacts() { return contacts; }
    cHashSpace& GetHashSpace() { return hashSpace; }

private:
    // Appends a contact of the pair (p tests q) where it belongs; toWorld: the world's list as well.
    void Route(const cContact& c, cPhysicsEntity* p, cPhysicsEntity* q, bool toWorld);

    cBodyList entities;  // cPhysicsEntity*, by name, equal names by serial; not owned
    cHashSpace hashSpace;
    cArray<cContact> contacts;  // to resolve in this step
};
