// The update rules: the first step of every decision, which turns the newest
// perceptions into the facts of the working memory that the subsumption
// rules, the actions and the task predicates read.
#include "hystereticagent.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// Sentinel for facts that have no value. known() treats any magnitude at or above it, and any
// non-finite number, as unknown.
const double UNKNOWN = WorkingMemory::UNKNOWN;
const int NO_RATING = INT_MIN + 1;

// Play states by their index in RefereeMessages.
const int KICK_OFF_L = 1;
const int KICK_OFF_R = 2;
const int GOAL_KICK_L = 7;
const int GOAL_KICK_R = 8;
const int FREE_KICK_L = 9;
const int FREE_KICK_R = 10;
const int GOAL_L = 23;
const int GOAL_R = 24;
const int PENALTY_SETUP_L = 27;
const int PENALTY_READY_L = 29;
const int PENALTY_TAKEN_L = 31;
const int PENALTY_TAKEN_R = 32;

bool known(double value)
{
    // UNKNOWN itself fails the strict comparison, so a field set to the sentinel reads as unknown.
    return std::isfinite(value) && std::fabs(value) < UNKNOWN;
}

bool known(Point p)
{
    return known(p.x) && known(p.y);
}

bool knownVector(const Vector& v)
{
    // A vector counts as known only if its length is below the sentinel and its heading is finite.
    return known(v.mag()) && std::isfinite(v.head());
}

// The play state of the given side's variant of a pair (odd: 'l', even: 'r').
int ofSide(int leftState, char side)
{
    // For example, ofSide(GOAL_KICK_L, 'r') gives 8, the same value as GOAL_KICK_R.
    return side == 'l' ? leftState : leftState + 1;
}

char otherSide(char side)
{
    return side == 'l' ? 'r' : 'l';
}

bool inside(Point p, const Rect& r)
{
    // Works whichever corners p1 and p2 hold, because each axis takes the min and max of the two.
    // The edges count as inside.
    return p.x >= std::min(r.p1.x, r.p2.x) && p.x <= std::max(r.p1.x, r.p2.x) &&
           p.y >= std::min(r.p1.y, r.p2.y) && p.y <= std::max(r.p1.y, r.p2.y);
}

// Direction of the field point (x, y) from the own position, relative to the
// body; unknown without an own pose.
double relativeDirection(const WorkingMemory& wm, double x, double y)
{
    if (!known(wm.position) || !known(wm.toRelative))
        return UNKNOWN;
    // The field angle to the point, in degrees, plus toRelative, normalised.
    return normaliseAngle(std::atan2(y - wm.position.y, x - wm.position.x) * RAD2DEG +
                          wm.toRelative);
}

double halfViewWidth(const BodyInfo* body)
{
    if (body == nullptr)
        return 45;
    // viewWidth 0 gives 22.5 and 2 gives 90. Any other value, and a missing body, gives 45.
    return body->viewWidth == 0 ? 22.5 : (body->viewWidth == 2 ? 90 : 45);
}

}  // namespace

void HystereticAgent::updateTimeInfo()
{
    // Without a pool, now equals the stored stamp, so elapsed is measured between two equal
    // stamps.
    const int now = wm->pool != nullptr ? wm->pool->timeStamp : rules.previousTimeStamp;
    wm->elapsed = cyclesBetween(now, rules.previousTimeStamp);
    rules.previousTimeStamp = now;
}

void HystereticAgent::updateTimingAdjustment() {}

void HystereticAgent::updateSelfVector()
{
    wm->update_self_vector();
}

void HystereticAgent::updateCollisionDetection()
{
    // Only ever clears the flag. It keeps its current value while the body, orientation and seen
    // ball are all present, the ball is within 0.5 and an enemy is near.
    const bool close = wm->body != nullptr && known(wm->orientation) && wm->ballSeen &&
                       wm->ball != nullptr && wm->ball->dist <= 0.5 && wm->nearEnemy(1.1f);
    if (!close)
        wm->collision = false;
}

void HystereticAgent::_updateRules()
{
    // Time comes first because elapsed is used by the ageing steps below, such as the enemy
    // goalie's age.
    updateTimeInfo();
    _updateKinematicTables();

    if (wm->body != nullptr) {
        wm->headAngle = wm->body->headAngle;
        // The view cone is centred on the head angle. For example, head 30 with normal width gives
        // viewLeft -15 and viewRight 75.
        const double half = halfViewWidth(wm->body);
        wm->viewLeft = -half + wm->headAngle;
        wm->viewRight = half + wm->headAngle;
    }
    wm->shootingDist = SHOOTING_DIST;

    updateFieldLocation();
    updateSelfVector();

    // The penalty and goal steps below may overwrite this play state for this decision, so they
    // must run before it is compared with the previous one.
    wm->playState = WorkingMemory::determinePlayState(playMode);
    _updatePenaltyShootOut();
    _updatePlayState();
    const int t = wm->pool != nullptr ? wm->pool->timeStamp : 0;
    _updateGoalieHold(t);

    wm->playing = wm->determinePlaying();
    wm->goalSeen = wm->pool != nullptr && wm->pool->goalCount > 0;
    wm->goal = wm->goalSeen ? wm->pool->goals[0] : nullptr;

    _updateGoal();
    _updateEnemyGoalie();

    wm->nearestEnemyDist = wm->nearestEnemy();
    updateDribbleTarget();
    updatePassLimitVectors();
    _updateDribbleBounds();

    // The ball pointer and ballSeen are refreshed only here, so the steps above still read the
    // previous decision's ball facts.
    wm->ball = wm->pool != nullptr ? wm->pool->ball : nullptr;
    wm->ballSeen = wm->ball != nullptr;
    updateCollisionDetection();

    // The half flags survive possessionInertia decisions without a located ball, because
    // _updateBallSeen resets the counter. With inertia 3, the counter reads 3, 2, 1, 0, and the
    // flags are cleared on the fourth decision without a sighting.
    if (rules.halfCounter == 0) {
        wm->ballInOwnHalf = false;
        wm->ballInEnemyHalf = false;
        rules.halfCounter = wm->possessionInertia;
    } else {
        rules.halfCounter--;
    }

    // Ball facts are reset every decision so that no stale value survives when the ball is not
    // seen. ballRel is saved into prevBallRel before _updateBallSeen overwrites it.
    wm->ballKickable = false;
    wm->ballNear = false;
    wm->ballVel.set_mag(UNKNOWN);
    wm->ballRelVel.set_mag(UNKNOWN);
    wm->prevBallRel = wm->ballRel;
    wm->ballNext.set_mag(UNKNOWN);

    if (wm->ballSeen)
        _updateBallSeen();
    else
        _updateBallUnseen();

    _updateViews();

    wm->determinePossession();
    wm->determineSolidPossession();

    const int index = wm->role - 1;
    // Roles 1 to 16 index the zone tables. When neither half flag is set, zone and home keep their
    // previous values.
    if (index >= 0 && index < 16) {
        if (wm->ballInEnemyHalf) {
            wm->zone = params->attackZone[index];
            wm->home = params->attackHome[index];
        } else if (wm->ballInOwnHalf) {
            wm->zone = params->defenceZone[index];
            wm->home = params->defenceHome[index];
        }
    }

    wm->teamMatesSeen = wm->count_team_mates();
    wm->noTeamMatesSeen = wm->teamMatesSeen == 0;

    _updateInterception();
    _updateOffsideLine();
    _updateHome();
    _updateKickChoices();
    _updatePlaying(t);
    _updateAfterBall();
}

void HystereticAgent::_updateKinematicTables()
{
    // The tables are rebuilt only when heteroType differs from the stored type. The type is stored
    // after the rebuild, so later decisions skip it.
    if (heteroType == wm->playerType)
        return;
    wm->computePlayerTypeTables();
    wm->playerType = heteroType;
}

void HystereticAgent::_updatePenaltyShootOut()
{
    if (wm->penaltySetups <= 0)
        return;
    // After a swap of sides the letters of the shoot-out words are the
    // other side's.
    const char own = wm->sidesSwapped ? otherSide(side) : side;
    const int ps = wm->playState;
    const bool ownSetup = ps == ofSide(PENALTY_SETUP_L, own);
    const bool ownReady = ps == ofSide(PENALTY_READY_L, own);
    const bool ownTaken = ps == ofSide(PENALTY_TAKEN_L, own);

    if (wm->role == WorkingMemory::GOALIE_ROLE) {
        // The goalie treats the other side's penalty-taken state as play on.
        if ((ps == PENALTY_TAKEN_L && own == 'r') || (ps == PENALTY_TAKEN_R && own == 'l'))
            wm->playState = PLAY_ON;
        if (ownSetup || ownReady || ownTaken)
            wm->home = Point{-54, -21.5f};
        return;
    }
    // This is true when penaltySetups % 22 is 2*unum-1, 2*unum or 2*unum+1. For example, unum 3
    // matches 5, 6 and 7. The chosen player then takes role 3 for the kick.
    if (std::abs(2 * unum - wm->penaltySetups % 22) < 2) {
        wm->role = 3;
        wm->chaseAttempt = 200;
        if (ownReady || ownTaken)
            wm->playState = PLAY_ON;
    }
}

void HystereticAgent::_updatePlayState()
{
    wm->playStateChanged = wm->playState != rules.previousPlayState;
    // A goal counts only on the decision the state turns into GOAL_L or GOAL_R, so a repeated goal
    // state is not counted twice.
    if (wm->playStateChanged && (wm->playState == GOAL_L || wm->playState == GOAL_R)) {
        const char scorer = wm->playState == GOAL_L ? 'l' : 'r';
        wm->goalDifference += scorer == side ? 1 : -1;
    }
    rules.previousPlayState = wm->playState;
}

void HystereticAgent::_updateGoalieHold(int t)
{
    if (wm->role != WorkingMemory::GOALIE_ROLE)
        return;
    if (wm->goalieHoldCount > 0) {
        wm->goalieHoldCount--;
        // The count is decremented first. For example, count 60 gives 8, and count 30 gives 2,
        // which is raised to 3. Count 1 becomes 0 and is then zeroed by the check below.
        wm->passTolerance = wm->goalieHoldCount / 5 - 4;
        if (wm->passTolerance <= 2)
            wm->passTolerance = 3;
        const int sinceCoach = cyclesBetween(t, coachMessageNumber);
        // Within 4 cycles of the coach message number, either way, the tolerance drops to 2 once
        // the hold count is 44 or less.
        if (wm->goalieHoldCount <= 44 && sinceCoach > -5 && sinceCoach < 5)
            wm->passTolerance = 2;
    }
    if (wm->goalieHoldCount <= 0)
        wm->passTolerance = 0;
}

// Without an own pose the goal's direction is unknown: it must not be taken
// for a direction to kick in.
void HystereticAgent::_updateGoal()
{
    const double x = wm->position.x;
    const double y = wm->position.y;
    if (!known(wm->position)) {
        wm->goalDist = static_cast<float>(UNKNOWN);
        wm->goalDir = static_cast<float>(UNKNOWN);
        return;
    }
    // Distance and body-relative direction to the point (52.5, 0).
    wm->goalDist = static_cast<float>(std::hypot(52.5 - x, y));
    wm->goalDir = static_cast<float>(relativeDirection(*wm, 52.5, 0));
}

void HystereticAgent::_updateEnemyGoalie()
{
    // A projected cycle leaves both the stored position and its age untouched.
    if (wm->projected)
        return;
    const Player* goalie = wm->getEnemyGoalie();
    if (goalie != nullptr && known(wm->position) && known(wm->orientation) && known(goalie->dist) &&
        known(goalie->dir)) {
        // The polar sighting is rotated by the own orientation and shifted by the own position
        // into field coordinates.
        Vector at(goalie->dist, goalie->dir);
        at.rotate(wm->orientation);
        at += wm->position;
        wm->enemyGoaliePos = at;
        wm->enemyGoalieAge = 0;
        return;
    }
    wm->enemyGoalieAge = cyclesAfter(wm->enemyGoalieAge, wm->elapsed);
    if (!knownVector(wm->enemyGoaliePos) || !known(wm->toRelative))
        return;
    const double dir =
        relativeDirection(*wm, wm->enemyGoaliePos.x_val(), wm->enemyGoaliePos.y_val());
    // A remembered position that should now lie in the view cone, yet was not seen, is forgotten.
    if (known(dir) && std::fabs(dir) < halfViewWidth(wm->body))
        wm->enemyGoaliePos.set_mag(UNKNOWN);
}

void HystereticAgent::_updateDribbleBounds()
{
    if (!knownVector(wm->dribbleTarget) || !known(wm->orientation)) {
        wm->dribbleLimitLeft = UNKNOWN;
        wm->dribbleLimitRight = UNKNOWN;
        return;
    }
    const double dir = wm->dribbleTarget.head();
    // Each limit is the dribble heading offset by dribbleAngle. It is then narrowed to the pass
    // limit, made body-relative, when that limit is tighter. For example, heading 0 and angle 30
    // give -30; a relative pass limit of -10 replaces it.
    wm->dribbleLimitLeft = normaliseAngle(dir - wm->dribbleAngle);
    const double left = normaliseAngle(wm->passLimitLeft - wm->orientation);
    if (normaliseAngle(left - wm->dribbleLimitLeft) > 0)
        wm->dribbleLimitLeft = left;
    wm->dribbleLimitRight = normaliseAngle(dir + wm->dribbleAngle);
    const double right = normaliseAngle(wm->passLimitRight - wm->orientation);
    if (normaliseAngle(right - wm->dribbleLimitRight) < 0)
        wm->dribbleLimitRight = right;
}

void HystereticAgent::_updateBallSeen()
{
    const Ball* ball = wm->ball;
    const float dist = ball->dist;
    const float dir = ball->dir;

    wm->ballRel = Vector(dist, dir);
    // avoidSide follows the side of the ball relative to the neck. It stays unchanged when the
    // ball is exactly ahead of the neck.
    const float aside = dir - neckAngle();
    if (aside > 0)
        avoidSide = 1;
    else if (aside < 0)
        avoidSide = -1;

    wm->ownControlDistance = std::min<double>(wm->ownControlDistanceStatic, dist);
    wm->ballNear = dist <= 2;
    wm->ballKickable = dist <= (wm->projected ? 0.9 * KICKABLE_AREA : KICKABLE_AREA);

    // Must be read before ballTime is overwritten two lines below, or the interval would always
    // span a single sighting.
    wm->ballSeenInterval = cyclesBetween(ball->time, wm->ballTime);
    wm->prevBallDist = rules.previousBallDist;
    wm->prevBallDir = rules.previousBallDir;
    wm->ballTime = ball->time;
    rules.previousBallDist = dist;
    rules.previousBallDir = dir;
    rules.rememberedBallDir = dir;
    wm->ballDist = dist;
    wm->ballDir = dir;

    if (wm->role == WorkingMemory::GOALIE_ROLE && wm->ballDist > 2)
        wm->jumps = -1;

    Point at;
    // Without an orientation or a field location, the position-based facts below keep their
    // previous values.
    if (!known(wm->orientation) || !wm->EnvObjLocation(ball, at))
        return;
    wm->ballPos = at;
    wm->ballInEnemyHalf = at.x >= 0;
    wm->ballInOwnHalf = at.x < 0;
    // A located ball renews the half flags for another possessionInertia decisions.
    rules.halfCounter = wm->possessionInertia;
    wm->turnSinceBall = static_cast<float>(wm->orientation - rules.orientationAtBall);
    rules.orientationAtBall = static_cast<float>(wm->orientation);
    wm->update_ball_rel_vector();
    wm->update_ball_abs_vector();

    const bool speedKnown = wm->ballVel.mag() != UNKNOWN;
    if (wm->collision && speedKnown) {
        // On a collision the ball's velocity is reversed and cut to a tenth. The relative velocity
        // is then rebuilt: the decayed ball velocity minus the decayed own velocity, turned into
        // the body frame, and divided by the ball decay again.
        wm->ballVel *= -0.1;
        Vector rel = wm->ballVel;
        rel *= WorkingMemory::BALL_DECAY;
        Vector own = wm->ownVel;
        own *= PLAYER_DECAY;
        rel -= own;
        rel.rotate(-wm->orientation);
        rel /= WorkingMemory::BALL_DECAY;
        wm->ballRelVel = rel;
    }

    if (speedKnown) {
        wm->predict_ball_next_cycle();
        const double speed = wm->ballVel.mag();
        const double edgeX = std::fabs(36 - KICKABLE_AREA);
        const double edgeY = std::fabs(34 - KICKABLE_AREA);
        // A ball moving at a plausible speed, away from the edges and out of kicking reach, is
        // taken as being in play, unless the play state changed on this decision.
        if (!wm->playStateChanged && speed > BALL_SPEED_ERROR &&
            speed < WorkingMemory::BALL_SPEED_MAX + BALL_SPEED_ERROR && std::fabs(at.x) < edgeX &&
            std::fabs(at.y) < edgeY && dist > KICKABLE_AREA + 0.1) {
            wm->playState = PLAY_ON;
            wm->playing = true;
        }
        if (wm->ballPath[0].mag() < 2 - BALL_SPEED_ERROR)
            wm->ballNear = true;
    }

    wm->ballInZone = inside(wm->ballPos, wm->zone);
}

// The direction toward the remembered place is worked out whole (atan2): a
// ball straight across from the agent is at 90 degrees, not 0.
void HystereticAgent::_updateBallUnseen()
{
    wm->ballRel.set_mag(UNKNOWN);
    wm->ownControlDistance = wm->ownControlDistanceStatic;
    const int t = wm->pool != nullptr ? wm->pool->timeStamp : wm->ballTime;
    // Without a pool, t is ballTime itself, so the unseen interval is taken between equal times.
    wm->ballUnseenFor = cyclesBetween(t, wm->ballTime);
    if (known(wm->position) && known(wm->ballPos)) {
        wm->ballDist = static_cast<float>(
            std::hypot(wm->ballPos.x - wm->position.x, wm->ballPos.y - wm->position.y));
        const double dir = relativeDirection(*wm, wm->ballPos.x, wm->ballPos.y);
        // If the direction is unknown, the last ballDir is kept.
        if (known(dir))
            wm->ballDir = static_cast<float>(dir);
    } else {
        wm->ballDist = static_cast<float>(UNKNOWN);
    }

    if (!known(rules.rememberedBallDir) || !known(wm->orientationChange))
        return;
    // The remembered direction is turned against the body's turn each decision. With neck 0, d =
    // 30 lies within the ±45 window and is forgotten, because it should be visible; d = 60 sets
    // avoidSide to 1.
    const double d = normaliseAngle(rules.rememberedBallDir - wm->orientationChange);
    rules.rememberedBallDir = static_cast<float>(d);
    const double neck = neckAngle();
    if (normaliseAngle(-45 - neck) < d && d < normaliseAngle(45 - neck))
        rules.rememberedBallDir = static_cast<float>(UNKNOWN);
    else if (d < 0)
        avoidSide = -1;
    else if (d > 0)
        avoidSide = 1;
}

void HystereticAgent::_updateViews()
{
    const bool goalie = wm->role == WorkingMemory::GOALIE_ROLE;
    const BodyInfo* body = wm->body;
    const bool ballClose = wm->ballSeen && wm->ball->dist <= wm->neighbourhood;

    // In play on, the goalie narrows a wider view when the ball is within the neighbourhood now or
    // its predicted next position is.
    if (goalie && body != nullptr && body->viewWidth != 0 && wm->playState == PLAY_ON) {
        const bool coming = wm->ballVel.mag() != UNKNOWN &&
                            wm->ballPath[0].mag() < wm->neighbourhood - BALL_SPEED_ERROR;
        if (ballClose || coming)
            sock.sendMessage("(change_view narrow high)");
    }

    // -1 means no deferred request. 1 and 2 are set instead of sending when a projected cycle
    // defers view changes.
    wm->viewRequest = -1;
    if (!viewSynchronised || body == nullptr)
        return;

    const int width = body->viewWidth;
    if (goalie) {
        if (width == 0 && wm->playState != PLAY_ON && ballClose && wm->doubleSeeLast) {
            if (wm->projected && wm->deferViewChange)
                wm->viewRequest = 2;
            else
                sock.sendMessage("(change_view wide high)");
        }
        if (!wm->projected && width != 1 && !ballClose &&
            (width == 2 || (width == 0 && wm->doubleSeeLast)))
            sock.sendMessage("(change_view normal high)");
        return;
    }

    // A wide view, or a narrow one after doubleSeeLast, is reset to normal unless an offside check
    // or one of these queued actions needs it. The first qualifying decision only arms the reset,
    // and nothing here disarms it.
    if ((width == 2 || (width == 0 && wm->doubleSeeLast)) && !wm->offsideCheck &&
        !_tagQueued(ACT_INTERCEPT) && !_tagQueued(SPRINT_END_TAG) &&
        !_tagQueued(ACT_FREE_KICK_ADJUST) && !_tagQueued(ACT_FREE_KICK_STEP) &&
        !_tagQueued(ACT_FREE_KICK_SCAN)) {
        if (!wm->viewResetArmed) {
            wm->viewResetArmed = true;
        } else if (wm->projected && wm->doubleSeeLast && wm->deferViewChange) {
            wm->viewRequest = 1;
        } else {
            sock.sendMessage("(change_view normal high)");
        }
    }
}

void HystereticAgent::_updateInterception()
{
    // Cleared on every decision and only set by a successful intercept search below.
    wm->interceptable = false;
    if (wm->ballKickable)
        return;
    const bool goalie = wm->role == WorkingMemory::GOALIE_ROLE;
    const bool speedKnown = wm->ballVel.mag() != UNKNOWN;
    if ((goalie || wm->playState == PLAY_ON) && speedKnown && wm->ballSeen) {
        if (goalie) {
            // The goalie searches with a reach of 2.0 in any play state, but only for a ball
            // outside the neighbourhood or one heading more than 90 degrees away.
            if (wm->ballDist > wm->neighbourhood || std::fabs(wm->ballVel.head()) > 90)
                wm->interceptable =
                    wm->find_ball_intercept(wm->interceptVector, wm->interceptTurns, 2.0);
        } else if (!wm->teamSolidPossession) {
            wm->interceptable =
                wm->find_ball_intercept(wm->interceptVector, wm->interceptTurns, KICKABLE_AREA);
        }
    }
    if (goalie)
        return;
    // A field player drops interception that would take more than 10 cycles. It also drops it when
    // the enemy holds the ball 1.5 ahead in x, unless the ball's next position stays within reach
    // and no enemy can kick it.
    if (wm->interceptCycles > 10) {
        wm->interceptable = false;
    } else if (wm->enemySolidPossession && wm->ballPos.x > wm->position.x + 1.5) {
        const bool stillOurs = wm->ballNext.mag() != UNKNOWN &&
                               wm->ballNext.mag() <= KICKABLE_AREA - BALL_SPEED_ERROR &&
                               !wm->enemyKickable(1.5);
        if (!stillOurs)
            wm->interceptable = false;
    }
}

void HystereticAgent::_updateOffsideLine()
{
    const double x = wm->position.x;
    // The check runs only while it is requested, nothing is queued, the body faces within
    // offsideAngleBuffer of the toRelative reference, and the position is known and not projected.
    if (wm->offsideCheck && _queuedCount() == 0 && known(wm->toRelative) &&
        std::fabs(wm->toRelative) <= wm->offsideAngleBuffer && !wm->projected && known(x)) {
        wm->offsideLine = x;
        int count = 0;
        double deepest = 0;
        double second = 0;
        OpponentPlayerIterator opponents(wm->pool, wm->teamName);
        for (Player* p = opponents(); p != nullptr; p = opponents()) {
            Point at;
            // Only visible opponents that can be located and are ahead of the own x are ranked.
            // For example, opponents at 30, 40 and 20 give a deepest of 40 and a second of 30.
            if (!wm->withinView2(p) || !wm->EnvObjLocation(p, at) || at.x <= x)
                continue;
            count++;
            if (at.x > deepest) {
                second = deepest;
                deepest = at.x;
            } else if (at.x > second) {
                second = at.x;
            }
        }
        wm->offside = false;
        if (count >= 2) {
            wm->offsideLine = second;
        } else if (x > -wm->homeBuffer * wm->safetyRadius &&
                   (!wm->ballSeen || wm->ballPos.x <= x)) {
            wm->offside = true;
            wm->offsideLine = x < 0 ? -0.5 : x;
        }
        if (!wm->offside && wm->ballSeen && wm->ballPos.x > wm->offsideLine)
            wm->offsideLine = wm->ballPos.x;
        wm->offsideCheck = false;
        // The check is consumed; the inertia then counts down on later unprojected decisions.
        wm->offsideInertia = wm->offside ? URGENT_OFFSIDE_INERTIA : DEFAULT_OFFSIDE_INERTIA;
        sock.sendMessage("(change_view normal high)");
    } else if (!wm->projected && wm->offsideInertia != 0) {
        wm->offsideInertia--;
    }
    // The line is never left behind a seen ball.
    if (wm->ballSeen && wm->ballPos.x > wm->offsideLine)
        wm->offsideLine = wm->ballPos.x;
}

void HystereticAgent::_updateGoalieHome()
{
    // If the ball has been unseen longer than ballInertia, the previous home is kept.
    if (!wm->ballSeen && wm->ballUnseenFor > wm->ballInertia)
        return;
    const double bx = wm->ballPos.x;
    const double by = wm->ballPos.y;
    Point& home = wm->home;

    if (home.x > bx) {
        // The home is kept behind the ball by safetyRadius*homeBuffer, and never below -52.5.
        home.x = static_cast<float>(bx - wm->safetyRadius * wm->homeBuffer);
        if (home.x < -52.5f)
            home.x = -52;
    }

    // This walks the line from (-52.5-GOAL_BUFFER, 0) through the ball, moving home.x back in
    // steps of 0.1 until |y| is within 6.51. If u is not positive, or x passes -52, home becomes
    // (-52, ±6.51) on the ball's side.
    const double u = 52.5 + bx + GOAL_BUFFER;
    bool onLine = u > 0;
    while (onLine) {
        home.y = static_cast<float>(by / u * (home.x + 52.5 + GOAL_BUFFER));
        if (std::fabs(home.y) <= 6.51f)
            break;
        home.x = static_cast<float>(home.x - 0.1);
        onLine = home.x >= -52;
    }
    if (!onLine)
        home = Point{-52, by < 0 ? -6.51f : 6.51f};
    if (home.x < -52.5f)
        home.x = -52;

    // Only a ball within x < -36 and |y| < 20.16, less the error margin, triggers the set-play
    // placements.
    const bool inArea = bx < -36 - BALL_SPEED_ERROR && std::fabs(by) < 20.16 - BALL_SPEED_ERROR;
    if (!inArea)
        return;
    if (wm->playState == ofSide(FREE_KICK_L, side)) {
        home = wm->ballPos;
    } else if (wm->playState == ofSide(GOAL_KICK_L, side)) {
        // The ball's field direction, orientation plus ballDir, is more than 90 degrees off.
        if (known(wm->orientation) && std::fabs(normaliseAngle(wm->orientation + wm->ballDir)) > 90)
            home = Point{-53, 0};
        else
            home = bx < -46 ? wm->ballPos : Point{-48, 0};
    }
}

void HystereticAgent::_updateHome()
{
    if (wm->role == WorkingMemory::GOALIE_ROLE)
        _updateGoalieHome();
    else
        wm->home = updateConservativePositioning(wm->role, wm->home, wm->zone);

    // Without an own position there is no way home to point along.
    if (known(wm->toRelative))
        wm->homeDir = known(wm->position)
                          ? static_cast<float>(relativeDirection(*wm, wm->home.x, wm->home.y))
                          : static_cast<float>(UNKNOWN);

    if (known(wm->position)) {
        const double away = std::hypot(wm->home.x - wm->position.x, wm->home.y - wm->position.y);
        // Hysteresis: within homeBuffer the player is at home, and beyond homeBuffer*safetyRadius
        // they are not. In between, the flag is unchanged. For example, 2 and 3 give a band from 2
        // to 6.
        if (away < wm->homeBuffer)
            wm->atHome = true;
        else if (away > wm->homeBuffer * wm->safetyRadius)
            wm->atHome = false;
    }
    wm->inZone = inside(wm->position, wm->zone);
}

void HystereticAgent::_updateKickChoices()
{
    // The pass and clear candidates are reset every decision.
    wm->clearVector.set_mag(UNKNOWN);
    wm->passVector.set_mag(UNKNOWN);
    wm->passReception.set_mag(UNKNOWN);
    wm->clearReception.set_mag(UNKNOWN);
    wm->clearRating = NO_RATING;
    wm->beyondShootingDist =
        wm->position.x >= 36 && known(wm->position.x) && wm->goalDist > wm->shootingDist;

    const float reach = KICKABLE_AREA + 0.3f;
    wm->homeObstacle = known(wm->homeDir) ? wm->obstaclePlayer(wm->homeDir, 90, reach) : nullptr;
    wm->frontObstacle = wm->obstaclePlayer(0, 90, reach);

    // Offside is dropped in the own half or once the ball is kickable.
    if (wm->position.x < 0 || wm->ballKickable)
        wm->offside = false;

    if (!wm->ballKickable) {
        // Without a kickable ball, clearDir keeps its previous value.
        wm->shotVector.set_mag(UNKNOWN);
        wm->shotRating = NO_RATING;
        return;
    }
    // An unknown goal direction leaves the clearance direction unknown too.
    wm->clearDir = wm->goalDir;
    // Deep in the own half, the clearance aims at (-10.5, ±27.2) on the player's own y side.
    if (wm->position.x < -36)
        wm->clearDir = relativeDirection(*wm, -10.5, wm->position.y < 0 ? -27.2 : 27.2);
}

void HystereticAgent::_updatePlaying(int t)
{
    if (wm->playing && wm->playState != PLAY_ON && wm->ballInOwnHalf) {
        const int k = static_cast<int>(std::fabs(wm->ballPos.x));
        // Out of play, with the ball in the own half at |x| = k, playing stops from k+KILL_TIME
        // cycles before each half's end until 6 cycles before it.
        const bool first = t < HALF_TIME - 6 && t > HALF_TIME - (k + KILL_TIME);
        const bool second = t < 2 * HALF_TIME - 6 && t > 2 * HALF_TIME - (k + KILL_TIME);
        if (first || second)
            wm->playing = false;
    }

    if (wm->role == WorkingMemory::GOALIE_ROLE)
        return;
    const double bx = wm->ballPos.x;
    const double by = wm->ballPos.y;
    const double margin = 2 * BALL_SPEED_ERROR;
    if (wm->playState == ofSide(FREE_KICK_L, side) && bx < -36 - margin &&
        std::fabs(by) < 20.16 - margin)
        wm->playing = false;
    // An own goal kick is left to others unless the ball lies at x >= -45 within |y| <= 3.
    if (wm->playState == ofSide(GOAL_KICK_L, side) && (bx < -45 || std::fabs(by) > 3))
        wm->playing = false;
}

void HystereticAgent::_updateAfterBall()
{
    const bool goalie = wm->role == WorkingMemory::GOALIE_ROLE;
    const double x = wm->position.x;
    const double y = wm->position.y;

    if (!goalie) {
        // Later checks override earlier ones. With aggression above 0, x in (33.3, 43.3] gives -4
        // even where the shooting check chose -7.
        int tolerance = PASS_TOLERANCE - 1;
        if (wm->beyondShootingDist)
            tolerance = PASS_TOLERANCE - 7;
        if (x > 47.5 && std::fabs(y) < 18)
            tolerance = PASS_TOLERANCE - 7;
        // aggression is updated only at the end of this method, so this reads the previous
        // decision's value.
        if (wm->aggression > 0) {
            if (x > 43.3)
                tolerance = PASS_TOLERANCE - 7;
            else if (x > 33.3)
                tolerance = PASS_TOLERANCE - 4;
        }
        wm->passTolerance = tolerance;
    }

    avoidWait = AVOID_WAIT != 0 && known(x) && wm->ballSeen && known(wm->ballPos.x) &&
                wm->ballPos.x > x && wm->ballDist < 2.2;

    if (goalie && wm->ballKickable && known(wm->orientation) &&
        std::fabs(wm->orientation) <= 1.5 * MINTURN)
        wm->determineSidePreference(20, 20);

    const float nearDist = wm->projected ? 1.5f : 0.7f;
    const double kickDist = wm->projected ? 1.5 : KICKABLE_AREA + 0.1;
    // Projected cycles widen both enemy margins to 1.5.
    wm->safeFromEnemy = !wm->nearEnemy(nearDist) && !wm->enemyKickable(kickDist);

    // The ball is passing when it is ahead now (|heading| < 90) and predicted next to be behind
    // (>= 120).
    wm->ballPassing = wm->ballVel.mag() != UNKNOWN && std::fabs(wm->ballRel.head()) < 90 &&
                      wm->ballNext.mag() != UNKNOWN && std::fabs(wm->ballNext.head()) >= 120;
    const double kickable = wm->projected ? 0.9 * KICKABLE_AREA : KICKABLE_AREA;
    wm->passingBallKickable = wm->ballPassing && kickable != 0;

    wm->inPenaltyAreaBefore = inPenaltyArea;
    // Both the player and the ball must be within x <= -36 and |y| <= 20.16.
    inPenaltyArea = !(x > -36 || std::fabs(y) > 20.16 || wm->ballPos.x > -36 ||
                      std::fabs(wm->ballPos.y) > 20.16);

    const int t = wm->pool != nullptr ? wm->pool->timeStamp : 0;
    // After stamp 4500, when losing by one or two goals, aggression scales with the deficit.
    // Otherwise it is half of AGGRESSION.
    if (t > 4500 && (wm->goalDifference == -1 || wm->goalDifference == -2))
        wm->aggression = std::abs(wm->goalDifference) * AGGRESSION;
    else
        wm->aggression = 0.5 * AGGRESSION;
}
