// ceJar: a honey jar. The mix jar stands by the funnel and takes any nectar; the three order jars
// ride a conveyor of waypoints to the funnel, wait there for five portions of their species, are
// capped and paid, and ride off when dismissed.
#pragma once

#include <cstdint>

#include "base/cRandom.h"
#include "entities/cEntityHandle.h"
#include "scene/cpSphere.h"
#include "scene/cpeSimplePointEmitter.h"

class cAnimatedObject;
class cLevel;
class cProfile;
class cSoundChannel;
class cSprite;

class ceJar : public cpSphere {
public:
    static constexpr const char* TYPE = "JAR";  // the module type
    enum State { STATE_PARKED = 0, STATE_MIX = 1, STATE_CALLED = 2, STATE_STANDING = 3, STATE_LEAVING = 4 };
    enum PropertyId {
        PROP_SAVE_STATE = 26,
        PROP_SAVE_FLOWERINDEX = 27,
        PROP_SAVE_JARINDEX = 28,
        PROP_SAVE_DISCRETELEVEL = 29,
        PROP_SAVE_PERCENTLEVEL = 30,
        PROP_SAVE_HONEYINDICES0 = 31,  // 31-35
        PROP_SAVE_JARSPEED = 36,
        PROP_SAVE_CONVEYORSTARTED = 37,
        PROP_SAVE_CONVEYORSOUNDTIMER = 38,
        PROP_SAVE_MIXJARTIMER = 39,
        PROP_SAVE_CAPPED = 40,
        PROP_SAVE_CURRENTWAYPOINT = 41,
        PROP_SAVE_TARGETWAYPOINT = 42,
    };
    static constexpr int SLOTS = 5;

    ceJar();
    ~ceJar() override;  // stops the conveyor loop, leaves "Jars"

    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // honey, label, cap, sparks; joins "Jars", then "PhysicsEntities"
    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;

    // Builds the glass for the species (-1 the mix jar) and places the jar; the same pair again
    // changes nothing.
    void Setup(int index, int kind);
    void AddHoney(int kind);
    void Complete();  // pays a full jar
    void Empty();
    void Dismiss();
    void Start() { state = STATE_CALLED; }

    int GetState() const { return state; }
    int GetFlowerIndex() const { return flowerKind; }
    int GetHoneyIndex(int portion) const {
        return portion >= 0 && portion < SLOTS ? honeyKinds[portion] : -1;
    }
    bool IsFull() const { return fillLevel >= SLOTS; }
    void SetHovered() { hovered = true; }
    cAnimatedObject* GetGlass() const { return glass; }
    cSprite* GetLabel() const { return label; }
    cBody* GetCurrentWaypoint() const;
    cBody* GetTargetWaypoint() const;
    cSoundChannel* GetLoopChannel() const { return loopChannel; }

    int32_t state;
    int32_t fillLevel;          // portions, 0-5
    int32_t honeyKinds[SLOTS];  // species of each portion; -1 none
    bool hovered;               // set by the world for this frame
    int32_t jarIndex;           // 0-2 the order jars, -1 the mix jar
    int32_t flowerKind;         // the order's species; -1 the mix jar; -2 before the first Setup
    float shownLevel;           // honey height shown
    float speed;                // conveyor speed factor, 0-1
    bool conveyorRunning;       // kept by jar index 2 for its sounds
    float soundLevel;           // conveyor loop volume, 0-1
    float mixTimer;             // seconds the full mix jar has stood capped
    bool capped;                // the lid is on; the jar was paid
    float age;                  // seconds

private:
    // A full jar's worth: a fifth of each portion's species value, and the count of its kinds.
    void HoneyWorth(int& sum, int& variety) const;
    // The mix jar's bonus for its kinds: the bonus spot, the bonus line and the flash; the money.
    int MixBonus(cLevel* level, const cVector& where, int sum, int variety, cString& text) const;
    // The money into the level, the trophy and the statistics, with its pop-up over the jar.
    void Pay(cLevel* level, cProfile* profile, const cVector& where, int money, const cString& text);
    void SetWaypoint(cEntityHandle& slot, cBody* waypoint);
    cBody* FindStartWaypoint(int jarWaypointId) const;
    void ShowLabelForState();
    void StepConveyor(float dt);

    cAnimatedObject* glass;  // owned child; made by Setup
    cAnimatedObject* honey;  // owned child
    cAnimatedObject* cap;    // owned child
    cSprite* label;          // in the model list
    cRandom random;
    cEntityHandle currentWaypoint;
    cEntityHandle targetWaypoint;
    cSoundChannel* loopChannel;  // not owned; jar index 2's conveyor loop
    cpeSimplePointEmitter sparks;
};
