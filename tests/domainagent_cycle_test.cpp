// The domain layer's cycle seen through what it decides and when: which body
// report decides early after the view made the next visual message late,
// the clearance look-ahead of a regular see, the decision a view change
// asks for, the offside line and the opponent goalie each decision reads,
// a collision told by the direction of the own movement, the plan dropped at
// the ball, and the ball news said on a late visual message.
#include "domainagent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "refmsgs.h"
#include "server_link.h"
#include "tvkconfig.h"
#include "view_pace.h"
#include "wm_fixture.h"

namespace {

const double PI = 3.141592653589793;

// The domain layer with its decisions recorded in place of the task layer's;
// the update and subsumption rules still run on what the layer hands them.
class CycleAgent : public DomainAgent {
public:
    using DomainAgent::decidedOnBody;
    using DomainAgent::DomainAgent;
    using DomainAgent::model;
    using DomainAgent::viewSynchronised;
    using DomainAgent::wm;

    struct Decision {
        bool onBody;  // taken while a body report was read
        bool projected;
        bool deferViewChange;
        int clearSteps;
        double offsideLine;
    };

    int _decision() override
    {
        decisions.push_back(
            {inBody, wm->projected, wm->deferViewChange, wm->clearSteps, wm->offsideLine});
        return -1;
    }
    void ProcessBody(BodyInfo* body) override
    {
        inBody = true;
        DomainAgent::ProcessBody(body);
        inBody = false;
    }
    void sendRaw(const std::string& text) { sock.sendMessage(String(text.c_str())); }

    std::vector<Decision> decisions;
    bool inBody = false;
};

AgentParameters* withFormation(ServerLink& link)
{
    fillFormationTables(link.params);
    return &link.params;
}

// A visual message at time t showing flags and a line (the own pose), and
// whatever else is given.
std::string see(int t, const std::string& more = "")
{
    return "(see " + std::to_string(t) +
           " ((f c) 3 -9 0 0) ((f r t) 65.4 -32) ((f r b) 64.7 31) ((g r) 55.7 -1)"
           " ((f p r c) 38.9 -1) " +
           more + " ((l r) 55.7 90))";
}

const ViewMode NORMAL_HIGH{"normal", "high"};
const ViewMode NORMAL_LOW{"normal", "low"};
const ViewMode NARROW_HIGH{"narrow", "high"};
const ViewMode WIDE_HIGH{"wide", "high"};
const ViewMode WIDE_LOW{"wide", "low"};

// A body report at time t in a view mode, with the own speed (amount and
// direction relative to the head), the neck angle and the dash count.
struct Report {
    ViewMode view = NORMAL_LOW;
    double speed = 0;
    double speedDir = 0;
    double neck = 0;
    int dashes = 0;

    std::string text(int t) const
    {
        std::string r = withViewMode(ScriptedServer::bodyReport(t), view);
        auto put = [&r](const std::string& from, const std::string& to) {
            r.replace(r.find(from), from.size(), to);
        };
        put("(speed 0 0)",
            "(speed " + std::to_string(speed) + " " + std::to_string(speedDir) + ")");
        put("(head_angle 0)", "(head_angle " + std::to_string(neck) + ")");
        put("(dash 0)", "(dash " + std::to_string(dashes) + ")");
        return r;
    }
};

// A player of the given number, view synchronised at time 4 (the last
// visual message of the counting at time 3), every report until then in
// the normal low view, which never arms an early decision.
struct Rig {
    explicit Rig(int unum = 2)
        : reply("(init l " + std::to_string(unum) + " before_kick_off)"),
          link(reply.c_str()),
          agent(withFormation(link))
    {
        agent.OnSentCmd(String("(move -10.00 0.00)"));
        body(1);
        for (int t = 1; t <= 3; ++t) {
            for (int i = 0; i < (t < 3 ? 3 : 2); ++i)
                parse(see(t));
            body(t + 1);
        }
        EXPECT_TRUE(agent.viewSynchronised);
    }

    void parse(const std::string& text) { agent.Parse(String(text.c_str())); }
    void body(int t, const Report& r = Report()) { parse(r.text(t)); }
    // Answers how many decisions the body report took.
    size_t decidedOn(int t, const Report& r = Report())
    {
        const size_t before = agent.decisions.size();
        body(t, r);
        return agent.decisions.size() - before;
    }
    int queued() { return agent.mainQueue().size(); }
    void queue(const char* text)
    {
        ScopedLock lock(agent.mainQueue().mutex);
        agent.mainQueue().insertAtBack(String(text));
    }

    // What the agent has said since the last call: "ball" for a ball
    // message, "players" for a player message (other kinds left out).
    std::vector<std::string> said()
    {
        const std::string marker = "(marker " + std::to_string(++markers) + ")";
        agent.sendRaw(marker);
        const std::vector<std::string> all = link.sentUpTo(marker);
        std::vector<std::string> kinds;
        for (size_t i = seen; i < all.size(); ++i) {
            const std::string& t = all[i];
            if (t.rfind("(say ", 0) != 0)
                continue;
            ShortMessage m;
            if (!m.read(String(t.substr(5, t.size() - 6).c_str())))
                continue;
            if (!m.bit(0))
                kinds.push_back("players");
            else if (!m.isStaminaReport() && !m.isCoordMessage())
                kinds.push_back("ball");
        }
        seen = all.size();
        return kinds;
    }

    std::string reply;
    ServerLink link;
    CycleAgent agent;
    int markers = 0;
    size_t seen = 0;
};

class DomainCycleTest : public ::testing::Test {
protected:
    void SetUp() override { HystereticAgent::resetStatics(); }
    void TearDown() override { HystereticAgent::resetStatics(); }
};

// --- The early decision on a body report ----------------------------------------

struct EarlyCase {
    const char* name;
    bool afterGap;     // the arming visual message is the first regular one after a late one
    ViewMode armView;  // the view of the arming visual message's cycle
    ViewMode nowView;  // the view the next body report shows
    bool decides;      // that report decides on the model
};

void PrintTo(const EarlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EarlyDecision : public DomainCycleTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyDecision, TheReportAfterAViewThatMakesTheNextSeeLateDecides)
{
    const EarlyCase& c = GetParam();
    Rig rig;
    rig.body(5);
    rig.parse(see(5));  // late: the last one was at 3
    int t = 5;
    if (!c.afterGap) {
        rig.body(++t);
        rig.parse(see(t));  // the first after the gap, in the normal low view
    }
    rig.body(++t, Report{c.armView});
    rig.parse(see(t));
    ASSERT_EQ(c.afterGap ? 2u : 3u, rig.agent.decisions.size());
    EXPECT_FALSE(rig.agent.decisions.back().onBody);

    EXPECT_EQ(c.decides ? 1u : 0u, rig.decidedOn(++t, Report{c.nowView}));
    if (c.decides) {
        const CycleAgent::Decision& d = rig.agent.decisions.back();
        EXPECT_TRUE(d.onBody);
        EXPECT_TRUE(d.projected);
        EXPECT_EQ(36, d.clearSteps);
        EXPECT_TRUE(rig.agent.decidedOnBody);
        // Decided once per cycle: the next report waits for a visual message.
        EXPECT_EQ(0u, rig.decidedOn(++t, Report{c.nowView}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, EarlyDecision,
    ::testing::Values(EarlyCase{"AfterGapNormalHigh", true, NORMAL_HIGH, NORMAL_HIGH, true},
                      EarlyCase{"AfterGapWideLow", true, WIDE_LOW, WIDE_LOW, true},
                      EarlyCase{"AfterGapWideHigh", true, WIDE_HIGH, WIDE_HIGH, true},
                      EarlyCase{"AfterGapNormalLow", true, NORMAL_LOW, NORMAL_HIGH, false},
                      EarlyCase{"AfterGapNarrow", true, NARROW_HIGH, NORMAL_HIGH, false},
                      EarlyCase{"RegularWideHigh", false, WIDE_HIGH, WIDE_HIGH, true},
                      EarlyCase{"RegularWideLow", false, WIDE_LOW, WIDE_LOW, false},
                      EarlyCase{"RegularNormalHigh", false, NORMAL_HIGH, NORMAL_HIGH, false},
                      // Armed, but the report shows a view whose visual
                      // messages come in time again.
                      EarlyCase{"ArmedThenNarrow", true, NORMAL_HIGH, NARROW_HIGH, false},
                      EarlyCase{"ArmedThenNormalLow", true, NORMAL_HIGH, NORMAL_LOW, false},
                      EarlyCase{"ArmedThenWideLow", true, NORMAL_HIGH, WIDE_LOW, true}),
    [](const ::testing::TestParamInfo<EarlyCase>& info) { return std::string(info.param.name); });

// --- The clearance look-ahead of a regular visual message -----------------------

TEST_F(DomainCycleTest, ARegularSeeLooksAheadByItsView)
{
    struct Case {
        ViewMode view;
        bool doubled;  // the cycle before brought a second visual message
        int steps;
    };
    const Case cases[] = {{NORMAL_HIGH, false, 12}, {NORMAL_LOW, false, 12},
                          {NORMAL_HIGH, true, 12},  {WIDE_HIGH, false, 24},
                          {WIDE_LOW, true, 24},     {NARROW_HIGH, false, 24},
                          {NARROW_HIGH, true, 12}};
    for (const Case& c : cases) {
        Rig rig;
        rig.body(5);
        rig.parse(see(5));  // late
        if (c.doubled)
            rig.parse(see(5));
        rig.body(6, Report{c.view});
        rig.parse(see(6));
        ASSERT_EQ(2u, rig.agent.decisions.size());
        EXPECT_EQ(c.steps, rig.agent.decisions.back().clearSteps)
            << c.view.width << " " << c.view.quality << (c.doubled ? " doubled" : "");
    }
}

// --- A view change that waits for the decision on the body report ---------------

TEST_F(DomainCycleTest, AViewChangeAskedDuringPlayDecidesOnTheNextNormalViewReport)
{
    struct Case {
        const char* name;
        bool request;
        bool late;  // the last visual message came late
        bool playOn;
        ViewMode view;
        bool decides;
    };
    const Case cases[] = {
        {"Asked", true, true, true, NORMAL_LOW, true},
        {"AskedHigh", true, true, true, NORMAL_HIGH, true},
        {"NotAsked", false, true, true, NORMAL_LOW, false},
        {"InTime", true, false, true, NORMAL_LOW, false},
        {"PlayStopped", true, true, false, NORMAL_LOW, false},
        {"Narrow", true, true, true, NARROW_HIGH, false},
        {"Wide", true, true, true, WIDE_LOW, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.body(5);
        rig.parse(see(5));  // late
        int t = 5;
        if (!c.late) {
            rig.body(++t);
            rig.parse(see(t));
        }
        rig.agent.wm->playState = c.playOn ? PLAY_ON : PLAY_ON - 1;
        rig.agent.wm->viewSyncRequest = c.request;
        ASSERT_EQ(c.decides ? 1u : 0u, rig.decidedOn(++t, Report{c.view})) << c.name;
        EXPECT_EQ(c.decides, rig.agent.wm->deferViewChange) << c.name;
        if (!c.decides)
            continue;
        EXPECT_TRUE(rig.agent.decisions.back().deferViewChange) << c.name;
        EXPECT_TRUE(rig.agent.decisions.back().projected) << c.name;
        // Asked for once: the next report without the request does not wait.
        rig.agent.wm->viewSyncRequest = false;
        EXPECT_EQ(0u, rig.decidedOn(++t, Report{c.view})) << c.name;
        EXPECT_FALSE(rig.agent.wm->deferViewChange) << c.name;
    }
}

// --- What each decision on the model reads ---------------------------------------

// The late visual message shows two opponents far ahead: its decision reads
// the line they make. Before the early decision on the next body report two
// more opponents enter the model: that decision reads their line.
TEST_F(DomainCycleTest, EachDecisionOnTheModelReadsTheOffsideLineOfThatModel)
{
    Rig rig;
    rig.body(5, Report{NORMAL_HIGH});
    rig.parse(see(5, "((p \"Beta\" 4) 20 -5) ((p \"Beta\" 5) 26 8)"));
    ASSERT_EQ(1u, rig.agent.decisions.size());
    double second = 1000;
    int opponents = 0;
    for (const MEdomPlayer& p : rig.agent.model->players) {
        if (p.team != MEdomPlayer::ENEMY)
            continue;
        opponents++;
        second = std::min(second, p.absPos.x());
    }
    ASSERT_EQ(2, opponents);
    ASSERT_GT(second, 5.0);
    EXPECT_NEAR(second, rig.agent.decisions.back().offsideLine, 1e-6);

    rig.body(6, Report{NORMAL_HIGH});
    rig.parse(see(6));  // the first after the gap in the normal high view
    for (int n : {7, 8}) {
        MEdomPlayer p;
        p.team = MEdomPlayer::ENEMY;
        p.num = n;
        p.absPos = evector(n == 7 ? 40.0 : 36.0, 0.0);
        p.age = 0;
        p.recalcRelPos(rig.agent.model->selfPos, rig.agent.model->selfBody);
        rig.agent.model->players.push_back(p);
    }
    ASSERT_EQ(1u, rig.decidedOn(7, Report{NORMAL_HIGH}));
    EXPECT_NEAR(36, rig.agent.decisions.back().offsideLine, 1e-6);
}

TEST_F(DomainCycleTest, ALateSeeNamesTheOpponentsGoalie)
{
    Rig rig;
    rig.body(5);
    rig.parse(see(5,
                  "((p \"Alpha\" 1 goalie) 30 10) ((p \"Beta\") 20 0)"
                  " ((p \"Beta\" 9 goalie) 40 -20) ((p \"Beta\" 3 goalie) 42 -22)"));
    EXPECT_EQ(9, rig.agent.wm->enemyGoalieNumber);
    EXPECT_EQ(9, rig.agent.model->enemyGoalie);
    // Once known, the number stays.
    rig.body(6);
    rig.body(7);
    rig.parse(see(7, "((p \"Beta\" 4 goalie) 40 -20)"));
    EXPECT_EQ(9, rig.agent.wm->enemyGoalieNumber);
}

// --- The body report ------------------------------------------------------------

// After a dash the server confirmed, a report whose movement (relative to
// the head, turned by the neck) goes nearly against the dash is a
// collision even at a standstill.
TEST_F(DomainCycleTest, AMovementAgainstTheLastDashIsACollision)
{
    Rig rig;
    rig.agent.OnSentCmd(String("(dash 100.00)"));
    rig.body(5, Report{NORMAL_LOW, 0, 170, 0, 1});
    EXPECT_TRUE(rig.agent.wm->collision);
    struct Case {
        double dir, neck;
        bool collision;
    };
    const Case cases[] = {{150, 0, false}, {-165, 0, true}, {158, 0, false},
                          {160, 0, true},  {150, 20, true}, {170, -20, false}};
    int t = 5;
    for (const Case& c : cases) {
        rig.body(++t, Report{NORMAL_LOW, 0, c.dir, c.neck, 1});
        EXPECT_EQ(c.collision, rig.agent.wm->collision) << c.dir << " " << c.neck;
    }
}

TEST_F(DomainCycleTest, WithoutAKnownDashNoMovementIsACollision)
{
    Rig rig;
    rig.body(5, Report{NORMAL_LOW, 0, 180, 0, 0});
    EXPECT_FALSE(rig.agent.wm->collision);
    rig.agent.OnSentCmd(String("(dash 100.00)"));
    rig.body(6, Report{NORMAL_LOW, 0, 180, 0, 0});  // not executed
    EXPECT_FALSE(rig.agent.wm->collision);
}

// A plan that does not play the ball is dropped at the ball's feet only by
// a field player in play whose last visual message was late or doubled.
TEST_F(DomainCycleTest, ThePlanAtTheBallIsDroppedOnlyForAFieldPlayerInPlay)
{
    struct Case {
        const char* name;
        int unum;  // number 1 is the goalie
        bool playOn;
        bool useModel, doubleSee;
        bool flushed;
    };
    const Case cases[] = {
        {"LateSee", 2, true, true, false, true},      {"DoubledSee", 2, true, false, true, true},
        {"InTime", 2, true, false, false, false},     {"Goalie", 1, true, true, true, false},
        {"PlayStopped", 2, false, true, true, false},
    };
    for (const Case& c : cases) {
        Rig rig(c.unum);
        ASSERT_EQ(c.unum == 1, rig.agent.wm->role == WorkingMemory::GOALIE_ROLE) << c.name;
        rig.agent.wm->playState = c.playOn ? PLAY_ON : PLAY_ON + 1;
        rig.agent.wm->useModel = c.useModel;
        rig.agent.wm->doubleSee = c.doubleSee;
        EdomObjPool& m = *rig.agent.model;
        m.selfPos = evector(0.0, 0.0);
        m.selfBody = eangle(0.0);
        MEdomBall ball;
        ball.absPos = evector(0.5, 0.0);
        ball.velocity = evector(0.0, 0.0);
        m.balls.assign(1, ball);
        rig.queue("(dash 50.00)");
        rig.body(5);
        EXPECT_EQ(c.flushed ? 0 : 1, rig.queued()) << c.name;
    }
}

// --- Ball news on a late visual message ----------------------------------------

struct NewsCase {
    const char* name;
    int unum;          // number 2 speaks at 5 to 8, number 3 at 9 to 12
    double dist;       // the ball's distance from the agent
    int ballSeen;      // 1 in the message, 0 in the model from the last cycle,
                       // -1 heard from a team-mate in this cycle
    const char* said;  // "", "ball" or "players"
};

void PrintTo(const NewsCase& c, std::ostream* os)
{
    *os << c.name;
}

class BallNews : public DomainCycleTest, public ::testing::WithParamInterface<NewsCase> {};

// The first late visual message (time 5) places the agent; the second one,
// at time 7, may say something.
TEST_P(BallNews, IsSaidOnlyOfABallSeenInTheLateMessage)
{
    const NewsCase& c = GetParam();
    ScopedSetting<int> period(PERIOD, 4);
    Rig rig(c.unum);
    rig.body(5);
    rig.parse(see(5));
    rig.body(6);
    rig.body(7);
    const EdomObjPool& m = *rig.agent.model;
    ASSERT_TRUE(m.selfPos.valid() && m.selfBody.known());
    // Straight behind the agent, out of its view, at a place a ball message
    // carries exactly.
    eangle body = m.selfBody;
    body.toRad();
    evector behind =
        m.selfPos + evector(-c.dist * std::cos(body.value), -c.dist * std::sin(body.value));
    eangle a = behind.dir();
    a.toDeg();
    const int d10 = static_cast<int>(std::lround(behind.dist() * 10));
    const int a3 = static_cast<int>(std::lround(a.value / 3));
    behind = evector(d10 / 10.0, eangle(a3 * 3.0));
    rig.said();

    std::string inSight;
    if (c.ballSeen == 1) {
        inSight = "((b) " + std::to_string(c.dist) + " 0 0 0)";
    } else if (c.ballSeen == 0) {
        MEdomBall ball;
        ball.absPos = behind;
        ball.velocity = evector(0.0, 0.0);
        ball.age = 1;
        ball.determineRelPos(m.selfPos, m.selfBody);
        rig.agent.model->balls.assign(1, ball);
    } else {
        const String news = DomainAgent::encodeBall(0, 0, d10, a3, 1, 15, 63, 63, 7, 7, 7);
        rig.parse(std::string("(hear 7 180 our 9 \"") + news.c_str() + "\")");
        ASSERT_EQ(1u, m.balls.size());
    }
    rig.parse(see(7, inSight));
    ASSERT_EQ(2u, rig.agent.decisions.size());
    ASSERT_FALSE(m.balls.empty());
    EXPECT_NEAR(c.dist, m.balls.front().relPos.dist(), 0.3);
    const std::vector<std::string> want =
        c.said[0] == '\0' ? std::vector<std::string>() : std::vector<std::string>{c.said};
    EXPECT_EQ(want, rig.said());
}

INSTANTIATE_TEST_SUITE_P(Cases, BallNews,
                         ::testing::Values(NewsCase{"InTurnNear", 2, 4, 1, "ball"},
                                           NewsCase{"OutOfTurnNear", 3, 4, 1, "ball"},
                                           NewsCase{"InTurnFar", 2, 20, 1, "players"},
                                           NewsCase{"OutOfTurnFar", 3, 20, 1, ""},
                                           NewsCase{"InTurnSeenBefore", 2, 20, 0, ""},
                                           NewsCase{"OutOfTurnNearSeenBefore", 3, 4, 0, ""},
                                           NewsCase{"OutOfTurnNearHeard", 3, 4, -1, ""}),
                         [](const ::testing::TestParamInfo<NewsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DomainCycleTest, ARegularSeeSaysNoBallNews)
{
    ScopedSetting<int> period(PERIOD, 4);
    Rig rig(2);
    rig.body(5);
    rig.parse(see(5));  // late, no ball
    rig.body(6);
    rig.said();
    rig.parse(see(6, "((b) 4 0 0 0)"));
    ASSERT_EQ(2u, rig.agent.decisions.size());
    EXPECT_TRUE(rig.said().empty());
}

}  // namespace
