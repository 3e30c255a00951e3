// Kick skills, chase switches and the steps the actions share.
//
// A kick skill turns a wanted ball motion into a kick command and replaces
// the main queue with it. Every skill tests first and touches the queue only
// when it can kick: an answer of -1 leaves the queue as it was. A kick whose
// power or direction is unknown or no number is never queued.

#include <cmath>

#include "hystereticagent.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// The server's single-precision ball decay and kick power rate, widened.
const double BALL_DECAY = 0.94f;
const double KICK_RATE = 0.027f;
// controlKick compares the ball's body-frame speed with this times the kick effect. At 0.027 per
// unit of power, 100 power gives 2.7, the most that a full-power kick can cancel.
const double BALL_SPEED_MAX = 2.7f;

// No dribble plans further ahead than this.
const int MAX_DRIBBLE_CYCLES = 12;

// The reach of the tackle: ahead, behind and aside of the body.
const double TACKLE_AHEAD = 2.0;
const double TACKLE_BEHIND = 0.5;
const double TACKLE_ASIDE = 1.0;

// A dribble's aim is this far aside of an opponent nearer than the run.
const double DODGE_ANGLE = 45;

// The tags of the plans that a chase outside play_on must not replace: an
// intercept, the last dash of a sprint, the six dribbles, the side dribble
// and the back heel.
const int CHASE_YIELDS_TO[] = {
    ACT_INTERCEPT,     SPRINT_END_TAG,         ACT_MED_DRIBBLE,         ACT_LONG_DRIBBLE,
    ACT_CLOSE_DRIBBLE, ACT_MED_DRIBBLE_AROUND, ACT_LONG_DRIBBLE_AROUND, ACT_CLOSE_DRIBBLE_AROUND,
    ACT_SIDE_DRIBBLE,  ACT_BACK_HEEL};

// How far ahead a guarded ball may lie for a chase, in chase attempts.
const double GUARDED_REACH = 1.2;
// With a chaseAttempt of 10, a guarded ball is chased out to 12 m, or out to 20 m in a goal kick
// when not sweeping.
const double GUARDED_REACH_GOAL_KICK = 2.0;
const double GUARD_RADIUS = 8.0;

bool isGoalKick(int playState)
{
    return playState == 7 || playState == 8;
}

}  // namespace

// Writes into v the ball's velocity after one cycle of decay, turned into the body frame that kick
// directions use. On false, v is left as it was.
bool HystereticAgent::_ballMotionInBody(Vector& v) const
{
    if (!isKnown(wm->ballVel) || !isKnown(wm->orientation))
        return false;
    v = wm->ballVel;
    v *= BALL_DECAY;
    v.rotate(-wm->orientation);
    return true;
}

void HystereticAgent::_replaceQueue(const String& command, int tag)
{
    ScopedLock lock(commandQueue.mutex);
    commandQueue.removeAll();
    if (tag < 0)
        commandQueue.insertAtBack(command);
    else
        commandQueue.insertAtBack(command, static_cast<unsigned>(tag));
}

String HystereticAgent::_kickCommand(const Vector& kick)
{
    return formatCommand("(kick %.2f %.2f)", kick.mag(), kick.head());
}

// ----------------------------------------------------------------- kick skills

int HystereticAgent::resultantKick(Vector want, int tag)
{
    // The kick must supply the change from the ball's own motion to want; dividing by the kick
    // rate and the kick effect turns that into power. With want (1, 0), v (0.4, 0) and an effect
    // of 0.8, the power is 0.6 / 0.027 / 0.8, about 27.8. Above 100 the kick is refused rather
    // than cut.
    Vector v;
    if (!wm->ballKickable || !_ballMotionInBody(v) || !isKnown(want))
        return -1;
    const double effect = wm->kickEffect();
    if (!(effect > 0))
        return -1;
    Vector kick = want;
    kick -= v;
    kick /= KICK_RATE;
    kick /= effect;
    if (!isKnown(kick) || kick.mag() > 100)
        return -1;
    _replaceQueue(_kickCommand(kick), tag);
    return tag;
}

// Aims against the ball's motion with the power that cancels it: a motion of 0.54 at an effect of
// 1 needs 20 power at 180 degrees. Power is cut to 100, so a faster ball is only slowed.
bool HystereticAgent::_stoppingKick(Vector& motion, Vector& kick) const
{
    if (!_ballMotionInBody(motion))
        return false;
    const double effect = wm->kickEffect();
    if (!(effect > 0))
        return false;
    kick = motion;
    kick.rotate(180);
    kick /= effect * KICK_RATE;
    if (kick.mag() > 100)
        kick.set_mag(100);
    return isKnown(kick);
}

int HystereticAgent::partialControlKick(Vector& residual, int tag)
{
    Vector v;
    Vector kick;
    if (!wm->ballKickable || !_stoppingKick(v, kick))
        return -1;
    _replaceQueue(_kickCommand(kick), tag);
    // residual is what the ball keeps after the kick, the kick's acceleration plus the motion it
    // opposes. It is zero when the stop was not cut to 100 power.
    residual = kick;
    residual *= wm->kickEffect() * KICK_RATE;
    residual += v;
    return tag;
}

int HystereticAgent::controlKick(int tag)
{
    Vector v;
    if (!wm->ballKickable || !_ballMotionInBody(v))
        return -1;
    // Above this speed the stopping kick would be cut to 100 power, so no control is tried.
    if (v.mag() > wm->kickEffect() * BALL_SPEED_MAX)
        return -1;
    Vector residual;
    return partialControlKick(residual, tag);
}

int HystereticAgent::maxKick(double dir, int tag)
{
    // With the ball's motion known, the body frame it is taken into must be.
    if (!isKnown(dir) || (isKnown(wm->ballVel) && !isKnown(wm->orientation)))
        return -1;
    Vector kick;
    Vector result;
    if (!wm->maxKick(dir, kick, result) || !isKnown(kick))
        return -1;
    _replaceQueue(_kickCommand(kick), tag);
    return tag;
}

int HystereticAgent::compoundKick(double dir, int tag)
{
    if (!isKnown(dir) || (isKnown(wm->ballVel) && !isKnown(wm->orientation)))
        return -1;
    Vector result;
    Vector first;
    Vector second;
    if (!wm->compoundKick(dir, result, first, second) || !isKnown(first))
        return -1;
    // A second kick whose length equals the UNKNOWN marker means that one kick suffices. Any other
    // unknown second kick refuses the whole plan.
    if (second.mag() == WorkingMemory::UNKNOWN) {
        _replaceQueue(_kickCommand(first), tag);
        return tag;
    }
    if (!isKnown(second))
        return -1;
    _replaceQueue(_kickCommand(first), -1);
    _queueBack(_kickCommand(second), tag);
    return tag;
}

int HystereticAgent::pointKick(Point target, int tag)
{
    if (!isKnown(target))
        return -1;
    Vector kick;
    Vector result;
    if (!wm->pointKick(target, kick, result))
        return -1;
    // Unlike resultantKick, the acceleration is divided only by the kick rate, not by the kick
    // effect, and the queue is flushed before Accurate_Kick queues the kick.
    kick /= KICK_RATE;
    if (!isKnown(kick))
        return -1;
    _flushQueue();
    Accurate_Kick(static_cast<float>(kick.mag()), static_cast<float>(kick.head()), tag);
    return tag;
}

int HystereticAgent::dribble(double dir, int cycles, int tag)
{
    // The kick is aimed over the ball's travel in cycles cycles: with fewer
    // than two there is no dash to meet the ball after.
    if (cycles < 2 || !isKnown(dir) || !isKnown(wm->ownVel) || !isKnown(wm->orientation) ||
        !isKnown(wm->ballRel))
        return -1;
    const int m = cycles < MAX_DRIBBLE_CYCLES ? cycles : MAX_DRIBBLE_CYCLES;

    Vector vel = wm->ownVel;
    vel *= PLAYER_DECAY;
    vel.rotate(-wm->orientation);
    Vector pos = vel;
    double dashDir = 0;
    Vector offset(KICKABLE_AREA - BALL_SPEED_ERROR, 0);

    // Aim to the side away from an opponent nearer than the whole run.
    const Player* opponent = wm->nearestEnemyPlayer();
    // The opponent's distance in metres is compared with the uncapped cycle count: with cycles at
    // 8, an opponent at 5 m swings the offset 45 degrees to the side opposite its bearing from
    // dir.
    if (opponent != nullptr && opponent->dist < cycles)
        offset.set_head(normaliseAngle(opponent->dir - dir) >= 0 ? -DODGE_ANGLE : DODGE_ANGLE);

    // Longer runs allow less aim error before a turn is spent: 10 degrees for up to 3 cycles, 5
    // for up to 6, and 2.5 beyond that. With m at 2 or less there is never a turn.
    const double threshold = m <= 3 ? 10 : (m <= 6 ? 5 : 2.5);
    const bool turn = std::fabs(dir) > threshold && m > 2;
    const int idle = turn ? 2 : 1;
    double turnAngle = 0;
    if (turn) {
        vel *= PLAYER_DECAY;
        pos += vel;
        dashDir = dir;
        offset.rotate(dir);
        turnAngle = _movingTurn(vel.mag(), dir);
    }

    double power[MAX_DRIBBLE_CYCLES - 1];
    for (int i = 0; i < m - 1; i++)
        power[i] = 100;

    double effort = 1;
    const BodyInfo* body = wm->body;
    if (body != nullptr) {
        // The dash commands are divided by it.
        if (body->effort > 0 && std::isfinite(body->effort))
            effort = body->effort;
        const double stamina = body->stamina;
        // limit is the stamina plus the recovery during the idle cycles. The first dash whose
        // running total passes it gets what is left, and the later dashes get only the per-cycle
        // recovery. With one idle cycle and stamina + STAMINA_INC_MAX between 100 and 200, the
        // second dash gets stamina + 2·STAMINA_INC_MAX − 100.
        const double limit = stamina + idle * STAMINA_INC_MAX;
        double sum = 0;
        for (int i = 0; i < m - idle; i++) {
            sum += power[i];
            if (sum > limit) {
                power[i] = stamina + (idle + i) * STAMINA_INC_MAX - 100.0 * i;
                for (int j = i + 1; j <= m - 2; j++)
                    power[j] = STAMINA_INC_MAX;
                break;
            }
        }
    }
    for (int i = 0; i < m - idle; i++)
        power[i] *= effort;

    for (int i = 0; i < m - idle; i++) {
        vel *= PLAYER_DECAY;
        vel += Vector(power[i] * DASH_POWER_RATE, dashDir);
        pos += vel;
    }

    // want is the path from the ball to the aimed point divided by ballTravel[m], which turns that
    // distance into the first-cycle velocity the kick must give.
    Vector want = pos;
    want -= wm->ballRel;
    want += offset;
    want /= wm->ballTravel[m];
    // resultantKick replaces the queue with the kick under tag 0, so only -1 marks a failure. The
    // dashes are queued behind the kick.
    if (resultantKick(want, 0) == -1)
        return -1;

    const char* dash = "(dash %.2f)";
    // Only the first one or two dashes are queued; the rest of the simulated run only shapes the
    // aim. The tag sits on the last queued command.
    if (turn) {
        _queueBack(formatCommand("(turn %.2f)", turnAngle));
        _queueBack(formatCommand(dash, power[0] / effort), tag);
    } else if (m <= 2) {
        _queueBack(formatCommand(dash, power[0] / effort), tag);
    } else {
        _queueBack(formatCommand(dash, power[0] / effort));
        _queueBack(formatCommand(dash, power[1] / effort), tag);
    }
    return tag;
}

// ------------------------------------------------------------- chase switches

void HystereticAgent::_startChase()
{
    reactiveMode = MODE_CHASE;
    _flushQueue();
    _chaserSeeBall(*wm->ball);
}

void HystereticAgent::_endChase()
{
    reactiveMode = MODE_NONE;
    _flushQueue();
}

int HystereticAgent::_chase(bool sweeping)
{
    if (wm->role == WorkingMemory::GOALIE_ROLE)
        return -1;
    for (int tag : CHASE_YIELDS_TO) {
        if (_tagQueued(tag))
            return -1;
    }
    if (reactiveMode == MODE_CHASE || reactiveMode == MODE_AVOID)
        return -1;
    if (!wm->playing || wm->teamPossession || !wm->ballSeen || wm->ball == nullptr ||
        wm->ballKickable || !isKnown(wm->ballVel))
        return -1;
    // A safe player lets a passing ball come when its next position is within 1 m, or only when it
    // is exactly on it if the pass is not flagged kickable.
    const double kickableNext = wm->passingBallKickable ? 1 : 0;
    if (wm->safeFromEnemy && wm->ballPassing && wm->ballNext.mag() <= kickableNext)
        return -1;
    const double dist = wm->ball->dist;
    // With a chaseAttempt of 10, a ball at 12 m is chased only when it is in the zone, or when
    // sweeping with no team mate seen.
    if (!(dist <= wm->chaseAttempt || wm->ballInZone || (sweeping && wm->noTeamMatesSeen)))
        return -1;
    if (!wm->ballInEnemyHalf && wm->isGuarded(wm->ballPos, GUARD_RADIUS)) {
        const double factor =
            !sweeping && isGoalKick(wm->playState) ? GUARDED_REACH_GOAL_KICK : GUARDED_REACH;
        if (!(dist <= factor * wm->chaseAttempt))
            return -1;
    }
    _startChase();
    return 1;
}

int HystereticAgent::_stopChase(bool sweeping)
{
    if (wm->role == WorkingMemory::GOALIE_ROLE || reactiveMode != MODE_CHASE)
        return -1;
    bool goOn = wm->playing && !wm->teamPossession && wm->ballSeen && wm->ball != nullptr &&
                !wm->ballKickable;
    if (goOn) {
        const double dist = wm->ball->dist;
        goOn = wm->ballInZone || (sweeping && wm->noTeamMatesSeen) || dist <= wm->chaseAttempt;
        if (goOn && sweeping)
            goOn = !(isKnown(wm->ballVel) && wm->safeFromEnemy && wm->ballPassing);
        if (goOn)
            goOn = isKnown(wm->prevBallRel) || isKnown(wm->ballVel) ||
                   wm->neighbourhood - dist <= FIELD_INTERCEPT_SPEED * wm->elapsed;
    }
    if (goOn)
        return -1;
    _endChase();
    return 1;
}

int HystereticAgent::Chase()
{
    return _chase(false);
}

int HystereticAgent::SweepingChase()
{
    return _chase(true);
}

int HystereticAgent::StopSweepingChase()
{
    return _stopChase(true);
}

int HystereticAgent::StopChase()
{
    return _stopChase(false);
}

// --------------------------------------------------------------- shared steps

void HystereticAgent::_neckReset()
{
    const double head = neckAngle();
    if (head != 0 && isKnown(head))
        pendingNeckCmd = formatCommand("(turn_neck %.2f)", -head);
}

void HystereticAgent::_neckToward(double dir)
{
    if (!isKnown(dir))
        return;
    const double head = neckAngle();
    if (isKnown(head) && std::fabs(head - dir) > 0.1)
        pendingNeckCmd = formatCommand("(turn_neck %.2f)", dir - head);
}

void HystereticAgent::_wideView()
{
    const BodyInfo* body = wm->body;
    if (body == nullptr || body->viewWidth == 2)
        return;
    if (!wm->deferViewChange)
        sock.sendMessage("(change_view wide high)");
    else
        wm->viewRequest = 2;
    if (wm->doubleSeeBefore && body->viewWidth == 0)
        wm->viewSyncRequest = true;
}

double HystereticAgent::_tackleMissTerm() const
{
    if (!isKnown(wm->ballRel))
        return HUGE_VAL;
    const double x = wm->ballRel.x_val();
    const double y = wm->ballRel.y_val();
    const double s = x >= 0 ? TACKLE_AHEAD : TACKLE_BEHIND;
    // A superellipse of power 6, equal to 1 on the edge of a reach 2 m ahead, 0.5 m behind and 1 m
    // aside. A ball at (1, 0.5) gives about 0.031, and one at (-0.5, 0) gives 1.
    return std::pow(x / s, 6) + std::pow(std::fabs(y), 6);
}

bool HystereticAgent::_tackleReach() const
{
    if (!isKnown(wm->ballRel))
        return false;
    const double x = wm->ballRel.x_val();
    const double y = wm->ballRel.y_val();
    if (std::fabs(x) > TACKLE_AHEAD || std::fabs(y) > TACKLE_ASIDE)
        return false;
    return wm->body == nullptr || wm->body->tackleExpires == 0;
}

void HystereticAgent::_sayCoordination(int receiver, Point reception, double fieldDir)
{
    // A message with an unknown point would send the receiver anywhere.
    if (!isKnown(reception) || !isKnown(wm->position) || !isKnown(fieldDir))
        return;
    // The aim point lies 6 m along fieldDir from the player. reception is sent in hundredths and
    // the aim in tenths, cut toward zero: from (10, 5) with fieldDir 0, the aim (16, 5) goes as
    // 160 and 50.
    const double ahead = 6.0;
    const double x = wm->position.x + ahead * std::cos(fieldDir * DEG2RAD);
    const double y = wm->position.y + ahead * std::sin(fieldDir * DEG2RAD);
    SendShortAudioMessage(encodeCoord(receiver, static_cast<int>(reception.x * 100.0),
                                      static_cast<int>(reception.y * 100.0),
                                      static_cast<int>(x * 10.0), static_cast<int>(y * 10.0)));
}

int HystereticAgent::_stopAndTurn(double dir, int tag)
{
    Vector v;
    Vector kick;
    if (!isKnown(dir) || !_stoppingKick(v, kick))
        return -1;
    // The stopping kick goes untagged, and only a turn of more than 90 degrees carries the tag.
    // With a smaller dir no queued command has the tag, though the tag is still returned.
    _replaceQueue(_kickCommand(kick), -1);
    if (std::fabs(dir) > 90)
        _queueBack(formatCommand("(turn %.2f)", dir), tag);
    _neckToward(dir);
    return tag;
}
