// cOrbel: the engine root, the one application object of the process. It creates, owns and
// destroys the engine services, runs start-up and shutdown in a fixed order, measures the frame time
// and drives each frame, runs the engine's own script commands and talks to the external editor.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "engine/cModule.h"
#include "engine/cWorker.h"

class cConsole;
class cConsoleView;
class cFileSystem;
class cInterface;
class cInterpreter;
class cJobHandler;
class cRenderer;
class cSoundManager;

class cOrbel : public cModule, public cWorker {
public:
    static constexpr int EDITOR_BUFFER_SIZE = 131072;
    static constexpr int EDITOR_NAME_SIZE = 64;

    cOrbel();
    ~cOrbel() override;

    void ExecuteCommand(cCommand* command) override;

    virtual void InitApplication() {}
    virtual void ShutdownApplication() {}
    virtual void UpdateApplication(float frameTime) { (void)frameTime; }
    virtual void RequestQuit() { quit = true; }
    virtual void RegisterCommands();

    void Init();
    bool Tick();
    void Shutdown();
    void CreateDisplay();
    void DestroyDisplay();
    void SendToEditor(const cString& name, const void* data, int size);
    cString GetUserPath() const;

    static cOrbel* GetEngine();
    cInterface* GetInterface() const { return interface; }
    cJobHandler* GetJobHandler() const { return jobHandler; }
    bool IsVisible() const { return visible; }
    bool IsEditorRunning() const;
    bool IsActive() const { return active; }
    bool IsQuitting() const { return quit; }

    // The application may set these directly; the options menu applies them through a reset.
    int screenWidth;  // requested display size; 0 lets the screen choose
    int screenHeight;
    bool windowed;       // false: full screen
    bool customCursors;  // the interface draws its own pointer
    bool resetPending;   // the next tick runs "reset" instead of a frame

protected:
    bool active;          // Init completed
    bool quit;            // the program is to end
    bool displayCreated;  // renderer, interface layer and console view exist
    cRenderer* renderer;
    cFileSystem* fileSystem;
    cConsole* console;
    cJobHandler* jobHandler;
    cInterface* interface;
    cInterpreter* interpreter;
    cConsoleView* consoleView;
    int64_t lastCounter, nowCounter;  // performance counter readings
    uint32_t lastTick, nowTick;       // millisecond tick counts
    bool useTickCount;                // frame time from the tick count, for good
    int64_t counterFrequency;
    cString applicationName;  // printed in the start-up banner
    cSoundManager* soundManager;
    bool visible;
    uint8_t* editorBuffer;  // EDITOR_BUFFER_SIZE bytes, tracked heap
    float effectsVolume;    // 0 .. 1
    float musicVolume;      // 0 .. 1
};

extern cOrbel* gEngine;

// Shows a message box captioned "Fatal Error!" (a line on stderr without a display).
void FatalError(const cString& text);
