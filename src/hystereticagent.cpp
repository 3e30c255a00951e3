/*
 * Implements a reactive player agent and the six-bit text code it uses for short spoken messages.
 * ShortMessage keeps one byte per bit, packs numeric fields into those bits, and turns each six
 * bits into one character of a 64-character alphabet. The agent gathers seen objects into the
 * perceived pool, which the working memory reads. reason() first runs subsumption rules that can
 * flush the command queue and change reactiveMode, then tries the actions of the task mask in
 * order until one returns something other than -1. Heard messages from the referee, teammates, own
 * player and own coach update play mode, side, substitutions and coach data.
 */
#include "hystereticagent.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "parser.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

// Sixty-four characters plus the terminator; a six-bit value is an index here, so text() and
// read() map between bits and characters through this table.
const char codingTable[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-";

// Shared by every agent in the process; resetStatics clears it, and ProcessShortStamina stops
// substituting once it reaches MAX_SUBSTITUTIONS.
int HystereticAgent::_substitutions = 0;

namespace {

// The index of c in codingTable; 0 for a character outside it.
int codeOf(char c)
{
    // strchr would match the terminating null and give 64, which is not a table position.
    if (c == '\0')
        return 0;
    const char* at = std::strchr(codingTable, c);
    // Unknown characters decode as 0, the same as the first table character, so read() cannot tell
    // them apart.
    return at != nullptr ? static_cast<int>(at - codingTable) : 0;
}

// Used for referee words that come in an _l and an _r spelling.
bool isWord(const String& text, const char* a, const char* b)
{
    return text == a || text == b;
}

// The ball of the current visual message, or null.
Ball* seenBall(const WorkingMemory* wm)
{
    return wm->ballSeen ? wm->ball : nullptr;
}

}  // namespace

// ------------------------------------------------------------ ShortMessage

ShortMessage::ShortMessage(int chars) : _chars(chars), _bits(static_cast<std::size_t>(6 * chars), 0)
{
    // Each character carries six bits, so _bits holds 6 * chars entries, one byte per bit.
    assert(chars >= 1 && chars <= MAX_CHARS);
}

void ShortMessage::setBit(int bit, bool on)
{
    assert(bit >= 0 && bit < bits());
    _bits[static_cast<std::size_t>(bit)] = on ? 1 : 0;
}

bool ShortMessage::bit(int bit) const
{
    assert(bit >= 0 && bit < bits());
    return _bits[static_cast<std::size_t>(bit)] != 0;
}

void ShortMessage::setUnsigned(int first, int width, long value)
{
    assert(width >= 1 && width <= 31);
    // Values are clamped, not wrapped: with width 5, largest is 31, so 40 is stored as 31 and -2
    // as 0.
    const long largest = (1L << width) - 1;
    if (value < 0)
        value = 0;
    if (value > largest)
        value = largest;
    // Fields are least significant bit first: setUnsigned(7, 4, 5) sets bits 7 and 9 and clears 8
    // and 10.
    for (int i = 0; i < width; i++)
        setBit(first + i, ((value >> i) & 1) != 0);
}

unsigned long ShortMessage::getUnsigned(int first, int width) const
{
    assert(width >= 1 && width <= 31);
    // Reads back with the same bit order setUnsigned writes.
    unsigned long value = 0;
    for (int i = 0; i < width; i++) {
        if (bit(first + i))
            value |= 1UL << i;
    }
    return value;
}

void ShortMessage::setSigned(int signBit, int width, long value)
{
    assert(width >= 1 && width <= 31);
    // Sign and magnitude: a field uses width + 1 bits, the sign at signBit and the magnitude after
    // it. setSigned(1, 5, -3) sets bit 1 and stores 3 in bits 2 to 6.
    setBit(signBit, value < 0);
    // Saturate before negating: the most negative long has no magnitude.
    const long largest = (1L << width) - 1;
    long magnitude = value;
    if (value < 0)
        magnitude = value < -largest ? largest : -value;
    setUnsigned(signBit + 1, width, magnitude);
}

long ShortMessage::getSigned(int signBit, int width) const
{
    // A set sign bit with zero magnitude decodes as 0.
    const long magnitude = static_cast<long>(getUnsigned(signBit + 1, width));
    return bit(signBit) ? -magnitude : magnitude;
}

String ShortMessage::text() const
{
    // Within each character the first bit is the most significant, the opposite of the numeric
    // fields; read() mirrors this, so round trips hold. Bits 000001 give index 1, the table's
    // second character.
    std::vector<char> out(static_cast<std::size_t>(_chars) + 1, '\0');
    for (int c = 0; c < _chars; c++) {
        int index = 0;
        for (int i = 0; i < 6; i++)
            index = 2 * index + (bit(6 * c + i) ? 1 : 0);
        out[static_cast<std::size_t>(c)] = codingTable[index];
    }
    // The extra null element ends the string after exactly _chars characters.
    return String(out.data());
}

bool ShortMessage::read(const String& text)
{
    const char* s = text.c_str();
    // Shorter text fails and leaves the bits as they were; characters past _chars are ignored.
    if (static_cast<int>(std::strlen(s)) < _chars)
        return false;
    for (int c = 0; c < _chars; c++) {
        const int index = codeOf(s[c]);
        for (int i = 0; i < 6; i++)
            setBit(6 * c + i, ((index >> (5 - i)) & 1) != 0);
    }
    return true;
}

// ---------------------------------------------------------- HystereticAgent

HystereticAgent::HystereticAgent(AgentParameters* params)
    : TropisticAgent(params),
      perceived(),
      poolInUse(nullptr),
      wm(nullptr),
      agentMutex(),
      lastSentCmd(),
      coachMessageNumber(0),
      tagMask(nullptr),
      actionTable()
{
    // The table must be filled before reason() can dispatch through it.
    _fillActionTable();
    reactiveMode = MODE_NONE;
    // tagMask points into commandQueue, so the queue must outlive this agent's use of it.
    tagMask = &commandQueue.tagMask();
    coachMessageNumber = 0;
    poolInUse = &perceived;
    // The working memory reads the perceived pool; failing to allocate it ends the process.
    wm = new (std::nothrow) WorkingMemory(&perceived, side, team, heteroType, *params);
    if (wm == nullptr) {
        std::perror("Could not create working memory\n");
        std::exit(1);
    }
    // Reads wm, so it must follow the allocation above.
    rules.halfCounter = wm->possessionInertia;
}

HystereticAgent::~HystereticAgent()
{
    // Both body records passed to ProcessBody are owned here; currentBody aliases wm->body and is
    // cleared with it.
    if (wm != nullptr) {
        delete wm->prevBody;
        delete wm->body;
        wm->prevBody = nullptr;
        wm->body = nullptr;
        currentBody = nullptr;
        delete wm;
        wm = nullptr;
    }
}

void HystereticAgent::_fillActionTable()
{
    // Ids without an action stay null; _actionRules asserts it never calls one.
    for (Action& entry : actionTable)
        entry = nullptr;
    actionTable[ACT_SHOOT] = &HystereticAgent::Shoot;
    actionTable[ACT_CLEAR] = &HystereticAgent::Clear;
    actionTable[ACT_BACK_HEEL] = &HystereticAgent::BackHeel;
    actionTable[ACT_TURN_BALL] = &HystereticAgent::TurnBall;
    actionTable[ACT_CLOSE_DRIBBLE] = &HystereticAgent::CloseDribble;
    actionTable[ACT_CLOSE_DRIBBLE_AROUND] = &HystereticAgent::CloseDribbleAround;
    actionTable[ACT_MED_DRIBBLE] = &HystereticAgent::MedDribble;
    actionTable[ACT_MED_DRIBBLE_AROUND] = &HystereticAgent::MedDribbleAround;
    actionTable[ACT_LONG_DRIBBLE] = &HystereticAgent::LongDribble;
    actionTable[ACT_LONG_DRIBBLE_AROUND] = &HystereticAgent::LongDribbleAround;
    actionTable[ACT_SIDE_DRIBBLE] = &HystereticAgent::SideDribble;
    actionTable[ACT_TWIST_DRIBBLE] = &HystereticAgent::TwistDribble;
    actionTable[ACT_COVER_ZONE] = &HystereticAgent::CoverZone;
    actionTable[ACT_LOOK_FOR_BALL] = &HystereticAgent::LookForBall;
    actionTable[ACT_LOOK_AT_BALL] = &HystereticAgent::LookAtBall;
    actionTable[ACT_RETURN_HOME] = &HystereticAgent::ReturnHome;
    actionTable[ACT_PASS] = &HystereticAgent::Pass;
    actionTable[ACT_THROUGH_PASS] = &HystereticAgent::ThroughPass;
    actionTable[ACT_CATCH_BALL] = &HystereticAgent::CatchBall;
    actionTable[ACT_INTERCEPT] = &HystereticAgent::Intercept;
    actionTable[ACT_GOALIE_TURN] = &HystereticAgent::GoalieTurn;
    actionTable[ACT_GOALIE_CLEAR] = &HystereticAgent::GoalieClear;
    actionTable[ACT_GOALIE_COVER_ZONE] = &HystereticAgent::GoalieCoverZone;
    actionTable[ACT_GOALIE_INTERCEPT] = &HystereticAgent::GoalieIntercept;
    actionTable[ACT_CONTROL] = &HystereticAgent::Control;
    actionTable[ACT_CHECK_OFFSIDE] = &HystereticAgent::CheckOffside;
    actionTable[ACT_GET_ONSIDE] = &HystereticAgent::GetOnside;
    actionTable[ACT_FOCUS_OFFSIDE_VIEW] = &HystereticAgent::FocusOffsideView;
    actionTable[ACT_MOVE_BALL] = &HystereticAgent::MoveBall;
    actionTable[ACT_ALTERNATIVE_JUMP] = &HystereticAgent::AlternativeJump;
    actionTable[ACT_FREE_KICK_ADJUST] = &HystereticAgent::FreeKickAdjust;
    actionTable[ACT_FREE_KICK_STEP] = &HystereticAgent::FreeKickStep;
    actionTable[ACT_FREE_KICK_SCAN] = &HystereticAgent::FreeKickScan;
    actionTable[ACT_GOALIE_FREE_KICK] = &HystereticAgent::GoalieFreeKick;
    actionTable[ACT_GOALIE_FREE_KICK_APPROACH] = &HystereticAgent::GoalieFreeKickApproach;
    actionTable[ACT_GOALIE_GOAL_KICK] = &HystereticAgent::GoalieGoalKick;
    actionTable[ACT_GOALIE_GOAL_KICK_ADJUST] = &HystereticAgent::GoalieGoalKickAdjust;
    actionTable[ACT_OPEN_DRIBBLE] = &HystereticAgent::OpenDribble;
    actionTable[ACT_COORD_RESPONSE] = &HystereticAgent::CoordResponse;
    actionTable[ACT_TACKLE] = &HystereticAgent::Tackle;
    actionTable[ACT_TACKLE_PASS] = &HystereticAgent::TacklePass;
    actionTable[ACT_TACKLE_SHOOT] = &HystereticAgent::TackleShoot;
    actionTable[ACT_GOALIE_WIDE] = &HystereticAgent::GoalieWide;
}

void HystereticAgent::resetStatics()
{
    // Chains to the base class first, then clears the substitution count.
    TropisticAgent::resetStatics();
    _substitutions = 0;
}

bool HystereticAgent::_tagQueued(int tag)
{
    // Reads the queue's tag bits under the queue mutex.
    ScopedLock lock(commandQueue.mutex);
    return tagMask->getBit(tag);
}

// ------------------------------------------------------- objects and reports

void HystereticAgent::processEnvObj(Ball* ball)
{
    perceived.addBall(ball);
}

void HystereticAgent::processEnvObj(Player* player)
{
    perceived.addPlayer(player);
}

void HystereticAgent::processEnvObj(Flag* flag)
{
    perceived.addFlag(flag);
}

void HystereticAgent::processEnvObj(Line* line)
{
    perceived.addLine(line);
}

void HystereticAgent::processEnvObj(Goal* goal)
{
    perceived.addGoal(goal);
}

void HystereticAgent::purgeEnvObjects()
{
    // Takes no lock; PurgeObjectCache is the variant that locks perceived.mutex.
    perceived.purge();
}

void HystereticAgent::PurgeObjectCache()
{
    ScopedLock lock(perceived.mutex);
    perceived.purge();
}

void HystereticAgent::SetTimeStamp(int time)
{
    ScopedLock lock(perceived.mutex);
    perceived.timeStamp = time;
}

void HystereticAgent::ProcessBody(BodyInfo* body)
{
    currentBody = body;
    // Keeps only two body records: the older previous one is freed, the current one becomes
    // previous.
    delete wm->prevBody;
    wm->prevBody = wm->body;
    wm->body = body;
}

void HystereticAgent::OnSentCmd(String cmd)
{
    ScopedLock lock(agentMutex);
    // Reset first, so an empty command leaves the kind at NONE.
    lastSentCmd.kind = ActionCmd::NONE;
    if (cmd.length() > 0)
        lastSentCmd.Parse(cmd);
}

void HystereticAgent::idle() {}

bool HystereticAgent::freeZone()
{
    return false;
}

// ------------------------------------------------------------- the decision

int HystereticAgent::reason()
{
    // Subsumption rules run before action rules because they may flush queued commands and change
    // reactiveMode; the action result is returned.
    _updateRules();
    _subsumptionRules();
    return _actionRules();
}

int HystereticAgent::_actionRules()
{
    // Refreshes the pointer before the actions check queued tags.
    tagMask = &commandQueue.tagMask();
    const int* mask = TaskMask();
    const int size = TaskMaskSize();
    // Mask order is priority order: the first action not returning -1 wins and clears
    // reactiveMode; -1 means none acted.
    for (int i = 0; i < size; i++) {
        const int id = mask[i];
        assert(id > NO_ACTION && id < ACTION_COUNT && actionTable[id] != nullptr);
        const int result = (this->*actionTable[id])();
        if (result != -1) {
            reactiveMode = MODE_NONE;
            return result;
        }
    }
    return -1;
}

int HystereticAgent::_subsumptionRules()
{
    // With projected memory no reactive rule runs.
    if (wm->projected)
        return 0;

    tagMask = &commandQueue.tagMask();
    const double reach = KICKABLE_AREA + 0.3;
    Ball* ball = seenBall(wm);

    Player* obstacle = nullptr;
    if (ball != nullptr)
        obstacle = wm->obstaclePlayer(ball->dir, 90, static_cast<float>(reach));

    // Cover-zone and avoid modes end once nothing is queued.
    if ((reactiveMode == MODE_COVER_ZONE || reactiveMode == MODE_AVOID) && _queuedCount() == 0)
        reactiveMode = MODE_NONE;

    const bool ballSpeedKnown = wm->ballVel.mag() != WorkingMemory::UNKNOWN;
    const double ballSpeed = wm->ballVel.mag();
    const bool farBall = !wm->ballInZone && ball != nullptr && ball->dist > wm->chaseAttempt;

    // A goalie's queued intercept or sprint is dropped when play stops, the ball is near, far, too
    // slow or not interceptable.
    if (wm->role == WorkingMemory::GOALIE_ROLE &&
        (_tagQueued(ACT_GOALIE_INTERCEPT) || _tagQueued(SPRINT_END_TAG))) {
        if (!wm->playing || wm->ballNear || farBall ||
            (ballSpeedKnown && ballSpeed + BALL_SPEED_ERROR <= GOALIE_INTERCEPT_SPEED) ||
            (ball != nullptr && !wm->interceptable))
            _flushQueue();
    }

    StopSweepingChase();

    if (wm->role != WorkingMemory::GOALIE_ROLE &&
        (_tagQueued(ACT_INTERCEPT) || _tagQueued(SPRINT_END_TAG))) {
        const int ps = wm->playState;
        // Only PLAY_ON and the two play states 7 and 8 keep a field player's queued intercept; any
        // other state flushes it.
        if (ps != PLAY_ON && ps != 7 && ps != 8) {
            _flushQueue();
        } else if (wm->teamSolidPossession || wm->ballKickable ||
                   (ballSpeedKnown && wm->safeFromEnemy && wm->ballPassing) ||
                   (farBall && !wm->noTeamMatesSeen) ||
                   (ballSpeedKnown && ballSpeed <= FIELD_INTERCEPT_SPEED) ||
                   (ball != nullptr && !wm->interceptable)) {
            _flushQueue();
        }
    }

    // A lone sprint heading more than MAX_INTERCEPT_ERROR off the intercept direction is dropped.
    if (std::fabs(normaliseAngle(wm->interceptDir - wm->orientation)) > MAX_INTERCEPT_ERROR &&
        _tagQueued(SPRINT_END_TAG) && !_tagQueued(ACT_INTERCEPT) &&
        !_tagQueued(ACT_GOALIE_INTERCEPT))
        _flushQueue();

    if (wm->playState != PLAY_ON) {
        // SweepingChase is tried only when Chase returns -1.
        if (Chase() == -1)
            SweepingChase();
    }

    if (reactiveMode == MODE_CHASE && ball != nullptr && obstacle != nullptr) {
        chaseDir = ball->dir;
        // Perpendicular distance of the obstacle from the line to the ball: at distance 1.0 and 30
        // degrees off, 1.0 * sin 30 = 0.5, below 0.63, so the agent switches to avoiding.
        const double lateral =
            obstacle->dist * std::fabs(std::sin((obstacle->dir - ball->dir) * DEG2RAD));
        if (lateral < 0.63) {
            reactiveMode = MODE_AVOID;
            _flushQueue();
            if (!avoidWait)
                _avoidPlayer(*obstacle);
        }
    }

    // An offside check ends when chasing, when the ball is kickable or when toRelative is unknown,
    // and the normal view is restored.
    if (wm->offsideCheck && (reactiveMode == MODE_CHASE || wm->ballKickable ||
                             wm->toRelative == static_cast<float>(WorkingMemory::UNKNOWN))) {
        sock.sendMessage("(change_view normal high)");
        wm->offsideCheck = false;
        wm->offsideInertia = URGENT_OFFSIDE_INERTIA;
    }
    return 0;
}

// ------------------------------------------------------ opponent recognition

void HystereticAgent::checkEnemyId()
{
    PlayerIterator players(poolInUse);
    Player* opponent = nullptr;
    // Takes the first player with a team name other than ours; players with empty team names are
    // skipped.
    for (Player* p = players(); p != nullptr; p = players()) {
        if (p->team.length() > 0 && p->team != team) {
            opponent = p;
            break;
        }
    }
    if (opponent == nullptr)
        return;

    const int id = getEnemyId(opponent->team);
    // An unrecognised team sets enemyId to -2 and leaves the enemy parameters unchanged.
    if (id < 0) {
        enemyId = -2;
        return;
    }
    enemyId = id;
    setEnemyParam(id);
    std::cout << "eid: " << id << std::endl;
}

// ------------------------------------------------------------------ hearing

void HystereticAgent::ProcessAudio(String msg, int time, int sender, float dir, long unum)
{
    switch (sender) {
        case SENDER_REFEREE:
            _hearReferee(msg);
            break;
        case SENDER_TEAMMATE: {
            Tokenizer tok;
            tok.Input(msg);
            ProcessShortMessage(tok, unum, time);
            break;
        }
        case SENDER_OWN_PLAYER:
            if (params->coach) {
                // For own-player messages the dir argument carries the player number.
                const long number = truncateToInt(dir);
                Tokenizer tok;
                tok.Input(msg);
                ProcessShortStamina(tok, number, time);
            }
            break;
        case SENDER_COACH_LEFT:
        case SENDER_COACH_RIGHT:
            // Only the coach of our own side is heard.
            if ((sender == SENDER_COACH_LEFT && side == 'l') ||
                (sender == SENDER_COACH_RIGHT && side == 'r'))
                _hearCoach(msg);
            break;
        default:
            break;
    }
}

void HystereticAgent::_hearReferee(const String& text)
{
    // Kept so the rules below can react to a change of play mode, not to its repetition.
    const String previous = playMode;
    playMode = text;

    // Counts each entry into penalty setup once, however often it is announced.
    if (isWord(text, "penalty_setup_l", "penalty_setup_r") &&
        !isWord(previous, "penalty_setup_l", "penalty_setup_r"))
        wm->penaltySetups++;

    if (!params->coach && !isWord(previous, "penalty_onfield_l", "penalty_onfield_r") &&
        isWord(text, "penalty_onfield_l", "penalty_onfield_r")) {
        const char letter = text == "penalty_onfield_l" ? 'l' : 'r';
        const bool goalie = wm->role == WorkingMemory::GOALIE_ROLE;
        // A field player swaps when the letter is its own side, a goalie when it is not: side 'l'
        // hearing penalty_onfield_l as a field player becomes 'r'.
        if ((!goalie && side == letter) || (goalie && side != letter)) {
            side = side == 'l' ? 'r' : 'l';
            wm->side = side;
            wm->sidesSwapped = true;
        }
    }

    if (wm->role == WorkingMemory::GOALIE_ROLE) {
        const bool ownCatch = (text == "goalie_catch_ball_l" && side == 'l') ||
                              (text == "goalie_catch_ball_r" && side == 'r');
        const bool ownFreeKick =
            (text == "free_kick_l" && side == 'l') || (text == "free_kick_r" && side == 'r');
        // Any other play mode clears the catch flag, except our own free kick, which keeps it.
        if (ownCatch) {
            wm->ownGoalieCatch = true;
            sock.sendMessage("(change_view wide high)");
        } else if (!ownFreeKick) {
            wm->ownGoalieCatch = false;
        }
    }

    // time_over always ends the agent; half_time does only in debug runs.
    if (text == "time_over" || (text == "half_time" && params->debug))
        _leaveGame();

    // Leaving play_on broadcasts stamina and drops view synchronisation.
    if (previous == "play_on" && text != "play_on") {
        SayShortStamina();
        viewSynchronised = false;
    }
}

void HystereticAgent::_leaveGame()
{
    sock.sendMessage("(bye)");
    std::cout.flush();
    std::cerr.flush();
    // _Exit below runs no destructors or exit handlers, so output is flushed by hand first.
    std::fflush(nullptr);
    // The dispatch loop still runs: end at once rather than tear the agent
    // down under it.
    std::_Exit(0);
}

// The own coach: an optional leading number, then (freeform "<text>").
void HystereticAgent::_hearCoach(const String& text)
{
    Tokenizer tok;
    tok.Input(text);
    if (tok.Type() == Tokenizer::NUMBER)
        coachMessageNumber = truncateToInt(tok.GetFloat());
    // Moves to the token that must be the word freeform; anything else ends here.
    tok.Next();
    tok.Advance();
    tok.Next();
    if (tok.Type() != Tokenizer::WORD || tok.GetString() != "freeform")
        return;
    tok.Next();
    const String quoted = tok.GetString();
    const char* s = quoted.c_str();
    const std::size_t length = std::strlen(s);
    // The quotes must both be there, around at least one character.
    if (length < 3 || s[0] != '"' || s[length - 1] != '"')
        return;
    // Copies from after the opening quote through the closing quote, then overwrites that quote
    // with a null: for "hi" the copy is h, i, quote and becomes h, i, null.
    std::vector<char> inner(s + 1, s + length);
    inner.back() = '\0';
    ProcessCoachMessage(String(inner.data()));
}

void HystereticAgent::ProcessShortMessage(Tokenizer&, long, int) {}

void HystereticAgent::ProcessCoachMessage(String) {}

void HystereticAgent::ProcessOODL(Tokenizer&, long) {}

void HystereticAgent::ProcessShortStamina(Tokenizer& tok, long number, long time)
{
    ShortMessage message;
    // Text that is too short or not a stamina report is ignored.
    if (!message.read(tok.GetString()) || !message.isStaminaReport())
        return;
    // The 12-bit field at bit 7, as written by encodeStamina.
    const long stamina = static_cast<long>(message.getUnsigned(7, 12));

    std::cout << "stamina = " << stamina << "\n"
              << "Time = " << time << "\n"
              << "Num = " << number << "\n"
              << "Stamina = " << static_cast<double>(stamina) << "\n"
              << "playstate " << playMode.c_str() << std::endl;

    // No substitution once the cap is reached, for times 2600 to 3000, or during play_on.
    if (_substitutions >= MAX_SUBSTITUTIONS || (time >= 2600 && time <= 3000) ||
        playMode == "play_on")
        return;

    const int code = heteroType;
    // Splits heteroType into four decimal digits: 4213 gives 4, 2, 1, 3.
    const int d1 = static_cast<int>(std::floor(code * 0.001));
    const int d2 = static_cast<int>(std::floor((code - 1000 * d1) * 0.01));
    const int d3 = static_cast<int>(std::floor((code - 1000 * d1 - 100 * d2) * 0.1));
    const int d4 = code - 1000 * d1 - 100 * d2 - 10 * d3;
    std::cout << code << " " << d1 << " " << d2 << " " << d3 << " " << d4 << std::endl;
    std::cerr << code << " " << d1 << " " << d2 << " " << d3 << " " << d4 << std::endl;

    int type = 0;
    // Numbers 1 to 3 take the first digit, 4 to 6 the second, 7 to 9 the third, 10 the fourth; any
    // other number gets type 0.
    if (number <= 3)
        type = d1;
    else if (number <= 6)
        type = d2;
    else if (number <= 9)
        type = d3;
    else if (number == 10)
        type = d4;

    _sendChangePlayerType(number, type);
    // Counted per request sent, whether or not the change takes effect.
    _substitutions++;

    std::cout << time << ": substituting player " << number << " with stamina "
              << static_cast<double>(stamina) << " for type " << type << "\n"
              << std::endl;
    std::cerr << time << ": substituting player " << number << " with stamina "
              << static_cast<double>(stamina) << " for type " << type << "\n"
              << std::endl;
}

void HystereticAgent::SayShortStamina()
{
    const BodyInfo* body = wm->body;
    if (body == nullptr)
        return;
    const double stamina = body->stamina;
    // Reports when stamina is below the first threshold, recovery is under 0.85, or effort is
    // under 0.65 with stamina under 1200.
    if (stamina < 960.0000381469727 || recovery < 0.85 || (stamina < 1200 && body->effort < 0.65))
        SendShortAudioMessage(encodeStamina(truncateToInt(stamina)));
}

void HystereticAgent::SendShortAudioMessage(const String& text)
{
    String command("(say ");
    command += text;
    command += String(")");
    sock.sendMessage(command);
}

String HystereticAgent::encodeStamina(int stamina)
{
    ShortMessage message;
    // Layout: bit 0 set, kind as sign at bit 1 and magnitude in bits 2 to 6, stamina in bits 7 to
    // 18, so stamina above 4095 is sent as 4095.
    message.setBit(0, true);
    message.setSigned(1, 5, ShortMessage::STAMINA_REPORT);
    message.setUnsigned(7, 12, stamina);
    return message.text();
}

String HystereticAgent::encodeCoord(int receiver, int first, int second, int third, int fourth)
{
    ShortMessage message;
    // Layout: receiver in bits 7 to 10 (0 to 15), then four signed values with signs at 11, 25, 38
    // and 49; the last magnitude ends at bit 58, so the message needs at least 59 bits, which
    // setBit asserts.
    message.setBit(0, true);
    message.setSigned(1, 5, ShortMessage::COORD_MESSAGE);
    message.setUnsigned(7, 4, receiver);
    message.setSigned(11, 13, first);
    message.setSigned(25, 12, second);
    message.setSigned(38, 10, third);
    message.setSigned(49, 9, fourth);
    return message.text();
}
