#ifndef TESTS_SUPPORT_RULES_FIXTURE_H
#define TESTS_SUPPORT_RULES_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hystereticagent.h"
#include "server_link.h"
#include "wm_fixture.h"

// A hysteretic agent whose update rules a test runs by hand, with the
// members the rules read and write opened up.
class RulesAgent : public HystereticAgent {
public:
    using HystereticAgent::avoidSide;
    using HystereticAgent::avoidWait;
    using HystereticAgent::coachMessageNumber;
    using HystereticAgent::heteroType;
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::inPenaltyArea;
    using HystereticAgent::playMode;
    using HystereticAgent::viewSynchronised;
    using HystereticAgent::wm;

    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }

    void sendRaw(const char* text) { sock.sendMessage(text); }
};

struct RulesPose {
    float x, y;
    double orientation;
};

// An agent of team Alpha, linked to a scripted server, whose working memory
// reads a store the test fills: each sight is a visual message seen from a
// pose, with a goal line and the centre flag so that the rules localise the
// agent there. The reply names the side and uniform number (1 is the goalie).
class RulesScene : public ::testing::Test {
protected:
    explicit RulesScene(const char* reply = "(init l 2 before_kick_off)");
    ~RulesScene() override;

    WorkingMemory& wm() { return *agent.wm; }

    // A body report; viewWidth 0 narrow, 1 normal, 2 wide.
    void body(int viewWidth = 1, int time = 0, float headAngle = 0);
    // A visual message at time seen from p, standing still; withLine false
    // leaves the orientation unknown.
    void sight(const RulesPose& p, int time, bool withLine = true);
    // The ball at a field point; still when vx and vy are 0. The distance
    // and direction changes are those from which the rules work the field
    // velocity (vx, vy) out again.
    Ball* ballAt(float x, float y, double vx = 0, double vy = 0);
    // The ball seen without its distance and direction changes.
    Ball* ballAtUnknownSpeed(float x, float y);
    // The ball seen with the distance and direction changes as they stand
    // in the visual message.
    Ball* ballWithChanges(float x, float y, float distChg, float dirChg);
    Player* opponentAt(int unum, float x, float y);
    Player* mateAt(int unum, float x, float y);
    // Queues an untagged or tagged command.
    void queueTagged(const char* text, int tag);
    void clearQueue();

    void word(const char* w) { agent.playMode = w; }
    void update() { agent._updateRules(); }
    // Runs the rules once on the view state a cycle left: whether the narrow
    // view's second message of the cycle came, whether the agent works on a
    // projection, and whether a view change waits for the next sight.
    void updateViews(bool doubleSee, bool projected, bool defer);

    // What the agent sent since the last call.
    std::vector<std::string> wire();

    ServerLink link;
    RulesAgent agent;
    WmFixture see;

private:
    static AgentParameters* configure(ServerLink& link);
    EnvObjPool* _own = nullptr;
};

#endif
