// Tests of the message pump: SDL events become the engine's messages, the editor's script lines
// come out as COPYDATA (buffered across calls, oversized frames skipped, absurd lengths end the
// link), and a posted quit.
#include <SDL2/SDL.h>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

#include "platform/LinkTestHelpers.h"
#include "platform/MainWindow.h"
#include "platform/QuitSignals.h"

namespace {

using plat::Message;
using plat::MessageType;

// Takes messages in the pump's order and stops at its first empty report. Whatever arrives after
// that report is left for the next call.
std::vector<Message> DrainMessages() {
    std::vector<Message> messages;
    Message message;
    while (plat::PeekMessage(message)) {
        messages.push_back(message);
    }
    return messages;
}

// --- editor lines ---

class PumpEditorTest : public RuntimeFolderFixture {
protected:
    // The order matters: the socket must listen before the link can connect to it, and Accept
    // takes the connection made by then.
    void SetUp() override {
        ASSERT_TRUE(editor.IsListening());
        ASSERT_TRUE(plat::IsEditorRunning());
        ASSERT_TRUE(editor.Accept());
    }
    // Turns each outcome into text, so a timeout or a wrong type shows in the failed comparison.
    // It cannot be an empty string, because an empty line is valid data.
    std::string NextLine() {
        Message message;
        if (!WaitForMessage(message)) {
            return "<no message>";
        }
        return message.type == MessageType::COPYDATA ? message.data : "<other message>";
    }

    // Pumps, nothing coming out, until the link connects again, and accepts that connection.
    bool AcceptReconnection() {
        // The steady clock does not jump with the system time, so the wait has a firm bound even
        // when the link never comes back.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (!editor.HasPendingConnection() && std::chrono::steady_clock::now() < deadline) {
            // Draining is also what drives the link: it tries to connect again only as the pump is
            // called.
            EXPECT_TRUE(DrainMessages().empty());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Reached after a timeout too; the caller's ASSERT_TRUE then judges the result.
        return editor.Accept();
    }

    // Built after the base class, whose folder PathOf needs, and before SetUp, which expects the
    // socket to be listening.
    TestEditor editor{PathOf("editor.sock")};
};

// The editor writes from another thread: more than the socket holds at once.
class PumpEditorThreads : public PumpEditorTest {};

TEST_F(PumpEditorTest, ScriptLinesComeOutAsCopyData) {
    // The length 14 is given because a plain literal would stop at the NUL: 3 for "run", 1 for the
    // NUL, 10 for "junk after". All four frames go out in one write, so the pump must also find
    // the borders between them.
    ASSERT_TRUE(editor.Write(Frame("SetProperty Speed 2") + Frame(std::string("run\0junk after", 14)) +
                             Frame("") + Frame("last")));
    EXPECT_EQ(NextLine(), "SetProperty Speed 2");
    EXPECT_EQ(NextLine(), "run") << "a NUL ends the line";
    EXPECT_EQ(NextLine(), "");
    EXPECT_EQ(NextLine(), "last");
    EXPECT_TRUE(DrainMessages().empty());
}

TEST_F(PumpEditorTest, PartialFramesWaitForTheirRest) {
    // The cuts after 2 and after 11 bytes fall inside the length and inside the text, so both
    // kinds of remainder have to be kept from one call to the next.
    std::string bytes = Frame("CreateEntity Flower");
    ASSERT_TRUE(editor.Write(bytes.substr(0, 2)));
    EXPECT_TRUE(DrainMessages().empty());
    ASSERT_TRUE(editor.Write(bytes.substr(2, 9)));
    EXPECT_TRUE(DrainMessages().empty());
    ASSERT_TRUE(editor.Write(bytes.substr(11)));
    EXPECT_EQ(NextLine(), "CreateEntity Flower");
}

TEST_F(PumpEditorThreads, FramesOverTheLimitAreSkippedAndTheLinkGoesOn) {
    const uint32_t limit = plat::EditorLink::MAX_LINE_SIZE;
    std::string atLimit(limit, 'a');
    // Inside the oversized frame lies what looks like a frame; skipping exactly its length
    // must not take that for a line.
    std::string inside = Frame("hidden");
    // One byte over the limit, the shortest frame that must be skipped.
    std::string oversized(limit + 1, 'b');
    oversized.replace(0, inside.size(), inside);
    // A write larger than the socket's buffer blocks until the other side reads. On the test's own
    // thread it would wait forever, since that thread is also the one that pumps.
    std::thread writer([&]() { editor.Write(Frame(atLimit) + Frame(oversized) + Frame("after")); });
    EXPECT_EQ(NextLine(), atLimit) << "exactly the limit is still a line";
    EXPECT_EQ(NextLine(), "after");
    // Joined only after "after" has come out: by then the pump has read the last frame, and the
    // writer has nothing left to wait for.
    writer.join();
    EXPECT_TRUE(DrainMessages().empty());
    EXPECT_TRUE(plat::GetEditorLink().IsConnected());
    // One more frame after the skipped one shows that the reader stands at a frame's border again.
    ASSERT_TRUE(editor.Write(Frame("still here")));
    EXPECT_EQ(NextLine(), "still here");
}

TEST_F(PumpEditorTest, EditorClosingDropsTheLinkAndItsUnfinishedFrame) {
    // The 7 bytes begin a frame that will never be completed. If they outlived the connection they
    // would stand in front of the first frame of the next one and spoil "reconnected" below.
    ASSERT_TRUE(editor.Write(Frame("whole") + Frame("unfinished").substr(0, 7)));
    EXPECT_EQ(NextLine(), "whole");
    editor.CloseClient();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    // The link learns of the closed socket by reading from it, so the loop keeps pumping until the
    // state changes or the time is up.
    while (plat::GetEditorLink().IsConnected() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(DrainMessages().empty());
    }
    EXPECT_FALSE(plat::GetEditorLink().IsConnected());
    // The pump connects again by itself (at most once a second) and lines flow once more.
    ASSERT_TRUE(AcceptReconnection());
    ASSERT_TRUE(editor.Write(Frame("reconnected")));
    EXPECT_EQ(NextLine(), "reconnected");
}

TEST_F(PumpEditorTest, ALengthFarBeyondTheLimitEndsTheLinkWhichReconnects) {
    // Skipping 4 GiB would leave the program deaf to the editor: the stream is out of step instead.
    testing::internal::CaptureStderr();
    // The frame before the bad length is complete and must still be delivered. The one behind it
    // must not, because with that length no border after it can be found.
    ASSERT_TRUE(editor.Write(Frame("before") + LengthPrefix(0xFFFFFFFF) + Frame("lost")));
    EXPECT_EQ(NextLine(), "before");
    EXPECT_TRUE(DrainMessages().empty());
    EXPECT_FALSE(plat::GetEditorLink().IsConnected());
    // The link closes its own end too, which is how the editor learns that it has to accept a new
    // connection.
    EXPECT_TRUE(editor.PeerClosed());
    const std::string errors = testing::internal::GetCapturedStderr();
    // This is 0xFFFFFFFF in decimal: the error line names the length that ended the link.
    EXPECT_NE(errors.find("4294967295"), std::string::npos) << errors;
    // As after any drop the pump connects again by itself.
    ASSERT_TRUE(AcceptReconnection());
    ASSERT_TRUE(editor.Write(Frame("after")));
    EXPECT_EQ(NextLine(), "after");
}

TEST(FrameReaderTest, LengthsUpTo1MiBAreSkippedLongerOnesBreakTheStream) {
    const uint32_t bound = plat::EditorLink::MAX_SKIPPED_SIZE;
    struct Case {
        uint32_t length;
        bool broken;
    };
    // Tries both limits at their edges: the first length that is skipped, the last one skipped,
    // and the first that breaks the stream. The largest 32-bit value comes last, as adding even a
    // small header size to it in 32 bits would wrap round to a small, harmless-looking number.
    for (const Case& test : {Case{plat::EditorLink::MAX_LINE_SIZE + 1, false}, Case{bound, false},
                             Case{bound + 1, true}, Case{0xFFFFFFFF, true}}) {
        plat::EditorLink::FrameReader reader;
        std::string bytes = Frame("first") + LengthPrefix(test.length);
        // A broken case gets no body: the reader has to give up on the length alone, without
        // waiting for the bytes it promises.
        if (!test.broken) {
            bytes += std::string(test.length, 'x');
        }
        bytes += Frame("next");
        reader.Append(bytes.data(), bytes.size());
        std::string line;
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(line, "first");
        // For a skipped length this call passes over the whole body and finds "next"; for a broken
        // one it finds nothing, although "next" is in the buffer.
        EXPECT_EQ(reader.Next(line), !test.broken) << test.length;
        EXPECT_EQ(reader.IsBroken(), test.broken) << test.length;
        if (!test.broken) {
            EXPECT_EQ(line, "next");
        }
        // Feeds the same bytes again. A reader still in step finds "first" at once, while a broken
        // one refuses even this well-formed frame.
        reader.Append(bytes.data(), bytes.size());
        EXPECT_EQ(reader.Next(line), !test.broken) << "a broken stream yields nothing more";
    }
}

// --- SDL events ---

class PumpSdlTest : public RuntimeFolderFixture {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    // SDL is shut down first, then the base fixture clears up.
    void TearDown() override {
        SDL_Quit();
        RuntimeFolderFixture::TearDown();
    }
    // SDL copies the event into its queue, so the local may go. It returns 1 when the event was
    // queued, 0 when a filter dropped it and a negative value on error. A failed ASSERT here
    // leaves only Push; the test itself goes on.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static SDL_Event Key(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        return event;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    }
};

// A message of another kind is reported, yet its character is still added, so the returned text
// shows where it stood. The cast keeps one byte, so U+00E9 compares equal to "\xe9".
std::string Characters(const std::vector<Message>& messages) {
    std::string text;
    for (const Message& message : messages) {
        EXPECT_EQ(message.type, MessageType::CHAR);
        text += static_cast<char>(message.character);
    }
    return text;
}

TEST_F(PumpSdlTest, ControlKeysTypeTheirCharacters) {
    // The first five type 8, 9, 13, 13 and 27. The letter types nothing here because its character
    // arrives as SDL_TEXTINPUT; taking it from the key press as well would double it.
    for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_a,
                            SDLK_F1, SDLK_DELETE, SDLK_LEFT}) {
        Push(Key(key));
    }
    // Return is used because its press does type: a pump that ignored the difference would give a
    // third "\r".
    SDL_Event release = Key(SDLK_RETURN);
    release.type = SDL_KEYUP;
    Push(release);
    EXPECT_EQ(Characters(DrainMessages()), "\b\t\r\r\x1b") << "other keys and releases type nothing";
}

TEST_F(PumpSdlTest, TypedTextBecomesEightBitCharacters) {
    struct Case {
        const char* utf8;
        std::string expected;
    };
    // Some literals are split because a hex escape takes in each hex digit that follows: "\xac"
    // directly before a "b" would be read as one longer escape.
    const Case cases[] = {
        {"abc", "abc"},
        {"\xc3\xa9\xc3\xbf", "\xe9\xff"},  // é ÿ: the top of the 8-bit range
        {"a\xe2\x82\xac"
         "b\xf0\x9f\x90\x9d"
         "c",
         "abc"},  // € and a bee emoji: above U+00FF, dropped
        {"\xc4\x80"
         "d",
         "d"},  // U+0100: the first one dropped
        {"x\xff\xc3"
         "y\x80z",
         "xyz"},  // stray and cut-short bytes skipped
    };
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event is zeroed and the copy leaves its last byte alone, so the text always ends in
        // a NUL.
        std::strncpy(event.text.text, c.utf8, sizeof(event.text.text) - 1);
        Push(event);
        // Drained once per case, so that the characters of one case cannot run into the next.
        EXPECT_EQ(Characters(DrainMessages()), c.expected) << c.utf8;
    }
}

TEST_F(PumpSdlTest, MouseEventsCarryPositionButtonAndWheel) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 320;
    move.motion.y = 17;
    Push(move);
    const struct {
        Uint8 sdlButton;
        MessageType down;
        MessageType up;
        int button;
    } buttons[] = {{SDL_BUTTON_LEFT, MessageType::LBUTTONDOWN, MessageType::LBUTTONUP, 0},
                   {SDL_BUTTON_MIDDLE, MessageType::MBUTTONDOWN, MessageType::MBUTTONUP, 1},
                   {SDL_BUTTON_RIGHT, MessageType::RBUTTONDOWN, MessageType::RBUTTONUP, 2}};
    // Queues six events, a press and a release for each button, in the order the checks below
    // index them.
    for (const auto& b : buttons) {
        for (bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = b.sdlButton;
            event.button.x = 5;
            event.button.y = 6;
            Push(event);
        }
    }
    SDL_Event extra{};
    extra.type = SDL_MOUSEBUTTONDOWN;
    extra.button.button = SDL_BUTTON_X1;  // no message for it
    Push(extra);
    // One notch is 120 units, and a flipped direction reverses the sign. 1000 notches would be
    // 120000, which is held at 32767, the top of a signed 16-bit value.
    const struct {
        float notches;
        Uint32 direction;
        int wheel;
    } wheels[] = {{1, SDL_MOUSEWHEEL_NORMAL, 120},
                  {-2, SDL_MOUSEWHEEL_NORMAL, -240},
                  {1, SDL_MOUSEWHEEL_FLIPPED, -120},
                  {0.5f, SDL_MOUSEWHEEL_NORMAL, 60},
                  {1000, SDL_MOUSEWHEEL_NORMAL, 32767}};
    for (const auto& w : wheels) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        // The cast makes 0 of half a notch, so the expected 0.5 * 120 = 60 can only come from
        // preciseY.
        event.wheel.y = static_cast<Sint32>(w.notches);
        event.wheel.preciseY = w.notches;
        event.wheel.direction = w.direction;
        Push(event);
    }
    // The leave message is requested before the pointer leaves; it has to come out last, at index
    // 12.
    plat::TrackMouseLeave();
    Push(Window(SDL_WINDOWEVENT_LEAVE));

    std::vector<Message> messages = DrainMessages();
    // One move, six button messages, five wheel messages and one leave. The X1 press would make a
    // fourteenth, so the size also proves that it gave none.
    ASSERT_EQ(messages.size(), 1u + 6u + 5u + 1u);
    EXPECT_EQ(messages[0].type, MessageType::MOUSEMOVE);
    EXPECT_EQ(messages[0].x, 320);
    EXPECT_EQ(messages[0].y, 17);
    for (size_t i = 0; i < 3; i++) {
        for (size_t j = 0; j < 2; j++) {
            // The move takes index 0, then each button has two places: the right button's release,
            // i = 2 and j = 1, is at 1 + 4 + 1 = 6.
            const Message& m = messages[1 + 2 * i + j];
            EXPECT_EQ(m.type, j == 0 ? buttons[i].down : buttons[i].up) << i;
            EXPECT_EQ(m.button, buttons[i].button);
            EXPECT_EQ(m.x, 5);
            EXPECT_EQ(m.y, 6);
        }
    }
    for (size_t i = 0; i < 5; i++) {
        // The wheel messages follow the seven before them, at indices 7 to 11.
        EXPECT_EQ(messages[7 + i].type, MessageType::MOUSEWHEEL);
        EXPECT_EQ(messages[7 + i].wheel, wheels[i].wheel) << wheels[i].notches;
    }
    EXPECT_EQ(messages[12].type, MessageType::MOUSELEAVE);
}

TEST_F(PumpSdlTest, WindowEventsAndQuit) {
    // Seven events give five messages: maximizing is reported like restoring, and moving and
    // exposing give none.
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_CLOSE,
                       SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_MOVED,
                       SDL_WINDOWEVENT_EXPOSED}) {
        Push(Window(what));
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    std::vector<Message> messages = DrainMessages();
    std::vector<MessageType> types;
    for (const Message& m : messages) {
        types.push_back(m.type);
    }
    EXPECT_EQ(types, (std::vector<MessageType>{MessageType::ACTIVATE, MessageType::ACTIVATE,
                                               MessageType::CLOSE, MessageType::SYSCOMMAND_RESTORE,
                                               MessageType::SYSCOMMAND_RESTORE, MessageType::QUIT}));
    ASSERT_EQ(messages.size(), 6u);
    // Both focus events become ACTIVATE, and x tells them apart: 1 for gained, 0 for lost.
    EXPECT_EQ(messages[0].x, 1);
    EXPECT_EQ(messages[1].x, 0);
    EXPECT_EQ(messages[5].exitCode, 0);
}

TEST_F(PumpSdlTest, PostedQuitComesAfterWhatIsPendingAndOnlyOnce) {
    // The quit is posted before the key is pushed, and still has to come out after it.
    plat::PostQuitMessage(3);
    Push(Key(SDLK_ESCAPE));
    std::vector<Message> messages = DrainMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].type, MessageType::CHAR);
    EXPECT_EQ(messages[1].type, MessageType::QUIT);
    EXPECT_EQ(messages[1].exitCode, 3);
    EXPECT_TRUE(DrainMessages().empty());
}

// A quit signal is taken as a close, ahead of a flood of input, and a frame follows it at once.
TEST_F(PumpSdlTest, AQuitSignalGoesBeforeAFloodAndAFrameFollowsIt) {
    plat::InstallQuitSignals();
    for (int i = 0; i < 100; ++i) {
        Push(Key(SDLK_ESCAPE));
    }
    Message message;
    // Takes one of the 100 characters before the signal is raised, which leaves the 99 counted
    // below.
    ASSERT_TRUE(plat::PeekMessage(message));
    EXPECT_EQ(message.type, MessageType::CHAR);
    ASSERT_EQ(std::raise(SIGTERM), 0);  // the handler runs now; the process goes on
    ASSERT_TRUE(plat::PeekMessage(message));
    EXPECT_EQ(message.type, MessageType::CLOSE);
    // Reports nothing although 99 events still wait. A loop that drains the pump until it is empty
    // thus gets to its frame right after the close, not after the flood.
    EXPECT_FALSE(plat::PeekMessage(message)) << "the frame that sees the quit";
    EXPECT_EQ(DrainMessages().size(), 99u) << "the flood is still there, in order";
    // The pump took the signal when it gave out CLOSE, so nothing is left here.
    EXPECT_FALSE(plat::TakeQuitSignal()) << "taken once";
}

TEST(PumpTest, NothingPendingWithoutSdlOrLinks) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    Message message;
    // Preset to a real type, so that the check below shows an empty report clearing the message
    // and not leaving the old type in it.
    message.type = MessageType::CLOSE;
    EXPECT_FALSE(plat::PeekMessage(message));
    EXPECT_EQ(message.type, MessageType::NONE);
    // A posted quit needs no SDL event queue: it comes out with its own exit code and then is
    // gone.
    plat::PostQuitMessage(7);
    ASSERT_TRUE(plat::PeekMessage(message));
    EXPECT_EQ(message.type, MessageType::QUIT);
    EXPECT_EQ(message.exitCode, 7);
    EXPECT_FALSE(plat::PeekMessage(message));
}

}  // namespace
