/*
 * Rates kicks by how many cycles team-mates and enemies need to reach the ball, and uses these
 * ratings to choose a clearance, a pass and a shot. _rateKick is the shared core: its rating is
 * enemy cycles minus team-mate cycles, so a positive rating means a team-mate arrives first.
 * clear_vector and passDirection sweep directions and speeds through that core and keep the try
 * with the lowest passValue. findShot, rateShot and rateTackle set goalie and enemy interception
 * against the ball's path to the goal line, which cyclesToScore traces. Choices are left in
 * members such as clearSpeed, passFound and shotRating as well as in return values.
 */
#include "workingmem.h"

#include <climits>
#include <cmath>

#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"
#include "workingmem_internal.h"

using namespace wmdetail;

namespace {

// The goal mouth's half width in single precision, as the shot aims use it.
const double GOAL_POST_Y = 7.01f;

}  // namespace

// --- Ratings ----------------------------------------------------------

int WorkingMemory::_rateKick(Vector kick, Vector& point, int& receiver, bool tackle) const
{
    // A tackle pass looks 40 degrees either side for both teams. A clearance uses 35 degrees for
    // team-mates when our x is above -9, 19.5 otherwise, and 45 for enemies. When tackling,
    // enemyBeyond skips enemies within 4 (when our x is above 0) or 2; otherwise -1 lets every
    // enemy in.
    const double mateCone = tackle ? 40 : (position.x > -9 ? 35 : 19.5);
    const double enemyCone = tackle ? 40 : 45;
    const double enemyBeyond = tackle ? (position.x > 0 ? 4 : 2) : -1;
    // TRAVEL_CYCLES marks "no interceptor", and each best so far is passed on as the bound to the
    // next cycles_to_intercept call.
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
            // Only an improving team-mate writes point and receiver, so they keep the caller's
            // values when none qualifies.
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
    // With no interceptor on either side the kick is unrated. Otherwise a mate in 5 cycles and an
    // enemy in 8 rate 3, and a side without an interceptor counts as TRAVEL_CYCLES.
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

    // Directions are swept from from in steps of at least 3 degrees. From -60 to 60 with
    // clearSteps 80 the step is 1.5, so clearSteps is rewritten to 40 and the step set to 3, and
    // the member keeps that count for later calls.
    const double range = std::fabs(to - from);
    // No steps at all would make the step infinite: treat it as too fine.
    double step = clearSteps > 0 ? range / clearSteps : 0.0;
    if (step < 3) {
        clearSteps = static_cast<int>(range / 3);
        step = 3;
    }
    // Kicks slower than least are not tried: 1.6 for the goalie, whose kicks come from
    // compoundKick, and 1.44 otherwise, from maxKick.
    const double least = role == GOALIE_ROLE ? 1.6 : 1.44;

    auto tryDirection = [&](double d) {
        Vector v;
        const bool ok = role == GOALIE_ROLE ? compoundKick(d, v) : maxKick(d, v);
        if (!ok || v.mag() < least)
            return;
        // Each direction is tried at 100, 90, 80 and 70 percent of the attainable speed, stopping
        // once a fraction falls below least.
        for (int j = 10; j >= 7; --j) {
            const double speed = 0.1 * j * v.mag();
            if (speed < least)
                break;
            const Vector kick(speed, d);
            // A try that no team-mate receives has no reception point.
            Vector point;
            int receiver = 0;
            const int r = rate_clear(kick, point, receiver, 0);
            // Beyond shooting distance, a reception on our own side of y = 0 that lies farther out
            // than our own y is refused.
            if (beyondShootingDist && position.y * point.y_val() >= 0 &&
                std::fabs(point.y_val()) > std::fabs(position.y))
                continue;
            // The highest-rated try is kept as a fallback, whether or not it passes passTolerance.
            if (r > fallbackRating) {
                fallbackRating = r;
                fallback = kick;
                haveFallback = true;
            }
            // Among tries rated above passTolerance, the one with the lowest passValue wins, and
            // its speed, reception point and receiver are stored.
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
        // from and to are field angles; subtracting orientation makes each step body-relative for
        // the kick.
        const double d = normaliseAngle(from + step * i - orientation);
        // Deep in our half (x below -9), a direction with an enemy within the step's cone and 18 m
        // is skipped.
        if (position.x < -9 &&
            nearEnemyObstacle(static_cast<float>(d), static_cast<float>(step), 18))
            continue;
        tryDirection(d);
    }

    // Also deep in our half, each team-mate inside the pass limits and between MIN_PASS_DIST and
    // 40 away is tried head-on. It is skipped if an enemy lies within a cone of 2·w degrees and 5
    // beyond the mate. w is 7 up to 10 m and 1 from 30 m.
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

    // A passing choice wins first, then the fallback with its rating, and otherwise a default
    // Vector with rating NO_RATING.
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
    // Lower is better. In set plays or beyond shooting distance the value is the distance from
    // (42, 0) less the rating. Otherwise it is the distance from (52.5, 0) less the rating,
    // weighted by a tenth when our x is -9 or more. There, point (40, 5) rated 3 gives 13.46 - 0.3
    // = 13.16.
    const double px = point.x_val();
    const double py = point.y_val();
    if (beyondShootingDist || (playing && playState != PLAY_ON))
        return std::hypot(42.0 - px, py) - r;
    const double fromGoal = std::hypot(52.5 - px, py);
    return position.x >= -9 ? fromGoal - 0.1 * r : fromGoal - r;
}

Vector WorkingMemory::findShot(double speed)
{
    // Aims lie on the goal line at 11 heights, from s·edge down to -s·edge in steps of 0.2·edge,
    // where s is the sign of our y. Each kick runs from the ball to its aim in the body frame.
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

    // plain is the best-rated aim, the earliest one on ties.
    int plain = -1;
    for (int i = 0; i < count; ++i) {
        if (ratings[i] != NO_RATING && (plain < 0 || ratings[i] > ratings[plain]))
            plain = i;
    }

    // Which goal posts lie in view decides which corner to aim for.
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
    // Only aims rated at least 1 are considered, and the one nearest the target wins, with ties
    // going to the higher rating. The target is the nearer of ±aim while enemyGoalieAge is below
    // 10, and +aim when the -y post and the goal are seen. It is -aim when the +y post and the
    // goal are seen, and the centre when both posts are seen; otherwise the aim is skipped. Index
    // 1 lies exactly on aim and index 9 on -aim.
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
        if (distance < bestDistance ||
            (distance == bestDistance && aimed >= 0 && ratings[i] > ratings[aimed])) {
            bestDistance = distance;
            aimed = i;
        }
    }

    // A targeted aim is returned first, then the best plain one; with neither, shotRating becomes
    // NO_RATING.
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
    // The kick speed is the one compoundKick gives in that direction, unless a non-negative speed
    // replaces it.
    if (!compoundKick(kick.head(), v))
        return NO_RATING;
    if (speed >= 0)
        v.set_mag(speed);
    if (cyclesToScore(v) == INT_MAX || !std::isfinite(goalDist))
        return NO_RATING;
    // best is the fewest cycles the goalie or any enemy needs to intercept. The rating subtracts
    // goalDist, and the cast truncates the result toward zero.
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
    // Works like rateShot with the given kick, using the ball's distance to (52.5, 0) in place of
    // goalDist.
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
    // b and w are the ball's field position and the kick in field coordinates.
    Vector b = ballRel;
    b.rotate(orientation);
    b += position;
    Vector w = v;
    w.rotate(orientation);
    // The first cycle n at which ballTravel[n] times the kick carries the ball's x to 52.5 counts
    // only if v.mag()·BALL_DECAY^n is still at least 0.2. A ball that is too slow then, or that
    // never arrives before TRAVEL_CYCLES, gives INT_MAX.
    for (int n = 1; n < TRAVEL_CYCLES; ++n) {
        if (b.x_val() + w.x_val() * ballTravel[n] >= 52.5)
            return v.mag() * std::pow(BALL_DECAY, n) >= 0.2 ? n : INT_MAX;
    }
    return INT_MAX;
}

// --- Pass direction ---------------------------------------------------

void WorkingMemory::passDirection(float minDist, float maxDist)
{
    // passFound stays false unless some try rates above passTolerance.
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
        // Each eligible team-mate is tried straight at it and step degrees either side, with step
        // = 10 - 0.3·dist clamped to 1..7, so dist 20 gives 4. Each direction is tried at 100 to
        // 70 percent of BALL_SPEED_MAX. The lowest passValue wins, and its offset, speed,
        // reception point and receiver are stored.
        const double step = std::fmin(7.0, std::fmax(1.0, 10.0 - 0.3 * p->dist));
        for (int side = -1; side <= 1; ++side) {
            const double offset = side * step;
            for (int j = 10; j >= 7; --j) {
                const double speed = 0.1 * j * BALL_SPEED_MAX;
                Vector point;
                int receiver = 0;
                const int r =
                    rate_clear(Vector(speed, normaliseAngle(p->dir + offset)), point, receiver, 0);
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
