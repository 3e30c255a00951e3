/*
 * Splits blank- and tab-separated text into tokens, copies inclusive index ranges, matches
 * brackets and formats printf-style text into String. nthToken finds its token with the same
 * separator scan noTokens uses, then cuts it out through copyStringSection.
 */
#include "stringutils.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <vector>

namespace {

inline bool isSeparator(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

int noTokens(const String& text)
{
    int count = 0;
    bool inToken = false;
    for (const char* p = text.c_str(); *p != '\0'; ++p) {
        bool separator = isSeparator(*p);
        // A token is counted on each step from a separator, or the text start, into a
        // non-separator, so "  ab c" counts 2.
        if (!separator && !inToken)
            ++count;
        inToken = !separator;
    }
    return count;
}

String nthToken(const String& text, int n)
{
    const char* begin = text.c_str();
    int count = 0;
    bool inToken = false;
    for (const char* p = begin; *p != '\0'; ++p) {
        bool separator = isSeparator(*p);
        if (!separator && !inToken && ++count == n) {
            const char* end = p;
            while (*end != '\0' && !isSeparator(*end))
                ++end;
            // The end index is inclusive: for "ab cd" and n = 2, p is at 3 and end stops at 5,
            // giving section 3 to 4, "cd".
            return copyStringSection(text, static_cast<int>(p - begin),
                                     static_cast<int>(end - begin) - 1);
        }
        inToken = !separator;
    }
    return String();
}

String copyStringSection(const String& s, int a, int b)
{
    String section;
    // Computed in long long so that b - a + 1 cannot overflow int when a is very negative.
    long long count = static_cast<long long>(b) - a + 1;
    if (count < 1 || b >= s.length())
        return section;
    if (count > INT_MAX) {
        // Only a start far before the text gives such a range; the index
        // check ends the process just as insert's first copy would.
        (void)s[a];
        return section;
    }
    section.insert(0, s, a, static_cast<int>(count));
    return section;
}

int matchBrackets(const String& s, int i)
{
    if (i < 0 || i >= s.length() || s[i] != '(')
        return -1;
    int depth = 0;
    const char* text = s.c_str();
    // depth counts brackets opened after i: in "(a(b)c)" from 0, the ')' at 4 closes depth 1, and
    // the one at 6, seen at depth 0, is the answer.
    for (int k = i + 1; text[k] != '\0'; ++k) {
        if (text[k] == '(') {
            ++depth;
        } else if (text[k] == ')') {
            if (depth == 0)
                return k;
            --depth;
        }
    }
    return -1;
}

std::ostream& operator<<(std::ostream& os, const String& s)
{
    return os << s.c_str();
}

String formatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    String text;
    if (length >= 0) {
        // vsnprintf's length leaves out the terminator, hence the + 1; a negative length leaves
        // the text empty.
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text = buffer.data();
    }
    va_end(again);
    return text;
}

// These two exist so that a whole number passed for a %f is converted, not
// misread.
String formatCommand(const char* format, double a)
{
    return formatText(format, a);
}

String formatCommand(const char* format, double a, double b)
{
    return formatText(format, a, b);
}
