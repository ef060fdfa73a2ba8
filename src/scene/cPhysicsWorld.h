// cPhysicsWorld: the physics of the running game world. Once per fixed step it re-files the entities
// in the spatial hash, finds the contacts between neighbours (and of the global entities with every
// entity, and of the queried ones, the mouse rays, with the filed entities whose boxes overlap their
// own) and resolves them with impulses and a positional push-apart. The entities integrate in their
// own Update afterwards.
#pragma once

#include "base/cArray.h"
#include "render/cBodyList.h"
#include "scene/cBoxSweep.h"
#include "scene/cContact.h"
#include "scene/cHashSpace.h"

class cPhysicsEntity;

class cPhysicsWorld : public cTracked {
public:
    cPhysicsWorld() = default;
    ~cPhysicsWorld();

    // Lists the entity (its name is kept), computes its box and files it unless it is global or
    // queried.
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
    // A hashed entity in the sweep, with the entities made before it whose boxes overlap its own:
    // partners[first] to partners[first + count - 1].
    struct cSwept {
        cPhysicsEntity* entity;
        uint64_t serial;
        int index;  // in entities
        int first;
        int count;
    };

    // Appends a contact of the pair (p tests q) where it belongs; toWorld: the world's list as well.
    void Route(const cContact& c, cPhysicsEntity* p, cPhysicsEntity* q, bool toWorld);
    // Fills swept and partners by a sweep over the boxes of the hashed entities. False for a world of
    // few entities, or when the hash space holds objects that are not listed entities or a box holds
    // a NaN: then the neighbours are walked.
    bool SweepHashedPairs();
    // Tests p with its neighbours made before it whose boxes overlap its own, in the order of its
    // list: all of them (walk), or those among p's partners (a group of swept).
    void WalkNeighbours(cPhysicsEntity* p);
    void WalkSweptNeighbours(cPhysicsEntity* p, const cSwept& group);
    void TestHashedPair(cPhysicsEntity* p, cPhysicsEntity* q);
    // A queried entity stands where a filed neighbour would: the pairs a filing of its box would give
    // are those of the filed entities whose boxes overlap its own. At its turn it tests those made
    // before it, in list order; a filed entity made after it tests it after its own neighbours.
    bool IsFiled(const cPhysicsEntity* e) const;
    void TestQueried(cPhysicsEntity* p);
    void TestQueriedAfter(cPhysicsEntity* p);

    cBodyList entities;  // cPhysicsEntity*, by name, equal names by serial; not owned
    cHashSpace hashSpace;
    cArray<cPhysicsEntity*> queried;  // listed and queried (not global), in list order
    cArray<cContact> contacts;        // to resolve in this step
    // Scratch of the detection, kept for its storage.
    cBoxSweep sweep;
    cArray<cSwept> swept;  // by the ids of the boxes in the sweep, in the order of entities
    cArray<cBoxSweep::cPair> overlaps;
    cArray<cPhysicsEntity*> partners;  // by swept entity; a group of more than a few by address
};
