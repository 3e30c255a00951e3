/*
 * Scans one received message in place. Next skips white space and classifies the character at the
 * cursor without consuming it; a reader then consumes a number or a run and leaves the cursor on
 * the character that ended it. Brackets are consumed only by Advance, so a caller steps over
 * structure with Advance and Next and over content with a reader. Every reader that returns text
 * builds its String from the one scratch buffer through _copyRun, and the next such read
 * overwrites that buffer.
 */
#include "tokenizer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Classification in the default locale, on the character's unsigned value so
// that bytes above 127 are safe.
inline bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

inline bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Ends a run read by GetString and SkipString.
inline bool endsRun(char c)
{
    return c == '\0' || c == '(' || c == ')' || isSpace(c);
}

// Gives a tokenizer that has had no Input a real NUL to point at, so Next, the readers and
// GetKeyword see the end of text rather than a null pointer.
const char emptyText[] = "";

}  // namespace

Tokenizer::Tokenizer() : _start(emptyText), _current(emptyText), _type(END)
{
    _scratch[0] = '\0';
}

void Tokenizer::Input(const String& text)
{
    _start = text.c_str();
    _current = _start;
    Next();
}

void Tokenizer::Next()
{
    while (*_current != '\0' && isSpace(*_current))
        ++_current;

    char c = *_current;
    if (c == '\0') {
        _type = END;
    } else if (isDigit(c) || c == '-') {
        _type = NUMBER;
    } else if (isLetter(c)) {
        // Reading the next character is in bounds because c is a letter, not the NUL, so at worst
        // it is the NUL itself: "b)" gives CHAR, "ball" gives WORD.
        char after = _current[1];
        _type = endsRun(after) ? CHAR : WORD;
    } else if (c == '(') {
        _type = LPAREN;
    } else if (c == ')') {
        _type = RPAREN;
    } else {
        _type = WORD;
    }
}

void Tokenizer::Advance()
{
    if (*_current != '\0')
        ++_current;
}

float Tokenizer::GetFloat()
{
    // Single precision throughout, rounded after every digit: the answer may
    // be a unit in the last place away from the nearest float.
    float sum = 0.0f;
    float divisor = 10.0f;
    bool negative = false;
    bool pointSeen = false;

    const char* p = _current;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // A second point ends the number, so "1.2.3" reads 1.2 and leaves the cursor on the second
    // point. Example "12.5": sum goes 1, 12, then 12 + 5 * (1/10) = 12.5 with the divisor now 100.
    for (;; ++p) {
        char c = *p;
        if (isDigit(c)) {
            float digit = static_cast<float>(c - '0');
            // Separate statements keep each step rounded on its own (no
            // fused multiply-add).
            if (pointSeen) {
                float scaled = digit * (1.0f / divisor);
                sum = sum + scaled;
                divisor = divisor * 10.0f;
            } else {
                float shifted = sum * 10.0f;
                sum = shifted + digit;
            }
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
        } else {
            break;
        }
    }
    _current = p;
    return negative ? -sum : sum;
}

float Tokenizer::CoachGetFloat()
{
    char* end = nullptr;
    // When nothing converts, strtod sets end to its input, so the cursor stays put and 0 is
    // answered.
    double value = std::strtod(_current, &end);
    _current = end;
    return static_cast<float>(value);
}

String Tokenizer::_copyRun(const char* from, const char* to)
{
    std::size_t length = static_cast<std::size_t>(to - from);
    // Keeps at most 521 characters so the NUL always fits; the caller's cursor has already moved
    // past the whole run.
    if (length > SCRATCH_SIZE - 1)
        length = SCRATCH_SIZE - 1;
    std::memcpy(_scratch, from, length);
    _scratch[length] = '\0';
    return String(_scratch);
}

String Tokenizer::GetString()
{
    const char* from = _current;
    // Shares SkipString's stopping rule, so GetString and SkipString always end on the same
    // character.
    SkipString();
    return _copyRun(from, _current);
}

String Tokenizer::GetTeamName()
{
    const char* from = _current;
    const char* p = _current;
    int quotes = 0;
    // The quote count stops the scan right after the second double quote: in "\"my team\" x" the
    // result is the quoted name and the cursor rests on the blank. Without two quotes it runs to
    // the next bracket or NUL.
    while (*p != '\0' && *p != '(' && *p != ')') {
        if (*p++ == '"' && ++quotes == 2)
            break;
    }
    _current = p;
    return _copyRun(from, p);
}

String Tokenizer::GetMessage()
{
    // The last ')' of the whole rest is taken, so brackets nested inside the message stay part of
    // it.
    const char* last = std::strrchr(_current, ')');
    if (last == nullptr || last == _current)
        return _copyRun(_current, _current);
    const char* from = _current;
    _current = last;
    return _copyRun(from, last);
}

int Tokenizer::GetKeyword() const
{
    switch (*_current) {
        case 'b':
            return BALL;
        case 'p':
            return PLAYER;
        case 'g':
            return GOAL;
        case 'f':
            return FLAG;
        case 'l':
            return LINE;
        case 'B':
            return CLOSE_BALL;
        case 'P':
            return CLOSE_PLAYER;
        case 'F':
            return CLOSE_FLAG;
        case 'G':
            return CLOSE_GOAL;
        default:
            return UNKNOWN;
    }
}

bool Tokenizer::AtWord(const char* word) const
{
    const std::size_t n = std::strlen(word);
    // A match of n characters means none of them is the NUL, so reading _current[n] stays in
    // bounds. "see" matches "see 12" but not "seen".
    return std::strncmp(_current, word, n) == 0 && endsRun(_current[n]);
}

void Tokenizer::SkipString()
{
    while (!endsRun(*_current))
        ++_current;
}
