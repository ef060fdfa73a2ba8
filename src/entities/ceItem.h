// ceItem: a field item (faucet, bin, funnel, hive, gym, lab, rest, seed box, meter, container),
// described by its item script "Scripts/Items/<name>".
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "scene/cpSphere.h"

class ceBug;

class ceItem : public cpSphere {
public:
    enum PropertyId {
        PROP_ITEMCLASS = 26,
        PROP_ITEMLEVEL = 27,
        PROP_NAMETEXT = 28,
        PROP_WORLDID = 29,
        PROP_LOCKED = 30,
        PROP_MODEL = 31,
        PROP_CLICKANIM = 32,
        PROP_SPECANIM = 33,
        PROP_PRICE = 34,
        PROP_UPGRADE = 35,
        PROP_REFOFFSET = 36,
        PROP_REFSIZE = 37,
        PROP_COINOFFSET = 38,
        PROP_SAVE_SPECTIMER = 39,
        PROP_SAVE_SEEDS = 40,
        PROP_SAVE_CLOCKTIME = 42,
        PROP_SAVE_BEESCREATED = 43,
        PROP_SAVE_WORKERBEEID = 44,
    };

    ceItem();
    ~ceItem() override;  // leaves "Items"

    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // joins "Items"; an item is no physics entity
    cBody* Spawn(const cString& spawnName) override;

    // Runs the item script "Scripts/Items/<scriptName>" on this item.
    void Build(const cString& itemScriptName);
    const cString& GetScriptName() const { return scriptName; }

    // Shop state.
    bool IsOwned() const { return owned; }
    bool IsUnlocked() const { return unlocked; }
    bool CanAfford() const { return affordable; }
    bool CheckSuperseded() const { return superseded; }
    bool IsUpgradeAvailable() const { return upgradeAvailable; }
    bool CanAffordUpgrade() const { return upgradeAffordable; }

    // The assigned bee while its work has not started (special timer 0), else null.
    ceBug* GetPendingWorkerBee() const { return specTimer == 0.0f ? workerBee : nullptr; }
    void ReleasePendingWorkerBee() {
        if (specTimer == 0.0f) {
            workerBee = nullptr;
        }
    }

    // Kept for the item work that follows them.
    int CountFreeCompost() const { return compostStock; }
    cBody* GetRefNode() const { return refNode; }
    void PlayUseEffect() { ++useEffects; }

    int32_t seeds;         // Save_Seeds
    int32_t compostStock;  // a bin's compost, 0-3
    cBody* refNode;        // where deliveries aim; not owned
    int useEffects;        // PlayUseEffect calls
    float specTimer;       // Save_SpecTimer, seconds of the running bee work
    bool beesCreated;      // Save_BeesCreated
    ceBug* workerBee;      // not owned
    cBody* displayPart;    // places arrows and texts; not owned
    bool owned, unlocked, affordable, superseded, upgradeAvailable, upgradeAffordable;

private:
    cString scriptName;
};
