// Positioning, looking and offside actions: the ways a player moves without
// the ball.
#include "hystereticagent.h"

#include <cmath>

#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

const double UNKNOWN = WorkingMemory::UNKNOWN;
const double RAD = PI / 180.0;

// Lateral clearance below which a player on the way counts as in it.
const double CLEARANCE = 0.63f;
// Stamina margins of the zone cover and of getting onside, as the
// single-precision constants widened.
const double TIRED_MARGIN = 1200.0000476837158;
const double RESTED_MARGIN = 3300.0001311302185;

double clamp(double value, double low, double high)
{
    return value < low ? low : (value > high ? high : value);
}

// The set plays the zone cover takes part in, by the play state of their
// left-side variant; the right side's is the next number.
const int COVERED_SET_PLAYS[] = {3, 5, 7, 9, 11};  // kick_in, corner, goal_kick, free_kick,
                                                   // indirect_free_kick

// Formation positions before and after the 4-3-3 remapping; the others keep
// theirs.
const int REMAP_FROM[] = {2, 3, 4, 7, 8, 9, 11, 12, 14, 15};
const int REMAP_TO[] = {15, 11, 7, 12, 14, 3, 8, 2, 4, 9};

int remapped(int position)
{
    for (std::size_t i = 0; i < sizeof REMAP_FROM / sizeof REMAP_FROM[0]; i++) {
        if (REMAP_FROM[i] == position)
            return REMAP_TO[i];
    }
    return position;
}

// Roles 2 to 4 count as forwards and 11 to 15 as defenders when CoverZone picks its reach.
bool isForward(int role)
{
    return role >= 2 && role <= 4;
}

bool isDefender(int role)
{
    return role >= 11 && role <= 15;
}

}  // namespace

// ------------------------------------------------------------------ steps

void HystereticAgent::_coverTurn(double a, double v, double& t, double& n) const
{
    // t is the turn argument that turns the body by a at speed v, cut to ±180. n is the neck angle
    // to the ball after the real turn t / factor, cut to ±90. At rest, a at 30 and the ball at 50
    // give t 30 and n 20.
    const double factor = v * INERTIA_MOMENT + 1;
    t = clamp(factor * a, -180, 180);
    n = clamp(normaliseAngle(wm->ballDir - t / factor), -90, 90);
}

// A stale homeDir survives an update without orientation, so the orientation
// is asked for as well.
bool HystereticAgent::_coverBearingsKnown() const
{
    return isKnown(wm->toRelative) && isKnown(wm->homeDir) && isKnown(wm->position) &&
           isKnown(wm->home) && isKnown(wm->ballDir);
}

bool HystereticAgent::_backingUp(double v, double& t, double& n) const
{
    // When the ball lies more than 120 degrees from the way home, the player faces away from home
    // and the callers negate the dash power, so it walks home backwards. A homeDir of 30 gives a
    // facing of -150.
    if (!(std::fabs(normaliseAngle(wm->ballDir - wm->homeDir)) > 120))
        return false;
    const double away =
        wm->homeDir < 0 ? normaliseAngle(wm->homeDir + 180) : normaliseAngle(wm->homeDir - 180);
    _coverTurn(away, v, t, n);
    return true;
}

void HystereticAgent::_coverPlan(double t, double p1, double p2, double p3, int tag)
{
    // Both steps go in at the front, the tagged dash first, so the other step ends up ahead of it.
    // The plan is either turn t then dash p3, or dash p1 then dash p2.
    _flushQueue();
    const bool turning = std::fabs(t) > MINTURN;
    {
        ScopedLock lock(commandQueue.mutex);
        commandQueue.insertAtFront(formatCommand("(dash %.2f)", turning ? p3 : p2),
                                   static_cast<unsigned>(tag));
    }
    ScopedLock lock(commandQueue.mutex);
    commandQueue.insertAtFront(turning ? formatCommand("(turn %.2f)", t)
                                       : formatCommand("(dash %.2f)", p1));
}

bool HystereticAgent::_blockedOnWayHome(double power)
{
    Player* obstacle = wm->homeObstacle;
    // The obstacle counts as in the way when its offset across the line home is under CLEARANCE:
    // one 5 m away and 5 degrees off that line sits about 0.44 m aside.
    if (obstacle == nullptr ||
        !(obstacle->dist * std::fabs(std::sin(normaliseAngle(obstacle->dir - wm->homeDir) * RAD)) <
          CLEARANCE))
        return false;
    // Forward power starts an avoidance that keeps homeDir. Backward power starts the back
    // avoidance unless zone cover mode already runs. Zero power only reports the block. Callers
    // answer -1 whenever this returns true.
    if (power > 0) {
        _flushQueue();
        reactiveMode = MODE_AVOID;
        chaseDir = wm->homeDir;
        _avoidPlayer(*obstacle);
    } else if (power < 0 && reactiveMode != MODE_COVER_ZONE) {
        _flushQueue();
        reactiveMode = MODE_COVER_ZONE;
        _backAvoidance();
    }
    return true;
}

// The own team's set plays are always covered, and the opponents' only while the ball is farther
// than attempt. On side 'l', a play state of 10 is the opponents'.
bool HystereticAgent::_coverInSetPlay(double attempt) const
{
    const int ps = wm->playState;
    for (int leftState : COVERED_SET_PLAYS) {
        const int own = side == 'l' ? leftState : leftState + 1;
        const int theirs = side == 'l' ? leftState + 1 : leftState;
        if (ps == own)
            return true;
        if (ps == theirs)
            return wm->ballDist > attempt;
    }
    return false;
}

bool HystereticAgent::_interceptTurns(int& count)
{
    // Queues turns until the body is within 5 degrees of the intercept heading, counting the
    // cycles in count and letting the speed decay by PLAYER_DECAY per turn.
    const double heading = wm->interceptVector.head();
    double turned = 0;
    double speed = wm->dec_speed();
    count = 0;
    if (wm->interceptTurns == 0)
        return true;
    // No number of turns faces a heading that is no number.
    if (!std::isfinite(heading))
        return false;
    int queued = 0;
    while (std::fabs(turned) < std::fabs(heading) - 5) {
        // Past MAX_FACING_TURNS, the turns this loop queued are removed from the back by the tally
        // kept in queued, so commands queued earlier stay.
        if (count == MAX_FACING_TURNS) {
            ScopedLock lock(commandQueue.mutex);
            String dropped;
            for (; queued > 0; queued--)
                commandQueue.removeFromBack(dropped);
            return false;
        }
        // Whether the turn goes into the queue, told apart from what it
        // answers: a factor that overflows turns by nothing yet is queued.
        float factor;
        const float argument = turnArgument(heading - turned, speed, factor);
        if (std::fabs(argument) >= 5.0f)
            queued++;
        turned += Moving_Turn(heading - turned, speed, -1, 4);
        if (!std::isfinite(turned))
            return false;
        speed *= PLAYER_DECAY;
        count++;
    }
    return true;
}

void HystereticAgent::_interceptNeck()
{
    const double heading = wm->interceptVector.head();
    // interceptDir is the intercept heading in field terms. The neck aims relative to the body
    // once it faces the intercept heading: a target at 60 with a heading of 20 gives 40, cut to
    // ±90.
    wm->interceptDir = isKnown(wm->orientation) ? heading + wm->orientation : UNKNOWN;
    double n = wm->interceptNeckDir;
    if (n == UNKNOWN) {
        // Without a dribble target there is nothing to look at.
        if (!isKnown(wm->dribbleTarget))
            return;
        n = wm->dribbleTarget.head() - heading;
    }
    if (!std::isfinite(n))
        return;
    n = clamp(n, -90, 90);
    if (neckAngle() != n)
        pendingNeckCmd = formatCommand("(turn_neck %.2f)", n - neckAngle());
}

void HystereticAgent::_offsideViewTurns(int tag)
{
    // Plans two turns, the second at twice-decayed speed. When the second alone covers r, the
    // first is a turn of 0. Otherwise t2 is cut to 180 and t1 turns the rest at the once-decayed
    // factor: with far at 2 and r at 120, t2 turns 90 and t1 the other 30.
    const float u = static_cast<float>(wm->curr_speed());
    const float k = PLAYER_DECAY;
    const float r = wm->toRelative;
    const float far = 1 + u * INERTIA_MOMENT * k * k;
    float t2 = far * r;
    float t1 = 0;
    if (!(std::fabs(t2) < 180)) {
        t2 = static_cast<float>(clamp(t2, -180, 180));
        const float near = 1 + u * INERTIA_MOMENT * k;
        t1 = static_cast<float>(clamp(near * (r - t2 / far), -180, 180));
    }
    _flushQueue();
    _queueBack(formatCommand("(turn %.2f)", t1));
    _queueBack(formatCommand("(turn %.2f)", t2), tag);
}

void HystereticAgent::_neckTo(double target, const char* format)
{
    // An exactly equal neck angle sets no command.
    const double head = neckAngle();
    if (head != target)
        pendingNeckCmd = formatCommand(format, target - head);
}

// ---------------------------------------------------------------- actions

// The remapping is a permutation of ten outfield positions: every run moves
// each of them one step round the same cycle, so the team keeps its shape.
int HystereticAgent::ReturnHome()
{
    if (_tagQueued(ACT_RETURN_HOME))
        return -1;

    const String& formation = params->formation;
    // The remapping runs on every call under a 4-3-3 formation, to the role and to every entry of
    // params->positions alike.
    if (formation == "433" || formation == "433def" || formation == "433att") {
        wm->role = remapped(wm->role);
        for (int& position : params->positions)
            position = remapped(position);
    }
    // Roles 1 to 16 index startPos from 0; any other role moves nowhere.
    if (wm->role < 1 || wm->role > 16)
        return -1;

    const Point start = params->startPos[wm->role - 1];
    const String move = formatCommand("(move %.2f %.2f)", start.x, start.y);
    {
        ScopedLock lock(commandQueue.mutex);
        commandQueue.removeAll();
        commandQueue.insertAtBack(move);
        commandQueue.insertAtBack(move);
        commandQueue.insertAtBack(move, ACT_RETURN_HOME);
    }
    wm->inZone = true;
    wm->offside = false;
    wm->offsideLine = 0;
    _neckReset();
    return ACT_RETURN_HOME;
}

int HystereticAgent::CoverZone()
{
    const bool playOn = wm->playState == PLAY_ON;
    // Play states 1 and 2 are refused. In play_on, a seen ball within the neighbourhood is refused
    // too. The ball must be seen at all.
    if (wm->penaltySetups > 0 || _tagQueued(ACT_COVER_ZONE) || wm->offside ||
        (wm->ballSeen && wm->ball->dist <= wm->neighbourhood && playOn) ||
        reactiveMode == MODE_AVOID || reactiveMode == MODE_CHASE || !wm->ballSeen ||
        wm->playState == 1 || wm->playState == 2 || !_coverBearingsKnown())
        return -1;
    if (!wm->playing && !_coverInSetPlay(COVER_ATTEMPT))
        return -1;
    if (wm->atHome)
        return -1;

    const double sim = STAMINA_INC_MAX;
    double p1 = sim;
    double p2 = sim;
    double p3 = sim;
    const double v = wm->dec_speed();
    double t;
    double n;
    _coverTurn(wm->homeDir, v, t, n);

    const double x = wm->position.x;
    const double bx = wm->ballPos.x;
    // The ball counts as near within 30 m along x, or within 18 m for a forward ahead of the ball
    // or a defender behind it. Only then, in play_on, do the dashes go to the maximum.
    double reach = 30;
    if ((isForward(wm->role) && x > bx) || (isDefender(wm->role) && x < bx))
        reach = 18;

    if (playOn && std::fabs(x - bx) < reach) {
        const double e = _effort();
        // p1 is the first dash from speed v. p2 follows that dash, its speed grown by p1's
        // acceleration and then decayed. p3 follows a turn cycle, so its speed only decays.
        p1 = static_cast<float>(_maxdash(v));
        p2 = static_cast<float>(_maxdash((v + e * p1 * DASH_POWER_RATE) * PLAYER_DECAY));
        p3 = static_cast<float>(_maxdash(v * PLAYER_DECAY));
    }

    // stopDead uses hysteresis: it is set once p1 passes stamina − TIRED_MARGIN + STAMINA_INC_MAX,
    // cleared only above STAMINA_INC_MAX + RESTED_MARGIN, and keeps its value in between.
    if (currentBody != nullptr) {
        const double stamina = currentBody->stamina;
        if (p1 > stamina - TIRED_MARGIN + sim)
            rules.stopDead = true;
        else if (stamina > sim + RESTED_MARGIN)
            rules.stopDead = false;
    }
    if (rules.stopDead) {
        const bool ballMoves = isKnown(wm->ballVel);
        const double heading = wm->ballVel.head();
        // A stopped player still dashes at recovery power when the ball heads toward an end that
        // its zone reaches past x ±52.5; otherwise it crawls at 13.
        const bool towardOwnEnd = ballMoves && std::fabs(heading) > 90 && wm->zone.p1.x < -52.5;
        const bool towardTheirEnd = ballMoves && std::fabs(heading) < 90 && wm->zone.p2.x > 52.5;
        const double power = towardOwnEnd || towardTheirEnd ? sim : 13;
        p1 = p2 = p3 = power;
    }

    // Backing up uses half of p1, negated, for all three steps, so the walk home goes backwards.
    if (_backingUp(v, t, n))
        p1 = p2 = p3 = -p1 * 0.5;

    if (_blockedOnWayHome(p1))
        return -1;

    _coverPlan(t, p1, p2, p3, ACT_COVER_ZONE);
    _neckTo(n);
    if (wm->ballDist > 25)
        _wideView();
    return ACT_COVER_ZONE;
}

int HystereticAgent::GoalieCoverZone()
{
    if (_anyTagQueued({ACT_GOALIE_COVER_ZONE, ACT_GOALIE_GOAL_KICK}) ||
        reactiveMode == MODE_AVOID || !wm->ballSeen || wm->playState == 1 || wm->playState == 2 ||
        !_coverBearingsKnown())
        return -1;
    if (!wm->playing && !_coverInSetPlay(GOALIE_COVER_ATTEMPT))
        return -1;
    if (wm->atHome)
        return -1;

    const double v = wm->dec_speed();
    // g is the distance home. When it is shorter than a full dash plus drift, the power is scaled
    // by g − v: with g at 1, v at 0.2 and p at 100, p becomes 80.
    const double g = std::hypot(static_cast<double>(wm->home.x) - wm->position.x,
                                static_cast<double>(wm->home.y) - wm->position.y);
    double p = _maxdash(v);
    double t;
    double n;
    _coverTurn(wm->homeDir, v, t, n);
    if (g < p * DASH_POWER_RATE + v)
        p = (g - v) * p;
    if (wm->ballInEnemyHalf || wm->playState != PLAY_ON)
        p = STAMINA_INC_MAX;
    if (_backingUp(v, t, n))
        p = -p * 0.5;

    if (_blockedOnWayHome(p))
        return -1;

    _coverPlan(t, p, p, p, ACT_GOALIE_COVER_ZONE);
    _neckTo(n);
    return ACT_GOALIE_COVER_ZONE;
}

int HystereticAgent::Intercept()
{
    if (_tagQueued(ACT_INTERCEPT) || !wm->interceptable || !isKnown(wm->interceptVector) ||
        wm->nearObstacle(static_cast<float>(wm->interceptVector.head()), 30, 1.0f))
        return -1;

    // Unlike GoalieIntercept, the whole queue is flushed first, so the turns and the sprint make
    // up the whole plan.
    _flushQueue();
    int count = 0;
    if (!_interceptTurns(count))
        return -1;
    _interceptNeck();

    const int wanted = wm->interceptViewWidth;
    const BodyInfo* body = wm->body;
    // View widths run 0 narrow, 1 normal and 2 wide. A normal or wide view is asked for only from
    // the other of the two, or from narrow after a double see. In a projected cycle with
    // deferViewChange, the request is recorded in viewRequest instead.
    if (body == nullptr || body->viewWidth != wanted) {
        if (wanted == 0) {
            sock.sendMessage("(change_view narrow high)");
            wm->viewResetArmed = false;
        } else if (wanted == 1 || wanted == 2) {
            const int other = wanted == 1 ? 2 : 1;
            const bool change = body != nullptr && (body->viewWidth == other ||
                                                    (body->viewWidth == 0 && wm->doubleSeeLast));
            if (change) {
                if (wm->projected && wm->doubleSeeLast && wm->deferViewChange)
                    wm->viewRequest = wanted;
                else
                    sock.sendMessage(wanted == 1 ? "(change_view normal high)"
                                                 : "(change_view wide high)");
            }
        }
    }

    // Each facing turn takes a cycle, so the sprint gets the intercept cycles less those turns,
    // plus 3.
    Sprint(static_cast<float>(wm->interceptVector.mag()), ACT_INTERCEPT,
           wm->interceptCycles - count + 3);
    return ACT_INTERCEPT;
}

bool HystereticAgent::_goalieReaches() const
{
    if (isKnown(wm->orientation) && isKnown(wm->position)) {
        // The intercept point is taken into field terms. Its y is folded with fabs, so points at y
        // and -y test alike against the zone's y range.
        Vector to = wm->interceptVector;
        to.rotate(wm->orientation);
        const double qx = to.x_val() + wm->position.x;
        const double qy = std::fabs(to.y_val() + wm->position.y);
        const Rect& zone = wm->zone;
        if (qx >= zone.p1.x && qx <= zone.p2.x && qy >= zone.p1.y && qy <= zone.p2.y)
            return true;
    }
    if (isKnown(wm->ballPos) && wm->ballPos.x < -35.5 && std::fabs(wm->ballPos.y) < 20)
        return true;
    return wm->ballSeen && wm->ball != nullptr && wm->ball->dist <= wm->chaseAttempt;
}

// Unlike the field player's, the goalie's intercept keeps what the queue
// holds unless that is the tail of a sprint.
int HystereticAgent::GoalieIntercept()
{
    if (_anyTagQueued({ACT_GOALIE_INTERCEPT, ACT_CATCH_BALL}) || !wm->interceptable ||
        !isKnown(wm->interceptVector))
        return -1;
    if (_tagQueued(SPRINT_END_TAG))
        _flushQueue();
    if (!_goalieReaches())
        return -1;

    int count = 0;
    if (!_interceptTurns(count))
        return -1;
    _interceptNeck();
    Sprint(static_cast<float>(wm->interceptVector.mag()), ACT_GOALIE_INTERCEPT,
           wm->interceptCycles - count + 3);
    return ACT_GOALIE_INTERCEPT;
}

int HystereticAgent::CoordResponse()
{
    const BodyInfo* body = wm->body;
    // The message is answered only in the cycle whose body time equals coordTime, and not while an
    // intercept runs.
    if (wm->penaltySetups >= 1 || !isKnown(wm->coordReceiveX) || !isKnown(wm->coordReceiveY) ||
        body == nullptr || cyclesBetween(body->time, wm->coordTime) != 0 ||
        _tagQueued(ACT_INTERCEPT))
        return -1;
    // The reception point can only be run to from a known pose.
    if (!isKnown(wm->position.x) || !isKnown(wm->position.y) || !isKnown(wm->orientation))
        return -1;

    _flushQueue();
    Vector to;
    to.set_xy(wm->coordReceiveX - wm->position.x, wm->coordReceiveY - wm->position.y);
    to.rotate(-wm->orientation);

    if (to.mag() <= KICKABLE_AREA)
        return -1;

    const double v = wm->dec_speed();
    // The first turn leaves whatever it could not cover. When that remainder exceeds MINTURN, a
    // second turn at decayed speed takes the rest.
    const double turned = Moving_Turn(static_cast<float>(to.head()), -1);
    if (std::fabs(normaliseAngle(turned - to.head())) > MINTURN)
        Moving_Turn(to.head() - turned, v * PLAYER_DECAY, -1, 5);

    const float power = static_cast<float>(_maxdash(v));
    if (to.mag() > 2.0)
        _queueBack(formatCommand("(dash %.5f)", power));
    _queueBack(formatCommand("(dash %.5f)", power), ACT_COORD_RESPONSE);

    if (isKnown(wm->coordX) && isKnown(wm->coordY)) {
        Vector along;
        along.set_xy(wm->coordX - wm->position.x, wm->coordY - wm->position.y);
        along.rotate(-wm->orientation);
        // The neck is aimed at the coordination aim point relative to the new facing, cut to ±90.
        const double n = clamp(along.head() - to.head(), -90, 90);
        const double head = neckAngle();
        if (head != n)
            pendingNeckCmd = formatCommand("(turn_neck %.5f)", normaliseAngle(n - head));
    }
    return ACT_COORD_RESPONSE;
}

int HystereticAgent::CheckOffside()
{
    if (wm->penaltySetups > 0)
        return -1;

    const double x = wm->position.x;
    if (wm->playState == PLAY_ON && wm->teamPossession) {
        // While the ball is more than 1.5 m ahead in x, the offside flag is cleared. Otherwise,
        // two visible opponents within 37 m and more than 1.2 m ahead also clear it. ahead only
        // counts opponents that pass every earlier test.
        if (!wm->projected && wm->ballPos.x > x + 1.5) {
            wm->offside = false;
            return -1;
        }
        int ahead = 0;
        OpponentPlayerIterator opponents(poolInUse, team);
        for (Player* p = opponents(); p != nullptr; p = opponents()) {
            Point at;
            if (normaliseAngle(p->dir - wm->viewLeft) >= 0 &&
                normaliseAngle(p->dir - wm->viewRight) <= 0 && p->dist < 37 &&
                wm->EnvObjLocation(p, at) && at.x > x + 1.2 && ++ahead > 1) {
                wm->offside = false;
                return -1;
            }
        }
    }

    if (_tagQueued(ACT_CHECK_OFFSIDE) || _tagQueued(ACT_INTERCEPT) || _tagQueued(SPRINT_END_TAG) ||
        wm->projected || reactiveMode != MODE_NONE || wm->offsideCheck || wm->offsideInertia != 0 ||
        !isKnown(wm->toRelative))
        return -1;

    // An unseen ball counts as away once it has gone unseen longer than ballInertia, or when its
    // last distance is over 5 m.
    const bool ballAway = wm->ballSeen ? wm->ball->dist > 5
                                       : (wm->ballUnseenFor > wm->ballInertia || wm->ballDist > 5);
    if (!ballAway)
        return -1;
    // The check runs only inside the field, at an x above -0.5 − safetyRadius·homeBuffer.
    if (!(x < 52.5 && x > -0.5 - wm->safetyRadius * wm->homeBuffer &&
          std::fabs(wm->position.y) < 34))
        return -1;

    if (wm->deferViewChange)
        wm->viewRequest = 2;
    else
        sock.sendMessage("(change_view wide high)");
    if (wm->doubleSeeBefore && wm->body != nullptr && wm->body->viewWidth == 0)
        wm->viewSyncRequest = true;

    _offsideViewTurns(ACT_CHECK_OFFSIDE);
    wm->offsideCheck = true;
    _neckReset();
    return ACT_CHECK_OFFSIDE;
}

int HystereticAgent::FocusOffsideView()
{
    if (wm->penaltySetups > 0 || _tagQueued(ACT_FOCUS_OFFSIDE_VIEW) || !wm->offsideCheck ||
        wm->projected || !isKnown(wm->toRelative) ||
        std::fabs(wm->toRelative) <= wm->offsideAngleBuffer)
        return -1;
    _offsideViewTurns(ACT_FOCUS_OFFSIDE_VIEW);
    _neckReset();
    return ACT_FOCUS_OFFSIDE_VIEW;
}

int HystereticAgent::GetOnside()
{
    // Without an orientation there is no way back to turn to.
    if (wm->penaltySetups > 0 || _tagQueued(ACT_GET_ONSIDE) || reactiveMode != MODE_NONE ||
        !wm->offside || !isKnown(wm->toRelative))
        return -1;

    _flushQueue();

    const float r = wm->toRelative;
    Player* obstacle = wm->frontObstacle;
    // When the way back is more than 90 degrees off and an obstacle lies less than CLEARANCE to
    // the side of the facing, the player avoids it and answers -1 with MODE_AVOID left set.
    if (std::fabs(r) > 90 && obstacle != nullptr &&
        obstacle->dist * std::fabs(std::sin(obstacle->dir * RAD)) < CLEARANCE) {
        reactiveMode = MODE_AVOID;
        chaseDir = 0;
        _avoidPlayer(*obstacle);
        return -1;
    }

    const double sim = STAMINA_INC_MAX;
    double power = 50;
    // A tired player gets onside only within 17 m of the ball in x, and then at half the recovery
    // power.
    if (currentBody != nullptr && currentBody->stamina < sim + TIRED_MARGIN) {
        if (std::fabs(wm->position.x - wm->ballPos.x) > 17)
            return -1;
        power = sim * 0.5;
    }

    const float away = r < 0 ? r + 180 : r - 180;
    const float turned = Moving_Turn(away, -1);
    double neck = 0;
    // When Moving_Turn turns by nothing, the player already faces away: an extra dash is added and
    // the neck goes to the ball. Otherwise the neck is centred.
    if (turned == 0) {
        neck = normaliseAngle(wm->ballDir);
        _queueBack(formatCommand("(dash %.2f)", power));
    }
    _queueBack(formatCommand("(dash %.2f)", power), ACT_GET_ONSIDE);
    _neckTo(neck);
    return ACT_GET_ONSIDE;
}

int HystereticAgent::LookForBall()
{
    if (_tagQueued(ACT_LOOK_FOR_BALL) || wm->projected || !idleFlag || _queuedCount() > 0 ||
        wm->ballSeen)
        return -1;
    _flushQueue();
    // Turning 72 degrees toward avoidSide plus the neck angle brings the body past where the head
    // last looked.
    const float turn = avoidSide * 72.0f + neckAngle();
    _queueBack(formatCommand("(turn %.2f)", turn), ACT_LOOK_FOR_BALL);
    _neckReset();
    return ACT_LOOK_FOR_BALL;
}

int HystereticAgent::LookAtBall()
{
    if (_tagQueued(ACT_LOOK_AT_BALL) || wm->projected || !idleFlag || _queuedCount() > 0 ||
        !wm->ballSeen)
        return -1;
    _flushQueue();

    const double head = neckAngle();
    const bool goalie = wm->role == WorkingMemory::GOALIE_ROLE;
    if (goalie && isKnown(wm->ballVel)) {
        // A goalie that knows the ball's motion turns toward ballPath[1] instead of toward the
        // ball, to one decimal.
        const double d = wm->ballPath[1].head();
        if (std::fabs(d) <= MINTURN && std::fabs(head) <= MINTURN)
            return -1;
        _queueBack(formatCommand("(turn %.1f)", d), ACT_LOOK_AT_BALL);
    } else {
        const double a = wm->ball->dir;
        if (std::fabs(a) > MINTURN || std::fabs(head) > MINTURN) {
            _queueBack(formatCommand("(turn %.2f)", a), ACT_LOOK_AT_BALL);
        } else {
            // With body and neck already on the ball, a goalie, or any player with the ball within
            // 25 m, needs nothing more.
            if (goalie || wm->ball->dist <= 25)
                return -1;
            if (wm->viewSyncRequest && !wm->deferViewChange) {
                sock.sendMessage("(change_view narrow high)");
                return ACT_LOOK_AT_BALL;
            }
            // The neck sweeps 30 degrees to either side, 75 in wide view and 7.5 in narrow view,
            // and the side flips on each call.
            double scan = 30;
            if (wm->body != nullptr && wm->body->viewWidth == 2)
                scan = 75;
            else if (wm->body != nullptr && wm->body->viewWidth == 0)
                scan = 7.5;
            pendingNeckCmd = formatCommand("(turn_neck %.2f)", scan * rules.neckScanSide);
            rules.neckScanSide = -rules.neckScanSide;
            return ACT_LOOK_AT_BALL;
        }
    }
    _neckReset();
    return ACT_LOOK_AT_BALL;
}
