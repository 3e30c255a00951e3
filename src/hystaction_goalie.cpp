// Goalie and set-piece actions: the goalie catches, turns, widens its view,
// clears, moves with the ball in its hands to a free-kick point and puts the
// ball back into play; a field player lines up behind the ball for a set
// piece. The goalie's zone cover and intercept live with the positioning
// actions.
//
// A turn of 0 in a plan is a one-cycle wait: the dispatch loop drops it.

#include <cmath>

#include "hystereticagent.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// The ball's acceleration per unit of kick power and what is left of its
// speed after a cycle, as the server's single-precision numbers.
const double KICK_RATE = 0.027f;
const double BALL_STOP_SHARE = 1.0 - 0.94f;

// Farther than this a ball lies outside the goalie's reach for a kick.
const double GOALIE_BALL_REACH = 0.41;
// The player stands at a free-kick point when it is this near.
const double AT_POINT = 1.5;
// The goalie prepares the goal kick near (-40, 0) once it stands this far
// from the central free-kick point.
const double GOAL_KICK_BUFFER = 2.5;
const Point GOAL_KICK_SPOT = {-40, 0};

double distanceBetween(Point a, Point b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool ownFreeKick(const WorkingMemory& wm)
{
    return (wm.playState == 9 && wm.side == 'l') || (wm.playState == 10 && wm.side == 'r');
}

bool ownGoalKick(const WorkingMemory& wm)
{
    return (wm.playState == 7 && wm.side == 'l') || (wm.playState == 8 && wm.side == 'r');
}

bool insidePenaltyBox(Point p)
{
    return p.x < -36 && std::fabs(p.y) < 20.16;
}

// Within reach (inclusive) of one of the three free-kick points.
bool nearFreeKickPoint(const WorkingMemory& wm, double reach)
{
    for (const Point& point : wm.freeKickPoints) {
        if (distanceBetween(wm.position, point) <= reach)
            return true;
    }
    return false;
}

// The free-kick point on the side the goalie prefers.
Point chosenFreeKickPoint(const WorkingMemory& wm)
{
    if (wm.sidePreference < 0)
        return wm.freeKickPoints[1];
    if (wm.sidePreference > 0)
        return wm.freeKickPoints[2];
    return wm.freeKickPoints[0];
}

String waitCommand()
{
    return formatCommand("(turn %.2f)", 0);
}

String halfDash()
{
    return formatCommand("(dash %.2f)", STAMINA_INC_MAX * 0.5);
}

}  // namespace

// ------------------------------------------------------------- plan helpers

void HystereticAgent::_replacePlan(const std::vector<PlanStep>& plan)
{
    ScopedLock lock(commandQueue.mutex);
    commandQueue.removeAll();
    for (const PlanStep& step : plan) {
        if (step.tag < 0)
            commandQueue.insertAtBack(step.text);
        else
            commandQueue.insertAtBack(step.text, static_cast<unsigned>(step.tag));
    }
}

bool HystereticAgent::_anyTagQueued(std::initializer_list<int> tags)
{
    for (int tag : tags) {
        if (_tagQueued(tag))
            return true;
    }
    return false;
}

// -------------------------------------------------------------- the goalie

int HystereticAgent::CatchBall()
{
    if (wm->projected || wm->playState != PLAY_ON)
        return -1;
    // From here on the answer is 19 whether or not the ball is caught, so
    // that no later action of the mask runs in this decision.
    _flushQueue();

    const Ball* ball = wm->ballSeen ? wm->ball : nullptr;
    bool catching = false;
    if (ball != nullptr && isKnown(ball->dir)) {
        catching = (ball->dist == 2.0f && isKnown(wm->ballVel) && wm->ballPath[0].mag() > 2.0) ||
                   (!wm->inPenaltyAreaBefore && inPenaltyArea && ball->dist < 2.0f);
    }
    if (catching) {
        const double a = ball->dir;
        const double e = a >= 0 ? a + 0.5 : a - 0.5;
        // Lead the ball by the angle of a quarter metre in a metre.
        const double lead = std::atan2(0.25, 1.0) * RAD2DEG;
        const double dir = wm->ballRelVel.head() > 0 ? e + lead : e - lead;
        sock.sendMessage(formatCommand("(catch %.2f)", dir));
        if (wm->body != nullptr && wm->body->viewWidth == 1)
            sock.sendMessage("(change_view narrow high)");
    }
    _neckReset();
    return ACT_CATCH_BALL;
}

int HystereticAgent::GoalieTurn()
{
    if (_anyTagQueued({ACT_GOALIE_TURN, ACT_CATCH_BALL, ACT_PASS, ACT_GOALIE_FREE_KICK_APPROACH,
                       ACT_GOALIE_GOAL_KICK, ACT_GOALIE_FREE_KICK, ACT_GOALIE_GOAL_KICK_ADJUST}) ||
        wm->projected || !isKnown(wm->toRelative) || std::fabs(wm->toRelative) <= MINTURN)
        return -1;
    _replacePlan(
        {{waitCommand(), -1}, {formatCommand("(turn %.2f)", wm->toRelative), ACT_GOALIE_TURN}});
    _neckReset();
    return ACT_GOALIE_TURN;
}

int HystereticAgent::GoalieWide()
{
    if (_anyTagQueued({ACT_GOALIE_WIDE, ACT_CATCH_BALL, ACT_PASS, ACT_GOALIE_FREE_KICK_APPROACH,
                       ACT_GOALIE_GOAL_KICK, ACT_GOALIE_FREE_KICK, ACT_GOALIE_GOAL_KICK_ADJUST}))
        return -1;
    if (wm->body == nullptr || wm->body->viewWidth != 1 || !(wm->ballDist < GOALIE_BALL_REACH))
        return -1;
    sock.sendMessage("(change_view wide high)");
    _neckReset();
    return ACT_GOALIE_WIDE;
}

int HystereticAgent::GoalieClear()
{
    if (_anyTagQueued({ACT_GOALIE_CLEAR, ACT_CATCH_BALL, ACT_PASS}) ||
        !nearFreeKickPoint(*wm, wm->homeBuffer))
        return -1;
    wm->clearDir = wm->clearVector.head();
    if (wm->clearRating == WorkingMemory::NO_RATING || !isKnown(wm->clearVector))
        wm->clearDir = wm->toRelative;
    if (!isKnown(wm->clearDir))
        return -1;

    const String kick = formatCommand("(kick %.2f %.2f)", 100, wm->clearDir);
    _replacePlan({{waitCommand(), -1}, {kick, -1}, {kick, -1}, {kick, ACT_GOALIE_CLEAR}});
    _neckReset();
    return ACT_GOALIE_CLEAR;
}

// The goalie with the ball in its hands: a wait, a turn up the field and the
// move to the chosen free-kick point. Without a known orientation the turn
// is a second wait.
void HystereticAgent::_moveToFreeKickPoint(int tag)
{
    sock.sendMessage("(change_view wide high)");
    const Point point = chosenFreeKickPoint(*wm);
    const double turn = isKnown(wm->toRelative) ? wm->toRelative : 0.0;
    _replacePlan({{waitCommand(), -1},
                  {formatCommand("(turn %.2f)", turn), -1},
                  {formatCommand("(move %.2f %.2f)", point.x, point.y), tag}});
}

int HystereticAgent::MoveBall()
{
    const bool holding = wm->ballKickable && wm->ownGoalieCatch;
    if (!_tagQueued(ACT_MOVE_BALL) && !wm->projected && holding &&
        !nearFreeKickPoint(*wm, AT_POINT) && ownFreeKick(*wm)) {
        // The preferred side must have held for a while before a move.
        if (wm->sidePreferenceRepeats < 5)
            return -1;
        wm->sidePreferenceRepeats = 0;
        _moveToFreeKickPoint(ACT_MOVE_BALL);
        wm->goalieHoldCount = 60;
        wm->jumps = 1;
        _neckReset();
        return ACT_MOVE_BALL;
    }
    // Already at a point: the free kick starts from there.
    if (holding && wm->jumps < 0 && nearFreeKickPoint(*wm, AT_POINT)) {
        wm->goalieHoldCount = 60;
        wm->jumps = 0;
    }
    return -1;
}

int HystereticAgent::AlternativeJump()
{
    if (wm->sidePreferenceRepeats <= 4 || _tagQueued(ACT_ALTERNATIVE_JUMP) || wm->projected ||
        !wm->ballKickable || !wm->ownGoalieCatch || wm->jumps < 0 || wm->jumps >= MAXJUMPS ||
        distanceBetween(wm->position, chosenFreeKickPoint(*wm)) <= AT_POINT || !ownFreeKick(*wm))
        return -1;
    _moveToFreeKickPoint(ACT_ALTERNATIVE_JUMP);
    wm->jumps += 1;
    wm->sidePreferenceRepeats = 0;
    _neckReset();
    return ACT_ALTERNATIVE_JUMP;
}

int HystereticAgent::GoalieFreeKick()
{
    if (_tagQueued(ACT_GOALIE_FREE_KICK) || wm->role != WorkingMemory::GOALIE_ROLE ||
        !wm->ballKickable || !ownFreeKick(*wm) || !insidePenaltyBox(wm->position))
        return -1;
    const bool ballAway = wm->ballSeen && wm->ball != nullptr && wm->ball->dist > GOALIE_BALL_REACH;
    const bool lastJump = wm->jumps == MAXJUMPS && MULTIPLEJUMPS != 0;
    if (!(ballAway || lastJump) || !isKnown(wm->toRelative))
        return -1;

    const String kick = formatCommand("(kick %.2f %.2f)", 0.3, wm->toRelative);
    _replacePlan({{kick, -1}, {kick, ACT_GOALIE_FREE_KICK}});
    wm->jumps = 0;
    _neckReset();
    return ACT_GOALIE_FREE_KICK;
}

int HystereticAgent::GoalieFreeKickApproach()
{
    if (_anyTagQueued({ACT_GOALIE_GOAL_KICK_ADJUST, ACT_GOALIE_FREE_KICK_APPROACH,
                       ACT_GOALIE_GOAL_KICK, ACT_GOALIE_FREE_KICK}) ||
        wm->projected || wm->role != WorkingMemory::GOALIE_ROLE || wm->ballKickable ||
        !insidePenaltyBox(wm->position) || !wm->ballSeen || wm->ball == nullptr ||
        !(wm->ball->dist > GOALIE_BALL_REACH) || !isKnown(wm->ball->dir))
        return -1;

    const double a = wm->ball->dir;
    if (std::fabs(a) > MINTURN) {
        // An empty command: a cycle in which nothing is sent.
        _replacePlan(
            {{String(""), -1}, {formatCommand("(turn %.2f)", a), ACT_GOALIE_FREE_KICK_APPROACH}});
    } else {
        _replacePlan({{halfDash(), -1}, {halfDash(), ACT_GOALIE_FREE_KICK_APPROACH}});
    }
    _neckReset();
    return ACT_GOALIE_FREE_KICK_APPROACH;
}

int HystereticAgent::GoalieGoalKick()
{
    if (_anyTagQueued({ACT_GOALIE_GOAL_KICK_ADJUST, ACT_GOALIE_FREE_KICK_APPROACH,
                       ACT_GOALIE_GOAL_KICK, ACT_GOALIE_FREE_KICK, ACT_PASS, ACT_THROUGH_PASS,
                       ACT_GOALIE_CLEAR}) ||
        wm->role != WorkingMemory::GOALIE_ROLE || !wm->ballKickable || !ownGoalKick(*wm) ||
        !insidePenaltyBox(wm->position) ||
        distanceBetween(wm->position, wm->freeKickPoints[0]) <= GOAL_KICK_BUFFER ||
        !isKnown(wm->orientation))
        return -1;

    // The first-cycle velocity that brings the ball to rest on the spot.
    Vector wanted;
    wanted.set_xy(static_cast<double>(GOAL_KICK_SPOT.x) - wm->position.x,
                  static_cast<double>(GOAL_KICK_SPOT.y) - wm->position.y);
    wanted.rotate(-wm->orientation);
    if (isKnown(wm->ballRel))
        wanted -= wm->ballRel;
    wanted *= BALL_STOP_SHARE;

    Vector velocity;
    if (!_ballMotionInBody(velocity))
        velocity = Vector();
    Vector kick;
    Vector result;
    wm->resultant(velocity, wanted, kick, result);
    kick /= KICK_RATE;
    if (!isKnown(kick))
        return -1;

    _flushQueue();
    Accurate_Kick(static_cast<float>(kick.mag()), static_cast<float>(kick.head()), -1);
    // Nine cycles for the ball to come to rest.
    for (int wait = 1; wait <= 9; wait++)
        _queueBack(waitCommand(), wait == 9 ? ACT_GOALIE_GOAL_KICK : -1);
    _neckReset();
    return ACT_GOALIE_GOAL_KICK;
}

int HystereticAgent::GoalieGoalKickAdjust()
{
    if (_anyTagQueued({ACT_GOALIE_GOAL_KICK_ADJUST, ACT_GOALIE_FREE_KICK_APPROACH,
                       ACT_GOALIE_GOAL_KICK, ACT_GOALIE_FREE_KICK, ACT_PASS, ACT_THROUGH_PASS,
                       ACT_GOALIE_CLEAR}) ||
        wm->role != WorkingMemory::GOALIE_ROLE || !wm->ballSeen || wm->ball == nullptr ||
        wm->ball->dist < GOALIE_BALL_REACH || !ownGoalKick(*wm) ||
        !(distanceBetween(wm->position, wm->freeKickPoints[0]) < GOAL_KICK_BUFFER) ||
        !isKnown(wm->ballRel))
        return -1;

    wm->goalieHoldCount = 20;
    std::vector<PlanStep> plan;
    const double heading = wm->ballRel.head();
    if (std::fabs(heading) > MINTURN)
        plan.push_back({formatCommand("(turn %.2f)", heading), -1});
    plan.push_back({halfDash(), ACT_GOALIE_GOAL_KICK_ADJUST});
    _replacePlan(plan);
    _neckReset();
    return ACT_GOALIE_GOAL_KICK_ADJUST;
}

// ------------------------------------------------------ field set pieces

int HystereticAgent::FreeKickAdjust()
{
    if (_anyTagQueued({ACT_FREE_KICK_ADJUST, ACT_FREE_KICK_STEP, ACT_FREE_KICK_SCAN}) ||
        wm->role == WorkingMemory::GOALIE_ROLE || !wm->ballSeen || wm->ball == nullptr ||
        wm->dribbleTargetVisible || !isKnown(wm->dribbleTarget) || !isKnown(wm->ball->dir))
        return -1;

    _flushQueue();
    // Facing away from the target, with a detour when the ball lies on the
    // way or the last walk made no progress.
    const float back = static_cast<float>(normaliseAngle(wm->dribbleTarget.head() - 180));
    const double a = wm->ball->dir;
    double side = 0;
    bool detour = false;
    if (std::fabs(normaliseAngle(a - back)) < 30) {
        side = a > 0 ? -45 : 45;
        detour = true;
    }
    if (wm->ball->dist == wm->prevBallDist) {
        side = a > 0 ? -90 : 90;
        detour = true;
    }

    const String dash = halfDash();
    std::vector<PlanStep> plan;
    auto threeDashes = [&]() {
        for (int i = 0; i < 3; i++)
            plan.push_back({dash, -1});
    };
    // Directions are compared and added folded into a half turn either
    // way: a ball just across the back direction's fold still lies on the
    // way, and a turn beyond a half turn would be cut to a half turn the
    // wrong way round by the server.
    const double off = normaliseAngle(back + side);
    if (std::fabs(off) > MINTURN)
        plan.push_back({formatCommand("(turn %.2f)", off), -1});
    threeDashes();
    if (detour) {
        for (int leg = 0; leg < 2; leg++) {
            plan.push_back({formatCommand("(turn %.2f)", -side), -1});
            threeDashes();
        }
    }
    plan.push_back({dash, ACT_FREE_KICK_ADJUST});
    _replacePlan(plan);
    _neckReset();
    return ACT_FREE_KICK_ADJUST;
}

int HystereticAgent::FreeKickStep()
{
    if (_anyTagQueued({ACT_FREE_KICK_STEP, ACT_FREE_KICK_ADJUST, ACT_FREE_KICK_SCAN}) ||
        !wm->dribbleTargetVisible || !wm->ballSeen || wm->ball == nullptr ||
        !(wm->ball->dist > 0.485f) || !isKnown(wm->ball->dir))
        return -1;

    std::vector<PlanStep> plan;
    if (std::fabs(wm->ball->dir) > MINTURN)
        plan.push_back({formatCommand("(turn %.2f)", wm->ball->dir), -1});
    plan.push_back({halfDash(), ACT_FREE_KICK_STEP});
    _replacePlan(plan);
    _neckReset();
    return ACT_FREE_KICK_STEP;
}

int HystereticAgent::FreeKickScan()
{
    if (_anyTagQueued({ACT_FREE_KICK_SCAN, ACT_FREE_KICK_ADJUST, ACT_FREE_KICK_STEP}) ||
        !wm->dribbleTargetVisible)
        return -1;

    _flushQueue();
    const double heading = wm->dribbleTarget.head();
    if (isKnown(wm->dribbleTarget) && std::fabs(heading) > MINTURN) {
        _queueBack(formatCommand("(turn %.2f)", heading), ACT_FREE_KICK_SCAN);
        _neckReset();
        return ACT_FREE_KICK_SCAN;
    }
    if (wm->body != nullptr && wm->body->viewWidth != 2) {
        _wideView();
        _neckReset();
        wm->viewResetArmed = false;
        return ACT_FREE_KICK_SCAN;
    }
    return wm->projected ? ACT_FREE_KICK_SCAN : -1;
}
