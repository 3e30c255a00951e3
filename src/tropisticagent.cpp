/*
 * Turns each sighting into a short run of commands. A goalie in its penalty area sends a catch
 * straight to the socket when the ball is under 2 m away in a catching play mode; a chaser flushes
 * the queue and queues a turn and up to three dashes toward the ball; an avoider queues a sidestep
 * turn and two dashes around a player close ahead on its chase line. Queued commands go through
 * commandQueue under its mutex, and any neck correction is left in pendingNeckCmd. The latest body
 * report feeds speed, effort and neck angle into the dash and turn arithmetic. prev_time is shared
 * by every instance and drops ball sightings not newer than the last one.
 */
#include "tropisticagent.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "parser.h"
#include "stringutils.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// The server's single-precision constants, widened.
const double PLAYER_SIZE = 0.3f;
const double BALL_SIZE = 0.085f;
const double AVOID_CLEARANCE = 0.63f;
const double BALL_TRAVEL_2 = 1.94f;    // 1 + 0.94
const double BALL_TRAVEL_3 = 2.8236f;  // 1 + 0.94 + 0.94^2
const double INVERSE_OF_0_6 = static_cast<float>(1.0 / 0.6);

}  // namespace

int TropisticAgent::prev_time = 0;

// inPenaltyArea starts true, so until it is changed a goalie-position agent counts as inside its
// area.
TropisticAgent::TropisticAgent(AgentParameters* params)
    : ClockWorkAgent(params),
      reactiveMode(params->behaviour),
      avoidSide(1),
      inPenaltyArea(true),
      avoidWait(false),
      chaseDir(0),
      viewSynchronised(false),
      currentBody(nullptr),
      _ownBody(nullptr)
{
}

TropisticAgent::~TropisticAgent()
{
    delete _ownBody;
}

void TropisticAgent::resetStatics()
{
    prev_time = 0;
}

double TropisticAgent::_effort() const
{
    // Falls back to 1 with no body or a non-positive, NaN or infinite effort, so _maxdash never
    // divides by a zero gain.
    if (currentBody == nullptr)
        return 1;
    double effort = currentBody->effort;
    if (!(effort > 0) || !std::isfinite(effort))
        return 1;
    return effort;
}

void TropisticAgent::_queueBack(const String& cmd, int tag)
{
    ScopedLock lock(commandQueue.mutex);
    if (tag < 0)
        commandQueue.insertAtBack(cmd);
    else
        commandQueue.insertAtBack(cmd, static_cast<unsigned>(tag));
}

void TropisticAgent::_flushQueue()
{
    ScopedLock lock(commandQueue.mutex);
    commandQueue.removeAll();
}

int TropisticAgent::_queuedCount()
{
    return commandQueue.size();
}

void TropisticAgent::idle()
{
    _queueBack(formatCommand("(turn %.2f)", 45));
}

void TropisticAgent::seeBall(Ball& ball)
{
    const int t = ball.time;
    // An old or repeated sighting is dropped, but prev_time still follows it down, so after a
    // clock restart the next newer sighting is handled.
    if (t <= prev_time) {
        prev_time = t;
        return;
    }

    const bool catchingMode =
        playMode == "play_on" || playMode == "penalty_taken_l" || playMode == "penalty_taken_r";
    if (params->formationPosition == GOALIE_POSITION && inPenaltyArea && ball.dist < 2.0 &&
        catchingMode) {
        _flushQueue();
        sock.sendMessage(formatCommand("(catch %.3f)", ball.dir));
        prev_time = t;
        return;
    }

    if (reactiveMode == MODE_CHASE) {
        _flushQueue();
        _chaserSeeBall(ball);
    }
    prev_time = t;
}

void TropisticAgent::seePlayer(Player& player)
{
    // A bit test, so avoidance also works with other mode bits set, whereas seeBall chases only
    // when the mode equals MODE_CHASE.
    if ((reactiveMode & MODE_AVOID) != 0 && !avoidWait)
        _collisionDetection(player);
}

void TropisticAgent::seeFlag(Flag&) {}

void TropisticAgent::seeGoal(Goal&) {}

void TropisticAgent::seeLine(Line&) {}

void TropisticAgent::hearMessage(const String&) {}

void TropisticAgent::hearReferee(const String& msg)
{
    playMode = nthToken(msg, 4);
}

void TropisticAgent::ProcessAudio(String msg, int, int sender, float, long)
{
    if (sender == SENDER_REFEREE)
        playMode = msg;
}

void TropisticAgent::ProcessBody(BodyInfo* body)
{
    // Frees the previous body unless the same one is passed again, then owns the new one; a null
    // body leaves effort at 1 and neck angle at 0.
    if (_ownBody != body)
        delete _ownBody;
    _ownBody = body;
    currentBody = body;
}

float TropisticAgent::neckAngle()
{
    return currentBody != nullptr ? currentBody->headAngle : 0.0f;
}

void TropisticAgent::_markerSeeBall(Ball&) {}

void TropisticAgent::_markerSeePlayer(Player&) {}

void TropisticAgent::_chaserSeePlayer(Player&) {}

void TropisticAgent::_chaserSeeBall(Ball& ball)
{
    const double k = PLAYER_DECAY;
    const double r = DASH_POWER_RATE;
    const bool goalie = params->formationPosition == GOALIE_POSITION;

    double u = 0;
    if (currentBody != nullptr) {
        u = currentBody->speedAmount;
        const double cap = k * PLAYER_SPEED_MAX;
        if (u > cap)
            u = cap;
    }

    const bool ddKnown = isKnown(ball.distChg);
    const double dd = ddKnown ? ball.distChg : 0.0;
    // Expected change of ball distance per cycle with the player's own speed added back; the b
    // values scale it by the ball's summed decay over one, two and three cycles.
    const double c = dd + u;

    double power = _maxdash(u);
    if (playMode != "play_on")
        power = 0.5 * STAMINA_INC_MAX;

    double d = ball.dist;
    const double a = ball.dir;
    double aim = a;
    if (isKnown(ball.dirChg) && (!goalie || d > 4.0))
        aim = a + ball.dirChg;

    double neck = a;
    // Angle that 0.7 m spans at the ball's distance: at 7 m about 5.7 degrees, so a ball within
    // that is not turned to; at 0 m it is 90 degrees.
    const double tolerance = std::atan(0.7 / d) * RAD2DEG;
    if (std::fabs(aim) > tolerance && std::fabs(aim) > MINTURN) {
        const double turn = _movingTurn(u * k * k, aim);
        _queueBack(formatCommand("(turn %.3f)", turn));
        // After the body turns, the neck must sit at a - turn to keep the ball in view; the
        // distance and speed are moved on one cycle to match.
        neck = a - turn;
        if (ddKnown)
            d = d + dd - k * u * std::cos(aim * DEG2RAD);
        u = k * u;
    }

    const double contact = PLAYER_SIZE + BALL_SIZE;
    const double s1 = u + power * r;
    const double s2 = k * s1 + power * r;
    const double s3 = k * s2 + power * r;
    const double b1 = d + c - contact;
    const double b2 = d + BALL_TRAVEL_2 * c - contact;
    const double b3 = d + BALL_TRAVEL_3 * c - contact;

    const char* dash = "(dash %.3f)";
    // Each case compares the distance left after n cycles with the cumulative reach of n dashes
    // and trims the last dash to fit. Example: u 0.5, rate 0.006, power 100, b1 0.8 gives s1 1.1,
    // so one dash of (0.8 - 0.5) / 0.006 = 50.
    if (b1 <= s1) {
        const double p = (b1 - u) / r;
        if (p > 0)
            _queueBack(formatCommand(dash, p));
    } else {
        _queueBack(formatCommand(dash, power));
        if (b2 <= s1 + s2) {
            const double p = (b2 - s1 - k * s1) / r;
            if (p > 0)
                _queueBack(formatCommand(dash, p));
        } else {
            _queueBack(formatCommand(dash, power));
            if (b3 <= s1 + s2 + s3) {
                const double p = (b3 - s1 - s2 - k * s2) / r;
                if (p > 0)
                    _queueBack(formatCommand(dash, p));
            } else {
                _queueBack(formatCommand(dash, power));
            }
        }
    }

    idleFlag = false;

    const double head = neckAngle();
    if (std::fabs(head - neck) > 0.1)
        pendingNeckCmd = formatCommand("(turn_neck %.3f)", neck - head);
}

void TropisticAgent::_collisionDetection(Player& player)
{
    // Checked only with an empty queue, so an avoidance never cuts into a running sequence.
    if (_queuedCount() > 0)
        return;
    const double q = player.dir - chaseDir;
    const float offset = static_cast<float>(std::fabs(normaliseAngle(q)) * DEG2RAD);
    const float lateral = std::fabs(std::sin(offset)) * player.dist;
    if (player.dist < KICKABLE_AREA + PLAYER_SIZE && std::fabs(q) < 90 &&
        lateral < AVOID_CLEARANCE) {
        _avoidPlayer(player);
        idleFlag = false;
    }
}

void TropisticAgent::_avoidPlayer(Player& player)
{
    double v = 0;
    double power = 100;
    if (currentBody != nullptr) {
        v = currentBody->speedAmount;
        power = _maxdash(v);
    }
    if (playMode != "play_on")
        power = 0.5 * STAMINA_INC_MAX;

    const double pd = player.dist;
    const double pa = player.dir;
    // +1 when the chase direction lies at or on the positive side of the player, so the detour
    // passes it on the far side.
    avoidSide = normaliseAngle(chaseDir - pa) >= 0 ? 1.0f : -1.0f;

    double pass;
    // Far off, the angle that passes the player at the clearance distance; within it, an angle
    // from the reach of half a dash.
    if (pd > AVOID_CLEARANCE) {
        pass = std::asin(AVOID_CLEARANCE / pd) * RAD2DEG;
    } else {
        double x = (0.5 * power * DASH_POWER_RATE - 0.1 * PLAYER_SPEED_MAX) * INVERSE_OF_0_6;
        // Outside [-1, 1] the angle would be no number at all.
        if (x > 1)
            x = 1;
        if (x < -1)
            x = -1;
        pass = std::acos(x) * RAD2DEG;
    }

    double heading = avoidSide * pass + pa;
    const bool sameSide = (heading > 0 && chaseDir > 0) || (heading < 0 && chaseDir < 0);
    // Very close and on the chase side, a detour narrower than the chase direction is replaced by
    // the chase direction itself.
    if (pd < AVOID_CLEARANCE && std::fabs(heading) < std::fabs(chaseDir) && sameSide)
        heading = chaseDir;

    avoidSide = -avoidSide;

    _flushQueue();
    const float turn = static_cast<float>(_movingTurn(v * PLAYER_DECAY, heading));
    _queueBack(formatCommand("(turn %.2f)", turn));
    _queueBack(formatCommand("(dash %.2f)", power));
    _queueBack(formatCommand("(dash %.2f)", power));

    const double head = neckAngle();
    if (std::fabs(head) > 0.1)
        pendingNeckCmd = formatCommand("(turn_neck %.3f)", -head);
}

double TropisticAgent::_maxdash(double v)
{
    // Power that brings speed v up to PLAYER_SPEED_MAX in one dash, at most 100 when the cap is
    // not reached.
    const double gain = DASH_POWER_RATE * _effort();
    double top = v + 100 * gain;
    if (top > PLAYER_SPEED_MAX)
        top = PLAYER_SPEED_MAX;
    return (top - v) / gain;
}

double TropisticAgent::_movingTurn(double v, double angle)
{
    // Scales the wanted angle up for the player's speed times INERTIA_MOMENT, then clamps to plus
    // or minus 180 degrees.
    double turn = (INERTIA_MOMENT * v + 1) * angle;
    if (turn > 180)
        turn = 180;
    if (turn < -180)
        turn = -180;
    return turn;
}
