// The online coach: its cycle, the back line and defender set, and the
// texts it says.
#include "taskorientedagent.h"

#include <cmath>
#include <cstdlib>

#include "adv2dgeom.h"
#include "refmsgs.h"
#include "utils.h"

namespace {

// Play states the coach tells apart besides play_on.
const int KICK_OFF_L = 1;
const int KICK_OFF_R = 2;
const int GOAL_L = 23;
const int GOAL_R = 24;

// Opponents this much less deep than the deepest one (the goalie aside)
// play no part in the back line, and the line keeps at most this many.
const double BACK_LINE_DEPTH = 10.0;
const int BACK_LINE_SIZE = 5;
// A defender needs more than this share of the highest back-line count;
// counts from this one on are never cut from the set.
const double DEFENDER_SHARE = 0.8;
const int UNCUT_COUNT = 1000;

// Nearest integer, ties to even. A value far outside every field (an
// unknown 10000 times 10, say) is held at a bound the fields saturate at
// anyway, so the conversion to int is always defined.
int roundCode(double value)
{
    const double BOUND = 1.0e6;
    if (std::isnan(value))
        return 0;
    if (value > BOUND)
        value = BOUND;
    if (value < -BOUND)
        value = -BOUND;
    return static_cast<int>(std::nearbyint(value));
}

double degrees(const eangle& direction)
{
    eangle copy = direction;
    copy.toDeg();
    return copy.value;
}

// Shirt number u as an index 0 to 10; -1 outside 1 to 11.
int shirtIndex(const Player* player)
{
    const int u = player->unum;
    return u >= 1 && u <= TaskOrientedAgent::SHIRTS ? u - 1 : -1;
}

bool anySet(const int flags[TaskOrientedAgent::SHIRTS])
{
    for (int u = 0; u < TaskOrientedAgent::SHIRTS; u++)
        if (flags[u] != 0)
            return true;
    return false;
}

long magnitude(int value)
{
    return std::labs(static_cast<long>(value));
}

}  // namespace

void TaskOrientedAgent::coachReason()
{
    CoachInput in{playMode, side, team, poolInUse, perceived.timeStamp};
    String said[MAX_SAYS_PER_CYCLE];
    const int count = coachCycle(in, coach, *wm, said);
    // A lost say is not retried: the next stoppage brings a fresh one.
    for (int i = 0; i < count; i++)
        sock.sendMessage(freeformSay(said[i]));
}

int TaskOrientedAgent::coachCycle(const CoachInput& in, CoachState& state, WorkingMemory& wm,
                                  String said[MAX_SAYS_PER_CYCLE])
{
    // Tested once per cycle, so a cycle that says two texts may end at one
    // above the limit.
    if (state.numSaid >= SAY_LIMIT)
        return 0;

    int count = 0;
    const EnvObjPool& pool = *in.pool;

    const int ps = WorkingMemory::determinePlayState(in.playMode);
    const bool changed = ps != state.prevPs;
    wm.playState = ps;
    wm.playStateChanged = changed;
    if (changed) {
        if (ps == GOAL_L || ps == GOAL_R) {
            const bool ours = (ps == GOAL_L && in.side == 'l') || (ps == GOAL_R && in.side == 'r');
            wm.goalDifference += ours ? 1 : -1;
        }
        state.prevPs = ps;
    }

    const double s = in.side == 'r' ? -1.0 : 1.0;
    const double o = in.side == 'r' ? 180.0 : 0.0;
    const int n = pool.playerCount;
    const bool kickOff = ps == KICK_OFF_L || ps == KICK_OFF_R;

    // The counts cover the back line since the last kick-off.
    if (kickOff && changed)
        for (int u = 0; u < SHIRTS; u++)
            state.freq[u] = 0;

    int backLine[SHIRTS] = {};
    if (ps == PLAY_ON || (kickOff && changed))
        coachBackLine(pool, in.side, in.team, backLine);

    if (ps == PLAY_ON)
        for (int u = 0; u < SHIRTS; u++)
            state.freq[u] += backLine[u];

    if (changed && ps != PLAY_ON && !kickOff && in.time != 0) {
        int set[SHIRTS];
        coachDefenderSet(state.freq, set);
        bool differs = false;
        for (int u = 0; u < SHIRTS; u++)
            differs = differs || set[u] != state.prevDefenders[u];
        if (differs) {
            for (int u = 0; u < SHIRTS; u++)
                state.prevDefenders[u] = set[u];
            if (anySet(set)) {
                said[count++] = defenderList(set);
                state.numSaid++;
            }
        }
    }

    if (changed && kickOff && anySet(backLine)) {
        said[count++] = defenderList(backLine);
        state.numSaid++;
    }

    if (n == FIELD_PLAYERS && in.playMode != String("play_on") && pool.ball != nullptr &&
        in.time > state.lastSaid) {
        const Ball* ball = pool.ball;
        evector ballPos(s * ball->dist, s * ball->dir);
        const int ballDist = roundCode(ballPos.dist() * 10);
        const int ballDir = roundCode(degrees(ballPos.dir()));

        // Own players first: on side 'r' the list's second half is ours.
        int records[FIELD_PLAYERS][RECORD_VALUES];
        for (int r = 0; r < FIELD_PLAYERS; r++) {
            int i = r;
            if (in.side == 'r')
                i = r < SHIRTS ? r + SHIRTS : r - SHIRTS;
            const Player* p = pool.getPlayer(i);
            evector pos(s * p->dist, s * p->dir);
            records[r][0] = roundCode(pos.dist() * 10);
            records[r][1] = roundCode(degrees(pos.dir()));
            records[r][2] = roundCode(s * p->distChg * 10);
            records[r][3] = roundCode(s * p->dirChg * 10);
            records[r][4] = roundCode(normaliseAngle(p->bodyDir - o) / 3);
        }

        said[count++] = encodeCoach(ballDist, ballDir, records);
        state.lastSaid = cyclesAfter(in.time, state.incr);
        state.incr = state.incr == SHORT_PAUSE ? LONG_PAUSE : SHORT_PAUSE;
        state.numSaid++;
    }

    return count;
}

void TaskOrientedAgent::coachBackLine(const EnvObjPool& pool, char side, const String& team,
                                      int backLine[SHIRTS])
{
    for (int u = 0; u < SHIRTS; u++)
        backLine[u] = 0;
    if (side != 'l' && side != 'r')
        return;

    const int n = pool.playerCount;
    int m = 0;
    for (int i = 0; i < n; i++)
        if (pool.getPlayer(i)->team == team)
            m++;
    const int q = n - m;
    if (q <= 0)
        return;

    // The global view lists the left team first.
    const int first = side == 'l' ? m : 0;
    const int last = side == 'l' ? n : q;
    const double s = side == 'r' ? -1.0 : 1.0;
    auto depth = [&](int i) { return s * pool.getPlayer(i)->dist; };
    auto shirt = [&](int i) { return shirtIndex(pool.getPlayer(i)); };

    for (int i = first; i < last; i++)
        if (shirt(i) >= 0)
            backLine[shirt(i)] = 1;

    int goalie = -1;
    double deepest = -1000.0;
    for (int i = first; i < last; i++) {
        if (depth(i) > deepest) {
            deepest = depth(i);
            goalie = i;
        }
    }
    if (goalie >= 0 && shirt(goalie) >= 0)
        backLine[shirt(goalie)] = 0;

    double lineDepth = -1000.0;
    for (int i = first; i < last; i++)
        if (i != goalie && depth(i) > lineDepth)
            lineDepth = depth(i);

    int k = q - 1;
    for (int i = first; i < last; i++) {
        if (i != goalie && depth(i) < lineDepth - BACK_LINE_DEPTH) {
            if (shirt(i) >= 0)
                backLine[shirt(i)] = 0;
            k--;
        }
    }

    while (k > BACK_LINE_SIZE) {
        int drop = -1;
        double least = 1000.0;
        for (int i = first; i < last; i++) {
            if (i == goalie || shirt(i) < 0 || backLine[shirt(i)] == 0)
                continue;
            if (depth(i) < least) {
                least = depth(i);
                drop = i;
            }
        }
        if (drop >= 0)
            backLine[shirt(drop)] = 0;
        k--;
    }
}

void TaskOrientedAgent::coachDefenderSet(const int freq[SHIRTS], int set[SHIRTS])
{
    int highest = 0;
    for (int u = 0; u < SHIRTS; u++)
        if (freq[u] > highest)
            highest = freq[u];

    int c = 0;
    for (int u = 0; u < SHIRTS; u++) {
        set[u] = freq[u] > DEFENDER_SHARE * highest ? 1 : 0;
        c += set[u];
    }

    while (c > BACK_LINE_SIZE) {
        int drop = -1;
        int least = UNCUT_COUNT;
        for (int u = 0; u < SHIRTS; u++) {
            if (set[u] != 0 && freq[u] < least) {
                least = freq[u];
                drop = u;
            }
        }
        if (drop >= 0)
            set[drop] = 0;
        c--;
    }
}

String TaskOrientedAgent::defenderList(const int set[SHIRTS])
{
    char text[SHIRTS + 3];
    int length = 0;
    text[length++] = '?';
    for (int u = 0; u < SHIRTS; u++)
        if (set[u] != 0)
            text[length++] = static_cast<char>('A' + u + 1);
    text[length++] = '?';
    text[length] = '\0';
    return String(text);
}

String TaskOrientedAgent::encodeCoach(int ballDist, int ballDir,
                                      const int records[FIELD_PLAYERS][RECORD_VALUES])
{
    ShortMessage frame(FIELD_STATE_CHARS);
    frame.setUnsigned(0, 10, magnitude(ballDist));
    frame.setSigned(10, 8, ballDir);
    for (int r = 0; r < FIELD_PLAYERS; r++) {
        const int at = 19 + 34 * r;
        const int* v = records[r];
        frame.setUnsigned(at, 10, magnitude(v[0]));
        frame.setSigned(at + 10, 8, v[1]);
        frame.setSigned(at + 19, 3, v[2]);
        frame.setSigned(at + 23, 3, v[3]);
        frame.setSigned(at + 27, 6, v[4]);
    }
    return frame.text();
}

String TaskOrientedAgent::freeformSay(const String& text)
{
    return String("(say (freeform \"") + text + String("\"))");
}
