// Bringing the view into step when the narrow view request or its answer is
// lost: the agent asks again after a bounded number of body reports out of
// step, while a view that comes into step at any phase of the pattern is
// never asked for twice.
#include "domainagent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_link.h"
#include "wm_fixture.h"

namespace {

// The domain layer with the task layer's decision left out: only the view
// synchronisation and what it sends matter here.
class SyncAgent : public DomainAgent {
public:
    using DomainAgent::DomainAgent;
    using DomainAgent::viewSynchronised;

    int _decision() override { return -1; }
    void sendRaw(const std::string& text) { sock.sendMessage(String(text.c_str())); }
};

AgentParameters* withFormation(ServerLink& link)
{
    fillFormationTables(link.params);
    return &link.params;
}

std::string see(int t)
{
    return "(see " + std::to_string(t) + " ((f c) 3 -9 0 0) ((b) 3 -9 0 0) ((l r) 55.7 90))";
}

struct SyncRig {
    SyncRig() : link("(init l 4 before_kick_off)"), agent(withFormation(link))
    {
        agent.OnSentCmd(String("(move -10.00 0.00)"));
    }

    void parse(const std::string& text) { agent.Parse(String(text.c_str())); }
    // One body interval with n visual messages, closed by the next report.
    void interval(int n)
    {
        for (int i = 0; i < n; ++i)
            parse(see(t));
        parse(ScriptedServer::bodyReport(++t));
    }
    void start() { parse(ScriptedServer::bodyReport(t)); }
    int queued() { return agent.mainQueue().size(); }
    void queue(const char* text)
    {
        ScopedLock lock(agent.mainQueue().mutex);
        agent.mainQueue().insertAtBack(String(text));
    }
    // The view requests sent so far, in order.
    std::vector<std::string> views()
    {
        const std::vector<std::string> sent =
            link.sentSinceLast([this](const std::string& m) { agent.sendRaw(m); });
        for (const std::string& text : sent)
            if (text.rfind("(change_view", 0) == 0)
                requests.push_back(text);
        return requests;
    }

    ServerLink link;
    SyncAgent agent;
    int t = 1;
    std::vector<std::string> requests;
};

class ViewResync : public ::testing::Test {
protected:
    void SetUp() override { HystereticAgent::resetStatics(); }
    void TearDown() override { HystereticAgent::resetStatics(); }
};

const std::string kNarrow = "(change_view narrow low)";
const std::string kNormal = "(change_view normal high)";

// The server takes the request in the interval it was sent in (one visual
// message there, of the old view), then counts three, three, two from any
// phase: the view comes into step by the fifth report and nothing more is
// asked for.
TEST_F(ViewResync, ANarrowViewAtAnyPhaseIsInStepWithoutASecondRequest)
{
    const struct {
        std::vector<int> counts;
        int inStepAfter;  // intervals
    } phases[] = {
        {{1, 3, 2}, 3},
        {{1, 3, 3, 2}, 4},
        {{1, 2, 3, 3, 2}, 5},
        {{3, 3, 2}, 3},
    };
    for (const auto& phase : phases) {
        SyncRig rig;
        rig.start();
        int intervals = 0;
        for (int n : phase.counts) {
            rig.interval(n);
            ++intervals;
            EXPECT_EQ(intervals >= phase.inStepAfter, rig.agent.viewSynchronised) << intervals;
        }
        EXPECT_EQ((std::vector<std::string>{kNarrow, kNormal}), rig.views());
        HystereticAgent::resetStatics();
    }
}

// The request is lost: the view stays normal (one, one, none a cycle) and
// never comes into step by itself. The agent asks again after a bound that
// leaves every phase of the pattern its chance, and well within a few
// seconds; the view that then comes is taken and the agent plays.
TEST_F(ViewResync, ALostRequestIsAskedForAgainAfterABoundedNumberOfReports)
{
    const int bound = DomainAgent::VIEW_RESYNC_REPORTS;
    ASSERT_GT(bound, 5);
    ASSERT_LE(bound, 30);

    SyncRig rig;
    rig.start();
    for (int i = 1; i < bound; ++i)
        rig.interval(i % 3 == 2 ? 0 : 1);
    EXPECT_EQ(std::vector<std::string>{kNarrow}, rig.views());
    rig.interval(1);
    EXPECT_EQ((std::vector<std::string>{kNarrow, kNarrow}), rig.views());

    // Lost again: once more after as many reports, and no sooner.
    for (int i = 1; i < bound; ++i)
        rig.interval(1);
    EXPECT_EQ(2u, rig.views().size());
    rig.interval(1);
    EXPECT_EQ((std::vector<std::string>{kNarrow, kNarrow, kNarrow}), rig.views());
    EXPECT_FALSE(rig.agent.viewSynchronised);

    // This time the narrow view comes.
    for (int n : {2, 3, 3, 2})
        rig.interval(n);
    EXPECT_TRUE(rig.agent.viewSynchronised);
    EXPECT_EQ((std::vector<std::string>{kNarrow, kNarrow, kNarrow, kNormal}), rig.views());
    rig.queue("(dash 50.00)");
    rig.interval(1);
    EXPECT_EQ(1, rig.queued());
}

// A view that comes into step just at the bound is taken without asking
// again; counting starts afresh after each request, and after play stops the
// agent asks at once as before.
TEST_F(ViewResync, CountsAfreshAfterEachRequest)
{
    const int bound = DomainAgent::VIEW_RESYNC_REPORTS;
    SyncRig rig;
    rig.start();
    for (int i = 1; i < bound - 1; ++i)
        rig.interval(1);
    rig.interval(3);
    rig.interval(2);  // the bound's report closes the pattern
    EXPECT_TRUE(rig.agent.viewSynchronised);
    EXPECT_EQ((std::vector<std::string>{kNarrow, kNormal}), rig.views());

    rig.parse("(hear 0 referee play_on)");
    rig.interval(1);
    rig.parse("(hear 0 referee free_kick_l)");
    EXPECT_FALSE(rig.agent.viewSynchronised);
    rig.interval(1);
    EXPECT_EQ((std::vector<std::string>{kNarrow, kNormal, kNarrow}), rig.views());
    for (int i = 1; i < bound; ++i)
        rig.interval(1);
    EXPECT_EQ(3u, rig.views().size());
    rig.interval(1);
    EXPECT_EQ((std::vector<std::string>{kNarrow, kNormal, kNarrow, kNarrow}), rig.views());
}

}  // namespace
