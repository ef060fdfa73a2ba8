// ceFlower: a flower bed: empty, planned, growing, blooming, drooping or withered, with its species,
// its needs and the bee that works on it.
#pragma once

#include <cstdint>

#include "engine/cWorker.h"
#include "scene/cpSphere.h"

class ceBug;
class ceCollectible;

class ceFlower : public cpSphere, public cWorker {
public:
    enum State { STATE_EMPTY = 0, STATE_PLANNED = 1, STATE_WITHERED = 6 };
    enum PropertyId { PROP_SAVE_STATE = 45, PROP_SAVE_FLOWERINDEX = 46 };
    static constexpr int WEED = 8;  // the flower index of the weed

    ceFlower();
    ~ceFlower() override;  // leaves "Flowers"

    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // joins "Flowers"; a bed is no physics entity
    cBody* Spawn(const cString& spawnName) override;

    // A planned bed becomes empty; otherwise the assigned bee drops its commands for the bed and the
    // bed forgets it.
    void CancelJob();
    void SetFlowerIndex(int species, bool flag) {
        requestedIndex = species;
        requestFlag = flag;
    }
    void SetInstantIndex(int kind, bool showText) {
        instantIndex = kind;
        instantText = showText;
    }
    bool NeedsWater() const { return needsWater; }
    bool NeedsCompost() const { return needsCompost; }
    // One watering or one compost delivery from a bee.
    void ReceiveWater() { ++waterings; }
    void ReceiveCompost() { ++compostings; }
    bool HasNectar() const { return waitingNectar != nullptr; }
    // The waiting nectar collectible, which the bed forgets; null when none waits.
    ceCollectible* TakeNectar() {
        ceCollectible* taken = waitingNectar;
        waitingNectar = nullptr;
        return taken;
    }
    bool IsBeingRemoved() const { return beingRemoved; }

    int32_t state;         // 0-6
    int32_t flowerIndex;   // 0-8; 8 the weed
    int32_t instantIndex;  // bonus-spot species; -1 none
    int32_t nectar;        // nectar present when not 0
    ceBug* assignedBee;    // not owned
    bool needsWater;
    bool needsCompost;
    ceCollectible* waitingNectar;  // not owned
    int waterings;                 // ReceiveWater calls
    int compostings;               // ReceiveCompost calls
    bool beingRemoved;

    // Arguments of the calls whose behaviour comes later.
    int32_t requestedIndex;
    bool requestFlag;
    bool instantText;
};
