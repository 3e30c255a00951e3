// The domain layer's cycle: view synchronisation by the visual messages per
// body report, the decision on the projected model after a regular, a late
// and a doubled visual message and on a body report, the speaking turns, the
// anticipation gate, the recovery estimate and collision, and the sent
// commands taken into the model from the dispatch loop's thread.
#include "domainagent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "server_link.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

// The domain layer with its decision recorded in place of the task layer's
// (the update and subsumption rules still run on what the layer hands them)
// and its anticipation recorded in place of the real one.
class CycleAgent : public DomainAgent {
public:
    using DomainAgent::_anticipationGate;
    using DomainAgent::_speakingTurn;
    using DomainAgent::decidedOnBody;
    using DomainAgent::DomainAgent;
    using DomainAgent::lastSentCmd;
    using DomainAgent::model;
    using DomainAgent::perceived;
    using DomainAgent::poolInUse;
    using DomainAgent::prevSeeCount;
    using DomainAgent::projection;
    using DomainAgent::recovery;
    using DomainAgent::seeCount;
    using DomainAgent::snapshot;
    using DomainAgent::viewSynchronised;
    using DomainAgent::wm;

    struct Decision {
        bool onProjection;  // the working memory and the agent read the projection
        bool projected;     // the working memory's projected flag
        int clearSteps;
        bool ball;  // the decision knows a ball
    };

    int _decision() override
    {
        decisions.push_back({poolInUse == &projection && wm->pool == &projection, wm->projected,
                             wm->clearSteps, poolInUse->ball != nullptr});
        return -1;
    }
    void anticipate(bool skipVisible) override { anticipations.push_back(skipVisible); }
    void sendRaw(const std::string& text) { sock.sendMessage(String(text.c_str())); }

    std::vector<Decision> decisions;
    std::vector<bool> anticipations;
};

AgentParameters* withFormation(ServerLink& link)
{
    fillFormationTables(link.params);
    return &link.params;
}

std::string replyFor(int unum)
{
    return "(init l " + std::to_string(unum) + " before_kick_off)";
}

// A visual message at time t showing flags, a line and the ball 3 m away.
std::string see(int t, const std::string& ball = "((b) 3 -9 0 0)")
{
    return "(see " + std::to_string(t) +
           " ((f c) 3 -9 0 0) ((f r t) 65.4 -32) ((f r b) 64.7 31) ((g r) 55.7 -1)"
           " ((f p r c) 38.9 -1) " +
           ball + " ((l r) 55.7 90))";
}

std::string bodyWithSpeed(int t, double speed, int stamina = 8000)
{
    std::string text = ScriptedServer::bodyReport(t);
    const std::string still = "(speed 0 0)";
    text.replace(text.find(still), still.size(), "(speed " + std::to_string(speed) + " 0)");
    const std::string fresh = "(stamina 8000 1)";
    text.replace(text.find(fresh), fresh.size(), "(stamina " + std::to_string(stamina) + " 1)");
    return text;
}

struct DomainRig {
    // The start move has gone out (startMoveSent) or still waits in the queue.
    explicit DomainRig(int unum = 2, bool startMoveSent = true)
        : reply(replyFor(unum)), link(reply.c_str()), agent(withFormation(link))
    {
        if (startMoveSent)
            agent.OnSentCmd(String("(move -10.00 0.00)"));
        else
            queue("(move -10.00 0.00)");
    }

    void parse(const std::string& text) { agent.Parse(String(text.c_str())); }
    void body(int t) { parse(ScriptedServer::bodyReport(t)); }
    void sees(int t, int count)
    {
        for (int i = 0; i < count; ++i)
            parse(see(t));
    }
    void hear(const char* word) { parse(std::string("(hear 0 referee ") + word + ")"); }

    // Body reports from time 1 with the given visual messages in each
    // interval; answers the time of the last report.
    int counts(const std::vector<int>& perInterval)
    {
        int t = 1;
        body(t);
        for (int n : perInterval) {
            sees(t, n);
            body(++t);
        }
        return t;
    }
    // Synchronised by the pattern three, three, two; answers the time of the
    // report that synchronised.
    int synchronise() { return counts({3, 3, 2}); }

    std::vector<std::string> wire()
    {
        const std::string marker = "(marker " + std::to_string(++markers) + ")";
        agent.sendRaw(marker);
        return link.sentUpTo(marker);
    }
    int queued() { return agent.mainQueue().size(); }
    void queue(const char* text)
    {
        ScopedLock lock(agent.mainQueue().mutex);
        agent.mainQueue().insertAtBack(String(text));
    }

    std::string reply;
    ServerLink link;
    CycleAgent agent;
    int markers = 0;
};

class DomainLayerTest : public ::testing::Test {
protected:
    void SetUp() override { HystereticAgent::resetStatics(); }
    void TearDown() override { HystereticAgent::resetStatics(); }
};

// --- Construction ---------------------------------------------------------------

TEST_F(DomainLayerTest, NamesTheModelsTeamAndWritesItOut)
{
    ServerLink link;
    fillFormationTables(link.params);
    ::testing::internal::CaptureStdout();
    CycleAgent agent(&link.params);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Alpha\n")) << out;
    EXPECT_EQ(String("Alpha"), agent.model->ownTeam);
    EXPECT_TRUE(agent.decidedOnBody);
    EXPECT_FALSE(agent.viewSynchronised);
}

// --- View synchronisation -------------------------------------------------------

TEST_F(DomainLayerTest, BeforeSynchronisationNothingIsDecidedAndEveryReportEmptiesTheQueue)
{
    DomainRig rig;
    rig.body(1);
    for (int t = 1; t <= 3; ++t) {
        rig.sees(t, t < 3 ? 3 : 2);
        EXPECT_TRUE(rig.agent.wm->doubleSee);
        rig.queue("(dash 50.00)");
        ASSERT_EQ(1, rig.queued());
        EXPECT_FALSE(rig.agent.viewSynchronised) << t;
        rig.body(t + 1);
        if (t < 3) {
            EXPECT_EQ(0, rig.queued()) << t;
        }
    }
    EXPECT_TRUE(rig.agent.decisions.empty());
    EXPECT_TRUE(rig.agent.viewSynchronised);
    // The report that synchronises leaves the queue and the counts alone.
    EXPECT_EQ(1, rig.queued());
    EXPECT_EQ(2, rig.agent.seeCount);
    EXPECT_EQ(3, rig.agent.prevSeeCount);
    EXPECT_EQ((std::vector<std::string>{"(change_view narrow low)", "(change_view normal high)"}),
              rig.wire());
}

// Reports that come before the dispatch loop has sent the start move (the
// loop was not yet waiting for them) leave it queued; once a command has
// gone out, reports empty the queue again until the view is in step.
TEST_F(DomainLayerTest, TheStartMoveStaysQueuedUntilItIsSent)
{
    DomainRig rig(2, false);
    rig.body(1);
    rig.sees(1, 3);
    rig.body(2);
    EXPECT_EQ(1, rig.queued());
    EXPECT_FALSE(rig.agent.viewSynchronised);
    {
        ScopedLock lock(rig.agent.mainQueue().mutex);
        rig.agent.mainQueue().removeAll();
    }
    rig.agent.OnSentCmd(String("(move -10.00 0.00)"));
    rig.queue("(dash 50.00)");
    rig.sees(2, 3);
    rig.body(3);
    EXPECT_EQ(0, rig.queued());
}

struct SyncCase {
    const char* name;
    std::vector<int> counts;  // visual messages per body interval
    int syncedAt;             // the interval whose closing report synchronises; -1 none
};

class SyncPattern : public DomainLayerTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncPattern, SynchronisesAtTheReportThatClosesTwoAfterThree)
{
    const SyncCase& c = GetParam();
    DomainRig rig;
    rig.body(1);
    for (size_t i = 0; i < c.counts.size(); ++i) {
        rig.sees(static_cast<int>(i) + 1, c.counts[i]);
        rig.body(static_cast<int>(i) + 2);
        EXPECT_EQ(c.syncedAt >= 0 && static_cast<int>(i) >= c.syncedAt, rig.agent.viewSynchronised)
            << "after interval " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SyncPattern,
                         ::testing::Values(SyncCase{"ThreeThreeTwo", {3, 3, 2}, 2},
                                           SyncCase{"ThreeTwo", {3, 2}, 1},
                                           SyncCase{"TwoThreeTwo", {2, 3, 2}, 2},
                                           SyncCase{"TwoAfterOne", {3, 1, 2, 2}, -1},
                                           SyncCase{"AlwaysThree", {3, 3, 3, 3}, -1},
                                           SyncCase{"AlwaysTwo", {2, 2, 2, 2}, -1},
                                           SyncCase{"ThreeBeforeTwoLater", {2, 2, 3, 2, 3}, 3}),
                         [](const ::testing::TestParamInfo<SyncCase>& info) {
                             return info.param.name;
                         });

TEST_F(DomainLayerTest, LeavingPlayOnAsksForTheNarrowViewAgainAndCountsAfresh)
{
    DomainRig rig;
    int t = rig.synchronise();
    rig.hear("play_on");
    rig.body(++t);
    rig.hear("free_kick_l");
    EXPECT_FALSE(rig.agent.viewSynchronised);
    rig.queue("(dash 50.00)");
    rig.body(++t);
    EXPECT_EQ(0, rig.queued());
    rig.body(++t);
    std::vector<std::string> views;
    for (const std::string& text : rig.wire())
        if (text.rfind("(change_view", 0) == 0)
            views.push_back(text);
    // Only the first report after the stop asks.
    EXPECT_EQ((std::vector<std::string>{"(change_view narrow low)", "(change_view normal high)",
                                        "(change_view narrow low)"}),
              views);

    rig.sees(t, 3);
    rig.body(++t);
    rig.sees(t, 2);
    rig.body(++t);
    EXPECT_TRUE(rig.agent.viewSynchronised);
    EXPECT_EQ("(change_view normal high)", rig.wire().back());
}

// --- Decisions on the model -----------------------------------------------------

TEST_F(DomainLayerTest, EveryDecisionReadsTheProjectionAndThePerceivedStoreAfterwards)
{
    DomainRig rig;
    int t = rig.synchronise();
    rig.body(++t);
    rig.parse(see(t));
    ASSERT_EQ(1u, rig.agent.decisions.size());
    EXPECT_TRUE(rig.agent.decisions[0].onProjection);
    EXPECT_EQ(&rig.agent.perceived, rig.agent.poolInUse);
    EXPECT_EQ(&rig.agent.perceived, rig.agent.wm->pool);
    // The model was revised from the message and its pose reached the memory.
    ASSERT_FALSE(rig.agent.model->balls.empty());
    EXPECT_NEAR(3, rig.agent.model->balls.front().relPos.dist(), 0.01);
    EXPECT_TRUE(rig.agent.wm->modelPoseValid);
    EXPECT_NEAR(rig.agent.model->selfPos.x(), rig.agent.wm->modelPosition.x, 1e-3);
    EXPECT_TRUE(rig.agent.snapshot.taken);
    EXPECT_NEAR(rig.agent.model->selfPos.x(), rig.agent.snapshot.selfPos.x(), 1e-9);
}

// After a gap the visual message is late and decides with the long clearance
// look-ahead; the next one of the following cycle arms the early decision on
// the body report, and the visual message of that cycle then only revises the
// model.
TEST_F(DomainLayerTest, ALateVisualMessageArmsTheDecisionOnTheNextBodyReport)
{
    DomainRig rig;
    int t = rig.synchronise();
    rig.body(++t);
    rig.parse(see(t));  // two cycles after the last one: late
    rig.body(++t);
    rig.parse(see(t));  // one cycle after a gap: the next one will be late
    EXPECT_TRUE(rig.agent.wm->projected);
    EXPECT_FALSE(rig.agent.decidedOnBody);
    rig.body(++t);  // decides at once
    EXPECT_TRUE(rig.agent.decidedOnBody);
    EXPECT_TRUE(rig.agent.wm->bodyDecided);
    const double ballBefore = rig.agent.model->balls.front().relPos.dist();
    rig.parse(see(t, "((b) 7 20 0 0)"));  // the cycle's own message: revises only
    EXPECT_NE(ballBefore, rig.agent.model->balls.front().relPos.dist());

    ASSERT_EQ(3u, rig.agent.decisions.size());
    EXPECT_FALSE(rig.agent.decisions[0].projected);
    EXPECT_EQ(36, rig.agent.decisions[0].clearSteps);
    EXPECT_FALSE(rig.agent.decisions[1].projected);
    EXPECT_EQ(12, rig.agent.decisions[1].clearSteps);  // the normal view
    EXPECT_TRUE(rig.agent.decisions[2].projected);
    EXPECT_EQ(36, rig.agent.decisions[2].clearSteps);
    for (const CycleAgent::Decision& d : rig.agent.decisions)
        EXPECT_TRUE(d.onProjection);
}

TEST_F(DomainLayerTest, ADoubledVisualMessageCountsWithoutRevisingTheModel)
{
    DomainRig rig;
    int t = rig.synchronise();
    rig.body(++t);
    rig.parse(see(t));
    rig.body(++t);
    rig.parse(see(t));
    const size_t decided = rig.agent.decisions.size();
    const double ball = rig.agent.model->balls.front().relPos.dist();
    const int counted = rig.agent.seeCount;

    rig.parse(see(t, "((b) 12 40 0 0)"));
    EXPECT_TRUE(rig.agent.wm->doubleSee);
    EXPECT_EQ(counted + 1, rig.agent.seeCount);
    EXPECT_EQ(decided, rig.agent.decisions.size());
    EXPECT_EQ(ball, rig.agent.model->balls.front().relPos.dist());
}

TEST_F(DomainLayerTest, AViewRequestOfTheDecisionIsSentAfterIt)
{
    struct Requester : CycleAgent {
        using CycleAgent::CycleAgent;
        int _decision() override
        {
            wm->viewRequest = next;
            return CycleAgent::_decision();
        }
        int next = -1;
    };
    for (int request : {1, 2, -1}) {
        ServerLink link(replyFor(2).c_str());
        Requester agent(withFormation(link));
        agent.next = request;
        auto parse = [&](const std::string& text) { agent.Parse(String(text.c_str())); };
        parse(ScriptedServer::bodyReport(1));
        for (int i = 0; i < 3; ++i)
            parse(see(1));
        parse(ScriptedServer::bodyReport(2));
        for (int i = 0; i < 2; ++i)
            parse(see(2));
        parse(ScriptedServer::bodyReport(3));
        parse(ScriptedServer::bodyReport(4));
        parse(see(4));
        parse(ScriptedServer::bodyReport(5));
        parse(see(5));  // a regular one
        ASSERT_EQ(2u, agent.decisions.size());
        EXPECT_EQ(-1, agent.wm->viewRequest);
        agent.sendRaw("(marker 1)");
        const std::vector<std::string> sent = link.sentUpTo("(marker 1)");
        const std::string last = request == 1   ? "(change_view normal high)"
                                 : request == 2 ? "(change_view wide high)"
                                                : "(change_view normal high)";
        // The synchronisation's own request comes first.
        EXPECT_EQ(last, sent.back()) << request;
        EXPECT_EQ(request == -1 ? 2u : 3u, sent.size()) << request;
    }
}

// A team-mate's ball message places the ball behind the agent, where it
// cannot see it: the decisions know the ball until a referee word that moves
// it drops it from the model.
TEST_F(DomainLayerTest, AHeardBallReachesTheDecisionUntilTheRefereeMovesIt)
{
    DomainRig rig;
    int t = rig.synchronise();
    rig.body(++t);
    rig.parse(see(t, ""));
    rig.body(++t);
    rig.parse(see(t, ""));
    ASSERT_EQ(2u, rig.agent.decisions.size());
    EXPECT_FALSE(rig.agent.decisions.back().ball);

    // The ball at rest 10 m behind the centre spot; no player reported.
    const String news = DomainAgent::encodeBall(0, 0, 100, 60, 1, 15, 63, 63, 7, 7, 7);
    rig.parse("(hear " + std::to_string(t) + " 90 our 7 \"" + news.c_str() + "\")");
    rig.body(++t);
    rig.parse(see(t, ""));
    ASSERT_EQ(3u, rig.agent.decisions.size());
    EXPECT_TRUE(rig.agent.decisions.back().ball);

    rig.hear("goal_kick_l");
    rig.body(++t);
    rig.parse(see(t, ""));
    ASSERT_EQ(4u, rig.agent.decisions.size());
    EXPECT_FALSE(rig.agent.decisions.back().ball);
}

// --- Speaking turns -------------------------------------------------------------

TEST_F(DomainLayerTest, EachNumberSpeaksForItsPeriodInTurn)
{
    struct Turn {
        int u;
        int first, last;  // its turn in the first round of 44 cycles
    };
    for (const Turn& turn : {Turn{1, 1, 4}, Turn{2, 5, 8}, Turn{5, 17, 20}, Turn{11, 41, 44}}) {
        for (int t = 0; t <= 100; ++t) {
            // The same window every 44 cycles.
            const bool expected =
                t >= turn.first && (t - turn.first) % 44 <= turn.last - turn.first;
            EXPECT_EQ(expected, DomainAgent::inTurn(t, turn.u, 4)) << turn.u << " at " << t;
        }
    }
    // Negative times keep the sign of the remainder: never a turn.
    EXPECT_FALSE(DomainAgent::inTurn(-43, 1, 4));
    EXPECT_FALSE(DomainAgent::inTurn(2147483647, 1, 4) && DomainAgent::inTurn(2147483647, 2, 4));
    EXPECT_FALSE(DomainAgent::inTurn(-2147483647 - 1, 11, 4));
    for (int period : {0, -4})
        for (int t = -5; t <= 50; ++t)
            EXPECT_FALSE(DomainAgent::inTurn(t, 1, period)) << period;
}

struct SpeakCase {
    int u;
    int t;
    double ballX;  // 10000: no ball in the model; 5000: a ball of unknown place
    bool speaks;
};

class SpeakingTurn : public DomainLayerTest, public ::testing::WithParamInterface<SpeakCase> {};

TEST_P(SpeakingTurn, NumberFiveTakesElevensTurnWhileTheBallIsInTheOpponentHalf)
{
    const SpeakCase& c = GetParam();
    ScopedSetting<int> period(PERIOD, 4);
    DomainRig rig(c.u);
    if (c.ballX != 10000) {
        MEdomBall ball;
        if (c.ballX != 5000)
            ball.absPos = evector(c.ballX, 0.0);
        rig.agent.model->balls.push_back(ball);
    }
    EXPECT_EQ(c.speaks, rig.agent._speakingTurn(c.t));
}

INSTANTIATE_TEST_SUITE_P(
    Turns, SpeakingTurn,
    ::testing::Values(
        SpeakCase{1, 1, -5, true}, SpeakCase{1, 4, -5, true}, SpeakCase{1, 5, -5, false},
        SpeakCase{1, 1, 10000, false}, SpeakCase{2, 5, 5, true}, SpeakCase{2, 8, -5, true},
        SpeakCase{11, 41, -5, true}, SpeakCase{11, 44, -0.0, true}, SpeakCase{11, 41, 5, false},
        SpeakCase{11, 44, 0.5, false}, SpeakCase{5, 41, 5, true}, SpeakCase{5, 44, 5, true},
        SpeakCase{5, 45, 5, false}, SpeakCase{5, 41, -5, false}, SpeakCase{5, 41, 0, false},
        SpeakCase{5, 41, 5000, false}, SpeakCase{11, 41, 5000, true}, SpeakCase{5, 17, -5, true},
        SpeakCase{5, 17, 5, true}, SpeakCase{3, 41, 5, false}));

// --- Anticipation ---------------------------------------------------------------

struct GateCase {
    const char* name;
    int anticipation;
    int unum;
    double x, y;
    bool bodyKnown;
    double ballDist;  // -1: no ball
    bool onBody;
    bool passes;
};

class AnticipationGate : public DomainLayerTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(AnticipationGate, OpensNearTheGoalWithTheBallAtTheFeetAndTheSettingOn)
{
    const GateCase& c = GetParam();
    ScopedSetting<int> anticipation(ANTICIPATION, c.anticipation);
    DomainRig rig(c.unum);
    EdomObjPool& m = *rig.agent.model;
    m.selfPos = evector(c.x, c.y);
    m.selfBody = c.bodyKnown ? eangle(30.0) : eangle();
    if (c.ballDist >= 0) {
        MEdomBall ball;
        ball.relPos = evector(c.ballDist, eangle(0.0));
        m.balls.push_back(ball);
    }
    EXPECT_EQ(c.passes, rig.agent._anticipationGate(c.onBody));
}

const double KA = 0.085 + 0.7 + 0.3;  // the default kickable area

INSTANTIATE_TEST_SUITE_P(
    Gates, AnticipationGate,
    ::testing::Values(GateCase{"Open", 1, 2, 40, 0, false, 0.5, false, true},
                      GateCase{"OpenOnBody", 1, 2, 40, 0, false, 0.5, true, true},
                      GateCase{"SettingOff", 0, 2, 40, 0, false, 0.5, false, false},
                      GateCase{"SettingOffOnBody", 0, 2, 40, 0, false, 0.5, true, false},
                      GateCase{"NumberEleven", 1, 11, 40, 0, false, 0.5, false, false},
                      GateCase{"KnownBodyDirection", 1, 2, 40, 0, true, 0.5, false, false},
                      GateCase{"NotDeepEnough", 1, 2, 36, 0, false, 0.5, false, false},
                      GateCase{"TooWide", 1, 2, 40, 25, false, 0.5, false, false},
                      GateCase{"UnknownPosition", 1, 2, 10000, 0, false, 0.5, false, false},
                      GateCase{"NoBall", 1, 2, 40, 0, false, -1, false, false},
                      GateCase{"UnknownBall", 1, 2, 40, 0, false, 10000, false, false},
                      GateCase{"BallJustInReach", 1, 2, 40, 0, false, KA - 0.01, false, true},
                      GateCase{"BallJustInReachOnBody", 1, 2, 40, 0, false, KA - 0.01, true, false},
                      GateCase{"BallNineTenthsOnBody", 1, 2, 40, 0, false, 0.9 * KA - 0.001, true,
                               true}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; });

// The own pose from a move, no line ever seen (so no body direction), the
// ball at the feet: the late visual message anticipates skipping what is
// visible, the decision on the body report (on a heard ball) without
// skipping; with the setting off neither does.
TEST_F(DomainLayerTest, AnticipationRunsOnBothPathsOnlyWithTheSettingOn)
{
    for (int setting : {1, 0}) {
        ScopedSetting<int> anticipation(ANTICIPATION, setting);
        DomainRig rig;
        const std::string ballAtFeet = "(see T ((b) 0.5 0 0 0))";
        auto seeAt = [&](int t) {
            std::string text = ballAtFeet;
            text.replace(text.find('T'), 1, std::to_string(t));
            rig.parse(text);
        };
        rig.body(1);
        for (int i = 0; i < 3; ++i)
            seeAt(1);
        rig.body(2);
        for (int i = 0; i < 2; ++i)
            seeAt(2);
        rig.body(3);
        ASSERT_TRUE(rig.agent.viewSynchronised);
        rig.agent.OnSentCmd("(move 40.00 0.00)");
        rig.body(4);
        seeAt(4);  // late
        // A team-mate's news of the ball: its place is known, and so its
        // distance, though not its direction from an agent without one.
        MEdomBall heard;
        heard.absPos = evector(40.5, 0.0);
        heard.velocity = evector(0.0, 0.0);
        rig.agent.model->balls.assign(1, heard);
        rig.agent.wm->projected = true;
        rig.agent.decidedOnBody = false;
        rig.body(5);  // decides at once
        EXPECT_EQ(2u, rig.agent.decisions.size()) << setting;
        EXPECT_EQ(setting != 0 ? std::vector<bool>({true, false}) : std::vector<bool>(),
                  rig.agent.anticipations)
            << setting;
    }
}

// --- Body reports ---------------------------------------------------------------

TEST_F(DomainLayerTest, TheRecoveryEstimateFallsWhileTiredAndIsRestoredAtHalfTime)
{
    DomainRig rig;
    rig.parse(bodyWithSpeed(1, 0, 1100));
    EXPECT_NEAR(0.998, rig.agent.recovery, 1e-6);
    rig.parse(bodyWithSpeed(2, 0, 1200));
    EXPECT_NEAR(0.998, rig.agent.recovery, 1e-6);
    for (int t = 3; t < 300; ++t)
        rig.parse(bodyWithSpeed(t, 0, 100));
    EXPECT_DOUBLE_EQ(0.5, rig.agent.recovery);
    rig.parse(bodyWithSpeed(3000, 0, 100));
    EXPECT_DOUBLE_EQ(1.0, rig.agent.recovery);
}

TEST_F(DomainLayerTest, ASpeedThatDropsFasterThanItDecaysIsACollision)
{
    ScopedSetting<float> decay(PLAYER_DECAY, 0.4f);
    struct Step {
        double speed;
        bool collision;
    };
    DomainRig rig;
    int t = rig.synchronise();
    const Step steps[] = {{1.0, false}, {0.1, true},  {0.05, false}, {0.05, false},
                          {0.0, false}, {1.0, false}, {0.2, false},  {0.0399, true}};
    for (const Step& s : steps) {
        rig.parse(bodyWithSpeed(++t, s.speed));
        EXPECT_EQ(s.collision, rig.agent.wm->collision) << "speed " << s.speed;
    }
}

// A field player with the ball at its feet during play, whose see came late,
// keeps no plan that does not play the ball.
TEST_F(DomainLayerTest, AFieldPlayerWithTheBallAtItsFeetDropsAPlanThatDoesNotPlayIt)
{
    struct Case {
        const char* queued;
        int tag;  // -1: untagged
        double ballDist;
        bool flushed;
    };
    const Case cases[] = {{"(dash 50.00)", -1, 0.5, true},
                          {"(dash 50.00)", 13, 0.5, true},
                          {"(dash 50.00)", 26, 0.5, false},
                          {"(kick 50.00 0.00)", 17, 0.5, false},
                          {"(dash 50.00)", -1, 3.0, false}};
    for (const Case& c : cases) {
        DomainRig rig;
        int t = rig.synchronise();
        rig.hear("play_on");
        rig.agent.wm->playState = 17;
        rig.agent.wm->useModel = true;
        MEdomBall ball;
        ball.absPos = evector(c.ballDist, 0.0);
        ball.velocity = evector(0.0, 0.0);
        rig.agent.model->selfPos = evector(0.0, 0.0);
        rig.agent.model->selfBody = eangle(0.0);
        rig.agent.model->balls.push_back(ball);
        {
            ScopedLock lock(rig.agent.mainQueue().mutex);
            if (c.tag < 0)
                rig.agent.mainQueue().insertAtBack(String(c.queued));
            else
                rig.agent.mainQueue().insertAtBack(String(c.queued), c.tag);
        }
        rig.body(++t);
        EXPECT_EQ(c.flushed ? 0 : 1, rig.queued()) << c.queued << " " << c.tag << " " << c.ballDist;
    }
}

// --- Sent commands --------------------------------------------------------------

TEST_F(DomainLayerTest, SentCommandsReachTheModelAndAnEmptyOneOnlyTheLastCommand)
{
    DomainRig rig;
    rig.agent.OnSentCmd("(move -10.00 5.00)");
    EXPECT_EQ(ActionCmd::MOVE, rig.agent.lastSentCmd.kind);
    EXPECT_NEAR(-10, rig.agent.model->selfPos.x(), 1e-9);
    EXPECT_NEAR(5, rig.agent.model->selfPos.y(), 1e-9);

    MEdomPlayer mate;
    mate.absPos = evector(0.0, 0.0);
    rig.agent.model->players.push_back(mate);
    rig.agent.OnSentCmd("");
    EXPECT_EQ(ActionCmd::NONE, rig.agent.lastSentCmd.kind);
    // The move is not taken in again.
    EXPECT_EQ(1u, rig.agent.model->players.size());

    rig.agent.OnSentCmd("(dash 80.00)");
    EXPECT_EQ(ActionCmd::DASH, rig.agent.model->lastCmd.kind);
    EXPECT_EQ(0, rig.agent.model->cmdAge);
    EXPECT_EQ(1u, rig.agent.model->players.size());
}

// The dispatch loop's thread takes commands into the model while the
// receiving thread decides; run under ThreadSanitizer as well.
TEST_F(DomainLayerTest, SentCommandsAndDecisionsShareTheModelSafely)
{
    DomainRig rig;
    int t = rig.synchronise();
    std::atomic<bool> done(false);
    std::thread dispatch([&] {
        const char* const commands[] = {"(dash 60.00)", "", "(turn 30.00)", "(move -5.00 3.00)",
                                        "(kick 40.00 10.00)"};
        int i = 0;
        while (!done.load())
            rig.agent.OnSentCmd(commands[i++ % 5]);
    });
    for (int cycle = 0; cycle < 60; ++cycle) {
        rig.body(++t);
        rig.parse(see(t));
        if (cycle % 3 == 0)
            rig.parse(see(t));
    }
    done = true;
    dispatch.join();
    EXPECT_GE(rig.agent.decisions.size(), 30u);
    for (const CycleAgent::Decision& d : rig.agent.decisions)
        EXPECT_TRUE(d.onProjection);
}

}  // namespace
