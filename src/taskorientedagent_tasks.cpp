// The plan choice and the task predicates. A predicate answers its TaskId
// when its task applies now and -1 when it does not; a few tasks hold
// others off while they are current, and a few keep themselves going.
#include "taskorientedagent.h"

#include <cmath>
#include <cstdlib>

#include "parser.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// The own penalty area as the goalie's plans and tasks take it.
const double PENALTY_AREA_X = -36.0;
const double PENALTY_AREA_HALF_WIDTH = 20.16;

// With the alarm raised and the ball kickable, an opponent within the first
// radius deep in the own half, or within the second one anywhere short of
// the given depth, makes a field player clear.
const double DEEP_CLEARANCE_X = -33.0;
const double DEEP_CLEARANCE_RADIUS = 5.0;
const double CLEARANCE_X = 9.0;
const double CLEARANCE_RADIUS = 3.0;

// Play states after which everyone goes back to the start point:
// before_kick_off, half_time, time_extended, goal_l_, goal_r_.
const int RETURN_HOME_STATES[] = {0, 18, 20, 23, 24};

// The set plays a side takes: kick-off, kick-in, corner kick, free kick and
// indirect free kick, then its goal kick.
struct SidePlays {
    char side;
    int setPlays[5];
    int goalKick;
};
const SidePlays SET_PLAYS[] = {
    {'l', {1, 3, 5, 9, 11}, 7},
    {'r', {2, 4, 6, 10, 12}, 8},
};
// A field player takes its side's goal kick only with the ball beyond this.
const double FIELD_GOAL_KICK_X = -45.0;

// The goalie passes from within this distance of a free-kick point.
const double FREE_KICK_POINT_RADIUS = 2.5;
// The goalie intercepts a ball whose next place is farther than this.
const double GOALIE_INTERCEPT_REACH = 2.0;
// A coordination request keeps the zone task going for fewer cycles than
// this after it was heard.
const int COORD_REQUEST_CYCLES = 2;
// The opponent goalie's place counts for a shot while it is this fresh.
const int ENEMY_GOALIE_MAX_AGE = 9;

bool known(double value)
{
    return std::isfinite(value) && std::fabs(value) < WorkingMemory::UNKNOWN;
}

bool known(const Vector& v)
{
    return known(v.mag()) && known(v.head());
}

bool known(Point p)
{
    return known(p.x) && known(p.y);
}

// Inside the own penalty area; an unknown point is not.
bool inGoalieArea(Point p)
{
    return known(p) && p.x <= PENALTY_AREA_X && std::fabs(p.y) <= PENALTY_AREA_HALF_WIDTH;
}

// Known to lie outside the own penalty area.
bool outsideGoalieArea(Point p)
{
    return known(p) && !inGoalieArea(p);
}

template <int N>
bool listed(int value, const int (&list)[N])
{
    for (int entry : list)
        if (entry == value)
            return true;
    return false;
}

TaskList plan(const int* entries, int size)
{
    return TaskList{entries, size};
}

}  // namespace

TaskList TaskOrientedAgent::choosePlan() const
{
    if (params->formationPosition == GOALIE_POSITION) {
        if (wm->ballNear && inGoalieArea(wm->position))
            return plan(PM_goalie_catching, PM_goalie_catching_sz);
        if (wm->ballKickable)
            return plan(PM_goalie_handling, PM_goalie_handling_sz);
        return plan(PM_goalkeeping, PM_goalkeeping_sz);
    }

    if (!wm->ballKickable)
        return plan(PM_zonal, PM_zonal_sz);
    const double x = wm->position.x;
    if (ALARM != 0 && wm->playState == PLAY_ON && known(x)) {
        if ((x <= DEEP_CLEARANCE_X && wm->nearEnemy(DEEP_CLEARANCE_RADIUS)) ||
            (wm->nearEnemy(CLEARANCE_RADIUS) && x < CLEARANCE_X))
            return plan(PM_clearance, PM_clearance_sz);
    }
    return plan(PM_advance, PM_advance_sz);
}

bool TaskOrientedAgent::_currentIs(std::initializer_list<int> tasks) const
{
    for (int task : tasks)
        if (task == _currentTask)
            return true;
    return false;
}

double TaskOrientedAgent::_dribbleTurn() const
{
    if (!wm->ballSeen || wm->ball == nullptr || !known(wm->dribbleTarget) || !known(wm->ball->dir))
        return WorkingMemory::UNKNOWN;
    return normaliseAngle(wm->dribbleTarget.head() - wm->ball->dir);
}

// ------------------------------------------------------------ the predicates

int TaskOrientedAgent::ReturningHome()
{
    if (_currentIs({TASK_RETURNING_HOME}))
        return -1;
    if (wm->playStateChanged && listed(wm->playState, RETURN_HOME_STATES))
        return TASK_RETURNING_HOME;
    return -1;
}

int TaskOrientedAgent::CatchingBall()
{
    if (_currentIs({TASK_PASSING, TASK_TURNING, TASK_GOALIE_CLEARING}))
        return -1;
    return inGoalieArea(wm->position) ? TASK_CATCHING_BALL : -1;
}

int TaskOrientedAgent::GoalieIntercepting()
{
    const double speed = wm->ballVel.mag();
    const double next = wm->ballPath[0].mag();
    if (wm->playing && wm->ballSeen && known(speed) && speed > GOALIE_INTERCEPT_SPEED &&
        !wm->ballNear && known(next) && next > GOALIE_INTERCEPT_REACH)
        return TASK_GOALIE_INTERCEPTING;
    return -1;
}

int TaskOrientedAgent::Intercepting()
{
    if (_currentIs({TASK_DRIBBLING_FORWARD, TASK_SHARP_DRIBBLING}))
        return -1;
    if (!wm->playing || !wm->ballSeen || !known(wm->ballVel.mag()))
        return -1;
    // A pass running past, safe from opponents, is left alone once it is
    // known to come within kicking reach by itself.
    const double next = wm->ballNext.mag();
    if (wm->safeFromEnemy && wm->ballPassing && known(next) &&
        next <= (wm->passingBallKickable ? 1.0 : 0.0))
        return -1;
    return reactiveMode != MODE_AVOID ? TASK_INTERCEPTING : -1;
}

int TaskOrientedAgent::GoalieClearing()
{
    if (_currentIs({TASK_PASSING, TASK_TURNING, TASK_CATCHING_BALL}))
        return -1;
    return wm->playing && wm->goalieHoldCount == 0 ? TASK_GOALIE_CLEARING : -1;
}

int TaskOrientedAgent::GoaliePlayingZone()
{
    if (_currentIs({TASK_PASSING, TASK_TURNING, TASK_CATCHING_BALL, TASK_GOALIE_CLEARING,
                    TASK_GOALIE_PLAYING_ZONE, TASK_RETURNING_HOME, TASK_GOALIE_INTERCEPTING}))
        return -1;
    return TASK_GOALIE_PLAYING_ZONE;
}

int TaskOrientedAgent::PlayingZone()
{
    if (_currentIs({TASK_SHOOTING, TASK_DRIBBLING_FORWARD, TASK_PASSING, TASK_TURNING,
                    TASK_SHARP_DRIBBLING, TASK_CLEARING, TASK_RETURNING_HOME, TASK_INTERCEPTING,
                    TASK_FREE_KICK_TAKING}))
        return -1;
    if (_currentIs({TASK_PLAYING_ZONE})) {
        // The zone task goes on only to answer a fresh coordination request.
        const BodyInfo* body = wm->body;
        if (wm->coordReceiveX == static_cast<float>(WorkingMemory::UNKNOWN) || body == nullptr ||
            std::llabs(static_cast<long long>(body->time) - wm->coordTime) >= COORD_REQUEST_CYCLES)
            return -1;
    }
    return TASK_PLAYING_ZONE;
}

int TaskOrientedAgent::Shooting()
{
    const double x = wm->position.x;
    if (_currentIs({TASK_FREE_KICK_TAKING}) || !wm->playing || !known(x) || x <= 0)
        return -1;

    const double d = wm->goalDist;
    const double s = wm->shootingDist;
    const bool enemyGoalInView = wm->goalSeen && wm->goal != nullptr && wm->goal->side != side;
    const bool enemyGoalieFresh =
        known(wm->enemyGoaliePos.mag()) && wm->enemyGoalieAge <= ENEMY_GOALIE_MAX_AGE;

    bool shoot = (enemyGoalInView && d <= 2 * s) || (d <= 1.5 * s && enemyGoalieFresh) || d <= s;
    // Once started, a shot is kept at, also after a plan that ran out.
    if (!shoot)
        shoot =
            _currentIs({TASK_SHOOTING}) || (_currentTask == NO_TASK && reactiveMode == MODE_NONE &&
                                            _previousTask == TASK_SHOOTING && d <= 2 * s);
    // Late in a half, a shot from as many metres out as cycles remain. An
    // unknown distance is no reason to shoot.
    if (!shoot && known(d)) {
        const long long t = perceived.timeStamp;
        const long long h = HALF_TIME;
        const long long metres = truncateToInt(d);
        shoot = (t < h && t > h - metres) || (t >= h && t < 2 * h && t > 2 * h - metres);
    }
    if (!shoot)
        return -1;
    wm->shotVector = wm->findShot(-1.0);
    return TASK_SHOOTING;
}

int TaskOrientedAgent::DribblingForward()
{
    if (_currentIs({TASK_SHOOTING, TASK_DRIBBLING_FORWARD, TASK_PASSING, TASK_FREE_KICK_TAKING}) ||
        wm->playState != PLAY_ON || !wm->dribbleTargetVisible)
        return -1;
    // A tired player dribbles only within reach of a shot.
    const BodyInfo* body = wm->body;
    if (body != nullptr && body->stamina <= 1300 - STAMINA_INC_MAX &&
        !(wm->goalDist < EXHAUSTIVE_ATTEMPT + wm->shootingDist))
        return -1;
    const double turn = _dribbleTurn();
    return known(turn) && std::fabs(turn) <= 90 ? TASK_DRIBBLING_FORWARD : -1;
}

int TaskOrientedAgent::Passing()
{
    if (_currentIs(
            {TASK_SHOOTING, TASK_DRIBBLING_FORWARD, TASK_CATCHING_BALL, TASK_FREE_KICK_TAKING}) ||
        !wm->playing)
        return -1;
    if (wm->role != WorkingMemory::GOALIE_ROLE)
        return TASK_PASSING;
    // The goalie passes when it or the ball is out of its area, or from a
    // free-kick point.
    bool atFreeKickPoint = false;
    for (const Point& p : wm->freeKickPoints)
        atFreeKickPoint =
            atFreeKickPoint ||
            (known(wm->position) &&
             std::hypot(wm->position.x - p.x, wm->position.y - p.y) <= FREE_KICK_POINT_RADIUS);
    if (atFreeKickPoint || outsideGoalieArea(wm->position) || outsideGoalieArea(wm->ballPos))
        return TASK_PASSING;
    return -1;
}

int TaskOrientedAgent::Turning()
{
    if (_currentIs({TASK_SHOOTING, TASK_DRIBBLING_FORWARD, TASK_PASSING, TASK_FREE_KICK_TAKING}) ||
        !wm->playing)
        return -1;
    const double turn = _dribbleTurn();
    return known(turn) && std::fabs(turn) > 90 ? TASK_TURNING : -1;
}

int TaskOrientedAgent::SharpDribbling()
{
    if (_currentIs({TASK_SHOOTING, TASK_DRIBBLING_FORWARD, TASK_PASSING, TASK_TURNING,
                    TASK_SHARP_DRIBBLING, TASK_FREE_KICK_TAKING}))
        return -1;
    return wm->playState == PLAY_ON ? TASK_SHARP_DRIBBLING : -1;
}

int TaskOrientedAgent::Clearing()
{
    if (_currentIs({TASK_SHOOTING, TASK_DRIBBLING_FORWARD, TASK_PASSING, TASK_TURNING,
                    TASK_SHARP_DRIBBLING, TASK_CLEARING, TASK_FREE_KICK_TAKING}) ||
        !wm->playing)
        return -1;
    const bool enemyGoalInView = wm->goalSeen && wm->goal != nullptr && wm->goal->side != side;
    return ALARM != 0 || enemyGoalInView ? TASK_CLEARING : -1;
}

int TaskOrientedAgent::FreeKickTaking()
{
    if (_currentIs({TASK_SHOOTING, TASK_DRIBBLING_FORWARD, TASK_PASSING, TASK_TURNING,
                    TASK_SHARP_DRIBBLING, TASK_CLEARING, TASK_FREE_KICK_TAKING}))
        return -1;
    for (const SidePlays& plays : SET_PLAYS) {
        if (plays.side != side)
            continue;
        if (listed(wm->playState, plays.setPlays))
            return TASK_FREE_KICK_TAKING;
        // The goalie takes its goal kicks; a field player only one whose
        // ball lies outside the goal area.
        if (wm->playState == plays.goalKick &&
            (wm->role == WorkingMemory::GOALIE_ROLE ||
             (known(wm->ballPos.x) && wm->ballPos.x > FIELD_GOAL_KICK_X)))
            return TASK_FREE_KICK_TAKING;
    }
    return -1;
}

int TaskOrientedAgent::GoaliePlayingBall()
{
    if (_currentIs({TASK_GOALIE_PLAYING_BALL}))
        return -1;
    return wm->ballKickable && wm->playing ? TASK_GOALIE_PLAYING_BALL : -1;
}
