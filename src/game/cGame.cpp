// cGame: the game's start-up, shutdown, states, world loading and commands on top of the engine
// root.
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
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cLoadScreen.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"

#include "game/cScriptedClick.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "platform/Files.h"
#include "platform/Thread.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "sound/cSoundManager.h"

namespace {

const char* const INIT_FILE = "scripts/init.osc";
const char* const INIT_SCRIPT = "scripts/init";
const char* const ITEM_PATTERN = "Data/Scripts/Items/*.osc";
const char* const LEVEL_PATTERN = "Data/Scripts/Levels/*.osc";
const char* const SAVE_FOLDER = "@TrevinorGames\\Quillimet\\";

}  // namespace

cGame::cGame()
    : world(nullptr), editor(nullptr), loadScreen(nullptr), menu(nullptr), currentLevel(nullptr),
      currentProfile(nullptr), currentState(STATE_NONE), requestedState(STATE_NONE), transitionStarted(false),
      inUpdate(false), worldLayerShown(false), itemProfileAccess(this) {
    SetName(cString("Game"));
    type = "GAME";
    applicationName = "Quillimet";
}

cGame::~cGame() {
    Shutdown();
}

cGame* cGame::GetGame() {
    return dynamic_cast<cGame*>(gEngine);
}

void cGame::RegisterCommands() {
    cOrbel::RegisterCommands();
    if (gInterpreter) {
        gInterpreter->AddCommand(this, CMD_LOADWORLD, "LoadWorld default");
        gInterpreter->AddCommand(this, CMD_LOADWORLDSAVE, "LoadWorldSave default");
        gInterpreter->AddCommand(this, CMD_LOADLEVEL, "LoadLevel default");
        gInterpreter->AddCommand(this, CMD_LASTPROFILE, "LastProfile null");
    }
}

void cGame::ExecuteCommand(cCommand* command) {
    switch (command->GetId()) {
        case CMD_LOADWORLD:
        case CMD_LOADWORLDSAVE:
            if (command->GetArgumentCount() > 0) {
                LoadWorld(command->GetArgument(0)->GetText(), true, command->GetId() == CMD_LOADWORLDSAVE);
            }
            return;
        case CMD_LOADLEVEL:
            if (command->GetArgumentCount() > 0) {
                LoadLevel(command->GetArgument(0)->GetText());
            }
            return;
        case CMD_LASTPROFILE:
            if (command->GetArgumentCount() > 0) {
                // Only a profile whose file is still there: a gone one leaves the game without one.
                const cString name = command->GetArgument(0)->GetText();
                const cString path = GetUserPath() + "/TrevinorGames/Quillimet/" + name + ".osc";
                if (plat::FileExists(path.GetText())) {
                    SetProfile(name);
                }
            }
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

void cGame::SetProfile(const cString& name) {
    Log("Setting profile to '" + name + "'.", LOG_PROGRESS);
    delete currentProfile;
    currentProfile = NEW cProfile();
    currentProfile->Load(name);
}

void cGame::InitApplication() {
    ceItem::SetProfileAccess(&itemProfileAccess);
    loadScreen = NEW cLoadScreen();
    loadScreen->Create();
    // The black curtain over the first two seconds is the interface layer's own (its Init).
    world = NEW cGameWorld();
    AddChild(world);
    // On the main thread, before any load: the job thread never changes the renderer's layers.
    world->RegisterEntityClasses();
    cScriptedClick::Install();
    worldLayerShown = true;
    if (interface) {
        interface->SortWidgets();
    }
    LoadLevels();
    LoadItemClasses();
    editor = NEW cEditor();
    AddChild(editor);
    editor->SetWorld(world);

    // Without its start-up script the game starts as it is, but says which file it missed: a
    // missing Data folder otherwise leaves a headless run idling with no sign why.
    if (!gFileSystem || !gInterpreter) {
        return;
    }
    LoadProfiles();
    CreateMenus();
    cFS_File* file = gFileSystem->Open(INIT_FILE);
    const bool exists = file->Exists();
    const cString path = file->GetFullPath();
    gFileSystem->Close(file);
    if (exists) {
        gInterpreter->RunFile(cString(INIT_SCRIPT), nullptr);
    } else {
        Log("Cannot read start-up script '" + path + "'.", LOG_MISSING);
    }
}

void cGame::LoadItemClasses() {
    for (const std::string& file : plat::FindFiles(ITEM_PATTERN)) {
        if (file.size() <= 4) {
            continue;
        }
        const cString name(file.c_str(), static_cast<int>(file.size()) - 4);
        ceItem* item = NEW ceItem();
        item->Build(name);
        item->SetName(name);
        itemClasses.Add(item);
    }
}

void cGame::LoadLevels() {
    for (const std::string& file : plat::FindFiles(LEVEL_PATTERN)) {
        if (file.size() <= 4) {
            continue;
        }
        const cString name(file.c_str(), static_cast<int>(file.size()) - 4);
        cLevel* level = NEW cLevel();
        level->Load(name, false);
        level->SetName(name);
        levels.Add(level);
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
    if (!levels.Find(cString("mainmenu_01"))) {
        Log(cString("No level 'mainmenu_01': the menus stay hidden."), LOG_PROGRESS);
        menu->stateTimer = 0.0f;
        menu->SetVisible(false);
    } else if (IsEditorRunning()) {
        menu->SetState(cMenuInterface::STATE_BLANK);
        menu->SetVisible(false);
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
    profiles.DeleteAll();
    highScores.DeleteAll();
    delete currentProfile;
    currentProfile = nullptr;
    cScriptedClick::Uninstall();
    delete currentLevel;
    currentLevel = nullptr;
    levels.DeleteAll();
    for (int i = 0; i < itemClasses.GetCount(); ++i) {
        delete itemClasses[i];
    }
    itemClasses.Clear();
    for (int i = 0; i < flowerSpecies.GetCount(); ++i) {
        delete flowerSpecies[i];
    }
    flowerSpecies.Clear();
    if (editor) {
        RemoveChild(editor);
        delete editor;
        editor = nullptr;
    }
    if (world) {
        world->Shutdown();
        RemoveChild(world);
        delete world;
        world = nullptr;
    }
    delete loadScreen;
    loadScreen = nullptr;
    currentState.store(STATE_NONE);
    requestedState.store(STATE_NONE);
    transitionStarted.store(false);
}

void cGame::LoadProfiles() {
    const cString pattern = cFileSystem::GetUserDataRoot() + "/TrevinorGames\\Quillimet\\profile?.osc";
    for (const std::string& file : plat::FindFiles(pattern.GetText())) {
        const cString name(file.data(), static_cast<int>(file.size()) - 4);  // without ".osc"
        cProfile* profile = NEW cProfile();
        profile->Load(name);
        profiles.Add(profile);
    }
}

void cGame::RequestQuit() {
    if (menu) {
        menu->SaveOnQuit();
    }
    RequestState(STATE_QUITTING);
}

// ---- States ------------------------------------------------------------------------------------

void cGame::RequestState(int state) {
    if (requestedState.load() == STATE_QUITTING) {
        quit = true;
        return;
    }
    if (state == STATE_QUITTING) {
        if (menu) {
            menu->SetState(cMenuInterface::STATE_BLANK);
        }
        quit = true;  // no quit sequence yet: the request ends the program
        return;
    }
    transitionStarted.store(false);
    requestedState.store(state);
}

void cGame::EnterState(int state) {
    cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
    cLayer* worldLayer = world ? world->GetLayer() : nullptr;
    if (state == STATE_LOADING) {
        if (loadScreen) {
            loadScreen->Show();
            loadScreen->SetVisible(true);
        }
        // While loading, the frame draws the load screen but neither the world nor its interface.
        if (worldLayer && renderer && worldLayerShown) {
            renderer->RemoveLayer(worldLayer);
            worldLayerShown = false;
        }
        if (hud) {
            hud->SetVisible(false);
        }
    } else if (state == STATE_RUNNING) {
        if (loadScreen) {
            loadScreen->SetVisible(false);
        }
        if (worldLayer && renderer && !worldLayerShown) {
            renderer->AddLayer(worldLayer);
            renderer->SortLayers();
            worldLayerShown = true;
        }
        if (hud) {
            hud->SetVisible(true);
        }
    }
    currentState.store(state);  // published once the screens are in place
}

void cGame::UpdateState() {
    const int requested = requestedState.load();
    const int current = currentState.load();
    if (current == requested) {
        return;
    }
    if (requested != STATE_LOADING && requested != STATE_RUNNING) {
        return;
    }
    const float seconds = world && world->IsEditorMode() ? EDITOR_FADE_SECONDS : FADE_SECONDS;
    cFader* fader = interface ? interface->GetMiddleFader() : nullptr;
    if (!transitionStarted.load()) {
        if (fader) {
            fader->SetColor(0xFFFFFFFFu);
            if (current != STATE_NONE) {
                fader->FadeIn(seconds);
            }
        }
        transitionStarted.store(true);
        return;
    }
    if (fader && fader->GetState() == cFader::STATE_FADING_IN) {
        return;
    }
    transitionStarted.store(false);
    if (fader && current != STATE_NONE) {
        fader->FadeOut(seconds);
    }
    EnterState(requested);
}

void cGame::UpdateApplication(float frameTime) {
    inUpdate.store(true);
    UpdateState();
    if (currentState.load() == STATE_RUNNING && world) {
        if (currentLevel && !world->IsPaused()) {
            currentLevel->Update(frameTime);
        }
        world->Update(frameTime, frameTime);
        world->UpdateTransform(cMatrix(), true);
        if (editor) {
            editor->Update(frameTime);
        }
    }
    inUpdate.store(false);
}

// ---- World loading -----------------------------------------------------------------------------

void cGame::LoadWorld(const cString& worldName, bool queued, bool fromSave) {
    if (!jobHandler) {
        Log("Cannot load world '" + worldName + "'. No job thread.", LOG_REFUSED);
        return;
    }
    if (queued && !jobHandler->IsJobThread()) {
        jobHandler->AddJob(this, fromSave ? JOB_LOADWORLDSAVE : JOB_LOADWORLD,
                           cString(fromSave ? "LoadWorldSave " : "LoadWorld ") + worldName);
        return;
    }
    if (!jobHandler->IsJobThread()) {
        // The build waits for the main thread to show the load screen: it cannot run on it.
        Log("Cannot load world '" + worldName + "' on the main thread.", LOG_REFUSED);
        return;
    }
    BuildWorld(worldName, fromSave);
}

void cGame::LoadLevel(const cString& levelName) {
    if (currentLevel) {
        currentLevel->Reset();
    } else {
        currentLevel = NEW cLevel();
    }
    currentLevel->Load(levelName, false);
    const cString worldName = currentLevel->GetWorldName();
    if (jobHandler && jobHandler->IsJobThread()) {
        BuildWorld(worldName, false);
    } else {
        LoadWorld(worldName, true, false);
    }
}

void cGame::RunJob(cJob* job) {
    if ((job->GetId() == JOB_LOADWORLD || job->GetId() == JOB_LOADWORLDSAVE) && job->GetArgumentCount() > 0) {
        LoadWorld(job->GetArgument(0)->GetText(), false, job->GetId() == JOB_LOADWORLDSAVE);
    }
}

void cGame::BuildWorld(const cString& worldName, bool fromSave) {
    if (!world || !gFileSystem || !gInterpreter) {
        return;
    }
    const cString script = fromSave ? cString(SAVE_FOLDER) + worldName : "Worlds/" + worldName;
    cFS_File* file = gFileSystem->Open((script + ".osc").GetText());
    const bool exists = file->Exists();

    RequestState(STATE_LOADING);
    while (!(requestedState.load() == currentState.load() && !inUpdate.load() &&
             !(renderer && renderer->IsInFrame()))) {
        if (jobHandler->IsStopping()) {
            gFileSystem->Close(file);
            return;
        }
        plat::Sleep(LOAD_POLL_MS);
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
    if (renderer && renderer->GetResourceManager()) {
        renderer->GetResourceManager()->DestroyUnusedMaterials();
    }
    if (fromSave && currentLevel) {
        currentLevel->Execute("start");
    }
    RequestState(STATE_RUNNING);
    gFileSystem->Close(file);
}

// ---- Least forms for the menus until saved games, the configuration and the high scores land ----

cGame::cHighScores* cGame::FindHighScores(const cString& levelName) {
    return static_cast<cHighScores*>(highScores.Find(levelName));
}

int cGame::AddPlayerHighScore(float score) {
    if (!currentLevel || !currentProfile || !(score > 0.0f)) {
        return cHighScores::ENTRIES;
    }
    cHighScores* table = FindHighScores(currentLevel->GetName());
    if (!table) {
        table = NEW cHighScores();
        table->SetName(currentLevel->GetName());
        highScores.Add(table);
    }
    // A shorter time places higher; an empty entry takes any time.
    int place = 0;
    while (place < cHighScores::ENTRIES && table->scores[place] != 0.0f && table->scores[place] <= score) {
        ++place;
    }
    if (place >= cHighScores::ENTRIES) {
        return place;
    }
    for (int i = cHighScores::ENTRIES - 1; i > place; --i) {
        table->names[i] = table->names[i - 1];
        table->scores[i] = table->scores[i - 1];
    }
    table->names[place] = currentProfile->GetStringProperty("PlayerName");
    table->scores[place] = score;
    return place;
}

namespace {

bool WriteUserFile(const cString& name, const cString& text) {
    const cString path = cFileSystem::GetUserDataRoot() + "/TrevinorGames/Quillimet/" + name;
    cFile file;
    bool saved = file.Open(path.GetText(), cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS);
    if (saved) {
        const bool written = file.Write(text.GetText(), text.GetLength()) == text.GetLength();
        saved = file.Close() && written;
    }
    return saved;
}

cString Decimal(float value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%g", static_cast<double>(value));
    return cString(digits);
}

}  // namespace

void cGame::SaveConfig() {
    ++saveConfigCount;
    cString text = "screensize " + Decimal(float(screenWidth)) + " " + Decimal(float(screenHeight)) + "\r\n";
    text = text + cString(windowed ? "fullscreen 0\r\n" : "fullscreen 1\r\n");
    text = text + cString(customCursors ? "customcursors 1\r\n" : "customcursors 0\r\n");
    text = text + "SFXVolume " +
           Decimal((soundManager ? soundManager->GetEffectsVolume() : GetEffectsVolume())) + "\r\n";
    text = text + "MusicVolume " +
           Decimal((soundManager ? soundManager->GetMusicVolume() : GetMusicVolume())) + "\r\n";
    if (currentProfile) {
        text = text + "LastProfile " + currentProfile->GetFileName() + "\r\n";
    }
    if (!WriteUserFile("config.osc", text)) {
        Log(cString("Cannot save 'config.osc'."), LOG_ERROR);
    }
}

cString cGame::WorldSaveText() {
    // Every load makes the particle holders, the jars, the two lights, the mouse ray and the grass
    // itself: only the script's own entities are spawned again.
    static const char* const BUILT[] = {"ExplosionLight", "ProjectileLight", "GameRayCast", "jar_mix",
                                        "jar_1",          "jar_2",           "jar_3"};
    cString out;
    world->WriteScript(out, cString(), false);
    for (int i = 0; i < world->GetChildCount(); ++i) {
        cModule* child = world->GetChild(i);
        bool built = !child->IsSaveable() || child->GetType() == "PARTICLEHOLDER" ||
                     child->GetType() == "BODY" || child->FindGroup(cString("Helpers"));
        for (const char* name : BUILT) {
            built = built || child->GetName() == name;
        }
        if (built) {
            continue;
        }
        out = out + "SpawnEntity \"" + child->GetName() + "\" " + child->GetType() + "\r\n> \"" +
              child->GetName() + "\"\r\n";
        child->WriteScript(out, cString("\t"), true);
        out = out + "<\r\n";
    }
    return out;
}

void cGame::SaveGame() {
    ++saveGameCount;
    if (!currentProfile) {
        return;
    }
    const bool running =
        currentLevel && world && !currentLevel->IsMenuMode() && currentState.load() == STATE_RUNNING;
    if (running) {
        const cString base = currentProfile->GetFileName();
        cString level;
        currentLevel->WriteScript(level, cString(), false);
        cString worldText = WorldSaveText();
        if (!WriteUserFile(base + "_level.osc", level) || !WriteUserFile(base + "_world.osc", worldText)) {
            Log("Cannot save the game of '" + base + "'.", LOG_ERROR);
            currentProfile->Save(currentProfile->IsMissionInProgress());
            return;
        }
    }
    currentProfile->Save(running);
}

void cGame::LoadSavedGame() {
    if (!currentProfile) {
        return;
    }
    const cString base = currentProfile->GetFileName();
    if (currentLevel) {
        currentLevel->Reset();
    } else {
        currentLevel = NEW cLevel();
    }
    currentLevel->Load(base + "_level", true);
    LoadWorld(base + "_world", true, true);
}
