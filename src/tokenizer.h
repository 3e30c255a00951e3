#ifndef TOKENIZER_H
#define TOKENIZER_H

#include "newstring.h"

// Lexer over one received server message. It works in place on the
// characters of the String given to Input, which must stay alive and
// unchanged while the tokenizer is used on it; nothing but the String a
// reader returns is ever allocated.
//
// Next classifies what stands at the cursor; the readers consume a number or
// a run of characters. The readers do not call Next, and Next does not
// consume brackets: step over a '(' or ')' with Advance, then call Next.
// No operation ever moves the cursor past the terminating NUL.
class Tokenizer {
public:
    // Token types, answered by Type().
    static constexpr int END = 1;     // the terminating NUL
    static constexpr int WORD = 2;    // anything starting none of the others
    static constexpr int CHAR = 3;    // a letter followed by '(', ')', NUL or white space
    static constexpr int NUMBER = 4;  // a decimal digit or '-'
    static constexpr int LPAREN = 5;
    static constexpr int RPAREN = 6;

    // Object keywords, answered by GetKeyword().
    static constexpr int UNKNOWN = 0;
    static constexpr int BALL = 1;          // 'b'
    static constexpr int PLAYER = 2;        // 'p'
    static constexpr int GOAL = 3;          // 'g'
    static constexpr int FLAG = 4;          // 'f'
    static constexpr int LINE = 5;          // 'l'
    static constexpr int CLOSE_BALL = 6;    // 'B'
    static constexpr int CLOSE_PLAYER = 7;  // 'P'
    static constexpr int CLOSE_FLAG = 8;    // 'F'
    static constexpr int CLOSE_GOAL = 9;    // 'G'

    Tokenizer();

    // Start on text (cursor at its first character), then Next.
    void Input(const String& text);
    // The tokenizer keeps pointers into the text: a temporary would dangle.
    void Input(const String&&) = delete;

    // Skip white space and classify the character at the cursor.
    void Next();
    int Type() const { return _type; }

    // Step over the single character at the cursor (a bracket); does nothing
    // at the end of the text.
    void Advance();
    // The text from the cursor on, for diagnostics.
    const char* Rest() const { return _current; }

    // Decimal number with an optional '-' and point, accumulated in single
    // precision; no exponent form. A non-number answers 0, cursor unmoved.
    float GetFloat();
    // Number by the standard string-to-double conversion (exponents
    // accepted), rounded to single precision.
    float CoachGetFloat();

    // Characters up to white space, '(', ')' or NUL.
    String GetString();
    // Characters, blanks included, up to '(', ')' or NUL, ending right after
    // a second double quote.
    String GetTeamName();
    // The rest of the text up to its last ')', the cursor left on that ')';
    // empty (cursor unmoved) when no ')' follows the first character.
    String GetMessage();
    // The run at the cursor (up to white space, '(', ')' or NUL) is exactly
    // word; the cursor does not move.
    bool AtWord(const char* word) const;
    // Keyword of the character at the cursor; the cursor does not move.
    int GetKeyword() const;
    // Move past characters other than white space, '(', ')' and NUL.
    void SkipString();

private:
    // Room for the longest run a reader returns and its NUL; a longer run is
    // cut in the result while the cursor still moves past all of it.
    static constexpr int SCRATCH_SIZE = 522;

    String _copyRun(const char* from, const char* to);

    [[maybe_unused]] const char* _start;  // first character of the text
    const char* _current;
    int _type;
    char _scratch[SCRATCH_SIZE];
};

#endif
