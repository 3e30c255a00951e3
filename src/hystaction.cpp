/*
 * Motor primitives of the hysteretic agent: each turns a wanted motion (a distance, a body turn, a
 * kick power or vector, a backward step) into server commands queued with a tag. Sprint and the
 * turns size their commands by the agent's own speed from working memory. The kicks divide by the
 * current kick effectiveness, so the ball gets the power that was asked for. Moving_Turn and the
 * kicks answer what they actually achieved. _backAvoidance is the only one that writes under the
 * queue's lock.
 */
#include "hystaction.h"

#include <cmath>

#include "hystereticagent.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// Radius kept clear round the obstacle; the f literal makes it the single-precision value of 0.63.
const double AVOID_CLEARANCE = 0.63f;

}  // namespace

// Scales the wanted turn by the inertia factor and clamps it: with a factor of 2, 60 degrees asks
// for 120 and 120 degrees asks for 240, clamped to 180.
float turnArgument(double angle, double speed, float& factor)
{
    factor = INERTIA_MOMENT * static_cast<float>(speed) + 1.0f;
    float argument = static_cast<float>(angle) * factor;
    if (argument > 180.0f)
        argument = 180.0f;
    if (argument < -180.0f)
        argument = -180.0f;
    return argument;
}

const int BALL_AT_FEET_PLANS[] = {ACT_CONTROL,
                                  ACT_CLOSE_DRIBBLE,
                                  ACT_CLOSE_DRIBBLE_AROUND,
                                  ACT_MED_DRIBBLE,
                                  ACT_MED_DRIBBLE_AROUND,
                                  ACT_LONG_DRIBBLE,
                                  ACT_LONG_DRIBBLE_AROUND,
                                  ACT_SIDE_DRIBBLE,
                                  ACT_TWIST_DRIBBLE,
                                  ACT_TURN_BALL,
                                  ACT_SHOOT,
                                  ACT_PASS,
                                  ACT_THROUGH_PASS,
                                  ACT_BACK_HEEL};
// Counted from the initialiser, 14 here, so the list and its count cannot drift apart.
const int BALL_AT_FEET_PLAN_COUNT = sizeof BALL_AT_FEET_PLANS / sizeof *BALL_AT_FEET_PLANS;

// ------------------------------------------------------------ motor primitives

void HystereticAgent::Sprint(float distance, int tag, int count)
{
    // A count below 1 allows no dash; counting down from it would never stop.
    if (distance < 0 || count < 1)
        return;

    const double effort = _effort();
    const double gain = DASH_POWER_RATE * effort;
    // An own velocity the agent does not know, or cannot turn into the
    // body's frame, counts as standing still rather than as 10000 m a cycle.
    Vector velocity;
    if (isKnown(wm->ownVel) && isKnown(wm->orientation)) {
        velocity = wm->ownVel;
        velocity.rotate(-wm->orientation);
    }
    // The distance still to cover, along the body's x axis.
    Vector remaining(distance, 0);
    bool first = true;

    // Each pass simulates one cycle: speed decays, a dash at the most power the speed allows is
    // added, and the loop stops when that step would pass the target; count bounds the full dashes
    // queued.
    for (;;) {
        if (!(remaining.mag() > 0) || count == 0)
            return;
        velocity *= PLAYER_DECAY;
        count--;
        const double power = _maxdash(velocity.mag());
        const Vector push(power * gain, 0);
        Vector reached = velocity;
        reached += push;
        if (reached.mag() >= remaining.mag())
            break;

        // Only the first dash carries the caller's tag and the last allowed one carries
        // SPRINT_END_TAG; middle dashes are untagged.
        int dashTag = -1;
        if (first)
            dashTag = tag;
        else if (count == 0)
            dashTag = SPRINT_END_TAG;
        first = false;
        _queueBack(formatCommand("(dash %.4f)", power), dashTag);
        velocity += push;
        remaining -= velocity;
    }

    Vector rest = remaining;
    rest -= velocity;
    // Power for exactly the gap left after coasting, |remaining - velocity| / gain.
    double power = rest.mag() / gain;
    if (wm->role == WorkingMemory::GOALIE_ROLE)
        power = 100;
    _queueBack(formatCommand("(dash %.4f)", power), first ? tag : SPRINT_END_TAG);
}

float HystereticAgent::Moving_Turn(float angle, int tag)
{
    return Moving_Turn(static_cast<double>(angle), wm->dec_speed(), tag, 2);
}

// A turn by an angle that is not a number is no command: refused, with the
// queue left as it was.
float HystereticAgent::Moving_Turn(double angle, double speed, int tag, int precision)
{
    if (!std::isfinite(angle))
        return -1;
    // An unknown speed turns as if at rest, with factor 1.
    if (!isKnown(speed))
        speed = 0;
    float factor;
    const float argument = turnArgument(angle, speed, factor);
    // A turn that is no number is not sent; the answer tells the caller.
    if (std::isnan(argument))
        return argument;
    // Below 5 in magnitude nothing is queued and the body turn is 0.
    if (std::fabs(argument) < 5.0f)
        return 0;
    _queueBack(formatCommand(precision == 4 ? "(turn %.4f)" : "(turn %.2f)", argument), tag);
    // Answers the body turn achieved: a clamped argument of 180 with factor 2 turns only 90.
    return argument / factor;
}

double HystereticAgent::Accurate_Kick(float power, float direction, int tag)
{
    if (wm->ball == nullptr)
        return 0;
    const float effectiveness = kickEffectiveness(wm->ball->dir, wm->ball->dist);
    // A ball out of reach: there is no power that would move it.
    if (!(effectiveness > 0))
        return 0;
    // Sends more so that the wanted power arrives: 60 wanted at 0.5 sends 120, capped to 100, and
    // answers 50 delivered.
    double sent = power / effectiveness;
    if (sent > 100)
        sent = 100;
    _queueBack(formatCommand("(kick %.2f %.2f)", sent, direction), tag);
    return sent * effectiveness;
}

Vector HystereticAgent::Pred_Accurate_Kick(Vector ball, Vector kick, int tag)
{
    const float effectiveness =
        kickEffectiveness(static_cast<float>(ball.head()), static_cast<float>(ball.mag()));
    // Below 0.5, or NaN, nothing is queued and the wanted kick comes back unchanged.
    if (!(effectiveness >= 0.5f))
        return kick;
    kick /= effectiveness;
    if (kick.mag() > 100)
        kick.set_mag(100);
    _queueBack(formatCommand("(kick %.2f %.2f)", kick.mag(), kick.head()), tag);
    kick *= effectiveness;
    return kick;
}

void HystereticAgent::_backAvoidance()
{
    const Player* obstacle = wm->homeObstacle;
    if (obstacle == nullptr)
        return;
    const double speed = wm->dec_speed();
    const double power = -_maxdash(speed);
    avoidSide = obstacle->dir > 0 ? 1.0f : -1.0f;
    // Half-angle of the cone the clearance circle fills; at 1.26 m this is asin(0.5) = 30, and at
    // or inside the clearance it is 90.
    const double half = obstacle->dist > AVOID_CLEARANCE
                            ? std::asin(AVOID_CLEARANCE / obstacle->dist) * RAD2DEG
                            : 90;
    double turn = 0;
    if (normaliseAngle(180 + half - obstacle->dir) > 0)
        turn = normaliseAngle(180 + half * avoidSide + obstacle->dir);
    avoidSide = -avoidSide;

    // Held across both inserts so that the turn and the backward dash stay adjacent in the queue.
    ScopedLock lock(commandQueue.mutex);
    if (std::fabs(turn) > MINTURN)
        commandQueue.insertAtBack(
            formatCommand("(turn %.2f)", _movingTurn(speed * PLAYER_DECAY, turn)));
    commandQueue.insertAtBack(formatCommand("(dash %.2f)", power));
}
