// Tests of the engine's window procedure: input reaches the interface layer, window messages log and
// act, and script lines from the editor run unless jobs are queued.
#include "root/WindowProc.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cJobHandler.h"
#include "gui/cInterface.h"
#include "root/EngineFixture.h"

namespace {

// Feeds hand-built messages straight to the window procedure and checks what they leave behind:
// the interface's pointer and buttons, the tracking flag, the cursor's display count, the console,
// the log and the quit request. The fixture starts the engine and empties the log, so Lines()
// holds only what a test's own messages caused. Editor lines travel as COPYDATA messages, and one
// test holds a job in the queue to show when they are dropped. The last test uses no fixture,
// because it needs a process without an engine.
plat::Message Make(plat::MessageType type, int x = 0, int y = 0, int button = 0) {
    plat::Message message;
    message.type = type;
    message.x = x;
    message.y = y;
    message.button = button;
    return message;
}

plat::Message Line(const std::string& data) {
    plat::Message message = Make(plat::MessageType::COPYDATA);
    message.data = data;
    return message;
}

class WindowProcTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Start();
        ClearLog();
    }
};

TEST_F(WindowProcTest, MouseInputReachesTheInterface) {
    cInterface* interface = engine->GetInterface();
    ASSERT_NE(interface, nullptr);
    WindowProc(Make(plat::MessageType::MOUSEMOVE, 320, 200));
    EXPECT_EQ(interface->GetMouseClientX(), 320);
    EXPECT_EQ(interface->GetMouseClientY(), 200);
    EXPECT_TRUE(interface->IsMouseMoved());
    EXPECT_TRUE(gMouseTracking);

    // IsButtonHeld() takes no button, so each press must be released before the next one can be
    // judged.
    struct Case {
        plat::MessageType down;
        plat::MessageType up;
        int button;
    };
    const Case cases[] = {
        {plat::MessageType::LBUTTONDOWN, plat::MessageType::LBUTTONUP, 0},
        {plat::MessageType::MBUTTONDOWN, plat::MessageType::MBUTTONUP, 1},
        {plat::MessageType::RBUTTONDOWN, plat::MessageType::RBUTTONUP, 2},
    };
    for (const Case& c : cases) {
        WindowProc(Make(c.down, 0, 0, c.button));
        EXPECT_TRUE(interface->IsButtonHeld()) << c.button;
        WindowProc(Make(c.up, 0, 0, c.button));
        EXPECT_FALSE(interface->IsButtonHeld()) << c.button;
    }

    // Leaving the window lets go of the right button.
    WindowProc(Make(plat::MessageType::RBUTTONDOWN, 0, 0, 2));
    WindowProc(Make(plat::MessageType::MOUSELEAVE));
    EXPECT_FALSE(interface->IsButtonHeld());
    EXPECT_FALSE(gMouseTracking);
    EXPECT_TRUE(Lines().empty());
}

// The display count after this call's changes; asking changes nothing.
int CursorCount() {
    // The two calls cancel out: at -1 the first goes down to -2 and the second comes back to -1,
    // which it returns.
    plat::ShowCursor(false);
    return plat::ShowCursor(true);
}

TEST_F(WindowProcTest, EachEntryArmsTheLeaveOnceAndHidesTheSystemPointer) {
    plat::ClearMessages();
    for (bool custom : {true, false}) {
        SCOPED_TRACE(custom ? "custom cursors" : "system cursor");
        engine->customCursors = custom;
        // Custom cursors push the count from 0 to -1, which hides the system pointer; with the
        // system cursor the count must stay at 0.
        const int hidden = custom ? -1 : 0;
        for (int entry = 0; entry < 2; entry++) {
            WindowProc(Make(plat::MessageType::MOUSEMOVE, 10, 10));
            // A second move in the same entry must not hide again, or the count would reach -2 and
            // one show at the leave would not be enough.
            WindowProc(Make(plat::MessageType::MOUSEMOVE, 11, 10));
            EXPECT_TRUE(gMouseTracking);
            EXPECT_EQ(CursorCount(), hidden);
            EXPECT_TRUE(plat::TakeMouseLeave()) << "armed";
            // TakeMouseLeave() used up the arming, but gMouseTracking is still set, so this move
            // must not arm it again.
            WindowProc(Make(plat::MessageType::MOUSEMOVE, 12, 10));
            EXPECT_FALSE(plat::TakeMouseLeave()) << "armed once per entry";
            // The leave message ends the entry and clears the flag, which lets the second pass of
            // the loop arm and hide afresh.
            WindowProc(Make(plat::MessageType::MOUSELEAVE));
            EXPECT_FALSE(gMouseTracking);
            EXPECT_EQ(CursorCount(), 0);
        }
    }
    // A count pushed further down by others still comes back to showing.
    engine->customCursors = true;
    plat::ShowCursor(false);
    plat::ShowCursor(false);
    // Two hides put the count at -2. Adding one would leave it at -1 and the pointer invisible, so
    // the leave has to raise it all the way to 0.
    WindowProc(Make(plat::MessageType::MOUSELEAVE));
    EXPECT_EQ(CursorCount(), 0);
}

TEST_F(WindowProcTest, TestInputOpensTheConsole) {
    ASSERT_FALSE(gConsole->IsOpen());
    WindowProc(Make(plat::MessageType::OPENCONSOLE));
    EXPECT_TRUE(gConsole->IsOpen());
}

TEST_F(WindowProcTest, WindowMessagesLogAndCloseAsksToQuit) {
    WindowProc(Make(plat::MessageType::ACTIVATE, 1));
    WindowProc(Make(plat::MessageType::QUERYOPEN));
    WindowProc(Make(plat::MessageType::SYSCOMMAND_RESTORE));
    EXPECT_EQ(engine->quitRequests, 0);
    WindowProc(Make(plat::MessageType::CLOSE));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"System: Activate...", "System: Query Open...",
                                                 "System: Restore...", "System: Close..."}));
    EXPECT_EQ(engine->quitRequests, 1);
    EXPECT_TRUE(engine->Tick());
}

TEST_F(WindowProcTest, TypedCharactersFeedTheOpenConsole) {
    WindowProc(Make(plat::MessageType::CHAR));  // a closed console ignores them
    gConsole->SetOpen(true);
    for (char c : std::string("echo typed")) {
        plat::Message message = Make(plat::MessageType::CHAR);
        // The cast to uint8_t keeps the code within 0 to 255 where plain char is signed.
        message.character = static_cast<uint8_t>(c);
        WindowProc(message);
    }
    EXPECT_STREQ(gConsole->GetInput().GetText(), "echo typed");
}

// The link's frame reader cuts lines at their first NUL and refuses oversized frames; the window
// procedure runs what it is handed.
TEST_F(WindowProcTest, EditorLinesRunAsTheLinkHandsThemOver) {
    WindowProc(Line("echo fromeditor"));
    WindowProc(Line("quit"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"fromeditor"}));
    EXPECT_TRUE(engine->IsQuitting());
}

// The job thread holds a job while the main thread hands over editor lines.
using WindowProcThreads = WindowProcTest;

TEST_F(WindowProcThreads, EditorLinesAreDroppedWhileJobsAreQueued) {
    cTestWorker worker;
    // The hold is set before the job is added; otherwise the job thread could finish it before the
    // line arrives.
    worker.hold.store(true);
    engine->GetJobHandler()->AddJob(&worker, 0, cString("load"));
    WindowProc(Line("echo lost"));
    worker.hold.store(false);
    // The job ends on another thread, so the queue must be seen empty before the next line is
    // sent, or that line could be dropped too.
    ASSERT_TRUE(WaitUntil([&] { return engine->GetJobHandler()->GetQueuedCount() == 0; }));
    WindowProc(Line("echo kept"));
    // "lost" does not turn up later either: a line that meets a busy queue is discarded, not kept
    // for afterwards.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"kept"}));
}

TEST(WindowProcWithoutEngine, MessagesBeforeTheApplicationExistsDoNothing) {
    ASSERT_EQ(gEngine, nullptr);
    const plat::MessageType types[] = {plat::MessageType::ACTIVATE,    plat::MessageType::CLOSE,
                                       plat::MessageType::CHAR,        plat::MessageType::MOUSEMOVE,
                                       plat::MessageType::LBUTTONDOWN, plat::MessageType::MOUSEWHEEL,
                                       plat::MessageType::MOUSELEAVE,  plat::MessageType::COPYDATA};
    for (plat::MessageType type : types) {
        WindowProc(Make(type));
    }
    // Returning from every call without touching the absent engine is the whole test.
    SUCCEED();
}

}  // namespace
