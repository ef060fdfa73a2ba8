// cGame: the application object, the engine root specialised for the game. It builds the world, the
// load screen and the item prototypes at start-up, runs the game states (running, loading) and loads
// worlds on the job thread while the main thread shows the load screen.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/cNamedList.h"
#include "base/cSearchableArray.h"
#include "entities/ceItem.h"
#include "root/cOrbel.h"

class cEditor;
class cGameWorld;
class cLevel;
class cLoadScreen;
class cMenuInterface;
class cProfile;
class ceFlower;

class cGame : public cOrbel {
public:
    enum GameCommand { CMD_LOADWORLD = 0, CMD_LOADWORLDSAVE = 1, CMD_LOADLEVEL = 3, CMD_LASTPROFILE = 4 };
    enum GameJob { JOB_LOADWORLD = 0, JOB_LOADWORLDSAVE = 1 };
    enum State { STATE_NONE = 0, STATE_RUNNING = 1, STATE_LOADING = 3, STATE_QUITTING = 4 };
    static constexpr float FADE_SECONDS = 0.7f;          // each way of a loading transition
    static constexpr float EDITOR_FADE_SECONDS = 0.01f;  // the same while the world is edited
    static constexpr int LOAD_POLL_MS = 10;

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

    void RequestState(int state);
    void UpdateState();  // one step of the state machine, at the start of every frame
    // Off the job thread with queued set: posts the load as a job. Otherwise builds the world now.
    void LoadWorld(const cString& worldName, bool queued, bool fromSave);
    // Loads the level script on this thread, then its world (as a job off the job thread).
    void LoadLevel(const cString& levelName);

    cGameWorld* GetWorld() const { return world; }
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
    int GetCurrentState() const { return currentState.load(); }
    int GetRequestedState() const { return requestedState.load(); }
    bool IsInUpdate() const { return inUpdate.load(); }
    cNamedList<ceItem>& GetItemClasses() { return itemClasses; }
    cSearchableArray& GetLevels() { return levels; }
    cSearchableArray& GetProfiles() { return profiles; }
    cNamedList<ceFlower>& GetFlowerSpecies() { return flowerSpecies; }
    cMenuInterface* GetMenu() const { return menu; }

    // Resumes the current player's saved mission: its level, then its world.
    void LoadSavedGame();

    // ---- Saves, configuration and high scores ----
    enum SaveCommand { CMD_SAVEWORLD = 2, CMD_HIGHSCORE = 5 };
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
    bool SaveGame();
    // Writes "config.osc", then the volumes and the cursor flag into the current profile and saves
    // it. False when either file could not be written.
    bool SaveConfig();
    cString WriteConfig() const;  // the text SaveConfig writes
    // Enters a score; the rank it got (0 .. 4), or 5 when it was not entered.
    int AddHighScore(const cString& key, const cString& player, float score);
    // The current level's original name and the current player's name; 5 without either.
    int AddPlayerHighScore(float score);
    cHighScores* FindHighScores(const cString& key) const;
    cSearchableArray& GetHighScores() { return highScores; }
    int saveConfigCount = 0;  // SaveConfig and SaveGame calls, for the tests of their callers
    int saveGameCount = 0;
    bool IsMenuLevel() const;
    // True while a world load is queued, requested or in force: the job thread then owns the world.
    bool IsWorldLoadPending() const;

private:
    void RegisterSaveCommands();
    bool ExecuteSaveCommand(cCommand* command);  // false when the command is not one of these
    bool SaveLevelFile();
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

    // The world build: the world script (fresh or saved) between ClearWorld and SetupWorld, while
    // the main thread shows the load screen.
    void BuildWorld(const cString& worldName, bool fromSave);
    void LoadItemClasses();
    void CreateMenus();   // the menus with a button per level and per profile
    void LoadProfiles();  // a profile for every "profile?.osc" of the user folder
    void LoadLevels();
    void EnterState(int state);

    cSearchableArray highScores;          // one table per level key; owned
    cSearchableArray levels;              // cLevel, one per level script; owned
    cSearchableArray profiles;            // cProfile, one per profile file; owned
    cNamedList<ceItem> itemClasses;       // one prototype per item script; owned
    cNamedList<ceFlower> flowerSpecies;   // "00" to "07"; owned
    cGameWorld* world;                    // owned; a child module of the game
    cEditor* editor;                      // owned; a child module of the game, made after the world
    cLoadScreen* loadScreen;              // owned
    cMenuInterface* menu;                 // owned; a top-level widget of the interface
    cLevel* currentLevel;                 // owned; null until a level is loaded
    cProfile* currentProfile;             // owned; null until one is chosen
    std::atomic<int> currentState;        // read by the job thread
    std::atomic<int> requestedState;      // written by the job thread
    std::atomic<bool> transitionStarted;  // the fade of the pending change has begun
    std::atomic<bool> inUpdate;           // UpdateApplication runs
    bool worldLayerShown;
    cItemProfileAccess itemProfileAccess;  // the world's layer is in the renderer's list
};
