/*
 * Tests for ActionCmd's parsing of command texts and for ClockWorkAgent's command queue.
 * ActionCmd::Parse reads a command's kind and up to two numbers, plus the width and quality of a
 * view change. Fields the text does not give keep their earlier values. The agent drops tiny turns
 * when they are queued, and it hands out the front of its main queue. That queue is shared with a
 * planning thread under the queue's mutex.
 */
#include "clockworkagent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "process.h"
#include "scripted_server.h"
#include "server_link.h"
#include "param_names.h"

namespace {

using Link = ServerLink;

struct ParseCase {
    const char* before;  // parsed first, or null
    const char* text;
    int kind;
    double a;
    double b;
};

// gtest prints a failing case as its command text instead of as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text);
}

class ActionCmdParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ActionCmdParse, ReadsKindAndNumbers)
{
    const ParseCase& c = GetParam();
    ActionCmd cmd;
    // The sentinels 111 and 222 show which fields Parse leaves untouched.
    cmd.a = 111;
    cmd.b = 222;
    if (c.before != nullptr)
        cmd.Parse(c.before);
    cmd.Parse(c.text);
    EXPECT_EQ(c.kind, cmd.kind);
    EXPECT_DOUBLE_EQ(c.a, cmd.a);
    EXPECT_DOUBLE_EQ(c.b, cmd.b);
}

INSTANTIATE_TEST_SUITE_P(
    ActionCmd, ActionCmdParse,
    ::testing::Values(ParseCase{nullptr, "(dash 57.25)", ActionCmd::DASH, 57.25, 222},
                      ParseCase{nullptr, "(dash -100.0000)", ActionCmd::DASH, -100, 222},
                      // The kick's power goes to b, its direction to a.
                      ParseCase{nullptr, "(kick 80.00 -30.50)", ActionCmd::KICK, -30.5, 80},
                      ParseCase{nullptr, "(move -10.00 5.50)", ActionCmd::MOVE, -10, 5.5},
                      ParseCase{nullptr, "(turn 45.00)", ActionCmd::TURN, 45, 222},
                      ParseCase{nullptr, "(turn -0.0400)", ActionCmd::TURN, -0.04, 222},
                      ParseCase{nullptr, "(catch 12.500)", ActionCmd::CATCH, 12.5, 222},
                      // Neck turns, tackles, says and the goodbye are of no kind.
                      ParseCase{nullptr, "(turn_neck 30.00)", ActionCmd::NONE, 111, 222},
                      ParseCase{nullptr, "(tackle 50.00)", ActionCmd::NONE, 111, 222},
                      ParseCase{nullptr, "(say ABCDEFGHIJ)", ActionCmd::NONE, 111, 222},
                      ParseCase{nullptr, "(bye)", ActionCmd::NONE, 111, 222},
                      ParseCase{"(dash 30.00)", "(turn_neck 10.00)", ActionCmd::NONE, 30, 222},
                      // Numbers the text does not give keep their fields.
                      ParseCase{nullptr, "(dash x)", ActionCmd::DASH, 111, 222},
                      ParseCase{nullptr, "(kick 50.00)", ActionCmd::KICK, 111, 50},
                      ParseCase{nullptr, "(move 3.00)", ActionCmd::MOVE, 3, 222},
                      // Texts too short for the character tests read as no kind.
                      ParseCase{nullptr, "(t", ActionCmd::NONE, 111, 222},
                      ParseCase{nullptr, "(turn", ActionCmd::NONE, 111, 222},
                      ParseCase{nullptr, "", ActionCmd::NONE, 111, 222}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
        // Each instantiated test is named by paramName from the case's text and index.
        return paramName(info.param.text, info.index);
    });

// The expected width is 0, 1 or 2 for narrow, normal and wide, and the quality 0 or 1 for low and
// high. An unrecognised word reads as -1.
struct ViewCase {
    const char* before;
    const char* text;
    int width;
    int quality;
};

void PrintTo(const ViewCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text);
}

class ActionCmdView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ActionCmdView, ReadsWidthAndQuality)
{
    const ViewCase& c = GetParam();
    ActionCmd cmd;
    if (c.before != nullptr)
        cmd.Parse(c.before);
    cmd.Parse(c.text);
    EXPECT_EQ(ActionCmd::CHANGE_VIEW, cmd.kind);
    EXPECT_EQ(c.width, cmd.viewWidth());
    EXPECT_EQ(c.quality, cmd.viewQuality());
}

INSTANTIATE_TEST_SUITE_P(
    ActionCmd, ActionCmdView,
    ::testing::Values(ViewCase{nullptr, "(change_view narrow high)", 0, 1},
                      ViewCase{nullptr, "(change_view normal high)", 1, 1},
                      ViewCase{nullptr, "(change_view wide high)", 2, 1},
                      ViewCase{nullptr, "(change_view narrow low)", 0, 0},
                      ViewCase{nullptr, "(change_view wide low)", 2, 0},
                      ViewCase{nullptr, "(change_view normal fine)", 1, -1},
                      // An unknown width keeps the quality it had.
                      ViewCase{"(change_view wide low)", "(change_view xxxx high)", -1, 0},
                      ViewCase{"(change_view narrow high)", "(change_view", -1, 1}),
    [](const ::testing::TestParamInfo<ViewCase>& info) {
        return paramName(info.param.text, info.index);
    });

class ClockWorkAgentTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so link exists before agent takes a pointer to its
    // params.
    ClockWorkAgentTest() : agent(&link.params) {}

    Link link;
    ClockWorkAgent agent;
};

struct DropCase {
    const char* command;
    // An empty sent means the command was dropped and getCommand answers "".
    const char* sent;  // what getCommand answers
};

void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.command);
}

class DropRule : public ClockWorkAgentTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropRule, TurnsWrittenAsZeroAreWaits)
{
    agent.insertCommand(GetParam().command);
    EXPECT_STREQ(GetParam().sent, agent.getCommand().c_str());
    // The cases show (turn 0.04) dropped, while (turn -0.04), (turn 0.10) and zero-valued non-turn
    // commands are sent as written.
    EXPECT_FALSE(agent.PendingCmds());  // the dropped turn left the queue too
}

INSTANTIATE_TEST_SUITE_P(
    ClockWorkAgent, DropRule,
    ::testing::Values(DropCase{"(turn 0.0)", ""}, DropCase{"(turn 0.00)", ""},
                      DropCase{"(turn 0.04)", ""}, DropCase{"(turn 0.0000)", ""},
                      DropCase{"(turn -0.04)", "(turn -0.04)"},
                      DropCase{"(turn 0.10)", "(turn 0.10)"}, DropCase{"(turn 0.1)", "(turn 0.1)"},
                      DropCase{"(tackle 0.00)", "(tackle 0.00)"},
                      DropCase{"(turn_neck 0.00)", "(turn_neck 0.00)"},
                      DropCase{"(dash 0.00)", "(dash 0.00)"}, DropCase{"(t", "(t"}),
    [](const ::testing::TestParamInfo<DropCase>& info) {
        return paramName(info.param.command, info.index);
    });

TEST_F(ClockWorkAgentTest, QueueOperationsTakeTheFront)
{
    // An empty agent answers "" to both reads.
    EXPECT_STREQ("", agent.getCommand().c_str());
    EXPECT_STREQ("", agent.peekCommand().c_str());
    EXPECT_FALSE(agent.PendingCmds());

    // Inserting into the main queue directly puts the move ahead of the dash that insertCommand
    // adds afterwards.
    agent.mainQueue().insertAtBack("(move -10.00 0.00)");  // as main queues the start move
    agent.insertCommand("(dash 80.00)");
    EXPECT_TRUE(agent.PendingCmds());
    EXPECT_STREQ("(move -10.00 0.00)", agent.peekCommand().c_str());
    // getCommand removes the front: after it, removeCommand finds the dash, and then nothing is
    // left.
    EXPECT_STREQ("(move -10.00 0.00)", agent.getCommand().c_str());

    String out;
    agent.removeCommand(out);
    EXPECT_STREQ("(dash 80.00)", out.c_str());
    EXPECT_FALSE(agent.PendingCmds());

    // Nothing fills the asynchronous queue.
    EXPECT_STREQ("", agent.getAsyncCmd().c_str());
}

// The receiving thread replaces the plan while the dispatch loop takes the
// front: every read and change goes through the queue's mutex.
TEST_F(ClockWorkAgentTest, PlansAndDispatchShareTheQueueSafely)
{
    std::atomic<bool> done{false};
    std::thread planner([&] {
        CommandQueue& queue = agent.mainQueue();
        for (int i = 0; i < 2000; i++) {
            // The planner holds the mutex for the whole replacement, so the dispatcher never sees
            // a half-built plan.
            queue.mutex.lock();
            queue.removeAll();
            queue.insertAtBack("(turn 20.00)");
            queue.insertAtBack("(dash 100.00)");
            queue.insertAtBack("(dash 100.00)", 20);
            queue.mutex.unlock();
        }
        done = true;
    });
    int taken = 0;
    // Looping until at least one command is taken keeps a late-starting planner from letting the
    // test pass with nothing checked.
    while (!done || taken == 0) {
        // The results are ignored; these calls only exercise the locking reads alongside
        // getCommand.
        agent.PendingCmds();
        agent.peekCommand();
        String cmd = agent.getCommand();
        if (cmd.length() > 0) {
            EXPECT_TRUE(cmd == String("(turn 20.00)") || cmd == String("(dash 100.00)"))
                << cmd.c_str();
            taken++;
        }
    }
    planner.join();
    // The dispatcher may have taken from the last plan before it saw done.
    EXPECT_LE(agent.mainQueue().size(), 3);
    EXPECT_GT(taken, 0);
}

}  // namespace
