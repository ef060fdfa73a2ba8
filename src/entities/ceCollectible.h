// ceCollectible: a flying or lying pick-up: seeds, nectar drops, hidden power-ups, weed spores and
// thorns. The world marks it hovered and clicked.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cVector.h"
#include "scene/cpSphere.h"

class cSprite;

class ceCollectible : public cpSphere {
public:
    enum PropertyId { PROP_SAVE_CLASSID = 27, PROP_SAVE_SUBINDEX = 28, PROP_SAVE_CLICKABLE = 35 };
    enum ClassId { CLASS_SEED = 0, CLASS_POWERUP = 2 };

    ceCollectible();
    ~ceCollectible() override;  // leaves "Collectibles"

    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // the sprite; joins "Collectibles", then "PhysicsEntities"
    cBody* Spawn(const cString& spawnName) override;

    void SetClassID(int value) { classId = value; }
    void SetSubIndex(int value) { subIndex = value; }
    void SetClickable(bool value) { clickable = value; }
    void SetTexture(const cString& name);
    void Launch(const cVector& start, const cVector& end, cBody* target, float flyTime, int flightState) {
        launchStart = start;
        launchEnd = end;
        launchTarget = target;
        launchTime = flyTime;
        launchState = flightState;
    }
    cSprite* GetSprite() const { return sprite; }
    int GetClassID() const { return classId; }
    int GetSubIndex() const { return subIndex; }
    // The entity the collectible came from (a seed's box); not owned.
    cBody* GetReference() const { return reference; }
    void SetReference(cBody* entity) { reference = entity; }
    // Where a carried collectible is held this frame.
    void SetEndPosition(const cVector& where) { launchEnd = where; }
    void Highlight() { highlighted = true; }

    int32_t classId;   // 0 seed, 2 hidden power-up, ...
    int32_t subIndex;  // the seed species or pick-up index
    bool dropped;
    bool hovered;
    bool clicked;
    bool clickable;  // a seed lying on the ground, waiting for a click
    bool highlighted;
    cBody* reference;  // not owned
    cString texture;

    // Arguments of the calls whose behaviour comes later.
    cVector launchStart, launchEnd;
    cBody* launchTarget;  // not owned
    float launchTime;
    int launchState;

private:
    cSprite* sprite;  // in the body's model list; made by Init
};
