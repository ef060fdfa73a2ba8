// Tests of the test input: injected events come out of the real pump as the devices' would; text is
// cut between characters; the input file's events are released frame by frame in file order, its
// bad lines reported, and only headless runs read it.
#include "platform/TestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/PumpTestHelpers.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

namespace {

using Strings = std::vector<std::string>;

using TestInputTest = SdlEventsFixture;

TEST_F(TestInputTest, MouseEventsComeOutAtThePointer) {
    ASSERT_TRUE(plat::InjectMouseMove(70000, -40000));
    ASSERT_TRUE(plat::InjectMouseMove(12, 34));
    for (int button : {0, 1, 2}) {
        ASSERT_TRUE(plat::InjectMouseButton(button, true));
        ASSERT_TRUE(plat::InjectMouseButton(button, false));
    }
    EXPECT_FALSE(plat::InjectMouseButton(3, true));
    ASSERT_TRUE(plat::InjectMouseWheel(1));
    ASSERT_TRUE(plat::InjectMouseWheel(-2));
    EXPECT_EQ(DrainFrame(),
              (Strings{"move 32767,-32768", "move 12,34", "down 0 at 12,34", "up 0", "down 1 at 12,34",
                       "up 1", "down 2 at 12,34", "up 2", "wheel 120", "wheel -240"}));
}

TEST_F(TestInputTest, ALeaveIsReportedOnlyOncePerArming) {
    ASSERT_TRUE(plat::InjectMouseLeave());
    EXPECT_TRUE(DrainFrame().empty()) << "not armed";
    EXPECT_TRUE(plat::TrackMouseLeave());
    ASSERT_TRUE(plat::InjectMouseLeave());
    ASSERT_TRUE(plat::InjectMouseLeave());
    EXPECT_EQ(DrainFrame(), Strings{"leave"});
    plat::TrackMouseLeave();
    plat::ClearMessages();
    ASSERT_TRUE(plat::InjectMouseLeave());
    EXPECT_TRUE(DrainFrame().empty()) << "a cleared pump starts disarmed";
}

TEST_F(TestInputTest, TextIsCutIntoEventsBetweenCharacters) {
    // 30 ASCII bytes, then two-, three- and four-byte characters across the 31-byte limits.
    std::string text = std::string(30, 'a') + "\xc3\xa9" + std::string(27, 'b') + "\xe2\x82\xac" +
                       std::string(28, 'c') + "\xf0\x9f\x90\x9d" + "z";
    ASSERT_TRUE(plat::InjectText(text));
    std::string joined;
    SDL_Event event;
    std::vector<size_t> sizes;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        const std::string piece = event.text.text;
        EXPECT_LE(piece.size(), 31u);
        EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80) << "starts inside a character";
        joined += piece;
        sizes.push_back(piece.size());
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(sizes, (std::vector<size_t>{30, 29, 31, 5})) << "the last fills all 31 bytes";

    ASSERT_TRUE(plat::InjectText("a\xc3\xa9\xe2\x82\xac"));
    EXPECT_EQ(DrainFrame(), (Strings{"char a", "char 233"})) << "what has no 8-bit form is dropped";
    ASSERT_TRUE(plat::InjectText(""));
    EXPECT_TRUE(DrainFrame().empty());
}

TEST_F(TestInputTest, AConsoleRequestKeepsItsPlaceAmongTheEvents) {
    ASSERT_TRUE(plat::InjectText("a"));
    ASSERT_TRUE(plat::InjectConsoleRequest());
    ASSERT_TRUE(plat::InjectKey("Tab", true));
    ASSERT_TRUE(plat::InjectConsoleRequest());
    EXPECT_EQ(DrainFrame(), (Strings{"char a", "console", "char 9", "console"}));
}

// The real program's case: SDL's video on its dummy driver with the main window registered, a
// headless run, QUILLIMET_INPUT naming the file.
class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearMessages();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        plat::SetMainWindow(window);
    }
    void TearDown() override {
        plat::ClearMessages();
        plat::SetMainWindow(nullptr);
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    void WriteInput(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    // The input messages of each frame; window messages of the driver's own are left out.
    std::vector<Strings> RunFrames(int frames) const {
        std::vector<Strings> out;
        for (int i = 0; i < frames; i++) {
            Strings frame;
            for (const std::string& m : DrainFrame()) {
                if (m.rfind("activate", 0) != 0 && m.rfind("type", 0) != 0) {
                    frame.push_back(m);
                }
            }
            out.push_back(frame);
        }
        return out;
    }

    ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv headless{"QUILLIMET_HEADLESS", "1"};
    TempFolder folder;
    std::string path = folder.Path() + "/input.txt";
    ScopedEnv input{"QUILLIMET_INPUT", path.c_str()};
    SDL_Window* window = nullptr;
};

TEST_F(InputFileTest, EventsAreReleasedOnceTheirFrameHasComeInFileOrderWithinAFrame) {
    WriteInput("# frame 0 comes before the first frame runs\r\n"
               "0 move 5 6\r\n"
               "0 keydown A\r\n"
               "0 text a\r\n"
               "2 console\r\n"
               "1 text b\r\n"  // after a later frame's line: still released at its own frame
               "2 keydown Return\r\n"
               "4 buttondown right\r\n"
               "0 text c\r\n"  // long overdue: the first frame
               "4 wheel 1\r\n");
    testing::internal::CaptureStderr();
    std::vector<Strings> frames = RunFrames(6);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames, (std::vector<Strings>{{"move 5,6", "char a", "char c"},
                                            {"char b"},
                                            {"console", "char 13"},
                                            {},
                                            {"down 2 at 5,6", "wheel 120"},
                                            {}}));
    // One line for each line due before the line above it.
    EXPECT_NE(errors.find("line 6: frame 1 comes after frame 2 of line 5"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line 9: frame 0 comes after frame 4 of line 8"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
}

TEST_F(InputFileTest, WhatSdlsFullQueueCannotTakeWaitsForTheNextFrame) {
    WriteInput("0 text a\n0 text b\n");
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    int pushed = 0;
    while (SDL_PushEvent(&user) == 1) {
        ++pushed;
    }
    ASSERT_GT(pushed, 1000);
    plat::ReleaseInput(0);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT), 0) << "no room yet";
    SDL_FlushEvent(SDL_USEREVENT);
    std::vector<Strings> frames = RunFrames(2);
    EXPECT_EQ(frames, (std::vector<Strings>{{"char a", "char b"}, {}})) << "nothing was lost";
}

// A flood far larger than SDL's queue comes through whole within its frame, and the queue is
// counted about once per queueful, not once per message (which made a million lines take minutes).
TEST_F(InputFileTest, AFloodOfLinesIsReleasedInTimeLinearInItsLines) {
    constexpr int LINES = 200000;
    std::string bytes;
    for (int i = 0; i < LINES; ++i) {
        bytes += "0 text x\n";
    }
    WriteInput(bytes);
    const int countsBefore = plat::GetQueueCountsForTesting();
    int chars = 0;
    for (const std::string& m : DrainFrame()) {
        chars += m == "char x";
    }
    EXPECT_EQ(chars, LINES);
    EXPECT_LT(plat::GetQueueCountsForTesting() - countsBefore, 100);
}

// A click line's driver moves the pointer at each step; the move comes back as a message within the
// same frame, yet the driver steps once a frame (the world hovers by the pointer only in the next
// one), and the lines after the click wait until it is done.
TEST_F(InputFileTest, AClickLineStepsOnceAFrameAndTheLinesAfterItWait) {
    struct Driver : plat::ClickDriver {
        int steps = 0;
        void Begin(const plat::InputEvent&) override { steps = 0; }
        bool Step() override {
            ++steps;
            plat::InjectMouseMove(10 * steps, 7);
            return steps < 3;
        }
    } driver;
    plat::SetClickDriver(&driver);
    WriteInput("1 click bed_1\n1 text z\n");
    std::vector<Strings> frames = RunFrames(5);
    plat::SetClickDriver(nullptr);
    EXPECT_EQ(frames, (std::vector<Strings>{{}, {"move 10,7"}, {"move 20,7"}, {"move 30,7", "char z"}, {}}));
    EXPECT_EQ(driver.steps, 3);
}

TEST_F(InputFileTest, BadLinesAreReportedWithTheirNumberAndSkipped) {
    WriteInput("0 text x\n"
               "# comment\n"
               "0 keydown Nonsense\r\n"
               "\n"
               "zero text y\n"
               "1 text z\n");
    testing::internal::CaptureStderr();
    std::vector<Strings> frames = RunFrames(2);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames, (std::vector<Strings>{{"char x"}, {"char z"}}));
    EXPECT_NE(errors.find("line 3 skipped, cannot read: 0 keydown Nonsense\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line 5 skipped, cannot read: zero text y\n"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("line 1 "), std::string::npos) << errors;
}

TEST_F(InputFileTest, AFileThatCannotBeReadIsNamed) {
    ScopedEnv missing("QUILLIMET_INPUT", (folder.Path() + "/missing.txt").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunFrames(1), std::vector<Strings>{{}});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot read '" + folder.Path() + "/missing.txt'"), std::string::npos) << errors;
    EXPECT_FALSE(plat::LoadInputFile(folder.Path().c_str())) << "a folder";
}

TEST_F(InputFileTest, OnlyHeadlessRunsReadTheFile) {
    WriteInput("0 text x\n");
    ScopedEnv notHeadless("QUILLIMET_HEADLESS", nullptr);
    ScopedEnv display("DISPLAY", ":4242");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunFrames(2), (std::vector<Strings>{{}, {}}));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("QUILLIMET_INPUT: ignored"), std::string::npos) << errors;
}

TEST(InputFileWithoutSdl, ThePumpStartsSdlsEventsForTheFile) {
    plat::ClearMessages();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    TempFolder folder;
    const std::string path = folder.Path() + "/input.txt";
    std::ofstream(path, std::ios::binary) << "1 text q\n";
    ScopedEnv headless("QUILLIMET_HEADLESS", "1");
    ScopedEnv input("QUILLIMET_INPUT", path.c_str());
    EXPECT_TRUE(DrainFrame().empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "nothing due yet";
    EXPECT_EQ(DrainFrame(), Strings{"char q"});
    plat::ClearMessages();
    SDL_Quit();
}

}  // namespace
