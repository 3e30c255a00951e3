/*
 * Keeps the agent's working picture of the match together with the maths that fills it.
 * Construction runs initialise, which takes starting values from the tuning globals and, for
 * formation positions 1 to 16, from the parameter tables. It then precomputes travel-distance
 * tables from the server-constant globals as they stand at that moment. Localisation picks the
 * nearest named flag, triangulates from each flag near it and averages the results with
 * inverse-square weights; other methods turn a line into an orientation, a seen object into a
 * field point and a referee word into a play state. The motion updates share fields:
 * update_self_vector fills ownVel, which both ball-velocity updates read, and the two ball
 * predictions read ballVel and write ballPath and ballNext.
 */
#include "workingmem.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>

#include "player.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"
#include "workingmem_internal.h"

using namespace wmdetail;

namespace {

bool isUnnamed(const Flag* flag)
{
    // A flag whose kind and letters are blank and whose number is -1 is a flag without a name.
    return flag->kind == ' ' && flag->letter1 == ' ' && flag->letter2 == ' ' && flag->number == -1;
}

}  // namespace

// initialise() is the one place that gives the fields their starting values;
// without a store, team or formation position they are those of the coach.
WorkingMemory::WorkingMemory()
{
    // The blank side makes determinePlaying answer false for an object built this way.
    initialise(nullptr, ' ', String(), 0, AgentParameters());
}

WorkingMemory::WorkingMemory(EnvObjPool* store, char ownSide, const String& team, int type,
                             const AgentParameters& params)
{
    initialise(store, ownSide, team, type, params);
}

void WorkingMemory::initialise(EnvObjPool* store, char ownSide, const String& team, int type,
                               const AgentParameters& params)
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
    // Role 1 reads the first entry of each table and role 16 the last. Any other value, 0
    // included, takes the defaults below.
    if (hasRole) {
        startPosition = params.startPos[role - 1];
        home = params.defenceHome[role - 1];
        zone = params.defenceZone[role - 1];
    } else {
        startPosition = Point{0, 0};
        home = Point{0, 0};
        // The zone of an agent without a position is the whole field, 105 by 68 and centred on the
        // origin.
        zone = Rect{{-52.5f, -34.0f}, {52.5f, 34.0f}};
    }
    position = startPosition;
    modelPosition = startPosition;
    body = nullptr;
    prevBody = nullptr;
    // 10000 equals UNKNOWN_VALUE, so isKnown rejects these coordinates until a sighting replaces
    // them.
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
    // The goalie's chase attempt and home buffer come from the GOALIE_ globals; every other role
    // takes the field values.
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
    // x = 52.5 is the right-hand end of the field given by the zone bounds, and y = 0 is its
    // middle.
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

    // This runs last and reads PLAYER_DECAY, PLAYER_SPEED_MAX and DASH_POWER_RATE as they are now.
    // A later change of player type needs computePlayerTypeTables again before selfTravel and
    // dashTravel follow it.
    computeKinematicTables();
}

void WorkingMemory::computeKinematicTables()
{
    ballTravel[0] = 0;
    // ballTravel[n] is 1 + BALL_DECAY + ... + BALL_DECAY^(n-1), the distance a ball of unit speed
    // rolls in n cycles. For example, ballTravel[2] is 1 + BALL_DECAY.
    for (int n = 1; n < TRAVEL_CYCLES; ++n)
        ballTravel[n] = ballTravel[n - 1] + std::pow(BALL_DECAY, n - 1);

    computePlayerTypeTables();

    const double speedMax = PLAYER_SPEED_MAX;
    // The fixed 0.4 and 0.6 equal the default decay and 100 times the default dash power rate, so
    // only the speed cap follows the player type. Row r starts at speed 0.1 * r. Row 0 gives
    // speeds 0.6, 0.84 and 0.936 and distances 0.6, 1.44 and 2.376 while the cap is 1.0.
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
    // selfTravel[n] is how far the player coasts in n cycles from unit speed, and selfTravelSum[n]
    // adds up selfTravel[1..n]. With decay 0.4, selfTravel[2] is 1.4 and selfTravelSum[2] is 2.4.
    for (int n = 1; n < TRAVEL_CYCLES; ++n) {
        selfTravel[n] = selfTravel[n - 1] + std::pow(decay, n - 1);
        selfTravelSum[n] = selfTravelSum[n - 1] + selfTravel[n];
    }

    for (int r = 0; r < DASH_ROWS; ++r) {
        double u = 0.1 * r;
        dashTravel[r][0] = 0;
        for (int n = 1; n < TRAVEL_CYCLES; ++n) {
            // Each cycle adds the full-power gain, 100 * DASH_POWER_RATE, to the decayed speed and
            // cuts the result at PLAYER_SPEED_MAX. Effort plays no part.
            u = std::fmin(speedMax, dashAccel + decay * u);
            dashTravel[r][n] = dashTravel[r][n - 1] + u;
        }
    }
}

double WorkingMemory::ballTravelSeries(int n) const
{
    // A count of zero or less covers no distance.
    if (n <= 0)
        return 0;
    if (n < TRAVEL_CYCLES)
        return ballTravel[n];
    // Past the end of the table, the missing terms BALL_DECAY^j for j from TRAVEL_CYCLES - 1 to n
    // - 1 are added. The result is the same series the table holds.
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
        // Only a strictly nearer flag takes over, so of two flags at the same distance the one in
        // the earlier slot is kept.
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
    if (flag == nullptr || isUnnamed(flag) || !isKnown(flag->dist) || !isKnown(flag->dir) ||
        !isKnown(orientation))
        return unknown;
    // The agent stands at the flag's place minus the seen offset. A flag at (52.5, 0) seen 10 away
    // at a field angle of 0 puts the agent at (42.5, 0).
    const double a = (orientation + flag->dir) * DEG2RAD;
    Point p;
    p.x = static_cast<float>(flag->get_x(side) - flag->dist * std::cos(a));
    p.y = static_cast<float>(flag->get_y(side) - flag->dist * std::sin(a));
    return p;
}

Vector WorkingMemory::multiTri()
{
    Flag* nearest = _nearestKnownFlag();
    // _nearestKnownFlag leaves the cursor moved, so it is set back for the pool's next scan.
    if (pool != nullptr)
        pool->flagCursor = 0;
    if (nearest == nullptr)
        return unknownVector();
    // Only flags within 15 of the nearest flag's distance take part. The negated <= test also
    // drops a NaN distance.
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
        // The weights are inverse-square: flags 5 and 10 away get 0.04 and 0.01, so the nearer
        // flag's position counts four times as much.
        const double w = 1.0 / (static_cast<double>(f->dist) * f->dist);
        sx += w * p.x;
        sy += w * p.y;
        sw += w;
    }
    // This is reached when no flag gave a known position.
    if (!(sw > 0))
        return unknownVector();
    Vector mean;
    mean.set_xy(sx / sw, sy / sw);
    return mean;
}

// The second argument is not used.
float WorkingMemory::field_orientation(const Line* line, int) const
{
    // A projected pose takes its answer from the model and ignores the line.
    if (projected)
        return static_cast<float>(modelOrientation);
    if (line == nullptr || !isKnown(line->dir))
        return static_cast<float>(UNKNOWN);
    const double h = body != nullptr ? body->headAngle : 0.0;
    const double x = normaliseAngle(line->dir - h);
    // x is the line's direction minus the head angle. f = 90 - x is folded down by 180 when it
    // exceeds 90: x = 30 gives 60, and x = -30 gives 120, which becomes -60.
    double f = 90.0 - x;
    if (f > 90.0)
        f -= 180.0;
    return static_cast<float>(normaliseAngle(line->dir_from_centre(side) + f - h));
}

// Without an own pose the spot an object is seen at says nothing about
// where it is on the field.
bool WorkingMemory::EnvObjLocation(const EnvObj* obj, Point& p) const
{
    if (obj == nullptr || !isKnown(obj->dist) || !isKnown(obj->dir) || !isKnown(position) ||
        !isKnown(toRelative))
        return false;
    const double d = obj->dist;
    // For a within two turns, the y formula equals position.y - d * sin(a). So from position (0,
    // 0), with d = 10 and a = 90, the object is at (0, -10).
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
        // Only the shorter of the two lengths is compared. A word therefore matches an entry that
        // starts with it or that it starts with, the earliest such index wins, and an empty word
        // matches index 0.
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
            // The left side plays in the odd states 1 to 13 and the right side in the even states
            // 2 to 14; both play in PLAY_ON.
            return playState == 1 || playState == 3 || playState == 5 || playState == 7 ||
                   playState == 9 || playState == 11 || playState == 13 || playState == PLAY_ON;
        case 'r':
            return playState == 2 || playState == 4 || playState == 6 || playState == 8 ||
                   playState == 10 || playState == 12 || playState == 14 || playState == PLAY_ON;
        default:
            return false;
    }
}

// --- Ball and own motion ----------------------------------------------

void WorkingMemory::predict_ball_pos()
{
    // When any input is unknown, the whole path is cleared so that no old places are kept.
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !isKnown(ballVel) ||
        !isKnown(orientation)) {
        for (Vector& v : ballPath)
            v = unknownVector();
        return;
    }
    // The ball's step after the current cycle is ballVel * BALL_DECAY, turned into the body frame.
    // ballPath[k] adds that step times ballTravelSeries(k + 1) to the ball's relative place, with
    // no correction for the agent's own motion.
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
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !isKnown(ballVel) ||
        !isKnown(ownVel) || !isKnown(orientation)) {
        ballNext = unknownVector();
        if (role == GOALIE_ROLE)
            ballPath[0] = ballPath[1] = unknownVector();
        return;
    }
    // The next place is the ball's relative place plus its decayed step minus the agent's decayed
    // step, both in the body frame.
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
    // For the goalie, the first two ballPath entries are overwritten with these places, which are
    // corrected for the agent's own motion. So whichever prediction ran last decides what those
    // two entries hold.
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
    // Without elapsed time or a body report there is no known motion.
    if (elapsed == 0 || body == nullptr)
        return 0;
    // The cap is PLAYER_DECAY * PLAYER_SPEED_MAX, which is 0.4 with the defaults.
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
    // Dividing undoes the decay: a reported 0.3 with decay 0.4 gives 0.75.
    return dec_speed() / PLAYER_DECAY;
}

void WorkingMemory::update_self_vector()
{
    // The heading adds the head angle and the reported speed direction to the body's orientation.
    if (body != nullptr && isKnown(orientation))
        ownVel.set_mag_head(curr_speed(), orientation + body->headAngle + body->speedDir);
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
        // x and y equal r * cos(theta) - w * d * sin(theta) and r * sin(theta) + w * d *
        // cos(theta): the radial and sideways speeds in the head's frame. For example, theta = 0,
        // r = -0.5 and no direction change give (-0.5, 0).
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

    // For sightings one or two cycles apart, the ball's field displacement is the agent's own
    // displacement plus the change in the ball's relative place. The old place's direction is
    // taken back by turnSinceBall.
    const bool interval = ballSeenInterval == 1 || ballSeenInterval == 2;
    if (interval && isKnown(ownVel) && isKnown(orientation) && isKnown(ball->dist) &&
        isKnown(ball->dir) && isKnown(prevBallDist) && isKnown(prevBallDir) &&
        (ballSeenInterval == 1 || isKnown(prevOwnVel))) {
        Vector a(prevBallDist, normaliseAngle(orientation - turnSinceBall + prevBallDir));
        Vector b(ball->dist, normaliseAngle(orientation + ball->dir));
        Vector v = ownVel;
        // Over two cycles both own velocities count, and the sum is then scaled by BALL_DECAY /
        // BALL_DECAY_PLUS_ONE.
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
        // This branch also overwrites ballVel, capped at BALL_SPEED_MAX.
        ballVel = v;

        // The relative velocity is (ballVel * BALL_DECAY - ownVel * PLAYER_DECAY) in the body
        // frame, divided by BALL_DECAY. update_ball_abs_vector inverts this relation.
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

    // An interval of 0 gives a ball that is still relative to the agent. Any other interval, or
    // missing values, leave the relative velocity unknown.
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
        // This inverts the relation at the end of update_ball_rel_vector, so a relative velocity
        // built there gives back the same ballVel.
        Vector v = ballRelVel;
        v *= BALL_DECAY;
        v.rotate(orientation);
        Vector own = ownVel;
        own *= PLAYER_DECAY;
        v += own;
        v /= BALL_DECAY;
        // A speed more than BALL_SPEED_ERROR (0.3 by default) above the top ball speed is marked
        // unknown.
        if (v.mag() > BALL_SPEED_ERROR + BALL_SPEED_MAX)
            v.set_mag(UNKNOWN);
        ballVel = v;
        return;
    }
    ballVel.set_mag(0);
    // When the agent's own velocity or orientation is unknown, ballRelVel keeps its previous
    // value.
    if (isKnown(ownVel) && isKnown(orientation))
        ballRelVel.set_mag_head(ownVel.mag(), ownVel.head() - 180.0 - orientation);
}
