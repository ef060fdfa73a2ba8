// cLevel: a level (mission) of the game. Loaded from its level script or from the level part of a
// saved game, it holds the level's properties, runs its immediate commands while the file is read
// and queues its "Script" lines, which the stepper runs after the world is set up and then frame
// by frame through their waits and the cut-scene skip. Each frame it blends the light, runs the
// showers with their thunder, shows the tutorial arrows, spawns pests, weeds and power-ups, draws and
// times the honey orders and runs the level clock. Saving writes it back as a level script.
#pragma once

#include <cstdint>
#include <span>

#include "base/cArray.h"
#include "base/cSearchableArray.h"
#include "base/cString.h"
#include "base/cTracked.h"
#include "base/cVector.h"
#include "engine/cModule.h"
#include "game/PowerUps.h"

class cBody;
class cCommand;
class cGameInterface;
class cGameWorld;
class cSoundChannel;
class ceItem;
class ceTextHolder;

class cLevel : public cModule {
public:
    enum PropertyId {
        PROP_WORLD = 1,
        PROP_NAMETEXT = 2,
        PROP_DESCRIPTION = 3,
        PROP_MUSIC = 4,
        PROP_ORIGINALNAME = 5,
        PROP_TYPE = 6,
        PROP_MAPX = 7,
        PROP_MAPY = 8,
        PROP_DAYTIME = 9,
        PROP_MONEYGOAL = 10,
        PROP_MONEYEXPERT = 11,
        PROP_SPECIALTASKPARAM = 12,
        PROP_TUTORIALLEVEL = 13,
        PROP_COMPLETION_PLANTING = 14,
        PROP_COMPLETION_WATERING = 15,
        PROP_COMPLETION_HONEY = 16,
        PROP_COMPLETION_POWERUP = 17,
        PROP_LEVELMONEY = 18,
        PROP_ISTIMERSTARTED = 19,
        PROP_SHOWSHOPITEMS = 20,
        PROP_STAT_ALLORDERS = 21,
        PROP_STAT_COMPLETEDORDERS = 22,
        PROP_STAT_ORDERMONEY = 23,
        PROP_STAT_MIXMADE = 24,
        PROP_STAT_MIXMONEY = 25,
        PROP_POWERUPTYPE0 = 26,    // to 28
        PROP_POWERUPFOUND00 = 29,  // to 40: slot s, pick-up i at 29 + 4 s + i
        PROP_SAVE_ORDERBONUS = 41,
        PROP_SAVE_TIMEBONUS = 42,
        PROP_SAVE_THUNDERTIMER = 43,
        PROP_SAVE_RAINTIMER = 44,
        PROP_SAVE_ORDERWAITMIN = 45,
        PROP_SAVE_ORDERWAITMAX = 46,
        PROP_SAVE_ORDERTIMER = 47,
        PROP_SAVE_ORDERTIMEOUT = 48,
        PROP_SAVE_ORDERTIMEOUTMAX = 49,
        PROP_SAVE_SEEDAVAILABLE0 = 50,  // to 57
        PROP_SAVE_POWERUPTIMER = 58,
        PROP_SAVE_PESTTIMER = 59,
        PROP_SAVE_WEEDTIMER = 60,
    };
    enum Command {
        CMD_UNLOCKLEVEL = 0,
        CMD_SCRIPT = 1,
        CMD_ORDERSETUP = 2,
        CMD_WAIT = 3,
        CMD_WAITUNTILMONEY = 4,
        CMD_WAITUNTILINTERACTION = 5,
        CMD_SETORDER = 6,
        CMD_SETORDERWAIT = 7,
        CMD_ADDHINT = 8,
        CMD_REMOVEHINT = 9,
        CMD_SETHINTFREQ = 10,
        CMD_MENUMODE = 11,
        CMD_SETLIGHT = 12,
        CMD_SHOP = 14,
        CMD_ADDSEED = 15,
        CMD_START = 16,
        CMD_MOVIE = 17,
        CMD_WAITFORLOAD = 18,
        CMD_FADE = 19,
        CMD_CAM = 20,
        CMD_CAMT = 21,
        CMD_ACTOR = 22,
        CMD_STARTTIMER = 23,
        CMD_TALK = 24,
        CMD_GUITEXT = 25,
        CMD_CHANGEMUSIC = 26,
        CMD_UNLOCKITEM = 27,
        CMD_INITPOWERUP = 28,
        CMD_AUTOPOWERUP = 29,
        CMD_SPAWNPEST = 30,
        CMD_AUTOSPAWNPESTS = 31,
        CMD_BONUSSPOT = 32,
        CMD_ENDSKIP = 33,
        CMD_SPAWNWEED = 34,
        CMD_AUTOSPAWNWEED = 35,
        CMD_RAIN = 36,
    };
    enum WaitMode {
        WAIT_AFTER_RESET = 0,  // the next update makes it WAIT_NONE
        WAIT_TIME = 1,
        WAIT_MONEY = 2,
        WAIT_INTERACTION = 3,
        WAIT_SHOP = 4,
        WAIT_NONE = 5,
    };
    static constexpr int SEED_KINDS = 8;
    static constexpr int MAX_ORDER_SET = 255;  // higher or negative set indices are refused
    static constexpr float HINT_INTERVAL = 20.0f;

    // One light mood: the directional light, the fog and the ambient colour.
    struct cLightState {
        uint32_t lightColor;    // ARGB
        uint32_t fogColor;      // ARGB
        uint32_t ambientColor;  // ARGB
        float intensity;
        float fogStart, fogEnd;
        float angleX, angleY, angleZ;  // degrees
        cLightState();
        cLightState(uint32_t light, uint32_t fog, uint32_t ambient, float intensity, float fogStart,
                    float fogEnd, float x, float y, float z);
    };
    // One order definition of an order set.
    class cOrder : public cTracked {
    public:
        cOrder();
        int32_t kinds[3];  // flower kind of order jar 0-2; -1 that jar is not used
        float time;        // seconds
        float weight;
        int32_t orderBonus;  // money
        int32_t timeBonus;   // money, scaled by the time left
    };
    // The orders of one "OrderSetup" set index with the set's weight.
    class cOrderSet : public cTracked {
    public:
        cOrderSet();
        ~cOrderSet();  // deletes its orders
        cOrderSet(const cOrderSet&) = delete;
        cOrderSet& operator=(const cOrderSet&) = delete;
        float weight;            // percent; 0 until "setorder"
        cArray<cOrder*> orders;  // owned, in "OrderSetup" order
    };

    cLevel();
    ~cLevel() override;

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    // The level's own lines (light, queued lines, waits, prerequisites, hints, orders, spawners),
    // then the module's property lines.
    void WriteScript(cString& out, const cString& indent, bool withChildren) override;

    void Load(const cString& levelName, bool fromSave);
    void Reset();
    // The first run of the queue, once the world is set up.
    void RunScript();
    void Update(float dt);
    void RequestSkip();
    void EndSkip();
    void ApplyLight();

    // Tutorial: the player did what the hint of that id asks for. Dismisses a matching arrow and
    // advances the tutorial progress, with its hint box.
    virtual void CompleteTutorialStep(const cString& hintId);
    // The power-up of the HUD slot (0-2), once all four of its pick-ups were found.
    virtual void UsePowerUp(int slot);
    // A pest of the kind (0 bumblebee, 1 runner, 2 caterpillar) at one of its start waypoints,
    // within the limits on live pests; 1 when one was spawned, else 0.
    int SpawnPest(int kind);
    // The weed in up to count empty beds.
    void SpawnWeed(int count);
    // The power-up type (0-5) in the lowest empty slot, its four pick-ups hidden on the field.
    void InitPowerUp(int powerUpType);
    // Three rescue seeds from the sky, while more than two seconds are left.
    virtual void DropSeeds();
    // The seed kind a drop or a bonus spot gets: a random available kind, else 1.
    int PickSeedKind();
    // Marks a bonus spot of the kind on a random empty or withered bed (else on any bed) that has
    // none; false when every bed has one.
    bool PlaceBonusSpot(int kind, bool showText);
    // The world deletes the entity: the level forgets it if it is the current arrow.
    void ForgetEntity(const cBody* entity);
    // The tutorial arrow showing fades out and is let go.
    void DismissHintArrow();

    // Accessors
    const cString& GetName() const { return levelName; }  // the level's file name, not the module's
    cString GetWorldName() { return GetStringProperty("World"); }
    bool IsMenuMode() const { return menuMode; }
    bool IsSkipLocked() const { return skipLock; }
    // The level's script could not be read whole (empty, cut short, a zero byte, missing): it is
    // named at loading and cannot be played.
    bool IsUnreadable() const { return unreadable; }
    void ClearSkipLock() { skipLock = false; }
    bool IsFromSave() const { return loadedFromSave; }
    bool IsScriptBusy() const { return queue.GetCount() > 0 || waitMode == WAIT_TIME; }
    int GetOrderBonus() const { return orderBonus; }
    float GetOrderTimeOut() const { return orderTimeOut; }
    float GetOrderTimeOutMax() const { return orderTimeOutMax; }
    bool IsRaining() const { return rainTimer > 1.0f && rainTimer < 14.0f; }
    int GetTimeBonus() const;
    // The light as it is now: the blend without the shower.
    cLightState GetBlendedLight() const;
    int GetQueuedLineCount() const { return queue.GetCount(); }
    int GetPrerequisiteCount() const { return prerequisites.GetCount(); }
    const cString& GetPrerequisite(int index) const { return *prerequisites[index]; }
    cSearchableArray& GetHints() { return hints; }
    int GetOrderSetCount() const { return orderSets.GetCount(); }
    cOrderSet* GetOrderSet(int index) const { return orderSets[index]; }
    cSoundChannel* GetRainChannel() const { return rainChannel; }

    cString levelName;  // file name without folder and extension
    uint32_t seed;      // the level's random word
    cLightState startLight, targetLight, rainLight;
    float blendClock, blendDuration;  // seconds; duration 0: no blend runs
    float skipClock;                  // seconds; 0 while no cut-scene is skipped
    float hintInterval;               // seconds
    float waitValue;                  // seconds of a time wait, or the money of a money wait
    bool menuMode;
    bool skipLock;  // set by "start": no cut-scene skip; the world places the camera
    bool loadedFromSave;
    bool unreadable = false;        // see IsUnreadable
    bool running;                   // ends the first run of the queue
    bool timerStarted;              // IsTimerStarted
    float levelClock;               // DayTime; seconds
    int32_t waitMode;               // WaitMode
    int32_t orderBonus, timeBonus;  // of the running order; money
    float thunderTimer, rainTimer;  // seconds; rain 0: dry
    float orderWaitMin, orderWaitMax, orderTimer, orderTimeOut, orderTimeOutMax;  // seconds
    bool seedAvailable[SEED_KINDS];
    float powerUpTimer, pestTimer, weedTimer;  // seconds
    float autoPowerUp[8];                      // minimum, maximum interval, the six type weights
    float autoPests[5];                        // minimum, maximum interval, the three kind weights
    float autoWeed[3];                         // minimum, maximum interval, count
    ceTextHolder* hintArrow;                   // the current tutorial arrow; not owned; null none
    cString hintArrowId;
    float tutorialCooldown;  // seconds until the next tutorial check

private:
    static constexpr const char* RAIN_SYSTEM = "ps_rainobject0";
    // The gradient of the level's big screen texts: the order to make, the power-ups.
    static constexpr uint32_t BANNER_TOP = 0xCFFFFFC0u;
    static constexpr uint32_t BANNER_BOTTOM = 0xFFFFE080u;

    static cGameInterface* Hud();
    // Where an item shows its texts: its display part (the model's ref node), else the item itself.
    static cVector DisplayPoint(const ceItem* item);
    // Half the interface width, in whole units as the layout halves it.
    static int HalfGuiWidth();
    static cString LangText(const cString& id);  // the language's text, else the id
    static float Number(const cCommand* command, int index);
    static int32_t Integer(const cCommand* command, int index);
    static const cString& Text(const cCommand* command, int index);
    static uint32_t Hex(const cCommand* command, int index);

    float Random();  // [0, 1) from the level's word
    float RandomRange(float low, float high) { return low + (high - low) * Random(); }
    float Prop(const char* propertyName) { return GetProperty(propertyName); }
    void SetProp(const char* propertyName, float value) { SetProperty(propertyName, 0, value); }
    bool IsChallenge() { return GetStringProperty("Type") == "challenge"; }
    bool IsSkipping() const { return skipClock != 0.0f; }
    void EndSkipIfSkipping() {
        if (IsSkipping()) {
            EndSkip();
        }
    }
    // Takes the first queued line off the queue; false when it is empty.
    bool PopLine(cString& line);
    void ClearLists();

    // A command the scripts may give: its id, its template (the name and the default arguments)
    // and the method that runs it.
    struct cCommandRow {
        int id;
        const char* templ;
        void (cLevel::*run)(const cCommand* command);
    };
    static std::span<const cCommandRow> Commands();
    void RegisterCommands();
    // The commands, one method each.
    void CmdUnlockLevel(const cCommand* command);
    void CmdScript(const cCommand* command);
    void CmdOrderSetup(const cCommand* command);
    void CmdWait(const cCommand* command);
    void CmdWaitUntilMoney(const cCommand* command);
    void CmdWaitUntilInteraction(const cCommand* command);
    void CmdSetOrder(const cCommand* command);
    void CmdSetOrderWait(const cCommand* command);
    void CmdAddHint(const cCommand* command);
    void CmdRemoveHint(const cCommand* command);
    void CmdSetHintFreq(const cCommand* command);
    void CmdMenuMode(const cCommand* command);
    void CmdShop(const cCommand* command);
    void CmdAddSeed(const cCommand* command);
    void CmdStart(const cCommand* command);
    void CmdMovie(const cCommand* command);
    void CmdWaitForLoad(const cCommand* command);
    void CmdFade(const cCommand* command);
    void CmdCam(const cCommand* command);
    void CmdCamT(const cCommand* command);
    void CmdStartTimer(const cCommand* command);
    void CmdTalk(const cCommand* command);
    void CmdGuiText(const cCommand* command);
    void CmdChangeMusic(const cCommand* command);
    void CmdUnlockItem(const cCommand* command);
    void CmdInitPowerUp(const cCommand* command);
    void CmdAutoPowerUp(const cCommand* command);
    void CmdSpawnPest(const cCommand* command);
    void CmdAutoSpawnPests(const cCommand* command);
    void CmdBonusSpot(const cCommand* command);
    void CmdEndSkip(const cCommand* command);
    void CmdSpawnWeed(const cCommand* command);
    void CmdAutoSpawnWeed(const cCommand* command);
    void CmdRain(const cCommand* command);
    void SetLight(const cCommand* command);
    void Movie(bool on);
    void Camera(const cCommand* command, bool lookAt);
    void Actor(const cCommand* command);
    void GuiText(const cCommand* command);
    void AddOrder(int set, const cOrder& order);
    bool CheckSetIndex(int set, const char* what) const;

    // Tutorial arrows and boxes
    void UpdateTutorial(float dt);
    void FindMainTutorialArrow();
    void FindOtherTutorialArrow(int tutorialLevel, bool shop);
    void TutorialBoxes();
    // A hint arrow over the point, kept as the current arrow; with a box id, the box shows it.
    void ShowArrow(const char* id, const cVector& point, float size, const char* boxId = nullptr,
                   int boxStyle = 0);
    void Box(int style, const char* textId);

    // Pests, seeds, weeds and power-ups
    void UpdateSpawners(float dt);
    // One spawner's timer: true in the frame it runs out.
    bool SpawnerDue(float& timer, float minimum, float maximum, float dt);
    // A type drawn by the weights; -1 when no weight is positive.
    int DrawWeighted(const float* weights, int count);
    int RandomIndex(int count);  // [0, count); draws only when there is more than one
    void DropSeed();             // one rescue seed, thrown toward the nearest seed place
    void AddSeeds(int kind, int count);
    void BonusSpots(int count, bool showText, int kind);
    void OrderBonusSpots();
    void PowerUpText(const cString& text, float y);
    void AddTrophyMoney(float amount);  // the current profile's TrophyValue3

    void UpdateWeather(float dt);
    void Thunder(float dt);
    void UpdateOrders(float dt);
    void NewOrder();
    void RunOrder(float dt);
    void UpdateClock(float dt);
    void StepScript(float dt);

    // A "TEXTHOLDER" named "Text" showing the text; null without a world.
    ceTextHolder* ShowText(bool inWorld, int style, float hold, float fade, const cVector& where,
                           const cString& text, float size, uint32_t top, uint32_t bottom,
                           const cVector& drift);
    // Where a pop-up text shown at where reads clear of the pop-up texts still showing in the
    // world: under each one near it, so that they stand in a column.
    static cVector FreePlace(const cVector& where);
    // The honey meter's display point; false when the world has no meter item.
    bool MeterPoint(cVector& point) const;
    void FlashExplosionLight(const cVector& where, int form, uint32_t colour, float intensity, float reach,
                             float seconds);
    static void PlaySound(const char* name, float volume, float pitch);

    cArray<cOrderSet*> orderSets;    // owned, by set index
    cArray<cString*> queue;          // owned, the queued "Script" lines in order
    cSearchableArray hints;          // owned records named by hint id
    cArray<cString*> prerequisites;  // owned, "UnlockLevel" names in order
    cSoundChannel* rainChannel;      // the sound manager's; null while none is held
    bool runningQueue;               // a queued line is being run
};
