#ifndef TESTS_SUPPORT_ACTION_FIXTURE_H
#define TESTS_SUPPORT_ACTION_FIXTURE_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cmdqueue.h"
#include "hystereticagent.h"
#include "server_link.h"

// One queued command and its tag (-1: untagged).
struct Queued {
    std::string text;
    int tag;

    bool operator==(const Queued& other) const { return text == other.text && tag == other.tag; }
};

void PrintTo(const Queued& q, std::ostream* os);

// The queue's commands, front first, with their tags, emptying it. A
// command's tag is the bit its removal clears, so the tags of one plan must
// differ (a plan's commands carry at most the action's tag and tag 0).
std::vector<Queued> takeQueue(CommandQueue& queue);

// A hysteretic agent whose working memory a test fills by hand, with the
// members the actions read and write opened up.
class ActionAgent : public HystereticAgent {
public:
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::pendingNeckCmd;
    using HystereticAgent::reactiveMode;
    using HystereticAgent::wm;

    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }

    void sendRaw(const char* text) { sock.sendMessage(text); }
};

// An agent linked to a scripted server, standing at (0, 0) facing +x in
// play_on, with helpers that place the ball and players as the update rules
// would leave them.
//
// The helpers are public so that tables of cases can set a situation up.
class ActionTest : public ::testing::Test {
public:
    ActionTest();
    ~ActionTest() override;

    // Own position and body direction (toRelative too).
    void pose(float x, float y, double orientation);
    // A body report that the agent and its working memory hold.
    BodyInfo& body(float stamina = 8000, float effort = 1, float headAngle = 0, int viewWidth = 1);
    // The ball seen at a relative distance and direction: ball, ballSeen,
    // ballRel, ballPos, and ballKickable when within the kickable area.
    // vel is its field velocity (magnitude 10000: unknown).
    Ball* ball(float dist, float dir, Vector vel = Vector(0, 0));
    // A seen player at a relative distance and direction.
    Player* mate(int unum, float dist, float dir);
    Player* opponent(int unum, float dist, float dir);
    // A seen player at a field point, from the current pose.
    Player* mateAt(int unum, float x, float y);
    Player* opponentAt(int unum, float x, float y);

    // Puts a command into the main queue, tagged unless tag is negative.
    void queueTagged(const char* text, int tag);
    // The plan in the main queue, emptying it.
    std::vector<Queued> queue();
    // What the agent sent since its handshake (everything sent before the
    // call has arrived).
    std::vector<std::string> wire();

    ServerLink link;
    ActionAgent agent;
    WorkingMemory& wm;

private:
    Player* _player(const char* team, int unum, float dist, float dir);
    Player* _playerAt(const char* team, int unum, float x, float y);
    int _markers = 0;
};

#endif
