#ifndef TESTS_SUPPORT_PLAN_FIXTURE_H
#define TESTS_SUPPORT_PLAN_FIXTURE_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cmdqueue.h"
#include "hystereticagent.h"
#include "server_link.h"
#include "wm_fixture.h"

// A hysteretic agent with no task mask, its members open to the tests.
class PlanAgent : public HystereticAgent {
public:
    using HystereticAgent::currentBody;
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::inPenaltyArea;
    using HystereticAgent::pendingNeckCmd;
    using HystereticAgent::wm;

    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }

    void sendRaw(const char* text) { sock.sendMessage(text); }
};

// One queued command and its tag (-1: untagged).
struct Queued {
    std::string text;
    int tag;

    bool operator==(const Queued& other) const { return text == other.text && tag == other.tag; }
};

void PrintTo(const Queued& q, std::ostream* os);

// The queue's commands, front first, with their tags, emptying it. A
// command's tag is the bit its removal clears, so the tags of one plan must
// differ.
std::vector<Queued> takeQueue(CommandQueue& queue);

// An agent whose actions decide over a hand-made working memory (the
// WmFixture's, lent to the agent for the test), talking to a scripted
// server that records what it sends.
class PlanTest : public ::testing::Test {
protected:
    // role: the formation position of the fixture's working memory.
    explicit PlanTest(int role = 2);
    ~PlanTest() override;

    // The body report of both the working memory and the agent (its head
    // angle is the neck the actions turn from).
    BodyInfo& body(int viewWidth = 1, float headAngle = 0);
    // A seen ball at the player's feet, at rest unless told otherwise.
    Ball* kickableBall(float dist, float dir, Vector velocity = Vector());
    void queueTagged(const char* text, int tag);
    // Takes the queue.
    std::vector<Queued> queue();
    // What the agent sent to the server since its handshake.
    std::vector<std::string> sent();
    std::string neck() const { return agent.pendingNeckCmd.c_str(); }

    ServerLink link;
    WmFixture fx;
    PlanAgent agent;

private:
    WorkingMemory* _own;
    int _markers = 0;
};

#endif
