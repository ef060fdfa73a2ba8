// Tests of the language tables: the NUL-separated text file, the character table script and the
// lookups GetText and MapChar.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "engine/InterpreterFixture.h"

using Lines = std::vector<std::string>;

namespace {

// The bytes of a literal, inner NULs included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

class LanguageTest : public InterpreterFixture {
protected:
    std::string Text(const char* id) { return interpreter->GetText(id).GetText(); }
};

TEST_F(LanguageTest, LoadsTextsAndCharacterTable) {
    WriteBytes("Data/Scripts/lang0.oln", Bytes("GUI_OK\0OK\0\0\0HELLO\0\0Hello,\r\nworld\0GUI_OK\0Second\0"));
    WriteData("Scripts/lang0_chars.osc", {"char 0041 65", "char 004a 74", "char 0042 66.9", "char 0043 -5.7",
                                          "char 0030 48", "char 0030 7"});
    interpreter->LoadLanguage();
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(Text("GUI_OK"), "OK");  // the first of two equal ids
    EXPECT_EQ(Text("GUI_OK1"), "Second");
    EXPECT_EQ(Text("HELLO"), "Hello,\r\nworld");
    EXPECT_EQ(Text(""), "");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Text("NOPE"), "");
    EXPECT_EQ(Text("NOPE"), "");  // asked every frame, named once
    EXPECT_EQ(Text("NADA"), "");
    EXPECT_EQ(log.Lines(), (Lines{"Interpreter[INTERPRETER]: TextID 'NOPE' not found",
                                  "Interpreter[INTERPRETER]: TextID 'NADA' not found"}));
    log.Clear();
    interpreter->ForgetMissingTexts();  // named again once more, as after a new language file
    EXPECT_EQ(Text("NOPE"), "");
    EXPECT_EQ(Text("NOPE"), "");
    EXPECT_EQ(log.Lines(), (Lines{"Interpreter[INTERPRETER]: TextID 'NOPE' not found"}));

    const std::vector<std::pair<int, int>> chars{{0x41, 65}, {0x4A, 0},  // the lower-case key is never found
                                                 {0x42, 66}, {0x43, -5},   {0x30, 48},
                                                 {0x31, 7},  // the second 0030 went to the next number
                                                 {0x44, 0},  {0x10041, 0}, {-1, 0}};
    for (const auto& [code, value] : chars) {
        EXPECT_EQ(interpreter->MapChar(code), value) << code;
    }
}

TEST_F(LanguageTest, MissingFilesAreLoggedAndLeaveEmptyTables) {
    WriteBytes("Data/Scripts/lang0.oln", Bytes("A\0x\0"));
    WriteData("Scripts/lang0_chars.osc", {"char 0041 65"});
    interpreter->LoadLanguage();
    ASSERT_EQ(Text("A"), "x");
    std::filesystem::remove("Data/Scripts/lang0.oln");
    std::filesystem::remove("Data/Scripts/lang0_chars.osc");
    log.Clear();

    interpreter->LoadLanguage();
    EXPECT_EQ(log.Lines(),
              (Lines{"Interpreter[INTERPRETER]: Warning: File 'Scripts/lang0_chars.osc' not found.",
                     "Interpreter[INTERPRETER]: Warning: File 'Scripts/lang0.oln' not found."}));
    EXPECT_EQ(interpreter->MapChar(0x41), 0);
    EXPECT_EQ(Text("A"), "");
}

// A language file cut anywhere is named once; what it holds up to the cut is still used.
TEST_F(LanguageTest, ACutLanguageFileIsNamed) {
    const std::string named =
        "Interpreter[INTERPRETER]: Warning: File 'Data/Scripts/lang0.oln' is damaged: cut short.";
    const std::pair<std::string, bool> cases[] = {{Bytes("A\0a\0B\0b\0"), false},
                                                  {Bytes("A\0a\0B\0b"), true},
                                                  {Bytes("A\0a\0B\0"), true},
                                                  {Bytes("A\0a\0B"), true}};
    WriteData("Scripts/lang0_chars.osc", {"char 0041 65"});
    for (const auto& [bytes, cut] : cases) {
        SCOPED_TRACE(bytes.size());
        WriteBytes("Data/Scripts/lang0.oln", bytes);
        log.Clear();
        interpreter->LoadLanguage();
        EXPECT_EQ(log.Lines(), cut ? Lines{named} : Lines{});
        EXPECT_EQ(Text("A"), "a");
    }
}

TEST_F(LanguageTest, CharTableRunsWithTheInterpreterAsModuleAndRestoresTheCurrentOne) {
    WriteData("Scripts/lang0_chars.osc", {"char 0041 65"});
    interpreter->SetCurrentModule(root);
    interpreter->LoadLanguage();
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    EXPECT_EQ(interpreter->MapChar('A'), 65);
}

struct TextsCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<const char*, const char*>> texts;  // id, expected text ("" = missing)
};

class LanguageTextsTest : public LanguageTest, public ::testing::WithParamInterface<TextsCase> {};

TEST_P(LanguageTextsTest, ReadsPairsWithinTheBuffer) {
    const TextsCase& c = GetParam();
    // An exact-size copy, so any read past the end is caught by the sanitizers.
    std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
    interpreter->SetLanguageTexts(exact.data(), static_cast<int>(exact.size()));
    for (const auto& [id, text] : c.texts) {
        EXPECT_EQ(Text(id), text) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, LanguageTextsTest,
    ::testing::Values(
        TextsCase{"LeadingAndRepeatedNuls", Bytes("\0\0A\0\0\0a\0\0B\0b"), {{"A", "a"}, {"B", "b"}}},
        // A last text without its NUL runs to the end of the data and counts.
        TextsCase{"TruncatedFinalText", Bytes("A\0a\0B\0partial"), {{"A", "a"}, {"B", "partial"}}},
        // A last id without a text is dropped.
        TextsCase{"TruncatedFinalId", Bytes("A\0a\0B"), {{"A", "a"}, {"B", ""}}},
        TextsCase{"HighBytesAndBlanks", Bytes("T\0 \xe4\xf6 x \0"), {{"T", " \xe4\xf6 x "}}},
        TextsCase{"OnlyNuls", Bytes("\0\0\0"), {{"A", ""}}}),
    [](const ::testing::TestParamInfo<TextsCase>& info) { return info.param.name; });

TEST_F(LanguageTest, SetLanguageTextsReplacesTheTable) {
    interpreter->SetLanguageTexts(reinterpret_cast<const uint8_t*>("A\0one"), 5);
    interpreter->SetLanguageTexts(reinterpret_cast<const uint8_t*>("B\0two"), 5);
    interpreter->SetLanguageTexts(nullptr, 0);
    interpreter->SetLanguageTexts(reinterpret_cast<const uint8_t*>("C\0three"), 7);
    EXPECT_EQ(Text("C"), "three");
    EXPECT_EQ(Text("A"), "");
    EXPECT_EQ(Text("B"), "");
}

}  // namespace
