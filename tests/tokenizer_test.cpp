/*
 * Counts every heap allocation by replacing the global operator new and delete, then drives a
 * Tokenizer over String texts and checks each answer against the text it came from. Input places
 * the cursor and classifies what stands there. Type reports that class without moving. A reader
 * consumes a token and returns its value. Advance steps over a single character, such as a bracket
 * or a letter already read by GetKeyword. Next skips white space and classifies again. Rest
 * exposes the cursor as a pointer into the String's own buffer, so every test can check exactly
 * where a reader stopped.
 */
#include "tokenizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Every allocation of this test program is counted, so the tests can show
// that the tokenizer allocates nothing but the String a reader returns.
namespace {
// Incremented by each replaced operator new and never decremented, so tests take a snapshot just
// before the code under test and compare afterwards; gtest's own allocations land in the same
// counter.
int allocations = 0;

void* allocate(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, but operator new must return a distinct block even for size zero,
    // so a zero request is rounded up to one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    void* block = allocate(size);
    // The throwing forms of new must report failure by exception; the nothrow forms below call
    // allocate directly and hand back null instead.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
}  // namespace

// All four forms of new route through allocate, so array and nothrow allocations are counted too.
void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
// Every block comes from malloc in allocate, so each delete form releases it with free, and the
// sized forms ignore the size.
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

// Where the cursor stands, as an offset into the text.
int offset(const Tokenizer& tok, const String& text)
{
    // Valid because Rest points into the String's own buffer; for "  \tG 1", classifying leaves
    // the cursor at 3.
    return static_cast<int>(tok.Rest() - text.c_str());
}

TEST(TokenizerTest, WalksASeeMessage)
{
    String text("(see 12 ((b) 10.5 -3))");
    Tokenizer tok;
    tok.Input(text);
    EXPECT_EQ(Tokenizer::LPAREN, tok.Type());
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::WORD, tok.Type());
    EXPECT_STREQ("see", tok.GetString().c_str());
    tok.Next();
    EXPECT_EQ(Tokenizer::NUMBER, tok.Type());
    EXPECT_EQ(12.0f, tok.GetFloat());
    tok.Next();
    EXPECT_EQ(Tokenizer::LPAREN, tok.Type());
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::LPAREN, tok.Type());
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::CHAR, tok.Type());
    EXPECT_EQ(Tokenizer::BALL, tok.GetKeyword());
    // GetKeyword does not move the cursor, so asking twice gives the same answer, and the Advance
    // that follows is what steps over the letter.
    EXPECT_EQ(Tokenizer::BALL, tok.GetKeyword());  // the cursor stays
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::RPAREN, tok.Type());
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::NUMBER, tok.Type());
    EXPECT_EQ(10.5f, tok.GetFloat());
    tok.Next();
    EXPECT_EQ(Tokenizer::NUMBER, tok.Type());
    EXPECT_EQ(-3.0f, tok.GetFloat());
    tok.Next();
    EXPECT_EQ(Tokenizer::RPAREN, tok.Type());
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::RPAREN, tok.Type());
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::END, tok.Type());
    // At END, Advance and Next stay put, so the cursor rests on the terminating NUL at
    // text.length() rather than past it.
    tok.Advance();
    tok.Next();
    EXPECT_EQ(Tokenizer::END, tok.Type());
    EXPECT_EQ(text.length(), offset(tok, text));
}

TEST(TokenizerTest, ClassifiesWhatStandsAtTheCursor)
{
    struct Case {
        const char* text;
        int type;
        int skipped;  // white space stepped over
    };
    // The table pins the classing rules. A letter counts as CHAR only when a blank, a bracket or
    // the end follows it; "see", "b1" and a lone byte 0xe9 are WORD. A minus always starts a
    // NUMBER, even in "-" and "-x", while "+5" and ".5" are WORD. The skipped column shows that
    // all six white-space characters are stepped over.
    const Case cases[] = {
        {"", Tokenizer::END, 0},          {" \t\r\n\v\f", Tokenizer::END, 6},
        {"see", Tokenizer::WORD, 0},      {"s ", Tokenizer::CHAR, 0},
        {"s", Tokenizer::CHAR, 0},        {"b)", Tokenizer::CHAR, 0},
        {"p(", Tokenizer::CHAR, 0},       {"l\n", Tokenizer::CHAR, 0},
        {"  \tG 1", Tokenizer::CHAR, 3},  {"12", Tokenizer::NUMBER, 0},
        {"-3", Tokenizer::NUMBER, 0},     {"-", Tokenizer::NUMBER, 0},
        {"-x", Tokenizer::NUMBER, 0},     {" 0", Tokenizer::NUMBER, 1},
        {"(", Tokenizer::LPAREN, 0},      {")", Tokenizer::RPAREN, 0},
        {"\"Beta\"", Tokenizer::WORD, 0}, {"_x", Tokenizer::WORD, 0},
        {"b1", Tokenizer::WORD, 0},       {".5", Tokenizer::WORD, 0},
        {"+5", Tokenizer::WORD, 0},       {"\xe9 ", Tokenizer::WORD, 0},
        {"\xe9", Tokenizer::WORD, 0},
    };
    for (const Case& c : cases) {
        String text(c.text);
        Tokenizer tok;
        tok.Input(text);
        EXPECT_EQ(c.type, tok.Type()) << "'" << c.text << "'";
        EXPECT_EQ(c.skipped, offset(tok, text)) << "'" << c.text << "'";
    }
}

TEST(TokenizerTest, GetFloatAccumulatesInSinglePrecision)
{
    struct Case {
        const char* text;
        float value;
        const char* rest;
    };
    const Case cases[] = {
        {"12", 12.0f, ""},
        {"10.5)", 10.5f, ")"},
        {"-3 ", -3.0f, " "},
        {"1.5.2", 1.5f, ".2"},
        {"2e3", 2.0f, "e3"},
        {"0.1", 0.1f, ""},
        {"-0.00262068", -0x1.577f6ep-9f, ""},
        {"8000 1)", 8000.0f, " 1)"},
        {"7.", 7.0f, ""},
        {".25", 0.25f, ""},
        {"abc", 0.0f, "abc"},
        {"(", 0.0f, "("},
        {"", 0.0f, ""},
        // Rounding after every digit gives these, not the nearest float
        // (0x1.36defcp+0 and 0x1.c080fap-1).
        {"1.21434", 0x1.36defep+0f, ""},
        {"0.875984", 0x1.c080f8p-1f, ""},
    };
    for (const Case& c : cases) {
        String text(c.text);
        Tokenizer tok;
        tok.Input(text);
        EXPECT_EQ(c.value, tok.GetFloat()) << c.text;
        EXPECT_STREQ(c.rest, tok.Rest()) << c.text;
    }
}

TEST(TokenizerTest, GetFloatOnALoneMinus)
{
    for (const char* t : {"-", "-)", "--1"}) {
        String text(t);
        Tokenizer tok;
        tok.Input(text);
        float value = tok.GetFloat();
        EXPECT_EQ(0.0f, value) << t;
        EXPECT_TRUE(std::signbit(value)) << t;
        EXPECT_EQ(1, offset(tok, text)) << t;
    }
}

TEST(TokenizerTest, CoachGetFloatTakesExponents)
{
    struct Case {
        const char* text;
        float value;
        const char* rest;
    };
    const Case cases[] = {
        {"2e3", 2000.0f, ""},
        {"-6.28705e-05 51)", -6.28705e-05f, " 51)"},
        {"-33.5183 3.05227", -33.5183f, " 3.05227"},
        {"1.21434", 1.21434f, ""},
        {"1.5.2", 1.5f, ".2"},
        {"abc", 0.0f, "abc"},
        {"", 0.0f, ""},
    };
    for (const Case& c : cases) {
        String text(c.text);
        Tokenizer tok;
        tok.Input(text);
        EXPECT_EQ(c.value, tok.CoachGetFloat()) << c.text;
        EXPECT_STREQ(c.rest, tok.Rest()) << c.text;
    }
}

// One reader applied at the start of a text: what it answers and where it
// leaves the cursor.
struct ReaderCase {
    // Input text, the String the reader should return, and the text that should remain at the
    // cursor afterwards.
    const char* text;
    const char* result;
    const char* rest;
};

// Runs the reader on a fresh Tokenizer for each case; name only labels failure messages.
template <typename Reader>
void checkReader(const char* name, Reader read, std::initializer_list<ReaderCase> cases)
{
    for (const ReaderCase& c : cases) {
        String text(c.text);
        Tokenizer tok;
        tok.Input(text);
        String result = read(tok);
        EXPECT_STREQ(c.result, result.c_str()) << name << " on '" << c.text << "'";
        EXPECT_STREQ(c.rest, tok.Rest()) << name << " on '" << c.text << "'";
    }
}

TEST(TokenizerTest, GetStringAndSkipString)
{
    const std::initializer_list<ReaderCase> cases = {
        {"see 12", "see", " 12"},
        {"b)", "b", ")"},
        {"goalie)", "goalie", ")"},
        {"high\tnormal", "high", "\tnormal"},
        {"x(y", "x", "(y"},
        {"word", "word", ""},
        {"(", "", "("},
        {"", "", ""},
        {"\"Beta\")", "\"Beta\"", ")"},
    };
    checkReader(
        "GetString", [](Tokenizer& tok) { return tok.GetString(); }, cases);
    checkReader(
        "SkipString",
        [](Tokenizer& tok) {
            tok.SkipString();
            return String();
        },
        {{"see 12", "", " 12"}, {"b)", "", ")"}, {"(", "", "("}, {"", "", ""}, {"word", "", ""}});
}

// A word matches only the whole run: not a longer word it begins, nor a
// shorter one.
TEST(TokenizerTest, AtWordMatchesTheWholeRun)
{
    struct Case {
        const char* text;
        const char* word;
        bool expected;
    };
    // A match needs the word followed by white space, a bracket or the end: "ours" and "goal)"
    // fail. The cursor never moves, as the check on Rest below shows.
    const Case cases[] = {
        {"our 3", "our", true},      {"our)", "our", true},      {"our(", "our", true},
        {"our", "our", true},        {"our\tx", "our", true},    {"ours", "our", false},
        {"ou r", "our", false},      {"opp", "our", false},      {"", "our", false},
        {"goalie)", "goalie", true}, {"goal)", "goalie", false},
    };
    for (const Case& c : cases) {
        String text(c.text);
        Tokenizer tok;
        tok.Input(text);
        EXPECT_EQ(c.expected, tok.AtWord(c.word)) << '"' << c.text << "\" " << c.word;
        EXPECT_STREQ(c.text, tok.Rest());
    }
}

TEST(TokenizerTest, GetTeamName)
{
    checkReader("GetTeamName", [](Tokenizer& tok) { return tok.GetTeamName(); },
                {
                    {"\"Beta Team\") 3", "\"Beta Team\"", ") 3"},
                    {"\"Alpha\" 1 goalie)", "\"Alpha\"", " 1 goalie)"},
                    {"\"A(b\" 2)", "\"A", "(b\" 2)"},
                    {"Alpha 1)", "Alpha 1", ")"},
                    {"\"unclosed", "\"unclosed", ""},
                    {"\"", "\"", ""},
                    {"\"\"x", "\"\"", "x"},
                    {")", "", ")"},
                    {"", "", ""},
                });
}

TEST(TokenizerTest, GetMessage)
{
    checkReader("GetMessage", [](Tokenizer& tok) { return tok.GetMessage(); },
                {
                    {"\"A4.t020-ok\")", "\"A4.t020-ok\"", ")"},
                    {"(freeform \"Press high. Stay compact.\"))",
                     "(freeform \"Press high. Stay compact.\")", ")"},
                    {"\"(a) b)\")\n", "\"(a) b)\"", ")\n"},
                    {"play_on)", "play_on", ")"},
                    {"x)", "x", ")"},
                    {"no bracket", "", "no bracket"},
                    {")", "", ")"},
                    {"))", ")", ")"},
                    {"", "", ""},
                });
}

TEST(TokenizerTest, GetKeyword)
{
    const struct {
        char c;
        int keyword;
    } cases[] = {
        {'b', Tokenizer::BALL},         {'p', Tokenizer::PLAYER},     {'g', Tokenizer::GOAL},
        {'f', Tokenizer::FLAG},         {'l', Tokenizer::LINE},       {'B', Tokenizer::CLOSE_BALL},
        {'P', Tokenizer::CLOSE_PLAYER}, {'F', Tokenizer::CLOSE_FLAG}, {'G', Tokenizer::CLOSE_GOAL},
        {'x', Tokenizer::UNKNOWN},      {'L', Tokenizer::UNKNOWN},    {'(', Tokenizer::UNKNOWN},
        {'\0', Tokenizer::UNKNOWN},
    };
    // Lower-case b, p, g, f and l map to their keywords, and upper-case B, P, F and G to the
    // CLOSE_ forms. Any other character, including 'L', maps to UNKNOWN, and the cursor stays at
    // offset 0 in every case.
    for (const auto& c : cases) {
        char raw[] = {c.c, ')', '\0'};
        // The NUL case is given as an empty text, which is what raw would read as anyway.
        String text(c.c == '\0' ? "" : raw);
        Tokenizer tok;
        tok.Input(text);
        EXPECT_EQ(c.keyword, tok.GetKeyword()) << "'" << c.c << "'";
        EXPECT_EQ(0, offset(tok, text));
    }
    // Pins the numeric values at both ends of the keyword range and UNKNOWN as zero.
    EXPECT_EQ(1, Tokenizer::BALL);
    EXPECT_EQ(9, Tokenizer::CLOSE_GOAL);
    EXPECT_EQ(0, Tokenizer::UNKNOWN);
}

TEST(TokenizerTest, LongRunsAreCutWhileTheCursorPassesThemWhole)
{
    const std::string run(600, 'x');
    const std::string cut(521, 'x');

    String word(run.c_str());
    Tokenizer tok;
    tok.Input(word);
    EXPECT_EQ(cut, tok.GetString().c_str());
    EXPECT_EQ(600, offset(tok, word));

    String team(("\"" + run + "\")").c_str());
    tok.Input(team);
    EXPECT_EQ("\"" + run.substr(0, 520), tok.GetTeamName().c_str());
    EXPECT_STREQ(")", tok.Rest());

    String message((run + "))").c_str());
    tok.Input(message);
    EXPECT_EQ(cut, tok.GetMessage().c_str());
    // The message ends before the last of the two closing brackets: 600 x's plus one ')' gives
    // 601.
    EXPECT_EQ(601, offset(tok, message));

    // 521 characters are kept whole; one more is cut.
    String exact(cut.c_str());
    tok.Input(exact);
    EXPECT_EQ(cut, tok.GetString().c_str());
    String oneMore((cut + "y").c_str());
    tok.Input(oneMore);
    EXPECT_EQ(cut, tok.GetString().c_str());
    EXPECT_EQ(522, offset(tok, oneMore));
}

TEST(TokenizerTest, AllocatesOnlyTheStringsItReturns)
{
    String text(
        "(see 0 ((f c t) 6.7 27 0 0) ((f r t) 58.6 3) ((p \"Beta\") 44.7 6) ((b) 3 -9 0 0) ((l r) "
        "55.7 90) ((P) 3 "
        "180))");
    // The String is built before the snapshot, so its own allocation does not count against the
    // tokenizer.
    Tokenizer tok;
    int before = allocations;
    tok.Input(text);
    int numbers = 0;
    while (tok.Type() != Tokenizer::END) {
        if (tok.Type() == Tokenizer::NUMBER) {
            tok.GetFloat();
            ++numbers;
        } else if (tok.Type() == Tokenizer::LPAREN || tok.Type() == Tokenizer::RPAREN) {
            tok.Advance();
        } else {
            tok.GetKeyword();
            tok.SkipString();
        }
        tok.Next();
    }
    EXPECT_EQ(before, allocations);
    EXPECT_EQ(17, numbers);

    tok.Input(text);
    tok.Advance();
    tok.Next();
    before = allocations;
    String word = tok.GetString();
    // A returned String costs exactly one allocation.
    EXPECT_EQ(before + 1, allocations);
    EXPECT_STREQ("see", word.c_str());
}

// Reads a whole message the way the message grammar does, and reports its
// tokens in a compact form: ( ) for brackets, N<value> for numbers, C<letter>
// for one-letter names, T<text> for quoted team names and W<text> for words.
std::string walk(const String& text, bool coach)
{
    // Drives every token class through its matching reader until END, the way a message parser
    // would. coach picks CoachGetFloat so exponents survive; %g prints the value.
    std::string out;
    Tokenizer tok;
    tok.Input(text);
    while (tok.Type() != Tokenizer::END) {
        const char* before = tok.Rest();
        switch (tok.Type()) {
            case Tokenizer::LPAREN:
                out += "(";
                tok.Advance();
                break;
            case Tokenizer::RPAREN:
                out += ")";
                tok.Advance();
                break;
            case Tokenizer::NUMBER: {
                char buf[32];
                std::snprintf(buf, sizeof buf, " N%g",
                              coach ? tok.CoachGetFloat() : tok.GetFloat());
                out += buf;
                break;
            }
            case Tokenizer::CHAR:
                out += " C";
                out += tok.GetString().c_str();
                break;
            default:
                // Quoted words go to GetTeamName, so "\"Beta\")" yields just the quoted name.
                if (*tok.Rest() == '"') {
                    out += " T";
                    out += tok.GetTeamName().c_str();
                } else {
                    out += " W";
                    out += tok.GetString().c_str();
                }
        }
        // A reader that left the cursor in place would make this loop spin forever, so the walk
        // stops with a failure instead.
        if (tok.Rest() == before) {
            ADD_FAILURE() << "no progress at '" << before << "'";
            break;
        }
        tok.Next();
    }
    // Next must have skipped any trailing white space, such as the line end, so END lands exactly
    // on the terminating NUL.
    EXPECT_EQ(text.c_str() + text.length(), tok.Rest());
    return out;
}

TEST(TokenizerTest, ReadsServerDatagrams)
{
    EXPECT_EQ(
        "( Wsee N0(( Cf Cc Ct) N6.7 N27 N0 N0)(( Cp T\"Beta\") N44.7 N6)(( Cb) N3 N-9 N0 N0)(( CP) "
        "N3 N180))",
        walk(
            String("(see 0 ((f c t) 6.7 27 0 0) ((p \"Beta\") 44.7 6) ((b) 3 -9 0 0) ((P) 3 180))"),
            false));

    EXPECT_EQ(
        "( Wsense_body N0( Wview_mode Whigh Wnormal)( Wstamina N8000 N1)( Wfocus( Wtarget Wnone)( "
        "Wcount N0)))",
        walk(String("(sense_body 0 (view_mode high normal) (stamina 8000 1) (focus (target none) "
                    "(count 0)))"),
             false));

    // Coach mode is needed here: GetFloat would stop at the 'e' of -6.28705e-05.
    EXPECT_EQ(
        "( Wsee_global N9(( Cp T\"Alpha\" N3) N-18.8129 N-15.0207 N0.000792115 N-6.28705e-05 N51 "
        "N0))",
        walk(
            String(
                "(see_global 9 ((p \"Alpha\" 3) -18.8129 -15.0207 0.000792115 -6.28705e-05 51 0))"),
            true));

    // The trailing line end some server replies carry.
    EXPECT_EQ("( Wok Wteam_names( Wteam Cl WAlpha)( Wteam Cr WBeta))",
              walk(String("(ok team_names (team l Alpha) (team r Beta))\n"), false));
}

TEST(TokenizerTest, ReadsAHeardTeamMessage)
{
    String text("(hear 21 135 our 4 \"A4.t020-ok\")");
    // The sender fields are read one by one, then GetMessage takes the quoted text up to the final
    // ')'. That leaves the bracket for Next, which classifies it as RPAREN.
    Tokenizer tok;
    tok.Input(text);
    tok.Advance();
    tok.Next();
    EXPECT_STREQ("hear", tok.GetString().c_str());
    tok.Next();
    EXPECT_EQ(21.0f, tok.GetFloat());
    tok.Next();
    EXPECT_EQ(135.0f, tok.GetFloat());
    tok.Next();
    EXPECT_STREQ("our", tok.GetString().c_str());
    tok.Next();
    EXPECT_EQ(4.0f, tok.GetFloat());
    tok.Next();
    EXPECT_STREQ("\"A4.t020-ok\"", tok.GetMessage().c_str());
    tok.Next();
    EXPECT_EQ(Tokenizer::RPAREN, tok.Type());
}

// Every reader, tried at every position of hostile and random texts, stays
// inside the text (the sanitizer build catches any read past the NUL).
TEST(TokenizerTest, NoReaderLeavesTheText)
{
    std::vector<std::string> texts = {
        "",           "-",
        "b",          "\"",
        "\"abc",      "(",
        ")",          "x(",
        "1.",         "-.",
        "--",         "e",
        "1e",         "1e+",
        "0x",         " ",
        "\"a b",      "(hear 1 2 our 3 \"x)",
        "((p \"Beta", "(see 0 ((f c t) 6.7 27 0 0",
        "nan",        "inf",
        "\xff\xfe",
    };
    // A fixed seed makes the 300 random texts the same on every run.
    std::mt19937 random(12345);
    // Brackets, quote, sign, dot, digits, exponent letter, keyword letters and white space: the
    // characters the readers branch on.
    const char alphabet[] = "()\" -.0123456789ebpfglBPFGxe\t\n";
    for (int n = 0; n < 300; ++n) {
        // Random length from 0 to 39, filled from the alphabet without its terminating NUL.
        std::string t(random() % 40, ' ');
        for (char& c : t)
            c = alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(t);
    }

    for (const std::string& t : texts) {
        String text(t.c_str());
        const char* begin = text.c_str();
        const char* end = begin + text.length();
        // Readers 0 to 6 try one reader each, 7 only steps, and 8 chains three readers at the same
        // position.
        for (int reader = 0; reader < 9; ++reader) {
            Tokenizer tok;
            tok.Input(text);
            // length + 2 steps are enough to reach END even at one character per step, and the
            // extra steps keep calling readers at the end of the text.
            for (int step = 0; step <= text.length() + 1; ++step) {
                switch (reader) {
                    case 0:
                        tok.GetFloat();
                        break;
                    case 1:
                        tok.CoachGetFloat();
                        break;
                    case 2:
                        tok.GetString();
                        break;
                    case 3:
                        tok.GetTeamName();
                        break;
                    case 4:
                        tok.GetMessage();
                        break;
                    case 5:
                        tok.SkipString();
                        break;
                    case 6:
                        tok.GetKeyword();
                        break;
                    case 7:
                        break;
                    case 8:
                        tok.GetMessage();
                        tok.GetTeamName();
                        tok.GetFloat();
                        break;
                }
                // Advance and Next after every reader guarantee progress even when the reader did
                // not move.
                tok.Advance();
                tok.Next();
                ASSERT_GE(tok.Rest(), begin) << "'" << t << "' reader " << reader;
                ASSERT_LE(tok.Rest(), end) << "'" << t << "' reader " << reader;
            }
            EXPECT_EQ(Tokenizer::END, tok.Type()) << "'" << t << "' reader " << reader;
        }
    }
}

}  // namespace
