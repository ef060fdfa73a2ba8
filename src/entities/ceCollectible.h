// ceCollectible: a flying or lying pick-up: seeds, nectar drops, hidden power-ups, weed spores and
// thorns. It flies straight or in an arc to its end point and delivers itself to its target; the
// world marks it hovered and clicked.
#pragma once

#include <cstdint>

#include "base/cRandom.h"
#include "base/cString.h"
#include "base/cVector.h"
#include "entities/cEntityHandle.h"
#include "scene/cpSphere.h"
#include "scene/cpeSimplePointEmitter.h"

class cAnimatedObject;
class cSprite;

class ceCollectible : public cpSphere {
public:
    static constexpr const char* TYPE = "COLLECTIBLE";  // the module type
    enum PropertyId {
        PROP_SAVE_STATE = 26,
        PROP_SAVE_CLASSID = 27,
        PROP_SAVE_SUBINDEX = 28,
        PROP_SAVE_FLYTIME = 29,
        PROP_SAVE_MAXFLYTIME = 30,
        PROP_SAVE_SIZE = 31,
        PROP_SAVE_TARGETSIZE = 32,
        PROP_SAVE_ENDPOSITION = 33,
        PROP_SAVE_STARTPOSITION = 34,
        PROP_SAVE_CLICKABLE = 35,
        PROP_SAVE_TARGETOBJECTID = 36,
        PROP_SAVE_REFERENCEOBJECTID = 37,
        PROP_SAVE_TEXTURE = 38,
    };
    enum ClassId { CLASS_SEED = 0, CLASS_NECTAR = 1, CLASS_POWERUP = 2, CLASS_SPORE = 3, CLASS_THORN = 4 };
    enum FlightState { FLIGHT_NONE = 0, FLIGHT_STRAIGHT = 1, FLIGHT_ARC = 2 };

    ceCollectible();
    ~ceCollectible() override;  // frees the trail's list, leaves "Collectibles"

    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // the three sprites and the trail; joins "Collectibles", then "PhysicsEntities"
    void SetPosition(const cVector& p) override;
    using cpSphere::SetPosition;
    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;

    void SetClassID(int value);
    void SetSubIndex(int value);
    void SetTexture(const cString& name);
    void Launch(const cVector& start, const cVector& end, cBody* target, float flyTime, int flightState);
    // Where a carried collectible is held this frame; moves it there at once while it is not flying.
    void SetEndPosition(const cVector& where);
    void Consume();  // a pest eats it: the red flash and shrinking
    void Highlight();
    void FadeToWhite(float seconds);
    void SetClickable(bool value) {
        clickable = value;
        SetCollides(value);
    }
    bool IsClickable() const { return clickable; }
    void SetHovered() { hovered = true; }
    bool IsHovered() const { return hovered; }
    void SetClicked() { clicked = true; }
    bool TestAndClearClicked() {
        const bool was = clicked;
        clicked = false;
        clicksTaken += was ? 1 : 0;
        return was;
    }
    int GetClicksTaken() const { return clicksTaken; }  // how many clicks it has taken up
    int GetClassID() const { return classId; }
    int GetSubIndex() const { return subIndex; }
    // The seed box a seed came from; not owned.
    cBody* GetReference() const;
    void SetReference(cBody* entity);
    cBody* GetTarget() const;
    cSprite* GetSprite() const { return mainSprite; }
    cSprite* GetGlow() const { return glow; }
    cAnimatedObject* GetThornModel() const { return thorn; }
    // The species colour of the seed look; 0x00FFFFFF outside the species 0-7.
    static uint32_t SpeciesColour(int species);

    int32_t classId;   // 0 seed, 1 nectar, 2 hidden power-up, 3 weed spore, 4 thorn
    int32_t state;     // 0 resting, 1 flying straight, 2 flying in an arc
    int32_t subIndex;  // species (seeds, nectar), 0 cactus / 1 rose (thorns), slot (power-ups); -1 none
    float flyTime;     // seconds flown
    float maxFlyTime;  // seconds of the flight; 0 none
    float size;        // drawn size, world units
    float targetSize;
    cVector endPosition;
    cVector startPosition;
    bool clickable;  // equals the collision flag
    cString texture;
    float twinkleTimer;  // seconds; hidden power-ups
    float age;           // seconds since spawn
    float eatTimer;      // seconds; a pest eats it
    bool hovered;
    bool clicked;
    int clicksTaken = 0;

private:
    void MakeThornModel();
    void LoadThorn(const char* modelName, float scale);
    // What reaching the target does: a thorn strikes its pest, a spore slows its bee, a seed goes
    // back into its box, nectar pours through the funnel into a jar, a pick-up lands in its bed.
    void Deliver(float dt);
    void StrikePest(cBody* to, bool arrived);
    void SlowBee(cBody* to, bool arrived);
    void ReachItem(cBody* to, bool arrived);
    void PourIntoJar();
    // The frame's steps.
    void TintSeed();             // a seed's colours: its species', red while a pest eats it
    void Fly(float dt);          // along the straight or arced flight
    void Grow(float dt);         // the size toward the target size
    void StepPowerUp(float dt);  // the twinkle and the size by depth; dies once shrunk away
    void PulseGlow();
    void ShowOutline();  // a clickable seed's outline, brighter under the pointer
    void SeekBee();
    void HandleClick();
    cString Text(const char* id) const;

    cSprite* mainSprite;     // in the model list
    cSprite* outline;        // in the model list
    cSprite* glow;           // in the model list
    cAnimatedObject* thorn;  // owned child; made when first needed
    cRandom random;
    cEntityHandle target;
    cEntityHandle reference;
    cpeSimplePointEmitter trail;
};
