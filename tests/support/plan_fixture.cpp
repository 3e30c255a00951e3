/*
 * Runs a plan agent over a WmFixture's working memory. The constructor swaps the agent's
 * working-memory pointer for the fixture's, and the destructor puts the agent's own back. The
 * helpers fill in the body report and the ball, queue tagged commands, and read back the main
 * queue and what reached the server.
 */
#include "plan_fixture.h"

#include "mythread.h"

void PrintTo(const Queued& q, std::ostream* os)
{
    *os << q.text << " #" << q.tag;
}

std::vector<Queued> takeQueue(CommandQueue& queue)
{
    // The mutex is held for the whole drain, so nothing is queued between reading the mask and
    // removing. With a command tagged 3 at the front, bit 3 is set before the removal and clear
    // after it, giving tag 3; no bit cleared gives -1.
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

PlanTest::PlanTest(int role) : link(), fx(role), agent(&link.params), _own(nullptr)
{
    HystereticAgent::resetStatics();
    // The agent's own memory is kept in _own, unused while the test runs, so the destructor can
    // hand it back.
    _own = agent.wm;
    agent.wm = &fx.wm;
}

PlanTest::~PlanTest()
{
    // currentBody points at the fixture's report, and the agent is destroyed before fx, so the
    // pointer is cleared first.
    agent.currentBody = nullptr;
    agent.wm = _own;
}

BodyInfo& PlanTest::body(int viewWidth, float headAngle)
{
    BodyInfo& report = fx.setBody(viewWidth, headAngle);
    report.effort = 1;
    report.stamina = 8000;
    agent.currentBody = &report;
    return report;
}

Ball* PlanTest::kickableBall(float dist, float dir, Vector velocity)
{
    Ball* ball = fx.addBall(dist, dir);
    fx.wm.ballDist = dist;
    fx.wm.ballDir = dir;
    fx.wm.ballKickable = true;
    fx.wm.ballVel = velocity;
    return ball;
}

void PlanTest::queueTagged(const char* text, int tag)
{
    ScopedLock lock(agent.mainQueue().mutex);
    // A negative tag queues the command untagged.
    if (tag < 0)
        agent.mainQueue().insertAtBack(text);
    else
        agent.mainQueue().insertAtBack(text, static_cast<unsigned>(tag));
}

std::vector<Queued> PlanTest::queue()
{
    return takeQueue(agent.mainQueue());
}

std::vector<std::string> PlanTest::sent()
{
    // Numbered like DomainModelTest::says, so each call stops at its own marker.
    const std::string marker = "(marker " + std::to_string(++_markers) + ")";
    agent.sendRaw(marker.c_str());
    return link.sentUpTo(marker);
}
