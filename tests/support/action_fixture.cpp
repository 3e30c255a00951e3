/*
 * Helpers for action tests. An ActionTest holds a link, an agent built on that link's parameters
 * and a reference to the agent's working memory. A test can pose the agent, feed it body reports,
 * a ball and players, then read back what it queued or sent. Seen objects go through the agent's
 * processing, and the ball's working-memory fields are also written directly. takeQueue drains a
 * CommandQueue into pairs of text and tag.
 */
#include "action_fixture.h"

#include <cmath>

#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

}  // namespace

void PrintTo(const Queued& q, std::ostream* os)
{
    *os << q.text << " #" << q.tag;
}

// Drains the queue under its mutex, oldest entry first. An entry's tag is the lowest bit that
// tagMask held before its removal and lost after it; the tag is -1 when the removal clears no bit.
std::vector<Queued> takeQueue(CommandQueue& queue)
{
    ScopedLock lock(queue.mutex);
    std::vector<Queued> out;
    while (queue.count() > 0) {
        const BitMask before = queue.tagMask();
        String text;
        queue.removeFromFront(text);
        int tag = -1;
        for (int t = 0; t < CommandQueue::TAG_COUNT; t++) {
            if (before.getBit(t) && !queue.tagMask().getBit(t)) {
                tag = t;
                break;
            }
        }
        out.push_back({text.c_str(), tag});
    }
    return out;
}

// The agent is given link's params and wm is bound to the agent's working memory. Static and run
// counters are reset so that state from an earlier test does not carry over; each test starts at
// the origin, facing 0, in play-on.
ActionTest::ActionTest() : link(), agent(&link.params), wm(*agent.wm)
{
    HystereticAgent::resetStatics();
    WorkingMemory::resetRunCounters();
    pose(0, 0, 0);
    wm.playState = PLAY_ON;
    wm.playing = true;
}

ActionTest::~ActionTest()
{
    // Reset again so that tests after this one start clean.
    WorkingMemory::resetRunCounters();
}

void ActionTest::pose(float x, float y, double orientation)
{
    wm.position = Point{x, y};
    wm.orientation = orientation;
    // toRelative is kept as the negated orientation, e.g. orientation 90 gives -90.
    wm.toRelative = static_cast<float>(-orientation);
}

BodyInfo& ActionTest::body(float stamina, float effort, float headAngle, int viewWidth)
{
    // The report is allocated here and handed to ProcessBody, then returned so a test can read it
    // afterward.
    BodyInfo* report = new BodyInfo();
    report->stamina = stamina;
    report->effort = effort;
    report->headAngle = headAngle;
    report->viewWidth = viewWidth;
    agent.ProcessBody(report);
    return *report;
}

Ball* ActionTest::ball(float dist, float dir, Vector vel)
{
    Ball* b = new Ball();
    b->dist = dist;
    b->dir = dir;
    agent.processEnvObj(b);
    wm.ball = b;
    wm.ballSeen = true;
    wm.ballRel = Vector(dist, dir);
    wm.ballDist = dist;
    wm.ballDir = dir;
    // The absolute ball position comes from the agent's own pose, at angle dir + orientation in
    // degrees. E.g. at (0,0) facing 90, dist 10 and dir 0 give a = 90 degrees and the ball at
    // about (0,10). ballKickable includes dist equal to KICKABLE_AREA.
    const double a = (dir + wm.orientation) * DEG2RAD;
    wm.ballPos = Point{static_cast<float>(wm.position.x + dist * std::cos(a)),
                       static_cast<float>(wm.position.y + dist * std::sin(a))};
    wm.ballKickable = dist <= KICKABLE_AREA;
    wm.ballVel = vel;
    return b;
}

Player* ActionTest::_player(const char* team, int unum, float dist, float dir)
{
    Player* p = new Player();
    p->team = team;
    p->unum = unum;
    p->dist = dist;
    p->dir = dir;
    agent.processEnvObj(p);
    return p;
}

Player* ActionTest::_playerAt(const char* team, int unum, float x, float y)
{
    // The inverse of the ball computation: at (0,0) facing 90, a player at (0,5) gives atan2 = 90
    // degrees, so dir = 90 - 90 = 0 and dist = 5; the difference passes through normaliseAngle.
    const double dx = x - wm.position.x;
    const double dy = y - wm.position.y;
    const float dist = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    const float dir =
        static_cast<float>(normaliseAngle(std::atan2(dy, dx) * RAD2DEG - wm.orientation));
    return _player(team, unum, dist, dir);
}

Player* ActionTest::mate(int unum, float dist, float dir)
{
    // Teammates get team "Alpha" and opponents team "Beta".
    return _player("Alpha", unum, dist, dir);
}

Player* ActionTest::opponent(int unum, float dist, float dir)
{
    return _player("Beta", unum, dist, dir);
}

Player* ActionTest::mateAt(int unum, float x, float y)
{
    return _playerAt("Alpha", unum, x, y);
}

Player* ActionTest::opponentAt(int unum, float x, float y)
{
    return _playerAt("Beta", unum, x, y);
}

void ActionTest::queueTagged(const char* text, int tag)
{
    CommandQueue& q = agent.mainQueue();
    ScopedLock lock(q.mutex);
    // A negative tag queues the text with no tag.
    if (tag < 0)
        q.insertAtBack(text);
    else
        q.insertAtBack(text, static_cast<unsigned>(tag));
}

std::vector<Queued> ActionTest::queue()
{
    return takeQueue(agent.mainQueue());
}

std::vector<std::string> ActionTest::wire()
{
    // Each call uses a new marker number, so sentUpTo stops at this call's marker and not at an
    // earlier one.
    const std::string marker = "(marker " + std::to_string(++_markers) + ")";
    agent.sendRaw(marker.c_str());
    return link.sentUpTo(marker);
}
