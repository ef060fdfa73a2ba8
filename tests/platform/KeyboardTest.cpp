// Tests of the keyboard: the scan code of every key the table knows, through injected key events
// and the real pump; keys without one are ignored; the state reads all 0 while not acquired or
// without the input focus, and losing the focus releases every held key.
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/PumpTestHelpers.h"
#include "platform/ScopedEnv.h"
#include "platform/TestInput.h"

namespace {

// Each test gets its own acquired keyboard on top of the SDL event fixture. Press puts a key event
// into SDL's queue and runs the pump, and Held then reads back the state the pump left, so the
// tests cover the whole way from event to state byte.
class KeyboardTest : public SdlEventsFixture {
protected:
    // The base SetUp goes first: key injection is refused until SDL's event system is up.
    void SetUp() override {
        SdlEventsFixture::SetUp();
        keyboard = plat::CreateKeyboard();
        EXPECT_TRUE(keyboard->SetDataFormat());
        // No window is needed here: a null one is accepted, and the foreground flag still makes
        // reads depend on the focus.
        EXPECT_TRUE(keyboard->SetCooperativeLevel(nullptr, plat::COOP_NONEXCLUSIVE | plat::COOP_FOREGROUND));
        EXPECT_TRUE(keyboard->SetBufferSize(16));
        EXPECT_TRUE(keyboard->Acquire());
    }
    // The keyboard is released before the base fixture takes SDL's events down. The pointer is a
    // plain one, so this call is what ends its life.
    void TearDown() override {
        keyboard->Release();
        SdlEventsFixture::TearDown();
    }

    // The codes whose byte is KEY_HELD; any other non-zero byte is reported as a failure.
    std::set<int> Held() const {
        uint8_t state[plat::KEY_STATE_SIZE];
        // The filler shows whether GetState writes the whole array: a byte it left alone would
        // still be 0x55 and not the 0 expected of a key that is up.
        std::memset(state, 0x55, sizeof(state));
        // The result is ignored on purpose. Tests also call this while the keyboard is not
        // acquired or has no focus, where GetState returns false but must still zero the array.
        keyboard->GetState(state);
        std::set<int> held;
        for (int code = 0; code < plat::KEY_STATE_SIZE; code++) {
            if (state[code] == plat::KEY_HELD) {
                held.insert(code);
            } else {
                EXPECT_EQ(state[code], 0) << "code " << code;
            }
        }
        return held;
    }
    static void Press(SDL_Scancode key, bool down) {
        // A failed assertion leaves only Press, not the calling test, which goes on with the key
        // unchanged.
        ASSERT_TRUE(plat::InjectScancode(key, down));
        // Injection only queues the event; the key state changes when the pump takes it. The
        // messages that come out are dropped here.
        DrainFrame();
    }

    // As a member this is set before SetUp runs and restored after TearDown, so the keyboard is
    // headless for its whole life and counts as focused without a window.
    ScopedEnv headless{"QUILLIMET_HEADLESS", "1"};
    plat::Keyboard* keyboard = nullptr;
};

TEST_F(KeyboardTest, EveryKeyOfTheTableGivesItsScanCode) {
    struct Row {
        SDL_Scancode key;
        int code;
    };
    // The codes are written out by hand so that an error in the table cannot hide. Many codes
    // above 128 are a lower key's code plus 128: keypad Enter is 28 + 128 = 156, right Ctrl 29 +
    // 128 = 157, and Up is keypad 8's 72 + 128 = 200.
    const Row rows[] = {
        {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_2, 3},
        {SDL_SCANCODE_3, 4},
        {SDL_SCANCODE_4, 5},
        {SDL_SCANCODE_5, 6},
        {SDL_SCANCODE_6, 7},
        {SDL_SCANCODE_7, 8},
        {SDL_SCANCODE_8, 9},
        {SDL_SCANCODE_9, 10},
        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_MINUS, 12},
        {SDL_SCANCODE_EQUALS, 13},
        {SDL_SCANCODE_BACKSPACE, 14},
        {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_W, 17},
        {SDL_SCANCODE_E, 18},
        {SDL_SCANCODE_R, 19},
        {SDL_SCANCODE_T, 20},
        {SDL_SCANCODE_Y, 21},
        {SDL_SCANCODE_U, 22},
        {SDL_SCANCODE_I, 23},
        {SDL_SCANCODE_O, 24},
        {SDL_SCANCODE_P, 25},
        {SDL_SCANCODE_LEFTBRACKET, 26},
        {SDL_SCANCODE_RIGHTBRACKET, 27},
        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_S, 31},
        {SDL_SCANCODE_D, 32},
        {SDL_SCANCODE_F, 33},
        {SDL_SCANCODE_G, 34},
        {SDL_SCANCODE_H, 35},
        {SDL_SCANCODE_J, 36},
        {SDL_SCANCODE_K, 37},
        {SDL_SCANCODE_L, 38},
        {SDL_SCANCODE_SEMICOLON, 39},
        {SDL_SCANCODE_APOSTROPHE, 40},
        {SDL_SCANCODE_GRAVE, 41},
        {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_BACKSLASH, 43},
        {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_X, 45},
        {SDL_SCANCODE_C, 46},
        {SDL_SCANCODE_V, 47},
        {SDL_SCANCODE_B, 48},
        {SDL_SCANCODE_N, 49},
        {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_COMMA, 51},
        {SDL_SCANCODE_PERIOD, 52},
        {SDL_SCANCODE_SLASH, 53},
        {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_CAPSLOCK, 58},
        {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F2, 60},
        {SDL_SCANCODE_F3, 61},
        {SDL_SCANCODE_F4, 62},
        {SDL_SCANCODE_F5, 63},
        {SDL_SCANCODE_F6, 64},
        {SDL_SCANCODE_F7, 65},
        {SDL_SCANCODE_F8, 66},
        {SDL_SCANCODE_F9, 67},
        {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_NUMLOCKCLEAR, 69},
        {SDL_SCANCODE_SCROLLLOCK, 70},
        {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_KP_9, 73},
        {SDL_SCANCODE_KP_MINUS, 74},
        {SDL_SCANCODE_KP_4, 75},
        {SDL_SCANCODE_KP_5, 76},
        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_KP_PLUS, 78},
        {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_KP_2, 80},
        {SDL_SCANCODE_KP_3, 81},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_PERIOD, 83},
        {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_PRINTSCREEN, 183},
        {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_PAUSE, 197},
        {SDL_SCANCODE_HOME, 199},
        {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_PAGEUP, 201},
        {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_END, 207},
        {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_INSERT, 210},
        {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_RGUI, 220},
        {SDL_SCANCODE_APPLICATION, 221},
    };
    // Holds SDL scancodes, not the codes they give, for the check of the remaining keys below.
    std::set<int> mapped;
    for (const Row& row : rows) {
        SCOPED_TRACE(SDL_GetScancodeName(row.key));
        Press(row.key, true);
        // Comparing the whole set also catches a key that sets a second byte. It needs each key
        // released before the next row, or two codes would show.
        EXPECT_EQ(Held(), std::set<int>{row.code});
        Press(row.key, false);
        EXPECT_TRUE(Held().empty());
        mapped.insert(row.key);
    }
    // Every other scancode is ignored.
    for (int key = 0; key < SDL_NUM_SCANCODES; key++) {
        if (mapped.count(key) == 0) {
            // These are asked of the lookup directly, without events; 0 is its answer for a key
            // that has no code.
            EXPECT_EQ(plat::ScanCodeFromScancode(key), 0)
                << SDL_GetScancodeName(static_cast<SDL_Scancode>(key));
        }
    }
    // The nearest values outside the range, one below the first scancode and one past the last,
    // must give 0 as well.
    EXPECT_EQ(plat::ScanCodeFromScancode(-1), 0);
    EXPECT_EQ(plat::ScanCodeFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST_F(KeyboardTest, KeysWithoutAScanCodeAreIgnoredAndHeldKeysAddUp) {
    Press(SDL_SCANCODE_LSHIFT, true);
    for (SDL_Scancode key :
         {SDL_SCANCODE_F13, SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_AUDIOPLAY, SDL_SCANCODE_KP_EQUALS}) {
        // The lookup gives 0 for these keys, so storing it without a check would mark byte 0 as
        // held and the set below would contain a 0.
        Press(key, true);
    }
    Press(SDL_SCANCODE_A, true);
    EXPECT_EQ(Held(), (std::set<int>{plat::SCAN_LSHIFT, 30}));
    // A repeat keeps the key held; its release lets go of that key only.
    Press(SDL_SCANCODE_A, true);
    Press(SDL_SCANCODE_LSHIFT, false);
    EXPECT_EQ(Held(), std::set<int>{30});
}

TEST_F(KeyboardTest, StateIsAllZeroWhileNotAcquiredOrWithoutFocus) {
    Press(SDL_SCANCODE_SPACE, true);
    uint8_t state[plat::KEY_STATE_SIZE];
    EXPECT_TRUE(keyboard->GetState(state));
    EXPECT_EQ(Held(), std::set<int>{plat::SCAN_SPACE});

    // Giving up the acquisition hides the key state but does not clear it: Space shows as held
    // again after Acquire, without a new key event.
    keyboard->Unacquire();
    EXPECT_FALSE(keyboard->IsAcquired());
    EXPECT_FALSE(keyboard->GetState(state));
    EXPECT_TRUE(Held().empty());
    keyboard->Acquire();
    EXPECT_EQ(Held(), std::set<int>{plat::SCAN_SPACE});

    // This overrides the focus without sending a focus event, so the held key is hidden and not
    // released. The acquisition also survives: no new Acquire is needed once the override is
    // cleared.
    plat::SetWindowStateForTesting(false, false);
    EXPECT_FALSE(keyboard->GetState(state));
    EXPECT_TRUE(Held().empty());
    plat::ClearWindowStateForTesting();
    EXPECT_EQ(Held(), std::set<int>{plat::SCAN_SPACE}) << "headless runs count as focused";

    // A second keyboard reads the same keys under its own acquisition.
    plat::Keyboard* second = plat::CreateKeyboard();
    // A new keyboard starts unacquired, even while the fixture's own is acquired.
    EXPECT_FALSE(second->GetState(state));
    second->Acquire();
    EXPECT_TRUE(second->GetState(state));
    EXPECT_EQ(state[plat::SCAN_SPACE], plat::KEY_HELD);
    // TearDown releases only the fixture's keyboard, so this one is released by hand.
    second->Release();
}

TEST_F(KeyboardTest, LosingTheFocusReleasesHeldKeys) {
    Press(SDL_SCANCODE_RETURN, true);
    Press(SDL_SCANCODE_LEFT, true);
    ASSERT_EQ(Held(), (std::set<int>{plat::SCAN_RETURN, 203}));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL copies the event into its queue and returns 1 when it was added, so the same struct can
    // be changed and pushed again below.
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    EXPECT_EQ(DrainFrame(), std::vector<std::string>{"activate 0"});
    EXPECT_TRUE(Held().empty());
    // Their releases went to another window: the keys stay up when the focus comes back.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    DrainFrame();
    EXPECT_TRUE(Held().empty());
    // A fresh press works as usual after the focus returns, and Return, held before the loss,
    // stays up.
    Press(SDL_SCANCODE_LEFT, true);
    EXPECT_EQ(Held(), std::set<int>{203});
}

TEST_F(KeyboardTest, KeyNamesAndControlCharactersTakeTheRealRoad) {
    // Without SDL's video there is no keymap; the physical key still types the control character.
    ASSERT_TRUE(plat::InjectKey("Return", true));
    ASSERT_TRUE(plat::InjectKey("Escape", true));
    ASSERT_TRUE(plat::InjectKey("Left Shift", true));
    // An unknown or null name returns false and queues nothing; the exact lists below would show
    // any extra key.
    EXPECT_FALSE(plat::InjectKey("No Such Key", true));
    EXPECT_FALSE(plat::InjectKey(nullptr, true));
    // All three keys go through one drain. Return gives carriage return (13), Escape gives 27, and
    // Shift sets its state byte without typing a character.
    EXPECT_EQ(DrainFrame(), (std::vector<std::string>{"char 13", "char 27"}));
    EXPECT_EQ(Held(), (std::set<int>{plat::SCAN_ESCAPE, plat::SCAN_RETURN, plat::SCAN_LSHIFT}));
}

// The buffer keeps the presses and releases since the last read in order, repeats left out, up to
// its size (then the read says events were lost); it fills only while acquired and focused, and
// losing either empties it.
TEST_F(KeyboardTest, PressesAndReleasesAreBufferedInOrderBetweenReads) {
    using Events = std::vector<std::pair<int, bool>>;
    // Takes up to 32 events, more than the buffer's 16, so one call empties it.
    const auto read = [this](bool& lost) {
        plat::KeyEvent events[32];
        const int count = keyboard->GetDeviceData(events, 32, lost);
        Events out;
        for (int i = 0; i < count; ++i) {
            out.emplace_back(events[i].code, events[i].down);
        }
        return out;
    };
    // Starts as true so that the check after the first read proves the read itself sets it to
    // false.
    bool lost = true;
    Press(SDL_SCANCODE_RETURN, true);
    Press(SDL_SCANCODE_RETURN, true);  // a repeat
    Press(SDL_SCANCODE_RETURN, false);
    Press(SDL_SCANCODE_F13, true);  // no scan code
    Press(SDL_SCANCODE_ESCAPE, true);
    // Five calls leave three events: the repeated Return and F13 add none.
    EXPECT_EQ(read(lost),
              (Events{{plat::SCAN_RETURN, true}, {plat::SCAN_RETURN, false}, {plat::SCAN_ESCAPE, true}}));
    EXPECT_FALSE(lost);
    EXPECT_TRUE(read(lost).empty()) << "a read takes what it returns";
    Press(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(read(lost), (Events{{plat::SCAN_ESCAPE, false}}));

    ASSERT_TRUE(keyboard->SetBufferSize(2));
    for (int i = 0; i < 3; ++i) {
        Press(SDL_SCANCODE_A, true);
        Press(SDL_SCANCODE_A, false);
    }
    // Three presses and three releases meet room for two, so one pair comes out and the loss is
    // reported.
    EXPECT_EQ(read(lost), (Events{{30, true}, {30, false}}));
    EXPECT_TRUE(lost);
    EXPECT_TRUE(read(lost).empty());
    EXPECT_FALSE(lost) << "said once";
    EXPECT_FALSE(keyboard->SetBufferSize(-1));
    EXPECT_FALSE(keyboard->SetBufferSize(plat::Keyboard::MAX_BUFFER + 1));

    keyboard->Unacquire();
    // The key state follows this press although the buffer does not. The release after Acquire is
    // therefore a real change and is buffered alone, so a reader must cope with a release whose
    // press it never saw.
    Press(SDL_SCANCODE_A, true);
    keyboard->Acquire();
    Press(SDL_SCANCODE_A, false);
    EXPECT_EQ(read(lost), (Events{{30, false}})) << "nothing is kept while not acquired";
    Press(SDL_SCANCODE_SPACE, true);
    plat::SetWindowStateForTesting(false, false);
    // The press of Space was buffered while focused; this read returns nothing and also discards
    // it.
    EXPECT_TRUE(read(lost).empty()) << "nor without the focus";
    plat::ClearWindowStateForTesting();
    EXPECT_TRUE(read(lost).empty()) << "and a read without the focus empties the buffer";
    // Space is still down from before, and pressing it again would be a repeat that is not
    // buffered. Releasing it first puts two events in the buffer for the focus loss to clear.
    Press(SDL_SCANCODE_SPACE, false);
    Press(SDL_SCANCODE_SPACE, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    DrainFrame();
    // The release of the held Space that the focus loss causes is not buffered either.
    EXPECT_TRUE(read(lost).empty()) << "losing the focus empties it too";
}

TEST(KeyboardWithoutEvents, InjectionNeedsSdlsEventSystem) {
    // A plain TEST without the fixture, so SDL's events must be down here; a test that left them
    // running would stop this one at once.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    EXPECT_FALSE(plat::InjectScancode(SDL_SCANCODE_A, true));
    EXPECT_FALSE(plat::InjectText("a"));
    EXPECT_FALSE(plat::InjectMouseMove(1, 2));
    EXPECT_FALSE(plat::InjectMouseButton(0, true));
    EXPECT_FALSE(plat::InjectMouseWheel(1));
    EXPECT_FALSE(plat::InjectMouseLeave());
    EXPECT_FALSE(plat::InjectConsoleRequest());
}

}  // namespace
