// The offside line, the wide forwards' free lane and the anticipation of
// unseen team-mates. Each runs with the world model's mutex held by its
// caller, or (freeZone) on the copy of the model taken under it.
#include <cmath>

#include "domainagent.h"
#include "domobj_util.h"
#include "utils.h"

namespace {

// Positions at or below this count as none in the offside scans.
const double NO_DEPTH = -1000.0;
// An opponent confirmed within this many cycles still marks the line.
const int RECENT_AGE = 3;
// The line never lies behind the centre line by more than this.
const double LINE_FLOOR = -0.5;

// Roles of the wide forwards and the lane each of them looks down (y range
// at the offside line).
const int LEFT_WING = 7;
const int RIGHT_WING = 9;
const double LANE_WIDTH = 20.0;
// The lane matters only with the ball this far up the field.
const double LANE_BALL_X = 26.25;
// Players nearer than this are the forward's own business, and the lane ends
// this far short of the offside line.
const double LANE_NEAR = 4.0;
const double LANE_END = 1.0;
// The lane's directions are narrowed by this on each side.
const double LANE_MARGIN = 10.0;
// Two players in the lane close it.
const int LANE_CLOSED = 2;

// The view cone's edges are taken this far inward.
const double CONE_MARGIN = 1.0;

// Numbers that anticipation fills in (the eleventh is never guessed).
const int FIRST_GUESSED = 1;
const int LAST_GUESSED = 10;

bool recentOpponent(const MEdomPlayer& p)
{
    return p.team == MEdomPlayer::ENEMY && p.age < RECENT_AGE && isKnown(p.absPos.x());
}

}  // namespace

void DomainAgent::ol_check()
{
    double line = wm->offsideLine;

    // The deepest of the defenders the coach named.
    double named = NO_DEPTH;
    bool found = false;
    for (const MEdomPlayer& p : model->players) {
        if (recentOpponent(p) && p.num >= 1 && opp_def(p.num) && p.absPos.x() > named) {
            named = p.absPos.x();
            found = true;
        }
    }
    if (found)
        line = named;

    if (!model->balls.empty()) {
        const MEdomBall& ball = model->balls[0];
        const double x = ball.absPos.x();
        if (ball.age == 0 && isKnown(x) && x > line)
            line = x;
    }

    // Two opponents beyond it: the second of them marks the line.
    int count = 0;
    double deepest = NO_DEPTH;
    double second = NO_DEPTH;
    for (const MEdomPlayer& p : model->players) {
        const double x = p.absPos.x();
        if (!recentOpponent(p) || !(x > line))
            continue;
        count++;
        if (x > deepest) {
            second = deepest;
            deepest = x;
        } else if (x > second) {
            second = x;
        }
    }
    if (count >= 2)
        line = second;

    if (line < 0)
        line = LINE_FLOOR;
    wm->offsideLine = line;
    // Without an own position the agent is not taken to stand offside.
    const double x = model->selfPos.x();
    wm->offside = isKnown(x) && x > line;
}

bool DomainAgent::opp_def(int number) const
{
    for (int d : defenders)
        if (d == number)
            return true;
    return false;
}

// Reads the snapshot only: the update rules ask while the dispatch loop may
// move the model, and anticipate asks with the model's mutex held.
bool DomainAgent::freeZone()
{
    if (!snapshot.taken)
        return false;
    const evector& pos = snapshot.selfPos;
    const int role = wm->role;
    if (role != LEFT_WING && role != RIGHT_WING)
        return false;
    if (bodyDirectionGate(snapshot.selfBody))
        return false;
    const double ballX = wm->ballPos.x;
    if (!isKnown(ballX) || ballX < LANE_BALL_X || !wm->teamPossession)
        return false;

    const double line = wm->offsideLine;
    const double lo = role == LEFT_WING ? -LANE_WIDTH : 0.0;
    const double hi = role == LEFT_WING ? 0.0 : LANE_WIDTH;
    const double a = _deg((evector(line, lo) - pos).dir());
    const double b = _deg((evector(line, hi) - pos).dir());
    // Without an own position there is no lane to judge.
    if (!isKnown(a) || !isKnown(b))
        return false;
    const double reach = line - pos.x() - LANE_END;

    int inLane = 0;
    for (const ModelSnapshot::PlayerPlace& p : snapshot.players) {
        if (p.age >= RECENT_AGE)
            continue;
        const double r = p.relPos.dist();
        const double d = _deg(p.absPos.dir());
        if (!isKnown(r) || !isKnown(d) || !(r < reach) || !(r > LANE_NEAR))
            continue;
        if (normaliseAngle((a + LANE_MARGIN) - d) < 0 && normaliseAngle((b - LANE_MARGIN) - d) > 0)
            inLane++;
    }
    return inLane < LANE_CLOSED;
}

bool DomainAgent::_expectedPoint(int n, bool defence, Point& at)
{
    if (n < 1 || n > SHIRTS)
        return false;
    const int position = params->positions[n - 1];
    if (position < 1 || position > 16)
        return false;
    const int i = position - 1;
    const Point home = defence ? params->defenceHome[i] : params->attackHome[i];
    const Rect zone = defence ? params->defenceZone[i] : params->attackZone[i];
    at = updateConservativePositioning(position, home, zone);
    return true;
}

void DomainAgent::anticipate(bool skipVisible)
{
    if (model->balls.empty())
        return;
    const double ballX = model->balls[0].absPos.x();
    if (!isKnown(ballX))
        return;
    const bool defence = ballX <= 0;

    // Index 0 stays unused: entries are uniform numbers.
    bool missing[SHIRTS + 1] = {};
    Point expected[SHIRTS + 1] = {};
    for (int n = FIRST_GUESSED; n <= LAST_GUESSED; n++)
        missing[n] = n != unum;
    for (const MEdomPlayer& p : model->players)
        if (p.team == MEdomPlayer::OWN && p.num >= 1 && p.num <= SHIRTS)
            missing[p.num] = false;
    for (int n = FIRST_GUESSED; n <= LAST_GUESSED; n++)
        if (missing[n])
            missing[n] = _expectedPoint(n, defence, expected[n]);

    // A team-mate seen without its number takes the nearest missing one.
    for (MEdomPlayer& p : model->players) {
        if (p.team != MEdomPlayer::OWN || p.num != MEdomPlayer::UNKNOWN_NUM)
            continue;
        double best = domobj::UNKNOWN;
        int chosen = 0;
        for (int n = FIRST_GUESSED; n <= LAST_GUESSED; n++) {
            if (!missing[n])
                continue;
            const evector point(static_cast<double>(expected[n].x),
                                static_cast<double>(expected[n].y));
            const double d = (p.absPos - point).dist();
            if (isKnown(d) && d < best) {
                best = d;
                chosen = n;
            }
        }
        if (chosen != 0) {
            p.num = chosen;
            missing[chosen] = false;
        }
    }

    model->truncatePlayers();

    // The rest at their points; the model never grows past its limit, so a
    // full model takes no guesses.
    const double neck = wm->body != nullptr ? static_cast<double>(wm->body->headAngle) : 0.0;
    const double half = _deg(model->viewWidth) / 2.0;
    for (int n = FIRST_GUESSED; n <= LAST_GUESSED; n++) {
        if (!missing[n])
            continue;
        if (model->players.size() >= static_cast<std::size_t>(EdomObjPool::MAX_PLAYER_MODELS))
            break;
        MEdomPlayer p;
        const evector point(static_cast<double>(expected[n].x), static_cast<double>(expected[n].y));
        p.revise(model->selfPos, model->selfBody, point, MEdomPlayer::UNKNOWN_PLAYER_VEL,
                 eangle::UNKNOWN_EANGLE, MEdomPlayer::OWN, n, 0);
        if (skipVisible) {
            const double dir = _deg(p.relPos.dir());
            const bool inView = isKnown(dir) && isKnown(half) && dir > neck - half + CONE_MARGIN &&
                                dir < neck + half - CONE_MARGIN;
            if (inView)
                continue;
        }
        model->players.push_back(p);
    }
}
