// cScreen on the recording backend: the device ladder, the window sizes, re-creation and resizing.
#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "platform/EditorLink.h"
#include "platform/LinkTestHelpers.h"

namespace {

using Lines = std::vector<std::string>;

class cScreenTest : public RecordingFixture {};

// This is the prefix of the screen's own log lines. LinesOf picks lines by it and leaves it on, so
// the expected lines begin with it too.
const std::string S = "Screen[SCREEN]: ";

// One row sets up the backend, asks for a display and states the outcome. The final size and mode
// are compared only when a device was created, so a failing row leaves them at zero.
struct LadderCase {
    const char* name;
    bool hardware;
    std::vector<plat::GfxResult> results;  // per CreateDevice call; then success
    bool dropXrgbModes;
    int width, height;
    bool windowed;
    Lines lines;  // the screen's log lines
    int finalWidth, finalHeight;
    bool finalWindowed;
    bool created;
};

// Each round tries three back buffer formats in four passes: plain, software vertex processing, 16
// bit depth, and both together. That makes 12 attempts, or 6 without hardware vertex processing,
// and the first success ends it.
TEST_F(cScreenTest, Ladder) {
    const plat::GfxResult F = plat::GFX_ERR_NOT_AVAILABLE;
    // Thirty failures are more than the 6 attempts of the row that uses them, so the queue cannot
    // run dry and let one succeed.
    std::vector<plat::GfxResult> allFail(30, F);
    // The queued failures choose the attempt that succeeds: two make it the third, and twelve use
    // up the full-screen round exactly, so the first attempt in a window works. With the XRGB
    // modes gone, XRGB32 and DESKTOP are both skipped, so one failure leads straight to ARGB32
    // with software processing.
    const LadderCase cases[] = {
        {"first attempt",
         true,
         {},
         false,
         800,
         600,
         true,
         {S + "Creating DirectX 9 device...", S + "Window 800X600.", S + "Trying backbuffer format ARGB32...",
          S + "Device successfully created."},
         800,
         600,
         true,
         true},
        {"no T&L, all fail in a window",
         false,
         allFail,
         false,
         800,
         600,
         true,
         {S + "Creating DirectX 9 device...", S + "Window 800X600.",
          S + "Trying backbuffer format ARGB32 with software vertex processing...",
          S + "Trying backbuffer format XRGB32 with software vertex processing...",
          S + "Trying backbuffer format DESKTOP with software vertex processing...",
          S + "Trying backbuffer format ARGB32 with 16 bit depth buffer and software processing...",
          S + "Trying backbuffer format XRGB32 with 16 bit depth buffer and software processing...",
          S + "Trying backbuffer format DESKTOP with 16 bit depth buffer and software processing..."},
         0,
         0,
         false,
         false},
        {"full screen, third attempt",
         true,
         {F, F},
         false,
         1280,
         800,
         false,
         {S + "Creating DirectX 9 device...", S + "Fullscreen 1280X800.",
          S + "Trying backbuffer format ARGB32...", S + "Trying backbuffer format XRGB32...",
          S + "Trying backbuffer format DESKTOP...", S + "Device successfully created."},
         1280,
         800,
         false,
         true},
        {"full screen 0x0 is the desktop",
         true,
         {},
         false,
         0,
         0,
         false,
         {S + "Creating DirectX 9 device...", S + "Fullscreen 1280X800.",
          S + "Trying backbuffer format ARGB32...", S + "Device successfully created."},
         1280,
         800,
         false,
         true},
        {"skipped attempts log nothing",
         true,
         {F},
         true,
         1024,
         768,
         false,
         {S + "Creating DirectX 9 device...", S + "Fullscreen 1024X768.",
          S + "Trying backbuffer format ARGB32...",
          S + "Trying backbuffer format ARGB32 with software vertex processing...",
          S + "Device successfully created."},
         1024,
         768,
         false,
         true},
        {"full screen 1024 falls back to a window",
         true,
         std::vector<plat::GfxResult>(12, F),
         false,
         1024,
         768,
         false,
         {S + "Creating DirectX 9 device...", S + "Fullscreen 1024X768.",
          S + "Trying backbuffer format ARGB32...", S + "Trying backbuffer format XRGB32...",
          S + "Trying backbuffer format DESKTOP...",
          S + "Trying backbuffer format ARGB32 with software vertex processing...",
          S + "Trying backbuffer format XRGB32 with software vertex processing...",
          S + "Trying backbuffer format DESKTOP with software vertex processing...",
          S + "Trying backbuffer format ARGB32 with 16 bit depth buffer...",
          S + "Trying backbuffer format XRGB32 with 16 bit depth buffer...",
          S + "Trying backbuffer format DESKTOP with 16 bit depth buffer...",
          S + "Trying backbuffer format ARGB32 with 16 bit depth buffer and software processing...",
          S + "Trying backbuffer format XRGB32 with 16 bit depth buffer and software processing...",
          S + "Trying backbuffer format DESKTOP with 16 bit depth buffer and software processing...",
          S + "Trying windowed mode...", S + "Creating DirectX 9 device...", S + "Window 960X600.",
          S + "Trying backbuffer format ARGB32...", S + "Device successfully created."},
         960,
         600,
         true,
         true},
    };
    for (const LadderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh backend, so queued results and mode lists do not leak into the
        // next. It has to be installed and adjusted before the renderer is made and asked for a
        // device.
        state = std::make_shared<plat::RecordingState>();
        plat::UseRecordingBackend(state);
        if (!c.hardware) {
            state->caps.devCaps = 0;
        }
        if (c.dropXrgbModes) {
            state->modes[plat::GFX_FMT_X8R8G8B8].clear();
        }
        state->createDeviceResults.assign(c.results.begin(), c.results.end());
        boxes.clear();
        log.Clear();
        renderer = NEW cRenderer();
        renderer->Init();
        EXPECT_EQ(renderer->InitDevice(cString("Quillimet"), c.width, c.height, c.windowed), c.created);
        // The whole list is compared, so an attempt after a success, or a line for a skipped
        // attempt, fails the row.
        EXPECT_EQ(LinesOf(S), c.lines);
        EXPECT_EQ(renderer->HasDevice(), c.created);
        if (c.created) {
            EXPECT_EQ(renderer->GetScreenWidth(), c.finalWidth);
            EXPECT_EQ(renderer->GetScreenHeight(), c.finalHeight);
            EXPECT_EQ(renderer->GetScreen()->IsWindowed(), c.finalWindowed);
            // Failed attempts along the way stay in the log; a message box appears only when the
            // last fallback has failed as well.
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(boxes, Lines{"Suitable video mode cannot be found!"});
        }
        delete renderer;
        renderer = nullptr;
    }
}

TEST_F(cScreenTest, FullScreen960FallbackOrder) {
    // The first round needs a matching display mode to get as far as making a window, so 960 by
    // 600 is added for one format.
    state->modes[plat::GFX_FMT_A8R8G8B8].push_back({960, 600, 60, plat::GFX_FMT_A8R8G8B8});
    // Three rounds of at most 12 attempts come to 36, so 40 failures last to the end.
    state->createDeviceResults.assign(40, plat::GFX_ERR_NOT_AVAILABLE);
    renderer = NEW cRenderer();
    renderer->Init();
    EXPECT_FALSE(renderer->InitDevice(cString("Quillimet"), 960, 600, false));
    Lines steps;
    for (const std::string& line : LinesOf(S)) {
        if (line.find("Trying backbuffer") == std::string::npos) {
            steps.push_back(line);
        }
    }
    // A failed 960 by 600 goes to 800 by 600 in full screen before it tries a window, whereas 1024
    // by 768 goes straight to a window. The window then takes the size of the second round, not
    // the one first asked for.
    EXPECT_EQ(steps, (Lines{S + "Creating DirectX 9 device...", S + "Fullscreen 960X600.",
                            S + "Trying 800x600 mode...", S + "Creating DirectX 9 device...",
                            S + "Fullscreen 800X600.", S + "Trying windowed mode...",
                            S + "Creating DirectX 9 device...", S + "Window 800X600."}));
    EXPECT_EQ(boxes, Lines{"Suitable video mode cannot be found!"});
    // Each full-screen round made its window only once a mode matched, and took it down again.
    EXPECT_EQ(state->GetLogStartingWith({"CreateWindow", "DestroyWindow", "UnregisterWindowClass"}),
              (Lines{"CreateWindow(\"Quillimet\", 0, 0, 1280, 800, fullscreen 1) = window1",
                     "DestroyWindow(window1)", "UnregisterWindowClass()",
                     "CreateWindow(\"Quillimet\", 0, 0, 1280, 800, fullscreen 1) = window2",
                     "DestroyWindow(window2)", "UnregisterWindowClass()",
                     "CreateWindow(\"Quillimet\", 240, 100, 800, 600, fullscreen 0) = window3"}));
}

// A window may take up to three quarters of the desktop each way: 960 by 600 on 1280 by 800. If
// either side is larger or below 1, both are replaced by that size, as with 961 by 300. On 1920 by
// 1200 the limit is 1440 by 900, so 1024 by 768 stays and is centred at (1920 - 1024) / 2 = 448
// and (1200 - 768) / 2 = 216.
TEST_F(cScreenTest, WindowSizesAreClampedCentredAndLogged) {
    struct Case {
        int desktopWidth, desktopHeight, width, height;
        const char* line;
        const char* window;
    };
    const Case cases[] = {
        {1280, 800, 0, 0, "Window 960X600.", "CreateWindow(\"Quillimet\", 160, 100, 960, 600, fullscreen 0)"},
        {1280, 800, 961, 300, "Window 960X600.",
         "CreateWindow(\"Quillimet\", 160, 100, 960, 600, fullscreen 0)"},
        {1280, 800, 400, 601, "Window 960X600.",
         "CreateWindow(\"Quillimet\", 160, 100, 960, 600, fullscreen 0)"},
        {1280, 800, 960, 600, "Window 960X600.",
         "CreateWindow(\"Quillimet\", 160, 100, 960, 600, fullscreen 0)"},
        {1920, 1200, 1024, 768, "Window 1024X768.",
         "CreateWindow(\"Quillimet\", 448, 216, 1024, 768, fullscreen 0)"},
        // Below 1 reads as 0, before the centring could overflow.
        {1280, 800, -5, -5, "Window 960X600.",
         "CreateWindow(\"Quillimet\", 160, 100, 960, 600, fullscreen 0)"},
        {1280, 800, 640, -1, "Window 960X600.",
         "CreateWindow(\"Quillimet\", 160, 100, 960, 600, fullscreen 0)"},
        {1280, 800, INT32_MIN, INT32_MIN, "Window 960X600.",
         "CreateWindow(\"Quillimet\", 160, 100, 960, 600, fullscreen 0)"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        state = std::make_shared<plat::RecordingState>();
        plat::UseRecordingBackend(state);
        state->desktop.width = uint32_t(c.desktopWidth);
        state->desktop.height = uint32_t(c.desktopHeight);
        log.Clear();
        renderer = NEW cRenderer();
        renderer->Init();
        ASSERT_TRUE(renderer->InitDevice(cString("Quillimet"), c.width, c.height, true));
        EXPECT_EQ(LinesOf(S)[1], S + c.line);
        Lines windows = state->GetLogStartingWith({"CreateWindow"});
        ASSERT_EQ(windows.size(), 1u);
        // The part from " = " on names the window that was returned; cutting it off leaves the
        // call and its arguments.
        EXPECT_EQ(windows[0].substr(0, windows[0].find(" = ")), c.window);
        // The back buffer is the client size the device found.
        plat::GfxPresentParameters parameters;
        renderer->GetScreen()->GetPresentParameters(parameters);
        EXPECT_EQ(int(parameters.backBufferWidth), renderer->GetScreenWidth());
        delete renderer;
        renderer = nullptr;
    }
}

TEST_F(cScreenTest, CreateTwiceLeavesOneWindowAndDevice) {
    ASSERT_TRUE(Start(800, 600, true));
    cScreen* screen = renderer->GetScreen();
    plat::GfxDevice* device = nullptr;
    ASSERT_TRUE(screen->Create(cString("Quillimet"), 640, 480, 32, true, &device));
    // The four lines are the old device and window going and one new window and device coming. The
    // next check fixes the order of the first pair: the device is released before the window it
    // draws into is destroyed.
    EXPECT_EQ(
        state->GetLogStartingWith({"CreateWindow", "DestroyWindow", "ReleaseDevice", "CreateDevice"}).size(),
        4u);
    EXPECT_EQ(state->GetLogStartingWith({"DestroyWindow", "ReleaseDevice"}),
              (Lines{"ReleaseDevice()", "DestroyWindow(window1)"}));
    EXPECT_EQ(screen->GetWidth(), 640);
    // Create hands the new device back through its last argument. The renderer is bypassed here,
    // so the test stores the device in gDevice itself.
    gDevice = device;
}

TEST_F(cScreenTest, SetWindowSizeMovesOnlyAWindow) {
    ASSERT_TRUE(Start(800, 600, true));
    renderer->SetWindowSize(640, 480);
    // The window keeps its corner at 240, 100, where the 800 by 600 window was centred, and is not
    // centred again: for a width of 640 that would be (1280 - 640) / 2 = 320.
    EXPECT_EQ(state->GetLogStartingWith({"MoveWindow"}), Lines{"MoveWindow(window1, 240, 100, 640, 480)"});
    EXPECT_EQ(renderer->GetScreenWidth(), 640);
    // A size below 1 is the default size, three quarters of the 1280 x 800 desktop.
    for (const auto& [w, h] : {std::pair{-5, -5}, std::pair{0, 480}, std::pair{INT32_MIN, 1}}) {
        state->ClearLog();
        renderer->SetWindowSize(w, h);
        EXPECT_EQ(state->GetLogStartingWith({"MoveWindow"}),
                  Lines{"MoveWindow(window1, 240, 100, 960, 600)"});
    }
    delete renderer;
    renderer = nullptr;

    ASSERT_TRUE(Start(1024, 768, false));
    renderer->SetWindowSize(640, 480);
    // The screen is also asked directly, so that its own check for full screen is tested and not
    // only the renderer's.
    renderer->GetScreen()->SetWindowSize(640, 480);
    EXPECT_TRUE(state->GetLogStartingWith({"MoveWindow"}).empty());
    EXPECT_EQ(renderer->GetScreenWidth(), 1024);
}

TEST_F(cScreenTest, WindowFailuresEndWithABox) {
    // One queued failure is enough, because a window that cannot be made ends the start at once;
    // no other size or mode is tried after it.
    state->createWindowResults = {false};
    EXPECT_FALSE(Start(800, 600, true));
    EXPECT_EQ(boxes, Lines{"Cannot create window."});
    EXPECT_FALSE(renderer->HasDevice());
    renderer->RenderFrame(0.01f);  // draws nothing, and nothing breaks
    delete renderer;
    renderer = nullptr;
    // The boxes of the first failure are dropped, so the comparison below sees only the second.
    boxes.clear();
    state->registerClassResult = false;
    EXPECT_FALSE(Start(800, 600, true));
    EXPECT_EQ(boxes, Lines{"Cannot register window class."});
}

TEST_F(cScreenTest, WithTheEditorRunningTheDisplayStaysInAWindow) {
    // The listener has to be up before Start, because Create looks for the editor while it sets up
    // the display.
    TestEditor editor(runtime / "editor.sock");
    ASSERT_TRUE(editor.IsListening());
    ASSERT_TRUE(Start(1024, 768, false, true));
    EXPECT_EQ(LinesOf(S)[0], S + "Editor found.");
    EXPECT_EQ(LinesOf(S)[2], S + "Window 960X600.");
    EXPECT_TRUE(renderer->GetScreen()->IsWindowed());
    // A second Create looks again and finds it again.
    log.Clear();
    plat::GfxDevice* device = nullptr;
    ASSERT_TRUE(renderer->GetScreen()->Create(cString("Quillimet"), 1024, 768, 32, false, &device));
    gDevice = device;
    // Reading element 0 of an empty list would be undefined, so the test stops here if nothing was
    // logged.
    ASSERT_FALSE(LinesOf(S).empty());
    EXPECT_EQ(LinesOf(S)[0], S + "Editor found.");
    delete renderer;
    renderer = nullptr;
    plat::DisconnectEditor();
    log.Clear();
    EXPECT_TRUE(Start(1024, 768, false));  // the editor has gone, the window stays
    EXPECT_TRUE(renderer->GetScreen()->IsWindowed());
    // The flag is global and outlives both the deleted renderer and the closed link, so a renderer
    // made later in the same process still sees it set.
    EXPECT_TRUE(gEditorEngineWindow);
}

}  // namespace
