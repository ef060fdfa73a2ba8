// cGame: the game's start-up, shutdown, states with their fades, the frame of a running level, world
// and level loading on the job thread, and the game's commands on top of the engine root.
#include "game/cGame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "editor/cEditor.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFile.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cJob.h"
#include "engine/cJobHandler.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "game/WorldName.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cLoadScreen.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "game/cWorldScript.h"
#include "platform/WallClock.h"
#include "sound/cSoundManager.h"

#include "game/cScriptedClick.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "platform/Clock.h"
#include "platform/EditorLink.h"
#include "platform/Files.h"
#include "platform/MainWindow.h"
#include "platform/MemoryPages.h"
#include "platform/Thread.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "sound/cSoundManager.h"

namespace {

const char* const INIT_SCRIPT = "scripts/init";
const char* const INIT_EDITOR_SCRIPT = "scripts/initeditor";
const char* const ITEM_PATTERN = "Data/Scripts/Items/*.osc";
const char* const LEVEL_PATTERN = "Data/Scripts/Levels/*.osc";
// A mission save writes its files under these names first (see SaveGame).
const char* const NEXT_SUFFIX = ".next";

void RemoveSaveFile(const cString& name) {
    const cString path = cOrbel::SavePath(name);
    if (plat::PathExists(path.GetText())) {
        plat::DeleteFile(path.GetText());
    }
}

// The world, then the level: the level's ".next" file goes last, so while it is there the world's
// replacement is still to be done or done already.
bool CommitMissionFiles(const cString& profileName) {
    const cString world = cOrbel::SavePath(profileName + "_world" + NEXT_SUFFIX);
    if (plat::PathExists(world.GetText()) &&
        !plat::ReplaceFile(world.GetText(), cOrbel::SavePath(profileName + "_world").GetText())) {
        return false;
    }
    return plat::ReplaceFile(cOrbel::SavePath(profileName + "_level" + NEXT_SUFFIX).GetText(),
                             cOrbel::SavePath(profileName + "_level").GetText());
}
constexpr int FLOWER_SPECIES = 8;
constexpr float QUIT_FADE_SPEED = 1.0f / cGame::QUIT_FADE_SECONDS;

// The file name without its last four characters (".osc"); empty when there is nothing left.
cString StripExtension(const std::string& file) {
    return file.size() > 4 ? cString(file.c_str(), static_cast<int>(file.size()) - 4) : cString();
}

}  // namespace

cGame::cGame()
    : world(nullptr), menu(nullptr), loadScreen(nullptr), editor(nullptr), currentLevel(nullptr),
      currentProfile(nullptr), currentState(STATE_NONE), requestedState(STATE_NONE), requestSerial(0),
      seenSerial(0), transitionStarted(false), inUpdate(false), building(false), purgePending(false),
      worldParked(false), deferredLoad(DEFER_NONE), itemProfileAccess(this), profileLists(this) {
    SetName(cString("Game"));
    type = "GAME";
    applicationName = "Quillimet";
}

cGame::~cGame() {
    Shutdown();
    highScores.Clear();
    levels.Clear();
    profiles.Clear();
    itemClasses.Clear();
    flowerSpecies.Clear();
}

cGame* cGame::GetGame() {
    return dynamic_cast<cGame*>(gEngine);
}

cLevel* RunningLevel() {
    cGame* game = cGame::GetGame();
    return game ? game->GetCurrentLevel() : nullptr;
}

cGameWorld* CurrentWorld() {
    cGame* game = cGame::GetGame();
    return game ? game->GetWorld() : nullptr;
}

cProfile* CurrentProfile() {
    cGame* game = cGame::GetGame();
    return game ? game->GetCurrentProfile() : nullptr;
}

// ---- Commands ----------------------------------------------------------------------------------

void cGame::RegisterCommands() {
    cOrbel::RegisterCommands();
    if (gInterpreter) {
        gInterpreter->AddCommand(this, CMD_LOADWORLD, "LoadWorld default");
        gInterpreter->AddCommand(this, CMD_LOADWORLDSAVE, "LoadWorldSave default");
        gInterpreter->AddCommand(this, CMD_SAVEWORLD, "SaveWorld default");
        gInterpreter->AddCommand(this, CMD_LOADLEVEL, "LoadLevel default");
        gInterpreter->AddCommand(this, CMD_LASTPROFILE, "LastProfile null");
        gInterpreter->AddCommand(this, CMD_HIGHSCORE, "HighScore null null 0");
        gInterpreter->AddCommand(this, CMD_LOCATE, "locate entity");
        gInterpreter->AddCommand(this, CMD_LOCATEBUTTON, "locatebutton label");
    }
}

void cGame::ExecuteCommand(cCommand* command) {
    const cString first = command->GetArgumentCount() > 0 ? command->GetArgument(0)->GetText() : cString();
    switch (command->GetId()) {
        case CMD_LOADWORLD:
        case CMD_LOADWORLDSAVE:
            LoadWorld(first, true, command->GetId() == CMD_LOADWORLDSAVE);
            return;
        case CMD_LOADLEVEL:
            LoadLevel(first);
            if (menu) {
                menu->LevelLoadedByCommand();
            }
            return;
        case CMD_LASTPROFILE: {
            // Only a profile whose file is still there: a gone one leaves the game without one.
            const cString path = ProfilePath(first);
            if (first.GetLength() > 0 && plat::FileExists(path.GetText())) {
                SetProfile(first);
            }
            return;
        }
        case CMD_QUIT:
            RequestState(STATE_QUITTING);
            return;
        case CMD_LOCATE:
            // Where a player sees the entity, for tests that drive a real window.
            if (world && currentState.load() == STATE_RUNNING) {
                Log(cString(cScriptedClick::Describe(*world, first).c_str()), LOG_PROGRESS);
            }
            return;
        case CMD_LOCATEBUTTON:
            Log(cString(cScriptedClick::DescribeButton(first).c_str()), LOG_PROGRESS);
            return;
        default:
            if (!ExecuteSaveCommand(command)) {
                cOrbel::ExecuteCommand(command);
            }
    }
}

cModule* cGame::cItemProfileAccess::GetProfile() {
    return game->currentProfile;
}

int cGame::cItemProfileAccess::GetItemState(const cString& itemName) {
    return game->currentProfile ? game->currentProfile->GetItemState(itemName) : 0;
}

void cGame::cItemProfileAccess::SetItemState(const cString& itemName, int state) {
    if (game->currentProfile) {
        game->currentProfile->SetItemState(itemName, state);
    }
}

cModule* cGame::cProfileLists::GetLevel(int index) const {
    return dynamic_cast<cLevel*>(game->levels[index]);
}

int cGame::cProfileLists::GetPrerequisiteCount(int level) const {
    const cLevel* entry = dynamic_cast<const cLevel*>(game->levels[level]);
    return entry ? entry->GetPrerequisiteCount() : 0;
}

cString cGame::cProfileLists::GetPrerequisite(int level, int index) const {
    const cLevel* entry = dynamic_cast<const cLevel*>(game->levels[level]);
    return entry ? entry->GetPrerequisite(index) : cString();
}

// ---- Start-up and shutdown ---------------------------------------------------------------------

void cGame::InitApplication() {
    ceItem::SetProfileAccess(&itemProfileAccess);
    loadScreen = NEW cLoadScreen();
    loadScreen->Create();
    if (interface && interface->GetTopFader()) {
        cFader* curtain = interface->GetTopFader();
        curtain->SetColor(0xFF000000u);
        curtain->FadeOut(START_FADE_SECONDS);
    }
    world = NEW cGameWorld();
    AddChild(world);
    // On the main thread, before any load: the job thread never changes the renderer's layers.
    world->RegisterEntityClasses();
    cScriptedClick::Install();
    // The menus (and with the editor's window their empty page) come with their own class.
    const bool editorRunning = plat::IsEditorRunning();
    editor = NEW cEditor();
    editor->SetWorld(world);  // refreshes the editor's tree
    AddChild(editor);
    if (interface) {
        interface->SortWidgets();
    }
    LoadLevels();
    LoadItemClasses();
    LoadFlowerSpecies();
    LoadProfiles();
    CreateMenus();
    plat::Sleep(SETTLE_MS);

    if (!gFileSystem || !gInterpreter) {
        return;
    }
    // Without its start-up script the game starts as it is, but says which file it missed: a
    // missing Data folder otherwise leaves a headless run idling with no sign why.
    const cString script = editorRunning ? INIT_EDITOR_SCRIPT : INIT_SCRIPT;
    cFS_File* file = gFileSystem->Open((script + ".osc").GetText());
    const bool exists = file->Exists();
    const cString path = file->GetFullPath();
    gFileSystem->Close(file);
    if (exists) {
        gInterpreter->RunFile(script, nullptr);
    } else {
        Log("Cannot read start-up script '" + path + "'.", LOG_MISSING);
    }
}

void cGame::LoadLevels() {
    for (const std::string& file : plat::FindFiles(LEVEL_PATTERN)) {
        const cString name = StripExtension(file);
        if (name.GetLength() == 0) {
            continue;
        }
        cLevel* level = NEW cLevel();
        level->Load(name, false);
        level->SetName(name);
        levels.Add(level);
    }
}

void cGame::LoadItemClasses() {
    for (const std::string& file : plat::FindFiles(ITEM_PATTERN)) {
        const cString name = StripExtension(file);
        if (name.GetLength() == 0) {
            continue;
        }
        ceItem* item = NEW ceItem();
        item->Build(name);
        item->SetName(name);
        itemClasses.Add(item);
    }
}

void cGame::LoadFlowerSpecies() {
    for (int i = 0; i < FLOWER_SPECIES; ++i) {
        ceFlower* species = NEW ceFlower();
        species->SetFlowerIndex(i, false);
        const char digits[3] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), '\0'};
        species->SetName(cString(digits));
        flowerSpecies.Add(species);
    }
}

void cGame::LoadProfiles() {
    // What killed saves left beside the profiles and their saved missions.
    const cString folder = GetUserFolder();
    plat::RemoveOrphanedWrites(folder.GetText(), "profile");
    const cString pattern = ProfilePattern();
    for (const std::string& file : plat::FindFiles(pattern.GetText())) {
        const cString name = StripExtension(file);
        if (name.GetLength() == 0) {
            continue;
        }
        if (!IsWritableWorldName(name)) {
            // "profile\.osc" and its kind: no profile can be saved under such a name.
            Log("File '" + folder + "/" + file.c_str() + "' skipped: the name is no profile's.", LOG_MISSING);
            continue;
        }
        RecoverMissionFiles(name);
        if (profiles.Find(name)) {
            continue;  // read already, as the configuration's last player that could not be read
        }
        cProfile* profile = NEW cProfile(&profileLists);
        profile->Load(name);
        profile->SetName(name);
        // Every file loads; the menus name those beyond the buttons they hold.
        profiles.Add(profile);
    }
}

void cGame::CreateMenus() {
    if (!interface) {
        return;
    }
    menu = NEW cMenuInterface();
    interface->AddWidget(menu);
    interface->SortWidgets();
    for (int i = 0; i < levels.GetCount(); ++i) {
        cLevel* level = static_cast<cLevel*>(levels[i]);
        menu->AddMissionButton(level->GetStringProperty("Type"), level->GetName(), level->GetProperty("MapX"),
                               level->GetProperty("MapY"));
    }
    for (int i = 0; i < profiles.GetCount(); ++i) {
        menu->AddProfileButton(static_cast<cProfile*>(profiles[i]));
    }
    if (profiles.GetCount() < cMenuInterface::MAX_PROFILES) {
        menu->AddProfileButton(nullptr);
    }
    // A Data folder without the first menu level is not the whole game (a test or tool set): the
    // menus have no background to run on and stay hidden. With the editor they stand aside.
    const bool skipIntro = menusSkipIntro;
    menusSkipIntro = false;
    if (!levels.Find(cString("mainmenu_01"))) {
        Log(cString("No level 'mainmenu_01': the menus stay hidden."), LOG_PROGRESS);
        menu->stateTimer = 0.0f;
        menu->SetVisible(false);
    } else if (IsEditorRunning()) {
        menu->SetState(cMenuInterface::STATE_BLANK);
        menu->SetVisible(false);
    } else if (skipIntro) {
        menu->SkipIntro();
    }
}

void cGame::ShutdownApplication() {
    if (menu) {
        if (interface) {
            interface->RemoveWidget(menu);
        }
        delete menu;
        menu = nullptr;
    }
    if (ceItem::GetProfileAccess() == &itemProfileAccess) {
        ceItem::SetProfileAccess(nullptr);
    }
    delete currentLevel;
    currentLevel = nullptr;
    delete currentProfile;
    currentProfile = nullptr;
    highScores.DeleteAll();
    levels.DeleteAll();
    profiles.DeleteAll();
    for (int i = 0; i < itemClasses.GetCount(); ++i) {
        delete itemClasses[i];
    }
    itemClasses.RemoveAll();
    for (int i = 0; i < flowerSpecies.GetCount(); ++i) {
        delete flowerSpecies[i];
    }
    flowerSpecies.RemoveAll();
    cScriptedClick::Uninstall();
    if (editor) {
        RemoveChild(editor);
        delete editor;
        editor = nullptr;
    }
    if (world) {
        ParkWorld(false);
        world->Shutdown();
        RemoveChild(world);
        delete world;
        world = nullptr;
    }
    worldParked = false;
    delete loadScreen;
    loadScreen = nullptr;
    plat::HoldTestTiming(false);
    currentState.store(STATE_NONE, std::memory_order_release);
    requestedState.store(STATE_NONE, std::memory_order_release);
    transitionStarted = false;
    seenSerial = requestSerial.load();
    deferredLoad = DEFER_NONE;
}

void cGame::RequestQuit() {
    if (menu) {
        menu->SaveOnQuit();
    }
    RequestState(STATE_QUITTING);
}

// ---- States ------------------------------------------------------------------------------------

void cGame::RequestState(int state) {
    if (requestedState.load(std::memory_order_acquire) == STATE_QUITTING) {
        quit = true;
        return;
    }
    // The transition itself is the main thread's: it starts afresh when it sees a new serial.
    if (requestedState.exchange(state, std::memory_order_acq_rel) != state) {
        requestSerial.fetch_add(1, std::memory_order_release);
    }
}

void cGame::ParkWorld(bool parked) {
    if (parked == worldParked || !world) {
        return;
    }
    cLayer* worldLayer = world->GetLayer();
    if (parked) {
        if (worldLayer && renderer) {
            renderer->RemoveLayer(worldLayer);
        }
        if (interface) {
            interface->ParkWidget(world->GetGameInterface());
        }
    } else {
        if (worldLayer && renderer) {
            renderer->AddLayer(worldLayer);
            renderer->SortLayers();
        }
        if (interface) {
            interface->UnparkWidget();
        }
    }
    worldParked = parked;
}

void cGame::EnterState(int state) {
    if (state == STATE_LOADING) {
        if (loadScreen) {
            loadScreen->Show();
            loadScreen->SetVisible(true);
        }
        // From here on until the build asks for state 1 the world is the job thread's.
        ParkWorld(true);
        plat::HoldTestTiming(true);
    } else if (state == STATE_RUNNING) {
        if (loadScreen) {
            loadScreen->SetVisible(false);
        }
        if (purgePending.exchange(false) && renderer && renderer->GetResourceManager()) {
            renderer->GetResourceManager()->DestroyUnusedMaterials();
        }
        plat::ReturnFreeHeapPages();  // what the load used and freed
        ParkWorld(false);
        plat::HoldTestTiming(false);
    } else if (state == STATE_QUITTING) {
        plat::HoldTestTiming(false);
    }
    currentState.store(state, std::memory_order_release);  // the build's go-ahead for state 3
}

void cGame::UpdateState() {
    const uint32_t serial = requestSerial.load(std::memory_order_acquire);
    const bool restarted = serial != seenSerial;
    if (restarted) {
        seenSerial = serial;
    }
    const int requested = requestedState.load(std::memory_order_acquire);
    const int current = currentState.load(std::memory_order_relaxed);
    if (current == requested) {
        // Asked back to the state in force halfway through a fade: the curtain lifts again.
        if (restarted && transitionStarted && current != STATE_QUITTING && interface &&
            interface->GetMiddleFader()->GetState() == cFader::STATE_FADING_IN) {
            interface->GetMiddleFader()->FadeOut(world && world->IsEditorMode() ? EDITOR_FADE_SECONDS
                                                                                : FADE_SECONDS);
        }
        transitionStarted = false;
        return;
    }
    if (restarted) {
        transitionStarted = false;
    }
    if (requested == STATE_QUITTING) {
        cFader* curtain = interface ? interface->GetTopFader() : nullptr;
        if (!transitionStarted) {
            if (curtain) {
                curtain->SetColor(0xFF000000u);
                curtain->FadeIn(1.0f / QUIT_FADE_SPEED);
            }
            transitionStarted = true;
            return;
        }
        if (curtain && curtain->GetState() == cFader::STATE_FADING_IN) {
            return;
        }
        transitionStarted = false;
        EnterState(STATE_QUITTING);
        quit = true;
        return;
    }
    if (requested != STATE_LOADING && requested != STATE_RUNNING) {
        return;
    }
    // The world stays the job thread's until its build is over, whoever asks for the running state.
    if (requested == STATE_RUNNING && building.load(std::memory_order_acquire)) {
        return;
    }
    const float seconds = world && world->IsEditorMode() ? EDITOR_FADE_SECONDS : FADE_SECONDS;
    cFader* fader = interface ? interface->GetMiddleFader() : nullptr;
    if (!transitionStarted) {
        if (fader) {
            fader->SetColor(0xFFFFFFFFu);
            if (current != STATE_NONE) {
                fader->FadeIn(seconds);
            }
        }
        transitionStarted = true;
        return;
    }
    if (fader && fader->GetState() == cFader::STATE_FADING_IN) {
        return;
    }
    transitionStarted = false;
    if (fader && current != STATE_NONE) {
        fader->FadeOut(seconds);
    }
    EnterState(requested);
}

void cGame::UpdateApplication(float frameTime) {
    inUpdate.store(true, std::memory_order_release);
    UpdateState();
    if (currentState.load(std::memory_order_relaxed) == STATE_RUNNING && world) {
        RunDeferredLoad();
    }
    if (currentState.load(std::memory_order_relaxed) == STATE_RUNNING && world) {
        if (editor) {
            editor->Update(frameTime);
        }
        // The level's rules and clock keep step with the world's simulation, which drops a frame
        // longer than it plays (a stall): such a frame would otherwise take its whole length off
        // the day at once.
        const int parts = cGameWorld::FrameParts(frameTime, GetHeldInterval(), frameBefore);
        frameBefore = frameTime;
        const float part = frameTime / static_cast<float>(parts);
        // Once a load is asked for, the level is the one to come: while the curtain falls over the
        // old world its rules and queued lines wait for its own world.
        const bool levelWaits = requestedState.load(std::memory_order_acquire) == STATE_LOADING;
        for (int i = 0; i < parts; ++i) {
            if (currentLevel && !world->IsPaused() && !levelWaits) {
                currentLevel->Update(part > cGameWorld::LONGEST_FRAME ? 0.0f : part);
            }
            world->Update(part, part);
        }
        world->UpdateTransform(cMatrix(), true);
    }
    const bool menuRuns = menu && currentState.load(std::memory_order_relaxed) == STATE_RUNNING;
    SetStillPicture(menuRuns && menu->IsPictureAtRest(), menuRuns && menu->IsPictureDrifting(),
                    menuRuns ? menu->SecondsToChange(frameTime) : 0.0);
    // What a page hides whole is not drawn: the layers under the interface (the world's, the glow's
    // copy), the glow and the in-game interface under the menus.
    const bool covered = menuRuns && interface && menu->IsWorldCovered();
    if (renderer) {
        renderer->SetCoveredBelow(covered ? interface->GetKey() : 0);
    }
    if (covered && world && world->GetGameInterface()) {
        world->GetGameInterface()->SetBusy(true);  // the world's next update shows it again
    }
    if (loadScreen) {
        loadScreen->SetCovered(covered);
    }
    inUpdate.store(false, std::memory_order_release);
}

// ---- World loading -----------------------------------------------------------------------------

bool cGame::WorldLoadPending() const {
    return GetPendingJobs() > 0 || building.load(std::memory_order_acquire);
}

void cGame::PostWorldJob(const cString& worldName, bool fromSave) {
    jobHandler->AddJob(this, fromSave ? JOB_LOADWORLDSAVE : JOB_LOADWORLD,
                       cString(fromSave ? "LoadWorldSave " : "LoadWorld ") + worldName);
    // The frames stop reaching the world from now on, not from when the job starts.
    RequestState(STATE_LOADING);
}

void cGame::LoadWorld(const cString& worldName, bool queued, bool fromSave) {
    if (!IsWorldName(worldName)) {
        Log("Cannot load world '" + worldName +
                "'. A world name is one word without quotes, commas, slashes or '..'.",
            LOG_MISSING);
        return;
    }
    if (!jobHandler) {
        Log("Cannot load world '" + worldName + "'. No job thread.", LOG_REFUSED);
        return;
    }
    if (!jobHandler->IsJobThread()) {
        if (queued) {
            PostWorldJob(worldName, fromSave);
        } else {
            // The build waits for the main thread to show the load screen: it cannot run on it.
            Log("Cannot load world '" + worldName + "' on the main thread.", LOG_REFUSED);
        }
        return;
    }
    BuildWorld(worldName, fromSave);
}

void cGame::LoadLevel(const cString& levelName) {
    if (jobHandler && !jobHandler->IsJobThread() && WorldLoadPending()) {
        // The level is the job thread's until its build is over: the last such request runs then.
        deferredLoad = DEFER_LEVEL;
        deferredLevel = levelName;
        return;
    }
    if (!jobHandler || !jobHandler->IsJobThread()) {
        deferredLoad = DEFER_NONE;  // this request is newer than any that waits
    }
    if (currentLevel) {
        currentLevel->Reset();
    } else {
        currentLevel = NEW cLevel();
    }
    currentLevel->Load(levelName, false);
    LoadWorld(currentLevel->GetWorldName(), true, false);
}

bool cGame::LoadSavedGame() {
    if (!currentProfile) {
        return false;
    }
    const cString profileName = currentProfile->GetFileName();
    if (gFileSystem && !CheckSavedMission(profileName)) {
        Log(cString("Cannot resume the mission. It is offered afresh."), LOG_MISSING);
        currentProfile->Save(false);
        return false;
    }
    if (jobHandler && !jobHandler->IsJobThread() && WorldLoadPending()) {
        deferredLoad = DEFER_SAVEDGAME;
        return true;
    }
    if (!jobHandler || !jobHandler->IsJobThread()) {
        deferredLoad = DEFER_NONE;
    }
    // Before any level was played the level object is made here, as LoadLevel makes it.
    if (currentLevel) {
        currentLevel->Reset();
    } else {
        currentLevel = NEW cLevel();
    }
    currentLevel->Load(profileName + "_level", true);
    // The saved level must be one of the game's, on a world the world-name rule lets through.
    const cString original = currentLevel->GetStringProperty("OriginalName");
    const cString levelWorld = currentLevel->GetWorldName();
    if (!levels.Find(original) || levelWorld.GetLength() == 0 || !IsWorldName(levelWorld)) {
        Log("Cannot resume the mission. Its saved level names level '" + original + "' on world '" +
                levelWorld + "'. It is offered afresh.",
            LOG_MISSING);
        currentLevel->Reset();
        currentProfile->Save(false);
        return false;
    }
    LoadWorld(profileName + "_world", true, true);
    return true;
}

void cGame::RunDeferredLoad() {
    if (deferredLoad == DEFER_NONE || WorldLoadPending()) {
        return;
    }
    const int kind = deferredLoad;
    deferredLoad = DEFER_NONE;
    if (kind == DEFER_LEVEL) {
        LoadLevel(deferredLevel);
    } else {
        LoadSavedGame();
    }
}

void cGame::RunJob(cJob* job) {
    if (job->GetId() != JOB_LOADWORLD && job->GetId() != JOB_LOADWORLDSAVE) {
        return;
    }
    // An empty name leaves the job's text without an argument: the world of no script.
    const cString name = job->GetArgumentCount() > 0 ? job->GetArgument(0)->GetText() : cString();
    LoadWorld(name, false, job->GetId() == JOB_LOADWORLDSAVE);
}

bool cGame::WaitForLoadingScreen() {
    for (;;) {
        if (quit || requestedState.load(std::memory_order_acquire) == STATE_QUITTING ||
            jobHandler->IsStopping()) {
            return false;
        }
        if (currentState.load(std::memory_order_acquire) == STATE_LOADING &&
            requestedState.load(std::memory_order_acquire) == STATE_LOADING &&
            !inUpdate.load(std::memory_order_acquire) && !(renderer && renderer->IsInFrame())) {
            return true;
        }
        plat::Sleep(LOAD_POLL_MS);
    }
}

void cGame::BuildWorld(const cString& worldName, bool fromSave) {
    if (!world || !gFileSystem || !gInterpreter) {
        return;
    }
    // No name, no script: the world of what every world has.
    const cString script = fromSave ? SaveScript(worldName) : "Worlds/" + worldName;
    cFS_File* file = worldName.GetLength() == 0 ? nullptr : gFileSystem->Open((script + ".osc").GetText());
    const bool exists = file && file->Exists();

    building.store(true, std::memory_order_release);
    RequestState(STATE_LOADING);
    if (!WaitForLoadingScreen()) {
        building.store(false, std::memory_order_release);
        if (file) {
            gFileSystem->Close(file);
        }
        return;
    }

    world->RegisterEntityClasses();
    if (editor) {
        editor->RemoveAllMarkers();
    }
    world->ClearWorld();
    world->ResetFog();
    world->CreateParticleSystems();
    if (fromSave) {
        gFileSystem->ReportDamage(file);
    }
    if (exists) {
        cWorldScript::Run(world, file);
        gInterpreter->SetCurrentModule(this);
    }
    world->SetWorldName(worldName);
    world->SetupWorld();
    // The purge runs on the main thread as it enters the running state: meanwhile that thread's
    // pointer and interface keep finding and attaching textures.
    purgePending.store(true, std::memory_order_release);
    plat::Sleep(SETTLE_MS);
    if (fromSave && currentLevel) {
        currentLevel->Execute("start");
    }
    building.store(false, std::memory_order_release);
    RequestState(STATE_RUNNING);
    if (file) {
        gFileSystem->Close(file);
    }
}

// ---- Saves, configuration and high scores ------------------------------------------------------

namespace {

const char* const CRLF_TEXT = "\r\n";
const char* const EMPTY_PLAYER = "-";

cString TwoDigits(int value) {
    return cString(value, -2);
}

}  // namespace

cGame::cHighScores::cHighScores() {
    for (int i = 0; i < HIGHSCORE_RANKS; ++i) {
        players[i] = EMPTY_PLAYER;
        scores[i] = 0.0f;
    }
}

bool cGame::ExecuteSaveCommand(cCommand* command) {
    const int count = command->GetArgumentCount();
    switch (command->GetId()) {
        case CMD_SAVEWORLD:
            if (count > 0) {
                SaveWorld(command->GetArgument(0)->GetText(), false);
            }
            return true;
        case CMD_HIGHSCORE:
            if (count > 2) {
                AddHighScore(command->GetArgument(0)->GetText(), command->GetArgument(1)->GetText(),
                             command->GetArgument(2)->GetFloat());
            }
            return true;
        default:
            return false;
    }
}

bool cGame::IsWorldLoadPending() const {
    return requestedState.load() == STATE_LOADING || currentState.load() == STATE_LOADING ||
           GetPendingJobs() > 0;
}

bool cGame::IsMenuLevel() const {
    return currentLevel && currentState.load() != STATE_LOADING &&
           currentLevel->GetStringProperty("Type") == "menu";
}

bool cGame::SaveWorld(const cString& name, bool toUserFolder) {
    if (!IsWritableWorldName(name)) {
        Log("Cannot save world '" + name + "'. The name is no file name.", LOG_MISSING);
        return false;
    }
    if (IsWorldLoadPending()) {
        Log("Cannot save world '" + name + "' while a world loads.", LOG_MISSING);
        return false;
    }
    if (!world || !gFileSystem) {
        return false;
    }
    const cString target = (toUserFolder ? SaveScript(name) : "Worlds/" + name) + ".osc";
    cFS_File* file = gFileSystem->Open(target.GetText());
    const cString path = file->GetFullPath();
    if (file->Exists() && !file->IsWritable()) {
        gFileSystem->Close(file);
        Log("Cannot save world. World '" + name + "' is read only.", LOG_MISSING);
        return false;
    }
    if (!toUserFolder) {
        // The data folder may have no worlds yet.
        const cString folder = file->GetRoot() + "/Worlds";
        if (!plat::PathExists(folder.GetText())) {
            plat::CreateFolder(folder.GetText());
        }
    }
    if (!toUserFolder && file->Exists() && file->IsLoaded()) {
        // The old world goes to a backup of a name no other file has, so nothing is ever replaced.
        const plat::UtcTime now = plat::GetUtcTime();
        const cString stamp = cString(static_cast<int>(now.year), -4) + TwoDigits(now.month) +
                              TwoDigits(now.day) + "-" + TwoDigits(now.hour) + TwoDigits(now.minute) +
                              TwoDigits(now.second);
        // Backups are written once each, so no later writer of theirs clears what a killed one left.
        plat::RemoveOrphanedWrites((file->GetRoot() + "/Worlds").GetText(), ("#" + name).GetText());
        const cString stem = file->GetRoot() + "/Worlds/#" + name + stamp;
        cString backup = stem + ".osc";
        for (int n = 2; plat::PathExists(backup.GetText()); ++n) {
            backup = stem + "-" + cString(n, 0) + ".osc";
        }
        if (!cFile::WriteWhole(backup.GetText(), file->GetData(), file->GetSize())) {
            gFileSystem->Close(file);
            Log("Cannot save world '" + name + "'. Its backup '" + backup + "' cannot be written.",
                LOG_ERROR);
            return false;
        }
    }
    gFileSystem->Close(file);
    cString text;
    cWorldScript::Write(world, text);
    if (!cFile::WriteWhole(path.GetText(), text)) {
        Log("Cannot save world '" + path + "'.", LOG_ERROR);
        return false;
    }
    world->SetWorldName(name);
    return true;
}

bool cGame::SaveLevelFile(const cString& name) {
    if (!IsWritableWorldName(name) || !gFileSystem) {
        Log("Cannot save level '" + name + "'. The name is no file name.", LOG_MISSING);
        return false;
    }
    cFS_File* file = gFileSystem->Open((SaveScript(name) + ".osc").GetText());
    const cString path = file->GetFullPath();
    const bool readOnly = file->Exists() && !file->IsWritable();
    gFileSystem->Close(file);
    if (readOnly) {
        Log("Cannot save level. World '" + name + "' is read only.", LOG_MISSING);
        return false;
    }
    cString text;
    currentLevel->WriteScript(text, cString(), false);
    if (!cFile::WriteWhole(path.GetText(), text)) {
        Log("Cannot save level '" + path + "'.", LOG_ERROR);
        return false;
    }
    return true;
}

bool cGame::SaveGame() {
    if (!currentProfile) {
        return false;
    }
    if (IsWorldLoadPending()) {
        // The job thread owns the world now, and a level being loaded has not started yet.
        Log(cString("Cannot save the mission while a world loads. Only the profile is saved."), LOG_MISSING);
        return currentProfile->Save(currentProfile->IsMissionInProgress());
    }
    if (!currentLevel || !currentLevel->IsSkipLocked()) {
        return currentProfile->Save(false);
    }
    // The new level and world go beside the old pair under names of their own, the level last, so
    // that a whole "<profile>_level.next" says its world is whole too. Both then replace the old
    // pair, and the profile offers the mission after that. A kill anywhere leaves the old pair or
    // the new one, and start-up finishes a replacement the kill cut short (RecoverMissionFiles).
    const cString base = currentProfile->GetFileName();
    const cString worldName = base + "_world";
    // A read-only file of the pair would stop the replacement half-way: refused before anything.
    if (plat::IsReadOnly(cOrbel::SavePath(base + "_level").GetText())) {
        Log("Cannot save level. World '" + base + "_level' is read only.", LOG_MISSING);
        currentProfile->Save(currentProfile->IsMissionInProgress());
        return false;
    }
    if (plat::IsReadOnly(cOrbel::SavePath(worldName).GetText())) {
        Log("Cannot save world. World '" + worldName + "' is read only.", LOG_MISSING);
        currentProfile->Save(currentProfile->IsMissionInProgress());
        return false;
    }
    // A level file left from an older save must not vouch for this save's world.
    RemoveSaveFile(base + "_level" + NEXT_SUFFIX);
    if (!SaveWorld(worldName + NEXT_SUFFIX, true) || !SaveLevelFile(base + "_level" + NEXT_SUFFIX)) {
        RemoveSaveFile(worldName + NEXT_SUFFIX);
        Log(cString("Cannot save game. The saved mission stays as it was."), LOG_ERROR);
        currentProfile->Save(currentProfile->IsMissionInProgress());
        return false;
    }
    world->SetWorldName(worldName);
    if (!CommitMissionFiles(base)) {
        Log(cString("Cannot save game. Its files could not replace the saved mission's."), LOG_ERROR);
        currentProfile->Save(currentProfile->IsMissionInProgress());
        return false;
    }
    if (!currentProfile->Save(true)) {
        return false;
    }
    Log(cString("Game saved."), LOG_PROGRESS);
    return true;
}

void cGame::RecoverMissionFiles(const cString& profileName) {
    if (plat::PathExists(cOrbel::SavePath(profileName + "_level" + NEXT_SUFFIX).GetText())) {
        CommitMissionFiles(profileName);
    } else {
        RemoveSaveFile(profileName + "_world" + NEXT_SUFFIX);
    }
}

bool cGame::CheckSavedMission(const cString& profileName) {
    // Each file is named when it is missing or cannot be read (ReportDamage names damage); an empty
    // one holds no mission, while a damaged one still runs as far as it reads.
    for (const char* part : {"_level", "_world"}) {
        cFS_File* file = gFileSystem->Open((SaveScript(profileName + part) + ".osc").GetText());
        const cString path = file->GetFullPath();
        const bool exists = file->Exists();
        const bool damaged = gFileSystem->ReportDamage(file);
        const bool empty = exists && file->GetSize() == 0;
        gFileSystem->Close(file);
        if (!exists && !damaged) {
            Log("File '" + path + "' not found.", LOG_MISSING);
        }
        if (!exists || empty) {
            return false;
        }
    }
    return true;
}

void cGame::CurrentVolumes(float& effects, float& music) const {
    // Without a device the sound manager knows no volume: the stored settings are the player's.
    if (soundManager && soundManager->HasDevice()) {
        effects = soundManager->GetEffectsVolume();
        music = soundManager->GetMusicVolume();
    } else {
        effects = effectsVolume;
        music = musicVolume;
    }
}

cString cGame::WriteConfig() const {
    cString out = "screensize " + cString(screenWidth, 0) + " " + cString(screenHeight, 0) + CRLF_TEXT;
    out += windowed ? "fullscreen 0" : "fullscreen 1";
    out += CRLF_TEXT;
    out += customCursors ? "customcursors 1" : "customcursors 0";
    out += CRLF_TEXT;
    for (int i = 0; i < highScores.GetCount(); ++i) {
        const auto* table = static_cast<const cHighScores*>(highScores[i]);
        for (int rank = 0; rank < HIGHSCORE_RANKS; ++rank) {
            cString key, player;
            cModule::StripUnwritable(table->GetName(), key);
            cModule::StripUnwritable(table->players[rank], player);
            out +=
                ("HighScore " + key + " \"" + player + "\" " + cString(table->scores[rank], 0, 3)).GetText();
            out += CRLF_TEXT;
        }
    }
    float effects = 0.0f, music = 0.0f;
    CurrentVolumes(effects, music);
    out += ("SFXVolume " + cString(effects, 0, 2) + CRLF_TEXT).GetText();
    out += ("MusicVolume " + cString(music, 0, 2) + CRLF_TEXT).GetText();
    // Before the last profile, whose choice writes the file again once every setting is read.
    out += vsync ? "vsync 1" : "vsync 0";
    out += CRLF_TEXT;
    if (currentProfile) {
        out += ("LastProfile " + currentProfile->GetFileName() + CRLF_TEXT).GetText();
    }
    return out;
}

bool cGame::SaveConfig() {
    const cString path = ConfigPath();
    bool saved = cFile::WriteWhole(path.GetText(), WriteConfig());
    if (!saved) {
        Log("Cannot save configuration '" + path + "'.", LOG_ERROR);
    }
    if (currentProfile) {
        float effects = 0.0f, music = 0.0f;
        CurrentVolumes(effects, music);
        currentProfile->SetProperty("SFXVolume", 0, effects);
        currentProfile->SetProperty("MusicVolume", 0, music);
        currentProfile->SetProperty("CustomCursors", 0, customCursors ? 1.0f : 0.0f);
        saved = currentProfile->Save(currentProfile->IsMissionInProgress()) && saved;
    }
    return saved;
}

void cGame::SetProfile(const cString& name) {
    // The name becomes a file name of the user folder, and the configuration's last line.
    if (!IsWritableWorldName(name)) {
        Log("Cannot set profile '" + name + "'. The name is no file name.", LOG_MISSING);
        return;
    }
    // One the start-up found unreadable is not read (and named) again.
    const auto* known = static_cast<const cProfile*>(profiles.Find(name));
    cProfile* chosen = NEW cProfile(&profileLists);
    if (!known || !known->IsUnreadable()) {
        chosen->Load(name);
    }
    if ((known && known->IsUnreadable()) || chosen->IsUnreadable()) {
        // Kept as it is on disk; the player chooses another or makes a new one. One found before
        // the start-up's list (the configuration's LastProfile) joins the list, so that it is named
        // once and its button says it cannot be read.
        Log("Cannot set profile '" + name + "'. Its file cannot be read.", LOG_REFUSED);
        if (!known) {
            chosen->SetName(name);
            profiles.Add(chosen);
        } else {
            delete chosen;
        }
        return;
    }
    Log("Setting profile to '" + name + "'.", LOG_PROGRESS);
    delete currentProfile;
    currentProfile = chosen;
    const float effects = currentProfile->GetProperty("SFXVolume");
    const float music = currentProfile->GetProperty("MusicVolume");
    if (soundManager) {
        soundManager->SetEffectsVolume(effects);
        soundManager->SetMusicVolume(music);
    }
    effectsVolume = effects;
    musicVolume = music;
    const bool custom = currentProfile->GetProperty("CustomCursors") != 0.0f;
    if (custom && !customCursors) {
        customCursors = true;
        while (plat::ShowCursor(false) >= 0) {
        }
    } else if (!custom && customCursors) {
        customCursors = false;
        while (plat::ShowCursor(true) < 0) {
        }
    }
    SaveConfig();
}

cGame::cHighScores* cGame::FindHighScores(const cString& key) const {
    return static_cast<cHighScores*>(highScores.Find(key));
}

int cGame::AddHighScore(const cString& key, const cString& player, float score) {
    cHighScores* table = FindHighScores(key);
    if (!table) {
        table = NEW cHighScores();
        table->SetName(key);
        highScores.Add(table);
    }
    // Below every entry that is not worse, so an equal score ranks after the earlier one; an
    // empty rank (0) takes it, and a score of 0 is never entered.
    const auto passes = [table, score](int rank) {
        return (table->scores[rank] != 0.0f && !(table->scores[rank] > score)) || score == 0.0f;
    };
    int rank = 0;
    while (rank < HIGHSCORE_RANKS - 1 && passes(rank)) {
        ++rank;
    }
    if (passes(rank)) {
        ++rank;
    }
    if (rank >= HIGHSCORE_RANKS) {
        return HIGHSCORE_RANKS;
    }
    for (int i = HIGHSCORE_RANKS - 1; i > rank; --i) {
        table->scores[i] = table->scores[i - 1];
        table->players[i] = table->players[i - 1];
    }
    table->scores[rank] = score;
    table->players[rank] = player;
    return rank;
}

int cGame::AddPlayerHighScore(float score) {
    if (!currentLevel || !currentProfile) {
        return HIGHSCORE_RANKS;
    }
    return AddHighScore(currentLevel->GetStringProperty("OriginalName"),
                        currentProfile->GetStringProperty("PlayerName"), score);
}
