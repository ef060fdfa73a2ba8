// cOrbel: the engine root, the one application object of the process. It creates, owns and
// destroys the engine services, runs start-up and shutdown in a fixed order, measures the frame time
// and drives each frame, runs the engine's own script commands and talks to the external editor.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/cString.h"
#include "engine/cModule.h"
#include "engine/cWorker.h"
#include "platform/FramePacer.h"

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
    // Ids of the engine commands, registered for the application's module type.
    enum EngineCommand {
        CMD_QUIT = 101,
        CMD_SCREENSIZE = 102,
        CMD_FULLSCREEN = 103,
        CMD_RESET = 104,
        CMD_HIDE = 105,
        CMD_SHOW = 106,
        CMD_SFXVOLUME = 107,
        CMD_MUSICVOLUME = 108,
        CMD_CUSTOMCURSORS = 109,
        CMD_WIDGETS = 110,
        CMD_VSYNC = 111,
    };

    static constexpr int STILL_FRAME_RATE = 30;  // frames a second at most while the picture rests
    static constexpr int IDLE_FRAME_RATE = 10;   // and once no input came for IDLE_AFTER seconds
    static constexpr double IDLE_AFTER = 1.0;
    // A resting picture whose only motion is a slow drift (a backdrop's sway, a title's bob) moves
    // a pixel or two between such frames once no input came for DRIFT_AFTER seconds. Nearly all of
    // such a frame is its pixels' software draw, so the rate is what its processor time follows.
    static constexpr int DRIFT_FRAME_RATE = 3;
    static constexpr double DRIFT_AFTER = 5.0;
    static constexpr int DEFAULT_REFRESH_RATE = 60;  // Hz, when the display does not say
    // A resting picture that says when it next changes on its own (a blink's next turn) is drawn
    // then, this long after the turn, once no input came for IDLE_AFTER seconds.
    static constexpr double CHANGE_MARGIN = 0.005;

    cOrbel();
    ~cOrbel() override;  // runs Shutdown (nothing when it already ran)

    void ExecuteCommand(cCommand* command) override;

    virtual void InitApplication() {}
    virtual void ShutdownApplication() {}
    virtual void UpdateApplication(float frameTime) { (void)frameTime; }
    virtual void RequestQuit() { quit = true; }
    virtual void RegisterCommands();

    void Init();
    // One frame; true when the program is to end.
    bool Tick();
    void Shutdown();
    void CreateDisplay();
    void DestroyDisplay();
    // One message to the editor: a 64-byte field with the name (cut to 63 bytes), then size bytes of
    // data. Nothing without an editor, before Init or after Shutdown. Safe from either thread; it
    // never logs, since every log line comes back here as "consoleoutput".
    void SendToEditor(const cString& name, const void* data, int size);
    // The user's data root, its bytes as the system gives them, without a trailing separator.
    cString GetUserPath() const;
    // The user folder "TrevinorGames/Quillimet" under the data root, made at start-up, and each kind
    // of file the game keeps there. A script ("@...", no ".osc") is the name the file system and the
    // interpreter open; a path is the file's absolute name.
    static cString GetUserFolder();  // absolute
    static cString ConfigScript();   // "config"
    static cString ConfigPath();
    static cString ProfileScript(const cString& name);  // "profile<N>"
    static cString ProfilePath(const cString& name);
    static cString ProfilePattern();                 // every profile file
    static cString SaveScript(const cString& name);  // a saved world, or a saved level "<profile>_level"
    static cString SavePath(const cString& name);

    cInterface* GetInterface() const { return interface; }
    cJobHandler* GetJobHandler() const { return jobHandler; }
    cRenderer* GetRenderer() const { return renderer; }
    cSoundManager* GetSoundManager() const { return soundManager; }
    bool IsVisible() const { return visible; }
    bool IsEditorRunning() const;
    bool IsActive() const { return active; }
    bool IsQuitting() const { return quit; }
    bool IsDisplayCreated() const { return displayCreated; }
    // The application says each frame whether its picture rests (paused, a menu page at rest):
    // such frames come at most STILL_FRAME_RATE a second, as do those of a minimised window, and
    // IDLE_FRAME_RATE once the user gave no input for IDLE_AFTER seconds (DRIFT_FRAME_RATE after
    // DRIFT_AFTER for a picture that only drifts); an input event then ends the wait at once.
    // changeIn: seconds from this frame until the resting picture next changes on its own (0 not
    // known); its idle frames then come only at those changes, at most STILL_FRAME_RATE a second.
    void SetStillPicture(bool still, bool drifting = false, double changeIn = 0.0) {
        stillPicture = still;
        driftingPicture = still && drifting;
        stillChangeIn = still && changeIn > 0.0 ? changeIn : 0.0;
    }
    // Seconds the next frame is held to after the last one began; 0 uncapped. Runs that are no
    // player's (headless, a test's clock, a frame budget) are never held.
    double GetFrameInterval();
    // Whether the wait before the next frame ends at an input event: the idle frames of a resting
    // picture.
    bool IsIdleFrame();
    // Seconds the running frame was held to (its GetFrameInterval); 0 none.
    double GetHeldInterval() const { return heldInterval; }
    float GetFrameTime() const { return frameTime; }  // seconds, of the last frame the tick ran
    float GetEffectsVolume() const { return effectsVolume; }
    float GetMusicVolume() const { return musicVolume; }
    const cString& GetApplicationName() const { return applicationName; }

    // The application may set these directly; the options menu applies them through a reset.
    int screenWidth;  // requested display size; 0 lets the screen choose
    int screenHeight;
    bool windowed;       // false: full screen
    bool customCursors;  // the interface draws its own pointer
    bool vsync;          // Present waits for the display's refresh where the driver offers it
    bool resetPending;   // the next tick runs "reset" instead of a frame (once the job queue is empty)

protected:
    // The reset sequence; the "reset" command runs it once no job is queued.
    void Reset();
    // Runs the configuration script from the user folder when it exists.
    void LoadConfig();
    void CreateSoundManager();
    void DeleteSoundManager();
    bool JobsQueued() const;

    bool active;             // Init completed
    std::atomic<bool> quit;  // the program is to end; only ever set (either thread)
    bool displayCreated;     // renderer, interface layer and console view exist
    cRenderer* renderer;     // owned, a child module while the display exists
    cFileSystem* fileSystem;
    cConsole* console;
    cJobHandler* jobHandler;
    cInterface* interface;  // owned, a child module while the display exists
    cInterpreter* interpreter;
    cConsoleView* consoleView;        // owned, a top-level widget of the interface
    int64_t lastCounter, nowCounter;  // performance counter readings of the last and this frame
    uint32_t lastTick, nowTick;       // millisecond tick counts of the last and this frame
    bool useTickCount;                // frame time from the tick count, for good
    int64_t counterFrequency;         // counts per second
    cString applicationName;          // printed in the start-up banner
    cSoundManager* soundManager;      // owned; null before Init and during a reset
    bool visible;                     // "hide" and "show"
    std::atomic<bool> editorOpen;     // messages may go to the editor: from Init to Shutdown
    float effectsVolume;              // 0 .. 1, kept while no sound manager exists
    float musicVolume;                // 0 .. 1, kept while no sound manager exists
    float frameTime;                  // seconds, of the last frame
    bool resetting;                   // the reset sequence is running
    int quitAfterFrames;              // QUILLIMET_QUIT_AFTER: quit after this many drawn frames (0 never)
    int drawnFrames;                  // frames handed to the renderer, as the captures count them
    bool stillPicture;                // the application's picture rests (SetStillPicture)
    bool driftingPicture = false;     // and its only motion is a slow drift
    double stillChangeIn = 0.0;       // and it next changes this many seconds after this frame
    double heldInterval = 0.0;        // GetHeldInterval
    int refreshRate;                  // Hz of the display, read once a display exists; -1 not yet
    plat::FramePacer pacer;           // holds frames to GetFrameInterval
    bool redrawAtOnce = false;        // the last frame was left out but differed (cRenderer::IsFrameStale)
};

extern cOrbel* gEngine;

// Shows a message box captioned "Fatal Error!" (a line on stderr without a display).
void FatalError(const cString& text);
