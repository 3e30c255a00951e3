/*
 * Links the network layer to the reasoning layers. It owns the new-cycle condition and the
 * receiving thread, which routes every message through Parse to the matching parse operation. Each
 * seen object goes to its see-callback (skipped for the coach) and then to processEnvObj, which
 * frees it at this layer. The dispatch loop waits for each body report, sleeps 60 ms and sends the
 * one command getCommand gives. The file also keeps the table of announced player types: the coach
 * picks four types from it and sends change_player_type, while a player installs the constants of
 * its assigned type under _serverConstantsMutex.
 */
#include "situatedagent.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include "stringutils.h"
#include "tokenizer.h"
#include "tvkconfig.h"

// Sleeps ms milliseconds and answers 0 when the sleep ran out, or the milliseconds left when a
// signal cut it short. The product is taken in long long so a large ms cannot overflow first; 1500
// ms gives 1 s and 500000000 ns.
long Sleep(long ms)
{
    timespec request;
    timespec remain;
    long long ns = static_cast<long long>(ms) * 1000000LL;
    request.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    request.tv_nsec = static_cast<long>(ns % 1000000000LL);
    if (nanosleep(&request, &remain) == 0)
        return 0;
    if (errno == EINTR)
        return static_cast<long>(remain.tv_sec * 1000L + remain.tv_nsec / 1000000L);
    std::perror("nanosleep");
    assert(!"nanosleep failed");
    return ms;
}

// Invented fragments; rows 12 to 15 keep their own pressing values whatever
// their texts.
const String knownEnemies[KNOWN_ENEMY_ROWS][3] = {
    {"Quorvik", "quorvik", "QUORVIK"},
    {"Lindmoor", "lindmoor", "LINDMOOR"},
    {"Vexhollow", "vexhollow", "VEXHOLLOW"},
    {"Pellarin", "pellarin", "PELLARIN"},
    {"Craskettle", "craskettle", "CRASKETTLE"},
    {"Mirrowind", "mirrowind", "MIRROWIND"},
    {"Torbellan", "torbellan", "TORBELLAN"},
    {"Fennimast", "fennimast", "FENNIMAST"},
    {"Ostrevane", "ostrevane", "OSTREVANE"},
    {"Galdrith", "galdrith", "GALDRITH"},
    {"Hobbelund", "hobbelund", "HOBBELUND"},
    {"Zentaquil", "zentaquil", "ZENTAQUIL"},
    {"Brackenfold", "brackenfold", "BRACKENFOLD"},
    {"Wystermere", "wystermere", "WYSTERMERE"},
    {"Karrowgate", "karrowgate", "KARROWGATE"},
    {"Ulmsprocket", "ulmsprocket", "ULMSPROCKET"},
    {"Drevanost", "drevanost", "DREVANOST"},
    {"Sappleforth", "sappleforth", "SAPPLEFORTH"},
    {"Nimbrakel", "nimbrakel", "NIMBRAKEL"},
    {"Corvasquin", "corvasquin", "CORVASQUIN"},
    {"Ebbleston", "ebbleston", "EBBLESTON"},
    {"Thornquay", "thornquay", "THORNQUAY"},
    {"Juvelmark", "juvelmark", "JUVELMARK"},
    {"Plimsorrow", "plimsorrow", "PLIMSORROW"},
    {"Quibbleworth", "quibbleworth", "QUIBBLEWORTH"},
    {"Isterhelm", "isterhelm", "ISTERHELM"},
    {"Yarrowdune", "yarrowdune", "YARROWDUNE"},
    {"Fallowcrest", "fallowcrest", "FALLOWCREST"},
    {"Grindlemoss", "grindlemoss", "GRINDLEMOSS"},
    {"Obsidrake", "obsidrake", "OBSIDRAKE"},
    {"Lumbertwig", "lumbertwig", "LUMBERTWIG"},
    {"Skellingham", "skellingham", "SKELLINGHAM"},
    {"Tamberlune", "tamberlune", "TAMBERLUNE"},
    {"Wickerbrand", "wickerbrand", "WICKERBRAND"},
    {"Orrindale", "orrindale", "ORRINDALE"},
    {"Hesperquill", "hesperquill", "HESPERQUILL"},
    {"Crumblecott", "crumblecott", "CRUMBLECOTT"},
    {"Vantolusk", "vantolusk", "VANTOLUSK"},
    {"Pindlewhisk", "pindlewhisk", "PINDLEWHISK"},
};

namespace {

// The fastest a player type is allowed to run.
const float SPEED_CAP = 1.2f;

// The fixed point of v = v * playerDecay + 100 * dashPowerRate, which is the speed a dash of power
// 100 each step settles at. Rate 0.006 and decay 0.4 give 0.6 / 0.6 = 1.0; rate 0.008 gives 1.333,
// which is cut to the cap.
float typeSpeedMax(float dashPowerRate, float playerDecay)
{
    float speed = dashPowerRate * 100 / (1 - playerDecay);
    if (speed > 1.2)
        speed = SPEED_CAP;
    return speed;
}

// A type row the agent can move by: every value a number and a decay below 1
// (at 1 or more a player would never slow down).
bool usableType(float speedMax, float staminaIncMax, float playerDecay, float inertiaMoment,
                float dashPowerRate, float playerSize, float kickableMargin, float kickRand,
                float extraStamina, float effortMax, float effortMin)
{
    const float values[] = {speedMax,      staminaIncMax, playerDecay,    inertiaMoment,
                            dashPowerRate, playerSize,    kickableMargin, kickRand,
                            extraStamina,  effortMax,     effortMin};
    // All eleven values must pass, and isfinite rejects NaN as well as infinities.
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return playerDecay < 1.0f;
}

}  // namespace

// An enemyId of -1 means no opponent has been recognised, which makes Parse call checkEnemyId
// after each see. recovery starts at the same 1.0 a type change resets it to.
SituatedAgent::SituatedAgent(AgentParameters* params)
    : NetworkAgent(params),
      newCycle(),
      sensorThread(this, &sock, &newCycle),
      idleFlag(true),
      heteroType(0),
      recovery(1.0),
      enemyId(-1),
      pendingNeckCmd(),
      playerTypes(),
      _serverConstantsMutex()
{
    // An id of -1 marks a row no kept player_type has filled; _chooseTypes and
    // ProcessChangePlayerType use only rows whose id equals their index.
    for (PlayerType& row : playerTypes)
        row.id = -1;
}

SituatedAgent::~SituatedAgent() {}

bool SituatedAgent::startLoops()
{
    // Starts only the receiving thread; the dispatch loop runs on whichever thread calls
    // waitForLoops.
    return sensorThread.startSensorLoop();
}

void SituatedAgent::waitForLoops()
{
    // Never returns; dispatchOnce repeats on the calling thread.
    for (;;)
        dispatchOnce();
}

bool SituatedAgent::dispatchOnce()
{
    // A spurious wake-up sends nothing, and the loop waits again. After a real body report, visual
    // messages the receiving thread parses during the 60 ms pause are already reasoned on when
    // getCommand is called.
    if (!newCycle.waitForBody())
        return false;
    Sleep(60);
    DispatchCmd();
    return true;
}

void SituatedAgent::DispatchCmd()
{
    // OnSentCmd sees every command, including the empty one. Only a non-empty command reaches the
    // server, so a cycle with nothing to do sends nothing.
    String cmd = getCommand();
    OnSentCmd(cmd);
    if (cmd.length() > 0)
        sock.sendMessage(cmd);
}

void SituatedAgent::checkEnemyId() {}

void SituatedAgent::newData() {}

int SituatedAgent::parse(const String& msg)
{
    return Parse(msg);
}

void SituatedAgent::idle() {}

void SituatedAgent::seeFlag(Flag&) {}

void SituatedAgent::seeGoal(Goal&) {}

void SituatedAgent::seeLine(Line&) {}

void SituatedAgent::seeBall(Ball&) {}

void SituatedAgent::seePlayer(Player&) {}

void SituatedAgent::hearMessage(const String&) {}

void SituatedAgent::hearReferee(const String&) {}

int SituatedAgent::Parse(String msg)
{
    Tokenizer tok;
    tok.Input(msg);
    // A message that does not open with a bracket followed by a word answers 0 before any callback
    // runs.
    if (tok.Type() != Tokenizer::LPAREN)
        return 0;
    tok.Advance();
    tok.Next();
    if (tok.Type() != Tokenizer::WORD)
        return 0;

    enum Kind {
        SEE,
        SEE_GLOBAL,
        HEAR,
        SENSE_BODY,
        IGNORED,
        PLAYER_TYPE,
        OK,
        CHANGE_PLAYER_TYPE,
        WARNING,
        ERROR,
        UNKNOWN
    };
    static const struct {
        const char* word;
        Kind kind;
    } table[] = {
        {"see", SEE},
        {"see_global", SEE_GLOBAL},
        {"hear", HEAR},
        {"sense_body", SENSE_BODY},
        {"server_param", IGNORED},
        {"player_param", IGNORED},
        {"player_type", PLAYER_TYPE},
        {"ok", OK},
        {"change_player_type", CHANGE_PLAYER_TYPE},
        {"warning", WARNING},
        {"error", ERROR},
        {"clang", IGNORED},
    };
    // The first table entry AtWord accepts decides the kind; UNKNOWN remains when none does.
    Kind kind = UNKNOWN;
    for (const auto& entry : table) {
        if (tok.AtWord(entry.word)) {
            kind = entry.kind;
            break;
        }
    }
    // The first word is skipped for every kind, so each parse operation and ParseFail start on the
    // token after it.
    tok.SkipString();
    tok.Next();

    int result = 0;
    switch (kind) {
        case SEE:
            // idleFlag is raised before parsing, so idle() runs unless a callback during
            // ParseVisual clears it. checkEnemyId is tried after each see until enemyId leaves -1,
            // and reason() runs even when the parse failed.
            idleFlag = true;
            result = ParseVisual(tok);
            if (enemyId == -1)
                checkEnemyId();
            if (idleFlag)
                idle();
            reason();
            break;
        case SEE_GLOBAL:
            result = ParseCoachVisual(tok);
            reason();
            break;
        case HEAR:
            result = ParseAudio(tok);
            break;
        case SENSE_BODY:
            result = ParseBody(tok);
            break;
        case IGNORED:
            // server_param, player_param and clang messages count as parsed without being read.
            result = 1;
            break;
        case PLAYER_TYPE:
            result = ParsePlayerType(tok);
            break;
        case OK:
            result = ParseOk(tok);
            break;
        case CHANGE_PLAYER_TYPE:
            result = ParseChangePlayerType(tok);
            break;
        case WARNING:
            result = ParseWarning(tok);
            break;
        case ERROR:
            result = ParseError(tok);
            break;
        case UNKNOWN:
            result = ParseFail(tok, "Received: unknown message type.");
            break;
    }
    return result;
}

void SituatedAgent::ProcessNamedObject(NamedObject& named)
{
    // The see-callback only borrows the object, and processEnvObj then takes it over. The
    // static_cast relies on kind matching the object's real type. Clearing named.obj afterwards
    // shows the caller it no longer owns the object; an unknown kind goes to deleteNamedObject
    // instead.
    const bool react = !params->coach;
    switch (named.kind) {
        case NamedObject::FLAG: {
            Flag* flag = static_cast<Flag*>(named.obj);
            if (react)
                seeFlag(*flag);
            processEnvObj(flag);
            break;
        }
        case NamedObject::PLAYER: {
            Player* player = static_cast<Player*>(named.obj);
            if (react)
                seePlayer(*player);
            processEnvObj(player);
            break;
        }
        case NamedObject::LINE: {
            Line* line = static_cast<Line*>(named.obj);
            if (react)
                seeLine(*line);
            processEnvObj(line);
            break;
        }
        case NamedObject::GOAL: {
            Goal* goal = static_cast<Goal*>(named.obj);
            if (react)
                seeGoal(*goal);
            processEnvObj(goal);
            break;
        }
        case NamedObject::BALL: {
            Ball* ball = static_cast<Ball*>(named.obj);
            if (react)
                seeBall(*ball);
            processEnvObj(ball);
            break;
        }
        default:
            deleteNamedObject(named);
            return;
    }
    named.obj = nullptr;
}

void SituatedAgent::SetTimeStamp(int) {}

void SituatedAgent::ProcessAudio(String, int, int, float, long) {}

void SituatedAgent::ProcessBody(BodyInfo* body)
{
    // The body report is taken over and, at this layer, just freed.
    delete body;
}

void SituatedAgent::PurgeObjectCache() {}

String SituatedAgent::teamName()
{
    return params->teamName;
}

void SituatedAgent::OnSentCmd(String) {}

int SituatedAgent::reason()
{
    // Parse ignores the answer.
    return -1;
}

void SituatedAgent::processEnvObj(Ball* ball)
{
    // Each overload frees the object it is given, as its last owner at this layer.
    delete ball;
}

void SituatedAgent::processEnvObj(Player* player)
{
    delete player;
}

void SituatedAgent::processEnvObj(Flag* flag)
{
    delete flag;
}

void SituatedAgent::processEnvObj(Line* line)
{
    delete line;
}

void SituatedAgent::processEnvObj(Goal* goal)
{
    delete goal;
}

void SituatedAgent::purgeEnvObjects() {}

int SituatedAgent::startEnvUpdate()
{
    return 1;
}

void SituatedAgent::finishEnvUpdate() {}

void SituatedAgent::ProcessPlayerType(int id, float speedMax, float staminaIncMax,
                                      float playerDecay, float inertiaMoment, float dashPowerRate,
                                      float playerSize, float kickableMargin, float kickRand,
                                      float extraStamina, float effortMax, float effortMin)
{
    // A server with more types than the table has rows.
    if (id < 0 || id >= PLAYER_TYPES)
        return;
    // A type that would make the agent's motion model divide by zero, run
    // away or compute with no numbers is not kept; the coach still chooses
    // once the last type it looks at has come.
    if (usableType(speedMax, staminaIncMax, playerDecay, inertiaMoment, dashPowerRate, playerSize,
                   kickableMargin, kickRand, extraStamina, effortMax, effortMin))
        _storePlayerType(id, staminaIncMax, playerDecay, inertiaMoment, dashPowerRate, playerSize,
                         kickableMargin, kickRand, extraStamina, effortMax, effortMin);
    // Choosing is triggered by the arrival of id CHOICE_TYPES - 1, whether or not that row was
    // kept; rows that never arrived still have id -1 and are passed over.
    if (params->coach && id == CHOICE_TYPES - 1)
        _chooseTypes();
}

void SituatedAgent::_storePlayerType(int id, float staminaIncMax, float playerDecay,
                                     float inertiaMoment, float dashPowerRate, float playerSize,
                                     float kickableMargin, float kickRand, float extraStamina,
                                     float effortMax, float effortMin)
{
    PlayerType& row = playerTypes[id];
    row.id = id;
    // The speed is recomputed from dash rate and decay with the 1.2 cap; ProcessPlayerType passes
    // no speed on.
    row.speedMax = typeSpeedMax(dashPowerRate, playerDecay);
    row.staminaIncMax = staminaIncMax;
    row.playerDecay = playerDecay;
    row.inertiaMoment = inertiaMoment;
    row.dashPowerRate = dashPowerRate;
    row.playerSize = playerSize;
    row.kickableMargin = kickableMargin;
    row.kickRand = kickRand;
    row.extraStamina = extraStamina;
    row.effortMax = effortMax;
    row.effortMin = effortMin;

    if (!params->coach)
        return;

    // Only the coach prints the row. Max decay is the decay at which this dash rate just reaches
    // 1.2: rate 0.006 gives 1 - 0.6 / 1.2 = 0.5.
    std::cout << id << " : player speed max = " << row.speedMax << ", stam inc = " << staminaIncMax
              << ",  pl decay = " << playerDecay
              << ", max decay = " << 1 - 100 * dashPowerRate / 1.2 << ", moment = " << inertiaMoment
              << ", dp rate = " << dashPowerRate << ", size = " << playerSize
              << ", kick margin = " << kickableMargin << ", rand = " << kickRand
              << ", extra stam = " << extraStamina << ", eff max = " << effortMax
              << ", eff min = " << effortMin << std::endl;
}

// The coach's choice of four types, best first, and their assignment to
// uniform numbers 1-3, 4-6, 7-9 and 10.
void SituatedAgent::_chooseTypes()
{
    const int PLACES = 4;
    int ids[PLACES] = {0, 0, 0, 0};
    // Every place starts with the bar 1.7 that a score must beat, and a place never beaten keeps
    // type 0. Scores 2.0 then 2.3 leave places 2.3, 2.0, 1.7, 1.7, with each insertion shifting
    // the lower places down one.
    double scores[PLACES] = {1.7, 1.7, 1.7, 1.7};

    // Type 0 is never a candidate. A tie keeps the earlier id ahead, since only a strictly greater
    // score takes a place.
    for (int id = 1; id < CHOICE_TYPES; id++) {
        const PlayerType& t = playerTypes[id];
        bool eligible =
            t.id == id && t.inertiaMoment < 9.0 &&
            (t.staminaIncMax > 36.5 || (t.staminaIncMax > 35.0 && t.kickableMargin > 0.85));
        if (!eligible)
            continue;
        // Margin 0.8, speed 1.0, stamina 40 and effort 0.9 give 0.8 + 1.0 + 0.4 + 0.9 = 3.1.
        double score = t.kickableMargin + t.speedMax + 0.01 * t.staminaIncMax + t.effortMax;
        for (int place = 0; place < PLACES; place++) {
            if (score > scores[place]) {
                for (int lower = PLACES - 1; lower > place; lower--) {
                    ids[lower] = ids[lower - 1];
                    scores[lower] = scores[lower - 1];
                }
                ids[place] = id;
                scores[place] = score;
                break;
            }
        }
    }

    static const char* const placeNames[PLACES] = {
        " : f1, player speed max = ", " : s2, player speed max = ", " : t3, player speed max = ",
        " : l4, player speed max = "};
    for (int place = 0; place < PLACES; place++) {
        const PlayerType& t = playerTypes[ids[place]];
        std::cout << ids[place] << placeNames[place] << t.speedMax
                  << ", stam inc = " << t.staminaIncMax << ", kick marg " << t.kickableMargin
                  << std::endl;
    }

    // Uniform numbers 1-3 get the first place's type, 4-6 the second's,
    // 7-9 the third's and 10 the fourth's; 11 keeps its own.
    static const int placeOfUnum[10] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
    for (int n = 1; n <= 10; n++) {
        int type = ids[placeOfUnum[n - 1]];
        // A place no eligible type reached still holds 0, and its uniform numbers are sent no
        // change.
        if (type <= 0)
            continue;
        _sendChangePlayerType(n, type);
        std::cout << " " << n << ":  type " << type << std::endl;
        std::cerr << " " << n << ":  type " << type << std::endl;
    }

    // The four ids are packed as decimal digits; ids 3, 5, 1 and 0 give 3510.
    heteroType = 1000 * ids[0] + 100 * ids[1] + 10 * ids[2] + ids[3];
    std::cout << heteroType << std::endl;
    std::cerr << heteroType << std::endl;
}

void SituatedAgent::ProcessChangePlayerType(int who, int type)
{
    // The coach ignores these messages, and a player acts only on its own uniform number.
    if (params->coach || who != unum || type == -1)
        return;
    // Only a type the server announced, and this agent kept, has constants
    // to install.
    if (type < 0 || type >= PLAYER_TYPES || playerTypes[type].id != type)
        return;

    heteroType = type;
    recovery = 1.0;

    const PlayerType& row = playerTypes[type];
    // Any reader that takes the same mutex sees either the old type's constants or the new type's,
    // never a mix.
    ScopedLock lock(_serverConstantsMutex);
    STAMINA_INC_MAX = row.staminaIncMax;
    KICKABLE_MARGIN = row.kickableMargin;
    // The margin plus 0.085 and 0.3; a margin of 0.7 gives 1.085.
    KICKABLE_AREA = static_cast<float>(row.kickableMargin + 0.085 + 0.3);
    PLAYER_DECAY = row.playerDecay;
    DASH_POWER_RATE = row.dashPowerRate;
    // The speed is computed again with the same cap rather than read from row.speedMax.
    PLAYER_SPEED_MAX = typeSpeedMax(row.dashPowerRate, row.playerDecay);
    INERTIA_MOMENT = row.inertiaMoment;
}

int SituatedAgent::getEnemyId(const String& name)
{
    // Answers the first row in which any of the three spellings occurs anywhere in name, or -1
    // when none does. A name containing spellings from two rows gets the lower row.
    for (int row = 0; row < KNOWN_ENEMY_ROWS; row++) {
        for (int i = 0; i < 3; i++) {
            if (std::strstr(name.c_str(), knownEnemies[row][i].c_str()) != nullptr)
                return row;
        }
    }
    return -1;
}

void SituatedAgent::setEnemyParam(int row)
{
    // Rows out of range change nothing. Every valid row sets the same values except the two press
    // distances, which are 0 for rows 12 to 15 and 30 for the rest.
    if (row < 0 || row >= KNOWN_ENEMY_ROWS)
        return;
    const bool noPress = row >= 12 && row <= 15;
    AGGRESSION = 0.0;
    DEFENCE = 0;
    SHORT_PRESS = noPress ? 0.0 : 30.0;
    LONG_PRESS = noPress ? 0.0 : 30.0;
    SHOOTING_DIST = 8.0;
    PASS_STOP = 2.5;
    WIDE_ATTACK = 0;
    ANTICIPATION = 0;
    EXTRA_DELAY = 0;
}

void SituatedAgent::_sendChangePlayerType(long unum, int type)
{
    // Sent straight on the socket, outside the one-command-per-cycle dispatch, so all of the
    // coach's changes leave within one call to _chooseTypes.
    sock.sendMessage(formatText("(change_player_type %ld %d)", unum, type));
}
