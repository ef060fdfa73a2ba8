// Tests of the main window's state queries: headless runs and runs without a window count as
// visible and in the foreground; with a window its SDL flags decide. The system pointer's display
// count.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/MainWindow.h"
#include "platform/ScopedEnv.h"

namespace {

// A real SDL window on the dummy video driver, registered as the main window.
class MainWindowTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only SetUp. GoogleTest then skips the test body but still runs
    // TearDown, so window starts as null and is checked there before it is destroyed.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // Unregisters the window before it is destroyed, so that plat is not left with a pointer
        // to a dead SDL_Window and the next test starts without one.
        plat::SetMainWindow(nullptr);
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }

    // As a member it is set before SetUp calls SDL_Init, which reads the driver's name, and it
    // lasts until after SDL_Quit in TearDown.
    ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    SDL_Window* window = nullptr;
};

TEST(MainWindowStateTest, WithoutAWindowItCountsAsVisibleAndFocused) {
    ScopedEnv headless("QUILLIMET_HEADLESS", nullptr);
    ScopedEnv display("DISPLAY", ":4242");
    // Stops here if an earlier test left its window registered; the answers below hold only
    // without one.
    ASSERT_EQ(plat::GetMainWindow(), nullptr);
    EXPECT_FALSE(plat::IsWindowMinimized());
    EXPECT_TRUE(plat::IsWindowForeground());
    plat::ShowMainWindow();  // nothing to do, and no crash
    plat::HideMainWindow();
    plat::RaiseMainWindow();
}

TEST_F(MainWindowTest, FlagsOfARegisteredWindowDecide) {
    ScopedEnv headless("QUILLIMET_HEADLESS", nullptr);
    ScopedEnv display("DISPLAY", ":4242");
    plat::SetMainWindow(window);
    EXPECT_EQ(plat::GetMainWindow(), window);
    EXPECT_FALSE(plat::IsWindowForeground()) << "a hidden window has no input focus";
    EXPECT_FALSE(plat::IsWindowMinimized());

    plat::ShowMainWindow();
    // Asks SDL itself for the flag, so the check does not rest on plat's own queries.
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
    plat::HideMainWindow();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
    plat::RaiseMainWindow();
}

TEST_F(MainWindowTest, HeadlessRunsAreAlwaysFocusedAndNeverMinimized) {
    ScopedEnv headless("QUILLIMET_HEADLESS", "1");
    plat::SetMainWindow(window);
    // The same hidden window has no focus in the test above; here the headless setting wins over
    // its flags.
    EXPECT_TRUE(plat::IsWindowForeground());
    EXPECT_FALSE(plat::IsWindowMinimized());
}

TEST_F(MainWindowTest, ForcedTestStateOverridesEverythingUntilCleared) {
    ScopedEnv headless("QUILLIMET_HEADLESS", "1");
    plat::SetMainWindow(window);
    // The arguments are minimized, then foreground. Both are the reverse of the headless answers,
    // so each query shows that the forced state wins.
    plat::SetWindowStateForTesting(true, false);
    EXPECT_TRUE(plat::IsWindowMinimized());
    EXPECT_FALSE(plat::IsWindowForeground());
    plat::ClearWindowStateForTesting();
    EXPECT_FALSE(plat::IsWindowMinimized());
    EXPECT_TRUE(plat::IsWindowForeground());
}

TEST_F(MainWindowTest, ClosingTheRegisteredWindowDoesNotQuitBySdlItself) {
    plat::SetMainWindow(window);
    // SDL_TRUE is what SDL returns for a hint nobody set, so a false answer proves that the hint
    // was turned off explicitly.
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, SDL_TRUE));
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_MOUSE_AUTO_CAPTURE, SDL_TRUE))
        << "a held button captures nothing";
}

TEST_F(MainWindowTest, ThePointerShowsWhileItsDisplayCountIsNotNegative) {
    // The count runs 0, -1, -2, -1, 0, 1, 0, and it ends where it began, so later tests find it
    // unchanged.
    ASSERT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(plat::ShowCursor(false), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(plat::ShowCursor(false), -2);
    EXPECT_EQ(plat::ShowCursor(true), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "hidden twice, shown once";
    EXPECT_EQ(plat::ShowCursor(true), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(plat::ShowCursor(true), 1);
    EXPECT_EQ(plat::ShowCursor(false), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(BackBufferViewTest, MousePositionsMapBackToBackBufferPixels) {
    int x = 321, y = 123;
    plat::MapToBackBuffer(x, y);  // no view yet: unchanged
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    // A 1280x800 back buffer letterboxed into 640 x 400 at (0, 40) of a 640x480 window.
    plat::SetBackBufferView(1280, 800, 0, 40, 640, 400);
    // Each row holds a window position and the expected pixel. The scale is 1280 / 640 = 2 both
    // ways, after the 40 rows above the picture are taken off: (639, 439) gives 639 * 2 = 1278 and
    // (439 - 40) * 2 = 798.
    const int cases[][4] = {{0, 40, 0, 0}, {320, 240, 640, 400}, {639, 439, 1278, 798}};
    for (const auto& c : cases) {
        x = c[0];
        y = c[1];
        plat::MapToBackBuffer(x, y);
        EXPECT_EQ(x, c[2]);
        EXPECT_EQ(y, c[3]);
    }
    // Takes the letterboxed view away again, so its mapping does not stay behind for other tests.
    plat::SetBackBufferView(0, 0, 0, 0, 0, 0);
}

}  // namespace
