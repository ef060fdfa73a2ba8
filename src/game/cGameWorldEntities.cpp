// cGameWorld, its entities: spawning and deleting, handles and deletion listeners, what the world
// forgets of an entity that goes, and the lookups of pests, seeds, jars and the hovered entity.
#include "game/cGameWorld.h"

#include "engine/cArgument.h"
#include "engine/cConsole.h"
#include "engine/cGroup.h"
#include "entities/EntityCast.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "entities/ceFoliageControl.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "entities/ceParticleHolder.h"
#include "game/cGame.h"
#include "game/cLevel.h"
#include "scene/cFoliage.h"
#include "scene/cPhysicsWorld.h"

namespace {

// Makes and removes the world's entities and keeps all references to them in step. SpawnEntity
// takes a prototype's copy, names, initialises and adopts it, then enters it in the handle table,
// the light list and the physics world. DeleteEntity runs the other way: listeners hear first,
// ForgetEntity clears those entries and the world's own pointers, and only then is the entity
// detached and freed. Code that must remember an entity across frames can hold its handle, which
// resolves to null after deletion. The lookups return pointers that stay valid only while the
// entity lives. The constant names the group whose members join the physics world.
const char* const PHYSICS_GROUP = "PhysicsEntities";

// Removes every contact of the list that names the entity.
void DropContacts(cArray<cContact>& contacts, const cBody* entity) {
    // Walking down from the end keeps the index valid: whatever Remove moves into position i has
    // been tested already. Going upwards, a contact that moved into the freed place would be
    // skipped.
    for (int i = contacts.GetCount() - 1; i >= 0; --i) {
        if (contacts[i].a == entity || contacts[i].b == entity) {
            contacts.Remove(i);
        }
    }
}

// Takes every entry of the system out of the effector's targets.
void DropSystem(cParticleEffector& effector, const cParticleSystem* system) {
    // The targets are rebuilt instead of edited: the systems to keep are gathered, the effector is
    // emptied and they are added back in their old order.
    cArray<cParticleSystem*> kept;
    for (int i = 0; i < effector.GetSystemCount(); ++i) {
        if (effector.GetSystem(i) != system) {
            kept.Add(effector.GetSystem(i));
        }
    }
    effector.ClearSystems();
    for (int i = 0; i < kept.GetCount(); ++i) {
        effector.AddSystem(kept[i]);
    }
    kept.Free();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Entities

cBody* cGameWorld::SpawnEntity(const cString& entityName, const cString& className) {
    // The returned entity is owned by the world and may bear another name than the one asked for,
    // so callers should keep the pointer or a handle and not look it up by the requested name. An
    // unknown class is logged and gives null.
    cBody* prototype = prototypes.Find(className);
    if (!prototype) {
        Log("Cannot spawn entity. Body class '" + className + "' not found.", LOG_REFUSED);
        return nullptr;
    }
    // The entity gets the name the child list would raise a taken one to before its Init, so that
    // what Init hands out under the name (a bed's or an item's detector spheres, which find their
    // owner by it) finds this entity: beds that a container spawns all ask for "flower".
    cString freeName = entityName;
    while (FindChild(freeName)) {
        cSearchableArray::RaiseTrailingNumber(freeName);
    }
    cBody* entity = prototype->Spawn(freeName);
    if (!entity) {
        entitiesChanged = true;
        return nullptr;
    }
    entity->Init();
    AddChild(entity);
    if (entity->GetName() != entityName) {
        // The name was taken and raised after Init: the detector spheres Init gave the entity look
        // their owner up by name, so they learn the new one (else its clicks would reach nobody).
        for (int i = 0; i < GetChildCount(); ++i) {
            ceMouseDetectorSphere* sphere = IsType(GetChild(i), "MOUSEDETECTORSPHERE")
                                                ? dynamic_cast<ceMouseDetectorSphere*>(GetChild(i))
                                                : nullptr;
            if (sphere && sphere->IsOwnedBy(entity)) {
                sphere->SetOwner(entity);
            }
        }
    }
    // From here on other parts of the world refer to the entity: the handle table, the light list
    // by the address of a record inside the entity, and the physics world. ForgetEntity undoes
    // each of these, so an entry added here needs its counterpart there.
    IssueHandle(entity);
    if (ceLight* light = EntityCast<ceLight>(entity)) {
        lights.Add(&light->light);
    }
    // Physics needs both the group membership and the right base class; an entity with only one of
    // them is left out.
    if (entity->FindGroup(PHYSICS_GROUP) && physicsWorld) {
        if (cPhysicsEntity* physical = dynamic_cast<cPhysicsEntity*>(entity)) {
            physicsWorld->AddEntity(physical);
        }
    }
    entitiesChanged = true;
    return entity;
}

void cGameWorld::DespawnEntity(const cString& entityName) {
    cBody* entity = FindEntity(entityName);
    if (!entity) {
        // The change flag is raised even when no entity has that name, although nothing is
        // deleted.
        entitiesChanged = true;
        return;
    }
    DeleteEntity(entity);
}

cEntityHandle cGameWorld::GetHandle(cBody* entity) {
    if (!entity || entity->GetParent() != this) {
        return cEntityHandle();
    }
    // The entity stores its slot plus one, so that 0 can mean no slot. A stored 5 points at
    // handleSlots[4] and gives a handle with slot 4. The slot must also name this very entity;
    // otherwise the number is stale and a new handle is issued.
    const uint32_t slot = entity->GetHandleSlot();
    if (slot > 0 && slot <= static_cast<uint32_t>(handleSlots.GetCount()) &&
        handleSlots[static_cast<int>(slot - 1)].entity == entity) {
        return cEntityHandle{slot - 1, handleSlots[static_cast<int>(slot - 1)].count};
    }
    return IssueHandle(entity);
}

// A handle is a slot index with the slot's spawn count. A new slot goes from 0 to 1, so the first
// handle is {0, 1}. When the slot is reused the count becomes 2, and the old {0, 1} no longer
// matches in Resolve. No issued handle has count 0, which is kept for the null handle.
cEntityHandle cGameWorld::IssueHandle(cBody* entity) {
    int index = -1;
    if (freeSlots.GetCount() > 0) {
        index = static_cast<int>(freeSlots[freeSlots.GetCount() - 1]);
        freeSlots.SetCount(freeSlots.GetCount() - 1);
    } else {
        index = handleSlots.Add(cHandleSlot{nullptr, 0});
    }
    cHandleSlot& slot = handleSlots[index];
    slot.entity = entity;
    ++slot.count;  // a slot whose count reached its top is never reused (RetireHandle)
    entity->SetHandleSlot(static_cast<uint32_t>(index) + 1);
    return cEntityHandle{static_cast<uint32_t>(index), slot.count};
}

// The count is left as it is: an old handle still matches it, but finds a null entity. It moves on
// only when the slot is issued again. An entity without a slot of its own is ignored.
void cGameWorld::RetireHandle(cBody* entity) {
    const uint32_t slot = entity->GetHandleSlot();
    if (slot == 0 || slot > static_cast<uint32_t>(handleSlots.GetCount()) ||
        handleSlots[static_cast<int>(slot - 1)].entity != entity) {
        return;
    }
    cHandleSlot& entry = handleSlots[static_cast<int>(slot - 1)];
    entry.entity = nullptr;
    entity->SetHandleSlot(0);
    // A slot at the highest count is left out of reuse for good. One more increment would wrap to
    // 0, and later counts would repeat, so that a very old handle could reach a different entity.
    if (entry.count != UINT32_MAX) {
        freeSlots.Add(slot - 1);
    }
}

void cGameWorld::AddDeletionListener(cDeletionListener* listener) {
    // Null and repeated listeners are dropped, so each is told once per deletion. The list holds
    // plain pointers, so a listener must take itself off before it is destroyed.
    if (listener && !deletionListeners.Contains(listener)) {
        deletionListeners.Add(listener);
    }
}

void cGameWorld::RemoveDeletionListener(cDeletionListener* listener) {
    deletionListeners.RemoveValue(listener);
}

// Called by DeleteEntity while the entity is still whole, because its type, groups and light
// record are read here. The handle goes first, so Resolve already gives null during the remaining
// steps. Any new pointer to an entity that the world keeps must be cleared here too.
void cGameWorld::ForgetEntity(cBody* entity) {
    RetireHandle(entity);
    // The level keeps its tutorial arrow by pointer.
    if (cLevel* level = RunningLevel()) {
        level->ForgetEntity(entity);
    }
    // A holder's system goes with it: the force fields keep the others.
    if (ceParticleHolder* holder = EntityCast<ceParticleHolder>(entity)) {
        for (cpeField& field : fields) {
            cArray<cParticleSystem*> kept;
            for (int i = 0; i < field.GetSystemCount(); ++i) {
                if (field.GetSystem(i) != holder->particleSystem) {
                    kept.Add(field.GetSystem(i));
                }
            }
            field.ClearSystems();
            for (int i = 0; i < kept.GetCount(); ++i) {
                field.AddSystem(kept[i]);
            }
        }
    }
    // The list holds the address of the light record inside the entity, which would dangle once
    // the entity is freed.
    if (ceLight* light = EntityCast<ceLight>(entity)) {
        lights.RemoveValue(&light->light);
    }
    if (entity->FindGroup(PHYSICS_GROUP) && physicsWorld) {
        if (cPhysicsEntity* physical = dynamic_cast<cPhysicsEntity*>(entity)) {
            physicsWorld->RemoveEntity(physical);
        }
    }
    if (hovered == entity) {
        hovered = nullptr;
    }
    // A holder's system goes with it: the force fields must not push it any more.
    if (ceParticleHolder* holder = EntityCast<ceParticleHolder>(entity)) {
        if (holder->particleSystem) {
            for (cpeField& field : fields) {
                DropSystem(field, holder->particleSystem);
            }
        }
    }
    // Every pointer the next Update or click would follow.
    if (camera == entity) {
        camera = nullptr;
    }
    if (explosionLight == entity) {
        explosionLight = nullptr;
    }
    if (projectileLight == entity) {
        projectileLight = nullptr;
    }
    if (rayCast == entity) {
        rayCast = nullptr;
    }
    if (grassBody == entity) {
        grassBody = nullptr;
    }
    for (ceJar*& jar : jars) {
        if (jar == entity) {
            jar = nullptr;
        }
    }
    // Asked only after the rayCast pointer was cleared above if the ray cast itself is the entity
    // going, so a departing ray cast is not consulted.
    if (rayCast && rayCast->GetPicked() == entity) {
        rayCast->ClearPicked();
    }
    // A contact names two bodies, so the entity can also appear in the lists of those it touched.
    // The world's list and that of each entity still in the physics world are both searched.
    if (physicsWorld) {
        DropContacts(physicsWorld->GetContacts(), entity);
        for (int i = 0; i < physicsWorld->GetEntityCount(); ++i) {
            DropContacts(physicsWorld->GetEntity(i)->GetContacts(), entity);
        }
    }
}

// Listeners are told while the entity is intact and its handle still resolves. Detaching it before
// the delete keeps a freed pointer out of the child list. A null entity deletes nothing but still
// marks the world as changed.
void cGameWorld::DeleteEntity(cBody* entity) {
    if (entity) {
        // A listener may take itself off the list as it hears.
        for (int i = deletionListeners.GetCount() - 1; i >= 0; --i) {
            // Guards against more than one listener leaving during a call. With three listeners,
            // if the one at 2 takes off two entries, the count is 1, index 1 is passed over and
            // index 0 is still told.
            if (i < deletionListeners.GetCount()) {
                deletionListeners[i]->EntityDeleted(entity);
            }
        }
        ForgetEntity(entity);
        RemoveChild(entity);
        delete entity;
    }
    entitiesChanged = true;
}

void cGameWorld::DeleteAllEntities() {
    // The count is read anew each round and the last child taken, so the loop stays right if
    // deleting one entity removes others too. Children that are not bodies have no handle or
    // listeners to deal with and are just detached and deleted.
    while (GetChildCount() > 0) {
        cModule* child = GetChild(GetChildCount() - 1);
        if (cBody* body = dynamic_cast<cBody*>(child)) {
            DeleteEntity(body);
        } else {
            RemoveChild(child);
            delete child;
        }
    }
}

cBody* cGameWorld::FindEntity(const cString& entityName) const {
    return dynamic_cast<cBody*>(FindChild(entityName));
}

ceBug* cGameWorld::SpawnPest(const cString& pestName, const cString& bugClass, int startValue,
                             const cString& waypointName) {
    // An empty or unknown waypoint name is accepted: the bug then keeps the position and direction
    // it was spawned with.
    cBody* waypoint = waypointName.GetLength() > 0 ? FindEntity(waypointName) : nullptr;
    ceBug* bug = dynamic_cast<ceBug*>(SpawnEntity(pestName, "BUG"));
    if (!bug) {
        return nullptr;
    }
    bug->SetPlayerID(startValue);
    if (waypoint) {
        bug->SetPosition(waypoint->GetPosition());
        bug->SetDirection(waypoint->GetLocalMatrix().GetRow(1));
    }
    // Only these two classes are also sent along by the waypoint's name; the others are merely
    // placed there. The class itself is set last, after the position, direction and route.
    if (bugClass == "runner" || bugClass == "caterpillar") {
        bug->GoToWaypoint(waypointName);
    }
    bug->SetBugClass(bugClass, true);
    return bug;
}

ceItem* cGameWorld::FindSeedItem(int level) const {
    cNamedList<cModule>* items = cGroup::MembersOf("Items");
    if (!items) {
        return nullptr;
    }
    // The first seed in group order whose level matches is returned, even if several share it. The
    // level is a float property and is truncated, so 2.0 matches level 2.
    for (int i = 0; i < items->GetCount(); ++i) {
        ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
        if (item && item->GetKind() == ceItem::KIND_SEED &&
            TruncateToInt(item->GetProperty("ItemLevel")) == level) {
            return item;
        }
    }
    return nullptr;
}

ceItem* cGameWorld::GetSelectedSeedItem() const {
    // The selection is kept as a level, not a pointer, and looked up on each call. It therefore
    // cannot dangle when the item is deleted; the result is simply null if no seed of that level
    // is left.
    return selectedSeed == -1 ? nullptr : FindSeedItem(selectedSeed);
}

void cGameWorld::RebuildFoliage() {
    cFoliage* grass = grassBody ? dynamic_cast<cFoliage*>(grassBody->GetModel(0)) : nullptr;
    if (!grass) {
        return;
    }
    // Emptying the grass first makes this a full rebuild, so calling it twice does not double the
    // blades. With no foliage controls the grass stays empty.
    grass->Clear();
    if (cNamedList<cModule>* controls = cGroup::MembersOf("FoliageControls")) {
        for (int i = 0; i < controls->GetCount(); ++i) {
            ceFoliageControl* control = dynamic_cast<ceFoliageControl*>((*controls)[i]);
            if (!control) {
                continue;
            }
            const int shape = TruncateToInt(control->GetProperty("Shape"));
            const float p0 = control->GetProperty("ShapeParam0");
            const float p1 = control->GetProperty("ShapeParam1");
            const int function = TruncateToInt(control->GetProperty("Function"));
            const float maxSize = control->GetProperty("MaxSize");
            const float minSize = control->GetProperty("MinSize");
            const int slot = TruncateToInt(control->GetProperty("Slot"));
            const int count = TruncateToInt(control->GetProperty("Count"));
            const uint32_t colour = cArgument::ReadHex(control->GetStringProperty("Color").GetText());
            const cVector at = control->GetPosition();
            const cVector direction = control->GetDirection();
            // The control's position is the middle of its patch and the parameters are full
            // extents, hence the halves. A rectangle at x 10 with p0 of 4 spans x 8 to 12, and p1
            // does the same for y. A disc takes p0 as its diameter and ignores p1. Other shapes
            // add nothing.
            if (shape == 0) {
                grass->AddRectPatch(count, slot, minSize, maxSize, colour, function, at.x - p0 / 2.0f,
                                    at.x + p0 / 2.0f, at.y - p1 / 2.0f, at.y + p1 / 2.0f, at.z, direction);
            } else if (shape == 1) {
                grass->AddDiscPatch(count, slot, minSize, maxSize, colour, function, at.x, at.y, at.z,
                                    p0 / 2.0f, direction);
            }
        }
    }
    // Sorting waits until every patch is in, so the blades of all controls are ordered together.
    grass->SortBlades();
}

ceJar* cGameWorld::GetJar(int index) const {
    // Indexes 0 to 2 are the order jars, stored one place further on: GetJar(0) reads jars[1].
    // Every other index, -1 included, gives the mix jar, so the array is not overrun. The result
    // may be null.
    return index >= 0 && index <= 2 ? jars[index + 1] : jars[0];
}

cBody* cGameWorld::GetHoveredEntity() const {
    // A detector sphere only stands in for the entity it belongs to, so its owner is returned in
    // its place, which may be null.
    if (IsType(hovered, ceMouseDetectorSphere::TYPE)) {
        ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(hovered);
        return sphere ? sphere->GetOwner() : nullptr;
    }
    return hovered;
}
