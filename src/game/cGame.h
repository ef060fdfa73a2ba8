// cGame: the application object, the engine root specialised for the game. It builds the world, the
// load screen, the editor link and the lists of levels, item prototypes, flower species and profiles
// at start-up, runs the game states (running, loading, quitting) with their fades, drives the frame
// of a running level and loads worlds on the job thread while the main thread shows the load screen.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/cNamedList.h"
#include "base/cSearchableArray.h"
#include "entities/ceItem.h"
#include "game/cProfile.h"
#include "root/cOrbel.h"

class cEditor;
class cGameWorld;
class cLevel;
class cLoadScreen;
class cMenuInterface;
class ceFlower;

class cGame : public cOrbel {
public:
    enum GameCommand {
        CMD_LOADWORLD = 0,
        CMD_LOADWORLDSAVE = 1,
        CMD_SAVEWORLD = 2,
        CMD_LOADLEVEL = 3,
        CMD_LASTPROFILE = 4,
        CMD_HIGHSCORE = 5,
        CMD_LOCATE = 20,
        CMD_LOCATEBUTTON = 21,
    };
    enum GameJob { JOB_LOADWORLD = 0, JOB_LOADWORLDSAVE = 1 };
    enum State { STATE_NONE = 0, STATE_RUNNING = 1, STATE_LOADING = 3, STATE_QUITTING = 4 };
    static constexpr float FADE_SECONDS = 0.7f;          // each way of a loading transition
    static constexpr float EDITOR_FADE_SECONDS = 0.01f;  // the same while the world is edited
    static constexpr float QUIT_FADE_SECONDS = 1.0f;     // the black curtain before the end
    static constexpr float START_FADE_SECONDS = 2.0f;    // the black curtain lifting at start-up
    static constexpr int LOAD_POLL_MS = 10;
    static constexpr int SETTLE_MS = 500;  // start-up before its script, and a build before its end

    cGame();
    ~cGame() override;  // shuts the engine down first, so this class's ShutdownApplication runs

    // The game object when the engine root is one; null otherwise.
    static cGame* GetGame();

    void ExecuteCommand(cCommand* command) override;
    void InitApplication() override;
    void ShutdownApplication() override;
    void UpdateApplication(float frameTime) override;
    void RequestQuit() override;
    void RegisterCommands() override;
    void RunJob(cJob* job) override;

    // Either thread. While quitting, any request ends the program at once.
    void RequestState(int state);
    void UpdateState();  // one step of the state machine, at the start of every frame (main thread)
    // Off the job thread with queued set: posts the load as a job. Otherwise builds the world now.
    void LoadWorld(const cString& worldName, bool queued, bool fromSave);
    // Loads the level script on this thread, then its world (as a job off the job thread).
    void LoadLevel(const cString& levelName);
    // Resumes the current profile's saved mission: "<profile>_level", then "<profile>_world". False,
    // with the mission flag cleared and nothing else of the profile changed, when either file is
    // missing or empty or the level names no level of the game or no allowed world.
    bool LoadSavedGame();
    // Finishes a mission save that a kill cut short: a whole "<profile>_level.next" says its world
    // was written before it, and both replace the old pair; a lone "<profile>_world.next" is removed.
    static void RecoverMissionFiles(const cString& profileName);

    cGameWorld* GetWorld() const { return world; }
    cMenuInterface* GetMenu() const { return menu; }
    cEditor* GetEditor() const { return editor; }
    cLoadScreen* GetLoadScreen() const { return loadScreen; }
    cLevel* GetCurrentLevel() const { return currentLevel; }
    void SetCurrentLevel(cLevel* level) { currentLevel = level; }
    cProfile* GetCurrentProfile() const { return currentProfile; }
    void SetCurrentProfile(cProfile* profile) { currentProfile = profile; }
    // Makes the profile of that file name current: a new profile loaded by the name (a missing file
    // gives the default profile, which is saved), its volumes and cursor choice applied, and the
    // configuration saved. A name that is no writable file name is refused.
    void SetProfile(const cString& name);
    int GetCurrentState() const { return currentState.load(std::memory_order_acquire); }
    int GetRequestedState() const { return requestedState.load(std::memory_order_acquire); }
    bool IsInUpdate() const { return inUpdate.load(std::memory_order_acquire); }
    bool IsTransitionStarted() const { return transitionStarted; }
    cSearchableArray& GetHighScores() { return highScores; }
    cNamedList<ceItem>& GetItemClasses() { return itemClasses; }
    cSearchableArray& GetLevels() { return levels; }
    cSearchableArray& GetProfiles() { return profiles; }
    cNamedList<ceFlower>& GetFlowerSpecies() { return flowerSpecies; }

    // ---- Saves, configuration and high scores ----
    static constexpr int HIGHSCORE_RANKS = 5;
    // One high-score table: the key is the level's name; rank 0 is the best (the smallest time).
    class cHighScores : public cSearchable {
    public:
        cHighScores();
        cString players[HIGHSCORE_RANKS];  // "-" while the rank is empty
        float scores[HIGHSCORE_RANKS];     // seconds; 0 while the rank is empty
    };
    // Writes the running world as "Worlds/<name>.osc" of the data folder (a backup of an old file
    // beside it first) or as "<name>.osc" of the user's save folder. False, with nothing changed on
    // disk, when the name is refused, a world load is pending, the file is read-only or a write
    // failed.
    bool SaveWorld(const cString& name, bool toUserFolder);
    // Saves the current profile and, while a mission runs, its level and world. True only when
    // every file of the save is on disk.
    virtual bool SaveGame();
    // Writes "config.osc", then the volumes and the cursor flag into the current profile and saves
    // it. False when either file could not be written.
    virtual bool SaveConfig();
    cString WriteConfig() const;  // the text SaveConfig writes
    // Enters a score; the rank it got (0 .. 4), or 5 when it was not entered.
    int AddHighScore(const cString& key, const cString& player, float score);
    // The current level's original name and the current player's name; 5 without either.
    int AddPlayerHighScore(float score);
    cHighScores* FindHighScores(const cString& key) const;
    // Set by the options page when it asks for a reset: the new menus come back to the main menu
    // without the intro.
    bool menusSkipIntro = false;
    bool IsMenuLevel() const;
    // True while a world load is queued, requested or in force: the job thread then owns the world.
    bool IsWorldLoadPending() const;

private:
    bool ExecuteSaveCommand(cCommand* command);  // false when the command is not one of these
    bool SaveLevelFile(const cString& name);
    bool CheckSavedMission(const cString& profileName);  // names what keeps the mission from resuming
    void CurrentVolumes(float& effects, float& music) const;
    // ---- end of saves ----

private:
    // The items' road to the current profile: item states and the money.
    class cItemProfileAccess : public ceItem::cProfileAccess {
    public:
        explicit cItemProfileAccess(cGame* owner) : game(owner) {}
        cModule* GetProfile() override;
        int GetItemState(const cString& itemName) override;
        void SetItemState(const cString& itemName, int state) override;

    private:
        cGame* game;
    };
    // A level load asked for on the main thread while a world load is on its way: the job thread
    // owns the current level until then, so the load runs on the first running frame after it.
    enum DeferredLoad { DEFER_NONE = 0, DEFER_LEVEL = 1, DEFER_SAVEDGAME = 2 };

    // What the profiles read of the game: the level list with its prerequisites and the item
    // prototypes.
    class cProfileLists : public cProfile::cGameLists {
    public:
        explicit cProfileLists(const cGame* owner) : game(owner) {}
        int GetLevelCount() const override { return game->levels.GetCount(); }
        cModule* GetLevel(int index) const override;
        int GetPrerequisiteCount(int level) const override;
        cString GetPrerequisite(int level, int index) const override;
        int GetItemPrototypeCount() const override { return game->itemClasses.GetCount(); }
        cModule* GetItemPrototype(int index) const override { return game->itemClasses[index]; }

    private:
        const cGame* game;
    };

    // The world build: the world script (fresh or saved) between ClearWorld and SetupWorld, while
    // the main thread shows the load screen.
    void BuildWorld(const cString& worldName, bool fromSave);
    // Waits for the main thread to show the load screen and park the world; false when quitting.
    bool WaitForLoadingScreen();
    void PostWorldJob(const cString& worldName, bool fromSave);
    bool WorldLoadPending() const;
    void LoadItemClasses();
    void CreateMenus();   // the menus with a button per level and per profile
    void LoadProfiles();  // a profile for every "profile?.osc" of the user folder
    void LoadLevels();
    void LoadFlowerSpecies();
    void EnterState(int state);
    void ParkWorld(bool parked);  // the world's layer and interface out of the main thread's frame
    void RunDeferredLoad();

    cSearchableArray highScores;          // one table per level key; owned
    cSearchableArray levels;              // cLevel, one per level script; owned
    cSearchableArray profiles;            // cProfile, one per profile file; owned
    cNamedList<ceItem> itemClasses;       // one prototype per item script; owned
    cNamedList<ceFlower> flowerSpecies;   // "00" to "07"; owned
    cGameWorld* world;                    // owned; a child module of the game
    cMenuInterface* menu;                 // owned; a child widget of the interface layer; null until built
    cLoadScreen* loadScreen;              // owned
    cEditor* editor;                      // owned; a child module of the game, made after the world
    cLevel* currentLevel;                 // owned; null until a level is loaded
    cProfile* currentProfile;             // owned; null until one is chosen
    std::atomic<int> currentState;        // written by the main thread, read by the job thread
    std::atomic<int> requestedState;      // written by either thread
    std::atomic<uint32_t> requestSerial;  // counts requests that changed requestedState
    uint32_t seenSerial;                  // main thread: the last request it started a transition for
    bool transitionStarted;               // main thread: the fade of the pending change has begun
    std::atomic<bool> inUpdate;           // UpdateApplication runs
    float frameBefore = 0.0f;             // seconds; the frame time UpdateApplication had last
    std::atomic<bool> building;           // the job thread is between its wait and its end
    std::atomic<bool> purgePending;       // a build asks the main thread to purge unused materials
    bool worldParked;                     // main thread: the world's layer and interface are out
    int deferredLoad;                     // DeferredLoad
    cString deferredLevel;                // the level name of DEFER_LEVEL
    cItemProfileAccess itemProfileAccess;
    cProfileLists profileLists;
};

// The running game's level, world and current profile, for every part of the game; null without a
// game object or while it has none.
cLevel* RunningLevel();
cGameWorld* CurrentWorld();
cProfile* CurrentProfile();
