#ifndef PARSER_H
#define PARSER_H

#include "bodyinfo.h"
#include "envobj.h"
#include "newstring.h"
#include "tokenizer.h"

// Hand-over record of one seen object: the object and its kind. The receiver
// of ProcessNamedObject takes the object over.
struct NamedObject {
    static constexpr int NONE = 0;
    static constexpr int FLAG = 1;
    static constexpr int PLAYER = 2;
    static constexpr int LINE = 3;
    static constexpr int GOAL = 4;
    static constexpr int BALL = 5;

    EnvObj* obj;
    int kind;
};

// Deletes the object through its own kind and empties the record.
void deleteNamedObject(NamedObject& named);

// Who spoke a heard message (the sender passed to ProcessAudio).
enum SenderKind {
    SENDER_REFEREE = 0,
    SENDER_SELF = 1,
    SENDER_TEAMMATE = 2,
    SENDER_OWN_PLAYER = 4,  // a player of the coach's side, heard by the coach
    SENDER_COACH_LEFT = 5,
    SENDER_COACH_RIGHT = 6,
    SENDER_IGNORED = 7  // an opponent, or nobody the agent listens to
};

// Integer value of a number read from a message, truncated towards zero.
// Values beyond the range of int saturate at its ends; NaN gives 0.
int truncateToInt(double value);

// The grammar of every server message read after the handshake. The
// dispatcher (Parse) consumes the opening bracket and the first word and
// calls the parse operation of that message with the tokenizer on the next
// token. Parse operations answer 1 on success and 0 on failure; a failure
// stops the current message only.
//
// Every perceived object and body report is created with new and handed to
// its callback, which takes it over.
class Parser {
public:
    virtual ~Parser();

    // Callbacks, implemented by the agent layers.
    virtual void SetTimeStamp(int time) = 0;
    virtual void ProcessNamedObject(NamedObject& obj) = 0;
    virtual void ProcessAudio(String msg, int time, int sender, float dir, long unum) = 0;
    virtual void ProcessBody(BodyInfo* body) = 0;
    virtual void ProcessPlayerType(int id, float speedMax, float staminaIncMax, float playerDecay,
                                   float inertiaMoment, float dashPowerRate, float playerSize,
                                   float kickableMargin, float kickRand, float extraStamina,
                                   float effortMax, float effortMin) = 0;
    virtual void ProcessChangePlayerType(int unum, int type) = 0;
    virtual void PurgeObjectCache() = 0;
    // Degrees to add to every seen direction; 0 here.
    virtual float neckAngle();
    virtual String teamName() = 0;
    virtual int Parse(String msg) = 0;

    // Whole messages, each after its first word.
    int ParseVisual(Tokenizer& tok);
    int ParseCoachVisual(Tokenizer& tok);
    int ParseAudio(Tokenizer& tok);
    int ParseBody(Tokenizer& tok);
    int ParsePlayerType(Tokenizer& tok);
    int ParseChangePlayerType(Tokenizer& tok);  // always 1
    int ParseOk(Tokenizer& tok);
    int ParseWarning(Tokenizer& tok);
    int ParseError(Tokenizer& tok);

    // One seen object: its name and numbers.
    int ParseObjectInfo(Tokenizer& tok, int time);
    int ParseCoachObjectInfo(Tokenizer& tok, int time);

    // One object name; on success named holds the new object and its kind,
    // on failure it is empty (nothing is left allocated).
    int ParseObjectName(Tokenizer& tok, NamedObject& named);
    int ParseCoachObjectName(Tokenizer& tok, NamedObject& named);

    // The identity part of a name.
    int ParseFlagName(Tokenizer& tok, Flag& flag);
    int ParsePlayerName(Tokenizer& tok, Player& player);
    int ParseCoachPlayerName(Tokenizer& tok, Player& player);
    int ParseGoalName(Tokenizer& tok, Goal& goal);
    int ParseLineName(Tokenizer& tok, Line& line);
    int ParseBallName(Tokenizer& tok, Ball& ball);

    // Reports a parse failure with the rest of the message; always 0.
    int ParseFail(Tokenizer& tok, const char* text);

private:
    int _parseName(Tokenizer& tok, NamedObject& named, bool coach);
    int _handOver(Tokenizer& tok, NamedObject& named, bool tackling, int time);
};

#endif
