// cGameWorld, the mouse: picking the entity under the pointer each frame and the clicks on the
// world.
#include "game/cGameWorld.h"

#include "entities/EntityCast.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceJar.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "game/cGameInterface.h"

// ---------------------------------------------------------------------------------------------------
// Picking

void cGameWorld::Pick() {
    if (!rayCast) {
        return;
    }
    if (gameInterface->IsLetterboxOn()) {
        // Under a cut-scene's letterbox nothing is picked: what the pointer rested on when it came
        // (an item under the map's START) is let go, so that its hover card does not stay over the
        // cut-scene.
        if (hovered) {
            if (ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(hovered)) {
                sphere->ClearHovered();
            }
            hovered = nullptr;
            gameInterface->SetTooltipText(cString());
        }
        return;
    }
    // Update calls Pick after each physics step, so this result belongs to the ray as the previous
    // Pick aimed it. The current pointer position goes in only at the end, for the next step.
    cBody* picked = rayCast->GetPicked();
    if (IsType(picked, ceMouseDetectorSphere::TYPE)) {
        if (ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(picked)) {
            sphere->SetHovered();
        }
    } else if (IsType(picked, ceJar::TYPE)) {
        if (ceJar* jar = dynamic_cast<ceJar*>(picked)) {
            jar->hovered = true;
        }
    }
    // The text is cleared once, when the pointer goes from something to nothing, as hovered still
    // holds the previous pick here. From one entity straight to another the text is left alone.
    if (!picked && hovered) {
        gameInterface->SetTooltipText(cString());
    }
    // Unlike the single pick, every collectible the ray touches is flagged, so several lying over
    // each other are hovered together.
    cArray<cContact>& contacts = rayCast->GetContacts();
    for (int i = 0; i < contacts.GetCount(); ++i) {
        cPhysicsEntity* other = contacts[i].GetOther(rayCast);
        if (IsType(other, ceCollectible::TYPE)) {
            if (ceCollectible* collectible = dynamic_cast<ceCollectible*>(other)) {
                collectible->hovered = true;
            }
        }
    }
    // The old sphere is let go only when the pick has changed, or this would undo the SetHovered
    // above. It has to run before hovered is overwritten.
    if (IsType(hovered, ceMouseDetectorSphere::TYPE) && hovered != picked) {
        if (ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(hovered)) {
            sphere->ClearHovered();
        }
    }
    hovered = picked;
    rayCast->SetMouse(mousePosition);
}

// ---------------------------------------------------------------------------------------------------
// Mouse events

void cGameWorld::HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) {
    if (ownerId != 0) {
        return;
    }
    if (code == cInterfaceObject::EVENT_MOUSEDOWN) {
        // For a mouse-down x carries the button number, not a position: 0 is left, 2 is right, and
        // other buttons are swallowed.
        const int button = TruncateToInt(x);
        if (button == 0) {
            LeftButtonDown();
        } else if (button == 2) {
            RightButtonDown();
        }
        return;
    }
    if (code == cInterfaceObject::EVENT_MOUSEUP || code == cInterfaceObject::EVENT_MOUSEWHEEL) {
        return;
    }
    if (gameInterface) {
        gameInterface->HandleEvent(sender, code, 0, x, y, value);
    }
}

// The click works on what the last Pick left in hovered and on the ray's contacts, not on a
// position of its own. The hovered entity is served first, then the others along the ray.
void cGameWorld::LeftButtonDown() {
    const bool shop = gameInterface->GetMode() == cGameInterface::MODE_SHOP;
    cBody* h = hovered;
    ceMouseDetectorSphere* hSphere = EntityCast<ceMouseDetectorSphere>(h);
    if (hSphere) {
        hSphere->SetClicked();
    }
    cArray<cContact>* contacts = rayCast ? &rayCast->GetContacts() : nullptr;
    if (ceBug* bug = EntityCast<ceBug>(h)) {
        if (!bug->IsBee()) {
            if (!shop) {
                bug->TakeDamage(1.0f, false);
            }
        } else {
            // A bee takes no damage and lets the click through to the nearest contact that is not
            // a bug, provided that is a detector sphere.
            cPhysicsEntity* nearest = FoundBehindHoveredBee();
            if (IsType(nearest, ceMouseDetectorSphere::TYPE)) {
                if (ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(nearest)) {
                    sphere->SetClicked();
                }
            }
        }
    }
    if (!contacts) {
        return;
    }
    cBody* hOwner = hSphere ? hSphere->GetOwner() : nullptr;
    for (int i = 0; i < contacts->GetCount(); ++i) {
        cPhysicsEntity* e = (*contacts)[i].GetOther(rayCast);
        if (!e) {
            continue;
        }
        // Collectibles come before the test for the hovered entity, so one click marks all of them
        // under the pointer, the hovered one included.
        if (IsType(e, ceCollectible::TYPE)) {
            if (ceCollectible* collectible = dynamic_cast<ceCollectible*>(e)) {
                collectible->clicked = true;
            }
            continue;
        }
        // Already served above: without this a hovered pest would be dealt its 1.0 damage twice by
        // one click.
        if (e == h) {
            continue;
        }
        if (ceBug* pest = EntityCast<ceBug>(e)) {
            if (!pest->IsBee() && !shop) {
                pest->TakeDamage(1.0f, false);
            }
        } else if (IsType(e, ceMouseDetectorSphere::TYPE)) {
            ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(e);
            cBody* owner = sphere ? sphere->GetOwner() : nullptr;
            ceFlower* bed = EntityCast<ceFlower>(owner);
            // Of the other spheres only those of weed beds are clicked. Comparing owners keeps the
            // hovered sphere's bed from getting the click again; with no sphere hovered, hOwner is
            // null and bars no bed.
            if (owner != hOwner && bed && bed->flowerIndex == ceFlower::WEED) {
                sphere->SetClicked();
            }
        }
    }
}

cPhysicsEntity* cGameWorld::FoundBehindHoveredBee() const {
    const ceBug* bee = EntityCast<ceBug>(hovered);
    if (!bee || !bee->IsBee() || !rayCast) {
        return nullptr;
    }
    const cArray<cContact>& contacts = rayCast->GetContacts();
    cPhysicsEntity* nearest = nullptr;
    float best = 0.0f;
    for (int i = 0; i < contacts.GetCount(); ++i) {
        cPhysicsEntity* e = contacts[i].GetOther(rayCast);
        if (!e || IsType(e, ceBug::TYPE)) {
            continue;
        }
        // Squared distances sort the same as true ones, so no root is taken. With 9, 4 and 4 the
        // second contact wins, as an equal distance does not replace it.
        const float d = (e->GetPosition() - rayCast->GetPosition()).LengthSquared();
        if (!nearest || d < best) {
            nearest = e;
            best = d;
        }
    }
    return nearest;
}

void cGameWorld::RightButtonDown() {
    // Letting go of the selected seed uses up the click, so cancelling a job under the pointer
    // takes another one.
    if (selectedSeed != -1) {
        selectedSeed = -1;
        return;
    }
    cBody* g = GetHoveredEntity();
    if (ceFlower* bed = EntityCast<ceFlower>(g)) {
        // The bed's job is cancelled even when no bee works on it; an item is touched only while
        // it has a pending bee.
        if (ceBug* bee = bed->GetWorkerBee()) {
            bee->CancelCommandsFor(bed, true);
        }
        bed->CancelJob();
    } else if (ceItem* item = EntityCast<ceItem>(g)) {
        if (ceBug* bee = item->GetPendingWorkerBee()) {
            bee->CancelCommandsFor(item, false);
            item->ReleasePendingWorkerBee();
        }
    }
}
