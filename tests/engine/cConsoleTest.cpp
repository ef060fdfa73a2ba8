// Tests of the console: line format, the ring and its resizing, the stderr copy and the input line.
#include "engine/cConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "platform/Clock.h"
#include "platform/ScopedEnv.h"

namespace {

// Returns a std::string so that tests compare the characters; a comparison of two char pointers
// would compare addresses.
std::string Text(const cConsoleLine& line) {
    return line.text.GetText();
}

// The text of the entry `distance` back from the newest, or "<none>".
std::string LineAt(const cConsole& console, int distance) {
    cConsoleLine line;
    return console.GetLine(distance, line) ? Text(line) : std::string("<none>");
}

// Adds the numbers from `first` to `last`, both included, as plain lines of level 0. Every line
// has its own text, so a test can read from the number which entries survived a wrap or a resize.
void AddNumbered(cConsole& console, int first, int last) {
    for (int i = first; i <= last; ++i) {
        console.AddLine(0, cString(i, 0), cString(), cString());
    }
}

// Feeds the text through OnChar one character at a time, as key presses would arrive. It sends no
// Enter: a test that wants the line run sends 13 itself.
void Type(cConsole& console, const char* text) {
    for (const char* c = text; *c; ++c) {
        console.OnChar(*c);
    }
}

struct FormatCase {
    int level;
    const char* name;
    const char* type;
    const char* expected;
};

TEST(ConsoleFormat, NameTypeAndLevelPrefix) {
    // The rows cover both halves of the prefix. Levels 2 and 3 give "Warning: ", 4 gives "Error:
    // ", and 0, 1, 5 and -1 give nothing. A name alone gives "World: ", a type alone
    // "[FILESYSTEM]: ", both together "Bee[BUG]: ", and with neither the colon goes too.
    const FormatCase cases[] = {
        {0, "", "", "text"},
        {1, "", "", "text"},
        {2, "", "", "Warning: text"},
        {3, "Interpreter", "INTERPRETER", "Interpreter[INTERPRETER]: Warning: text"},
        {4, "World", "", "World: Error: text"},
        {5, "", "FILESYSTEM", "[FILESYSTEM]: text"},
        {-1, "Bee", "BUG", "Bee[BUG]: text"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_STREQ(cConsole::FormatLine(c.level, "text", c.name, c.type).GetText(), c.expected)
            << "level " << c.level << " name '" << c.name << "' type '" << c.type << "'";
    }
}

TEST(ConsoleFormat, LogMessageStoresTheUnformattedParts) {
    LogCapture log;
    LogMessage("Property not found.", 2, "Bee", "BUG");
    cConsoleLine line;
    // Distance 1 is the newest entry. The ring holds text, name, type and level apart; the prefix
    // appears only in the formatted line checked at the end.
    ASSERT_TRUE(log.GetConsole()->GetLine(1, line));
    EXPECT_EQ(Text(line), "Property not found.");
    EXPECT_STREQ(line.moduleName.GetText(), "Bee");
    EXPECT_STREQ(line.moduleType.GetText(), "BUG");
    EXPECT_EQ(line.level, 2);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Bee[BUG]: Warning: Property not found."});
}

TEST(ConsoleFormat, LinesWithoutAConsoleAreDropped) {
    LogCapture log;
    cConsole::SetConsole(nullptr);
    LogMessage("lost", 0, "", "");
    // The console must be back before Lines() is read, and before the capture goes out of scope,
    // so that the test leaves the global as it found it.
    cConsole::SetConsole(log.GetConsole());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ConsoleRing, WrapsAfterItsSize) {
    cConsole console;
    EXPECT_EQ(LineAt(console, 1), "<none>");  // no entries before Init
    console.Init();
    ASSERT_EQ(console.GetLineCount(), cConsole::RING_SIZE);
    AddNumbered(console, 1, cConsole::RING_SIZE + 1);
    EXPECT_EQ(LineAt(console, 1), "1025");
    EXPECT_EQ(LineAt(console, 2), "1024");
    EXPECT_EQ(LineAt(console, cConsole::RING_SIZE), "2");  // "1" was overwritten
    // Distances outside the ring are refused, not wrapped. Reduced modulo 1024, 2050 would become
    // 2 and -1024 would become 0, and both would wrongly find an entry.
    EXPECT_EQ(LineAt(console, 2 * cConsole::RING_SIZE + 2), "<none>");
    EXPECT_EQ(LineAt(console, -cConsole::RING_SIZE), "<none>");
}

// A flood of one warning: its first 100 in a second are written, the rest only counted and the
// count logged when another warning comes or the same one comes in a later second. Plain lines and
// other warnings between them are never held back.
TEST(ConsoleRepeats, TheSameWarningPastItsLimitASecondIsCountedNotWritten) {
    // The clock stands still, so all 250 warnings fall within the same second however slowly the
    // test runs.
    plat::SetManualClock(5000);
    LogCapture log;
    cConsole& console = *log.GetConsole();
    // The plain "tick" between two warnings shows that it neither resets the count nor causes it
    // to be logged.
    for (int i = 0; i < 250; ++i) {
        console.AddLine(LOG_MISSING, "TextID 'X' not found", cString("Interpreter"), cString("INTERPRETER"));
        console.AddLine(LOG_PROGRESS, "tick", cString(), cString());
    }
    // A different warning ends the flood: the count of 250 - 100 = 150 is logged first, then this
    // line.
    console.AddLine(LOG_ERROR, "other", cString(), cString());
    // In the later second "other" comes three more times. None of its lines was held back before,
    // so no count is logged for it and four "other" lines end the log.
    plat::AdvanceClock(1.0);
    for (int i = 0; i < 3; ++i) {
        console.AddLine(LOG_ERROR, "other", cString(), cString());
    }
    // Reset before the checks: a failing ASSERT leaves the test at once and would otherwise hand
    // the manual clock to the tests after it.
    plat::ResetClock();
    const std::vector<std::string> lines = log.Lines();
    int flood = 0, ticks = 0;
    for (const std::string& line : lines) {
        // Compares the whole line, so the "repeated 150 more times" line, which contains the same
        // text, is not counted.
        flood += line == "Interpreter[INTERPRETER]: Warning: TextID 'X' not found";
        ticks += line == "tick";
    }
    EXPECT_EQ(flood, cConsole::REPEAT_LIMIT);
    EXPECT_EQ(ticks, 250);
    // Without five lines, `lines.end() - 5` below would point before the start of the vector.
    ASSERT_GE(lines.size(), 5u);
    const std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Last warning repeated 150 more times: Interpreter[INTERPRETER]: Warning: TextID 'X' "
                        "not found",
                        "Error: other", "Error: other", "Error: other", "Error: other"}));
}

TEST(ConsoleRing, ClearEmptiesEveryEntry) {
    cConsole console;
    console.Init();
    console.AddLine(4, "boom", "World", "WORLD");
    console.Clear();
    cConsoleLine line;
    // Clear keeps the size of the ring: even the farthest entry can still be read, but it is blank
    // and of level 0.
    ASSERT_TRUE(console.GetLine(cConsole::RING_SIZE, line));
    EXPECT_EQ(Text(line), "");
    EXPECT_EQ(line.level, 0);
    EXPECT_EQ(console.GetAddedCount(), 0);
}

TEST(ConsoleRing, ShrinkKeepsTheNewestLinesOldestFirst) {
    cConsole console;
    console.Init();
    AddNumbered(console, 1, 5);
    // Of 1 to 5 the last three stay.
    console.Resize(3);
    ASSERT_EQ(console.GetLineCount(), 3);
    EXPECT_EQ(LineAt(console, 1), "5");
    EXPECT_EQ(LineAt(console, 2), "4");
    EXPECT_EQ(LineAt(console, 3), "3");
    // The next line overwrites the oldest kept one.
    AddNumbered(console, 6, 6);
    EXPECT_EQ(LineAt(console, 1), "6");
    EXPECT_EQ(LineAt(console, 3), "4");
}

TEST(ConsoleRing, GrowKeepsEachLineOnceAndAddsEmptyEntries) {
    cConsole console;
    console.Init();
    console.Resize(3);
    AddNumbered(console, 1, 4);  // ring holds 4, 2, 3 with writeIndex 1
    // The ring has wrapped, so its storage order 4, 2, 3 is not its age order. The resize has to
    // put the lines back as 2, 3, 4 and place the empty entries after them.
    console.Resize(6);
    ASSERT_EQ(console.GetLineCount(), 6);
    EXPECT_EQ(LineAt(console, 1), "4");
    EXPECT_EQ(LineAt(console, 2), "3");
    EXPECT_EQ(LineAt(console, 3), "2");
    EXPECT_EQ(LineAt(console, 4), "");
    EXPECT_EQ(LineAt(console, 6), "");
    // Every entry is its own: filling the new ones leaves the old lines alone.
    AddNumbered(console, 5, 7);
    // The six entries now hold 2 to 7, so distance 4 is "4" and distance 6 is "2".
    EXPECT_EQ(LineAt(console, 4), "4");
    EXPECT_EQ(LineAt(console, 6), "2");
}

TEST(ConsoleRing, CloseEmptiesTheRing) {
    cConsole console;
    console.Init();
    console.Close();
    EXPECT_EQ(console.GetLineCount(), 0);
    console.AddLine(0, "after close", "", "");  // formatted and forwarded, not stored
    EXPECT_EQ(LineAt(console, 1), "<none>");
    // A closed console can be initialized again and gets its full size back.
    console.Init();
    EXPECT_EQ(console.GetLineCount(), cConsole::RING_SIZE);
}

TEST(ConsoleStderr, CopiesFormattedLinesWhenAsked) {
    // Each row sets the first variable and unsets the second, which proves that either one is
    // enough alone.
    const char* settings[][2] = {{"QUILLIMET_LOG_STDERR", "QUILLIMET_HEADLESS"},
                                 {"QUILLIMET_HEADLESS", "QUILLIMET_LOG_STDERR"}};
    for (const auto& setting : settings) {
        ScopedEnv on(setting[0], "1");
        ScopedEnv off(setting[1], nullptr);
        // Made after the variables are set, so the test does not depend on when the console reads
        // them.
        cConsole console;
        console.Init();
        testing::internal::CaptureStderr();
        console.AddLine(3, "Name already exists.", "Interpreter", "INTERPRETER");
        console.AddLine(0, "Initialized.", "", "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Interpreter[INTERPRETER]: Warning: Name already exists.\nInitialized.\n")
            << setting[0];
    }
}

TEST(ConsoleStderr, SilentByDefault) {
    // "0" counts as off, just as an unset variable does.
    ScopedEnv logOff("QUILLIMET_LOG_STDERR", "0");
    ScopedEnv headlessOff("QUILLIMET_HEADLESS", nullptr);
    cConsole console;
    console.Init();
    testing::internal::CaptureStderr();
    console.AddLine(4, "boom", "", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ConsoleInput, EditsOnlyWhileOpen) {
    LogCapture log;
    cConsole& console = *log.GetConsole();
    Type(console, "ab");
    EXPECT_STREQ(console.GetInput().GetText(), "");  // closed: ignored

    console.SetOpen(true);
    Type(console, "ab c");
    EXPECT_STREQ(console.GetInput().GetText(), "ab c");
    // 8 is Backspace, 27 below is Escape and 13 in the later tests is Enter. Escape through OnChar
    // empties the line but leaves the console open, since the characters typed after it are still
    // taken.
    console.OnChar(8);
    EXPECT_STREQ(console.GetInput().GetText(), "ab ");
    console.OnChar(27);
    EXPECT_STREQ(console.GetInput().GetText(), "");
    console.OnChar(8);  // nothing left to remove
    EXPECT_STREQ(console.GetInput().GetText(), "");
    Type(console, "x\t'");  // no filtering
    EXPECT_STREQ(console.GetInput().GetText(), "x\t'");

    // ClearInput does more than its name says: it closes the console as well.
    console.ClearInput();
    EXPECT_FALSE(console.IsOpen());
    EXPECT_STREQ(console.GetInput().GetText(), "");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ConsoleInput, EnterOnAnEmptyLineLogsThePromptAndABlankLine) {
    LogCapture log;
    cConsole& console = *log.GetConsole();
    console.SetOpen(true);
    console.OnChar(13);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"*>", " "}));
    EXPECT_TRUE(console.IsOpen());
}

TEST(ConsoleInput, EnterLogsTheTypedLineAndEmptiesIt) {
    LogCapture log;
    cConsole& console = *log.GetConsole();
    console.SetOpen(true);
    Type(console, "lm");
    console.OnChar(13);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"*>lm", " "}));
    EXPECT_STREQ(console.GetInput().GetText(), "");
    // The line was run by Enter itself, so Update must not run it again.
    console.Update();  // nothing waits
    EXPECT_EQ(log.Lines().size(), 2u);
}

// The console waits for the job handler the test hands it; handlers without a thread keep what is
// queued.
class ConsoleJobTest : public testing::Test {
protected:
    void SetUp() override {
        root = NEW cModule();
        interpreter = NEW cInterpreter();
        interpreter->SetRootModule(root);
        // One queued job is what makes Enter wait; `idle` gets none.
        busy.AddJob(nullptr, 0, "LoadWorld");
        log.GetConsole()->SetJobHandler(&busy);
        // Drops whatever the setup logged, so the tests count their lines from zero.
        log.Clear();
        log.GetConsole()->SetOpen(true);
    }
    void TearDown() override {
        // The handlers are members declared after `log`, so they are destroyed before it. The
        // console must let go of its pointer first.
        log.GetConsole()->SetJobHandler(nullptr);
        // The interpreter was given `root`, so it goes first.
        delete interpreter;
        delete root;
    }

    LogCapture log;
    cJobHandler busy;
    cJobHandler idle;
    cModule* root = nullptr;
    cInterpreter* interpreter = nullptr;
};

TEST_F(ConsoleJobTest, EnterWaitsForTheJobQueueWithoutBlocking) {
    cConsole& console = *log.GetConsole();
    Type(console, "echo hi");
    // With a job queued, Enter returns at once and logs nothing, not even the prompt.
    console.OnChar(13);
    EXPECT_TRUE(log.Lines().empty());
    Type(console, "x");  // the waiting line stays as entered
    EXPECT_STREQ(console.GetInput().GetText(), "echo hi");
    console.Update();
    EXPECT_TRUE(log.Lines().empty());

    // Swapping the handler stands for the queue running empty; the next Update then runs the line.
    log.GetConsole()->SetJobHandler(&idle);
    console.Update();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"*>echo hi", "hi", " "}));
    EXPECT_STREQ(console.GetInput().GetText(), "");
    console.Update();
    EXPECT_EQ(log.Lines().size(), 3u);

    // Without queued jobs Enter runs at once, the prompt naming the current module.
    Type(console, "echo again");
    console.OnChar(13);
    // Built from the interpreter's own answer, so the test does not rely on a particular module
    // name.
    const std::string prompt =
        std::string("*") + interpreter->GetCurrentModuleName().GetText() + ">echo again";
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"*>echo hi", "hi", " ", prompt, "again", " "}));
}

// A line entered is the player's: closing the console (Escape) while it waits still runs it, once,
// when the queue is empty; a line only typed is dropped.
TEST_F(ConsoleJobTest, ALineEnteredRunsOnceTheJobsAreDoneWhateverClosesTheConsole) {
    cConsole& console = *log.GetConsole();
    Type(console, "echo hi");
    console.OnChar(13);
    console.ClearInput();
    EXPECT_FALSE(console.IsOpen());
    console.Update();
    EXPECT_TRUE(log.Lines().empty());
    log.GetConsole()->SetJobHandler(&idle);
    console.Update();
    // The second Update would run the line again if the first had left it waiting.
    console.Update();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"*>echo hi", "hi", " "}));

    console.SetOpen(true);
    Type(console, "echo typed");
    // No Enter was sent, so closing discards this text and the log stays at three lines.
    console.ClearInput();
    console.Update();
    EXPECT_STREQ(console.GetInput().GetText(), "");
    EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
