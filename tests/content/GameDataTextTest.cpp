// The built Data folder's texts and scripts: the language file holds every text the code asks for,
// read by the engine as it is written; texts keep the byte and placeholder rules and fit the boxes
// that show them, laid out by the text widget with the generated font metrics; every script ends
// its lines with CR LF. The last tests break copies of the data to see each rule name its cause.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TextChecks.h"
#include "TextFit.h"
#include "engine/InterpreterFixture.h"
#include "gui/cFont.h"

namespace {

namespace fs = std::filesystem;

// Checks the built data from two roots fixed at compile time: the language file, font metrics,
// textures and scripts come from DATA, while the id list and the sources searched for ids come
// from SOURCE. The GameData fixture reads the language file afresh for each of its tests. The
// checks return their findings as text instead of failing at once, so a test gathers them in a
// Problems list and compares the joined list with "", which reports a whole batch of bad texts in
// one run.
const fs::path DATA = QUILLIMET_BUILD_DATA;
const fs::path SOURCE = QUILLIMET_SOURCE_ROOT;

// The font as the interface loads it: its widths from the generated metrics.
std::unique_ptr<cFont> LoadFont(const std::string& name) {
    std::unique_ptr<cFont> font(NEW cFont());
    font->name = name.c_str();
    const std::string bytes = ReadFile(DATA / "FontMetrics" / (name + ".ofm"));
    // The metrics are read straight out of the local buffer, which is gone once this function
    // returns.
    font->ReadMetrics(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
    return font;
}

// A button sizes itself to its image: the texture's content width when the build has made it, else
// the width its neighbours on the page leave it.
float ImageWidth(const std::string& texture, float fallback) {
    const std::string bytes = ReadFile(DATA / "Textures" / (texture + ".otx"));
    // The width sits in bytes 8 to 11, so a file under 16 bytes is treated as no image and never
    // indexed.
    if (bytes.size() < 16) {
        return fallback;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 8;
    // Puts the width together from little-endian bytes, whatever the machine's own order: 9C 01 00
    // 00 gives 0x019C = 412. The bytes are widened to uint32_t before the shift because a top byte
    // of 0x80 or more would overflow a signed int.
    const int32_t width =
        int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    // A zero width, or one whose top bit makes it negative as an int32_t, would make a meaningless
    // box, so the fallback is used for it too.
    return width > 0 ? float(width) : fallback;
}

// The queen's hint box: 528 x 384, 52-unit glyphs of "menufont_02".
const TextBox HINT_BOX{"the hint box", 52.0f, 52.0f, -0.02f, -0.3f, 528.0f, 384.0f};

// The trophy table's thresholds, bronze, silver and gold, per trophy 1 to 8.
const int TROPHY_THRESHOLDS[8][3] = {{2, 3, 4}, {10, 20, 40},     {100, 500, 1000}, {10000, 50000, 100000},
                                     {3, 4, 5}, {100, 500, 1000}, {100, 500, 1000}, {100, 500, 1000}};

// Fills the one %d of a text as the game would show it. A result longer than 511 characters is cut
// to that length, since snprintf keeps the last place for the NUL.
std::string FormatNumber(const std::string& format, int value) {
    char text[512];
    std::snprintf(text, sizeof(text), format.c_str(), value);
    return text;
}

// Holds the language file in the three forms the tests need: raw bytes, the pairs in file order
// and a lookup by id. GoogleTest builds a new object for each TEST_F, so a test may change what it
// holds without touching the next one.
class GameData : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        bytes = ReadFile(DATA / "Scripts/lang0.oln");
        // A fatal failure in SetUp keeps the test body from running, so a build without its
        // language file fails here with the path instead of with a flood of missing texts.
        ASSERT_FALSE(bytes.empty()) << (DATA / "Scripts/lang0.oln") << " is missing or empty";
        // Problems met while reading do not stop the set-up. LanguageFileReadsAsTheEngineReadsIt
        // is the test that reports them, and the others go on with the pairs that were read.
        entries = ReadLanguagePairs(bytes, readProblems);
        for (const TextEntry& entry : entries) {
            // When an id comes twice, emplace keeps the first text and drops the later one from
            // the table; entries still has whatever pairs the reader returned.
            table.emplace(entry.id, entry.text);
        }
        listed = ReadIdList(ReadFile(SOURCE / "tests/content/text-ids.txt"));
        // An empty list would let the check for missing ids pass without looking at anything.
        ASSERT_FALSE(listed.empty());
    }

    // Gives an empty string for an id that is not there. The fit tests then measure nothing for it
    // and stay quiet, because a missing id is the business of EveryTextTheCodeAsksForIsThere.
    std::string Text(const std::string& id) const {
        const auto found = table.find(id);
        return found == table.end() ? std::string() : found->second;
    }

    // Kept unparsed, NULs included, so that a test can hand the same file to the engine or append
    // a broken pair to it.
    std::string bytes;
    // The order of the file; the tests that walk all texts use this list, those that ask for one
    // id use the table.
    std::vector<TextEntry> entries;
    Problems readProblems;
    std::map<std::string, std::string> table;
    std::vector<std::string> listed;
};

// Compares two readers of one file: ReadLanguagePairs, on which the other tests rely, and the
// interpreter's own LoadLanguage. If they disagreed, the remaining tests would be judging texts
// the player never sees.
TEST_F(GameData, LanguageFileReadsAsTheEngineReadsIt) {
    EXPECT_EQ(Joined(readProblems), "");
    // Both files must be in place before LoadLanguage runs.
    WriteBytes("Data/Scripts/lang0.oln", bytes);
    WriteBytes("Data/Scripts/lang0_chars.osc", ReadFile(DATA / "Scripts/lang0_chars.osc"));
    interpreter->LoadLanguage();
    // The log's first line is fetched only when the expectation fails, which is when there is one;
    // front() on an empty list would be undefined.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    for (const TextEntry& entry : entries) {
        // Goes through the pairs and not the table, so an id given twice with different texts
        // fails here as well: the engine can return just one of them.
        EXPECT_EQ(std::string(interpreter->GetText(entry.id.c_str()).GetText()), entry.text) << entry.id;
    }
    EXPECT_EQ(Text("GUI_NONE"), " ");
}

// Looks from two sides: first the hand-kept list of ids against the table, then the id literals
// found in the C++ sources. The list is also passed to the literal check.
TEST_F(GameData, EveryTextTheCodeAsksForIsThere) {
    EXPECT_EQ(Joined(CheckIdsPresent(listed, table, "tests/content/text-ids.txt")), "");
    Problems problems;
    int files = 0;
    for (const auto& item : fs::recursive_directory_iterator(SOURCE / "src")) {
        const fs::path& path = item.path();
        // Directories and other files met on the way down are passed over by their extension.
        if (path.extension() != ".cpp" && path.extension() != ".h") {
            continue;
        }
        ++files;
        const Problems found = CheckIdLiterals(FindIdLiterals(ReadFile(path)), table, listed,
                                               fs::relative(path, SOURCE).string());
        problems.insert(problems.end(), found.begin(), found.end());
    }
    // Without this count, a source folder with no matching files would pass as if its ids had been
    // checked.
    EXPECT_GT(files, 0);
    EXPECT_EQ(Joined(problems), "");
}

// EachRuleNamesTheCause shows by broken copies what is caught here: a wrong number of %d, a stray
// '%', a control byte such as a tab, and a goal announcement that is not two lines.
TEST_F(GameData, TextsKeepTheByteAndPlaceholderRules) {
    EXPECT_EQ(Joined(CheckTextRules(entries)), "");
}

TEST_F(GameData, HintBoxTextsFit) {
    const std::unique_ptr<cFont> font = LoadFont("menufont_02");
    Problems problems;
    int checked = 0;
    // The id serves just to name the text in a message, so the trophy hints below can pass a
    // description in its place.
    const auto check = [&](const std::string& id, const std::string& text) {
        ++checked;
        const std::string problem = CheckFit(font.get(), HINT_BOX, id, text);
        if (!problem.empty()) {
            problems.push_back(problem);
        }
    };
    for (const TextEntry& entry : entries) {
        // rfind with position 0 can match only at the start, which makes it a prefix test that
        // does not search the rest of the id.
        if (entry.id.rfind("HINT_BOX_", 0) == 0 || entry.id.rfind("TALK_", 0) == 0) {
            check(entry.id, entry.text);
        }
    }
    // A new trophy: its level's word, its name and its main text with the threshold it reached.
    const char* const words[3] = {"TROPHY_NEWBRONZE", "TROPHY_NEWSILVER", "TROPHY_NEWGOLD"};
    // Builds 8 x 3 = 24 hints. For i = 1 and level = 2 that is the TROPHY_NEWGOLD word, a space,
    // TROPHY_NAME_02, an empty line, then TROPHY_MAIN_02 with 40 in place of its %d. The ids put a
    // fixed "0" before the number, which holds for trophies up to 9.
    for (int i = 0; i < 8; ++i) {
        const std::string number = std::to_string(i + 1);
        for (int level = 0; level < 3; ++level) {
            const std::string main = "TROPHY_MAIN_0" + number;
            check(main + " as the " + words[level] + " hint",
                  Text(words[level]) + " " + Text("TROPHY_NAME_0" + number) + "\n\n" +
                      FormatNumber(Text(main), TROPHY_THRESHOLDS[i][level]));
        }
    }
    // The trophies alone account for 24, so passing 40 takes at least 17 HINT_BOX_ and TALK_
    // texts; a renamed prefix shows up here instead of silently checking nothing.
    EXPECT_GT(checked, 40);
    EXPECT_EQ(Joined(problems), "");
}

// A one-line box: a label that wraps or runs past the width does not fit.
struct Label {
    // Not a key: GUI_OK stands in two rows because two buttons of different widths show it.
    const char* id;
    const char* where;
    const char* font;
    float glyphWidth, glyphHeight, spacing, lineSpacing;
    const char* texture;  // a button's image, or null for a plain text
    float width, height;  // the box; for a button the width without its image
    // Appended to a std::string, so a row with nothing to add needs "" and not null.
    const char* suffix;   // what the code appends, at its longest
};

// Works in three parts: the fixed labels of the table, the goal announcements split into their
// lines, and the map's texts, picked out of the language file by the shape of their ids so that
// new levels and flowers are covered without a new row.
TEST_F(GameData, ButtonLabelsAndPageTextsFit) {
    const Label labels[] = {
        {"GUI_PLAY", "a main-menu button", "menufont_01", 48, 48, -0.05f, 0, nullptr, 256, 48, ""},
        {"GUI_CHALLENGES", "a main-menu button", "menufont_01", 48, 48, -0.05f, 0, nullptr, 256, 48, ""},
        {"GUI_OPTIONS", "a main-menu button", "menufont_01", 48, 48, -0.05f, 0, nullptr, 256, 48, ""},
        {"GUI_TROPHIES", "a main-menu button", "menufont_01", 48, 48, -0.05f, 0, nullptr, 256, 48, ""},
        {"GUI_QUIT", "a main-menu button", "menufont_01", 48, 48, -0.05f, 0, nullptr, 256, 48, ""},
        {"GUI_CHANGEPLAYER", "the Change-player button", "menufont_01", 48, 48, -0.05f, 0,
         "gui/menu/menu_profile_button", 412, 48, ""},
        {"GUI_NEWPLAYER", "the new-player button", "menufont_01", 40, 40, 0, 0,
         "gui/menu/menu_profile_button", 412, 40, ""},
        {"GUI_SKIP", "the Skip button", "menufont_01", 56, 56, 0, 0, "gui/menu/menu_popup_button_dir", 320,
         56, ""},
        {"GUI_START", "the Start button", "menufont_01", 56, 56, 0, 0, "gui/menu/menu_popup_button_dir", 320,
         56, ""},
        {"GUI_MENU", "a Menu button", "menufont_01", 48, 48, 0, 0, "gui/menu/menu_popup_button", 256, 48, ""},
        {"GUI_YES", "the Yes button", "menufont_01", 48, 48, 0, 0, "gui/menu/menu_popup_button", 256, 48, ""},
        {"GUI_NO", "the No button", "menufont_01", 48, 48, 0, 0, "gui/menu/menu_popup_button", 256, 48, ""},
        {"GUI_OK", "the options OK button", "menufont_01", 48, 48, 0, 0, "gui/menu/menu_popup_button", 256,
         48, ""},
        {"GUI_OK", "the create OK button", "menufont_01", 48, 48, 0, 0, "gui/menu/menu_profilecreate_button",
         208, 48, ""},
        {"GUI_BACK", "a Back button", "menufont_01", 48, 48, 0, 0, "gui/menu/menu_profilecreate_button", 208,
         48, ""},
        {"GUI_GOTOMAP", "the results OK button", "menufont_01", 40, 40, -0.05f, 0,
         "gui/menu/menu_pause_button", 480, 40, ""},
        {"GUI_TRYAGAIN", "the Try-again button", "menufont_01", 40, 40, -0.05f, 0,
         "gui/menu/menu_pause_button", 480, 40, ""},
        {"GUI_CONTINUEGAME", "the Continue button", "menufont_01", 42, 42, 0, 0, "gui/menu/menu_pause_button",
         480, 42, ""},
        {"GUI_SAVEQUIT", "the Save-and-quit button", "menufont_01", 42, 42, 0, 0,
         "gui/menu/menu_pause_button", 480, 42, ""},
        // A volume label's box is 112 wide, but it never wraps and the volume bar starts 144 units on.
        {"GUI_SFX", "a volume label", "menufont_01", 48, 64, 0, 0, nullptr, 144, 72, ""},
        {"GUI_MUSIC", "a volume label", "menufont_01", 48, 64, 0, 0, nullptr, 144, 72, ""},
        {"GUI_FULLSCREEN", "an options label", "menufont_01", 32, 48, 0, 0, nullptr, 400, 72, ""},
        {"GUI_HIRES", "an options label", "menufont_01", 32, 48, 0, 0, nullptr, 400, 72, ""},
        {"GUI_CUSTOMC", "an options label", "menufont_01", 32, 48, 0, 0, nullptr, 400, 72, ""},
        {"GUI_EXISTS", "the name warning", "menufont_02", 64, 72, -0.02f, 0, nullptr, 500, 128, ""},
        {"GUI_BLANKWARNING", "the name warning", "menufont_02", 64, 72, -0.02f, 0, nullptr, 500, 128, ""},
        {"GUI_STARTSURE", "the popup question", "menufont_02", 48, 64, 0, -0.3f, nullptr, 604, 96, ""},
        {"GUI_CONTINUEMISSION", "the popup question", "menufont_02", 48, 64, 0, -0.3f, nullptr, 604, 96, ""},
        {"GUI_DELETESURE", "the popup question", "menufont_02", 48, 64, 0, -0.3f, nullptr, 604, 96,
         " 'Tester'?"},
        {"GUI_STARTMISSION", "the popup title", "menufont_01", 48, 64, 0, 0, nullptr, 1024, 72, ""},
        {"GUI_DELETEPROFILE", "the popup title", "menufont_01", 48, 64, 0, 0, nullptr, 1024, 72, ""},
        {"GUI_CHOOSEPLAYER", "the choose-player title", "menufont_01", 48, 64, 0, 0, nullptr, 800, 120, ""},
        {"GUI_ENTERNAME", "the name prompt", "menufont_01", 48, 64, 0, 0, nullptr, 800, 72, ""},
        {"GUI_PAUSED", "the pause title", "menufont_01", 48, 64, 0, 0, nullptr, 800, 72, ""},
        {"GUI_MISSIONRESULTS", "the results title", "menufont_01", 40, 50, 0, 0, nullptr, 800, 72, ""},
        {"GAME_LEGAL", "the legal text", "menufont_01", 40, 48, 0.03f, 0, nullptr, 1500, 256, ""},
        // Texts that float across the screen, 1600 units wide, on one line.
        {"GUI_ENDOFDAY", "a screen text", "menufont_01", 96, 96, 0, 0, nullptr, 1600, 96, ""},
        {"GUI_ENDOFNIGHT", "a screen text", "menufont_01", 96, 96, 0, 0, nullptr, 1600, 96, ""},
        {"GUI_CHALLENGECOMPLETED", "a screen text", "menufont_01", 96, 96, 0, 0, nullptr, 1600, 96, ""},
        {"GUI_MONEYEARNED", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64,
         " #Ca#ca$#C0#c099999"},
        {"GUI_CHALLENGETIME", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, " 59:59.99"},
        {"GUI_ENDFAIL", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"GUI_ENDREACHEDGOAL", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"GUI_ENDREACHEDEXPERT", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"GUI_MAKE", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"GUI_MAKEMORE", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"GUI_NOMORESEEDS", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"GUI_PLUSSEEDS", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"GUI_PLUSTIME", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
        {"HINT_ARROW_PEST", "a screen text", "menufont_01", 64, 64, 0, 0, nullptr, 1600, 64, ""},
    };
    std::map<std::string, std::unique_ptr<cFont>> fonts;
    Problems problems;
    for (const Label& label : labels) {
        // The first use of a name puts an empty pointer into the map, and the reference lets the
        // lines below fill that same slot. Later rows with the font reuse it, so its metrics are
        // read once.
        std::unique_ptr<cFont>& font = fonts[label.font];
        if (!font) {
            font = LoadFont(label.font);
        }
        // The row's width is the last resort for a button. GUI_SKIP is measured against its
        // texture's width if that can be read, and against 320 if not.
        const float width = label.texture ? ImageWidth(label.texture, label.width) : label.width;
        const TextBox box{label.where, label.glyphWidth, label.glyphHeight, label.spacing, label.lineSpacing,
                          width,       label.height};
        const std::string problem = CheckFit(font.get(), box, label.id, Text(label.id) + label.suffix);
        if (!problem.empty()) {
            problems.push_back(problem);
        }
    }
    // The goal announcements float one line each.
    const std::unique_ptr<cFont> bold = LoadFont("menufont_01");
    const TextBox announcement{"a screen text", 96, 96, 0, 0, 1600, 96};
    for (const char* id : {"GUI_GOALREACHED", "GUI_EXPERTREACHED"}) {
        const std::string text = Text(id);
        // With no line feed, substr(0, npos) yields the whole text and the second piece is "", so
        // a one-line text is still measured; that it ought to have two lines is a rule of
        // CheckTextRules.
        const size_t feed = text.find('\n');
        for (const std::string& line :
             {text.substr(0, feed), feed == std::string::npos ? "" : text.substr(feed + 1)}) {
            const std::string problem = CheckFit(bold.get(), announcement, id, line);
            if (!problem.empty()) {
                problems.push_back(problem);
            }
        }
    }
    // The map's info area: a level's name on one line of the title, a challenge's briefing with its
    // five best times below it in the body, and the seed boxes' two description lines each on one
    // line of the tooltip.
    const std::unique_ptr<cFont> plain = LoadFont("menufont_02");
    const TextBox title{"the map's info title", 64, 64, 0, 0, 1024, 64};
    const TextBox body{"the map's info body", 64, 64, 0, -0.3f, 1024, 600};
    const TextBox tooltipLine{"a tooltip line", 40, 40, 0.01f, 0, 512, 40};
    // Five rows at their widest, standing in for a full score list. Each row starts with its own
    // line feed, and the heading below ends with one, so an empty line separates them and counts
    // towards the height of 600.
    std::string scores;
    for (int i = 0; i < 5; ++i) {
        scores += "\n#CaTester #Ca59:59.99";
    }
    for (const TextEntry& entry : entries) {
        const std::string& id = entry.id;
        std::string problem;
        // The size test comes before the subtraction, which would wrap round for an id shorter
        // than the suffix. The next branch needs no such test, as its prefix is already 16
        // characters long. A challenge's _NAME is caught here too and measured as a title.
        if (id.rfind("LEVEL_", 0) == 0 && id.size() > 5 && id.compare(id.size() - 5, 5, "_NAME") == 0) {
            problem = CheckFit(bold.get(), title, id, entry.text);
        } else if (id.rfind("LEVEL_CHALLENGE_", 0) == 0 && id.compare(id.size() - 5, 5, "_DESC") == 0) {
            problem = CheckFit(plain.get(), body, id,
                               entry.text + "\n#C0" + Text("GUI_HIGHSCORES") + ":\n" + scores);
        } else if (id.rfind("FLOWER_", 0) == 0 && id.find("_DESC") != std::string::npos) {
            problem = CheckFit(bold.get(), tooltipLine, id, entry.text);
        }
        if (!problem.empty()) {
            problems.push_back(problem);
        }
    }
    EXPECT_EQ(Joined(problems), "");
}

// Needs no interpreter or language file, so it is a plain TEST and still runs when the GameData
// set-up fails.
TEST(GameDataScripts, EveryScriptEndsItsLinesWithCrLf) {
    Problems problems;
    int scripts = 0;
    for (const auto& item : fs::recursive_directory_iterator(DATA)) {
        if (item.path().extension() == ".osc") {
            ++scripts;
            const Problems found = CheckCrLf(fs::relative(item.path(), DATA).string(), ReadFile(item.path()));
            problems.insert(problems.end(), found.begin(), found.end());
        }
    }
    // Guards against a pass over a folder in which no script was found.
    EXPECT_GT(scripts, 0);
    EXPECT_EQ(Joined(problems), "");
}

TEST(GameDataScripts, IdLiteralsAreReadFromCodeOnly) {
    // The traps are ids in both kinds of comment, an id between escaped quotes inside a longer
    // string, and a quote as a character literal. If that last one were taken for the start of a
    // string, the literals after it would be read inside out and HINT_BOX_WATER lost. The
    // lower-case path is a string but no id.
    const std::string source = "// the \"GUI_COMMENTED\" text\n"
                               "/* \"GUI_BLOCK\" */ x = GetText(\"GUI_OK\") + \"say \\\"GUI_QUOTED\\\"\";\n"
                               "char q = '\"'; y = GetText(\"HINT_BOX_WATER\"); z = \"gui/main/arrow\";\n";
    EXPECT_EQ(FindIdLiterals(source), (std::vector<std::string>{"GUI_OK", "HINT_BOX_WATER"}));
}

// Each rule, given a copy of the data broken one way, names what is wrong.
TEST_F(GameData, EachRuleNamesTheCause) {
    // Changes one text in a copy and runs the rules on it, leaving entries whole for the next
    // case. An id that does not exist changes nothing, and the case then fails for want of its
    // cause.
    const auto withText = [&](const std::string& id, const std::string& text) {
        std::vector<TextEntry> copy = entries;
        for (TextEntry& entry : copy) {
            if (entry.id == id) {
                entry.text = text;
            }
        }
        return CheckTextRules(copy);
    };
    // The cause is a part of the expected message, not the whole of it. The functions hold
    // references to the test's locals and are run before it ends.
    struct Case {
        const char* breakage;
        std::function<Problems()> run;
        const char* cause;
    };
    // Each text breaks one rule and keeps the others where it can: "Gold at %d, 100%!" has its one
    // proper placeholder, so just the second '%' is at fault. Positions in messages count from 0,
    // which puts the tab of "O\tK" at 1.
    const Case cases[] = {
        {"an id removed",
         [&] {
             std::map<std::string, std::string> copy = table;
             copy.erase("GUI_OK");
             return CheckIdsPresent(listed, copy, "tests/content/text-ids.txt");
         },
         "TextID 'GUI_OK' (tests/content/text-ids.txt) is not in Scripts/lang0.oln"},
        {"an extra %d", [&] { return withText("RESULTS_MONEY", Text("RESULTS_MONEY") + " %d"); },
         "TextID 'RESULTS_MONEY' holds 2 %d placeholders; the game fills in 1"},
        {"a placeholder in a plain text", [&] { return withText("GUI_OK", "OK %d"); },
         "TextID 'GUI_OK' holds 1 %d placeholders; the game fills in 0"},
        {"a stray %", [&] { return withText("TROPHY_GOLD", "Gold at %d, 100%!"); },
         "TextID 'TROPHY_GOLD' holds a '%' that is no %d placeholder"},
        {"a tab in a text", [&] { return withText("GUI_OK", "O\tK"); }, "TextID 'GUI_OK' holds byte 9 at 1"},
        {"a goal announcement on one line", [&] { return withText("GUI_GOALREACHED", "Goal reached!"); },
         "TextID 'GUI_GOALREACHED' must hold two lines"},
        {"an id given twice",
         [&] {
             Problems problems;
             // The length has to be given, or the string would end at its first NUL: 6 + 1 + 5 + 1
             // = 13 bytes for the id, its NUL, the text and its NUL.
             ReadLanguagePairs(bytes + std::string("GUI_OK\0Again\0", 13), problems);
             return problems;
         },
         "TextID 'GUI_OK' is given twice"},
        {"a last string without its NUL",
         [&] {
             Problems problems;
             // Nine bytes are 6 + 1 + 2, which stops just short of the NUL the compiler puts after
             // the literal.
             ReadLanguagePairs(std::string("GUI_OK\0OK", 9), problems);
             return problems;
         },
         "the last string 'OK' has no NUL after it"},
        {"an unknown literal in the source",
         [&] {
             return CheckIdLiterals(FindIdLiterals("x = GetText(\"GUI_NOPE\") + GetText(\"TROPHY_MAIN_0\");"),
                                    table, listed, "src/game/cFixture.cpp");
         },
         "TextID 'GUI_NOPE' (a literal in src/game/cFixture.cpp) is not in Scripts/lang0.oln"},
        {"an LF-only script line",
         [] { return CheckCrLf("Scripts/fixture.osc", "echo a\r\necho b\necho c\r\n"); },
         "Scripts/fixture.osc: line 2 ends with LF alone, not CR LF"},
        {"a script whose last line has no CR LF",
         [] { return CheckCrLf("Scripts/fixture.osc", "echo a\r\nquit"); },
         "Scripts/fixture.osc: the last line (2) has no CR LF"},
        {"a hint too long for its box",
         [&] {
             const std::unique_ptr<cFont> font = LoadFont("menufont_02");
             const std::string text = Text("HINT_BOX_WATER");
             std::string longer = text;
             // Four more copies make five in all, so the breakage grows with the real text and
             // does not depend on its present wording.
             for (int i = 0; i < 4; ++i) {
                 longer += " " + text;
             }
             // If the text did fit, the list would hold one empty string, and the search for the
             // cause below would fail as it should.
             return Problems{CheckFit(font.get(), HINT_BOX, "HINT_BOX_WATER", longer)};
         },
         "TextID 'HINT_BOX_WATER' does not fit the hint box"},
        {"a label that wraps on its button",
         [&] {
             const std::unique_ptr<cFont> font = LoadFont("menufont_01");
             const TextBox button{"a main-menu button", 48, 48, -0.05f, 0, 256, 48};
             return Problems{CheckFit(font.get(), button, "GUI_PLAY", "Play the game")};
         },
         "TextID 'GUI_PLAY' does not fit a main-menu button"},
    };
    for (const Case& c : cases) {
        const std::string problems = Joined(c.run());
        // Searches for the cause among whatever was reported, so further problems in the same copy
        // do no harm; on failure the full list is printed.
        EXPECT_NE(problems.find(c.cause), std::string::npos) << c.breakage << ": got\n" << problems;
    }
    // The composed start the code builds trophy ids from is no problem of its own.
    EXPECT_EQ(Joined(CheckIdLiterals({"TROPHY_MAIN_0", "JARFOR_"}, table, listed, "src")), "");
}

}  // namespace
