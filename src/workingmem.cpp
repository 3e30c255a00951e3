#include "workingmem.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>

#include "player.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

const double DEG2RAD = 0.017453292519943295;

// The reach within which a team-mate controls the ball whatever it faces.
const double SOLID_CONTROL_REACH = 1.085;

// The goal mouth's half width, bounding the goalie's three pass regions; the
// penalty box's half width as the single-precision number the clearance
// search compares with.
const double GOAL_HALF_WIDTH = 7.01;
const double BOX_HALF_WIDTH = 21.16f;

bool isKnown(double value)
{
    return std::isfinite(value) && std::fabs(value) < WorkingMemory::UNKNOWN;
}

bool isKnown(const Vector& v)
{
    return isKnown(v.mag()) && std::isfinite(v.head());
}

bool isKnown(Point p)
{
    return isKnown(p.x) && isKnown(p.y);
}

Vector unknownVector()
{
    return Vector(WorkingMemory::UNKNOWN, 0.0);
}

// Position of a perceived object relative to the body.
Vector relative(const EnvObj* obj)
{
    return Vector(obj->dist, obj->dir);
}

bool isUnnamed(const Flag* flag)
{
    return flag->kind == ' ' && flag->letter1 == ' ' && flag->letter2 == ' '
        && flag->number == -1;
}

double squaredDistance(Point a, Point b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Distance between two seen objects from their distances and the angle
// between their directions, in single precision as the server's numbers are.
// Rounding can make the square slightly negative for two objects in one
// place; its absolute value keeps the root a number.
float separation(float d1, float d2, double angleDeg)
{
    const float c = std::cos(static_cast<float>(angleDeg * DEG2RAD));
    return std::sqrt(std::fabs(d1 * d1 + d2 * d2 - 2.0f * d1 * d2 * c));
}

// The players of a store in slot order; the first empty slot ends them.
template <typename F>
void forEachPlayer(const EnvObjPool* pool, F visit)
{
    if (pool == nullptr)
        return;
    for (int i = 0; i < EnvObjPool::MAX_PLAYERS; ++i) {
        Player* p = pool->players[i];
        if (p == nullptr)
            break;
        if (!visit(p))
            break;
    }
}

}  // namespace

// The counters of the two possession decisions, one set for the whole run.
namespace {
bool possessionStarted = false;
int possessionCounter = 0;
bool solidPossessionStarted = false;
int solidPossessionCounter = 0;
}  // namespace

void WorkingMemory::resetRunCounters()
{
    possessionStarted = false;
    possessionCounter = 0;
    solidPossessionStarted = false;
    solidPossessionCounter = 0;
}

WorkingMemory::WorkingMemory()
    : pool(nullptr), side(' '), role(0), teamName(), sidesSwapped(false), penaltySetups(0),
      viewRequest(0), deferViewChange(false), playerType(0), enemyGoalieNumber(0),
      aggression(0), goalDifference(0), position{0, 0}, modelPosition{0, 0},
      startPosition{0, 0}, body(nullptr), prevBody(nullptr), home{0, 0},
      zone{{0, 0}, {0, 0}}, coordReceiveX(0), coordReceiveY(0), coordX(0), coordY(0),
      coordTime(0), toRelative(0), goalDir(0), goalDist(0), neighbourhood(0),
      shootingDist(0), dribblingDist(0), ball(nullptr), ballSeen(false),
      ballKickable(false), ballNear(false), ballTime(0), ballSeenInterval(0),
      ballUnseenFor(0), prevBallDist(0), prevBallDir(0), ballPos{0, 0}, turnSinceBall(0),
      ballInertia(0), ballDist(0), ballDir(0), orientationChange(0), elapsed(0),
      homeObstacle(nullptr), frontObstacle(nullptr), goalSeen(false), minPassDist(0),
      playState(0), playStateChanged(false), playing(false), dribbleAngle(0),
      inZone(false), ownControlDistanceStatic(0), ownControlDistance(0),
      enemyControlDistance(0), chaseAttempt(0), possessionInertia(0),
      solidPossessionInertia(0), homeBuffer(0), homeDir(0), atHome(false),
      safetyRadius(0), beyondShootingDist(false), goal(nullptr), teamPossession(false),
      teamSolidPossession(false), enemySolidPossession(false), ballInOwnHalf(false),
      ballInEnemyHalf(false), ballInZone(false), orientation(0), modelOrientation(0),
      offsideInertia(0), offsideCheck(false), offside(false), offsideLine(0),
      offsideAngleBuffer(0), ownGoalieCatch(false), doubleSee(false),
      doubleSeeLast(false), doubleSeeBefore(false), viewSyncRequest(false), clearDir(0),
      interceptDir(0), interceptCycles(0), ballTravel(), selfTravel(), selfTravelSum(),
      dashTravel(), dashTravelAlt(), clearRating(0), passLimitLeft(0), passLimitRight(0),
      teamMatesSeen(0), noTeamMatesSeen(false), dribbleTargetVisible(false),
      dribbleLimitLeft(0), dribbleLimitRight(0), interceptable(false), interceptTurns(0),
      interceptViewWidth(0), interceptNeckDir(0), passTolerance(0), goalieHoldCount(0),
      enemyGoalieAge(0), shotRating(0), sidePreference(0), sidePreferenceRepeats(0),
      freeKickPoints(), jumps(0), projected(false), useModel(false), nearestEnemyDist(0),
      collision(false), modelPoseValid(false), headAngle(0), viewLeft(0), viewRight(0),
      viewResetArmed(false), inPenaltyAreaBefore(false), clearSteps(0), passFound(false),
      bodyDecided(false), safeFromEnemy(false), ballPassing(false),
      passingBallKickable(false), clearSpeed(0), passSpeed(0), passAngleOffset(0),
      lastBallSayTime(0), passReceiver(0), clearReceiver(0)
{
}

WorkingMemory::WorkingMemory(EnvObjPool* store, char ownSide, const String& team,
                             int type, const AgentParameters& params)
    : WorkingMemory()
{
    initialise(store, ownSide, team, type, params);
}

void WorkingMemory::initialise(EnvObjPool* store, char ownSide, const String& team,
                               int type, const AgentParameters& params)
{
    pool = store;
    side = ownSide;
    role = params.formationPosition;
    teamName = team;
    sidesSwapped = false;
    penaltySetups = 0;
    viewRequest = -1;
    deferViewChange = false;
    playerType = type;
    enemyGoalieNumber = -1;
    aggression = AGGRESSION;
    goalDifference = 0;

    // The coach has no formation position, so no table entry to take.
    const bool hasRole = role >= 1 && role <= 16;
    if (hasRole) {
        startPosition = params.startPos[role - 1];
        home = params.defenceHome[role - 1];
        zone = params.defenceZone[role - 1];
    } else {
        startPosition = Point{0, 0};
        home = Point{0, 0};
        zone = Rect{{-52.5f, -34.0f}, {52.5f, 34.0f}};
    }
    position = startPosition;
    modelPosition = startPosition;
    body = nullptr;
    prevBody = nullptr;
    coordReceiveX = coordReceiveY = 10000.0f;
    coordX = coordY = 10000.0f;
    coordTime = -2;
    toRelative = 0;
    goalDir = 0;
    goalDist = 105;
    neighbourhood = NEIGHBOURHOOD;
    shootingDist = SHOOTING_DIST;
    dribblingDist = DRIBBLING_DIST;
    ball = nullptr;
    ballSeen = false;
    ballKickable = false;
    ballNear = false;
    ballTime = 0;
    ballSeenInterval = 0;
    ballUnseenFor = 0;
    prevBallDist = prevBallDir = 0;
    ballPos = Point{0, 0};
    turnSinceBall = 0;
    ballInertia = BALL_INERTIA;
    ballRelVel = unknownVector();
    ballRel = unknownVector();
    prevBallRel = unknownVector();
    ballVel = unknownVector();
    ballDist = ballDir = 0;
    for (Vector& v : ballPath)
        v = Vector();
    ballNext = unknownVector();
    orientationChange = 0;
    ownVel = Vector();
    prevOwnVel = Vector();
    elapsed = 0;
    homeObstacle = nullptr;
    frontObstacle = nullptr;
    goalSeen = false;
    minPassDist = MIN_PASS_DIST;
    playState = 0;
    playStateChanged = false;
    playing = false;
    dribbleAngle = DRIBBLE_ANGLE;
    inZone = true;
    ownControlDistanceStatic = OWN_CONTROL_DISTANCE_STATIC;
    ownControlDistance = ownControlDistanceStatic;
    enemyControlDistance = ENEMY_CONTROL_DISTANCE;
    chaseAttempt = role == GOALIE_ROLE ? GOALIE_CHASE_ATTEMPT : CHASE_ATTEMPT;
    possessionInertia = POSSESSION_INERTIA;
    solidPossessionInertia = SOLID_POSSESSION_INERTIA;
    homeBuffer = role == GOALIE_ROLE ? GOALIE_HOME_BUFFER : HOME_BUFFER;
    homeDir = 0;
    atHome = false;
    safetyRadius = SAFETY_RADIUS;
    beyondShootingDist = false;
    passVector = unknownVector();
    goal = nullptr;
    teamPossession = false;
    teamSolidPossession = enemySolidPossession = false;
    ballInOwnHalf = ballInEnemyHalf = false;
    ballInZone = false;
    orientation = 0;
    modelOrientation = 0;
    offsideInertia = DEFAULT_OFFSIDE_INERTIA;
    offsideCheck = false;
    offside = false;
    offsideLine = 0;
    offsideAngleBuffer = OFFSIDE_ANGLE_BUFFER;
    shotVector = unknownVector();
    ownGoalieCatch = false;
    doubleSee = doubleSeeLast = doubleSeeBefore = false;
    viewSyncRequest = false;
    clearDir = 0;
    interceptDir = 0;
    interceptCycles = 0;
    clearVector = Vector();
    clearRating = NO_RATING;
    passLimitLeft = -75;
    passLimitRight = 75;
    teamMatesSeen = 0;
    noTeamMatesSeen = false;
    dribbleTarget = Vector(52.5, 0);
    dribbleTargetVisible = false;
    dribbleLimitLeft = dribbleLimitRight = UNKNOWN;
    interceptVector = unknownVector();
    interceptable = false;
    interceptTurns = 0;
    interceptViewWidth = 1;
    interceptNeckDir = 0;
    passTolerance = 0;
    goalieHoldCount = 0;
    enemyGoaliePos = unknownVector();
    enemyGoalieAge = 0;
    shotRating = NO_RATING;
    sidePreference = sidePreferenceRepeats = 0;
    freeKickPoints[0] = Point{-38.5f, 0.0f};
    freeKickPoints[1] = Point{-38.5f, -7.01f};
    freeKickPoints[2] = Point{-38.5f, 7.01f};
    jumps = 0;
    projected = false;
    useModel = false;
    nearestEnemyDist = UNKNOWN;
    collision = false;
    modelPoseValid = false;
    headAngle = 0;
    viewLeft = -45;
    viewRight = 45;
    viewResetArmed = true;
    inPenaltyAreaBefore = false;
    clearSteps = 15;
    passFound = false;
    bodyDecided = false;
    safeFromEnemy = true;
    ballPassing = false;
    passingBallKickable = true;
    clearSpeed = passSpeed = BALL_SPEED_MAX;
    passAngleOffset = 0;
    lastBallSayTime = -2;
    passReception = clearReception = Vector();
    passReceiver = clearReceiver = 0;

    computeKinematicTables();
}

void WorkingMemory::computeKinematicTables()
{
    ballTravel[0] = 0;
    for (int n = 1; n < TRAVEL_CYCLES; ++n)
        ballTravel[n] = ballTravel[n - 1] + std::pow(BALL_DECAY, n - 1);

    computePlayerTypeTables();

    const double speedMax = PLAYER_SPEED_MAX;
    for (int r = 0; r < DASH_ROWS; ++r) {
        double w = 0.1 * r;
        dashTravelAlt[r][0] = 0;
        for (int n = 1; n < TRAVEL_CYCLES; ++n) {
            w = std::fmin(speedMax, 0.4 * w + 0.6);
            dashTravelAlt[r][n] = dashTravelAlt[r][n - 1] + w;
        }
    }
}

void WorkingMemory::computePlayerTypeTables()
{
    const double decay = PLAYER_DECAY;
    const double speedMax = PLAYER_SPEED_MAX;
    const double dashAccel = 100.0 * static_cast<double>(DASH_POWER_RATE);

    selfTravel[0] = 0;
    selfTravelSum[0] = 0;
    for (int n = 1; n < TRAVEL_CYCLES; ++n) {
        selfTravel[n] = selfTravel[n - 1] + std::pow(decay, n - 1);
        selfTravelSum[n] = selfTravelSum[n - 1] + selfTravel[n];
    }

    for (int r = 0; r < DASH_ROWS; ++r) {
        double u = 0.1 * r;
        dashTravel[r][0] = 0;
        for (int n = 1; n < TRAVEL_CYCLES; ++n) {
            u = std::fmin(speedMax, dashAccel + decay * u);
            dashTravel[r][n] = dashTravel[r][n - 1] + u;
        }
    }
}

double WorkingMemory::ballTravelSeries(int n) const
{
    if (n <= 0)
        return 0;
    if (n < TRAVEL_CYCLES)
        return ballTravel[n];
    double sum = ballTravel[TRAVEL_CYCLES - 1];
    for (int j = TRAVEL_CYCLES - 1; j < n; ++j)
        sum += std::pow(BALL_DECAY, j);
    return sum;
}

// --- Localisation -----------------------------------------------------

// Flags after the first unnamed one (from slot 1 on) are not looked at; a
// flag in slot 1 stands in for an unnamed slot 0 without a test. An unnamed
// flag is never the answer: it has no field position, and localising from
// it would put the agent at the centre spot's distance.
Flag* WorkingMemory::_nearestKnownFlag()
{
    if (pool == nullptr)
        return nullptr;
    Flag* choice = pool->getFlag(0);
    pool->flagCursor = 0;
    if (choice == nullptr)
        return nullptr;
    if (isUnnamed(choice))
        choice = pool->nextFlag();
    for (Flag* f = pool->nextFlag(); f != nullptr && !isUnnamed(f); f = pool->nextFlag()) {
        if (choice == nullptr || isUnnamed(choice) || f->dist < choice->dist)
            choice = f;
    }
    if (choice == nullptr || isUnnamed(choice))
        return nullptr;
    return choice;
}

Point WorkingMemory::triangulate(const Flag* flag) const
{
    const Point unknown{10000.0f, 10000.0f};
    if (flag == nullptr || isUnnamed(flag) || !isKnown(flag->dist) || !isKnown(flag->dir)
        || !isKnown(orientation))
        return unknown;
    const double a = (orientation + flag->dir) * DEG2RAD;
    Point p;
    p.x = static_cast<float>(flag->get_x(side) - flag->dist * std::cos(a));
    p.y = static_cast<float>(flag->get_y(side) - flag->dist * std::sin(a));
    return p;
}

Vector WorkingMemory::multiTri()
{
    Flag* nearest = _nearestKnownFlag();
    if (pool != nullptr)
        pool->flagCursor = 0;
    if (nearest == nullptr)
        return unknownVector();
    const double bound = nearest->dist + 15.0;
    double sx = 0, sy = 0, sw = 0;
    for (int i = 0; i < EnvObjPool::MAX_FLAGS; ++i) {
        const Flag* f = pool->getFlag(i);
        if (f == nullptr)
            break;
        if (isUnnamed(f) || !(f->dist <= bound))
            continue;
        const Point p = triangulate(f);
        if (!isKnown(p))
            continue;
        // Standing on the flag: its place is the answer.
        if (f->dist == 0.0f) {
            Vector exact;
            exact.set_xy(p.x, p.y);
            return exact;
        }
        const double w = 1.0 / (static_cast<double>(f->dist) * f->dist);
        sx += w * p.x;
        sy += w * p.y;
        sw += w;
    }
    if (!(sw > 0))
        return unknownVector();
    Vector mean;
    mean.set_xy(sx / sw, sy / sw);
    return mean;
}

float WorkingMemory::field_orientation(const Line* line, int) const
{
    if (projected)
        return static_cast<float>(modelOrientation);
    if (line == nullptr || !isKnown(line->dir))
        return static_cast<float>(UNKNOWN);
    const double h = body != nullptr ? body->headAngle : 0.0;
    const double x = normaliseAngle(line->dir - h);
    double f = 90.0 - x;
    if (f > 90.0)
        f -= 180.0;
    return static_cast<float>(normaliseAngle(line->dir_from_centre(side) + f - h));
}

// Without an own pose the spot an object is seen at says nothing about
// where it is on the field.
bool WorkingMemory::EnvObjLocation(const EnvObj* obj, Point& p) const
{
    if (obj == nullptr || !isKnown(obj->dist) || !isKnown(obj->dir) || !isKnown(position)
        || !isKnown(toRelative))
        return false;
    const double d = obj->dist;
    const double a = static_cast<double>(toRelative) - obj->dir;
    const double across = std::fabs(d * std::sin(a * DEG2RAD));
    p.x = static_cast<float>(position.x + d * std::cos(a * DEG2RAD));
    if (normaliseAngle(a) > 0)
        p.y = static_cast<float>(position.y - across);
    else
        p.y = static_cast<float>(position.y + across);
    return true;
}

// --- Play state -------------------------------------------------------

int WorkingMemory::determinePlayState(const String& word)
{
    const std::size_t wordLength = static_cast<std::size_t>(word.length());
    for (int i = 0; i < NUM_REFEREE_MESSAGES; ++i) {
        const std::size_t n = std::min(wordLength, std::strlen(RefereeMessages[i]));
        if (std::strncmp(word.c_str(), RefereeMessages[i], n) == 0)
            return i;
    }
    return -1;
}

bool WorkingMemory::determinePlaying() const
{
    switch (side) {
    case 'l':
        return playState == 1 || playState == 3 || playState == 5 || playState == 7
            || playState == 9 || playState == 11 || playState == 13 || playState == PLAY_ON;
    case 'r':
        return playState == 2 || playState == 4 || playState == 6 || playState == 8
            || playState == 10 || playState == 12 || playState == 14 || playState == PLAY_ON;
    default:
        return false;
    }
}

// --- Ball and own motion ----------------------------------------------

void WorkingMemory::predict_ball_pos()
{
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !isKnown(ballVel)
        || !isKnown(orientation)) {
        for (Vector& v : ballPath)
            v = unknownVector();
        return;
    }
    Vector v = ballVel;
    v *= BALL_DECAY;
    v.rotate(-orientation);
    for (int k = 0; k < BALL_PATH_LENGTH; ++k) {
        Vector step = v;
        step *= ballTravelSeries(k + 1);
        Vector s = relative(ball);
        s += step;
        ballPath[k] = s;
    }
}

// An unknown own velocity leaves the ball's next place relative to the
// agent unknown too.
void WorkingMemory::predict_ball_next_cycle()
{
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !isKnown(ballVel)
        || !isKnown(ownVel) || !isKnown(orientation)) {
        ballNext = unknownVector();
        if (role == GOALIE_ROLE)
            ballPath[0] = ballPath[1] = unknownVector();
        return;
    }
    Vector b = ballVel;
    b.rotate(-orientation);
    b *= BALL_DECAY;
    Vector o = ownVel;
    o.rotate(-orientation);
    o *= PLAYER_DECAY;

    Vector next = relative(ball);
    next += b;
    next -= o;
    ballNext = next;
    if (role == GOALIE_ROLE) {
        ballPath[0] = next;
        b *= BALL_DECAY;
        o *= PLAYER_DECAY;
        next += b;
        next -= o;
        ballPath[1] = next;
    }
}

double WorkingMemory::dec_speed() const
{
    if (elapsed == 0 || body == nullptr)
        return 0;
    const double cap = static_cast<double>(PLAYER_DECAY) * PLAYER_SPEED_MAX;
    const double speed = body->speedAmount;
    if (std::isnan(speed) || speed < 0)
        return 0;
    return speed < cap ? speed : cap;
}

// Without a positive decay the speed before it cannot be recovered.
double WorkingMemory::curr_speed() const
{
    if (!(PLAYER_DECAY > 0) || !std::isfinite(PLAYER_DECAY))
        return 0;
    return dec_speed() / PLAYER_DECAY;
}

void WorkingMemory::update_self_vector()
{
    if (body != nullptr && isKnown(orientation))
        ownVel.set_mag_head(curr_speed(),
                            orientation + body->headAngle + body->speedDir);
    else
        ownVel.set_mag(UNKNOWN);
}

// A velocity from two sightings needs both distances, and two cycles apart
// both cycles' own velocities; without them it is left unknown rather than
// made up (the cut to the top speed would hide a made-up one).
void WorkingMemory::update_ball_rel_vector()
{
    if (ball == nullptr) {
        ballRelVel.set_mag(UNKNOWN);
        return;
    }
    const double h = body != nullptr ? body->headAngle : 0.0;

    if (isKnown(ball->distChg) && isKnown(ball->dirChg)) {
        const double theta = (ball->dir - h) * DEG2RAD;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        const double w = ball->dirChg * DEG2RAD;
        const double d = ball->dist;
        const double r = ball->distChg;
        const double y = r * s + w * d * c;
        const double x = s == 0 ? r : (c * y - w * d) / s;
        Vector v;
        v.set_xy(x, y);
        v /= BALL_DECAY;
        v.rotate(h);
        ballRelVel = v;
        return;
    }

    if (projected) {
        ballRelVel.set_mag(UNKNOWN);
        return;
    }

    const bool interval = ballSeenInterval == 1 || ballSeenInterval == 2;
    if (interval && isKnown(ownVel) && isKnown(orientation) && isKnown(ball->dist)
        && isKnown(ball->dir) && isKnown(prevBallDist) && isKnown(prevBallDir)
        && (ballSeenInterval == 1 || isKnown(prevOwnVel))) {
        Vector a(prevBallDist, normaliseAngle(orientation - turnSinceBall + prevBallDir));
        Vector b(ball->dist, normaliseAngle(orientation + ball->dir));
        Vector v = ownVel;
        if (ballSeenInterval == 2)
            v += prevOwnVel;
        v -= a;
        v += b;
        if (ballSeenInterval == 2) {
            v /= BALL_DECAY_PLUS_ONE;
            v *= BALL_DECAY;
        }
        if (v.mag() > BALL_SPEED_MAX)
            v.set_mag(BALL_SPEED_MAX);
        ballVel = v;

        Vector rel = ballVel;
        rel *= BALL_DECAY;
        Vector own = ownVel;
        own *= PLAYER_DECAY;
        rel -= own;
        rel.rotate(-orientation);
        rel /= BALL_DECAY;
        ballRelVel = rel;
        return;
    }

    ballRelVel.set_mag(ballSeenInterval == 0 ? 0.0 : UNKNOWN);
}

// The goalie outside play_on treats the ball as still: relative to the body
// it moves against the own motion, turned into the body's frame like every
// other relative velocity.
void WorkingMemory::update_ball_abs_vector()
{
    if (playState == PLAY_ON || role != GOALIE_ROLE) {
        if (!isKnown(ballRelVel) || !isKnown(ownVel) || !isKnown(orientation)) {
            ballVel.set_mag(UNKNOWN);
            return;
        }
        Vector v = ballRelVel;
        v *= BALL_DECAY;
        v.rotate(orientation);
        Vector own = ownVel;
        own *= PLAYER_DECAY;
        v += own;
        v /= BALL_DECAY;
        if (v.mag() > BALL_SPEED_ERROR + BALL_SPEED_MAX)
            v.set_mag(UNKNOWN);
        ballVel = v;
        return;
    }
    ballVel.set_mag(0);
    if (isKnown(ownVel) && isKnown(orientation))
        ballRelVel.set_mag_head(ownVel.mag(), ownVel.head() - 180.0 - orientation);
}

// --- Players and possession -------------------------------------------

bool WorkingMemory::_isTeamMate(const Player* p) const
{
    return p->team == teamName;
}

// A possession decided while the ball was seen lasts until the counter
// runs out; a decision on the projection does not count down. The angle
// between team-mate and ball is folded, so that two objects just either side
// of straight behind (the projection shows players all round) are near.
void WorkingMemory::determinePossession()
{
    if (!possessionStarted) {
        possessionCounter = possessionInertia;
        possessionStarted = true;
    }
    if (possessionCounter == 0) {
        possessionCounter = possessionInertia;
        teamPossession = false;
    } else if (!projected) {
        --possessionCounter;
    }
    if (ball == nullptr)
        return;
    possessionCounter = possessionInertia;
    teamPossession = false;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p))
            return true;
        const double a = std::fabs(normaliseAngle(static_cast<double>(p->dir) - ball->dir));
        const float dist = separation(p->dist, ball->dist, a);
        if (a < 90 && dist < ownControlDistance) {
            teamPossession = true;
            return false;
        }
        return true;
    });
}

void WorkingMemory::determineSolidPossession()
{
    if (!solidPossessionStarted) {
        solidPossessionCounter = solidPossessionInertia;
        solidPossessionStarted = true;
    }
    if (solidPossessionCounter == 0) {
        solidPossessionCounter = solidPossessionInertia;
        teamSolidPossession = false;
        enemySolidPossession = false;
    } else if (!projected) {
        --solidPossessionCounter;
    }
    if (ball == nullptr)
        return;
    solidPossessionCounter = solidPossessionInertia;
    teamSolidPossession = false;
    enemySolidPossession = false;

    double mateLimit = BALL_SPEED_ERROR + 2.0;
    if (ball->dist < mateLimit)
        mateLimit = ball->dist;
    double enemyLimit = position.x > SHORT_PRESS ? 0.0 : 2.0;
    if (ball->dist < enemyLimit)
        enemyLimit = ball->dist;

    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p))
            return true;
        const double a = std::fabs(normaliseAngle(static_cast<double>(p->dir) - ball->dir));
        const float dist = separation(p->dist, ball->dist, a);
        if (!(a < 90))
            return true;
        bool facing = false;
        if (dist <= mateLimit && isKnown(ballRel)) {
            Vector v = ballRel;
            v -= relative(p);
            if (isKnown(p->bodyDir)) {
                Vector vb = v;
                vb.rotate(-p->bodyDir);
                facing = facing || std::fabs(vb.head()) <= 45;
            }
            if (isKnown(p->headDir)) {
                Vector vh = v;
                vh.rotate(-p->headDir);
                facing = facing || std::fabs(vh.head()) <= 45;
            }
        }
        if (dist <= SOLID_CONTROL_REACH || facing) {
            teamSolidPossession = true;
            return false;
        }
        return true;
    });

    forEachPlayer(pool, [&](Player* p) {
        if (_isTeamMate(p))
            return true;
        const double a = std::fabs(normaliseAngle(static_cast<double>(p->dir) - ball->dir));
        const float dist = separation(p->dist, ball->dist, a);
        if (a < 90 && dist <= enemyLimit) {
            enemySolidPossession = true;
            return false;
        }
        return true;
    });
}

bool WorkingMemory::_decideSide(int c0, int c1, int c2, double cone)
{
    const bool distinct = c0 != c1 && c1 != c2 && c0 != c2;
    // A cone that is not a number never narrows: decide on it at once.
    if (!distinct && cone > 10 && std::isfinite(cone))
        return false;
    int chosen;
    if (c1 >= c2 && c1 >= c0)
        chosen = -1;
    else if (c2 >= c1 && c2 >= c0)
        chosen = 1;
    else
        chosen = 0;
    if (chosen == sidePreference)
        ++sidePreferenceRepeats;
    else
        sidePreferenceRepeats = 0;
    sidePreference = chosen;
    return true;
}

void WorkingMemory::determineSidePreference(double depth, double cone)
{
    const double front = depth - 38.5;
    const double edge = GOAL_HALF_WIDTH;
    for (;;) {
        int c0 = 0, c1 = 0, c2 = 0;
        forEachPlayer(pool, [&](Player* p) {
            Point f;
            if (!_isTeamMate(p) || !EnvObjLocation(p, f))
                return true;
            if (f.y < -edge && f.x < front && clearPass(p, cone, freeKickPoints[1]))
                ++c1;
            if (f.y > edge && f.x < front && clearPass(p, cone, freeKickPoints[2]))
                ++c2;
            if (std::fabs(f.y) < edge && f.x < front && clearPass(p, cone, freeKickPoints[0]))
                ++c0;
            return true;
        });
        if (_decideSide(c0, c1, c2, cone))
            return;
        cone *= 0.9;
    }
}

bool WorkingMemory::clearPass(const Player* p, double cone, Point from) const
{
    if (p == nullptr || !isKnown(p->dist) || !isKnown(p->dir) || !isKnown(position)
        || !isKnown(orientation))
        return false;
    Vector s;
    s.set_xy(static_cast<double>(from.x) - position.x, static_cast<double>(from.y) - position.y);
    Vector r = relative(p);
    r.rotate(orientation);
    r -= s;
    if (r.mag() < 0.5 * minPassDist)
        return false;
    const double near = std::sin(cone * DEG2RAD) * r.mag();
    bool clear = true;
    forEachPlayer(pool, [&](Player* q) {
        if (_isTeamMate(q))
            return true;
        Vector o = relative(q);
        o.rotate(orientation);
        o -= s;
        Vector t = o;
        t -= r;
        if ((std::fabs(normaliseAngle(o.head() - r.head())) < cone && o.mag() < r.mag())
            || t.mag() < near) {
            clear = false;
            return false;
        }
        return true;
    });
    return clear;
}

bool WorkingMemory::isGuarded(Point point, double radius) const
{
    bool guarded = false;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) && EnvObjLocation(p, f) && squaredDistance(f, point) <= radius * radius) {
            guarded = true;
            return false;
        }
        return true;
    });
    return guarded;
}

bool WorkingMemory::enemyKickable(double radius) const
{
    if (!isKnown(ballVel))
        return false;
    bool kickable = false;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (!_isTeamMate(p) && EnvObjLocation(p, f)
            && squaredDistance(f, ballPos) <= radius * radius) {
            kickable = true;
            return false;
        }
        return true;
    });
    return kickable;
}

Player* WorkingMemory::obstaclePlayer(float direction, float cone, float reach) const
{
    Player* found = nullptr;
    forEachPlayer(pool, [&](Player* p) {
        if (std::fabs(normaliseAngle(static_cast<double>(direction) - p->dir)) < cone
            && p->dist < reach) {
            found = p;
            return false;
        }
        return true;
    });
    return found;
}

bool WorkingMemory::_nearPlayerObstacle(float direction, float cone, float goalieCone,
                                        float reach, bool enemiesOnly) const
{
    bool near = false;
    forEachPlayer(pool, [&](Player* p) {
        if (enemiesOnly && _isTeamMate(p))
            return true;
        if (std::fabs(normaliseAngle(static_cast<double>(direction) - p->dir)) < cone
            && p->dist < reach) {
            near = true;
            return false;
        }
        return true;
    });
    if (near)
        return true;
    if (!isKnown(enemyGoaliePos) || enemyGoalieAge >= 11 || !isKnown(position)
        || !isKnown(orientation))
        return false;
    Vector g = enemyGoaliePos;
    g -= position;
    g.rotate(-orientation);
    return std::fabs(normaliseAngle(direction - g.head())) < goalieCone && g.mag() < reach;
}

bool WorkingMemory::nearObstacle(float direction, float cone, float reach) const
{
    return nearObstacle(direction, cone, cone, reach);
}

bool WorkingMemory::nearObstacle(float direction, float cone, float goalieCone,
                                 float reach) const
{
    return _nearPlayerObstacle(direction, cone, goalieCone, reach, false);
}

bool WorkingMemory::nearEnemyObstacle(float direction, float cone, float reach) const
{
    return nearEnemyObstacle(direction, cone, cone, reach);
}

bool WorkingMemory::nearEnemyObstacle(float direction, float cone, float goalieCone,
                                      float reach) const
{
    return _nearPlayerObstacle(direction, cone, goalieCone, reach, true);
}

bool WorkingMemory::nearEnemy(float radius) const
{
    bool near = false;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p) && p->dist < radius) {
            near = true;
            return false;
        }
        return true;
    });
    return near;
}

double WorkingMemory::nearestEnemy() const
{
    const Player* p = nearestEnemyPlayer();
    return p != nullptr ? p->dist : UNKNOWN;
}

Player* WorkingMemory::nearestEnemyPlayer() const
{
    Player* nearest = nullptr;
    double best = UNKNOWN;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p) && p->dist < best) {
            best = p->dist;
            nearest = p;
        }
        return true;
    });
    return nearest;
}

Player* WorkingMemory::nearestConeEnemyPlayer(double cone, double reach, double direction) const
{
    Player* nearest = nullptr;
    double best = reach;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p) && std::fabs(normaliseAngle(direction - p->dir)) < cone
            && p->dist < best) {
            best = p->dist;
            nearest = p;
        }
        return true;
    });
    return nearest;
}

// Without an own pose there is no point to aim at; the answer is then the
// same as when no candidate fits.
Point WorkingMemory::clearPoint(double direction) const
{
    const Point none{0.0f, 0.0f};
    if (!isKnown(position) || !isKnown(orientation) || !std::isfinite(direction))
        return none;
    double d0 = 36.0 - position.x - 3.0;
    if (d0 < 5)
        d0 = 0;
    const double a = (direction + orientation) * DEG2RAD;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (int i = 0; i < 100; ++i) {
        Point p;
        p.x = static_cast<float>(position.x + (d0 + i) * c);
        p.y = static_cast<float>(position.y + (d0 + i) * s);
        if (p.x >= 33.0 && p.x <= 52.5 && std::fabs(p.y) <= BOX_HALF_WIDTH)
            return p;
        if (i >= 11 && (p.x < -50.5 || p.x > 50.5 || std::fabs(p.y) > 32.0))
            return p;
    }
    return none;
}

Player* WorkingMemory::getEnemyGoalie() const
{
    Player* goalie = nullptr;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p)
            && (p->goalie || (enemyGoalieNumber > 0 && p->unum == enemyGoalieNumber))) {
            goalie = p;
            return false;
        }
        return true;
    });
    return goalie;
}

int WorkingMemory::count_team_mates() const
{
    int count = 0;
    forEachPlayer(pool, [&](Player* p) {
        if (_isTeamMate(p))
            ++count;
        return true;
    });
    return count;
}

void WorkingMemory::_viewCone(double& halfWidth, double& neck) const
{
    halfWidth = 45;
    neck = 0;
    if (body != nullptr) {
        if (body->viewWidth == 0)
            halfWidth = 22.5;
        else if (body->viewWidth == 2)
            halfWidth = 90;
        neck = body->headAngle;
    }
}

bool WorkingMemory::is_visible(double direction) const
{
    double w, h;
    _viewCone(w, h);
    return std::fabs(normaliseAngle(direction - h)) < w;
}

bool WorkingMemory::is_dribble_target_visible() const
{
    return isKnown(dribbleTarget) && is_visible(dribbleTarget.head());
}

// A negative speed would make the turn limit unbounded; it counts as rest.
double WorkingMemory::maxTurn(double speed) const
{
    const double denominator = 1.0 + static_cast<double>(INERTIA_MOMENT) * speed;
    if (!(denominator >= 1.0))
        return 180.0;
    return 180.0 / denominator;
}

bool WorkingMemory::withinView(const Player*) const
{
    return true;
}

bool WorkingMemory::withinView(double, double) const
{
    return true;
}

bool WorkingMemory::withinView2(const Player* p) const
{
    if (p == nullptr)
        return false;
    if (p->dist <= neighbourhood)
        return true;
    // Folding would put an unknown direction on the cone's edge.
    if (!isKnown(p->dir))
        return false;
    return normaliseAngle(p->dir - viewLeft) >= 0 && normaliseAngle(p->dir - viewRight) <= 0;
}

// --- Queries that nothing calls yet -------------------------------------

Point WorkingMemory::freePoint(Point point, double d) const
{
    Point best{10000.0f, 10000.0f};
    double bestFree = 3.0;
    for (int i = 0; i <= 10; ++i) {
        Point candidate{point.x, static_cast<float>(point.y - d + 0.2 * d * i)};
        const double free = freeDistance(candidate);
        if (free > bestFree) {
            bestFree = free;
            best = candidate;
        }
    }
    return best;
}

double WorkingMemory::freeDistance(Point point) const
{
    double nearest = 100.0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (EnvObjLocation(p, f)) {
            const double d = std::sqrt(squaredDistance(f, point));
            if (d < nearest)
                nearest = d;
        }
        return true;
    });
    return nearest;
}

bool WorkingMemory::underThreat(Point point, double r) const
{
    bool threat = false;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (!_isTeamMate(p) && EnvObjLocation(p, f) && squaredDistance(f, point) <= r * r) {
            threat = true;
            return false;
        }
        return true;
    });
    return threat;
}

Player* WorkingMemory::targetEnemy(Point point, double r) const
{
    const Player* pressing = closestEnemyToBall(9, -PRESSING_LINE);
    Player* target = nullptr;
    double best = 4000.0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) || p->team.length() == 0 || p == pressing || !EnvObjLocation(p, f))
            return true;
        const double d = std::sqrt(squaredDistance(f, point));
        if (d < best) {
            best = d;
            target = p;
        }
        return true;
    });
    return best < r ? target : nullptr;
}

Player* WorkingMemory::closestEnemyToBall(double r, double xmax) const
{
    if (!isKnown(ballVel))
        return nullptr;
    Player* closest = nullptr;
    double best = 0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) || !EnvObjLocation(p, f) || f.x > xmax)
            return true;
        const double d = std::sqrt(squaredDistance(f, ballPos));
        if (d <= r && (closest == nullptr || d < best)) {
            best = d;
            closest = p;
        }
        return true;
    });
    return closest;
}

int WorkingMemory::xEnemy(double x) const
{
    int count = 0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (!_isTeamMate(p) && p->dist < 40.5 && EnvObjLocation(p, f) && f.x < x)
            ++count;
        return true;
    });
    return count;
}

int WorkingMemory::xAlly(double x) const
{
    int count = 0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) && p->dist < 40.5 && EnvObjLocation(p, f) && f.x < x)
            ++count;
        return true;
    });
    return count;
}

int WorkingMemory::rankToBall(double x, long number) const
{
    if (x < position.x)
        return -1;
    const double own = std::fabs(x - position.x);
    int rank = 1;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) && p->unum != number && EnvObjLocation(p, f) && f.x < x
            && std::fabs(x - f.x) < own)
            ++rank;
        return true;
    });
    return rank;
}

// The player itself is not its own pressure.
bool WorkingMemory::isPressed(const Player* p, double r) const
{
    if (p == nullptr)
        return false;
    const Vector at = relative(p);
    bool pressed = false;
    forEachPlayer(pool, [&](Player* q) {
        if (q == p || _isTeamMate(q))
            return true;
        Vector gap = relative(q);
        gap -= at;
        if (gap.mag() <= r) {
            pressed = true;
            return false;
        }
        return true;
    });
    return pressed;
}

void WorkingMemory::determineAltSidePreference(double depth, double cone)
{
    const double front = depth - 38.5;
    const double edge = GOAL_HALF_WIDTH;
    int c0 = 0, c1 = 0, c2 = 0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) || !EnvObjLocation(p, f) || !(f.x < front))
            return true;
        if (f.y < -edge)
            --c1;
        if (f.y > edge)
            --c2;
        if (std::fabs(f.y) < edge)
            --c0;
        return true;
    });
    if (!_decideSide(c0, c1, c2, cone))
        determineSidePreference(depth, cone * 0.9);
}

bool WorkingMemory::obstacle(float direction) const
{
    if (!is_visible(direction))
        return true;
    bool blocked = false;
    forEachPlayer(pool, [&](Player* p) {
        if (std::fabs(normaliseAngle(static_cast<double>(direction) - p->dir)) <= 10) {
            blocked = true;
            return false;
        }
        return true;
    });
    return blocked;
}

Player* WorkingMemory::primaryEnemy() const
{
    Player* deepest = nullptr;
    double best = 0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (!_isTeamMate(p) && EnvObjLocation(p, f) && (deepest == nullptr || f.x < best)) {
            best = f.x;
            deepest = p;
        }
        return true;
    });
    return deepest;
}

Player* WorkingMemory::sweeperAlly() const
{
    Player* deepest = nullptr;
    double best = 0;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) && EnvObjLocation(p, f) && (deepest == nullptr || f.x < best)) {
            best = f.x;
            deepest = p;
        }
        return true;
    });
    return deepest;
}

bool WorkingMemory::orientedObstacle(float a, float cone, float reach, float direction) const
{
    bool found = false;
    forEachPlayer(pool, [&](Player* p) {
        if (!(p->dist < reach))
            return true;
        double rel = static_cast<double>(p->dir) - direction;
        if (rel < -180)
            rel += 360;
        if (std::fabs(rel - a) <= cone) {
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

// --- Interception -----------------------------------------------------

namespace {

// Acceleration of the ball per unit of kick power, and a full kick's worth,
// as the server's single-precision values widened to double.
const double KICK_RATE = 0.027f;
const double FULL_KICK = 100.0 * KICK_RATE;
// The share of its speed the ball loses each cycle: the speed that lets it
// roll out over a distance is that distance times this.
const double ROLL_OUT = 1.0 - WorkingMemory::BALL_DECAY;
// The ball's radius plus the player's, in single precision.
const double BALL_RADIUS = 0.3f;
const double PLAYER_RADIUS = 0.085f;
const double TIGHT_MARGIN = 0.385f;
// A seen player's reach for the ball, and the narrowest turn cone.
const double PLAYER_REACH = 1.085;
const double MIN_TURN_CONE = 7.2;
const double PI = 3.14159265358979323846;
const double RAD2DEG = 57.29577951308232;
// The goal mouth's half width in single precision, as the shot aims use it.
const double GOAL_POST_Y = 7.01f;

// Row of a dash table for a start speed: tenths, truncated; a speed beyond
// the table (or not a number) starts from rest.
int speedRow(double speed)
{
    const double tenths = speed * 10.0;
    if (!(tenths >= 0) || tenths >= WorkingMemory::DASH_ROWS)
        return 0;
    return static_cast<int>(tenths);
}

Vector unitSpeed(const Vector& v, double scale, double turn)
{
    Vector r = v;
    r *= scale;
    r.rotate(turn);
    return r;
}

// Velocity of the strongest kick toward dir given the ball's velocity a
// after this cycle's decay and the greatest change one kick can make:
// false when the ball's motion across dir is more than a kick can take
// out. m must be positive on success.
bool strongestToward(const Vector& a, double m, double dir, double effect, Vector& kick,
                     Vector& result)
{
    const double theta = std::fabs(normaliseAngle(a.head() - dir)) / RAD2DEG;
    const double across = a.mag() * std::sin(theta);
    if (!(across < m))
        return false;
    const double phi = std::asin(across / m);
    const double psi = PI - theta - phi;
    double square = m * m + a.mag() * a.mag() - 2.0 * a.mag() * m * std::cos(psi);
    if (square < 0)
        square = 0;
    Vector reached;
    reached.set_mag_head(std::sqrt(square), dir);
    Vector k = reached;
    k -= a;
    k /= effect * KICK_RATE;
    k.set_mag(100);
    reached = k;
    reached *= effect * KICK_RATE;
    reached += a;
    if (!(reached.mag() < WorkingMemory::BALL_SPEED_MAX))
        reached.set_mag(WorkingMemory::BALL_SPEED_MAX);
    kick = k;
    result = reached;
    return true;
}

}  // namespace

double WorkingMemory::_dashDistance(const double (&table)[DASH_ROWS][TRAVEL_CYCLES], int row,
                                    int n)
{
    if (row < 0 || row >= DASH_ROWS)
        row = 0;
    if (n <= 0)
        return 0;
    const int last = TRAVEL_CYCLES - 1;
    if (n <= last)
        return table[row][n];
    const double lastSpeed = table[row][last] - table[row][last - 1];
    return table[row][last] + (n - last) * lastSpeed;
}

bool WorkingMemory::reachable(int& cycles, int& turns, Vector b, double margin, int n)
{
    turns = 0;
    if (!isKnown(b) || !isKnown(position) || !isKnown(orientation))
        return false;
    const bool goalie = role == GOALIE_ROLE;
    const double dist = b.mag();

    if (!goalie) {
        Vector f = b;
        f.rotate(orientation);
        f += position;
        const double x = f.x_val();
        const double y = f.y_val();
        const bool inside = x >= std::fmin(zone.p1.x, zone.p2.x)
            && x <= std::fmax(zone.p1.x, zone.p2.x) && y >= std::fmin(zone.p1.y, zone.p2.y)
            && y <= std::fmax(zone.p1.y, zone.p2.y);
        if (!inside && !ballInZone && dist > chaseAttempt)
            return false;
    }

    double cone = MIN_TURN_CONE;
    double ratio = 2.0;
    if (!goalie && dist > 0)
        ratio = (KICKABLE_AREA - BALL_SPEED_ERROR) / dist;
    else if (goalie && dist > 0 && dist < margin)
        ratio = (margin - BALL_SPEED_ERROR) / dist;
    if (ratio <= 1.0)
        cone = std::asin(ratio) * RAD2DEG;
    if (!(cone >= MIN_TURN_CONE))
        cone = MIN_TURN_CONE;

    // An unknown own velocity counts as rest rather than a 10000 m drift.
    Vector o = isKnown(ownVel) ? ownVel : Vector();
    o.rotate(-orientation);
    Vector d;
    double h = normaliseAngle(b.head());
    double limit = cone;
    while (turns < 3 && (turns == 0 ? std::fabs(h) >= cone : std::fabs(h) > limit)) {
        o *= PLAYER_DECAY;
        d += o;
        limit = maxTurn(o.mag());
        ++turns;
        Vector rest = b;
        rest -= d;
        h = rest.head();
    }

    o.set_head(h);
    const Vector o0 = o;
    const Vector d0 = d;
    const double effort = body != nullptr ? body->effort : 1.0;
    const int k = n - turns;
    if (k >= 0) {
        o.set_mag(_dashDistance(dashTravel, speedRow(o.mag()), k) * effort);
        d += o;
    }

    Vector gap = b;
    gap -= d;
    if (!(dist < d.mag() || gap.mag() < margin))
        return false;

    cycles = turns;
    const double close = neighbourhood - BALL_SPEED_ERROR;
    const double push = 100.0 * DASH_POWER_RATE * effort;
    Vector v = o0;
    Vector p = d0;
    for (int j = 0; j < k; ++j) {
        v *= PLAYER_DECAY;
        v.set_mag(v.mag() + push);
        p += v;
        // The predicted path ends after 50 cycles; so does the view choice.
        if (j + turns >= BALL_PATH_LENGTH || !isKnown(ballPath[j + turns]))
            break;
        Vector q = ballPath[j + turns];
        q -= p;
        const double rel = normaliseAngle(q.head() - h);

        if (q.mag() <= close && isKnown(ballVel)
            && std::fabs(normaliseAngle(ballVel.head() - orientation)) > 90
            && ballVel.mag() > 1.0 - BALL_SPEED_ERROR) {
            double w, g;
            _viewCone(w, g);
            double s = 22.5;
            if (normaliseAngle(orientation + g) > 0) {
                s = -22.5;
                w = -w;
            }
            double neck = q.head() - h;
            if (!goalie) {
                const double a = normaliseAngle(w + g - h + s);
                const double a2 = normaliseAngle(g - w - h - s);
                if (std::fabs(a) < 101.25)
                    neck = a;
                else if (std::fabs(a2) < 101.25)
                    neck = a2;
            }
            interceptViewWidth = 0;
            interceptNeckDir = normaliseAngle(neck);
            break;
        }
        const bool settle = (!goalie && std::fabs(rel) < 125) || q.mag() <= close
            || (goalie && body != nullptr && body->viewWidth != 0 && std::fabs(rel) < 125)
            || (!goalie && std::fabs(rel) < 170);
        if (settle) {
            interceptViewWidth = 1;
            interceptNeckDir = rel;
            break;
        }
        ++cycles;
    }
    return true;
}

bool WorkingMemory::find_ball_intercept(Vector& point, int& turns, double x)
{
    double margins[3] = {x, (x - TIGHT_MARGIN) / 2, TIGHT_MARGIN};
    if (role != GOALIE_ROLE && isKnown(ballVel) && std::fabs(normaliseAngle(ballVel.head())) > 60) {
        margins[0] = 0.8 * x;
        margins[1] = NEAR_MARGIN;
        margins[2] = PERFECT_MARGIN;
    }
    bool found[3] = {false, false, false};
    Vector candidate[3];
    int candidateCycles[3] = {0, 0, 0};
    predict_ball_pos();

    int limit = BALL_PATH_LENGTH;
    if (body != nullptr) {
        // A player type that recovers 100 or more per cycle never runs out.
        const double recovery = 100.0 - STAMINA_INC_MAX;
        const double spare = body->stamina - 600.0;
        double steps = recovery > 0 ? spare / recovery : (spare >= 0 ? limit : -1.0);
        if (std::isnan(steps) || steps < -1.0)
            steps = -1.0;
        if (steps < limit)
            limit = static_cast<int>(steps);
    }

    for (int i = 1; i <= limit && !found[0]; ++i) {
        const Vector b = ballPath[i - 1];
        int c = 0;
        if (reachable(c, turns, b, margins[0], i)) {
            if (allyWillIntercept(i) || enemyWillIntercept(i))
                return false;
            found[0] = true;
            candidate[0] = b;
            candidateCycles[0] = c;
        }
        for (int m = 1; m < 3; ++m) {
            if (!found[m] && found[m - 1] && reachable(c, turns, b, margins[m], i)) {
                found[m] = true;
                candidate[m] = b;
                candidateCycles[m] = c;
            }
        }
    }
    for (int m = 2; m >= 0; --m) {
        if (found[m]) {
            point = candidate[m];
            interceptCycles = candidateCycles[m];
            return true;
        }
    }
    return false;
}

bool WorkingMemory::allyWillIntercept(int i) const
{
    if (penaltySetups >= 1 || role == GOALIE_ROLE || i <= 5 || !isKnown(ballVel))
        return false;
    const Vector v = unitSpeed(ballVel, BALL_DECAY, -orientation);
    int count = 0;
    bool will = false;
    forEachPlayer(pool, [&](Player* p) {
        Vector point;
        if (_isTeamMate(p) && old_cycles_to_intercept(p, v, i - 1, point, false) <= i - 1) {
            ++count;
            if (count >= PRESSING) {
                will = true;
                return false;
            }
        }
        return true;
    });
    return will;
}

bool WorkingMemory::enemyWillIntercept(int i) const
{
    if (position.x > LONG_PRESS || role == GOALIE_ROLE || i <= 5 || !isKnown(ballVel))
        return false;
    const Vector v = unitSpeed(ballVel, BALL_DECAY, -orientation);
    const int limit = position.x > ballPos.x ? i - 6 : i - 3;
    bool will = false;
    forEachPlayer(pool, [&](Player* p) {
        Vector point;
        if (!_isTeamMate(p) && old_cycles_to_intercept(p, v, limit, point, false) <= limit) {
            will = true;
            return false;
        }
        return true;
    });
    return will;
}

int WorkingMemory::old_cycles_to_intercept(const Player* player, Vector v, int limit,
                                           Vector& point, bool self) const
{
    const int never = TRAVEL_CYCLES;
    if (limit > never)
        limit = never;
    if ((player == nullptr && !self) || !isKnown(v) || !isKnown(ballRel))
        return never;
    if (player != nullptr && (!isKnown(player->dist) || !isKnown(player->dir)))
        return never;

    const bool mate = player != nullptr && _isTeamMate(player);
    const double reach = self ? KICKABLE_AREA - BALL_SPEED_ERROR : PLAYER_REACH - BALL_SPEED_ERROR;
    const double top = self ? static_cast<double>(PLAYER_SPEED_MAX) : 1.0;
    int delay = 1;
    double s = self ? curr_speed() : (mate ? 0.4 : 1.0);

    if (mate) {
        if (std::fabs(normaliseAngle(static_cast<double>(player->dir) - v.head())) > 6)
            delay = 2;
        if (role == GOALIE_ROLE)
            delay += 2;
    }
    const Vector p = player != nullptr ? relative(player) : Vector();
    Vector r = ballRel;
    r -= p;
    const double apart = r.mag();
    if (player != nullptr && ballPos.x > 0 && isKnown(player->headDir) && apart > neighbourhood
        && (!mate || ballRel.mag() > 1.5)) {
        r.rotate(-player->headDir);
        if (!mate)
            ++delay;
        const double facing = std::fabs(r.head());
        if (facing > 90)
            ++delay;
        if (facing > 135)
            ++delay;
    }

    const double closing = v.mag() + top;
    const double lower = closing > 0 ? apart / closing : 0.0;
    if (!(lower < limit))
        return never;
    int n = static_cast<int>(std::floor(lower));
    for (;;) {
        ++n;
        if (n >= limit)
            return never;
        Vector B = v;
        B *= ballTravelSeries(n);
        B += ballRel;
        B -= p;
        const int k = n - delay;
        int column = n;
        if (k >= 0) {
            s *= std::pow(static_cast<double>(PLAYER_DECAY), delay);
            column = k;
        }
        const int row = speedRow(s);
        const double D = self ? _dashDistance(dashTravel, row, column)
                              : _dashDistance(dashTravelAlt, row, column);
        if (B.mag() <= D + reach) {
            Vector at = B;
            at += p;
            at.rotate(orientation);
            at += position;
            if (std::fabs(at.x_val()) <= 52.5 - homeBuffer
                && std::fabs(at.y_val()) <= 34 - homeBuffer) {
                point = at;
                return n;
            }
            return never;
        }
    }
}

int WorkingMemory::cycles_to_intercept(const Player* player, Vector v, int limit, Vector& point,
                                       bool) const
{
    const int never = TRAVEL_CYCLES;
    if (limit > never)
        limit = never;
    if (player == nullptr || !isKnown(v) || !isKnown(ballRel) || !isKnown(player->dist)
        || !isKnown(player->dir))
        return never;

    const bool mate = _isTeamMate(player);
    double reach = position.x < 0 ? PLAYER_REACH + BALL_SPEED_ERROR : PLAYER_REACH;
    if (mate)
        reach = PLAYER_REACH - BALL_SPEED_ERROR;
    int delay = mate && role == GOALIE_ROLE ? 3 : 1;

    Vector u;
    if (isKnown(player->speed) && isKnown(player->speedDir))
        u = Vector(player->speed / 0.4, player->speedDir - orientation);

    const Vector p = relative(player);
    Vector r = ballRel;
    r -= p;
    const double apart = r.mag();
    if (isKnown(player->headDir) && apart > neighbourhood) {
        r.rotate(-player->headDir);
        const double facing = std::fabs(r.head());
        if (facing > 90)
            ++delay;
        if (mate && facing > 135)
            ++delay;
    }

    const double lower = apart / (v.mag() + 1.0);
    if (!(lower < limit))
        return never;
    int n = static_cast<int>(std::floor(lower));
    Vector at = p;
    Vector B;
    for (;;) {
        ++n;
        if (n >= limit)
            return never;
        B = v;
        B *= ballTravelSeries(n);
        B += ballRel;
        int t = 1;
        if (isKnown(player->bodyDir)) {
            Vector toBall = B;
            toBall -= at;
            if (std::fabs(normaliseAngle(toBall.head() - player->bodyDir)) <= MIN_TURN_CONE)
                t = 0;
        }
        if (mate)
            t += EXTRA_DELAY + 1;
        t += delay;
        Vector drift = u;
        drift *= std::min(t, n) * 0.4;
        at = p;
        at += drift;
        Vector gap = B;
        gap -= at;
        if (t < n) {
            const int row = speedRow(u.mag() * std::pow(0.4, t) );
            if (!(gap.mag() > _dashDistance(dashTravelAlt, row, n - t) + reach))
                break;
        } else if (gap.mag() < reach) {
            break;
        }
    }
    Vector meet = B;
    meet.rotate(orientation);
    meet += position;
    const double xBound = mate ? 52.5 - homeBuffer : 52.5;
    if (std::fabs(meet.x_val()) <= xBound && std::fabs(meet.y_val()) <= 34 - homeBuffer) {
        point = meet;
        return n;
    }
    return never;
}

// The search never goes past the kinematic tables: a limit above 35 counts
// as 35.
int WorkingMemory::cycles_to_goalie_intercept(Vector v, int limit) const
{
    if (!isKnown(enemyGoaliePos) || enemyGoalieAge > 10 || !isKnown(position)
        || !isKnown(orientation))
        return limit;
    Vector g = enemyGoaliePos;
    g -= position;
    g.rotate(-orientation);
    const int bound = std::min(limit, static_cast<int>(TRAVEL_CYCLES));
    int i = 2;
    while (i < bound) {
        ++i;
        Vector B = v;
        B *= ballTravelSeries(i + 1);
        B += ballRel;
        B -= g;
        if (B.mag() - 1.5 <= 0.6 * selfTravelSum[i - 2])
            break;
    }
    return i;
}

// --- Kick model -------------------------------------------------------

double WorkingMemory::kickEffect() const
{
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !(KICKABLE_MARGIN > 0))
        return 0;
    const double effect = 1.0 - std::fabs(static_cast<double>(ball->dir)) / 720.0
        - 0.25 * (ball->dist - BALL_RADIUS - PLAYER_RADIUS) / KICKABLE_MARGIN;
    return effect > 0 ? effect : 0.0;
}

double WorkingMemory::kick_effect(double power) const
{
    return kickEffect() * power;
}

bool WorkingMemory::resultant(Vector v, Vector w, Vector& kick, Vector& result) const
{
    kick = w;
    kick -= v;
    result = kick;
    result += v;
    const double reach = kick_effect(100) * KICK_RATE;
    if (kick.mag() <= reach)
        return true;
    const double across =
        v.mag() * std::sin(std::fabs(normaliseAngle(v.head() - w.head())) / RAD2DEG);
    if (across < reach) {
        maxKick(w.head(), kick, result);
        kick *= kickEffect() * KICK_RATE;
    } else {
        kick.set_mag_head(100, v.head() + 180);
        result = kick;
        result *= KICK_RATE;
        result += v;
    }
    return false;
}

// An unknown ball velocity counts as a ball at rest, as for a kick to a
// point.
bool WorkingMemory::maxKick(double direction, Vector& kick, Vector& result) const
{
    const Vector a = isKnown(ballVel) ? unitSpeed(ballVel, BALL_DECAY, -orientation) : Vector();
    const double effect = kickEffect();
    return strongestToward(a, effect * FULL_KICK, direction, effect, kick, result);
}

bool WorkingMemory::maxKick(double direction, Vector& result) const
{
    Vector kick;
    return maxKick(direction, kick, result);
}

bool WorkingMemory::pointKick(Point target, Vector& kick, Vector& result) const
{
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !isKnown(position)
        || !isKnown(orientation)) {
        kick = Vector();
        result = Vector();
        return false;
    }
    Vector w(target);
    w -= position;
    w.rotate(-orientation);
    w -= relative(ball);
    w *= ROLL_OUT;
    const Vector v = isKnown(ballVel) ? unitSpeed(ballVel, BALL_DECAY, -orientation) : Vector();
    return resultant(v, w, kick, result);
}

bool WorkingMemory::compoundKick(double direction, Vector& result, Vector& kick1,
                                 Vector& kick2) const
{
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir))
        return false;
    const double far = 0.9 * KICKABLE_AREA;
    const double d = ball->dist;
    if (projected || role == GOALIE_ROLE || d >= far || !isKnown(ballVel)) {
        if (!ballKickable || !isKnown(ballVel) || !maxKick(direction, kick1, result))
            return false;
        kick2 = Vector(UNKNOWN, 0);
        return true;
    }
    const double effect = kickEffect();
    if (!(effect > 0))
        return false;

    // The first kick brings the ball round to the far side, at distance
    // `far` along the direction.
    const double c = std::cos(normaliseAngle(180.0 - direction) / RAD2DEG);
    double square = far * far + (c * c - 1.0) * d * d;
    if (square < 0)
        square = 0;
    double L = std::sqrt(square) + c * d;
    if (L < 0)
        L = c * d - std::sqrt(square);
    Vector m;
    m.set_mag_head(L, direction);
    if (m.mag() > BALL_SPEED_MAX)
        m.set_mag(BALL_SPEED_MAX);
    const Vector a = unitSpeed(ballVel, BALL_DECAY, -orientation);
    Vector first = m;
    first -= a;
    first /= KICK_RATE;
    first /= effect;
    if (first.mag() > 100 && !maxKick(direction, first, result))
        return false;

    // The second kick from where the first leaves the ball.
    Vector a2 = m;
    a2 *= BALL_DECAY;
    Vector q = ballRel;
    q += m;
    const double e2 = 1.0 - std::fabs(normaliseAngle(q.head())) / 720.0
        - 0.25 * (q.mag() - BALL_RADIUS - PLAYER_RADIUS) / KICKABLE_MARGIN;
    Vector second;
    Vector reached;
    if (!(e2 > 0) || !strongestToward(a2, e2 * FULL_KICK, direction, e2, second, reached))
        return false;

    Vector single;
    Vector singleKick;
    if (maxKick(direction, singleKick, single) && single.mag() >= reached.mag()) {
        result = single;
        kick1 = singleKick;
        kick2 = Vector(UNKNOWN, 0);
        return true;
    }
    kick1 = first;
    kick2 = second;
    result = reached;
    return true;
}

bool WorkingMemory::compoundKick(double direction, Vector& result) const
{
    Vector kick1;
    Vector kick2;
    return compoundKick(direction, result, kick1, kick2);
}

// --- Ratings ----------------------------------------------------------

int WorkingMemory::_rateKick(Vector kick, Vector& point, int& receiver, bool tackle) const
{
    const double mateCone = tackle ? 40 : (position.x > -9 ? 35 : 19.5);
    const double enemyCone = tackle ? 40 : 45;
    const double enemyBeyond = tackle ? (position.x > 0 ? 4 : 2) : -1;
    const int never = TRAVEL_CYCLES;
    int bestMate = never;
    int bestEnemy = never;
    forEachPlayer(pool, [&](Player* p) {
        if (!(p->dist < 34))
            return true;
        const double off = std::fabs(normaliseAngle(static_cast<double>(p->dir) - kick.head()));
        Vector at;
        if (_isTeamMate(p)) {
            if (!(p->dist > MIN_PASS_DIST) || !(off < mateCone))
                return true;
            const int m = cycles_to_intercept(p, kick, bestMate, at, false);
            if (m < bestMate) {
                bestMate = m;
                point = at;
                receiver = p->unum;
            }
        } else {
            if (!(p->dist > enemyBeyond) || !(off < enemyCone))
                return true;
            const int o = cycles_to_intercept(p, kick, bestEnemy, at, false);
            if (o < bestEnemy)
                bestEnemy = o;
        }
        return true;
    });
    if (bestMate == never && bestEnemy == never)
        return NO_RATING;
    return bestEnemy - bestMate;
}

int WorkingMemory::rate_clear(Vector kick, Vector& point, int& receiver, double) const
{
    return _rateKick(kick, point, receiver, false);
}

int WorkingMemory::ratePassTackle(Vector kick, Vector& point, int& receiver, double) const
{
    return _rateKick(kick, point, receiver, true);
}

Vector WorkingMemory::clear_vector(int& rating, double from, double to)
{
    rating = NO_RATING;
    if (!std::isfinite(from) || !std::isfinite(to))
        return Vector();
    double bestValue = HUGE_VAL;
    bool chosen = false;
    Vector choice;
    bool haveFallback = false;
    Vector fallback;
    int fallbackRating = NO_RATING;

    const double range = std::fabs(to - from);
    // No steps at all would make the step infinite: treat it as too fine.
    double step = clearSteps > 0 ? range / clearSteps : 0.0;
    if (step < 3) {
        clearSteps = static_cast<int>(range / 3);
        step = 3;
    }
    const double least = role == GOALIE_ROLE ? 1.6 : 1.44;

    auto tryDirection = [&](double d) {
        Vector v;
        const bool ok = role == GOALIE_ROLE ? compoundKick(d, v) : maxKick(d, v);
        if (!ok || v.mag() < least)
            return;
        for (int j = 10; j >= 7; --j) {
            const double speed = 0.1 * j * v.mag();
            if (speed < least)
                break;
            const Vector kick(speed, d);
            // A try that no team-mate receives has no reception point.
            Vector point;
            int receiver = 0;
            const int r = rate_clear(kick, point, receiver, 0);
            if (beyondShootingDist && position.y * point.y_val() >= 0
                && std::fabs(point.y_val()) > std::fabs(position.y))
                continue;
            if (r > fallbackRating) {
                fallbackRating = r;
                fallback = kick;
                haveFallback = true;
            }
            if (r != NO_RATING && r > passTolerance) {
                const double w = passValue(point, r);
                if (w < bestValue) {
                    bestValue = w;
                    chosen = true;
                    choice = kick;
                    rating = r;
                    clearSpeed = speed;
                    clearReception = point;
                    clearReceiver = receiver;
                }
            }
        }
    };

    for (int i = 0; i <= clearSteps; ++i) {
        const double d = normaliseAngle(from + step * i - orientation);
        if (position.x < -9 && nearEnemyObstacle(static_cast<float>(d), static_cast<float>(step), 18))
            continue;
        tryDirection(d);
    }

    if (position.x < -9) {
        forEachPlayer(pool, [&](Player* p) {
            if (!_isTeamMate(p))
                return true;
            const double field = normaliseAngle(orientation + p->dir);
            if (!(passLimitLeft < field && field < passLimitRight))
                return true;
            if (!(p->dist > MIN_PASS_DIST && p->dist <= 40))
                return true;
            if (beyondShootingDist) {
                Point f;
                if (!EnvObjLocation(p, f))
                    return true;
                if (position.y * f.y > 0 && std::fabs(f.y) >= std::fabs(position.y))
                    return true;
            }
            const double w = std::fmin(7.0, std::fmax(1.0, 10.0 - 0.3 * p->dist));
            if (nearEnemyObstacle(p->dir, static_cast<float>(2 * w), p->dist + 5))
                return true;
            tryDirection(p->dir);
            return true;
        });
    }

    if (chosen)
        return choice;
    if (haveFallback) {
        rating = fallbackRating;
        return fallback;
    }
    return Vector();
}

Vector WorkingMemory::clear_vector(int& rating, double x)
{
    return clear_vector(rating, -x, x);
}

double WorkingMemory::passValue(Vector point, int r) const
{
    const double px = point.x_val();
    const double py = point.y_val();
    if (beyondShootingDist || (playing && playState != PLAY_ON))
        return std::hypot(42.0 - px, py) - r;
    const double fromGoal = std::hypot(52.5 - px, py);
    return position.x >= -9 ? fromGoal - 0.1 * r : fromGoal - r;
}

Vector WorkingMemory::findShot(double speed)
{
    const double s = position.y > 0 ? 1.0 : -1.0;
    const double edge = GOAL_POST_Y - EDGE;
    const double aim = s * edge * 0.8;
    const int count = 11;
    Vector kicks[count];
    int ratings[count];
    double ys[count];
    for (int i = 0; i < count; ++i) {
        ys[i] = s * edge * (5 - i) * 0.2;
        Vector k;
        k.set_xy(52.5 - position.x, ys[i] - position.y);
        k.rotate(-orientation);
        k -= ballRel;
        kicks[i] = k;
        ratings[i] = rateShot(k, speed);
    }

    int plain = -1;
    for (int i = 0; i < count; ++i) {
        if (ratings[i] != NO_RATING && (plain < 0 || ratings[i] > ratings[plain]))
            plain = i;
    }

    Vector post;
    post.set_xy(52.5 - position.x, -GOAL_POST_Y - position.y);
    post.rotate(-orientation);
    const bool seeMinus = is_visible(post.head());
    post.set_xy(52.5 - position.x, GOAL_POST_Y - position.y);
    post.rotate(-orientation);
    const bool seePlus = is_visible(post.head());

    const double start = 2.0 * GOAL_POST_Y;
    double bestDistance = start;
    int aimed = -1;
    for (int i = 0; i < count; ++i) {
        if (ratings[i] < 1)
            continue;
        const double y = ys[i];
        double distance;
        if (enemyGoalieAge < 10)
            distance = std::fmin(std::fabs(y - aim), std::fabs(y + aim));
        else if (seeMinus && goalSeen)
            distance = std::fabs(y - aim);
        else if (seePlus && goalSeen)
            distance = std::fabs(y + aim);
        else if (seeMinus && seePlus)
            distance = std::fabs(y);
        else
            continue;
        if (distance < bestDistance
            || (distance == bestDistance && aimed >= 0 && ratings[i] > ratings[aimed])) {
            bestDistance = distance;
            aimed = i;
        }
    }

    if (aimed >= 0 && bestDistance < start) {
        shotRating = ratings[aimed];
        return kicks[aimed];
    }
    if (plain >= 0) {
        shotRating = ratings[plain];
        return kicks[plain];
    }
    shotRating = NO_RATING;
    return unknownVector();
}

int WorkingMemory::rateShot(Vector kick, double speed) const
{
    Vector v;
    if (!compoundKick(kick.head(), v))
        return NO_RATING;
    if (speed >= 0)
        v.set_mag(speed);
    if (cyclesToScore(v) == INT_MAX || !std::isfinite(goalDist))
        return NO_RATING;
    int best = cycles_to_goalie_intercept(v, TRAVEL_CYCLES);
    forEachPlayer(pool, [&](Player* p) {
        Vector point;
        if (!_isTeamMate(p))
            best = std::min(best, old_cycles_to_intercept(p, v, best, point, false));
        return true;
    });
    return static_cast<int>(best - static_cast<double>(goalDist));
}

int WorkingMemory::rateTackle(Vector kick) const
{
    if (cyclesToScore(kick) == INT_MAX || !isKnown(ballPos))
        return NO_RATING;
    int best = cycles_to_goalie_intercept(kick, TRAVEL_CYCLES);
    forEachPlayer(pool, [&](Player* p) {
        Vector point;
        if (!_isTeamMate(p))
            best = std::min(best, cycles_to_intercept(p, kick, best, point, false));
        return true;
    });
    return static_cast<int>(best - std::hypot(52.5 - ballPos.x, static_cast<double>(ballPos.y)));
}

// Without a pose, a ball place or a velocity there is nothing to trace; an
// unknown one would put the ball over the line at once.
int WorkingMemory::cyclesToScore(Vector v) const
{
    if (!isKnown(v) || !isKnown(ballRel) || !isKnown(position) || !isKnown(orientation))
        return INT_MAX;
    Vector b = ballRel;
    b.rotate(orientation);
    b += position;
    Vector w = v;
    w.rotate(orientation);
    for (int n = 1; n < TRAVEL_CYCLES; ++n) {
        if (b.x_val() + w.x_val() * ballTravel[n] >= 52.5)
            return v.mag() * std::pow(BALL_DECAY, n) >= 0.2 ? n : INT_MAX;
    }
    return INT_MAX;
}

// --- Pass direction ---------------------------------------------------

void WorkingMemory::passDirection(float minDist, float maxDist)
{
    passFound = false;
    double bestValue = HUGE_VAL;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p))
            return true;
        const double field = normaliseAngle(orientation + p->dir);
        if (!(passLimitLeft < field && field < passLimitRight))
            return true;
        if (!(p->dist > minDist && p->dist <= maxDist))
            return true;
        const double step = std::fmin(7.0, std::fmax(1.0, 10.0 - 0.3 * p->dist));
        for (int side = -1; side <= 1; ++side) {
            const double offset = side * step;
            for (int j = 10; j >= 7; --j) {
                const double speed = 0.1 * j * BALL_SPEED_MAX;
                Vector point;
                int receiver = 0;
                const int r = rate_clear(Vector(speed, normaliseAngle(p->dir + offset)), point,
                                         receiver, 0);
                if (r == NO_RATING || !(r > passTolerance))
                    continue;
                const double value = passValue(point, r);
                if (value < bestValue) {
                    bestValue = value;
                    passFound = true;
                    passAngleOffset = offset;
                    passSpeed = speed;
                    passReception = point;
                    passReceiver = receiver;
                }
            }
        }
        return true;
    });
}
