/*
 * Checks String's owned copies, length, indexing, assignment, appending, insertion, search and
 * byte-wise comparison. The global array new and delete are replaced for the whole test program so
 * that the size and count of each allocation can be read. This lets the tests show that every
 * buffer is exactly the text length plus its terminator. Out-of-range indexing ends the process,
 * so those cases run in child processes that expect an exact message.
 */
#include "newstring.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

// Every array allocation of this test program goes through here, so the tests
// can see the exact size of each block a String asks for.
namespace {
// The size of the most recent new[] request and the running count of such requests.
std::size_t lastArraySize = 0;
int arrayAllocations = 0;

void* allocateArray(std::size_t size)
{
    lastArraySize = size;
    ++arrayAllocations;
    // A zero-size request is given one byte, because malloc(0) may return null and the throwing
    // new[] would then raise bad_alloc for a valid request.
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new[](std::size_t size)
{
    void* block = allocateArray(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateArray(size);
}
// Both delete forms free with std::free, because every array block here came from std::malloc.
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

// The index check reports on standard output; death tests read standard
// error, so the dying child sends the one to the other.
void sendStdoutToStderr()
{
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Builds the exact expected message; for example, (3, "abc") gives "attempt to access outside
// array bounds, after char 3 in string abc" followed by a newline.
std::string outOfBounds(int index, const char* text)
{
    return "attempt to access outside array bounds, after char " + std::to_string(index) +
           " in string " + text + "\n";
}

TEST(StringTest, HoldsCopiesAndLength)
{
    String empty;
    EXPECT_EQ(0, empty.length());
    EXPECT_STREQ("", empty.c_str());

    char source[] = "see 12";
    String s(source);
    // The source is changed after construction, yet s keeps "see 12", so String holds its own
    // copy.
    source[0] = 'X';
    EXPECT_STREQ("see 12", s.c_str());
    EXPECT_EQ(6, s.length());
    EXPECT_EQ('s', s[0]);
    EXPECT_EQ('2', s[5]);

    String copy(s);
    EXPECT_NE(s.c_str(), copy.c_str());
    // Assignment returns 1, not a reference.
    EXPECT_EQ(1, copy = "other");
    EXPECT_STREQ("see 12", s.c_str());
    EXPECT_STREQ("other", copy.c_str());
}

// Worked sizes: "abc" needs 4 bytes and the empty string 1. "longer text" (11) += "!!!" gives
// length 14 and 15 bytes. Inserting "cd" into "abef" gives "abcdef" and 7 bytes.
TEST(StringTest, EveryBlockIsExactlyLengthPlusOne)
{
    String s("abc");
    EXPECT_EQ(4u, lastArraySize);

    String empty;
    EXPECT_EQ(1u, lastArraySize);

    String copy(s);
    EXPECT_EQ(4u, lastArraySize);

    // A shorter text gets a new, smaller block rather than reusing the old.
    int before = arrayAllocations;
    s = "x";
    EXPECT_EQ(before + 1, arrayAllocations);
    EXPECT_EQ(2u, lastArraySize);

    s = String("longer text");
    EXPECT_EQ(12u, lastArraySize);

    // += returns the new length.
    EXPECT_EQ(14, s += String("!!!"));
    EXPECT_EQ(15u, lastArraySize);

    s = "abef";
    // insert returns the number of characters it inserted.
    EXPECT_EQ(2, s.insert(2, String("cd"), 0, 2));
    EXPECT_EQ(7u, lastArraySize);

    String sum = empty + copy;
    EXPECT_STREQ("abc", sum.c_str());
    EXPECT_EQ(4u, lastArraySize);
}

TEST(StringTest, SelfAppendAndSelfAssignment)
{
    String s("ab");
    // Appending "ab" to itself must read the operand before the old block is released, giving
    // "abab" of length 4.
    EXPECT_EQ(4, s += s);
    EXPECT_STREQ("abab", s.c_str());

    String t("ab");
    const String& same = t;
    EXPECT_EQ(1, t = same);
    EXPECT_STREQ("ab", t.c_str());

    // A pointer into the string's own text is copied before the block goes.
    EXPECT_EQ(1, t = t.c_str() + 1);
    EXPECT_STREQ("b", t.c_str());
}

TEST(StringTest, ConcatenationLeavesOperandsAlone)
{
    String a("(dash ");
    String b("100)");
    String sum = a + b;
    EXPECT_STREQ("(dash 100)", sum.c_str());
    EXPECT_STREQ("(dash ", a.c_str());
    EXPECT_STREQ("100)", b.c_str());
}

// insert(pos, src, index, count) copies count characters of src, starting at index, to position
// pos. pos may equal the length, which appends. A count of zero or less, a range past the end of
// src, or a pos outside 0..length is refused with -1, and the string is left unchanged. In the
// INT_MAX cases, index plus count would wrap if the two were simply added.
TEST(StringTest, Insert)
{
    struct Case {
        const char* text;
        int pos;
        const char* src;
        int index;
        int count;
        int answer;
        const char* result;
    };
    const Case cases[] = {
        {"abef", 2, "cd", 0, 2, 2, "abcdef"},
        {"cdef", 0, "ab", 0, 2, 2, "abcdef"},
        {"abcd", 4, "xef", 1, 2, 2, "abcdef"},
        {"", 0, "xyz", 1, 1, 1, "y"},
        {"abc", 1, "xyz", 2, 1, 1, "azbc"},
        // refused: nothing changes
        {"abc", 1, "xyz", 0, 0, -1, "abc"},
        {"abc", 1, "xyz", 0, -2, -1, "abc"},
        {"abc", 1, "xyz", 2, 2, -1, "abc"},
        {"abc", 1, "", 0, 1, -1, "abc"},
        {"abc", 1, "xyz", 1, INT_MAX, -1, "abc"},
        {"abc", 1, "xyz", INT_MAX, 1, -1, "abc"},
        {"abc", -1, "xyz", 0, 1, -1, "abc"},
        {"abc", 4, "xyz", 0, 1, -1, "abc"},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(c.answer, s.insert(c.pos, String(c.src), c.index, c.count))
            << c.text << " pos " << c.pos << " src " << c.src << " " << c.index << "+" << c.count;
        EXPECT_STREQ(c.result, s.c_str()) << c.text << " pos " << c.pos;
    }
}

TEST(StringTest, InsertFromItself)
{
    String s("ab");
    // Inserting all of "ab" into itself at position 1 gives "a" + "ab" + "b" = "aabb".
    EXPECT_EQ(2, s.insert(1, s, 0, 2));
    EXPECT_STREQ("aabb", s.c_str());
}

// find returns the first index at or after start. A negative start counts from 0, so '(' from -5
// gives 0. Index 11, the last character, is still searched, while 12 or anything beyond it gives
// -1. The terminator is never matched.
TEST(StringTest, Find)
{
    String s("(see 12 (b))");
    struct Case {
        char c;
        int start;
        int answer;
    };
    const Case cases[] = {
        {'(', 0, 0},  {'(', 1, 8},   {'(', 8, 8},   {'(', 9, -1},  {'s', 0, 1},     {')', 0, 10},
        {'z', 0, -1}, {'\0', 0, -1}, {')', 11, 11}, {')', 12, -1}, {')', 1000, -1}, {'(', -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, s.find(c.c, c.start)) << "'" << c.c << "' from " << c.start;

    EXPECT_EQ(-1, String().find('a', 0));
}

// Bytes compare as unsigned values, so "\xff" sorts after "a". 'B' (66) sorts before 'b' (98). A
// proper prefix sorts before the longer string.
TEST(StringTest, ComparesByteWise)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool after;
    };
    const Case cases[] = {
        {"abc", "abc", true, false},  {"", "", true, false},       {"abd", "abc", false, true},
        {"abc", "abd", false, false}, {"abc", "ab", false, true},  {"ab", "abc", false, false},
        {"\xff", "a", false, true},   {"a", "\xff", false, false}, {"Beta", "beta", false, false},
    };
    for (const Case& c : cases) {
        String a(c.a), b(c.b);
        EXPECT_EQ(c.equal, a == b) << c.a << " == " << c.b;
        EXPECT_EQ(!c.equal, a != b) << c.a << " != " << c.b;
        EXPECT_EQ(c.after, a > b) << c.a << " > " << c.b;
    }
}

// Index 3 of "abc" lands on the terminator and index 0 of "" does too; both count as outside the
// text, just like negative indexes and the INT extremes.
TEST(StringDeathTest, IndexOutsideTheTextEndsTheProcess)
{
    struct Case {
        const char* text;
        int index;
    };
    const Case cases[] = {{"abc", 3}, {"abc", -1},      {"abc", 100},
                          {"", 0},    {"abc", INT_MIN}, {"abc", INT_MAX}};
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EXIT((sendStdoutToStderr(), (void)s[c.index]), ::testing::ExitedWithCode(1),
                    ::testing::Eq(outOfBounds(c.index, c.text)))
            << c.text << "[" << c.index << "]";
    }
}

}  // namespace
