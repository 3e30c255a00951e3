// Dribbling and turning actions: the player keeps the ball, runs with it
// toward the dribble target or round what blocks the way, twists it aside,
// turns with it or heels it back.
//
// Nothing here kicks or turns toward a direction that is not known: an
// unknown dribble target, alternative, orientation or clearance direction
// makes the action step aside (answer -1) instead.

#include <cmath>

#include "hystereticagent.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// The ball's acceleration per unit of kick power, as the server's
// single-precision number.
const double KICK_RATE = 0.027f;

bool narrowView(const WorkingMemory& wm)
{
    return wm.body != nullptr && wm.body->viewWidth == 0;
}

// What a target dribble asks of the situation before it applies.
enum class Gate {
    NONE,
    MEDIUM,  // a view wider than narrow, no lone opponent ahead
    LONG,    // open play in the opponent half, a far target nearly ahead
};

// When a target dribble bends its direction round the nearest opponent in
// front of it, and what counts as pressure that makes the dribble longer.
enum class Deflection {
    ALWAYS,        // pressed: an opponent in the cone ahead
    WHEN_PRESSED,  // pressed: an opponent close in any direction
    NEVER,         // never pressed
};

struct TargetDribble {
    int id;
    bool around;  // toward a free alternative instead of the target
    Gate gate;
    float reach;  // how far ahead a player blocks the way
    Deflection deflection;
    double coneReach;      // how near a pressing opponent is, own x > 0
    double coneReachBack;  // the same in the own half
    int cycles;
    int pressedCycles;  // pressed with own x below 36
};

const TargetDribble TARGET_DRIBBLES[] = {
    {ACT_CLOSE_DRIBBLE, false, Gate::NONE, 10, Deflection::ALWAYS, 2.5, 2.5, 4, 6},
    {ACT_CLOSE_DRIBBLE_AROUND, true, Gate::NONE, 10, Deflection::ALWAYS, 2.5, 2.5, 4, 6},
    {ACT_MED_DRIBBLE, false, Gate::MEDIUM, 15, Deflection::WHEN_PRESSED, 2.5, 1.0, 6, 8},
    {ACT_MED_DRIBBLE_AROUND, true, Gate::MEDIUM, 15, Deflection::WHEN_PRESSED, 2.5, 1.0, 6, 8},
    {ACT_LONG_DRIBBLE, false, Gate::LONG, 25, Deflection::NEVER, 0, 0, 9, 9},
    {ACT_LONG_DRIBBLE_AROUND, true, Gate::LONG, 25, Deflection::NEVER, 0, 0, 9, 9},
};

const TargetDribble* targetDribbleRow(int id)
{
    for (const TargetDribble& row : TARGET_DRIBBLES) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Direction d bent to the nearer edge of the cone that keeps the ball clear
// of opponent e: a circle round e of a radius that shrinks with its
// distance. An opponent nearer than the radius leaves no finite cone and d
// as it is; so does one without a direction (its cone folds to nothing).
double deflected(double d, const Player& e)
{
    const double x = e.dist;
    if (!(x > 0))
        return d;
    const double r = x >= 3.085 ? 3.085 : (x >= 2.085 ? 2.085 : 1.085);
    const double a = std::asin(r / x) * RAD2DEG;
    double lo = 0;
    double hi = 0;
    if (std::isfinite(a) && std::fabs(a) < 360) {
        lo = normaliseAngle(e.dir - a);
        hi = normaliseAngle(e.dir + a);
    }
    // A cone whose low edge lies above its high edge wraps through 180.
    const bool inside = lo <= hi ? (d > lo && d < hi) : (d > lo || d < hi);
    if (!inside)
        return d;
    return std::fabs(normaliseAngle(lo - d)) <= std::fabs(normaliseAngle(hi - d)) ? lo : hi;
}

}  // namespace

// ------------------------------------------------------- the target dribbles

int HystereticAgent::CloseDribble()
{
    return _targetDribble(ACT_CLOSE_DRIBBLE);
}

int HystereticAgent::CloseDribbleAround()
{
    return _targetDribble(ACT_CLOSE_DRIBBLE_AROUND);
}

int HystereticAgent::MedDribble()
{
    return _targetDribble(ACT_MED_DRIBBLE);
}

int HystereticAgent::MedDribbleAround()
{
    return _targetDribble(ACT_MED_DRIBBLE_AROUND);
}

int HystereticAgent::LongDribble()
{
    return _targetDribble(ACT_LONG_DRIBBLE);
}

int HystereticAgent::LongDribbleAround()
{
    return _targetDribble(ACT_LONG_DRIBBLE_AROUND);
}

int HystereticAgent::_targetDribble(int id)
{
    const TargetDribble* row = targetDribbleRow(id);
    if (row == nullptr || _anyTagQueued({id, ACT_CONTROL}))
        return -1;
    const Vector& target = wm->dribbleTarget;
    if (!isKnown(target) || !isKnown(wm->position))
        return -1;
    const double d0 = target.head();
    const double x = wm->position.x;
    const float reach = row->reach;
    const double rc = x > 0 ? row->coneReach : row->coneReachBack;

    bool pressed = false;
    switch (row->gate) {
        case Gate::NONE:
            break;
        case Gate::MEDIUM:
            if (narrowView(*wm))
                return -1;
            pressed = wm->nearEnemyObstacle(d0, 180, rc);
            if (wm->nearEnemyObstacle(d0, 30, 60, 10) && !pressed)
                return -1;
            break;
        case Gate::LONG:
            if (wm->penaltySetups > 0 || !(x > 0) || narrowView(*wm) ||
                wm->nearEnemyObstacle(d0, 45, 90, 20) || !(std::fabs(d0) < 30) ||
                !(wm->goalDist > 20) || !(target.mag() > 15))
                return -1;
            break;
    }

    // An alternative that is not known is neither free nor taken.
    const double alternatives[2] = {wm->dribbleLimitLeft, wm->dribbleLimitRight};
    auto clear = [&](double a) { return isKnown(a) && !wm->nearObstacle(a, 25, reach); };
    auto clearOfEnemies = [&](double a) {
        return isKnown(a) && !wm->nearEnemyObstacle(a, 25, reach);
    };

    double d = d0;
    if (!row->around) {
        // A blocked way is left to the around member while an alternative
        // is free; only team-mates in the way and everywhere: on we go.
        if (wm->nearObstacle(d0, 30, 60, reach) &&
            (wm->nearEnemyObstacle(d0, 30, 60, reach) || clear(alternatives[0]) ||
             clear(alternatives[1])))
            return -1;
    } else if (clear(alternatives[0])) {
        d = alternatives[0];
    } else if (clear(alternatives[1])) {
        d = alternatives[1];
    } else if (clearOfEnemies(alternatives[0])) {
        d = alternatives[0];
    } else if (clearOfEnemies(alternatives[1])) {
        d = alternatives[1];
    } else {
        return -1;
    }

    bool deflect = false;
    if (row->deflection == Deflection::ALWAYS) {
        deflect = true;
    } else if (row->deflection == Deflection::WHEN_PRESSED) {
        deflect = pressed;
    }
    if (deflect) {
        const Player* e = wm->nearestConeEnemyPlayer(90, rc, d);
        if (row->deflection == Deflection::ALWAYS)
            pressed = e != nullptr;
        if (e != nullptr)
            d = deflected(d, *e);
    }

    const int cycles = pressed && x < 36 ? row->pressedCycles : row->cycles;
    if (dribble(d, cycles, id) == -1)
        return -1;
    _neckReset();
    _wideView();
    return id;
}

// --------------------------------------------------------- the other dribbles

int HystereticAgent::OpenDribble()
{
    if (wm->penaltySetups > 0 || _anyTagQueued({ACT_OPEN_DRIBBLE, ACT_CONTROL}) ||
        wm->role == WorkingMemory::GOALIE_ROLE || wm->playState != PLAY_ON)
        return -1;
    const Vector& target = wm->dribbleTarget;
    if (!isKnown(target) || !isKnown(wm->position) || !(wm->position.x > 0) || narrowView(*wm))
        return -1;
    const double d0 = target.head();
    if (wm->nearObstacle(d0, 45, 90, 15) || !wm->dribbleTargetVisible)
        return -1;

    const bool nearGoal = wm->goalDist < 24;
    int cycles = nearGoal ? 6 : 9;
    if (wm->nearObstacle(d0, 45, 90, 18)) {
        if (!nearGoal)
            return -1;
        cycles = 5;
    }
    if (dribble(d0, cycles, ACT_OPEN_DRIBBLE) == -1)
        return -1;
    _neckReset();
    return ACT_OPEN_DRIBBLE;
}

int HystereticAgent::SideDribble()
{
    if (_anyTagQueued({ACT_SIDE_DRIBBLE, ACT_CONTROL}))
        return -1;
    const Vector& target = wm->dribbleTarget;
    if (!isKnown(target) || wm->dribbleTargetVisible || !isKnown(wm->position))
        return -1;
    const double d0 = target.head();
    const double y = std::fabs(wm->position.y);
    if (!(std::fabs(d0) < 90) || !(wm->position.x < 36))
        return -1;

    // Up the field, unless the touch line leaves no room beside the ball.
    const double dir = y > 34 - KICKABLE_AREA ? d0 : wm->toRelative;
    if (!isKnown(dir))
        return -1;
    if (dribble(dir, y < 24 ? 3 : 6, ACT_SIDE_DRIBBLE) == -1)
        return -1;
    _neckReset();
    return ACT_SIDE_DRIBBLE;
}

int HystereticAgent::TwistDribble()
{
    if (_anyTagQueued({ACT_TWIST_DRIBBLE, ACT_CONTROL, ACT_SIDE_DRIBBLE}))
        return -1;
    const Vector& target = wm->dribbleTarget;
    if (!isKnown(target) || wm->dribbleTargetVisible || !isKnown(wm->position))
        return -1;
    const double d0 = target.head();
    if (!(std::fabs(d0) < 90) || !(wm->position.x >= 36 || wm->goalDist <= wm->shootingDist))
        return -1;
    if (!isKnown(wm->ballRel))
        return -1;

    Vector kick(TWIST_DRIBBLE_SPEED, d0);
    Vector next = wm->ballRel;
    next += kick;
    // The ball would touch the player: place it clear, up the field.
    if (static_cast<float>(next.mag()) < 0.385f) {
        if (!isKnown(wm->toRelative))
            return -1;
        kick = Vector(TWIST_CLEARANCE, wm->toRelative);
        kick -= wm->ballRel;
    }
    if (resultantKick(kick, ACT_TWIST_DRIBBLE) == -1)
        return -1;
    _neckToward(d0);
    _wideView();
    return ACT_TWIST_DRIBBLE;
}

// ---------------------------------------------------------- turning the ball

int HystereticAgent::TurnBall()
{
    if (_anyTagQueued({ACT_CONTROL, ACT_CATCH_BALL}))
        return -1;
    const Vector& target = wm->dribbleTarget;
    if (!isKnown(target))
        return -1;
    const double d0 = target.head();
    const bool near = wm->nearEnemy(ALARM != 0 ? 3.0f : 2.0f);

    if (!wm->dribbleTargetVisible && isKnown(wm->ballNext) && wm->ballNext.mag() < 0.5 && !near) {
        // Turn with the ball: the body turns now, and a kick aimed for the
        // body's new frame keeps the ball beside it.
        _flushQueue();
        const float turned = Moving_Turn(static_cast<float>(d0), 0);
        const double r = normaliseAngle(d0 - turned);

        // The ball's motion two cycles on; a ball whose motion is not known
        // counts as one at rest.
        Vector velocity;
        if (!_ballMotionInBody(velocity))
            velocity = Vector();
        velocity *= WorkingMemory::BALL_DECAY;
        Vector kick;
        Vector result;
        wm->resultant(velocity, Vector(), kick, result);
        kick /= KICK_RATE;

        Vector ball = wm->ballNext;
        ball.rotate(-r);
        kick.rotate(-r);
        Pred_Accurate_Kick(ball, kick, ACT_TURN_BALL);
        _neckToward(-r);
        return ACT_TURN_BALL;
    }

    // Place the ball just ahead toward the target, or at least at the feet.
    if (!isKnown(wm->ballRel))
        return -1;
    Vector kick(0.485f, d0);
    kick -= wm->ballRel;
    if (resultantKick(kick, ACT_TURN_BALL) == -1) {
        kick = wm->ballRel;
        kick.rotate(180);
        if (resultantKick(kick, ACT_TURN_BALL) == -1)
            return -1;
    }
    _neckToward(d0);
    return ACT_TURN_BALL;
}

int HystereticAgent::BackHeel()
{
    if (_anyTagQueued(
            {ACT_BACK_HEEL, ACT_CONTROL, ACT_CATCH_BALL, ACT_SIDE_DRIBBLE, ACT_TWIST_DRIBBLE}))
        return -1;
    const Vector& target = wm->dribbleTarget;
    const Ball* ball = wm->ball;
    if (!isKnown(target) || ball == nullptr || !isKnown(ball->dir) || !isKnown(wm->ballVel))
        return -1;
    const double d0 = target.head();
    // The target lies behind, on the ball's side.
    if (std::fabs(normaliseAngle(d0 - ball->dir)) > 90 || std::fabs(d0) < 90)
        return -1;

    _flushQueue();
    if (wm->nearEnemy(5.17f) && wm->ballInOwnHalf) {
        if (maxKick(d0, ACT_BACK_HEEL) == -1)
            return -1;
        _neckToward(d0);
    } else if (wm->ballVel.mag() > CONTROL_SPEED) {
        Vector residual;
        if (partialControlKick(residual, ACT_BACK_HEEL) == -1)
            return -1;
        _neckToward(d0);
    } else {
        if (!isKnown(wm->clearDir))
            return -1;
        const double turn = _movingTurn(wm->dec_speed(), wm->clearDir);
        _queueBack(formatCommand("(turn %.2f)", turn), ACT_BACK_HEEL);
        const double neck = normaliseAngle(d0 - turn - neckAngle());
        if (std::fabs(neck) > 0.1)
            pendingNeckCmd = formatCommand("(turn_neck %.2f)", neck);
    }
    return ACT_BACK_HEEL;
}
