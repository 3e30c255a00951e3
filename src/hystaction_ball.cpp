// Ball-handling actions: tackles, shot, control, passes and the clearance.
//
// Each answers its ActionId after replacing the main queue with its plan, or
// -1 when it does not apply; a refusal leaves the queue as it was, except
// where Control and Clear have emptied it first. The kicks come from the
// kick skills.

#include <cmath>

#include "hystereticagent.h"
#include "parser.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

const double BALL_DECAY = 0.94f;
const double KICK_RATE = 0.027f;
const double BALL_SPEED_MAX = 2.7f;
const double GOAL_POST_Y = 7.01f;

// A tackle plays the ball at most this fast along the body.
const double TACKLE_SPEED = BALL_SPEED_MAX;
// Miss terms below which a tackle is tried.
const double TACKLE_MISS = 0.34;
const double TACKLE_SHOT_MISS_FAST = 0.99;
const double TACKLE_SHOT_MISS_SLOW = 0.5;
const double TACKLE_SHOT_FAST_BALL = 1.6;
// Above this distance to the goal a tackle passes, at or below it shoots.
const double TACKLE_SHOT_RANGE = 24;
const int TACKLE_SHOT_RATING = -7;

// A tackle toward the own goal, between its posts widened to 12 m, is only
// made from far away, and softly.
const double OWN_GOAL_X = -52.5;
const double OWN_GOAL_WIDE_Y = 12;
const double OWN_GOAL_SAFE_DISTANCE = 36;
const double TACKLE_TOWARD_OWN_GOAL_POWER = 35;

// The own penalty area as the goalie's clearance test bounds it.
const double PENALTY_AREA_X = -36;
const double PENALTY_AREA_Y = 20.16;

// Own x at which a clearance point beyond this x is worth aiming at.
const double POINT_KICK_MIN_X = 26.25;

const int THROUGH_PASS_YIELDS_TO[] = {ACT_THROUGH_PASS, ACT_CONTROL, ACT_PASS, ACT_CATCH_BALL};

// Direction of a field point seen from another.
double directionFrom(Point from, double x, double y)
{
    Vector v;
    v.set_xy(x - from.x, y - from.y);
    return v.head();
}

double distanceFrom(Point from, double x, double y)
{
    return std::hypot(x - from.x, y - from.y);
}

Point pointOf(const Vector& v)
{
    return Point{static_cast<float>(v.x_val()), static_cast<float>(v.y_val())};
}

bool insideOwnArea(Point p)
{
    return p.x <= PENALTY_AREA_X && std::fabs(p.y) <= PENALTY_AREA_Y;
}

}  // namespace

bool HystereticAgent::_anyTagQueued(const int* tags, int count)
{
    for (int i = 0; i < count; i++) {
        if (_tagQueued(tags[i]))
            return true;
    }
    return false;
}

bool HystereticAgent::_outsideView(double dir) const
{
    return normaliseAngle(dir - wm->viewLeft) < 0 || normaliseAngle(dir - wm->viewRight) > 0;
}

bool HystereticAgent::_tackleBallMotion(Vector& field, Vector& body) const
{
    if (!isKnown(wm->ballVel) || !isKnown(wm->orientation))
        return false;
    field = Vector(TACKLE_SPEED, wm->orientation);
    field += wm->ballVel;
    if (field.mag() > TACKLE_SPEED)
        field.set_mag(TACKLE_SPEED);
    body = field;
    body.rotate(-wm->orientation);
    return true;
}

int HystereticAgent::_tackle(double power, int tag)
{
    _replaceQueue(formatCommand("(tackle %.2f)", power), tag);
    _neckReset();
    return tag;
}

// ------------------------------------------------------------------- tackles

int HystereticAgent::Tackle()
{
    if (wm->penaltySetups > 0)
        return -1;
    if (!(wm->position.x <= (DEFENCE ? 20 : 0)))
        return -1;
    if (!_tackleReach() || !isKnown(wm->orientation))
        return -1;

    double power = 100;
    if (std::fabs(wm->orientation) > 90) {
        const double left = directionFrom(wm->position, OWN_GOAL_X, OWN_GOAL_WIDE_Y);
        const double right = directionFrom(wm->position, OWN_GOAL_X, -OWN_GOAL_WIDE_Y);
        if (normaliseAngle(wm->orientation - left) > 0 &&
            normaliseAngle(wm->orientation - right) < 0) {
            if (distanceFrom(wm->position, OWN_GOAL_X, OWN_GOAL_WIDE_Y) < OWN_GOAL_SAFE_DISTANCE ||
                distanceFrom(wm->position, OWN_GOAL_X, -OWN_GOAL_WIDE_Y) < OWN_GOAL_SAFE_DISTANCE)
                return -1;
            power = TACKLE_TOWARD_OWN_GOAL_POWER;
        }
    }

    if (_tagQueued(ACT_TACKLE) || wm->playState != PLAY_ON || !(_tackleMissTerm() < TACKLE_MISS))
        return -1;
    if (!wm->enemyKickable(wm->ballRel.mag() + 0.3))
        return -1;
    return _tackle(power, ACT_TACKLE);
}

int HystereticAgent::TacklePass()
{
    if (wm->penaltySetups > 0 || wm->playState != PLAY_ON || !isKnown(wm->position) ||
        !(wm->position.x >= 0) || !(wm->goalDist > TACKLE_SHOT_RANGE) || !_tackleReach())
        return -1;
    Vector field;
    Vector body;
    if (!_tackleBallMotion(field, body))
        return -1;
    if (!(field.head() >= wm->passLimitLeft && field.head() <= wm->passLimitRight))
        return -1;
    Vector reception(WorkingMemory::UNKNOWN, 0);
    int receiver = -1;
    if (!(wm->ratePassTackle(body, reception, receiver, -1.0) > wm->passTolerance))
        return -1;
    if (_tagQueued(ACT_TACKLE_PASS) || !(_tackleMissTerm() < TACKLE_MISS))
        return -1;
    _tackle(100, ACT_TACKLE_PASS);
    _sayCoordination(receiver, pointOf(reception), field.head());
    return ACT_TACKLE_PASS;
}

int HystereticAgent::TackleShoot()
{
    if (wm->playState != PLAY_ON || !isKnown(wm->position) ||
        !(wm->goalDist <= TACKLE_SHOT_RANGE) || !_tackleReach() ||
        !(std::fabs(wm->orientation) <= 90))
        return -1;
    Vector field;
    Vector body;
    if (!_tackleBallMotion(field, body))
        return -1;
    const double post = GOAL_POST_Y - EDGE;
    if (!(directionFrom(wm->position, 52.5, -post) <= field.head() &&
          field.head() <= directionFrom(wm->position, 52.5, post)))
        return -1;
    if (!(wm->rateTackle(body) > TACKLE_SHOT_RATING) || _tagQueued(ACT_TACKLE_SHOOT))
        return -1;
    const double miss = _tackleMissTerm();
    const double speed = wm->ballVel.mag();
    if (!(speed > TACKLE_SHOT_FAST_BALL ? miss < TACKLE_SHOT_MISS_FAST
                                        : miss < TACKLE_SHOT_MISS_SLOW))
        return -1;
    return _tackle(100, ACT_TACKLE_SHOOT);
}

// ---------------------------------------------------------------------- shot

int HystereticAgent::Shoot()
{
    if (_tagQueued(ACT_SHOOT) && !(isKnown(wm->ballVel) && wm->ballVel.mag() < BALL_SPEED_ERROR))
        return -1;
    if (!isKnown(wm->shotVector) || !(wm->shotRating > -truncateToInt(GOALIE_CATCH_CONFIDENCE)))
        return -1;
    const double dir = wm->shotVector.head();
    if (compoundKick(dir, ACT_SHOOT) != ACT_SHOOT)
        return -1;
    _neckToward(dir);
    return ACT_SHOOT;
}

// ------------------------------------------------------------------- control

int HystereticAgent::Control()
{
    if (_anyTagQueued(BALL_AT_FEET_PLANS, BALL_AT_FEET_PLAN_COUNT))
        return -1;
    // A ball kickable the cycle before is under control already.
    if (isKnown(wm->prevBallRel) && wm->prevBallRel.mag() <= KICKABLE_AREA)
        return -1;
    if (wm->playState != PLAY_ON)
        return -1;
    _flushQueue();

    if (!isKnown(wm->ballVel) || wm->ballVel.mag() < CONTROL_SPEED) {
        // Without its motion the ball is played on toward the opponent goal.
        if (!isKnown(wm->ballVel) && isKnown(wm->toRelative))
            Accurate_Kick(100, wm->toRelative, ACT_CONTROL);
        return ACT_CONTROL;
    }

    Vector residual;
    if (partialControlKick(residual, ACT_CONTROL) == -1)
        return -1;
    double neck = 0;
    if (residual.mag() != 0 && isKnown(wm->ballRel)) {
        Vector next = wm->ballRel;
        next += residual;
        neck = next.head();
    }
    if (neck > 90)
        neck = 90;
    if (neck < -90)
        neck = -90;
    _neckToward(neck);
    return ACT_CONTROL;
}

// -------------------------------------------------------------------- passes

int HystereticAgent::Pass()
{
    // Nothing stores a pass in passVector and the update rules mark it
    // unknown every cycle, so there is never a pass to play.
    return -1;
}

int HystereticAgent::ThroughPass()
{
    if (wm->penaltySetups > 0 ||
        _anyTagQueued(THROUGH_PASS_YIELDS_TO,
                      sizeof THROUGH_PASS_YIELDS_TO / sizeof *THROUGH_PASS_YIELDS_TO))
        return -1;

    // A set play of this side in the opponent half takes a weaker pass and a
    // finer search, for this evaluation only.
    const int tolerance = wm->passTolerance;
    const int steps = wm->clearSteps;
    wm->clearRating = WorkingMemory::NO_RATING;
    if (wm->playing && wm->playState != PLAY_ON && isKnown(wm->position.x) && wm->position.x > 0) {
        wm->passTolerance = tolerance - 10;
        wm->clearSteps = 60;
    }
    const int result = _throughPass();
    wm->passTolerance = tolerance;
    wm->clearSteps = steps;
    return result;
}

int HystereticAgent::_throughPass()
{
    wm->clearVector = wm->clear_vector(wm->clearRating, wm->passLimitLeft, wm->passLimitRight);
    if (!(wm->clearRating > wm->passTolerance) || !isKnown(wm->clearVector))
        return -1;
    const double dir = wm->clearVector.head();

    if (!wm->nearEnemy(static_cast<float>(PASS_STOP)) && _outsideView(dir) && wm->ballKickable &&
        isKnown(wm->ballVel))
        return _stopAndTurn(dir, ACT_THROUGH_PASS);

    if (resultantKick(wm->clearVector, ACT_THROUGH_PASS) != ACT_THROUGH_PASS) {
        const int fallBack = wm->role == WorkingMemory::GOALIE_ROLE
                                 ? compoundKick(dir, ACT_THROUGH_PASS)
                                 : maxKick(dir, ACT_THROUGH_PASS);
        if (fallBack == -1)
            return -1;
    }
    _neckToward(dir);
    _sayCoordination(wm->clearReceiver, pointOf(wm->clearReception), dir + wm->orientation);
    return ACT_THROUGH_PASS;
}

// ----------------------------------------------------------------- clearance

int HystereticAgent::Clear()
{
    if (_tagQueued(ACT_CLEAR) || _tagQueued(ACT_CONTROL))
        return -1;
    if (!ALARM && wm->projected)
        return -1;
    // The goalie in its area with the ball there catches it rather.
    if (wm->role == WorkingMemory::GOALIE_ROLE && insideOwnArea(wm->position) &&
        insideOwnArea(wm->ballPos))
        return -1;

    if (wm->clearRating == WorkingMemory::NO_RATING)
        wm->clearVector.set_head(wm->clearDir);
    const double dir = wm->clearVector.head();
    // Nothing is kicked toward an unknown direction (clearDir of an unknown
    // orientation, for one).
    if (wm->clearRating == WorkingMemory::NO_RATING && !isKnown(wm->clearDir))
        return -1;

    // Full power from the own half, less the farther up the field; an
    // unknown position clears at full power.
    double power = 100;
    if (isKnown(wm->position.x)) {
        power = 105 - 2 * wm->position.x;
        if (power > 100)
            power = 100;
        if (power < 25)
            power = 25;
    }
    _flushQueue();

    const bool noneNear = !wm->nearEnemy(static_cast<float>(PASS_STOP));
    if (!DEFENCE && wm->penaltySetups <= 0) {
        if (noneNear && _outsideView(dir) && wm->ballKickable && isKnown(wm->ballVel))
            return _stopAndTurn(dir, ACT_CLEAR);
    } else if (noneNear && wm->playState == PLAY_ON) {
        if (dribble(dir, 2, ACT_CLEAR) == -1)
            return -1;
        _neckToward(dir);
        return ACT_CLEAR;
    }

    const Point target = wm->clearPoint(dir);
    const Vector want(power * KICK_RATE, dir);
    Vector v;
    if (!_ballMotionInBody(v))
        v = Vector(0, 0);
    Vector kick;
    Vector result;
    wm->resultant(v, want, kick, result);
    kick /= KICK_RATE;

    const bool pointKickWorthIt =
        POINT_KICKS && target.x > POINT_KICK_MIN_X && isKnown(wm->position.x) && wm->position.x > 0;
    int answer = -1;
    if (wm->goalDist <= 1.5 * wm->shootingDist &&
        (!isKnown(wm->nearestEnemyDist) || wm->nearestEnemyDist <= 2.0)) {
        answer = compoundKick(dir, ACT_CLEAR);
    } else {
        if (pointKickWorthIt)
            answer = pointKick(target, ACT_CLEAR);
        if (answer == -1 && kick.mag() < 100)
            answer = resultantKick(want, ACT_CLEAR);
        if (answer == -1)
            answer = maxKick(dir, ACT_CLEAR);
    }
    if (answer == -1)
        return -1;
    _neckToward(dir);
    return ACT_CLEAR;
}
