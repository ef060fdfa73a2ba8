// cOrbel: start-up and shutdown of the engine services, the frame tick with its frame time, the reset
// that rebuilds display and sound, the engine's script commands and the sender to the editor.
#include "root/cOrbel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "gui/cConsoleView.h"
#include "gui/cInterface.h"
#include "gui/cWidgetAudit.h"
#include "platform/Clock.h"
#include "platform/EditorLink.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cScreen.h"
#include "sound/cSoundManager.h"

cOrbel* gEngine = nullptr;

namespace {

// The build stamp of the engine the banner has always shown.
const char* const BUILD_DATE = "Oct 19 2012";
const char* const BUILD_TIME = "06:55:13";
const char* const ENGINE_NAME = "Orbel";
const char* const PRODUCT_NAME = "Quillimet";
const char* const SEPARATOR_LINE = "----------------------------------------------------- ";
// The user folder's two levels under the data root.
const char* const COMPANY_FOLDER = "TrevinorGames";
const char* const PRODUCT_FOLDER = "Quillimet";
const char* const CONFIG_NAME = "config";
const char* const SCRIPT_EXTENSION = ".osc";

// A file of the user folder by its name without ".osc": as a script, as the file system and the
// interpreter open it, and as an absolute path.
cString UserScript(const cString& name) {
    return cString("@") + COMPANY_FOLDER + "/" + PRODUCT_FOLDER + "/" + name;
}

cString UserPath(const cString& name) {
    return cOrbel::GetUserFolder() + "/" + name + SCRIPT_EXTENSION;
}
constexpr int FIXED_CLOCK_JOB_WAIT_MS = 10000;  // at most, for the entities' loads at a frame's end

// Logs a line of the engine itself: name "Orbel", no type.
void LogEngine(const char* text) {
    LogMessage(cString(text), LOG_PROGRESS, cString(ENGINE_NAME), cString());
}

// Logs a line without module name and type.
void LogPlain(const cString& text) {
    LogMessage(text, LOG_PROGRESS, cString(), cString());
}

// Every console line also goes to the editor.
void SendConsoleLine(const char* text, int length) {
    if (gEngine) {
        gEngine->SendToEditor(cString("consoleoutput"), text, length);
    }
}

// The resource manager's messages (the material list) go to the editor too.
void SendEditorMessage(const cString& message, const void* data, int size) {
    if (gEngine) {
        gEngine->SendToEditor(message, data, size);
    }
}

float ArgumentFloat(const cCommand* command, int index) {
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetFloat() : 0.0f;
}

}  // namespace

cOrbel::cOrbel()
    : screenWidth(0), screenHeight(0), windowed(false), customCursors(true), vsync(true), resetPending(false),
      active(false), quit(false), displayCreated(false), renderer(nullptr), fileSystem(nullptr),
      console(nullptr), jobHandler(nullptr), interface(nullptr), interpreter(nullptr), consoleView(nullptr),
      lastCounter(0), nowCounter(0), lastTick(0), nowTick(0), useTickCount(false), counterFrequency(1),
      applicationName(ENGINE_NAME), soundManager(nullptr), visible(true), editorOpen(false),
      effectsVolume(1.0f), musicVolume(0.6f), frameTime(0.0f), resetting(false) {
    gEngine = this;
    quitAfterFrames = std::atoi(plat::GetEnv("QUILLIMET_QUIT_AFTER").c_str());
    drawnFrames = 0;
    stillPicture = false;
    refreshRate = -1;
}

cOrbel::~cOrbel() {
    Shutdown();
    if (gEngine == this) {
        gEngine = nullptr;
    }
}

// ---- Engine commands ---------------------------------------------------------------------------

void cOrbel::RegisterCommands() {
    if (!gInterpreter) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_QUIT, "quit");
    gInterpreter->AddCommand(this, CMD_SCREENSIZE, "screensize 1024 768");
    gInterpreter->AddCommand(this, CMD_FULLSCREEN, "fullscreen 1");
    gInterpreter->AddCommand(this, CMD_CUSTOMCURSORS, "customcursors 1");
    gInterpreter->AddCommand(this, CMD_VSYNC, "vsync 1");
    gInterpreter->AddCommand(this, CMD_RESET, "reset");
    gInterpreter->AddCommand(this, CMD_HIDE, "hide");
    gInterpreter->AddCommand(this, CMD_SHOW, "show");
    gInterpreter->AddCommand(this, CMD_SFXVOLUME, "SFXVolume 1");
    gInterpreter->AddCommand(this, CMD_MUSICVOLUME, "MusicVolume 1");
    gInterpreter->AddCommand(this, CMD_WIDGETS, "widgets");
}

void cOrbel::ExecuteCommand(cCommand* command) {
    switch (command->GetId()) {
        case CMD_QUIT:
            quit = true;
            break;
        case CMD_SCREENSIZE:
            screenWidth = TruncateToInt(ArgumentFloat(command, 0));
            screenHeight = TruncateToInt(ArgumentFloat(command, 1));
            if (renderer) {
                renderer->SetWindowSize(screenWidth, screenHeight);
            }
            break;
        case CMD_FULLSCREEN:
            windowed = ArgumentFloat(command, 0) == 0.0f;
            break;
        case CMD_CUSTOMCURSORS:
            customCursors = ArgumentFloat(command, 0) != 0.0f;
            break;
        case CMD_VSYNC:
            vsync = ArgumentFloat(command, 0) != 0.0f;  // taken by the next display
            break;
        case CMD_RESET:
            // A loading job may wait for the main thread, so the reset never waits here: it stays
            // pending and the tick runs it on the first frame with an empty queue. One asked for
            // during Init waits for the first frame too. One asked for while a reset runs (a
            // configuration script with "reset") is dropped: the running one rebuilds everything,
            // and taking it would repeat the reset for ever.
            if (resetting) {
                break;
            }
            if (!active || JobsQueued()) {
                resetPending = true;
            } else {
                Reset();
            }
            break;
        case CMD_HIDE:
            plat::HideMainWindow();
            visible = false;
            break;
        case CMD_SHOW:
            plat::ShowMainWindow();
            visible = true;
            break;
        case CMD_SFXVOLUME: {
            const float value = ArgumentFloat(command, 0);
            if (soundManager) {
                soundManager->SetEffectsVolume(value);
            }
            effectsVolume = value;
            break;
        }
        case CMD_MUSICVOLUME: {
            const float value = ArgumentFloat(command, 0);
            if (soundManager) {
                soundManager->SetMusicVolume(value);
            }
            musicVolume = value;
            break;
        }
        case CMD_WIDGETS:
            // The layout audit of the last frame drawn, in the back buffer's pixels.
            if (interface && renderer) {
                cWidgetAudit::Log(*interface, renderer->GetScreenWidth(), renderer->GetScreenHeight());
            }
            break;
        default:
            break;
    }
}

// ---- Start-up ----------------------------------------------------------------------------------

void cOrbel::Init() {
    if (active) {
        return;
    }
    if (!resetPending && plat::AcquireSingleInstance() == plat::InstanceStatus::ANOTHER_RUNS) {
        // The running instance was asked to come forward; this one ends without creating anything,
        // and the pump's turns until then leave the editor to the first instance. No console
        // exists yet: whoever started this copy learns why it ended on stderr.
        std::fprintf(stderr, "%s is already running: the running copy was asked to come forward.\n",
                     applicationName.GetText());
        plat::GetEditorLink().SetEnabled(false);
        quit = true;
        return;
    }
    plat::GetEditorLink().SetEnabled(true);
    resetPending = false;
    editorOpen.store(true);

    console = NEW cConsole();
    cConsole::SetConsole(console);
    console->SetEditorSender(SendConsoleLine);
    cResourceManager::SetEditorSender(SendEditorMessage);
    console->Init();

    LogPlain(cString("Orbel Engine [") + BUILD_DATE + " / " + BUILD_TIME + "]");
    LogPlain("Application: " + applicationName);
    LogPlain(cString(" "));
    LogPlain(cString(" "));
    LogPlain(cString(SEPARATOR_LINE));
    LogEngine("Initializing...");

    jobHandler = NEW cJobHandler();
    jobHandler->Init();
    // On the fixed clock the entities' loads run only at a frame's end, while the frame waits for
    // them, so that each lands in the same frame in every run; the root's world builds need the
    // frames and run beside them.
    if (plat::IsFixedClock()) {
        jobHandler->SetLockstep(this);
    }
    // For tests that a run repeats however the threads meet: the job thread's pause between jobs.
    const int jobPoll = std::atoi(plat::GetEnv("QUILLIMET_JOB_POLL_MS").c_str());
    if (jobPoll > 0) {
        jobHandler->SetPollSleep(jobPoll);
    }
    console->SetJobHandler(jobHandler);
    interpreter = NEW cInterpreter();
    interpreter->SetRootModule(this);
    fileSystem = NEW cFileSystem();
    fileSystem->Init();

    // A folder that exists already is no error. Written with slashes, as the platform names paths
    // (the log shows it as it stands).
    const cString companyFolder = GetUserPath() + "/" + COMPANY_FOLDER;
    plat::CreateFolder(companyFolder.GetText());
    const cString productFolder = GetUserFolder();
    plat::CreateFolder(productFolder.GetText());
    Log("User path: " + productFolder, LOG_PROGRESS);

    interpreter->LoadLanguage();
    RegisterCommands();
    LoadConfig();
    CreateDisplay();
    CreateSoundManager();

    LogEngine("Initialization completed.");
    LogPlain(cString(" "));
    LogEngine("Initializing application...");
    InitApplication();
    LogEngine("Application initialized.");
    LogPlain(cString(SEPARATOR_LINE));
    LogPlain(cString(" "));

    SendToEditor(cString("start"), nullptr, 0);

    active = true;
    lastCounter = nowCounter = plat::QueryPerformanceCounter();
    counterFrequency = plat::QueryPerformanceFrequency();
    if (counterFrequency <= 0) {
        counterFrequency = 1;
    }
    lastTick = nowTick = plat::GetTickCount();

    AddChild(fileSystem);
    AddChild(interpreter);
}

void cOrbel::LoadConfig() {
    cFS_File* file = fileSystem ? fileSystem->Open((ConfigScript() + SCRIPT_EXTENSION).GetText()) : nullptr;
    if (file && file->Exists()) {
        LogEngine("Config file found. Loading...");
        fileSystem->ReportDamage(file);  // a damaged file still runs as far as it reads
        if (interpreter) {
            interpreter->RunFile(ConfigScript(), nullptr);
        }
    }
    if (file) {
        fileSystem->Close(file);
    }
    LogEngine("Config loaded.");
}

void cOrbel::CreateDisplay() {
    if (displayCreated) {
        DestroyDisplay();
    }
    // What the screen and the renderer ask of the root.
    cScreen::SetVisibleQuery([] { return gEngine == nullptr || gEngine->IsVisible(); });
    cScreen::SetVSyncQuery([] { return gEngine == nullptr || gEngine->vsync; });
    refreshRate = -1;
    cRenderer::SetConfiguredWidthQuery([] { return gEngine != nullptr ? gEngine->screenWidth : 0; });
    cInterface::SetCustomCursorQuery([] { return gEngine == nullptr || gEngine->customCursors; });
    renderer = NEW cRenderer();
    renderer->Init();
    renderer->InitDevice(cString(PRODUCT_NAME), screenWidth, screenHeight, windowed);

    interface = NEW cInterface();
    interface->Init();
    interface->SetClientSize(renderer->GetScreenWidth(), renderer->GetScreenHeight());

    consoleView = NEW cConsoleView();
    consoleView->CreateModels();
    consoleView->SetConsole(console);
    consoleView->Invalidate();
    interface->AddWidget(consoleView);

    AddChild(renderer);
    AddChild(interface);
    displayCreated = true;
}

void cOrbel::DestroyDisplay() {
    if (!displayCreated) {
        return;
    }
    if (consoleView) {
        if (interface) {
            interface->RemoveWidget(consoleView);
        }
        delete consoleView;
        consoleView = nullptr;
    }
    if (interface) {
        interface->Shutdown();
        RemoveChild(interface);
        if (gInterface == interface) {
            gInterface = nullptr;
        }
        delete interface;
        interface = nullptr;
    }
    if (renderer) {
        renderer->ShutdownDevice();
        renderer->Shutdown();
        RemoveChild(renderer);
        if (gRenderer == renderer) {
            gRenderer = nullptr;
        }
        delete renderer;
        renderer = nullptr;
    }
    displayCreated = false;
}

void cOrbel::CreateSoundManager() {
    soundManager = NEW cSoundManager();
    soundManager->SetMusicVolume(musicVolume);
    soundManager->SetEffectsVolume(effectsVolume);
}

void cOrbel::DeleteSoundManager() {
    if (!soundManager) {
        return;
    }
    if (gSoundManager == soundManager) {
        gSoundManager = nullptr;
    }
    delete soundManager;
    soundManager = nullptr;
}

// ---- Frames ------------------------------------------------------------------------------------

bool cOrbel::JobsQueued() const {
    return jobHandler && jobHandler->GetQueuedCount() > 0;
}

double cOrbel::GetFrameInterval() {
    if (!renderer || !renderer->HasDevice() || plat::IsHeadless() || !plat::IsSystemClock() ||
        quitAfterFrames > 0) {
        return 0.0;
    }
    if (refreshRate < 0) {
        refreshRate = renderer->GetRefreshRate();
    }
    const double refresh = 1.0 / double(refreshRate > 0 ? refreshRate : DEFAULT_REFRESH_RATE);
    const bool synchronized = renderer->IsPresentSynchronized();
    if (stillPicture || plat::IsWindowMinimized() || !plat::IsWindowForeground()) {
        // Half a refresh short, so that a swap that waits for the display does not miss its turn.
        const bool drifting = driftingPicture && plat::SecondsSinceInput() >= DRIFT_AFTER;
        if (stillChangeIn > 0.0 && IsIdleFrame()) {
            // Just after the change, whether or not the swap waits: the frames before it are alike.
            return std::max(stillChangeIn + CHANGE_MARGIN, 1.0 / double(STILL_FRAME_RATE));
        }
        const int rate = !IsIdleFrame() ? STILL_FRAME_RATE : drifting ? DRIFT_FRAME_RATE : IDLE_FRAME_RATE;
        const double still = 1.0 / double(rate);
        return synchronized ? still - 0.5 * refresh : still;
    }
    // A swap that waits keeps the pace itself; the cap only stops one whose driver claims to wait
    // but does not from running far ahead.
    return synchronized ? 0.75 * refresh : refresh;
}

bool cOrbel::IsIdleFrame() {
    return stillPicture && plat::SecondsSinceInput() >= IDLE_AFTER;
}

bool cOrbel::Tick() {
    const double interval = GetFrameInterval();
    // A frame left out that differed showed the picture before it: the next comes at once.
    heldInterval = redrawAtOnce ? 0.0 : interval;
    pacer.Wait(heldInterval, interval > 0.0 && IsIdleFrame());
    // The next frame counts from this one's own beginning: after one drawn at once (else it came at
    // once too), and on a picture that says when it changes, which is timed from each frame's start.
    if (interval > 0.0 && (redrawAtOnce || stillChangeIn > 0.0)) {
        pacer.Begin();
    }
    redrawAtOnce = false;
    nowCounter = plat::QueryPerformanceCounter();
    nowTick = plat::GetTickCount();

    float time;
    if (useTickCount) {
        time = static_cast<float>(static_cast<uint32_t>(nowTick - lastTick)) / 1000.0f;
    } else {
        time = static_cast<float>(nowCounter - lastCounter) / static_cast<float>(counterFrequency);
    }
    if (time < 0.0f) {
        time = 0.0f;
        useTickCount = true;
    }
    if (plat::IsWindowMinimized() || !plat::IsWindowForeground()) {
        time = 0.0f;
    }

    // The readings are not stored: the next frame's time includes the reset. A quit asked for
    // already goes first: the reset would only be torn down again.
    if (resetPending && !quit && !JobsQueued()) {
        resetPending = false;
        Execute(cString("reset"));
        return quit;
    }

    frameTime = time;
    if (active) {
        if (console) {
            console->Update();
        }
        const bool hasDevice = renderer && renderer->HasDevice();
        if (hasDevice) {
            UpdateApplication(time);
        }
        if (renderer) {
            // A resting picture that a player sees is drawn once and shown again while the frames
            // ask for nothing else.
            renderer->SetFrameReuse(stillPicture && interval > 0.0);
            renderer->RenderFrame(time);
            redrawAtOnce = renderer->IsFrameStale();
            // Every frame counts, loads too: a run whose load hangs still ends.
            if (quitAfterFrames > 0 && ++drawnFrames >= quitAfterFrames) {
                quit = true;  // as the "quit" command
            }
        }
        if (hasDevice && jobHandler) {
            // On the fixed clock a frame ends only once the entities' loads are done, so that each
            // takes the same frames in every run; the root's own world builds need its frames.
            if (plat::IsFixedClock()) {
                if (!jobHandler->WaitForOtherJobs(this, FIXED_CLOCK_JOB_WAIT_MS)) {
                    LogMessage(
                        cString("Orbel: a frame went on before the entities' loads were done; this run "
                                "may not repeat."),
                        LOG_REFUSED, cString(), cString());
                }
            } else {
                jobHandler->WaitIfBusy();
            }
        }
        if (soundManager && soundManager->HasDevice()) {
            soundManager->Update(time);
        }
    }

    lastCounter = nowCounter;
    lastTick = nowTick;
    return quit;
}

void cOrbel::Reset() {
    resetting = true;
    ShutdownApplication();

    // Without a device the sound manager holds nothing worth taking back: the stored settings stay,
    // so the configuration the game saves keeps them.
    if (soundManager && soundManager->HasDevice()) {
        effectsVolume = soundManager->GetEffectsVolume();
        musicVolume = soundManager->GetMusicVolume();
    }
    DeleteSoundManager();
    DestroyDisplay();

    // A full-screen display is rebuilt after a windowed one was made and dropped once.
    if (!windowed) {
        windowed = true;
        CreateDisplay();
        DestroyDisplay();
        windowed = false;
    }

    LoadConfig();
    CreateDisplay();
    CreateSoundManager();
    InitApplication();
    resetting = false;
}

// ---- Shutdown ----------------------------------------------------------------------------------

void cOrbel::Shutdown() {
    if (!active) {
        return;
    }
    RemoveChild(fileSystem);
    RemoveChild(interpreter);

    // Lets a running job finish; waiting jobs are dropped.
    console->SetJobHandler(nullptr);
    delete jobHandler;
    jobHandler = nullptr;

    ShutdownApplication();
    DeleteSoundManager();
    DestroyDisplay();

    // Each global is cleared before its object goes, so a late log line or lookup finds nothing.
    if (gInterpreter == interpreter) {
        gInterpreter = nullptr;
    }
    interpreter->SetRootModule(nullptr);
    delete interpreter;
    interpreter = nullptr;

    console->Resize(0);
    console->SetEditorSender(nullptr);
    cResourceManager::SetEditorSender(nullptr);
    if (cConsole::GetConsole() == console) {
        cConsole::SetConsole(nullptr);
    }
    delete console;
    console = nullptr;

    fileSystem->ClearInitialized();
    if (gFileSystem == fileSystem) {
        gFileSystem = nullptr;
    }
    delete fileSystem;
    fileSystem = nullptr;

    editorOpen.store(false);
    plat::DisconnectEditor();
    plat::ReleaseSingleInstance();
    active = false;
}

// ---- Editor and system -------------------------------------------------------------------------

void cOrbel::SendToEditor(const cString& name, const void* data, int size) {
    if (!editorOpen.load() || size < 0) {
        return;
    }
    // The link frames the message (the name cut to 63 bytes in a zeroed 64-byte field, then the
    // data whole) and serialises senders of both threads.
    plat::SendToEditor(name.GetText(), size > 0 ? data : nullptr,
                       size > 0 && data ? static_cast<size_t>(size) : 0);
}

cString cOrbel::GetUserPath() const {
    return cFileSystem::GetUserDataRoot();
}

cString cOrbel::GetUserFolder() {
    return cFileSystem::GetUserDataRoot() + "/" + COMPANY_FOLDER + "/" + PRODUCT_FOLDER;
}

cString cOrbel::ConfigScript() {
    return UserScript(CONFIG_NAME);
}

cString cOrbel::ConfigPath() {
    return UserPath(CONFIG_NAME);
}

cString cOrbel::ProfileScript(const cString& name) {
    return UserScript(name);
}

cString cOrbel::ProfilePath(const cString& name) {
    return UserPath(name);
}

cString cOrbel::ProfilePattern() {
    return UserPath("profile?");
}

cString cOrbel::SaveScript(const cString& name) {
    return UserScript(name);
}

cString cOrbel::SavePath(const cString& name) {
    return UserPath(name);
}

bool cOrbel::IsEditorRunning() const {
    return plat::IsEditorRunning();
}

void FatalError(const cString& text) {
    plat::ShowMessageBox(text.GetText(), "Fatal Error!");
}
