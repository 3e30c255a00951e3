/*
 * A parser that records instead of acting. Parse dispatches each message on its first word, and
 * the Process overrides append what arrives (objects, body reports, audio, player types, type
 * changes) to public lists and counters. Kept objects and bodies stay owned by the parser until
 * moveInto hands the objects to an EnvObjPool or clear deletes them. The typed accessors filter
 * the kept objects without giving them up.
 */
#include "recording_parser.h"

#include <cstring>

#include "tokenizer.h"

// Without a name the team is "Alpha".
RecordingParser::RecordingParser() : team("Alpha") {}

RecordingParser::RecordingParser(const char* teamName) : team(teamName) {}

RecordingParser::~RecordingParser()
{
    clear();
}

void RecordingParser::clear()
{
    // Deletes what the parser holds, then empties the lists and zeroes the counters; team, neck
    // and keepObjects stay. The destructor calls it, so nothing kept is left behind.
    for (NamedObject& named : objects)
        deleteNamedObject(named);
    objects.clear();
    for (BodyInfo* body : bodies)
        delete body;
    bodies.clear();
    timeStamps.clear();
    purges = 0;
    objectCount = 0;
    audio.clear();
    playerTypes.clear();
    typeChanges.clear();
}

void RecordingParser::moveInto(EnvObjPool& store)
{
    // Known kinds go to the store; any other kind is deleted here.
    for (NamedObject& named : objects) {
        switch (named.kind) {
            case NamedObject::BALL:
                store.addBall(static_cast<Ball*>(named.obj));
                break;
            case NamedObject::PLAYER:
                store.addPlayer(static_cast<Player*>(named.obj));
                break;
            case NamedObject::FLAG:
                store.addFlag(static_cast<Flag*>(named.obj));
                break;
            case NamedObject::LINE:
                store.addLine(static_cast<Line*>(named.obj));
                break;
            case NamedObject::GOAL:
                store.addGoal(static_cast<Goal*>(named.obj));
                break;
            default:
                deleteNamedObject(named);
                break;
        }
    }
    // The parser forgets the handed-over objects, so clear will not delete them.
    objects.clear();
}

void RecordingParser::SetTimeStamp(int time)
{
    timeStamps.push_back(time);
}

void RecordingParser::ProcessNamedObject(NamedObject& obj)
{
    // Counted whether kept or not; with keepObjects false the object is deleted at once and only
    // the count remains.
    ++objectCount;
    if (keepObjects)
        objects.push_back(obj);
    else
        deleteNamedObject(obj);
}

void RecordingParser::ProcessAudio(String msg, int time, int sender, float dir, long unum)
{
    audio.push_back(Audio{msg, time, sender, dir, unum});
}

void RecordingParser::ProcessBody(BodyInfo* body)
{
    // The parser holds the report until clear deletes it.
    bodies.push_back(body);
}

void RecordingParser::ProcessPlayerType(int id, float speedMax, float staminaIncMax,
                                        float playerDecay, float inertiaMoment, float dashPowerRate,
                                        float playerSize, float kickableMargin, float kickRand,
                                        float extraStamina, float effortMax, float effortMin)
{
    playerTypes.push_back(
        PlayerType{id,
                   {speedMax, staminaIncMax, playerDecay, inertiaMoment, dashPowerRate, playerSize,
                    kickableMargin, kickRand, extraStamina, effortMax, effortMin}});
}

void RecordingParser::ProcessChangePlayerType(int unum, int type)
{
    typeChanges.push_back(TypeChange{unum, type});
}

void RecordingParser::PurgeObjectCache()
{
    // Counts calls only; the kept objects are left as they are.
    ++purges;
}

float RecordingParser::neckAngle()
{
    return neck;
}

String RecordingParser::teamName()
{
    return team;
}

int RecordingParser::Parse(String msg)
{
    Tokenizer tok;
    tok.Input(msg);
    // A message that does not start with '(' followed by a word answers 0 without any parse
    // routine running.
    if (tok.Type() != Tokenizer::LPAREN)
        return 0;
    tok.Advance();
    tok.Next();
    if (tok.Type() != Tokenizer::WORD)
        return 0;
    String word = tok.GetString();
    tok.Next();
    const char* w = word.c_str();
    if (std::strcmp(w, "see") == 0)
        return ParseVisual(tok);
    if (std::strcmp(w, "see_global") == 0)
        return ParseCoachVisual(tok);
    if (std::strcmp(w, "hear") == 0)
        return ParseAudio(tok);
    if (std::strcmp(w, "sense_body") == 0)
        return ParseBody(tok);
    // Parameter and clang messages are accepted with 1 without reading their contents.
    if (std::strcmp(w, "server_param") == 0 || std::strcmp(w, "player_param") == 0)
        return 1;
    if (std::strcmp(w, "player_type") == 0)
        return ParsePlayerType(tok);
    if (std::strcmp(w, "ok") == 0)
        return ParseOk(tok);
    if (std::strcmp(w, "change_player_type") == 0)
        return ParseChangePlayerType(tok);
    if (std::strcmp(w, "warning") == 0)
        return ParseWarning(tok);
    if (std::strcmp(w, "error") == 0)
        return ParseError(tok);
    if (std::strcmp(w, "clang") == 0)
        return 1;
    // Any other first word goes to ParseFail.
    return ParseFail(tok, "Received: unknown message type.");
}

template <typename T>
std::vector<T*> RecordingParser::_ofKind(int kind) const
{
    std::vector<T*> found;
    // The static_cast relies on kind matching the object's real type; order follows arrival.
    for (const NamedObject& named : objects)
        if (named.kind == kind)
            found.push_back(static_cast<T*>(named.obj));
    return found;
}

std::vector<Player*> RecordingParser::players() const
{
    return _ofKind<Player>(NamedObject::PLAYER);
}

std::vector<Flag*> RecordingParser::flags() const
{
    return _ofKind<Flag>(NamedObject::FLAG);
}

std::vector<Line*> RecordingParser::lines() const
{
    return _ofKind<Line>(NamedObject::LINE);
}

std::vector<Goal*> RecordingParser::goals() const
{
    return _ofKind<Goal>(NamedObject::GOAL);
}

std::vector<Ball*> RecordingParser::balls() const
{
    return _ofKind<Ball>(NamedObject::BALL);
}
