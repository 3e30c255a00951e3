/*
 * Builds the scene each rules test runs in. The link's parameters get their formation tables
 * before the agent is built from them. For the test's lifetime the agent's working memory is
 * pointed at the store that see fills, and sights, balls and players are written into that store
 * as seen from a pose. A test then runs the rules through update or updateViews, and wire reads
 * back what the agent sent by a marker round trip.
 */
#include "rules_fixture.h"

#include <cmath>

#include "utils.h"

// Called from the member initialiser list, so the tables are filled before agent is constructed
// from link.params; link is declared before agent, so it already exists here.
AgentParameters* RulesScene::configure(ServerLink& link)
{
    fillFormationTables(link.params);
    return &link.params;
}

RulesScene::RulesScene(const char* reply) : link(reply), agent(configure(link))
{
    // Reset so that static state and run counters left by an earlier test do not carry into this
    // one.
    HystereticAgent::resetStatics();
    WorkingMemory::resetRunCounters();
    // The agent's own pool is set aside and put back in the destructor; until then the working
    // memory reads the store that see fills.
    _own = agent.wm->pool;
    agent.wm->pool = &see.pool;
}

RulesScene::~RulesScene()
{
    // Emptied first so that no queued command outlives the test.
    clearQueue();
    agent.wm->pool = _own;
    WorkingMemory::resetRunCounters();
}

void RulesScene::body(int viewWidth, int time, float headAngle)
{
    BodyInfo* b = new BodyInfo();
    b->viewWidth = viewWidth;
    b->time = time;
    b->headAngle = headAngle;
    b->stamina = 8000;
    b->effort = 1;
    agent.ProcessBody(b);
}

void RulesScene::sight(const RulesPose& p, int time, bool withLine)
{
    // Each sight starts from an empty store stamped with its time, so nothing from an earlier
    // sight remains.
    see.pool.purge();
    see.pool.timeStamp = time;
    see.setPose(p.x, p.y, p.orientation);
    if (!withLine)
        return;
    // The goal line ahead: the opponent's when facing it, else the own.
    if (std::fabs(p.orientation) <= 90)
        see.addLine("l r", 40, static_cast<float>(90 - p.orientation));
    else
        see.addLine("l l", 40, static_cast<float>(90 - normaliseAngle(p.orientation - 180)));
    // The centre flag sits at the field origin, so its distance and direction come from the pose
    // like every other object.
    see.addFlag("f c", see.distanceTo(0, 0), see.directionTo(0, 0));
}

// The rules read the ball's body-frame motion u from the changes: the
// distance change is its part along the line of sight, the direction change
// its part across, over the distance; u is the field velocity after one
// cycle's decay, turned into the body frame.
Ball* RulesScene::ballAt(float x, float y, double vx, double vy)
{
    const float dist = see.distanceTo(x, y);
    const float dir = see.directionTo(x, y);
    Vector u;
    u.set_xy(vx, vy);
    u *= WorkingMemory::BALL_DECAY;
    u.rotate(-see.wm.orientation);
    const double a = dir * DEG2RAD;
    const double ux = u.x_val();
    const double uy = u.y_val();
    // Example: u = (1, 0) seen at dir 90 gives along 0 and across -1, so a ball moving straight
    // ahead while it is to the side shows only a direction change.
    const double along = ux * std::cos(a) + uy * std::sin(a);
    const double across = -ux * std::sin(a) + uy * std::cos(a);
    // Dividing across by the distance turns the sideways speed into an angular rate, which is then
    // given in degrees.
    return see.addBall(dist, dir, static_cast<float>(along),
                       static_cast<float>(across / dist * RAD2DEG));
}

Ball* RulesScene::ballAtUnknownSpeed(float x, float y)
{
    return see.addBall(see.distanceTo(x, y), see.directionTo(x, y));
}

Ball* RulesScene::ballWithChanges(float x, float y, float distChg, float dirChg)
{
    return see.addBall(see.distanceTo(x, y), see.directionTo(x, y), distChg, dirChg);
}

Player* RulesScene::opponentAt(int unum, float x, float y)
{
    return see.addOpponentAt(unum, x, y);
}

Player* RulesScene::mateAt(int unum, float x, float y)
{
    return see.addMateAt(unum, x, y);
}

void RulesScene::queueTagged(const char* text, int tag)
{
    ScopedLock lock(agent.mainQueue().mutex);
    // A negative tag stands for an untagged command.
    if (tag < 0)
        agent.mainQueue().insertAtBack(text);
    else
        agent.mainQueue().insertAtBack(text, tag);
}

void RulesScene::clearQueue()
{
    ScopedLock lock(agent.mainQueue().mutex);
    agent.mainQueue().removeAll();
}

void RulesScene::updateViews(bool doubleSee, bool projected, bool defer)
{
    wm().doubleSeeLast = doubleSee;
    wm().projected = projected;
    wm().deferViewChange = defer;
    update();
}

std::vector<std::string> RulesScene::wire()
{
    // Each call sends a fresh marker through the agent's own socket and returns only what arrived
    // after the previous call's marker.
    return link.sentSinceLast([&](const std::string& m) { agent.sendRaw(m.c_str()); });
}
