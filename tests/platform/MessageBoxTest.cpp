// Tests of the message boxes: the stderr line of a run without display, the fallback when SDL can
// show no box, and the test hook.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ScopedEnv.h"

namespace {

TEST(MessageBoxTest, WritesOneLineToStderr) {
    ScopedEnv headless("QUILLIMET_HEADLESS", "1");
    // The count runs on through the whole process, so only its growth can be compared, not its
    // value.
    int before = plat::GetMessageBoxCount();
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("Write failed!", "Fatal Error!");
    plat::ShowMessageBox("no caption", "");
    plat::ShowMessageBox(nullptr, nullptr);
    // An empty caption drops the ": " as well, and two null pointers still give a line, an empty
    // one.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal Error!: Write failed!\nno caption\n\n");
    EXPECT_EQ(plat::GetMessageBoxCount(), before + 3);
}

TEST(MessageBoxTest, HookReceivesBoxesInsteadOfStderr) {
    ScopedEnv headless("QUILLIMET_HEADLESS", "1");
    std::vector<std::pair<std::string, std::string>> shown;
    plat::SetMessageBoxHook(
        [&shown](const char* text, const char* caption) { shown.emplace_back(text, caption); });
    int before = plat::GetMessageBoxCount();
    // Captured although the hook is set, to show that a hooked box does not write its line as
    // well.
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("WriteFile failed!", "Fatal Error!");
    plat::ShowMessageBox("Write failed!", "Fatal Error!");
    std::string stderrText = testing::internal::GetCapturedStderr();
    // The hook refers to the local vector, so it has to go before the vector does.
    plat::SetMessageBoxHook(nullptr);

    EXPECT_EQ(stderrText, "");
    // Boxes given to the hook are counted like the others.
    EXPECT_EQ(plat::GetMessageBoxCount(), before + 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(std::string("WriteFile failed!"), std::string("Fatal Error!")));
    EXPECT_EQ(shown[1].first, "Write failed!");

    // With the hook gone the line goes to stderr again, and the vector stays at its two entries.
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("after", "Caption");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: after\n");
    EXPECT_EQ(shown.size(), 2u);
}

// A display is named but cannot be reached: SDL shows no box and the line still reaches stderr.
TEST(MessageBoxTest, FallsBackToStderrWhenNoBoxCanBeShown) {
    ScopedEnv headless("QUILLIMET_HEADLESS", nullptr);
    ScopedEnv display("DISPLAY", ":4242");
    // Without this line SDL could reach the Wayland session of a desktop and show a real box
    // instead of failing.
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("Unable to create the device.", "Fatal Error!");
    // Searched for rather than compared whole, because SDL and its libraries may write lines of
    // their own.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fatal Error!: Unable to create the device.\n"),
              std::string::npos);
}

TEST(MessageBoxTest, HookWinsOverTheDisplay) {
    ScopedEnv headless("QUILLIMET_HEADLESS", nullptr);
    ScopedEnv display("DISPLAY", ":4242");
    int hooked = 0;
    plat::SetMessageBoxHook([&hooked](const char*, const char*) { hooked++; });
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("text", "caption");
    // An attempt at a real box would fail on this display and leave its line on stderr, as in the
    // test above; an empty capture shows that none was made.
    std::string errors = testing::internal::GetCapturedStderr();
    plat::SetMessageBoxHook(nullptr);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(errors, "");
}

}  // namespace
