// Tests of the test-input reader: each kind of line, the bad forms (reported with their line
// number, the rest still read), line ends and skipped lines.
#include "platform/InputScript.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = plat::InputEvent::Kind;

TEST(InputScriptTest, GoodLines) {
    struct Case {
        const char* line;
        uint32_t frame;
        Kind kind;
        int scancode = 0;
        std::string text = {};
        int x = 0, y = 0, button = 0, notches = 0;
    };
    const Case cases[] = {
        {"0 keydown A", 0, Kind::KEYDOWN, SDL_SCANCODE_A},
        {"3 keyup Return", 3, Kind::KEYUP, SDL_SCANCODE_RETURN},
        {"1 keydown Left Shift", 1, Kind::KEYDOWN, SDL_SCANCODE_LSHIFT},
        {"1 keydown `", 1, Kind::KEYDOWN, SDL_SCANCODE_GRAVE},
        {"1 keydown escape", 1, Kind::KEYDOWN, SDL_SCANCODE_ESCAPE},
        {"1\tkeydown\tKeypad Enter", 1, Kind::KEYDOWN, SDL_SCANCODE_KP_ENTER},
        {"2 text echo typed-line", 2, Kind::TEXT, 0, "echo typed-line"},
        {"2 text  two blanks kept ", 2, Kind::TEXT, 0, " two blanks kept "},
        {"2 text #not a comment", 2, Kind::TEXT, 0, "#not a comment"},
        {"4 move 320 -17", 4, Kind::MOVE, 0, "", 320, -17},
        {"4   move   70000 2 ", 4, Kind::MOVE, 0, "", 70000, 2},
        {"5 buttondown left", 5, Kind::BUTTONDOWN, 0, "", 0, 0, 0},
        {"5 buttonup middle", 5, Kind::BUTTONUP, 0, "", 0, 0, 1},
        {"5 buttondown right", 5, Kind::BUTTONDOWN, 0, "", 0, 0, 2},
        {"6 wheel -3", 6, Kind::WHEEL, 0, "", 0, 0, 0, -3},
        {"7 leave", 7, Kind::LEAVE},
        {"4294967295 console", 4294967295u, Kind::CONSOLE},
        {" 8 leave", 8, Kind::LEAVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        plat::InputScript script = plat::ParseInputScript(c.line);
        EXPECT_TRUE(script.errors.empty());
        ASSERT_EQ(script.events.size(), 1u);
        const plat::InputEvent& e = script.events[0];
        EXPECT_EQ(e.frame, c.frame);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.scancode, c.scancode);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.notches, c.notches);
    }
}

TEST(InputScriptTest, BadLinesAreListedAndSkipped) {
    const char* bad[] = {
        "keydown A",             // no frame
        "x leave",               // frame not a number
        "-1 leave",              // negative frame
        "+1 leave",              // signed frame
        "4294967296 leave",      // frame beyond 32 bits
        "1.5 leave",             // not whole
        "0",                     // no event
        "0 jump",                // unknown event
        "0 Leave",               // words are lower case
        "0 keydown",             // no key name
        "0 keydown Nonsense",    // a name SDL does not know
        "0 keydown  A",          // the name is the rest after one blank
        "0 keydown A ",          // ... trailing blanks included
        "0 text",                // nothing to type
        "0 text ",               // ... an empty text
        "0 move 1",              // one coordinate
        "0 move 1 2 3",          // a third
        "0 move 1 y",            // not a number
        "0 move 99999999999 0",  // beyond int
        "0 buttondown",          // no button
        "0 buttondown both",     // unknown button
        "0 wheel",               // no notches
        "0 wheel 1.5",           // not whole
        "0 leave now",           // an argument where none belongs
        "0 console 1",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        plat::InputScript script = plat::ParseInputScript(std::string(line) + "\n1 leave\n");
        EXPECT_EQ(script.events.size(), 1u) << "the line after it is still read";
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_EQ(script.errors[0].line, 1);
        EXPECT_EQ(script.errors[0].text, line);
    }
    // A NUL inside a line: no event could carry it.
    plat::InputScript script = plat::ParseInputScript(std::string("0 text a\0b\n", 11));
    EXPECT_TRUE(script.events.empty());
    ASSERT_EQ(script.errors.size(), 1u);
}

TEST(InputScriptTest, ClickLinesNameAnEntityAndMayCarryAnOffsetPressLinesAWidget) {
    struct Case {
        const char* line;
        const char* name;
        int button;
        bool hasOffset;
        float dx, dy, dz;
    };
    const Case good[] = {
        {"3 click MouseDetector", "MouseDetector", 0, false, 0, 0, 0},
        {"3 rightclick bed_1 ", "bed_1", 2, false, 0, 0, 0},
        {"4 click pest1 1.5 -2 3e1", "pest1", 0, true, 1.5f, -2.0f, 30.0f},
        {"4\tclick\tpest1\t0 0 -.5", "pest1", 0, true, 0.0f, 0.0f, -0.5f},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.line);
        plat::InputScript script = plat::ParseInputScript(c.line);
        EXPECT_TRUE(script.errors.empty());
        ASSERT_EQ(script.events.size(), 1u);
        const plat::InputEvent& e = script.events[0];
        EXPECT_EQ(e.kind, Kind::CLICK);
        EXPECT_EQ(e.text, c.name);
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.hasOffset, c.hasOffset);
        EXPECT_EQ(e.offset[0], c.dx);
        EXPECT_EQ(e.offset[1], c.dy);
        EXPECT_EQ(e.offset[2], c.dz);
    }
    const char* bad[] = {
        "0 click",            // no entity
        "0 click a 1",        // one offset of three
        "0 click a 1 2",      // two
        "0 click a 1 2 3 4",  // a fourth
        "0 click a 1 2 x",    // not a number
        "0 click a 1 2 inf",  // not finite
        "0 click a 1 2 nan",
        "0 click a 1 2 0x10",       // no hexadecimal
        "0 click a +1 2 3",         // no plus sign
        "0 rightclick a 1e99 0 0",  // beyond float
        "0 Click a",
        "0 press",               // no widget
        "0 press start button",  // a widget's name is one word
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        plat::InputScript script = plat::ParseInputScript(line);
        EXPECT_TRUE(script.events.empty());
        EXPECT_EQ(script.errors.size(), 1u);
    }
    plat::InputScript script = plat::ParseInputScript("9 press startButton \n");
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, Kind::PRESS);
    EXPECT_EQ(script.events[0].text, "startButton");
    EXPECT_EQ(script.events[0].frame, 9u);
}

TEST(InputScriptTest, LineEndsCommentsAndLineNumbers) {
    const std::string bytes = "# a comment line\r\n"
                              "\r\n"
                              "   \t\r\n"
                              "0 text abc\r\n"
                              "bad line\r\n"
                              "\n"
                              "#0 leave\n"
                              "1 keydown Return\r\n"
                              "2 wheel 2\r\r\n"        // a lone CR ends a line too: a blank one follows
                              "2 click bed\rname\r\n"  // so no entity name keeps a CR
                              "2 leave";               // the last line needs no line end
    plat::InputScript script = plat::ParseInputScript(bytes);
    ASSERT_EQ(script.events.size(), 5u);
    EXPECT_EQ(script.events[0].text, "abc") << "CR LF is not part of the text";
    EXPECT_EQ(script.events[1].scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(script.events[2].kind, Kind::WHEEL);
    EXPECT_EQ(script.events[3].kind, Kind::CLICK);
    EXPECT_EQ(script.events[3].text, "bed");
    EXPECT_EQ(script.events[4].kind, Kind::LEAVE);
    EXPECT_EQ(script.events[4].line, 13);
    ASSERT_EQ(script.errors.size(), 2u);
    EXPECT_EQ(script.errors[0].line, 5);
    EXPECT_EQ(script.errors[0].text, "bad line");
    EXPECT_EQ(script.errors[1].line, 12);
    EXPECT_EQ(script.errors[1].text, "name");
    EXPECT_TRUE(plat::ParseInputScript("").events.empty());
}

}  // namespace
