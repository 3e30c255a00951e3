/*
 * Parses the server's sensor messages from a Tokenizer cursor and passes the results to Parser's
 * Process handlers. Each Parse method starts at the message's first value and answers 1 when it
 * succeeds and 0 when it fails. The visual parsers loop over object entries: _parseName allocates
 * an object of the named kind, readObjectNumbers fills an array of readings, a count switch maps
 * them onto the object and _handOver passes it on. Hearing, body, player-type and the remaining
 * messages read fixed grammars, and BodyReader carries the body grammar while keeping only its
 * first failure.
 */
#include "parser.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>

#include "stringutils.h"
#include "utils.h"

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// The object is freed through its concrete type, chosen by kind, because obj is kept as a base
// pointer. Afterwards the record is empty with kind NONE, so a second call deletes nothing.
void deleteNamedObject(NamedObject& named)
{
    switch (named.kind) {
        case NamedObject::FLAG:
            delete static_cast<Flag*>(named.obj);
            break;
        case NamedObject::PLAYER:
            delete static_cast<Player*>(named.obj);
            break;
        case NamedObject::LINE:
            delete static_cast<Line*>(named.obj);
            break;
        case NamedObject::GOAL:
            delete static_cast<Goal*>(named.obj);
            break;
        case NamedObject::BALL:
            delete static_cast<Ball*>(named.obj);
            break;
        default:
            break;
    }
    named.obj = nullptr;
    named.kind = NamedObject::NONE;
}

namespace {

// The most numbers a seen object carries.
constexpr int MAX_OBJECT_NUMBERS = 7;

// The letter of a CHAR token; the caller steps over it.
char letterAt(const Tokenizer& tok)
{
    return *tok.Rest();
}

// Step over the bracket at the cursor and classify the next token.
void stepOver(Tokenizer& tok)
{
    tok.Advance();
    tok.Next();
}

// Reads the numbers of a seen object up to its closing bracket into v and
// answers how many there were (more than MAX_OBJECT_NUMBERS are counted but
// not kept). A letter inside the brackets is consumed, t marking a tackle;
// any other token is reported and answers -1. The coach's numbers may carry
// an exponent.
int readObjectNumbers(Tokenizer& tok, float (&v)[MAX_OBJECT_NUMBERS], bool& tackling, bool coach)
{
    int n = 0;
    // The loop ends on the object's closing bracket and leaves the cursor there for _handOver to
    // step over.
    while (tok.Type() != Tokenizer::RPAREN) {
        if (tok.Type() == Tokenizer::NUMBER) {
            float value;
            if (coach) {
                const char* before = tok.Rest();
                value = tok.CoachGetFloat();
                // A '-' that starts no number converts nothing; read it the
                // player's way so that the cursor always moves on.
                if (tok.Rest() == before)
                    value = tok.GetFloat();
            } else {
                value = tok.GetFloat();
            }
            // v is filled only up to its size, but the full count is still returned so that the
            // callers' default case refuses an object with too many numbers.
            if (n < MAX_OBJECT_NUMBERS)
                v[n] = value;
            ++n;
            tok.Next();
        } else if (tok.Type() == Tokenizer::CHAR) {
            if (letterAt(tok) == 't')
                tackling = true;
            stepOver(tok);
        } else {
            if (coach)
                std::cout << "error parsing attribute ";
            std::cout << tok.Type() << std::endl << tok.Rest() << std::endl;
            return -1;
        }
    }
    return n;
}

// A quoted text read from a message loses its quotes: texts longer than two
// characters lose their first and last character.
String withoutEnds(const String& text)
{
    int length = text.length();
    // Texts of two characters or fewer come back unchanged, so an empty quoted text keeps its two
    // quotes.
    if (length <= 2)
        return text;
    // The tokenizer's readers answer at most 521 characters; anything longer
    // is cut to the buffer.
    char buffer[522];
    int inner = length - 2;
    // Example: a text of 600 characters keeps 521 characters, from its second character onward.
    if (inner > static_cast<int>(sizeof buffer) - 1)
        inner = static_cast<int>(sizeof buffer) - 1;
    std::memcpy(buffer, text.c_str() + 1, static_cast<std::size_t>(inner));
    buffer[inner] = '\0';
    return String(buffer);
}

// The low eight bits of a flag's number, as a signed value.
int lowSignedByte(int value)
{
    // Example: 200 keeps its low byte 200, which is above 127, and gives -56; 0x17f keeps 0x7f and
    // gives 127.
    int low = value & 0xff;
    return low > 127 ? low - 256 : low;
}

}  // namespace

Parser::~Parser() = default;

float Parser::neckAngle()
{
    // Added to every relative direction in ParseObjectInfo; at zero, directions are only
    // normalised.
    return 0.0f;
}

int Parser::ParseFail(Tokenizer& tok, const char* text)
{
    // Reports the failed expectation and the unread rest of the message. Returning 0 lets callers
    // write return ParseFail(...), and the process goes on despite the message on standard error.
    std::cout << "PARSE_FAIL: " << text << std::endl;
    std::cout << "POSITION:   " << tok.Rest() << std::endl;
    std::cerr << "BIG BAD PARSER ERROR EXITING..." << std::endl;
    return 0;
}

// ---------------------------------------------------------------- visual

int Parser::ParseVisual(Tokenizer& tok)
{
    if (tok.Type() != Tokenizer::NUMBER)
        return 0;
    int time = truncateToInt(tok.GetFloat());
    tok.Next();
    // The previous sight's cache is purged and the new time stamp set before any object of this
    // sight is handed over.
    PurgeObjectCache();
    SetTimeStamp(time);
    // Ends on the message's closing bracket or on END; reaching END without the bracket counts as
    // failure, as does any entry that fails to parse.
    while (tok.Type() != Tokenizer::RPAREN && tok.Type() != Tokenizer::END) {
        if (!ParseObjectInfo(tok, time))
            return 0;
    }
    return tok.Type() == Tokenizer::RPAREN ? 1 : 0;
}

int Parser::ParseCoachVisual(Tokenizer& tok)
{
    // Same order as ParseVisual, but each entry is read with the coach's name and number rules.
    if (tok.Type() != Tokenizer::NUMBER)
        return 0;
    int time = truncateToInt(tok.GetFloat());
    tok.Next();
    PurgeObjectCache();
    SetTimeStamp(time);
    while (tok.Type() != Tokenizer::RPAREN && tok.Type() != Tokenizer::END) {
        if (!ParseCoachObjectInfo(tok, time))
            return 0;
    }
    return tok.Type() == Tokenizer::RPAREN ? 1 : 0;
}

int Parser::ParseObjectInfo(Tokenizer& tok, int time)
{
    if (tok.Type() != Tokenizer::LPAREN)
        return 0;
    // Steps over the entry's own bracket so that the name group's bracket is next.
    stepOver(tok);

    NamedObject named{nullptr, NamedObject::NONE};
    if (!ParseObjectName(tok, named))
        return 0;

    float v[MAX_OBJECT_NUMBERS];
    bool tackling = false;
    int n = readObjectNumbers(tok, v, tackling, false);

    // ParseObjectName succeeded, so obj points to a fresh object of the named kind.
    EnvObj& obj = *named.obj;
    const float neck = neckAngle();
    // Every direction reading gets neckAngle added and is normalised; distances and change
    // readings are stored as read.
    auto direction = [neck](float d) { return static_cast<float>(normaliseAngle(d + neck)); };
    // The count picks the layout. One number is a direction. Two or three are distance and
    // direction, with a third pointing direction. Four to seven add distance and direction change;
    // six and seven add body and head facing. The pointing direction is fifth with five numbers
    // and seventh with seven. Example: 10 -20 0.1 2 45 30 gives dist 10, dir -20, distChg 0.1,
    // dirChg 2, body 45 and head 30.
    switch (n) {
        case 1:
            obj.dir = direction(v[0]);
            break;
        case 2:
        case 3:
            obj.dist = v[0];
            obj.dir = direction(v[1]);
            if (n == 3)
                obj.pointDir = direction(v[2]);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            obj.dist = v[0];
            obj.dir = direction(v[1]);
            obj.distChg = v[2];
            obj.dirChg = v[3];
            if (n >= 6) {
                obj.bodyDir = direction(v[4]);
                obj.headDir = direction(v[5]);
            }
            if (n == 5)
                obj.pointDir = direction(v[4]);
            else if (n == 7)
                obj.pointDir = direction(v[6]);
            break;
        // No numbers, -1 from a bad token, or more than seven numbers refuse the entry, and the
        // object is freed here before anything else has seen it.
        default:
            deleteNamedObject(named);
            return 0;
    }
    return _handOver(tok, named, tackling, time);
}

int Parser::ParseCoachObjectInfo(Tokenizer& tok, int time)
{
    if (tok.Type() != Tokenizer::LPAREN)
        return 0;
    stepOver(tok);

    NamedObject named{nullptr, NamedObject::NONE};
    if (!ParseCoachObjectName(tok, named))
        return 0;

    float v[MAX_OBJECT_NUMBERS];
    bool tackling = false;
    int n = readObjectNumbers(tok, v, tackling, true);

    EnvObj& obj = *named.obj;
    // Coach readings are absolute: x and y reuse dist and dir, velocity reuses the change fields,
    // and angles are stored without neckAngle or normalising. Counts of 1, 3 and 5, and any count
    // above 7, are refused.
    switch (n) {
        case 2:
        case 4:
        case 6:
        case 7:
            obj.dist = v[0];  // x
            obj.dir = v[1];   // y
            if (n >= 4) {
                obj.distChg = v[2];  // velocity x
                obj.dirChg = v[3];   // velocity y
            }
            if (n >= 6) {
                obj.bodyDir = v[4];
                obj.headDir = v[5];
            }
            if (n == 7)
                obj.pointDir = v[6];
            break;
        default:
            deleteNamedObject(named);
            return 0;
    }
    return _handOver(tok, named, tackling, time);
}

// The object is complete: mark it, hand it to the agent and step over its
// closing bracket.
int Parser::_handOver(Tokenizer& tok, NamedObject& named, bool tackling, int time)
{
    if (tackling)
        named.obj->tackling = true;
    // Only the ball keeps the time of the sight it came from.
    if (named.kind == NamedObject::BALL)
        static_cast<Ball*>(named.obj)->time = time;

    ProcessNamedObject(named);
    // The cursor is still on the entry's closing bracket, left there by readObjectNumbers; this
    // moves on to the next entry or to the message's end.
    stepOver(tok);
    return 1;
}

// ---------------------------------------------------------------- names

int Parser::ParseObjectName(Tokenizer& tok, NamedObject& named)
{
    return _parseName(tok, named, false);
}

int Parser::ParseCoachObjectName(Tokenizer& tok, NamedObject& named)
{
    return _parseName(tok, named, true);
}

int Parser::_parseName(Tokenizer& tok, NamedObject& named, bool coach)
{
    // Cleared first, so a refused name always leaves an empty record and never a stale pointer.
    named.obj = nullptr;
    named.kind = NamedObject::NONE;
    if (tok.Type() != Tokenizer::LPAREN)
        return 0;
    stepOver(tok);
    // A name the server never sends is refused like any other bad input.
    if (tok.Type() != Tokenizer::CHAR)
        return 0;
    // An unknown keyword is refused before any object is allocated.
    int keyword = tok.GetKeyword();
    if (keyword == Tokenizer::UNKNOWN)
        return 0;
    stepOver(tok);

    int ok = 1;
    // The long keywords go on to read their details; the CLOSE_ forms carry none, so their objects
    // keep their default fields. Any keyword not listed is built as a line.
    switch (keyword) {
        case Tokenizer::BALL:
        case Tokenizer::CLOSE_BALL: {
            Ball* ball = new Ball;
            named.obj = ball;
            named.kind = NamedObject::BALL;
            if (keyword == Tokenizer::BALL)
                ok = ParseBallName(tok, *ball);
            break;
        }
        case Tokenizer::PLAYER:
        case Tokenizer::CLOSE_PLAYER: {
            Player* player = new Player;
            named.obj = player;
            named.kind = NamedObject::PLAYER;
            if (keyword == Tokenizer::PLAYER)
                ok = coach ? ParseCoachPlayerName(tok, *player) : ParsePlayerName(tok, *player);
            break;
        }
        case Tokenizer::GOAL:
        case Tokenizer::CLOSE_GOAL: {
            Goal* goal = new Goal;
            named.obj = goal;
            named.kind = NamedObject::GOAL;
            if (keyword == Tokenizer::GOAL)
                ok = ParseGoalName(tok, *goal);
            break;
        }
        case Tokenizer::FLAG:
        case Tokenizer::CLOSE_FLAG: {
            Flag* flag = new Flag;
            named.obj = flag;
            named.kind = NamedObject::FLAG;
            if (keyword == Tokenizer::FLAG)
                ok = ParseFlagName(tok, *flag);
            break;
        }
        default: {  // Tokenizer::LINE
            Line* line = new Line;
            named.obj = line;
            named.kind = NamedObject::LINE;
            ok = ParseLineName(tok, *line);
            break;
        }
    }

    // The name group must end right after its details. On any failure the object allocated above
    // is freed, so the caller has nothing to free.
    if (!ok || tok.Type() != Tokenizer::RPAREN) {
        deleteNamedObject(named);
        return 0;
    }
    stepOver(tok);
    return 1;
}

int Parser::ParseBallName(Tokenizer& tok, Ball&)
{
    // A ball's name carries no details.
    return tok.Type() == Tokenizer::RPAREN ? 1 : 0;
}

int Parser::ParseGoalName(Tokenizer& tok, Goal& goal)
{
    if (tok.Type() != Tokenizer::CHAR)
        return 0;
    goal.side = letterAt(tok);
    stepOver(tok);
    return 1;
}

int Parser::ParseLineName(Tokenizer& tok, Line& line)
{
    if (tok.Type() != Tokenizer::CHAR)
        return 0;
    line.letter = letterAt(tok);
    stepOver(tok);
    return 1;
}

int Parser::ParsePlayerName(Tokenizer& tok, Player& player)
{
    // A team is given either as a single letter or as a quoted name, which loses its quotes; when
    // the name ends at once, team is left as it was.
    if (tok.Type() == Tokenizer::CHAR) {
        char team[2] = {letterAt(tok), '\0'};
        player.team = team;
        tok.Advance();
    } else if (tok.Type() != Tokenizer::RPAREN) {
        player.team = withoutEnds(tok.GetTeamName());
    }
    tok.Next();

    if (tok.Type() == Tokenizer::RPAREN)
        return 1;
    // A uniform number may follow the team, and after it any word marks a goalie without being
    // compared, as in (p "A" 7 goalie).
    if (tok.Type() != Tokenizer::NUMBER)
        return 0;
    player.unum = truncateToInt(tok.GetFloat());
    tok.Next();
    if (tok.Type() == Tokenizer::RPAREN)
        return 1;
    if (tok.Type() == Tokenizer::WORD) {
        player.goalie = true;
        tok.SkipString();
        tok.Next();
        return 1;
    }
    return 0;
}

int Parser::ParseCoachPlayerName(Tokenizer& tok, Player& player)
{
    return ParsePlayerName(tok, player);
}

int Parser::ParseFlagName(Tokenizer& tok, Flag& flag)
{
    if (tok.Type() != Tokenizer::CHAR)
        return 0;
    // b, c, l, r and t are kept in letter1; g and p are kept in kind, which moves the next letter
    // into letter1 instead.
    switch (char c = letterAt(tok)) {
        case 'b':
        case 'c':
        case 'l':
        case 'r':
        case 't':
            flag.letter1 = c;
            break;
        case 'g':
        case 'p':
            flag.kind = c;
            break;
        default:
            return 0;
    }
    stepOver(tok);

    switch (tok.Type()) {
        case Tokenizer::CHAR:
            // Only g and p write kind above, so a kind of ' ' means the first letter went to
            // letter1 and this letter is the second.
            if (flag.kind == ' ')
                flag.letter2 = letterAt(tok);
            else
                flag.letter1 = letterAt(tok);
            stepOver(tok);
            break;
        case Tokenizer::NUMBER:
            // A number right after the first letter must have a low byte of 0, as in (f t 0), so
            // 256 passes as well; letter2 becomes '0' and number 0.
            if ((truncateToInt(tok.GetFloat()) & 0xff) != 0)
                return 0;
            flag.letter2 = '0';
            flag.number = 0;
            tok.Next();
            break;
        case Tokenizer::RPAREN:
            return 1;
        default:
            return 0;
    }

    switch (tok.Type()) {
        case Tokenizer::NUMBER:
            // Kept as its signed low byte through lowSignedByte: 10 stays 10, and 250 becomes -6.
            flag.number = lowSignedByte(truncateToInt(tok.GetFloat()));
            tok.Next();
            break;
        case Tokenizer::CHAR:
            flag.letter2 = letterAt(tok);
            stepOver(tok);
            break;
        case Tokenizer::RPAREN:
            return 1;
        default:
            return 0;
    }

    // A flag name has at most three parts after its keyword; anything more refuses it.
    return tok.Type() == Tokenizer::RPAREN ? 1 : 0;
}

// ---------------------------------------------------------------- hearing

int Parser::ParseAudio(Tokenizer& tok)
{
    if (tok.Type() != Tokenizer::NUMBER)
        return ParseFail(tok, "Expecting NUMBER");
    int time = truncateToInt(tok.GetFloat());
    tok.Next();

    // The sender decides whether ProcessAudio runs: the opp and our words, and a numbered voice
    // from the other team, stay SENDER_IGNORED and are read but dropped.
    int sender = SENDER_IGNORED;
    float dir = 0.0f;
    long unum = 0;
    switch (tok.Type()) {
        case Tokenizer::WORD:
            if (tok.AtWord("referee"))
                sender = SENDER_REFEREE;
            else if (tok.AtWord("self"))
                sender = SENDER_SELF;
            else if (tok.AtWord("opp") || tok.AtWord("our"))
                sender = SENDER_IGNORED;
            else if (tok.AtWord("online_coach_left"))
                sender = SENDER_COACH_LEFT;
            else if (tok.AtWord("online_coach_right"))
                sender = SENDER_COACH_RIGHT;
            else
                return ParseFail(tok, "Expecting: referee, self, coach");
            tok.SkipString();
            tok.Next();
            break;

        // A leading number is the direction of a player's voice, followed by our and a uniform
        // number for a team-mate, or by any other word.
        case Tokenizer::NUMBER:
            dir = tok.GetFloat();
            tok.Next();
            if (tok.Type() != Tokenizer::WORD)
                return ParseFail(tok, "Expecting: opp or our");
            if (tok.AtWord("our")) {
                tok.SkipString();
                tok.Next();
                if (tok.Type() != Tokenizer::NUMBER)
                    return ParseFail(tok, "Expecting: unum of my team-mate");
                unum = truncateToInt(tok.GetFloat());
                tok.Next();
                sender = SENDER_TEAMMATE;
            } else {
                tok.SkipString();
                tok.Next();
                sender = SENDER_IGNORED;
            }
            break;

        // A bracketed sender of the form (p "team" unum [goalie]); dir carries the uniform number
        // as well as unum.
        case Tokenizer::LPAREN: {
            stepOver(tok);
            if (tok.Type() != Tokenizer::CHAR || letterAt(tok) != 'p')
                return ParseFail(tok, "Expecting: player");
            stepOver(tok);
            if (tok.Type() != Tokenizer::WORD)
                return ParseFail(tok, "Expecting: player teamname");
            String team = withoutEnds(tok.GetString());
            // A sender from another team returns 1 here without calling ProcessAudio.
            if (team != teamName())
                return 1;
            tok.Next();
            if (tok.Type() != Tokenizer::NUMBER)
                return ParseFail(tok, "Expecting NUMBER");
            unum = truncateToInt(tok.GetFloat());
            tok.Next();
            if (tok.Type() == Tokenizer::WORD && tok.AtWord("goalie")) {
                tok.SkipString();
                tok.Next();
            }
            if (tok.Type() != Tokenizer::RPAREN)
                return ParseFail(tok, "Expecting RPAREN or goalie");
            stepOver(tok);
            sender = SENDER_OWN_PLAYER;
            dir = static_cast<float>(unum);
            break;
        }

        default:
            return ParseFail(tok, "Expecting: string or number");
    }

    String msg = tok.GetMessage();
    if (sender == SENDER_TEAMMATE || sender == SENDER_OWN_PLAYER)
        msg = msg.length() < 3 ? String() : withoutEnds(msg);
    tok.Next();
    if (tok.Type() != Tokenizer::RPAREN)
        ParseFail(tok, "Expecting: RPAREN");

    if (sender != SENDER_IGNORED)
        ProcessAudio(msg, time, sender, dir, unum);
    return 1;
}

// ---------------------------------------------------------------- body

namespace {

// Reading one body report. The first failure is kept and every later step
// does nothing, so the grammar reads as a straight sequence.
class BodyReader {
public:
    explicit BodyReader(Tokenizer& tok) : _tok(tok), _failure(nullptr) {}

    bool failed() const { return _failure != nullptr; }
    const char* failure() const { return _failure; }

    // '(' and the group's name, which is not compared.
    void open()
    {
        if (failed())
            return;
        if (_tok.Type() != Tokenizer::LPAREN) {
            _failure = "Expecting LPAREN";
            return;
        }
        stepOver(_tok);
        if (_tok.Type() != Tokenizer::WORD) {
            _failure = "Expecting WORD";
            return;
        }
        _tok.SkipString();
        _tok.Next();
    }

    void close()
    {
        if (failed())
            return;
        if (_tok.Type() != Tokenizer::RPAREN) {
            _failure = "Expecting RPAREN";
            return;
        }
        stepOver(_tok);
    }

    void number(float& value)
    {
        if (failed())
            return;
        if (_tok.Type() != Tokenizer::NUMBER) {
            _failure = "Expecting NUMBER";
            return;
        }
        value = _tok.GetFloat();
        _tok.Next();
    }

    // Read as a float and then truncated, so 3.9 gives 3; value is left untouched when the read
    // fails.
    void number(int& value)
    {
        float f = 0.0f;
        number(f);
        if (!failed())
            value = truncateToInt(f);
    }

    // The closing bracket of the message; nothing follows it.
    void end()
    {
        if (failed())
            return;
        if (_tok.Type() != Tokenizer::RPAREN)
            _failure = "Expecting RPAREN";
    }

    // A group of one number.
    template <typename T>
    void group(T& value)
    {
        open();
        number(value);
        close();
    }

    // A word that must be one of words; value becomes its index.
    void choice(int& value, const char* const* words, int count, const char* failure)
    {
        // The index follows the array, so "high" in QUALITY_WORDS gives 1. A token that is not one
        // of the words records the failure without moving the cursor.
        if (failed())
            return;
        if (_tok.Type() == Tokenizer::WORD) {
            for (int i = 0; i < count; ++i) {
                if (_tok.AtWord(words[i])) {
                    value = i;
                    _tok.SkipString();
                    _tok.Next();
                    return;
                }
            }
        }
        _failure = failure;
    }

    // The focus target: a word (nobody) or a side letter and a number.
    void focusTarget(char& side, int& unum)
    {
        if (failed())
            return;
        // Any word counts as no target and gives side 'n' and unum -1; a letter gives the side as
        // that letter, followed by the uniform number.
        if (_tok.Type() == Tokenizer::WORD) {
            side = 'n';
            unum = -1;
            _tok.SkipString();
            _tok.Next();
        } else if (_tok.Type() == Tokenizer::CHAR) {
            side = letterAt(_tok);
            stepOver(_tok);
            number(unum);
        } else {
            _failure = "Expecting CHAR or WORD";
        }
    }

private:
    Tokenizer& _tok;
    const char* _failure;
};

const char* const QUALITY_WORDS[] = {"low", "high"};
const char* const WIDTH_WORDS[] = {"narrow", "normal", "wide"};

}  // namespace

int Parser::ParseBody(Tokenizer& tok)
{
    if (tok.Type() != Tokenizer::NUMBER)
        return ParseFail(tok, "Expecting NUMBER");
    // Allocated before parsing so that every reader step writes straight into it; it is deleted on
    // failure and given to ProcessBody on success.
    BodyInfo* body = new BodyInfo;
    body->time = truncateToInt(tok.GetFloat());
    tok.Next();

    // The calls below follow the body report group by group. After the first wrong token every
    // later call does nothing, and only that first failure is reported.
    BodyReader r(tok);
    r.open();
    // The indices follow the word arrays: low 0 and high 1; narrow 0, normal 1 and wide 2.
    r.choice(body->viewQuality, QUALITY_WORDS, 2, "Expecting WORD: high, low");
    r.choice(body->viewWidth, WIDTH_WORDS, 3, "Expecting WORD: narrow, normal, wide");
    r.close();

    r.open();
    r.number(body->stamina);
    r.number(body->effort);
    r.close();

    r.open();
    r.number(body->speedAmount);
    r.number(body->speedDir);
    r.close();

    r.group(body->headAngle);
    r.group(body->kickCount);
    r.group(body->dashCount);
    r.group(body->turnCount);
    r.group(body->sayCount);
    r.group(body->turnNeckCount);
    r.group(body->catchCount);
    r.group(body->moveCount);
    r.group(body->changeViewCount);

    // The arm group nests groups of its own, and its target group holds two numbers.
    r.open();  // arm
    r.group(body->armMovable);
    r.group(body->armExpires);
    r.open();
    r.number(body->armTargetDist);
    r.number(body->armTargetDir);
    r.close();
    r.group(body->armCount);
    r.close();

    r.open();  // focus
    // The focus target sits in a group of its own inside the focus group.
    r.open();
    r.focusTarget(body->focusSide, body->focusUnum);
    r.close();
    r.group(body->focusCount);
    r.close();

    r.open();  // tackle
    r.group(body->tackleExpires);
    r.group(body->tackleCount);
    r.close();

    // end only checks that the message's closing bracket is next and leaves the cursor on it.
    r.end();
    if (r.failed()) {
        delete body;
        return ParseFail(tok, r.failure());
    }
    ProcessBody(body);
    return 1;
}

// ---------------------------------------------------------------- others

int Parser::ParsePlayerType(Tokenizer& tok)
{
    // Each of the twelve groups is a word, which is not compared, and an optional number; a group
    // without a number gives 0. v[0] is passed on truncated to an integer.
    constexpr int GROUPS = 12;
    float v[GROUPS];
    for (int i = 0; i < GROUPS; ++i) {
        if (tok.Type() != Tokenizer::LPAREN)
            return ParseFail(tok, "Expecting LPAREN");
        stepOver(tok);
        if (tok.Type() != Tokenizer::WORD)
            return ParseFail(tok, "Expecting WORD");
        tok.SkipString();
        tok.Next();
        v[i] = 0.0f;
        if (tok.Type() == Tokenizer::NUMBER) {
            v[i] = tok.GetFloat();
            tok.Next();
        }
        if (tok.Type() != Tokenizer::RPAREN)
            return ParseFail(tok, "Expecting RPAREN");
        stepOver(tok);
    }
    ProcessPlayerType(truncateToInt(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                      v[10], v[11]);
    return 1;
}

int Parser::ParseChangePlayerType(Tokenizer& tok)
{
    // Missing numbers keep these defaults, so a message with only a uniform number passes type -1
    // and an empty one passes unum 0.
    int unum = 0;
    int type = -1;
    if (tok.Type() == Tokenizer::NUMBER) {
        unum = truncateToInt(tok.GetFloat());
        tok.Next();
        if (tok.Type() == Tokenizer::NUMBER) {
            type = truncateToInt(tok.GetFloat());
            tok.Next();
        }
    }
    ProcessChangePlayerType(unum, type);
    return 1;
}

int Parser::ParseOk(Tokenizer& tok)
{
    if (tok.Type() != Tokenizer::WORD)
        return ParseFail(tok, "Expecting WORD");
    // Only the first token is checked to be a word; GetMessage reads the rest, and its result is
    // not used.
    tok.GetMessage();
    return 1;
}

int Parser::ParseWarning(Tokenizer& tok)
{
    if (tok.Type() != Tokenizer::WORD)
        return ParseFail(tok, "Expecting WORD");
    tok.GetMessage();
    return 1;
}

int Parser::ParseError(Tokenizer& tok)
{
    // The error text is read first, and it is printed only when the closing bracket follows it.
    String msg = tok.GetMessage();
    tok.Next();
    if (tok.Type() != Tokenizer::RPAREN)
        return ParseFail(tok, "Expecting RPAREN in ParseError");
    std::cout << "Received Error Message: " << msg << std::endl;
    return 1;
}
