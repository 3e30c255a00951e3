/*
 * Models the moving objects of the world model, the ball and the players, on a shared base that
 * turns polar sightings into field positions and velocities. A velocity comes from the sighting's
 * change values when they and the own velocity are known, otherwise from two sightings one cycle
 * apart, otherwise the old one decays. Each cycle `update` dead-reckons a placed model and ages
 * it. A sighting resets the age to zero, a heard report overwrites the state outright, and `merge`
 * folds a second model in by freshness. The ball adds kicks and catches; the player adds identity,
 * body and head directions and a push-out when it comes closer than the collision distance.
 */
#include <cmath>
#include <iostream>

#include "domobj.h"
#include "domobj_util.h"
#include "tvkconfig.h"

namespace {

// The server's kick model, in its single-precision constants.
const double KICK_POWER_RATE = static_cast<double>(0.027f);
const double BALL_SIZE = static_cast<double>(0.085f);
const double PLAYER_SIZE = static_cast<double>(0.3f);

// A speed from two sightings above this is a misreading.
const double BALL_ESTIMATE_MAX = 3.2;
// Bounds a player's speed: faster models are not moved in `update`, and measured and two-sighting
// estimates above it are dropped.
const double PLAYER_SPEED_LIMIT = 1.5;
// A player model nearer to the agent than this is pushed back out to exactly this distance.
const double COLLISION_DIST = 0.6;
const double COLLISION_BOUNCE = -0.1;
// Length and width of the catch area, measured in the frame turned to the catch direction.
const double CATCH_LENGTH = 2.0;
const double CATCH_WIDTH = 0.5;
const double CAUGHT_DIST = 0.385;

// Text of a model player's team.
const char* teamText(int team)
{
    // Only values from 0 to UNKNOWN_TEAM index team_names; any other value prints as '?'.
    return team >= 0 && team <= MEdomPlayer::UNKNOWN_TEAM ? MEdomPlayer::team_names[team] : "?";
}

// Exactly the same direction, both held in radians.
bool sameAngle(eangle a, eangle b)
{
    // The copies are brought to one unit, so an angle held in degrees matches the same one held in
    // radians; the test has no tolerance.
    a.toRad();
    b.toRad();
    return a.value == b.value;
}

}  // namespace

// ---------------------------------------------------------------------------
// MobEdomObj

MobEdomObj::MobEdomObj() : velocity(), lastRelPos(), collidedFlag(false) {}

MobEdomObj::~MobEdomObj() = default;

bool MobEdomObj::collided() const
{
    return collidedFlag;
}

// Relative velocity from the polar change values: the radial part distChg lies along the
// direction, and the tangential part is the angular change in radians times the distance. Example:
// dist 10, dir 0, distChg -1 and dirChg about 5.73 degrees (0.1 rad) give r = 1 and the vector
// (-1, 1).
evector MobEdomObj::vel(double dist, double dir, double distChg, double dirChg)
{
    if (!isKnown(dist) || !isKnown(dir) || !isKnown(distChg) || !isKnown(dirChg))
        return evector();
    const double ex = std::cos(dir * DEG2RAD);
    const double ey = std::sin(dir * DEG2RAD);
    const double r = dirChg * DEG2RAD * dist;
    return evector(distChg * ex - r * ey, distChg * ey + r * ex);
}

// The inverse of `vel`: turns the field velocity into the frame of ref, subtracts the own
// velocity, and splits the result into a radial change (its projection on the direction of relPos)
// and an angular change in degrees per cycle (the cross product over the distance). Both outputs
// start unknown and stay so when the relative velocity or the direction is unknown; the relative
// velocity is returned either way.
evector MobEdomObj::distDirChg(const evector& ownVel, const eangle& ref, double& distChg,
                               double& dirChg) const
{
    distChg = domobj::UNKNOWN;
    dirChg = domobj::UNKNOWN;
    const evector w = domobj::frameTurn(velocity, -ref) - ownVel;
    const eangle d = relPos.dir();
    if (!w.valid() || !d.known())
        return w;
    d.toRad();
    const double ux = std::cos(d.value);
    const double uy = std::sin(d.value);
    const double change = w.x() * ux + w.y() * uy;
    if (isKnown(change))
        distChg = change;
    // Standing on the object there is no direction to change.
    const double r = relPos.dist();
    if (isKnown(r) && r > 0.0) {
        const double turn = (w.y() * ux - w.x() * uy) * RAD2DEG / r;
        if (isKnown(turn))
            dirChg = turn;
    }
    return w;
}

// measuredLimit bounds a velocity taken from the change values, limit one taken from two
// sightings. When the change values are all known but the own velocity is not, the velocity is
// left as it was.
void MobEdomObj::sight(const evector& pos, const eangle& ref, const evector& ownVel, double dist,
                       double dir, double distChg, double dirChg, double decay,
                       double measuredLimit, double limit)
{
    sightRelPos(dist, dir);
    // The relative position in field orientation; it is kept in lastRelPos for the next
    // two-sighting estimate.
    const evector fieldRel = relPos.turned(ref);
    absPos = pos + fieldRel;
    if (isKnown(dist) && isKnown(dir) && isKnown(distChg) && isKnown(dirChg)) {
        if (ownVel.valid()) {
            velocity = domobj::frameTurn(vel(dist, dir, distChg, dirChg) + ownVel, ref);
            if (velocity.dist() > measuredLimit)
                velocity = evector();
        }
    } else if (age == 1) {
        // The change of the field-oriented relative position and the own
        // displacement of the last cycle make the object's displacement.
        const evector ownMove = domobj::frameTurn(ownVel, ref) / PLAYER_DECAY;
        // Reached only when the last sighting was exactly one update ago, so lastRelPos is from
        // the previous cycle. Dividing by PLAYER_DECAY undoes the decay in the own velocity, and
        // the object's displacement is then decayed to give its velocity for the coming cycle.
        velocity = (fieldRel - lastRelPos + ownMove) * decay;
        if (velocity.dist() > limit)
            velocity = evector();
    } else {
        velocity = velocity * decay;
    }
    // Age zero marks the model as confirmed this cycle; the view-cone pass and ball projection
    // rely on it.
    age = 0;
    lastRelPos = fieldRel;
}

// With takeOther, each of the three vectors is taken from other wherever other's is valid; without
// it, other only fills the vectors this model does not know.
void MobEdomObj::mergeKinematics(const MobEdomObj& other, bool takeOther)
{
    auto pick = [takeOther](evector& mine, const evector& theirs) {
        if (takeOther ? theirs.valid() : !mine.valid())
            mine = theirs;
    };
    pick(absPos, other.absPos);
    pick(relPos, other.relPos);
    pick(velocity, other.velocity);
}

bool MobEdomObj::sameKinematics(const MobEdomObj& other) const
{
    return samePlace(other) && domobj::sameVector(velocity, other.velocity);
}

// ---------------------------------------------------------------------------
// MEdomBall

const evector MEdomBall::UNKNOWN_BALL_VEL;

MEdomBall::MEdomBall() = default;

// Caps the speed at BALL_VEL_MAX, advances the position and decays the velocity. A model without a
// known position is neither moved nor aged.
MEdomBall& MEdomBall::update(const evector& pos, const eangle& ref)
{
    if (!absPos.valid())
        return *this;
    if (velocity.valid()) {
        if (velocity.dist() > BALL_VEL_MAX)
            velocity.dist(BALL_VEL_MAX);
        absPos = absPos + velocity;
        velocity = velocity * DECAY;
    }
    determineRelPos(pos, ref);
    ++age;
    return *this;
}

MEdomBall& MEdomBall::revise(const evector& pos, const eangle& ref, const evector& ownVel,
                             double dist, double dir, double distChg, double dirChg)
{
    // The bound on a measured velocity allows for the speed error on top of the maximum speed,
    // with one decay applied.
    const double measuredLimit = (BALL_VEL_MAX + BALL_SPEED_ERROR) * DECAY;
    sight(pos, ref, ownVel, dist, dir, distChg, dirChg, DECAY, measuredLimit, BALL_ESTIMATE_MAX);
    return *this;
}

// A heard report replaces position, velocity and age as given, unknown ones included; only the
// relative position is computed again.
MEdomBall& MEdomBall::revise(const evector& pos, const eangle& ref, const evector&,
                             const evector& abs, const evector& vel, int reportAge)
{
    absPos = abs;
    velocity = vel;
    age = reportAge;
    determineRelPos(pos, ref);
    return *this;
}

MEdomBall& MEdomBall::revise(const eangle& neck, const eangle& width)
{
    viewConeRevise(neck, width);
    return *this;
}

MEdomBall& MEdomBall::recalcRelPos(const evector& pos, const eangle& ref)
{
    determineRelPos(pos, ref);
    return *this;
}

MEdomBall& MEdomBall::kick(double power, const eangle& dir)
{
    const double r = relPos.dist();
    if (!(r < KICKABLE_AREA) || !relPos.valid() || !isKnown(power) || !dir.known())
        return *this;
    eangle seen = relPos.dir();
    seen.toDeg();
    const double a = std::fabs(seen.value);
    // The rate falls with the angle of the ball's relative direction and its distance beyond
    // touching. Example: power 100 with the ball straight ahead at r = 0.385 (ball plus player
    // size) gives 100 * 0.027 = 2.7; at 180 degrees the factor is 0.75, giving 2.025.
    const double accel = power * KICK_POWER_RATE *
                         (1.0 - a / 720.0 - 0.25 * (r - BALL_SIZE - PLAYER_SIZE) / KICKABLE_MARGIN);
    if (!isKnown(accel))
        return *this;
    // A ball whose speed is not known is taken to lie still.
    const evector before = velocity.valid() ? velocity : evector(0.0, 0.0);
    velocity = before + evector(accel, dir);
    if (velocity.valid() && velocity.dist() > BALL_VEL_MAX)
        velocity.dist(BALL_VEL_MAX);
    return *this;
}

MEdomBall& MEdomBall::catchBall(const eangle& catchDir, const evector& pos, const eangle& ref)
{
    const evector t = relPos.turned(-catchDir);
    // When the ball's position in the frame of the catch direction falls below CATCH_LENGTH and
    // CATCH_WIDTH, its speed is set to zero and it is placed at CAUGHT_DIST along its current
    // relative direction, with its field position recomputed from the agent's.
    if (t.x() < CATCH_LENGTH && t.y() < CATCH_WIDTH) {
        velocity.dist(0.0);
        relPos.dist(CAUGHT_DIST);
        absPos = pos + relPos.turned(ref);
    }
    return *this;
}

MEdomBall& MEdomBall::merge(const MEdomBall& other)
{
    // Only a strictly younger other wins; on equal ages this model keeps its values and only fills
    // gaps from other.
    const bool otherFresher = age > other.age;
    mergeKinematics(other, otherFresher);
    if (otherFresher)
        age = other.age;
    return *this;
}

MEdomBall& MEdomBall::determineRelPos(const evector& pos, const eangle& ref)
{
    EdomObj::determineRelPos(pos, ref);
    return *this;
}

void MEdomBall::dump(std::ostream& os) const
{
    os << "Ball::( abs:";
    dumpPolar(os, absPos);
    os << ", rel:";
    dumpPolar(os, relPos);
    os << ", vel:";
    dumpPolar(os, velocity);
    os << ", age:" << age << " )";
}

void MEdomBall::dump(FILE* f) const
{
    std::fputs("Ball::( ", f);
    absPos.dump(f);
    std::fputs(", ", f);
    relPos.dump(f);
    std::fputs(", ", f);
    velocity.dump(f);
    std::fprintf(f, ", %d )", age);
}

char* MEdomBall::dump(char* buf, std::size_t size) const
{
    char abs[domobj::VECTOR_TEXT], rel[domobj::VECTOR_TEXT], vel[domobj::VECTOR_TEXT];
    absPos.dump(abs, sizeof abs);
    relPos.dump(rel, sizeof rel);
    velocity.dump(vel, sizeof vel);
    // snprintf truncates the text to size; a null or empty buffer is left untouched and returned.
    if (buf != nullptr && size > 0)
        std::snprintf(buf, size, "Ball::( %s, %s, %s, %d )", abs, rel, vel, age);
    return buf;
}

bool MEdomBall::equals(const EdomObj& other) const
{
    const MEdomBall* o = dynamic_cast<const MEdomBall*>(&other);
    return o != nullptr && sameKinematics(*o);
}

// ---------------------------------------------------------------------------
// MEdomPlayer

const char* const MEdomPlayer::team_names[3] = {"A", "E", "?"};
const evector MEdomPlayer::UNKNOWN_PLAYER_VEL;

MEdomPlayer::MEdomPlayer() : body(), head(), team(UNKNOWN_TEAM), num(UNKNOWN_NUM) {}

MEdomPlayer& MEdomPlayer::setNum(int n)
{
    num = n;
    return *this;
}

// Unlike the ball, the player's velocity decays here only when WEAK_UPDATE is set; otherwise it is
// carried unchanged between sightings.
MEdomPlayer& MEdomPlayer::update(const evector& pos, const eangle& ref)
{
    if (!absPos.valid())
        return *this;
    // A faster model is a misreading: it is neither moved nor slowed.
    if (velocity.valid() && velocity.dist() < PLAYER_SPEED_LIMIT) {
        absPos = absPos + velocity;
        if (WEAK_UPDATE != 0)
            velocity = velocity * DECAY;
    }
    determineRelPos(pos, ref);
    ++age;
    return *this;
}

MEdomPlayer& MEdomPlayer::revise(const evector& pos, const eangle& ref, const evector& ownVel,
                                 double dist, double dir, double distChg, double dirChg,
                                 double bodyDir, double headDir, m_edom_player_team newTeam,
                                 int newNum)
{
    sight(pos, ref, ownVel, dist, dir, distChg, dirChg, DECAY, PLAYER_SPEED_LIMIT,
          PLAYER_SPEED_LIMIT);
    // Body and head directions arrive relative to ref and are stored as field directions.
    if (isKnown(bodyDir))
        body = eangle(bodyDir) + ref;
    if (isKnown(headDir))
        head = eangle(headDir) + ref;
    // Team and number change only to known values, so an unnumbered sighting never clears an
    // identity.
    if (newTeam != team && newTeam != UNKNOWN_TEAM)
        team = newTeam;
    if (newNum != UNKNOWN_NUM && newNum != num)
        num = newNum;
    return *this;
}

// A heard report overwrites every field, unknown team or number included, and the relative
// position is computed again, which may push the model out.
MEdomPlayer& MEdomPlayer::revise(const evector& pos, const eangle& ref, const evector& abs,
                                 const evector& vel, const eangle& newBody,
                                 m_edom_player_team newTeam, int newNum, int reportAge)
{
    absPos = abs;
    velocity = vel;
    body = newBody;
    team = newTeam;
    num = newNum;
    age = reportAge;
    determineRelPos(pos, ref);
    return *this;
}

MEdomPlayer& MEdomPlayer::revise(const eangle& neck, const eangle& width)
{
    viewConeRevise(neck, width);
    return *this;
}

MEdomPlayer& MEdomPlayer::recalcRelPos(const evector& pos, const eangle& ref)
{
    determineRelPos(pos, ref);
    return *this;
}

MEdomPlayer& MEdomPlayer::merge(const MEdomPlayer& other)
{
    // Unlike the ball, equal ages count as other being fresh, so a tie takes other's known values.
    const bool otherAsFresh = age >= other.age;
    mergeKinematics(other, otherAsFresh);
    if (otherAsFresh) {
        if (other.team != UNKNOWN_TEAM)
            team = other.team;
        if (other.num != UNKNOWN_NUM)
            num = other.num;
        if (other.body.known())
            body = other.body;
        if (other.head.known())
            head = other.head;
        age = other.age;
    } else {
        if (team == UNKNOWN_TEAM)
            team = other.team;
        if (num == UNKNOWN_NUM)
            num = other.num;
        if (!body.known())
            body = other.body;
        if (!head.known())
            head = other.head;
    }
    return *this;
}

MEdomPlayer& MEdomPlayer::determineRelPos(const evector& pos, const eangle& ref)
{
    EdomObj::determineRelPos(pos, ref);
    if (!(relPos.dist() < COLLISION_DIST)) {
        collidedFlag = false;
        return *this;
    }
    relPos.dist(COLLISION_DIST);
    // The velocity is reversed and cut to a tenth. Example: a model at 0.4 m moving 0.5 per cycle
    // ends at 0.6 m moving 0.05 the opposite way.
    velocity = velocity * COLLISION_BOUNCE;
    collidedFlag = true;
    absPos = pos + relPos.turned(ref);
    return *this;
}

void MEdomPlayer::dump(std::ostream& os) const
{
    os << "Player::( " << teamText(team) << num << ", abs:";
    dumpPolar(os, absPos);
    os << ", rel:";
    dumpPolar(os, relPos);
    os << ", vel:";
    dumpPolar(os, velocity);
    os << ", body:" << body << ", head:" << head << ", age:" << age << " )";
}

void MEdomPlayer::dump(FILE* f) const
{
    std::fprintf(f, "Player::( %s", teamText(team));
    if (num == UNKNOWN_NUM)
        std::fputs("?", f);
    else
        std::fprintf(f, "%d", num);
    absPos.dump(f);
    std::fputs(", ", f);
    relPos.dump(f);
    std::fputs(", ", f);
    velocity.dump(f);
    std::fputs(", ", f);
    body.dump(f);
    std::fputs(", ", f);
    head.dump(f);
    std::fprintf(f, ", %d )", age);
}

char* MEdomPlayer::dump(char* buf, std::size_t size) const
{
    char abs[domobj::VECTOR_TEXT], rel[domobj::VECTOR_TEXT], vel[domobj::VECTOR_TEXT];
    char bodyText[domobj::VECTOR_TEXT], headText[domobj::VECTOR_TEXT];
    absPos.dump(abs, sizeof abs);
    relPos.dump(rel, sizeof rel);
    velocity.dump(vel, sizeof vel);
    body.dump(bodyText, sizeof bodyText);
    head.dump(headText, sizeof headText);
    // snprintf truncates the text to size; a null or empty buffer is left untouched and returned.
    if (buf != nullptr && size > 0)
        std::snprintf(buf, size, "Player::( %s%d, %s, %s, %s, %s, %s, %d )", teamText(team), num,
                      abs, rel, vel, bodyText, headText, age);
    return buf;
}

bool MEdomPlayer::equals(const EdomObj& other) const
{
    const MEdomPlayer* o = dynamic_cast<const MEdomPlayer*>(&other);
    return o != nullptr && sameKinematics(*o) && team == o->team && num == o->num &&
           sameAngle(body, o->body) && sameAngle(head, o->head);
}
