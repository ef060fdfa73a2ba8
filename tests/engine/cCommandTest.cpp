// Tests of the script tokenizer, the two number readings of an argument and binding to a template.
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cInterpreter.h"
#include "engine/cModule.h"

namespace {

using Tokens = std::vector<std::string>;

// The name followed by the argument texts of a parsed line.
Tokens TokensOf(const cCommand& command) {
    // A line without tokens leaves "<NULL>" as the command name, so it shows up here as that
    // single token and not as an empty list.
    Tokens tokens{command.GetCommandName().GetText()};
    for (int i = 0; i < command.GetArgumentCount(); ++i) {
        tokens.emplace_back(command.GetArgument(i)->GetText().GetText());
    }
    return tokens;
}

// Parses with a fresh command, so nothing from an earlier line can leak in. The length is passed
// along so that a zero byte inside the line reaches the parser instead of ending the string early.
Tokens Tokenize(const std::string& line) {
    cCommand command;
    command.Parse(false, "TEST", 0, cString(line.data(), static_cast<int>(line.size())));
    return TokensOf(command);
}

struct TokenCase {
    const char* what;
    std::string line;
    Tokens tokens;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TokenCase; otherwise failures print the raw bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.what;
}

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, SplitsTheLine) {
    EXPECT_EQ(Tokenize(GetParam().line), GetParam().tokens) << GetParam().what;
}

// The mixed quote case runs like this: in x "it's" 'a"b the apostrophe closes the first quote,
// giving "it". Then s starts a new token, the double quote opens again and takes the blank, and
// the next apostrophe closes it, giving "s ". Finally a is joined by the quoted b, which runs to
// the end of the line.
INSTANTIATE_TEST_SUITE_P(
    Lines, TokenizerTest,
    ::testing::Values(TokenCase{"plain words", "screensize 800 600", {"screensize", "800", "600"}},
                      TokenCase{"runs of separators count as one", " \t a ,\t, b  ,", {"a", "b"}},
                      TokenCase{"empty field between commas", "a,b,,c", {"a", "b", "c"}},
                      TokenCase{
                          "quoted text keeps blanks and commas", "echo \"a, b\tc\"", {"echo", "a, b\tc"}},
                      TokenCase{"a quote opening mid-token joins", "ab\"c d\"", {"abc d"}},
                      TokenCase{"a closing quote ends the token", "x \"a\"b", {"x", "a", "b"}},
                      TokenCase{"two quotes give no argument", "sp Name ''", {"sp", "Name"}},
                      TokenCase{"two double quotes give no argument", "sp Name \"\" x", {"sp", "Name", "x"}},
                      TokenCase{"an apostrophe runs to the end of the line",
                                "say it's here, and\tthere",
                                {"say", "its here, and\tthere"}},
                      TokenCase{"either quote closes the other", "x \"it's\" 'a\"b", {"x", "it", "s ", "ab"}},
                      TokenCase{"no comment syntax", "// note this", {"//", "note", "this"}},
                      TokenCase{"line ends are ordinary characters", "a\r\n b", {"a\r\n", "b"}},
                      TokenCase{"empty line", "", {"<NULL>"}},
                      TokenCase{"separators only", " \t, ,", {"<NULL>"}},
                      TokenCase{"only empty quotes", "'' \"\"", {"<NULL>"}},
                      TokenCase{"a zero byte ends the line", std::string("a b\0c", 5), {"a", "b"}}));

TEST(cCommandTest, ParseResetsTheFieldsAndIsValidFollowsTheName) {
    cCommand command;
    command.Parse(true, "SYSTEM", 4, "run one two");
    EXPECT_TRUE(command.IsValid());
    EXPECT_TRUE(command.IsSystem());
    EXPECT_EQ(command.GetId(), 4);
    EXPECT_EQ(command.GetModuleType(), "SYSTEM");

    // A line of blanks still replaces the flag, type and id, and it drops the old name and
    // arguments; only IsValid tells that no command was found.
    command.Parse(false, "WORLD", 7, "   ");
    EXPECT_FALSE(command.IsValid());
    EXPECT_FALSE(command.IsSystem());
    EXPECT_EQ(command.GetId(), 7);
    EXPECT_EQ(command.GetModuleType(), "WORLD");
    EXPECT_EQ(TokensOf(command), Tokens{"<NULL>"});

    command.Parse(false, "WORLD", 0, "only");
    EXPECT_EQ(TokensOf(command), Tokens{"only"});
}

TEST(cCommandTest, ParsesItsOwnNameAsTheLine) {
    cCommand command;
    command.Parse(false, "T", 0, "\"a b\" c");
    // The new line comes from the command being parsed, so storing its first token must not
    // disturb the text still to be read. The name a b has lost its quotes by now and splits in
    // two.
    command.Parse(false, "T", 0, command.GetCommandName());
    EXPECT_EQ(TokensOf(command), (Tokens{"a", "b"}));
}

TEST(cCommandTest, ParsesTheTextOfItsOwnArgumentsAsTheLine) {
    cCommand command;
    command.Parse(false, "T", 0, "x \"a b c\" 'd e'");
    // Argument 0 is the text a b c, which becomes the name a with the arguments b and c. Argument
    // 1 below is therefore c.
    command.Parse(false, "T", 0, command.GetArgument(0)->GetText());
    EXPECT_EQ(TokensOf(command), (Tokens{"a", "b", "c"}));
    // A cleared argument's text stays readable until the command goes.
    const cString& cleared = command.GetArgument(1)->GetText();
    command.ClearArguments();
    EXPECT_EQ(command.GetArgumentCount(), 0);
    command.Parse(false, "T", 0, cleared);
    EXPECT_EQ(TokensOf(command), Tokens{"c"});
}

TEST(cCommandTest, ReparsingReplacesTheArgumentsAndTheirNumbers) {
    cCommand command;
    // One command takes long, short and empty lines in turn, so an argument or number left over
    // from an earlier line would show up.
    const char* const lines[] = {"m 10 ff 3 4", "m zz", "", "move 1e2 0x1F and more", "m"};
    // Each pair holds the decimal and the hex reading of one argument, with an empty list for a
    // line without arguments. The word "and" reads as 0 and 0xa, since hex stops at the n.
    const std::vector<std::vector<std::pair<float, int32_t>>> numbers = {
        {{10.0f, 0x10}, {0.0f, 0xff}, {3.0f, 3}, {4.0f, 4}},     {{0.0f, 0}}, {},
        {{100.0f, 0x1e2}, {0.0f, 0x1f}, {0.0f, 0xa}, {0.0f, 0}}, {},
    };
    for (size_t i = 0; i < numbers.size(); ++i) {
        command.Parse(false, "T", 0, lines[i]);
        std::vector<std::pair<float, int32_t>> read;
        for (int a = 0; a < command.GetArgumentCount(); ++a) {
            read.emplace_back(command.GetArgument(a)->GetFloat(), command.GetArgument(a)->GetInt());
        }
        EXPECT_EQ(read, numbers[i]) << lines[i];
        // A reused command must give the same tokens as a fresh one.
        EXPECT_EQ(Tokenize(lines[i]), TokensOf(command)) << lines[i];
    }
}

TEST(cCommandTest, LinesOfManyArgumentsReparseWhole) {
    std::string many = "m";
    for (int i = 0; i < 40; ++i) {
        many += ' ';
        // Length and letter vary with different periods, so neighbouring arguments differ: number
        // 0 is "a", number 8 is "ii", number 27 is seven times "b". A mixed-up or stale argument
        // is then visible.
        many.append(static_cast<size_t>(i % 7 + 1), static_cast<char>('a' + i % 26));
    }
    cCommand command;
    for (const std::string& line : {many, std::string("m 1 22 333"), many, std::string("m"), many}) {
        command.Parse(false, "T", 0, cString(line.c_str()));
        EXPECT_EQ(TokensOf(command), Tokenize(line)) << line;
    }
}

TEST(cCommandTest, ParseTokensKeepsTheFlagTypeAndId) {
    cCommand command;
    command.Parse(true, "SYSTEM", 4, "run one two");
    // Only the name and the arguments are replaced here, unlike with Parse, which sets all fields.
    command.ParseTokens("Poke 5");
    EXPECT_EQ(TokensOf(command), (Tokens{"Poke", "5"}));
    EXPECT_TRUE(command.IsSystem());
    EXPECT_EQ(command.GetId(), 4);
    EXPECT_EQ(command.GetModuleType(), "SYSTEM");
    command.ParseTokens(" ");
    EXPECT_FALSE(command.IsValid());
    EXPECT_EQ(command.GetArgumentCount(), 0);
}

TEST(cCommandTest, LongTokensAroundAQuote) {
    const std::string head(300, 'h');
    const std::string tail(300, 't');
    // The unclosed apostrophe joins both halves and takes the blank and "end" as well, so one
    // token of 604 characters comes out.
    EXPECT_EQ(Tokenize("x " + head + "'" + tail + " end"), (Tokens{"x", head + tail + " end"}));
}

// ---- number readings

struct NumberCase {
    const char* text;
    float decimal;
    // Unsigned, so that patterns such as 0xFF000000 can be written directly; the check against
    // GetInt casts them to int32_t.
    uint32_t hex;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ReadingTest : public ::testing::TestWithParam<NumberCase> {};

// The static readers and a constructed argument must agree on the same text. GetBool follows the
// decimal reading alone, so "0x10" and "abc" are false although their hex readings are not zero.
TEST_P(ReadingTest, ReadsBothNumbers) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(cArgument::ReadDecimal(c.text), c.decimal) << c.text;
    EXPECT_EQ(cArgument::ReadHex(c.text), c.hex) << c.text;

    const cArgument argument(c.text);
    EXPECT_EQ(argument.GetFloat(), c.decimal) << c.text;
    EXPECT_EQ(argument.GetInt(), static_cast<int32_t>(c.hex)) << c.text;
    EXPECT_EQ(argument.GetBool(), c.decimal != 0.0f) << c.text;
}

// Both readings take the longest valid start of the text and give 0 if there is none: "1.5" is 0x1
// in hex, and "0x1p3" is 0 in decimal. A minus wraps the hex value, so "-1e39" is minus 0x1E39, or
// 0xFFFFE1C7. Hex values beyond 32 bits stop at 0xFFFFFFFF, with a minus too, while leading zeros
// do not count towards the size. Decimal overflow gives infinity and underflow gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadingTest,
    ::testing::Values(
        NumberCase{"12", 12.0f, 0x12}, NumberCase{"1.5", 1.5f, 0x1}, NumberCase{"FF000000", 0.0f, 0xFF000000},
        NumberCase{"FF808080", 0.0f, 0xFF808080}, NumberCase{"-1", -1.0f, 0xFFFFFFFF},
        NumberCase{"0x10", 0.0f, 0x10}, NumberCase{"0X1f", 0.0f, 0x1F}, NumberCase{"0xg", 0.0f, 0},
        NumberCase{"1e3", 1000.0f, 0x1E3}, NumberCase{"2.5E-1", 0.25f, 0x2}, NumberCase{"1e+2", 100.0f, 0x1E},
        NumberCase{"1e", 1.0f, 0x1E}, NumberCase{"1e+", 1.0f, 0x1E}, NumberCase{"inf", 0.0f, 0},
        NumberCase{"nan", 0.0f, 0}, NumberCase{"infinity", 0.0f, 0}, NumberCase{"0x1p3", 0.0f, 0x1},
        NumberCase{"123456789ABC", 123456789.0f, 0xFFFFFFFF},
        NumberCase{"-123456789ABC", -123456789.0f, 0xFFFFFFFF},
        NumberCase{"00000000FFFFFFFF", 0.0f, 0xFFFFFFFF}, NumberCase{"100000000", 100000000.0f, 0xFFFFFFFF},
        NumberCase{" 7", 7.0f, 0x7}, NumberCase{"\t\n\v\f\r8", 8.0f, 0x8}, NumberCase{".5", 0.5f, 0},
        NumberCase{"5.", 5.0f, 0x5}, NumberCase{"-.e1", 0.0f, 0}, NumberCase{".", 0.0f, 0},
        NumberCase{"+3", 3.0f, 0x3}, NumberCase{"-0x10", 0.0f, 0xFFFFFFF0}, NumberCase{"+-1", 0.0f, 0},
        NumberCase{"1,5", 1.0f, 0x1}, NumberCase{"abc", 0.0f, 0xABC}, NumberCase{"text", 0.0f, 0},
        NumberCase{"", 0.0f, 0}, NumberCase{"0.1", 0.1f, 0}, NumberCase{"1e39", INFINITY, 0x1E39},
        NumberCase{"-1e39", -INFINITY, 0xFFFFE1C7}, NumberCase{"1e-50", 0.0f, 0x1E}));

TEST(cArgumentTest, DecimalReadingKeepsTheSignAndReadsLongTexts) {
    // -0 compares equal to 0, so the sign bit has to be checked by itself.
    EXPECT_TRUE(std::signbit(cArgument::ReadDecimal("-0")));
    // The digits alone stand for 1e200, far beyond a float, and the exponent brings the value back
    // to 1. The text must be read whole, with the range applied to the final value.
    const std::string longDigits = "1" + std::string(200, '0') + "e-200";
    EXPECT_EQ(cArgument::ReadDecimal(longDigits.c_str()), 1.0f);
}

TEST(cArgumentTest, SetTextRecomputesBothNumbers) {
    cArgument argument("12");
    argument.SetText("FF");
    EXPECT_EQ(argument.GetText(), "FF");
    EXPECT_EQ(argument.GetFloat(), 0.0f);
    EXPECT_EQ(argument.GetInt(), 0xFF);
    EXPECT_FALSE(argument.GetBool());
}

TEST(cArgumentTest, ResolveConstantWithoutInterpreterChangesNothing) {
    // gInterpreter is global, so the old pointer is put back at the end. The checks between are
    // EXPECT, which do not leave the test early and skip that step.
    cInterpreter* previous = gInterpreter;
    gInterpreter = nullptr;
    cModule module;
    cArgument argument("BIG");
    argument.ResolveConstant(&module);
    EXPECT_EQ(argument.GetInt(), 0xB);
    EXPECT_EQ(argument.GetFloat(), 0.0f);
    gInterpreter = previous;
}

// ---- binding to a template

TEST(cCommandTest, BindDefaultsFillsOnlyMissingTrailingArguments) {
    cCommand templ;
    // The arguments of the template serve as defaults by position: null for the first, 0 for the
    // second.
    templ.Parse(true, "SYSTEM", 10, "sp null 0");

    struct Case {
        const char* line;
        Tokens tokens;
    };
    // The quotes in the first line give no argument at all, so its second place counts as missing
    // and gets 0. Arguments beyond those of the template are kept.
    const Case cases[] = {
        {"sp Name ''", {"sp", "Name", "0"}},
        {"sp", {"sp", "null", "0"}},
        {"sp Speed 1 2 3", {"sp", "Speed", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        cCommand command;
        command.Parse(false, "WORLD", 0, c.line);
        command.BindDefaults(&templ);
        EXPECT_EQ(TokensOf(command), c.tokens) << c.line;
        // The command was parsed as a non-system WORLD command with id 0; binding takes the flag,
        // id and type from the template.
        EXPECT_TRUE(command.IsSystem());
        EXPECT_EQ(command.GetId(), 10);
        EXPECT_EQ(command.GetModuleType(), "SYSTEM");
    }
}

TEST(cCommandTest, BoundArgumentsCarryTheirOwnNumbers) {
    cCommand templ;
    templ.Parse(false, "ORBEL", 3, "screensize 640 768");
    cCommand command;
    command.Parse(false, "ORBEL", 0, "screensize 800");
    command.BindDefaults(&templ);
    ASSERT_EQ(command.GetArgumentCount(), 2);
    EXPECT_EQ(command.GetArgument(0)->GetFloat(), 800.0f);
    EXPECT_EQ(command.GetArgument(1)->GetFloat(), 768.0f);
    // The default brings both readings of its text: 768 as decimal and 0x768 as hex.
    EXPECT_EQ(command.GetArgument(1)->GetInt(), 0x768);
    // The appended argument is the command's own: the template keeps its arguments.
    EXPECT_NE(command.GetArgument(1), templ.GetArgument(1));
    EXPECT_EQ(templ.GetArgumentCount(), 2);
}

}  // namespace
