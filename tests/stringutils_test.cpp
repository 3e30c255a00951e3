/*
 * Pins down the string helpers, using texts shaped like server messages. It covers counting and
 * picking tokens split by blanks and tabs, inclusive sections of a String, bracket matching,
 * stream output, and printf-style formatting with no length limit. Out-of-range arguments give
 * empty results or -1, except copyStringSection(s, -1, 3), which ends the process with a message.
 */
#include "stringutils.h"

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(StringUtilsTest, CountsTokensSeparatedByBlanksAndTabs)
{
    struct Case {
        const char* text;
        int count;
    };
    // A token is a maximal run of characters other than blank and tab, so a newline counts as part
    // of a token.
    const Case cases[] = {
        {"", 0},
        {" \t  \t", 0},
        {"a  b\tc", 3},
        {"  lead", 1},
        {"trail\t ", 1},
        {"one", 1},
        {"a\nb", 1},  // only blank and tab separate tokens
        {"(init l 2 before_kick_off)", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, noTokens(String(c.text))) << "'" << c.text << "'";
}

TEST(StringUtilsTest, NthToken)
{
    struct Case {
        const char* text;
        int n;
        const char* token;
    };
    // nthToken counts from 1; an n of 0, negative, or past the last token gives "".
    const Case cases[] = {
        {"(init l 3 before_kick_off)", 2, "l"},
        {"(init l 3 before_kick_off)", 1, "(init"},
        {"(init l 3 before_kick_off)", 4, "before_kick_off)"},
        {"(init l 3 before_kick_off)", 5, ""},
        {"(init l 3 before_kick_off)", 0, ""},
        {"(init l 3 before_kick_off)", -1, ""},
        {"(hear 0 referee kick_off_l)", 4, "kick_off_l)"},
        {"\t a \t\tbb  c", 2, "bb"},
        {"\t a \t\tbb  c", 3, "c"},
        {"", 1, ""},
        {"   ", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.token, nthToken(String(c.text), c.n).c_str())
            << "'" << c.text << "' #" << c.n;
}

TEST(StringUtilsTest, CopyStringSection)
{
    struct Case {
        int a;
        int b;
        const char* section;
    };
    // Both ends are inclusive: {2, 4} of "abcdef" is "cde" and {5, 5} the single "f"; a reversed
    // pair or an end past index 5 gives "". The check after the loop shows s is left unchanged.
    const Case cases[] = {
        {2, 4, "cde"},
        {0, 5, "abcdef"},
        {5, 5, "f"},
        {0, 0, "a"},
        {2, 6, ""},
        {2, 1, ""},
        {4, 2, ""},
        {6, 6, ""},
        {-1, 6, ""},
        {0, INT_MAX, ""},
        {INT_MIN, INT_MAX, ""},
    };
    String s("abcdef");
    for (const Case& c : cases)
        EXPECT_STREQ(c.section, copyStringSection(s, c.a, c.b).c_str()) << c.a << ".." << c.b;
    EXPECT_STREQ("abcdef", s.c_str());
}

TEST(StringUtilsDeathTest, SectionWithNegativeStartEndsTheProcess)
{
    String s("abcdef");
    // stdout is flushed and then pointed at stderr, so the message is matched by EXPECT_EXIT,
    // which sees only standard error, whichever stream it is written to.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            copyStringSection(s, -1, 3);
        },
        ::testing::ExitedWithCode(1),
        ::testing::Eq(std::string(
            "attempt to access outside array bounds, after char -1 in string abcdef\n")));
}

TEST(StringUtilsTest, MatchBrackets)
{
    struct Case {
        const char* text;
        int i;
        int answer;
    };
    // Given the index of an opening bracket, returns the index of its match, skipping nested
    // pairs; e.g. in the last case index 1 opens "(see ...)", whose match is at 17. The result is
    // -1 when i is not on "(", is out of range, or the bracket is never closed.
    const Case cases[] = {
        {"(a(b)c)d", 0, 6},
        {"(a(b)c)d", 2, 4},
        {"(a(b", 0, -1},
        {"(a(b)c)d", 1, -1},
        {"(a(b)c)d", 8, -1},
        {"(a(b)c)d", 100, -1},
        {"(a(b)c)d", -1, -1},
        {"()", 0, 1},
        {"(", 0, -1},
        {"", 0, -1},
        {"((see 0 ((b) 1 2)) (x))", 1, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, matchBrackets(String(c.text), c.i)) << c.text << " at " << c.i;
}

TEST(StringUtilsTest, StreamOutputWritesTheText)
{
    std::ostringstream out;
    out << String("(turn ") << String("") << String("30)") << 1;
    EXPECT_EQ("(turn 30)1", out.str());
}

TEST(StringUtilsTest, FormattedTextIsNeverCut)
{
    // LONG_MIN and INT_MIN have the longest decimal forms, and %.2f of ±3e38 prints 39 integer
    // digits, so a fixed-size buffer would cut them; the 5000-character %s checks the same.
    EXPECT_STREQ("(change_player_type 3 11)",
                 formatText("(change_player_type %ld %d)", 3L, 11).c_str());
    const std::string longest =
        formatText("(change_player_type %ld %d)", LONG_MIN, INT_MIN).c_str();
    EXPECT_EQ(
        "(change_player_type " + std::to_string(LONG_MIN) + " " + std::to_string(INT_MIN) + ")",
        longest);
    const std::string move = formatCommand("(move %.2f %.2f)", -3e38f, 3e38f).c_str();
    double x = 0;
    double y = 0;
    char end = 0;
    ASSERT_EQ(3, std::sscanf(move.c_str(), "(move %lf %lf%c", &x, &y, &end)) << move;
    EXPECT_DOUBLE_EQ(-3e38f, x);
    EXPECT_DOUBLE_EQ(3e38f, y);
    EXPECT_EQ(')', end);
    EXPECT_EQ(std::string(5000, 'a'), formatText("%s", std::string(5000, 'a').c_str()).c_str());
    EXPECT_STREQ("", formatText("%s", "").c_str());
}

}  // namespace
