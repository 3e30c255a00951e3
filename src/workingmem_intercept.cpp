#include "workingmem.h"

#include <cmath>

#include "tvkconfig.h"
#include "utils.h"
#include "workingmem_internal.h"

using namespace wmdetail;

// --- Interception -----------------------------------------------------

namespace {

// Acceleration of the ball per unit of kick power, and a full kick's worth,
// as the server's single-precision values widened to double.
const double KICK_RATE = 0.027f;
// About 2.7: the largest velocity change a kick at effectiveness 1 makes; maxKick scales it by the
// effectiveness, so 0.625 gives about 1.69.
const double FULL_KICK = 100.0 * KICK_RATE;
// The share of its speed the ball loses each cycle: the speed that lets it
// roll out over a distance is that distance times this.
const double ROLL_OUT = 1.0 - WorkingMemory::BALL_DECAY;
// The player's radius and the ball's, and their sum as the server forms it:
// in single precision (0.3850000202655792, not the nearest double to 0.385).
const double PLAYER_RADIUS = 0.3f;
const double BALL_RADIUS = 0.085f;
const double TIGHT_MARGIN = 0.3f + 0.085f;
// A seen player's reach for the ball, and the narrowest turn cone.
const double PLAYER_REACH = 1.085;
// Also the body-direction tolerance under which cycles_to_intercept counts no turn for a player.
const double MIN_TURN_CONE = 7.2;

// Row of a dash table for a start speed: tenths, truncated; a speed beyond
// the table (or not a number) starts from rest.
int speedRow(double speed)
{
    // Example: speed 0.57 gives 5.7 and row 5; 1.3 gives 13, past the last row 12, so row 0; a
    // negative speed also gives row 0.
    const double tenths = speed * 10.0;
    if (!(tenths >= 0) || tenths >= WorkingMemory::DASH_ROWS)
        return 0;
    return static_cast<int>(tenths);
}

// A copy of v scaled and then rotated; with BALL_DECAY and -orientation it turns the field ball
// velocity into next cycle's velocity in the body frame.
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
    // theta is the angle between the ball's motion and dir, in radians; across is the part of the
    // motion perpendicular to dir, which the kick must cancel. A NaN fails the test below too.
    const double theta = std::fabs(normaliseAngle(a.head() - dir)) / RAD2DEG;
    const double across = a.mag() * std::sin(theta);
    if (!(across < m))
        return false;
    const double phi = std::asin(across / m);
    // Triangle of a, the kick's change (length m) and the result along dir: phi faces a, psi faces
    // the result, whose length comes from the law of cosines. With a at rest, square is m*m and
    // the result is m along dir.
    const double psi = PI - theta - phi;
    double square = m * m + a.mag() * a.mag() - 2.0 * a.mag() * m * std::cos(psi);
    if (square < 0)
        square = 0;
    Vector reached;
    reached.set_mag_head(std::sqrt(square), dir);
    Vector k = reached;
    k -= a;
    // Turned back into kick power and stretched to full power 100, then the result is recomputed
    // from that power so it matches what the server would give, capped at the ball's top speed.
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

double WorkingMemory::_dashDistance(const double (&table)[DASH_ROWS][TRAVEL_CYCLES], int row, int n)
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
    // turns is zeroed first, so a false return leaves 0 or the counted turns.
    turns = 0;
    if (!isKnown(b) || !isKnown(position) || !isKnown(orientation))
        return false;
    const bool goalie = role == GOALIE_ROLE;
    const double dist = b.mag();

    // A field player chases a ball outside its zone (corners in either order) only while
    // ballInZone is set or the ball is within chaseAttempt.
    if (!goalie) {
        Vector f = b;
        f.rotate(orientation);
        f += position;
        const double x = f.x_val();
        const double y = f.y_val();
        const bool inside =
            x >= std::fmin(zone.p1.x, zone.p2.x) && x <= std::fmax(zone.p1.x, zone.p2.x) &&
            y >= std::fmin(zone.p1.y, zone.p2.y) && y <= std::fmax(zone.p1.y, zone.p2.y);
        if (!inside && !ballInZone && dist > chaseAttempt)
            return false;
    }

    // The turn cone is the half-angle within which the body already points close enough to pass
    // within reach of the ball: asin(reach / distance), never below 7.2. Example: reach 1.0 at 4 m
    // gives about 14.5 degrees; at 0.5 m the ratio exceeds 1 and 7.2 stays.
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
    // Up to three turns: the first when the ball lies at or beyond the cone, later ones when
    // beyond maxTurn of the decayed own speed. Each turn lets the body drift one cycle and re-aims
    // at what remains of the ball vector.
    while (turns < 3 && (turns == 0 ? std::fabs(h) >= cone : std::fabs(h) > limit)) {
        o *= PLAYER_DECAY;
        d += o;
        limit = maxTurn(o.mag());
        ++turns;
        Vector rest = b;
        rest -= d;
        h = rest.head();
    }

    // The remaining own speed is taken as already pointing toward the ball for the dashes; o0 and
    // d0 keep the state after the turns for the cycle count below.
    o.set_head(h);
    const Vector o0 = o;
    const Vector d0 = d;
    const double effort = body != nullptr ? body->effort : 1.0;
    // Dash cycles left after the turns; the table distance is scaled by the stamina effort, 1
    // without a body report.
    const int k = n - turns;
    if (k >= 0) {
        o.set_mag(_dashDistance(dashTravel, speedRow(o.mag()), k) * effort);
        d += o;
    }

    Vector gap = b;
    gap -= d;
    // Reachable when the dashes carry the player past the ball's distance, or end within margin of
    // it.
    if (!(dist < d.mag() || gap.mag() < margin))
        return false;

    // cycles starts at the turns and grows by one per simulated dash cycle until a view choice is
    // made at a later cycle; without a choice it ends as turns plus the dash cycles.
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

        // A close, fast ball (above 1 minus the speed error) moving more than 90 degrees away from
        // the body direction asks for the narrow view (width 0).
        if (q.mag() <= close && isKnown(ballVel) &&
            std::fabs(normaliseAngle(ballVel.head() - orientation)) > 90 &&
            ballVel.mag() > 1.0 - BALL_SPEED_ERROR) {
            double w, g;
            _viewCone(w, g);
            double s = 22.5;
            if (normaliseAngle(orientation + g) > 0) {
                s = -22.5;
                w = -w;
            }
            // The neck is aimed at the ball, or for a field player at the view edge beyond the
            // current neck plus 22.5 degrees, mirrored when the neck points to positive field
            // angles; each candidate is used only within 101.25 degrees of the body.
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
        // A field player settles as soon as the ball is within 170 degrees or close; the goalie
        // only when close, or with a non-zero view width and within 125 degrees.
        const bool settle =
            (!goalie && std::fabs(rel) < 125) || q.mag() <= close ||
            (goalie && body != nullptr && body->viewWidth != 0 && std::fabs(rel) < 125) ||
            (!goalie && std::fabs(rel) < 170);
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
    // Example x = 1.0: margins 1.0, 0.3075 and 0.385. For a field player and a ball moving more
    // than 60 degrees off the field x axis, they become 0.8x, NEAR_MARGIN and PERFECT_MARGIN.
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

    // Cycle i looks at ballPath[i - 1]. After the first margin succeeds the loop ends, so all
    // candidates come from the same i and differ only in their cycle counts.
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
            // A tighter margin is tried only once the looser one before it has succeeded.
            if (!found[m] && found[m - 1] && reachable(c, turns, b, margins[m], i)) {
                found[m] = true;
                candidate[m] = b;
                candidateCycles[m] = c;
            }
        }
    }
    // The tightest margin that succeeded gives interceptCycles.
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
    // No deferral during penalty setups, for the goalie, for balls reached within 5 cycles, or
    // with an unknown ball velocity.
    if (penaltySetups >= 1 || role == GOALIE_ROLE || i <= 5 || !isKnown(ballVel))
        return false;
    // Next cycle's ball velocity in the body frame, as old_cycles_to_intercept expects.
    const Vector v = unitSpeed(ballVel, BALL_DECAY, -orientation);
    int count = 0;
    bool will = false;
    forEachPlayer(pool, [&](Player* p) {
        if (_isTeamMate(p) && _reachesWithin(p, v, i - 1)) {
            ++count;
            // PRESSING team-mates reaching the ball one cycle earlier than the agent are needed;
            // the visit stops once that count is reached.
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
    // Only while the agent's field x is at most LONG_PRESS; a single opponent is enough.
    if (position.x > LONG_PRESS || role == GOALIE_ROLE || i <= 5 || !isKnown(ballVel))
        return false;
    const Vector v = unitSpeed(ballVel, BALL_DECAY, -orientation);
    // The opponent must be clearly earlier: 6 cycles when the agent stands beyond the ball in x,
    // otherwise 3. Example i = 10: limit 4 or 7.
    const int limit = position.x > ballPos.x ? i - 6 : i - 3;
    bool will = false;
    forEachPlayer(pool, [&](Player* p) {
        if (!_isTeamMate(p) && _reachesWithin(p, v, limit)) {
            will = true;
            return false;
        }
        return true;
    });
    return will;
}

// The estimate answers TRAVEL_CYCLES for "never", which is no reach even
// when the limit is as large.
bool WorkingMemory::_reachesWithin(const Player* p, Vector v, int limit) const
{
    Vector point;
    const int cycles = old_cycles_to_intercept(p, v, limit, point, false);
    return cycles < TRAVEL_CYCLES && cycles <= limit;
}

int WorkingMemory::old_cycles_to_intercept(const Player* player, Vector v, int limit, Vector& point,
                                           bool self) const
{
    // 35 means never; a null player is accepted only with self, and is then at the agent's own
    // place.
    const int never = TRAVEL_CYCLES;
    if (limit > never)
        limit = never;
    if ((player == nullptr && !self) || !isKnown(v) || !isKnown(ballRel))
        return never;
    if (player != nullptr && (!isKnown(player->dist) || !isKnown(player->dir)))
        return never;

    const bool mate = player != nullptr && _isTeamMate(player);
    // Reach and top speed: the agent's kickable area and PLAYER_SPEED_MAX, or 1.085 and 1.0 for a
    // seen player, each less the speed error.
    const double reach = self ? KICKABLE_AREA - BALL_SPEED_ERROR : PLAYER_REACH - BALL_SPEED_ERROR;
    const double top = self ? static_cast<double>(PLAYER_SPEED_MAX) : 1.0;
    int delay = 1;
    // Starting speed: the agent's current speed, 0.4 for a team-mate, 1.0 for an opponent.
    double s = self ? curr_speed() : (mate ? 0.4 : 1.0);

    // A team-mate loses a cycle when it does not lie within 6 degrees of the ball's line of
    // motion, and two more when the agent is the goalie.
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
    // Far from the ball in the positive-x half, a player facing away needs extra cycles to turn:
    // one above 90 degrees, another above 135, and an opponent always one more.
    if (player != nullptr && ballPos.x > 0 && isKnown(player->headDir) && apart > neighbourhood &&
        (!mate || ballRel.mag() > 1.5)) {
        r.rotate(-player->headDir);
        if (!mate)
            ++delay;
        const double facing = std::fabs(r.head());
        if (facing > 90)
            ++delay;
        if (facing > 135)
            ++delay;
    }

    // Neither ball nor player can close faster than their summed top speeds, so the search starts
    // there. Example: 10 m apart, ball 1.5, top 1.0 gives 4, so cycle 5 is tried first.
    const double closing = v.mag() + top;
    const double lower = closing > 0 ? apart / closing : 0.0;
    if (!(lower < limit))
        return never;
    int n = static_cast<int>(std::floor(lower));
    for (;;) {
        ++n;
        if (n >= limit)
            return never;
        // Ball position after n cycles relative to the player.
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
        // The first cycle whose dash distance plus reach covers the ball ends the search: it
        // counts only inside the field shrunk by homeBuffer (|x| <= 50.5, |y| <= 32 for a buffer
        // of 2), otherwise never.
        if (B.mag() <= D + reach) {
            Vector at = B;
            at += p;
            at.rotate(orientation);
            at += position;
            if (std::fabs(at.x_val()) <= 52.5 - homeBuffer &&
                std::fabs(at.y_val()) <= 34 - homeBuffer) {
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
    if (player == nullptr || !isKnown(v) || !isKnown(ballRel) || !isKnown(player->dist) ||
        !isKnown(player->dir))
        return never;

    const bool mate = _isTeamMate(player);
    // An opponent's reach grows by the speed error while the agent is in the negative-x half; a
    // team-mate's shrinks by it.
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
        // One turn cycle unless the player's body already points within 7.2 degrees of the ball
        // from where it was last placed; team-mates add EXTRA_DELAY + 1, then the facing delay is
        // added.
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
        // During the t delay cycles the player only drifts on its velocity; after them it dashes
        // from the decayed speed, otherwise the ball must come within reach of the drift point
        // itself.
        drift *= std::min(t, n) * 0.4;
        at = p;
        at += drift;
        Vector gap = B;
        gap -= at;
        if (t < n) {
            const int row = speedRow(u.mag() * std::pow(0.4, t));
            if (!(gap.mag() > _dashDistance(dashTravelAlt, row, n - t) + reach))
                break;
        } else if (gap.mag() < reach) {
            break;
        }
    }
    Vector meet = B;
    meet.rotate(orientation);
    meet += position;
    // A team-mate's meeting point must lie inside the buffered x bound, an opponent's only inside
    // the field's x; both use the buffered y bound.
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
    // Without a goalie position seen within 10 cycles, or without own pose, limit itself is
    // returned.
    if (!isKnown(enemyGoaliePos) || enemyGoalieAge > 10 || !isKnown(position) ||
        !isKnown(orientation))
        return limit;
    Vector g = enemyGoaliePos;
    g -= position;
    g.rotate(-orientation);
    const int bound = std::min(limit, static_cast<int>(TRAVEL_CYCLES));
    // The first cycle tried is 3, comparing the ball one cycle later with 0.6 of the own run over
    // i - 2 cycles plus 1.5; without a match the answer is the bound, at most 35.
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

namespace {

template <typename Real>
Real effectiveness(Real ballDir, Real ballDist)
{
    // Example: direction 0 at the touching distance gives 1; direction 90 at a distance one
    // KICKABLE_MARGIN further gives 1 - 0.125 - 0.25 = 0.625.
    return Real(1) - std::fabs(ballDir) / Real(720) -
           Real(0.25) * (ballDist - Real(PLAYER_RADIUS) - Real(BALL_RADIUS)) /
               Real(KICKABLE_MARGIN);
}

}  // namespace

float kickEffectiveness(float ballDir, float ballDist)
{
    return effectiveness(ballDir, ballDist);
}

double kickEffectiveness(double ballDir, double ballDist)
{
    return effectiveness(ballDir, ballDist);
}

double WorkingMemory::kickEffect() const
{
    // A non-positive KICKABLE_MARGIN would make the formula divide by zero or flip sign, so the
    // effect is 0.
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !(KICKABLE_MARGIN > 0))
        return 0;
    const double effect =
        kickEffectiveness(static_cast<double>(ball->dir), static_cast<double>(ball->dist));
    return effect > 0 ? effect : 0.0;
}

double WorkingMemory::kick_effect(double power) const
{
    // Effective power: effect 0.625 at power 100 gives 62.5.
    return kickEffect() * power;
}

bool WorkingMemory::resultant(Vector v, Vector w, Vector& kick, Vector& result) const
{
    // kick is the velocity change still needed and result the wanted velocity w; true when one
    // full kick can make that change.
    kick = w;
    kick -= v;
    result = kick;
    result += v;
    const double reach = kick_effect(100) * KICK_RATE;
    if (kick.mag() <= reach)
        return true;
    const double across =
        v.mag() * std::sin(std::fabs(normaliseAngle(v.head() - w.head())) / RAD2DEG);
    // When the kick can cancel the motion across w, the strongest kick along w is used and its
    // power turned back into a velocity change; otherwise a full kick against the ball's motion
    // slows it.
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
    // The greatest change is effect times 2.7; an effect of 0 makes strongestToward fail.
    return strongestToward(a, effect * FULL_KICK, direction, effect, kick, result);
}

bool WorkingMemory::maxKick(double direction, Vector& result) const
{
    Vector kick;
    return maxKick(direction, kick, result);
}

bool WorkingMemory::pointKick(Point target, Vector& kick, Vector& result) const
{
    if (ball == nullptr || !isKnown(ball->dist) || !isKnown(ball->dir) || !isKnown(position) ||
        !isKnown(orientation)) {
        kick = Vector();
        result = Vector();
        return false;
    }
    // The vector from the ball to the target in the body frame, times 0.06, is the speed at which
    // the decaying ball rolls out there: 20 m asks for about 1.2.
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
    // One kick only when the model position is in use, for the goalie, for a ball already at 0.9
    // of the kickable area or beyond, or with an unknown ball velocity; kick2 = (10000, 0) marks
    // that no second kick follows.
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
    // L solves |(d, 0) + L along direction| = far, measured as if the ball lay straight ahead at
    // d. Example: direction 90 gives sqrt(far^2 - d^2); direction 0 gives far - d, and when that
    // is negative the other root is taken.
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
    // Power vector of the first kick; beyond 100 the strongest kick toward the direction replaces
    // it.
    first /= KICK_RATE;
    first /= effect;
    if (first.mag() > 100 && !maxKick(direction, first, result))
        return false;

    // The second kick from where the first leaves the ball.
    Vector a2 = m;
    // After the first kick the ball moves by m, so the second kick starts from ballRel + m with m
    // decayed once, and its effectiveness is taken at that place.
    a2 *= BALL_DECAY;
    Vector q = ballRel;
    q += m;
    const double e2 = kickEffectiveness(normaliseAngle(q.head()), q.mag());
    Vector second;
    Vector reached;
    if (!(e2 > 0) || !strongestToward(a2, e2 * FULL_KICK, direction, e2, second, reached))
        return false;

    Vector single;
    Vector singleKick;
    // The single strongest kick is preferred whenever it gives at least the speed of the pair.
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
