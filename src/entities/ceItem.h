// ceItem: a field item (faucet, bin, funnel, hive, gym, lab, rest, seed box, meter, container),
// described by its item script "Scripts/Items/<name>". It shows its model, a clickable detector
// sphere and the shop's price and upgrade signs, is bought and upgraded in the shop, sends bees to
// train or rest, and keeps its class's parts (bags, packets, water, the meter's dial) up to date.
#pragma once

#include <cstdint>

#include "base/cRandom.h"
#include "base/cString.h"
#include "base/cVector.h"
#include "scene/cpSphere.h"
#include "scene/cpeSimplePointEmitter.h"

struct cPropertyRow;
class cAnimatedObject;
class cGameWorld;
class cLevel;
class cSprite;
class ceAnimated;
class ceBug;
class ceCollectible;
class ceMouseDetectorSphere;

class ceItem : public cpSphere {
public:
    static constexpr const char* TYPE = "ITEM";  // the module type
    enum Command { CMD_SETMATERIAL = 2 };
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
        PROP_SAVE_COMPOSTSTOCK = 41,
        PROP_SAVE_CLOCKTIME = 42,
        PROP_SAVE_BEESCREATED = 43,
        PROP_SAVE_WORKERBEEID = 44,
    };
    // The item classes, told apart once: when "ItemClass" is written.
    enum Kind {
        KIND_OTHER,
        KIND_FAUCET,
        KIND_BIN,
        KIND_FUNNEL,
        KIND_HIVE,
        KIND_GYM,
        KIND_LAB,
        KIND_REST,
        KIND_SEED,
        KIND_METER,
        KIND_CONTAINER,
    };
    static Kind KindOf(const cString& itemClass);
    // The item's state in the player's profile, kept under its item-script name.
    enum ItemState { STATE_NONE = 0, STATE_REPLACED = 1, STATE_OFFERED = 2, STATE_OWNED = 3 };
    static constexpr int SEED_PACKETS = 15;
    static constexpr int METER_FACES = 3;
    static constexpr int COMPOST_BAGS = 3;
    static constexpr int MAX_COMPOST = 3;
    static constexpr float WORK_SECONDS = 10.0f;     // a bee's training or rest
    static constexpr float WORK_CLOSING = 8.0f;      // the work animation closes after this
    static constexpr float SPEEDUP_SECONDS = 45.0f;  // a rested bee's speed-up
    static constexpr float RAISED = -100.0f;         // the signs' out-of-sight height offset
    static constexpr float SIGN_HIDDEN_Z = -60.0f;   // a sign above this local z is hidden

    // The current player's profile as the items read and write it: the item states by item-script
    // name, and the profile module whose "TotalMoney" property holds the money. Whoever owns the
    // current profile installs one; without one the items run as without a profile.
    class cProfileAccess {
    public:
        virtual ~cProfileAccess() = default;
        virtual cModule* GetProfile() = 0;  // null: no current profile
        virtual int GetItemState(const cString& itemName) = 0;
        virtual void SetItemState(const cString& itemName, int state) = 0;
    };
    static void SetProfileAccess(cProfileAccess* access);
    static cProfileAccess* GetProfileAccess();

    // A use effect's sound.
    struct cUseSound {
        const char* name;
        float volume;
        float pitch;
    };
    // The sound of a use effect by class, module name and class level; null for none.
    static const cUseSound* FindUseSound(const cString& itemClass, const cString& moduleName,
                                         float itemLevel);
    static const cUseSound* FindUseSound(Kind itemKind, const cString& moduleName, float itemLevel);

    ceItem();
    ~ceItem() override;  // leaves "Items"

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void RegisterCommands();  // once for the type: the body commands and "SetMaterial"
    // The model, the emitters' particle system "ps_spark" and the group "Items"; an item is no
    // physics entity.
    void Init() override;
    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;

    // Runs the item script "Scripts/Items/<scriptName>" on this item and builds its parts.
    void Build(const cString& itemScriptName);
    const cString& GetScriptName() const { return scriptName; }

    // Shop queries; false or null without a current profile (or world where one is named).
    bool IsOwned();
    bool IsUnlocked();
    bool CanAfford();
    bool IsUpgradeAvailable();
    ceItem* FindUpgradeItem();
    bool CanAffordUpgrade();
    // True when a later member of the upgrade chain is owned; the item just before the owned one
    // becomes replaced. A chain that comes back to an item already walked stops there.
    bool CheckSuperseded();
    bool IsUpgradeTarget();

    // Stock queries.
    int32_t GetSeeds() const { return seeds; }
    void AddSeeds(int32_t n) { seeds += n; }
    int32_t GetCompostStock() const { return compostStock; }
    // The stock within 0 to 3.
    void AddCompost(int32_t n);
    void LimitCompost() {
        if (compostStock < 0) {
            compostStock = 0;
        }
    }
    // Seeds still free for new planting: the box's seeds, plus those on their way, less the planned
    // beds of the species; never more than the box holds.
    int32_t CountFreeSeeds();
    // Compost units still free: the stock, less the beds a bee will bring compost to, plus the bees
    // that carry compost.
    int32_t CountFreeCompost();
    // One seed out of the box as a seed collectible; null when the box is empty or there is no world.
    ceCollectible* TakeSeed();

    // Work.
    void PlayUseEffect();
    void StartWork();  // the assigned bee has arrived
    // The assigned bee while its work has not started (special timer 0), else null.
    ceBug* GetPendingWorkerBee() const { return specTimer == 0.0f ? GetWorkerBee() : nullptr; }
    void ReleasePendingWorkerBee() {
        if (specTimer == 0.0f) {
            workerBee = nullptr;
        }
    }
    // The assigned bee when it is still in the world; null for none or one that is gone.
    ceBug* GetWorkerBee() const;

    cBody* GetRefNode() const { return refNode; }
    void SetRefNode(cBody* node) { refNode = node; }  // Build finds it in the model
    cAnimatedObject* GetItemModel() const { return model; }
    cAnimatedObject* GetCoinSign() const { return coinSign; }
    cAnimatedObject* GetArrowSign() const { return arrowSign; }
    cAnimatedObject* GetSeedPacket(int i) const {
        return i >= 0 && i < SEED_PACKETS ? seedPackets[i] : nullptr;
    }
    cAnimatedObject* GetMeterFinger() const { return meterFinger; }
    cAnimatedObject* GetCompostBag(int i) const {
        return i >= 0 && i < COMPOST_BAGS ? compostBags[i] : nullptr;
    }
    ceMouseDetectorSphere* GetDetector() const { return detector; }
    ceAnimated* GetSpecialObject() const { return specialObject; }
    ceAnimated* GetSpecialProp() const { return specialProp; }
    cSprite* GetDropMarker() const { return dropMarker; }
    const cVector& GetWorkerBasePosition() const { return workerBasePosition; }
    float GetClockTime() const { return clockTime; }
    bool IsBuilt() const { return built; }
    bool AreBeesCreated() const { return beesCreated; }

    Kind GetKind() const { return kind; }

    int32_t seeds;     // Save_Seeds
    float specTimer;   // Save_SpecTimer, seconds of the running bee work; 0 none
    ceBug* workerBee;  // the assigned bee; not owned, checked against the world before use

private:
    static constexpr float FADE = 0.5f;  // seconds of a slow colour fade
    static constexpr uint32_t PROMISED = 0xCF803030u;

    // The world position of a body from its local matrices, whether or not a transform pass has run.
    static cVector WorldPositionOf(const cBody* body);
    // A number property of another module, 0 when it has none.
    static float NumberOf(cModule* module, const char* name, int component = 0);

    // Build steps
    void ClearParts();
    void ApplyProfileState();  // suspension and the profile's offered or owned state
    void BuildDetector(cGameWorld* world);
    void BuildSigns();
    void BuildClassParts(float itemLevel);
    void BuildSpecialObjects(cGameWorld* world);
    void BuildDropMarker();
    // Frame steps
    void ComputeFlags();
    void PlaceSpecialObjects();
    void UpdateBags();
    void UpdatePackets();
    void UpdateMarker(cLevel* level, float modelDt);
    void UpdateWork(float modelDt);
    void UpdateWater(float modelDt);
    void UpdateMeter(cLevel* level, float modelDt);
    void SpinSigns(float modelDt);
    void CreateAtLevelStart(cLevel* level);
    void HandleClicks(cLevel* level);
    void Buy(cLevel* level, bool clicked);
    void Upgrade(cLevel* level, bool clicked);
    void Work(cLevel* level, bool clicked);
    void UpdateShopDisplay(cLevel* level, float modelDt);
    // An owned item's look: red while its upgrade is on offer and too dear, a seed box's by its
    // free seeds.
    void ShowOwned(cLevel* level, bool shop, bool hovered, float money, float modelDt);
    bool IsUpgradeTooDear(float money);  // another item is the upgrade and costs more than the money
    void Hide(float modelDt);
    void FadeStep(float modelDt);
    void UpdatePickability();
    // Helpers
    // Forgets the world entities the item uses (detector, special objects) that are no longer in the
    // world, so that nothing follows a deleted one.
    void CheckWorldParts();
    void AssignWorker(ceBug* bee);
    ceBug* ChooseBee() const;
    void SetupRestBase(const ceBug* bee);
    void PlaySpecialObjects();
    void SuspendSpecialObjects(bool suspended);
    bool WalkSuperseded(cArray<ceItem*>& walked);
    cAnimatedObject* MakePart(cAnimatedObject* existing, const cString& name);
    cVector RefPosition() const;
    cVector SignPlace(bool raised);
    void DriftSign(cAnimatedObject* sign, const cVector& place, float modelDt);
    bool IsShopMode() const;
    bool IsPlayMode() const;
    int GetState();  // the profile state of the item-script name; 0 without a profile
    void SetState(const cString& itemName, int state);
    static cModule* Profile();
    static float Money();
    static void SetMoney(float value);
    static void Sound(const char* name, float volume, float pitch);
    static void CompleteStep(cLevel* level, const char* step);

    static const cPropertyRow PROPERTIES[];  // in registration order

    bool initialised;
    Kind kind;                   // of "ItemClass"
    cString scriptName;          // the key of the item's state in the profile
    cRandom random;              // seeded from the tick count, and again at the end of each build
    float fadeTimer;             // seconds, 0 to 0.5
    cAnimatedObject* model;      // owned child
    cAnimatedObject* coinSign;   // owned child
    cAnimatedObject* arrowSign;  // owned child
    cAnimatedObject* seedPackets[SEED_PACKETS];  // owned children
    cAnimatedObject* meterFaces[METER_FACES];    // owned children
    cAnimatedObject* meterFinger;                // owned child
    cAnimatedObject* compostBags[COMPOST_BAGS];  // owned children
    ceAnimated* specialObject;                   // world entity; not owned
    ceAnimated* specialProp;                     // world entity; not owned
    int32_t compostStock;                        // Save_CompostStock, 0 to 3
    float clockTime;                             // Save_ClockTime, seconds
    bool beesCreated;                            // Save_BeesCreated
    cString workerName;  // the assigned bee's name and creation serial, to find it again
    uint64_t workerSerial;
    cVector workerBasePosition;
    cpeSimplePointEmitter waterFlowEmitter;
    cpeSimplePointEmitter waterStreamEmitter;
    cBody* refNode;  // the model's first node named "ref..."; not owned
    bool built;
    ceMouseDetectorSphere* detector;  // world entity; not owned
    // Name and creation serial of each world entity the item uses: detector, special object, prop.
    cString partNames[3];
    uint64_t partSerials[3];
    cSprite* dropMarker;      // one of the item's models; owned
    float markerBobTimer;     // seconds
    float markerAppearTimer;  // seconds, 0 to 0.5
    // This frame's ownership flags.
    bool owned;
    bool unlocked;
};
