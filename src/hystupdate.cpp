// The location, dribble target, pass limit and home shift steps of the update
// rules; the rules themselves are in hystupdate_rules.cpp.
#include "hystereticagent.h"

#include <algorithm>
#include <cmath>

#include "tvkconfig.h"
#include "utils.h"

namespace {

const float UNKNOWN = 10000.0f;

// A field point as seen from the own pose: distance and direction relative
// to the body.
Vector relativeTo(const WorkingMemory& wm, double x, double y)
{
    Vector v;
    v.set_xy(x - wm.position.x, y - wm.position.y);
    v.rotate(-wm.orientation);
    return v;
}

bool isForward(int role)
{
    return role >= 2 && role <= 4;
}

bool isDefender(int role)
{
    return role >= 11 && role <= 15;
}

// The roles that keep to their flank: the forwards and the outer midfielders.
bool keepsFlank(int role)
{
    return isForward(role) || role == 7 || role == 9;
}

double distanceBetween(Point a, Point b)
{
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

}  // namespace

void HystereticAgent::resetFieldLocation()
{
    rules.previousOrientation = 0;
    rules.lastKnownPosition = Point{0, 0};
}

// An orientation that comes out unknown (a line seen without a direction, or
// a model pose without one) counts as no line at all: it must not become the
// previous orientation, whose difference the next update would report as a
// turn of some ten thousand degrees. Only a known position is remembered as
// the last known one.
void HystereticAgent::updateFieldLocation()
{
    wm->prevOwnVel = wm->ownVel;

    EnvObjPool* pool = wm->pool;
    const Line* farthest = pool != nullptr ? pool->FarthestLine() : nullptr;
    bool oriented = true;
    if (wm->modelPoseValid)
        wm->orientation = wm->modelOrientation;
    else if (farthest == nullptr)
        oriented = false;
    else
        wm->orientation = wm->field_orientation(farthest, pool->lineCount);
    if (!isKnown(wm->orientation))
        oriented = false;

    if (!oriented) {
        wm->toRelative = UNKNOWN;
        wm->orientation = UNKNOWN;
    } else {
        wm->toRelative = static_cast<float>(-wm->orientation);
        wm->orientationChange = static_cast<float>(wm->orientation - rules.previousOrientation);
        rules.previousOrientation = static_cast<float>(wm->orientation);

        bool localised = false;
        if (wm->modelPoseValid) {
            wm->position = wm->modelPosition;
            localised = true;
        } else {
            Flag* flag = pool->getFlag(0) != nullptr ? wm->_nearestKnownFlag() : nullptr;
            if (flag != nullptr) {
                wm->position = wm->triangulate(flag);
                localised = true;
            } else {
                wm->position = Point{UNKNOWN, UNKNOWN};
            }
        }
        if (localised && isKnown(wm->position))
            rules.lastKnownPosition = wm->position;
    }

    const bool narrow = wm->body != nullptr && wm->body->viewWidth == 0;
    if (!isKnown(wm->position) && narrow)
        wm->position = rules.lastKnownPosition;
}

void HystereticAgent::updateDribbleTarget()
{
    const double x = wm->position.x;
    const double y = wm->position.y;
    if (!isKnown(x) || !isKnown(y) || !isKnown(wm->orientation)) {
        wm->dribbleTarget = Vector(UNKNOWN, 0);
        wm->dribbleTargetVisible = false;
        return;
    }

    double w = 6;
    double depth = 38.5;
    if (WIDE_ATTACK != 0 && (wm->role == 2 || wm->role == 4) && std::fabs(y) > 17)
        w = 24;
    if (x < -1 && WIDE_MIDFIELD != 0) {
        w = 24;
        depth = 35;
    }

    const Vector left = relativeTo(*wm, depth, w);
    const Vector right = relativeTo(*wm, depth, -w);
    if (y > 4)
        wm->dribbleTarget = left;
    else if (y <= -4)
        wm->dribbleTarget = right;
    else
        wm->dribbleTarget = std::fabs(left.head()) < std::fabs(right.head()) ? left : right;

    if (wm->goalDist < std::sqrt(w * w + 14 * 14) + 3 || wm->dribbleTarget.mag() < 5 ||
        (x > 32.5 && std::fabs(wm->orientation) < 60)) {
        const Vector upper = relativeTo(*wm, 52.5, 6.01);
        const Vector centre = relativeTo(*wm, 52.5, 0);
        const Vector lower = relativeTo(*wm, 52.5, -6.01);
        const double u = std::fabs(upper.head());
        const double c = std::fabs(centre.head());
        const double l = std::fabs(lower.head());
        if (u < c && u < l)
            wm->dribbleTarget = upper;
        else if (l < c && l < u)
            wm->dribbleTarget = lower;
        else
            wm->dribbleTarget = centre;
    }

    wm->dribbleTargetVisible = wm->is_dribble_target_visible();
}

// The widest spread is kept for a dribble target at the goal mouth: the
// target's own field x tells, the body-relative target turned into the field
// frame and added to the position.
void HystereticAgent::updatePassLimitVectors()
{
    const double x = wm->position.x;
    const double y = wm->position.y;

    if (wm->role == WorkingMemory::GOALIE_ROLE && wm->ownGoalieCatch) {
        if (distanceBetween(wm->position, wm->freeKickPoints[1]) <= wm->homeBuffer) {
            wm->passLimitLeft = -75;
            wm->passLimitRight = 15;
        } else if (distanceBetween(wm->position, wm->freeKickPoints[2]) <= wm->homeBuffer) {
            wm->passLimitLeft = -15;
            wm->passLimitRight = 75;
        } else if (wm->playState == 7 || wm->playState == 8 || wm->goalieHoldCount == 0) {
            wm->passLimitLeft = -60;
            wm->passLimitRight = 60;
        } else {
            wm->passLimitLeft = -45;
            wm->passLimitRight = 45;
        }
        return;
    }

    // Field directions need a target and an orientation.
    const Vector& target = wm->dribbleTarget;
    if (!isKnown(target.mag()) || !std::isfinite(target.head()) || !isKnown(wm->orientation) ||
        !isKnown(x) || !isKnown(y))
        return;

    double s = x > 26.25 ? 85 : (x > 0 ? 75 : 60);
    if (wm->beyondShootingDist) {
        // The body-relative target plus the position, turned as a whole.
        Vector sum = target;
        sum += wm->position;
        sum.rotate(wm->orientation);
        s = sum.x_val() > 50 ? 90 : 35;
    }

    wm->passLimitLeft = normaliseAngle(target.head() + wm->orientation - s);
    wm->passLimitRight = normaliseAngle(target.head() + wm->orientation + s);

    if (x < -26) {
        wm->passLimitLeft *= 1 + x / 72;
        wm->passLimitRight *= 1 + x / 72;
    }

    if (y > 34 - wm->homeBuffer)
        wm->passLimitRight = -5;
    else if (y < -34 + wm->homeBuffer)
        wm->passLimitLeft = 5;

    if (x < 38.5) {
        wm->passLimitRight = std::min(wm->passLimitRight, s);
        wm->passLimitLeft = std::max(wm->passLimitLeft, -s);
    }
}

Point HystereticAgent::updateConservativePositioning(int role, Point home, Rect zone)
{
    const double bx = wm->ballPos.x;
    const double by = wm->ballPos.y;
    const bool playOn = wm->playState == 17;
    const bool ownSetPlay = !playOn && wm->playing;
    double hx = home.x;
    double hy = home.y;

    double c;
    double d;
    if (ownSetPlay && hx > bx) {
        c = isDefender(role) ? 0.4 : 0.3;
        d = 0.3;
    } else if (bx > 0) {
        c = role == 8 ? 0.375 : (zone.p1.x >= -52.5 ? 0.6 : 0.3);
        d = keepsFlank(role) ? 0 : 0.3;
    } else if (bx < 0 && role == 3) {
        c = 0.55;
        d = 0.3;
    } else {
        c = 0.6;
        d = 0.3;
    }

    if (DEFENCE != 0 && bx > 0 && role >= 7 && role <= 9)
        hx -= 5;

    hx += c * bx;
    if (bx > wm->aggression)
        hx += wm->aggression;
    hy += d * by;
    if (keepsFlank(role))
        hy += by > 0 ? 6 : -6;

    if (playOn || !wm->playing) {
        if (isForward(role) && hx < bx)
            hx = bx;
        else if (isDefender(role) && hx > bx)
            hx = std::max(bx - 2, -49.0);
    }

    double offset = 0;
    bool free = false;
    if (wm->aggression > 0 && playOn && bx > wm->position.x + 3) {
        free = freeZone();
        if (free)
            offset = 4;
    }

    if ((isForward(role) && bx > 26.25) || hx > wm->offsideLine || free)
        hx = wm->offsideLine - offset;

    hx = std::min(hx, 42.0);

    if (!playOn && !wm->playing && isForward(role)) {
        hx -= 3;
        if (bx > 36.5 && std::fabs(by) < 20.16)
            hx = 31;
    }

    return Point{static_cast<float>(hx), static_cast<float>(hy)};
}
