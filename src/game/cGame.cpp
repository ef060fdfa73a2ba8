// cGame: the game's start-up, shutdown, states with their fades, the frame of a running level, world
// and level loading on the job thread, and the game's commands on top of the engine root.
#include "game/cGame.h"

#include <string>
#include <vector>

#include "editor/cEditor.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cJob.h"
#include "engine/cJobHandler.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cLoadScreen.h"
#include "game/cProfile.h"
#include "game/cScriptedClick.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "platform/Clock.h"
#include "platform/EditorLink.h"
#include "platform/Files.h"
#include "platform/Thread.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"

namespace {

const char* const INIT_SCRIPT = "scripts/init";
const char* const INIT_EDITOR_SCRIPT = "scripts/initeditor";
const char* const ITEM_PATTERN = "Data/Scripts/Items/*.osc";
const char* const LEVEL_PATTERN = "Data/Scripts/Levels/*.osc";
const char* const SAVE_FOLDER = "@TrevinorGames\\Quillimet\\";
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
    }
}

void cGame::ExecuteCommand(cCommand* command) {
    const cString first = command->GetArgumentCount() > 0 ? command->GetArgument(0)->GetText() : cString();
    switch (command->GetId()) {
        case CMD_LOADWORLD:
        case CMD_LOADWORLDSAVE:
            LoadWorld(first, true, command->GetId() == CMD_LOADWORLDSAVE);
            return;
        case CMD_SAVEWORLD:
            Log("Cannot save world '" + first + "'. Saving worlds is not built yet.", LOG_MISSING);
            return;
        case CMD_LOADLEVEL:
            LoadLevel(first);
            return;
        case CMD_LASTPROFILE: {
            // Only a profile whose file is still there: a gone one leaves the game without one.
            const cString path = GetUserPath() + "/TrevinorGames/Quillimet/" + first + ".osc";
            if (first.GetLength() > 0 && plat::FileExists(path.GetText())) {
                SetProfile(first);
            }
            return;
        }
        case CMD_HIGHSCORE:
            Log("Cannot add a high score for '" + first + "'. High scores are not built yet.", LOG_MISSING);
            return;
        case CMD_QUIT:
            RequestState(STATE_QUITTING);
            return;
        default:
            cOrbel::ExecuteCommand(command);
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

void cGame::SetProfile(const cString& name) {
    Log("Setting profile to '" + name + "'.", LOG_PROGRESS);
    delete currentProfile;
    currentProfile = NEW cProfile(&profileLists);
    currentProfile->Load(name);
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
    const cString pattern = cFileSystem::GetUserDataRoot() + "/TrevinorGames\\Quillimet\\profile?.osc";
    for (const std::string& file : plat::FindFiles(pattern.GetText())) {
        const cString name = StripExtension(file);
        if (name.GetLength() == 0) {
            continue;
        }
        cProfile* profile = NEW cProfile(&profileLists);
        profile->Load(name);
        profile->SetName(name);
        profiles.Add(profile);
        // The menus hold eight players: a further profile loads but gets no button.
        if (profiles.GetCount() > PROFILE_BUTTONS) {
            Log("Profile '" + name + "' has no place in the menus: they hold " + cString(PROFILE_BUTTONS, 1) +
                    " players.",
                LOG_MISSING);
        }
    }
}

void cGame::ShutdownApplication() {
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
    // The menus' save on quitting comes with the menus.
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
        if (currentLevel && !world->IsPaused()) {
            currentLevel->Update(frameTime);
        }
        world->Update(frameTime, frameTime);
        world->UpdateTransform(cMatrix(), true);
    }
    inUpdate.store(false, std::memory_order_release);
}

// ---- World loading -----------------------------------------------------------------------------

bool cGame::IsWorldNameAllowed(const cString& worldName) {
    const char* text = worldName.GetText();
    for (int i = 0; i < worldName.GetLength(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == '\t' || c == '"' || c == '/' || c == '\\' ||
            (c == '.' && i + 1 < worldName.GetLength() && text[i + 1] == '.')) {
            return false;
        }
    }
    return true;
}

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
    if (!IsWorldNameAllowed(worldName)) {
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

void cGame::LoadSavedGame() {
    if (!currentProfile) {
        return;
    }
    if (jobHandler && !jobHandler->IsJobThread() && WorldLoadPending()) {
        deferredLoad = DEFER_SAVEDGAME;
        return;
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
    const cString profileName = currentProfile->GetFileName();
    currentLevel->Load(profileName + "_level", true);
    LoadWorld(profileName + "_world", true, true);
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
    const cString script = fromSave ? cString(SAVE_FOLDER) + worldName : "Worlds/" + worldName;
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
    if (exists) {
        gInterpreter->SetCurrentModule(world);
        gInterpreter->RunFile(script);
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
