// Tests of cString: buffer rules, empty strings, equality, number forms in the C locale, substrings,
// line feeds and FormatText.
#include "base/cString.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <unistd.h>
#include <utility>

#include "base/AllocatedSize.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Failure messages show the text.
void PrintTo(const cString& s, std::ostream* os) {
    *os << '"' << s.GetText() << '"';
}

namespace {

// The temporary is gone after this line, but the text remains because empty strings own no buffer.
// Comparing pointers with it tells a string without a buffer from one that owns a buffer holding
// just a zero.
const char* const EMPTY_TEXT = cString().GetText();  // the shared text of every empty string

// True when the heap keeps a block in place while a reallocation stays within its 64-byte size
// class and moves it beyond: the pooled heap does, malloc does not.
bool HeapGrowsWithinBlocks() {
    // 41 and 64 bytes fall into the same 64-byte class and 65 does not, so the pooled heap keeps
    // the block at the second call and moves it at the third. Each call replaces the block before
    // it, which leaves only the last one to free.
    void* first = MemReallocate(nullptr, 41, "test", 1);
    void* within = MemReallocate(first, 64, "test", 1);
    const bool kept = within == first;
    void* beyond = MemReallocate(within, 65, "test", 1);
    const bool moved = beyond != within;
    MemFree(beyond);
    return kept && moved;
}

TEST(cStringTest, EmptyStringsOwnNoBuffer) {
    const cString none;
    const cString fromEmpty("");
    const cString fromNull(static_cast<const char*>(nullptr));
    for (const cString* s : {&none, &fromEmpty, &fromNull}) {
        EXPECT_EQ(s->GetText(), EMPTY_TEXT);
        EXPECT_STREQ(s->GetText(), "");
        EXPECT_EQ(s->GetLength(), 0);
    }

    // Comparing pointers shows that a string which becomes empty gives up its buffer and does not
    // merely shorten the text in it.
    cString assigned("abc");
    assigned = cString();
    EXPECT_EQ(assigned.GetText(), EMPTY_TEXT);
    cString assignedText("abc");
    assignedText = "";
    EXPECT_EQ(assignedText.GetText(), EMPTY_TEXT);
    cString cut("abc");
    cut.SetLength(0);
    EXPECT_EQ(cut.GetText(), EMPTY_TEXT);
    EXPECT_EQ(cut.Mid(0, 3).GetText(), EMPTY_TEXT);
}

TEST(cStringTest, BuffersAreRequestedWithAtLeast41Bytes) {
    // A negative size means that the heap in this build does not reveal what was requested.
    if (AllocatedSize(cString("x").GetText()) < 0) {
        GTEST_SKIP() << "request sizes are visible only in sanitizer builds on malloc";
    }
    struct Case {
        int length;
        long requested;
    };
    // The request is the length plus one for the closing zero, but at least 41. Lengths 1 and 40
    // therefore both ask for 41 bytes, and length 41 is the first to ask for more.
    for (const Case c : {Case{1, 41}, Case{40, 41}, Case{41, 42}, Case{63, 64}, Case{200, 201}}) {
        const std::string text(static_cast<size_t>(c.length), 'a');
        const cString s(text.c_str());
        EXPECT_EQ(AllocatedSize(s.GetText()), c.requested) << "length " << c.length;

        cString grown;
        // Appending one character at a time must end at the same request as building the text at
        // once, so growth may not reserve any slack.
        for (int i = 0; i < c.length; ++i) {
            grown += 'a';
        }
        EXPECT_EQ(AllocatedSize(grown.GetText()), c.requested) << "appended to length " << c.length;

        cString resized("abc");
        // Length 1 cuts the three characters down and the other lengths extend them. In both
        // directions the request follows the same rule.
        resized.SetLength(c.length);
        EXPECT_EQ(AllocatedSize(resized.GetText()), c.requested) << "SetLength " << c.length;
    }
}

TEST(cStringTest, AppendingKeepsTheBufferWithinItsBlock) {
    if (!HeapGrowsWithinBlocks()) {
        GTEST_SKIP() << "the heap in this build moves blocks on every growth";
    }
    // 40 characters and the zero make 41 bytes. The block can hold up to 63 characters and the
    // zero, hence the limit of the loop.
    cString s(std::string(40, 'a').c_str());
    const char* buffer = s.GetText();
    while (s.GetLength() < 63) {
        s += 'b';
        ASSERT_EQ(s.GetText(), buffer) << "moved at length " << s.GetLength();
    }
    // Brings the text to 65 characters, which no longer fit in the 64-byte block. The comparison
    // below checks that the text survives the move.
    s += "cd";
    EXPECT_EQ(s, cString((std::string(40, 'a') + std::string(23, 'b') + "cd").c_str()));
}

TEST(cStringTest, CopiesNeverShareTheBuffer) {
    const cString original("Flower");
    cString copy(original);
    EXPECT_NE(copy.GetText(), original.GetText());
    cString assigned;
    assigned = original;
    EXPECT_NE(assigned.GetText(), original.GetText());
    // Changing the copy shows that the two texts are independent, beyond the buffers having
    // different addresses.
    copy += "s";
    EXPECT_EQ(original, "Flower");
    EXPECT_EQ(copy, "Flowers");
}

TEST(cStringTest, MovesHandTheBufferOver) {
    cString source("Flower");
    // Has to be taken before the move, since afterwards the source points to the shared empty
    // text.
    const char* buffer = source.GetText();
    cString moved(std::move(source));
    EXPECT_EQ(moved.GetText(), buffer);
    EXPECT_EQ(moved, "Flower");
    // Reading a moved-from string is deliberate here: it is left as a proper empty string with a
    // stored length of 0 and can be assigned again.
    EXPECT_EQ(source.GetText(), EMPTY_TEXT);
    EXPECT_EQ(source.GetStoredLength(), 0);

    cString target("Bee");
    target = std::move(moved);
    EXPECT_EQ(target.GetText(), buffer);
    EXPECT_EQ(moved.GetText(), EMPTY_TEXT);
    // Through the reference both sides of the move are the same object. A move that released the
    // target's buffer first would lose the text.
    cString& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.GetText(), buffer) << "a self-move keeps the string";
    source = "reused after the move";
    EXPECT_EQ(source, "reused after the move");

    // A temporary on the left of + is appended to, not copied.
    cString left("Bee");
    const char* leftBuffer = left.GetText();
    const cString joined = std::move(left) + "Hive" + cString("s");
    EXPECT_EQ(joined, "BeeHives");
    // "BeeHives" stays below the 41-byte minimum, but another heap may still return a new address
    // when the buffer is reallocated.
    if (HeapGrowsWithinBlocks()) {
        EXPECT_EQ(joined.GetText(), leftBuffer);
    }
}

TEST(cStringTest, AppendAndConcatenate) {
    cString s("ab");
    s += "cd";
    s += 'e';
    // Appending null adds nothing and keeps the text.
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "abcde");
    EXPECT_EQ(s.GetLength(), 5);

    const cString left("Bee");
    EXPECT_EQ(left + cString("Hive"), "BeeHive");
    EXPECT_EQ(left + "Hive", "BeeHive");
    EXPECT_EQ("Hive" + left, "HiveBee");
    EXPECT_EQ(cString() + "", "");
    // Joining two empty texts must not allocate a buffer just for the closing zero.
    EXPECT_EQ((cString() + "").GetText(), EMPTY_TEXT);
}

TEST(cStringTest, AppendingManyPartsAddsEachTextInTurn) {
    // The third part stores eight bytes, but its text ends at the zero after "a". Append must add
    // only that text, as the loop with GetText does, and skip the empty part.
    const cString parts[] = {cString("sp \"Seeds\""), cString(), cString("a\0hidden", 8), cString(" 3\r\n")};
    cString joined("> \"a bed with a long name\"\r\n");
    cString oneByOne(joined);
    joined.Append(parts, 4);
    for (const cString& part : parts) {
        oneByOne += part.GetText();
    }
    EXPECT_EQ(joined, oneByOne);
    EXPECT_EQ(joined, "> \"a bed with a long name\"\r\nsp \"Seeds\"a 3\r\n");
    // Equal lengths show that none of the bytes behind the inner zero were taken over.
    EXPECT_EQ(joined.GetStoredLength(), joined.GetLength());
    // The text has 28 + 10 + 0 + 1 + 4 = 43 characters and needs 44 bytes. That is above the
    // 41-byte minimum, so a request that was too large would show.
    if (AllocatedSize(joined.GetText()) >= 0) {
        EXPECT_EQ(AllocatedSize(joined.GetText()), joined.GetLength() + 1);
    }

    cString none;
    // An empty part and a count of zero both leave the string without a buffer.
    none.Append(parts + 1, 1);
    none.Append(parts, 0);
    EXPECT_EQ(none.GetText(), EMPTY_TEXT);
    none.Append(parts + 2, 1);
    EXPECT_EQ(none, "a");
    if (AllocatedSize(none.GetText()) >= 0) {
        EXPECT_EQ(AllocatedSize(none.GetText()), cString::MIN_BUFFER_SIZE);
    }
}

TEST(cStringTest, TextFromTheStringsOwnBufferIsSafe) {
    cString doubled("abc");
    // The appended text lies in the buffer that has to grow, so its address may be stale once the
    // buffer has been reallocated.
    doubled += doubled.GetText();
    EXPECT_EQ(doubled, "abcabc");

    cString tail("Flower12");
    // The source is the tail of the string's own buffer, from index 6, so it must be read before
    // that buffer is released or overwritten.
    tail = std::strchr(tail.GetText(), '1');
    EXPECT_EQ(tail, cString("12"));

    cString self("same");
    self = self;
    EXPECT_EQ(self, "same");
}

TEST(cStringTest, SetCopiesASpanAndKeepsTheBufferWhileTheLengthStays) {
    cString s("abcd");
    const char* buffer = s.GetText();
    // Only the first four of the five characters are taken. The length stays 4, so the buffer is
    // reused.
    s.Set("wxyz!", 4);
    EXPECT_EQ(s, "wxyz");
    EXPECT_EQ(s.GetText(), buffer);
    // Source and target overlap here and the length changes as well, so the characters have to be
    // copied before the old buffer is given up.
    s.Set(s.GetText() + 1, 3);
    EXPECT_EQ(s, "xyz");
    s.Set(s.GetText() + 1, 2);
    EXPECT_EQ(s, "yz");
    const bool sizesVisible = AllocatedSize(s.GetText()) >= 0;
    if (sizesVisible) {
        EXPECT_EQ(AllocatedSize(s.GetText()), 41);
    }
    const std::string longText(50, 'a');
    s.Set(longText.c_str(), 50);
    EXPECT_EQ(s, cString(longText.c_str()));
    if (sizesVisible) {
        EXPECT_EQ(AllocatedSize(s.GetText()), 51);
    }
    // Zero bytes are copied and stored, as the (text, length) constructor does.
    s.Set("a\0b", 3);
    EXPECT_EQ(s, cString("a\0b", 3));
    // The two texts read the same up to the zero, but the stored lengths are 3 and 1.
    EXPECT_NE(s, cString("a"));
    s.Set("abc", 0);
    EXPECT_EQ(s.GetText(), EMPTY_TEXT);
    s.Set("abc", 3);
    // A null source gives an empty string whatever length is passed with it.
    s.Set(nullptr, 3);
    EXPECT_EQ(s.GetText(), EMPTY_TEXT);
}

TEST(cStringTest, Equality) {
    struct Case {
        const char* left;
        const char* right;
        bool equal;
    };
    for (const Case c :
         {Case{"", "", true}, Case{"", "a", false}, Case{"a", "", false}, Case{"abc", "abc", true},
          Case{"abc", "abd", false}, Case{"abc", "ab", false}, Case{"Flower", "flower", false}}) {
        // The comparisons with plain text and with another cString are separate operators with
        // different rules, so both are checked.
        const cString left(c.left);
        EXPECT_EQ(left == c.right, c.equal) << c.left << " == " << c.right;
        EXPECT_EQ(left != c.right, !c.equal) << c.left << " != " << c.right;
        EXPECT_EQ(left == cString(c.right), c.equal) << c.left << " == cString " << c.right;
        EXPECT_EQ(left != cString(c.right), !c.equal) << c.left << " != cString " << c.right;
    }
    // Null counts as empty text in comparisons too.
    EXPECT_TRUE(cString() == static_cast<const char*>(nullptr));
    EXPECT_FALSE(cString("a") == static_cast<const char*>(nullptr));
}

TEST(cStringTest, StoredLengthDecidesEqualityOfStrings) {
    // Five stored bytes with a zero inside: the text is "ab", the stored length 5.
    const cString withZero("ab\0cd", 5);
    EXPECT_EQ(withZero.GetLength(), 2);
    // Against plain text only the text up to the first zero counts. Between two strings the stored
    // lengths must agree as well: 5 against 2 fails, while 5 against 5 passes although the bytes
    // behind the zero differ.
    EXPECT_TRUE(withZero == "ab");
    EXPECT_FALSE(withZero == cString("ab"));
    EXPECT_TRUE(withZero == cString("ab\0xy", 5));

    cString longer("abcdef");
    longer.SetLength(3);
    EXPECT_EQ(longer, cString("abc"));
    longer.SetLength(2);
    longer.SetLength(4);  // the zero written at 2 stays: the text is still "ab"
    EXPECT_EQ(longer.GetLength(), 2);
    EXPECT_FALSE(longer == cString("ab"));
}

TEST(cStringTest, IntegerForms) {
    struct Case {
        int value;
        int width;
        const char* text;
    };
    // A positive width pads with blanks and a negative one with zeros. The width is a minimum, so
    // 123 keeps its three digits at -2, and the sign counts towards it, so -7 at -4 gives "-007".
    for (const Case c :
         {Case{7, -3, "007"}, Case{7, 3, "  7"}, Case{5, -2, "05"}, Case{123, -2, "123"}, Case{-4, 3, " -4"},
          Case{-7, -4, "-007"}, Case{42, 0, "42"}, Case{0, 0, "0"}, Case{INT_MIN, 0, "-2147483648"}}) {
        const cString s(c.value, c.width);
        EXPECT_EQ(s, cString(c.text)) << c.value << " width " << c.width << " gave '" << s.GetText() << "'";
    }
}

TEST(cStringTest, OversizedWidthsStayWithinTheFormatBuffer) {
    // INT_MIN has no positive counterpart in an int, so its sign cannot simply be flipped.
    for (const int width : {INT_MIN, -100000, 100000, INT_MAX}) {
        const cString s(1, width);
        // 255 characters and the zero fill 256 bytes. The last character must still be the digit,
        // which shows that the width was limited before formatting and the result was not cut off
        // afterwards.
        EXPECT_EQ(s.GetLength(), 255) << "width " << width;
        EXPECT_EQ(s.Right(1), "1") << "width " << width;
    }
    EXPECT_EQ(cString(1.0f, INT_MAX, INT_MAX).GetLength(), 255);
}

TEST(cStringTest, FloatForms) {
    struct Case {
        float value;
        int width;
        int precision;
        const char* text;
    };
    // Unlike the integer form, a negative width aligns to the left and pads with blanks. A
    // negative precision falls back to the six decimals of printf. The values are exact in binary,
    // so rounding plays no part.
    for (const Case c : {Case{2.5f, 0, 2, "2.50"}, Case{2.5f, 6, 1, "   2.5"}, Case{-0.125f, 0, 3, "-0.125"},
                         Case{1.0f, -5, 1, "1.0  "}, Case{3.0f, 0, 0, "3"}, Case{0.5f, 0, -1, "0.500000"}}) {
        const cString s(c.value, c.width, c.precision);
        EXPECT_EQ(s, cString(c.text))
            << c.value << " %" << c.width << "." << c.precision << " gave '" << s.GetText() << "'";
    }
}

// Runs the test thread under a locale whose decimal separator is a comma: an installed one when
// there is one, else one generated into a temporary folder. Skips when neither is possible.
class cStringCommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            // Only the numeric category is replaced. The call returns 0 when the named locale is
            // not installed, and the next spelling is tried.
            comma = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
            if (comma) {
                break;
            }
        }
        if (!comma) {
            comma = GenerateCommaLocale();
        }
        if (!comma) {
            GTEST_SKIP() << "no comma-decimal locale is installed or can be generated";
        }
        // Switches this thread only and returns the locale to put back. When the test is skipped
        // this line is not reached, and TearDown sees that comma is null.
        previous = uselocale(comma);
    }
    void TearDown() override {
        if (comma) {
            // The thread must leave the locale before it is freed, since freeing a locale still in
            // use is undefined.
            uselocale(previous);
            freelocale(comma);
        }
        if (!folder.empty()) {
            std::system(("rm -rf '" + folder + "'").c_str());
        }
    }

    // A locale with only a numeric category, built with localedef and loaded through LOCPATH.
    locale_t GenerateCommaLocale() {
        if (access("/usr/bin/localedef", X_OK) != 0) {
            return static_cast<locale_t>(0);
        }
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/cStringLocaleXXXXXX";
        if (!mkdtemp(pattern)) {
            return static_cast<locale_t>(0);
        }
        // Set as soon as the folder exists, so TearDown removes it even if a later step fails.
        folder = pattern;
        const std::string source = folder + "/comma";
        FILE* file = std::fopen(source.c_str(), "w");
        if (!file) {
            return static_cast<locale_t>(0);
        }
        std::fputs("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                   "END LC_NUMERIC\n",
                   file);
        std::fclose(file);
        // The -c option makes localedef write its output in spite of warnings.
        const std::string command =
            "localedef -c -i '" + source + "' -f UTF-8 '" + folder + "/xx_XX.UTF-8' >/dev/null 2>&1";
        std::system(command.c_str());  // warns about the missing categories; the result is checked below

        const char* oldPath = std::getenv("LOCPATH");
        // Copied, because the pointer from getenv may become invalid at the next setenv.
        const std::string savedPath = oldPath ? oldPath : "";
        // newlocale looks in LOCPATH when it loads a locale, so the variable has to be set before
        // that call and restored after it.
        setenv("LOCPATH", folder.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();  // the C library keeps the locale's search path with its cached data
#endif
        const locale_t generated = newlocale(LC_NUMERIC_MASK, "xx_XX.UTF-8", static_cast<locale_t>(0));
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (oldPath) {
            setenv("LOCPATH", savedPath.c_str(), 1);
        } else {
            // A variable that was not set before is removed again, since an empty LOCPATH is not
            // the same as none.
            unsetenv("LOCPATH");
        }
        return generated;
    }

    // Formats with the thread's current locale, so the separator in the result tells which locale
    // is active.
    static std::string Printed(double value) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f", value);
        return text;
    }

    locale_t comma = static_cast<locale_t>(0);
    locale_t previous = static_cast<locale_t>(0);
    std::string folder;
};

TEST_F(cStringCommaLocaleTest, NumbersUseADecimalPoint) {
    // Without this check the test would also pass under a locale that writes a point, and would
    // prove nothing.
    ASSERT_EQ(Printed(2.5), "2,50") << "the locale under test does not write a decimal comma";

    EXPECT_EQ(cString(2.5f, 0, 2), "2.50");
    EXPECT_EQ(cString(-1234.5f, 0, 1), "-1234.5");
    char buffer[256];
    FormatText(buffer, "%.1f;%d", 0.5, 1234);
    EXPECT_STREQ(buffer, "0.5;1234");

    // The conversions above may switch the locale for a moment but must put the caller's back.
    EXPECT_EQ(Printed(2.5), "2,50") << "the thread's own locale was not restored";
}

TEST(cStringTest, Substrings) {
    struct Case {
        const char* what;
        cString result;
        const char* text;
    };
    const cString s("Flower12");
    // A negative start moves to 0 and the count stays whole, so Mid(-2, 3) gives "Flo" and not
    // "F". In Mid(3, INT_MAX) the sum of start and count would overflow an int, so the count has
    // to be limited to the 5 characters that remain. Right(INT_MIN) tests the same edge for a
    // subtraction.
    const Case cases[] = {
        {"Right(3)", s.Right(3), "r12"},
        {"Mid(6)", s.Mid(6), "12"},
        {"Left(0)", s.Left(0), ""},
        {"Mid(2, 3)", s.Mid(2, 3), "owe"},
        {"Left(6)", s.Left(6), "Flower"},
        {"Mid(0, 8)", s.Mid(0, 8), "Flower12"},
        {"Mid(-2, 3)", s.Mid(-2, 3), "Flo"},
        {"Mid(6, 10)", s.Mid(6, 10), "12"},
        {"Mid(8)", s.Mid(8), ""},
        {"Mid(20, 2)", s.Mid(20, 2), ""},
        {"Mid(20)", s.Mid(20), ""},
        {"Mid(-5)", s.Mid(-5), "Flower12"},
        {"Mid(3, -1)", s.Mid(3, -1), ""},
        {"Mid(3, INT_MAX)", s.Mid(3, INT_MAX), "wer12"},
        {"Left(20)", s.Left(20), "Flower12"},
        {"Left(-5)", s.Left(-5), ""},
        {"Right(20)", s.Right(20), "Flower12"},
        {"Right(-1)", s.Right(-1), ""},
        {"Right(INT_MIN)", s.Right(INT_MIN), ""},
        {"empty Mid(0, 3)", cString().Mid(0, 3), ""},
        {"empty Right(2)", cString().Right(2), ""},
    };
    for (const Case& c : cases) {
        // Comparing two strings checks the stored length too, so a result with surplus bytes
        // behind its text fails.
        EXPECT_EQ(c.result, cString(c.text)) << c.what << " gave '" << c.result.GetText() << "'";
    }
}

TEST(cStringTest, FindLineFeed) {
    struct Case {
        const char* text;
        int position;
    };
    // The position is that of the first line feed, so in "a\r\nb\n" it is 2, behind the carriage
    // return. Without one the result is -1.
    for (const Case c :
         {Case{"ab\ncd", 2}, Case{"abcd", -1}, Case{"", -1}, Case{"\n", 0}, Case{"a\r\nb\n", 2}}) {
        EXPECT_EQ(cString(c.text).FindLineFeed(), c.position) << c.text;
    }
}

TEST(cStringTest, FormatTextWritesAtMost256Bytes) {
    char buffer[300];
    // The 44 bytes behind the first 256 act as a guard: any that no longer hold an x were written
    // to.
    std::memset(buffer, 'x', sizeof(buffer));
    const std::string longText(400, 'a');
    FormatText(buffer, "%s", longText.c_str());
    EXPECT_EQ(std::strlen(buffer), 255u);
    for (size_t i = 256; i < sizeof(buffer); ++i) {
        ASSERT_EQ(buffer[i], 'x') << "byte " << i << " written";
    }

    // Builds a format at run time: "%%" gives a single percent sign and "%d" inserts the 3, which
    // makes "%03d". The next call uses the result as its format.
    FormatText(buffer, "%%0%dd", 3);
    EXPECT_STREQ(buffer, "%03d");
    char number[256];
    FormatText(number, buffer, 9);
    EXPECT_STREQ(number, "009");
}

}  // namespace
