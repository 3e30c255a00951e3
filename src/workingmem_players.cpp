/*
 * Answers questions about the players in the current view. It works out which side controls the
 * ball, which pass lanes and directions are blocked, where the nearest or deepest enemy or
 * team-mate stands, and which side of the goal to favour. Each query walks the pool's player slots
 * through forEachPlayer and tells team-mates from enemies by team name. Some queries work in the
 * body frame, from each player's dist and dir; others work on field points that EnvObjLocation
 * yields. The two possession decisions keep their counters in file-level state that
 * resetRunCounters clears. Side preference narrows the pass cone and recounts until _decideSide
 * accepts the counts.
 */
#include "workingmem.h"

#include <cmath>

#include "tvkconfig.h"
#include "utils.h"
#include "workingmem_internal.h"

using namespace wmdetail;

namespace {

// The reach within which a team-mate controls the ball whatever it faces.
const double SOLID_CONTROL_REACH = 1.085;

// The goal mouth's half width, bounding the goalie's three pass regions; the
// penalty box's half width as the single-precision number the clearance
// search compares with.
const double GOAL_HALF_WIDTH = 7.01;
const double BOX_HALF_WIDTH = 21.16f;

// Distance between two seen objects from their distances and the angle
// between their directions, in single precision as the server's numbers are.
// Rounding can make the square slightly negative for two objects in one
// place; its absolute value keeps the root a number.
float separation(float d1, float d2, double angleDeg)
{
    const float c = std::cos(static_cast<float>(angleDeg * DEG2RAD));
    // Law of cosines: d1 = 3 and d2 = 4 at 90 degrees give sqrt(9 + 16 - 0) = 5. The same two
    // distances at 0 degrees give |4 - 3| = 1.
    return std::sqrt(std::fabs(d1 * d1 + d2 * d2 - 2.0f * d1 * d2 * c));
}
}  // namespace

// The counters of the two possession decisions, one set for the whole run.
namespace {
bool possessionStarted = false;
int possessionCounter = 0;
bool solidPossessionStarted = false;
int solidPossessionCounter = 0;
}  // namespace

// Clearing the started flags makes the next possession decisions reload their counters from
// possessionInertia and solidPossessionInertia instead of carrying old counts over.
void WorkingMemory::resetRunCounters()
{
    possessionStarted = false;
    possessionCounter = 0;
    solidPossessionStarted = false;
    solidPossessionCounter = 0;
}
// --- Players and possession -------------------------------------------

bool WorkingMemory::_isTeamMate(const Player* p) const
{
    // An exact string comparison with teamName; every query below treats any other player as an
    // enemy.
    return p->team == teamName;
}

// A possession decided while the ball was seen lasts until the counter
// runs out; a decision on the projection does not count down. The angle
// between team-mate and ball is folded, so that two objects just either side
// of straight behind (the projection shows players all round) are near.
void WorkingMemory::determinePossession()
{
    // The first call loads the counter, so a possession is not dropped on that call.
    if (!possessionStarted) {
        possessionCounter = possessionInertia;
        possessionStarted = true;
    }
    // With possessionInertia 3 and the ball lost in unprojected views, the counter goes 3→2→1→0
    // over three calls, and teamPossession is cleared on the fourth.
    if (possessionCounter == 0) {
        possessionCounter = possessionInertia;
        teamPossession = false;
    } else if (!projected) {
        --possessionCounter;
    }
    // Without a ball the previous decision stands.
    if (ball == nullptr)
        return;
    // Seeing the ball renews the inertia and decides afresh from the current view.
    possessionCounter = possessionInertia;
    teamPossession = false;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p))
            return true;
        const double a = std::fabs(normaliseAngle(static_cast<double>(p->dir) - ball->dir));
        const float dist = separation(p->dist, ball->dist, a);
        // The first team-mate less than 90 degrees off the ball's direction and within
        // ownControlDistance of the ball settles possession and ends the walk.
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

    // mateLimit is the facing reach: BALL_SPEED_ERROR + 2, capped at the ball's own distance from
    // us. enemyLimit is 0 once our x passes SHORT_PRESS and 2 before that, capped the same way, so
    // ahead of that line only an enemy on the ball's spot counts.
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
        // Team-mates 90 degrees or more off the ball's direction are skipped.
        if (!(a < 90))
            return true;
        bool facing = false;
        // v is the ball as seen from the team-mate, in our body frame. Rotating it by minus the
        // mate's body or head direction turns its heading into the ball's bearing from where the
        // mate faces. A bearing within 45 degrees either way counts as facing.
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
        // Inside SOLID_CONTROL_REACH the mate controls the ball whatever it faces.
        if (dist <= SOLID_CONTROL_REACH || facing) {
            teamSolidPossession = true;
            return false;
        }
        return true;
    });

    // Enemies are checked in a separate walk, so teamSolidPossession and enemySolidPossession can
    // both be true.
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

// Returns false to ask for a narrower cone when two counts tie and the cone is still finite and
// wider than 10 degrees. Otherwise it picks the largest count, with ties going first to region 1
// (-1), then region 2 (1), then the centre (0). For example, c0 = 2, c1 = 2, c2 = 1 at cone 8
// gives -1. It also counts how many decisions in a row repeat.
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

// Each retry narrows the cone by 10 percent. A tie that persists from cone 20 passes through 18,
// 16.2, 14.58, 13.12, 11.81 and 10.63 and is decided at 9.57, because any cone of 10 or less is
// accepted.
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
            // Only team-mates with field x below depth - 38.5 count. A mate counts for region 1
            // when its y is below -GOAL_HALF_WIDTH, for region 2 when above it, and for the centre
            // otherwise, and only if the pass to it from that region's free-kick point is clear. A
            // mate exactly on ±GOAL_HALF_WIDTH counts nowhere.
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
    if (p == nullptr || !isKnown(p->dist) || !isKnown(p->dir) || !isKnown(position) ||
        !isKnown(orientation))
        return false;
    // s runs from our position to the pass's starting point in field coordinates. Below, r and o
    // are the receiver's and each enemy's positions, rotated into the field frame and taken
    // relative to that point.
    Vector s;
    s.set_xy(static_cast<double>(from.x) - position.x, static_cast<double>(from.y) - position.y);
    Vector r = relative(p);
    r.rotate(orientation);
    r -= s;
    // A receiver nearer than half of minPassDist to the start is not a pass.
    if (r.mag() < 0.5 * minPassDist)
        return false;
    // near is the room required around the receiver. A 10 degree cone and a 20 m pass give
    // sin(10°)·20 ≈ 3.47 m.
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
        // An enemy blocks the pass when it lies within the cone of the pass line and nearer to the
        // start than the receiver, or within near of the receiver itself.
        if ((std::fabs(normaliseAngle(o.head() - r.head())) < cone && o.mag() < r.mag()) ||
            t.mag() < near) {
            clear = false;
            return false;
        }
        return true;
    });
    return clear;
}

bool WorkingMemory::isGuarded(Point point, double radius) const
{
    // True when some located team-mate lies within radius of point. Comparing squared distances
    // avoids a square root.
    bool guarded = false;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) && EnvObjLocation(p, f) &&
            squaredDistance(f, point) <= radius * radius) {
            guarded = true;
            return false;
        }
        return true;
    });
    return guarded;
}

bool WorkingMemory::enemyKickable(double radius) const
{
    // Answers false while ballVel is unknown, even if ballPos is set. Otherwise it is true when
    // any located enemy is within radius of ballPos.
    if (!isKnown(ballVel))
        return false;
    bool kickable = false;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (!_isTeamMate(p) && EnvObjLocation(p, f) &&
            squaredDistance(f, ballPos) <= radius * radius) {
            kickable = true;
            return false;
        }
        return true;
    });
    return kickable;
}

Player* WorkingMemory::obstaclePlayer(float direction, float cone, float reach) const
{
    // Returns the first player in slot order, of either team, that is less than cone degrees off
    // direction and nearer than reach. That player is not necessarily the nearest one.
    Player* found = nullptr;
    forEachPlayer(pool, [&](Player* p) {
        if (std::fabs(normaliseAngle(static_cast<double>(direction) - p->dir)) < cone &&
            p->dist < reach) {
            found = p;
            return false;
        }
        return true;
    });
    return found;
}

bool WorkingMemory::_nearPlayerObstacle(float direction, float cone, float goalieCone, float reach,
                                        bool enemiesOnly) const
{
    bool near = false;
    forEachPlayer(pool, [&](Player* p) {
        if (enemiesOnly && _isTeamMate(p))
            return true;
        if (std::fabs(normaliseAngle(static_cast<double>(direction) - p->dir)) < cone &&
            p->dist < reach) {
            near = true;
            return false;
        }
        return true;
    });
    if (near)
        return true;
    // After the seen players, the enemy goalie's remembered field position counts, but only while
    // enemyGoalieAge is below 11 and our pose is known. That position is moved into the body frame
    // by subtracting our position and rotating by minus our orientation, then tested against
    // goalieCone and reach.
    if (!isKnown(enemyGoaliePos) || enemyGoalieAge >= 11 || !isKnown(position) ||
        !isKnown(orientation))
        return false;
    Vector g = enemyGoaliePos;
    g -= position;
    g.rotate(-orientation);
    return std::fabs(normaliseAngle(direction - g.head())) < goalieCone && g.mag() < reach;
}

bool WorkingMemory::nearObstacle(float direction, float cone, float reach) const
{
    // The three-argument forms use the same cone for the goalie as for the players.
    return nearObstacle(direction, cone, cone, reach);
}

bool WorkingMemory::nearObstacle(float direction, float cone, float goalieCone, float reach) const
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
    // UNKNOWN is returned as the distance when no enemy is in view.
    return p != nullptr ? p->dist : UNKNOWN;
}

Player* WorkingMemory::nearestEnemyPlayer() const
{
    Player* nearest = nullptr;
    // Starting from UNKNOWN, only enemies with a distance below it can be chosen. A later enemy
    // replaces the best only when strictly nearer, so ties keep the earlier slot.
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
    // The best starts at reach, so only enemies strictly inside reach and inside the cone around
    // direction qualify.
    double best = reach;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p) && std::fabs(normaliseAngle(direction - p->dir)) < cone &&
            p->dist < best) {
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
    // Scanning starts 3 m short of x = 33 along our line of aim, so from x = 10 it starts 23 m
    // out. When that start is under 5 m, as from x = 30, it starts at our own position.
    double d0 = 36.0 - position.x - 3.0;
    if (d0 < 5)
        d0 = 0;
    // The field angle of the aim is the body-relative direction plus our orientation.
    const double a = (direction + orientation) * DEG2RAD;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (int i = 0; i < 100; ++i) {
        Point p;
        p.x = static_cast<float>(position.x + (d0 + i) * c);
        p.y = static_cast<float>(position.y + (d0 + i) * s);
        // Points are taken 1 m apart. The first one inside x 33 to 52.5 and within BOX_HALF_WIDTH
        // of y = 0 is the target. From the twelfth point on, a point past x ±50.5 or |y| 32 also
        // ends the search and is returned.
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
        // Picks the first enemy flagged as goalie, or whose uniform number equals
        // enemyGoalieNumber once that number is positive.
        if (!_isTeamMate(p) &&
            (p->goalie || (enemyGoalieNumber > 0 && p->unum == enemyGoalieNumber))) {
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
    // The half-width follows viewWidth: 0 gives 22.5, 2 gives 90 and any other value 45, and neck
    // is the head angle. Without a body the cone is 45 degrees about straight ahead.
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
    // The comparison is strict, so a direction exactly on the cone's edge is not visible.
    return std::fabs(normaliseAngle(direction - h)) < w;
}

bool WorkingMemory::is_dribble_target_visible() const
{
    return isKnown(dribbleTarget) && is_visible(dribbleTarget.head());
}

// A negative speed would make the turn limit unbounded; it counts as rest.
double WorkingMemory::maxTurn(double speed) const
{
    // At rest the limit is 180 degrees, and it shrinks as speed grows. The negated test also
    // returns 180 for a NaN denominator, which fails every comparison.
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
    // Players within neighbourhood count as seen whatever their direction.
    if (p->dist <= neighbourhood)
        return true;
    // Folding would put an unknown direction on the cone's edge.
    if (!isKnown(p->dir))
        return false;
    // Otherwise the folded direction must lie at or past viewLeft and at or before viewRight.
    return normaliseAngle(p->dir - viewLeft) >= 0 && normaliseAngle(p->dir - viewRight) <= 0;
}

// --- Queries that nothing calls yet -------------------------------------

Point WorkingMemory::freePoint(Point point, double d) const
{
    // Samples 11 points on the vertical through point, from y - d to y + d in steps of 0.2·d, so d
    // = 5 gives y-5, y-4, …, y+5. It returns the point with the most room to the nearest located
    // player. A point needs more than 3 m of room to count; when none has it, (10000, 10000) is
    // returned.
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
    // The distance from point to the nearest located player of either team, or 100 when none is
    // nearer.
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
    // Leaves out the enemy that closestEnemyToBall picks within 9 of the ball at x up to
    // -PRESSING_LINE, as well as players without a team name. Of the rest, the located enemy
    // nearest to point is returned only when nearer than r.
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
    // An unknown ballVel gives no candidate. Otherwise the nearest located enemy with field x at
    // most xmax and within r of ballPos wins; the null check lets the first candidate set best.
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
    // Counts enemies within 40.5 of us whose located x is below x; xAlly does the same for
    // team-mates.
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
    // Returns -1 when x lies behind our own x. Otherwise the rank starts at 1 and grows for each
    // located team-mate, other than uniform number number, that lies behind x and closer to it
    // along x than we are. Going from x = 0 toward x = 10, a mate at x = 5 makes the rank 2.
    if (x < position.x)
        return -1;
    const double own = std::fabs(x - position.x);
    int rank = 1;
    forEachPlayer(pool, [&](Player* p) {
        Point f;
        if (_isTeamMate(p) && p->unum != number && EnvObjLocation(p, f) && f.x < x &&
            std::fabs(x - f.x) < own)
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
    // Both positions are body-frame vectors, so gap is the enemy minus p, and its length is their
    // separation compared with r.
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
    // Enemies ahead of depth - 38.5 are counted as negative numbers per region, so the highest
    // count marks the region with the fewest enemies. An undecided count hands over to
    // determineSidePreference, which counts team-mates with clear passes, with a cone 10 percent
    // narrower.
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
    // A direction outside the view cone counts as blocked. Inside it, any player of either team
    // within 10 degrees blocks, at any distance.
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
    // Finds the located enemy with the smallest field x; the null check lets the first candidate
    // set best whatever its sign.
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
    // The same search as primaryEnemy, among team-mates.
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
        // rel is a player's direction relative to direction. One wrap lifts values below -180 by
        // 360, so direction 170 and a player at -170 give rel 20. A player nearer than reach whose
        // rel is within cone of a blocks.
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
