// cProfile: one player's profile. Keeps the player's name, volumes, money, trophy values, the state
// of every level and shop item the player has met and whether a mission was left in progress; lives
// in the script "<file name>.osc" of the user folder, written whole by Save and read back by running
// it with the profile as the current module.
#pragma once

#include <cstdint>

#include "base/cSearchable.h"
#include "base/cSearchableArray.h"
#include "engine/cModule.h"

class cProfile : public cModule {
public:
    // Level states: 0 locked, 1 unlocked, 2 completed, 3 completed at expert level.
    class cLevelState : public cSearchable {
    public:
        int32_t state = 0;
    };
    // Item states: 0 locked (not offered), 1 replaced, 2 can be bought, 3 owned.
    class cItemState : public cSearchable {
    public:
        int32_t state = 0;
    };

    // What a profile reads of the game: its levels (modules with a text property "Type" and a list
    // of prerequisite level names) and its item prototypes (modules with the number properties
    // "Locked" and "Price"). The game provides it; without one there are no levels and no items.
    class cGameLists {
    public:
        virtual ~cGameLists() = default;
        virtual int GetLevelCount() const = 0;
        virtual cModule* GetLevel(int index) const = 0;
        virtual int GetPrerequisiteCount(int level) const = 0;
        virtual cString GetPrerequisite(int level, int index) const = 0;
        virtual int GetItemPrototypeCount() const = 0;
        virtual cModule* GetItemPrototype(int index) const = 0;
    };

    enum {
        CMD_MISSION_IN_PROGRESS = 0,
        CMD_SET_ITEM_STATE = 1,
        CMD_SET_LEVEL_STATE = 2,
    };
    enum {
        PROP_PLAYER_NAME = 0,
        PROP_PLAY_TIME = 1,
        PROP_SFX_VOLUME = 2,
        PROP_MUSIC_VOLUME = 3,
        PROP_CUSTOM_CURSORS = 4,
        PROP_TOTAL_MONEY = 5,
        PROP_TROPHY_VALUE0 = 6,  // TrophyValue0 .. TrophyValue7: ids 6 .. 13
        PROP_LAST_STORED = 13,   // ids up to this one are plain stored values
    };

    // A level's state in the profile.
    enum LevelState { LEVEL_LOCKED = 0, LEVEL_UNLOCKED = 1, LEVEL_COMPLETED = 2, LEVEL_EXPERT = 3 };

    explicit cProfile(const cGameLists* gameLists = nullptr);
    ~cProfile() override;

    int GetLevelState(const cString& levelName);  // creates a locked entry when there is none
    void SetLevelState(const cString& levelName, int state);
    int GetItemState(const cString& itemName);  // creates a locked entry when there is none
    void SetItemState(const cString& itemName, int state);
    // A level at 0 or below becomes 1; returns the state it had when that was above 0, else 0.
    int UnlockLevel(const cString& levelName);

    bool IsMissionInProgress() const { return missionInProgress; }
    // Its file is there but cannot be read whole (empty, cut short, a zero byte, no permission):
    // the profile was not run, is never made current and never saves over the file.
    bool IsUnreadable() const { return unreadable; }
    const cString& GetFileName() const { return fileName; }

    // Sets the flag and replaces the file whole. False, with the file left as it was, when the write
    // failed or the file cannot be read.
    bool Save(bool inProgress);
    void Load(const cString& name);
    void CompleteLevel(const cString& levelName, bool expert);
    void ApplyDefaultUnlocks();
    void Reset();

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;

private:
    cString WriteProfile();  // the file's text as Save writes it
    // Holds each stored value to its range after the file ran (money and trophies 0 .. 2^31 - 1,
    // volumes 0 .. 1), naming each one that was outside.
    void ClampValues();
    // A state line's number held to 0 .. 3 and named when it was outside.
    int ReadState(const cString& name, float value);

    cString fileName;              // without folder and extension; also the module's name
    cSearchableArray levelStates;  // cLevelState*, by name; owned
    cSearchableArray itemStates;   // cItemState*, by name; owned
    bool missionInProgress;        //
    bool unreadable;               // see IsUnreadable
    const cGameLists* gameLists;   // not owned; null: no levels, no items
};
