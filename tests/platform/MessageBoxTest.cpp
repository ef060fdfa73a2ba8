// Tests of the message boxes: the stderr line of a run without display, and the test hook.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"

namespace {

TEST(MessageBoxTest, WritesOneLineToStderr) {
    int before = plat::GetMessageBoxCount();
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("Write failed!", "Fatal Error!");
    plat::ShowMessageBox("no caption", "");
    plat::ShowMessageBox(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal Error!: Write failed!\nno caption\n\n");
    EXPECT_EQ(plat::GetMessageBoxCount(), before + 3);
}

TEST(MessageBoxTest, HookReceivesBoxesInsteadOfStderr) {
    std::vector<std::pair<std::string, std::string>> shown;
    plat::SetMessageBoxHook(
        [&shown](const char* text, const char* caption) { shown.emplace_back(text, caption); });
    int before = plat::GetMessageBoxCount();
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("WriteFile failed!", "Fatal Error!");
    plat::ShowMessageBox("Write failed!", "Fatal Error!");
    std::string stderrText = testing::internal::GetCapturedStderr();
    plat::SetMessageBoxHook(nullptr);

    EXPECT_EQ(stderrText, "");
    EXPECT_EQ(plat::GetMessageBoxCount(), before + 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(std::string("WriteFile failed!"), std::string("Fatal Error!")));
    EXPECT_EQ(shown[1].first, "Write failed!");

    testing::internal::CaptureStderr();
    plat::ShowMessageBox("after", "Caption");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: after\n");
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
