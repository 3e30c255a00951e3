// The offside line from the world model and the own coach's defenders, the
// wide forwards' free lane and the anticipation of unseen team-mates at their
// formation points.
#include "domainagent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "domain_model_fixture.h"
#include "domobj_util.h"

namespace {

// Sentinel for an absent value in the case tables: no ball model, an unknown own position, or a
// ball far off the field in the lane cases.
const double U = 10000.0;
const auto OWN = MEdomPlayer::OWN;
const auto ENEMY = MEdomPlayer::ENEMY;

// An opponent's uniform number, field x and age; the y is fixed by the test or given alongside.
struct At {
    int num;
    double x;
    int age;
};

// ---------------------------------------------------------------- ol_check

struct LineCase {
    const char* name;
    // The value written to the world model's offside line before ol_check runs, which the expected
    // line is compared against.
    double line;   // the line before
    // Written into the first slot of the agent's defender table, so the test can make one opponent
    // a coach-named defender.
    int defender;  // named by the coach; -1 none
    At opponents[3];
    int count;
    // Read together with ballAge: in these cases only a ball of age 0 moves the line.
    double ballX;  // U: no ball model
    int ballAge;
    double selfX;  // U: own position unknown
    double wantLine;
    bool wantOffside;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class OffsideLine : public DomainModelTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(OffsideLine, FollowsTheDefendersTheBallAndTheSecondDeepest)
{
    const LineCase& c = GetParam();
    // A default evector has no place, so the own position is unknown and the agent can never be
    // judged offside.
    if (c.selfX == U)
        model.selfPos = evector();
    else
        pose(c.selfX, 0, 0);
    wm.offsideLine = c.line;
    agent.defenders[0] = c.defender;
    // Every opponent stands at y = 3; only x and age matter for the line.
    for (int i = 0; i < c.count; i++)
        player(ENEMY, c.opponents[i].num, c.opponents[i].x, 3, c.opponents[i].age);
    if (c.ballX != U)
        ball(c.ballX, 0, 0, 0, c.ballAge);

    // The line and the offside flag are both written by this one call, so both are checked after
    // it.
    agent.ol_check();
    EXPECT_DOUBLE_EQ(c.wantLine, wm.offsideLine);
    EXPECT_EQ(c.wantOffside, wm.offside);
}

// Traces: opponents at 30 and 25 give the second deepest, 25; one at 30 alone leaves 10; a line of
// -3 or -0.2 is clamped to -0.5 while 0 stays; an agent at 12 is offside of 10, one at exactly 10
// is not; an opponent of age 3 is ignored while age 2 still counts; a named defender at 5 pulls
// the line down to 5 unless the ball at 8 or two deeper opponents (30, 20, giving 20) raise it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffsideLine,
    ::testing::Values(
        LineCase{"TwoBeyondGiveTheSecond", 10, -1, {{8, 30, 0}, {4, 25, 0}}, 2, 5, 1, 0, 25, false},
        LineCase{"OneBeyondLeavesTheLine", 10, -1, {{8, 30, 0}}, 1, 5, 1, 0, 10, false},
        LineCase{"NoBallModel", 10, -1, {{8, 30, 0}, {4, 25, 2}}, 2, U, 0, 0, 25, false},
        LineCase{"NoBallModelNoOpponent", 10, -1, {}, 0, U, 0, 0, 10, false},
        LineCase{"ClampedBehindTheCentre", -3, -1, {}, 0, U, 0, -20, -0.5, false},
        // Even a line just behind the centre line goes back to the floor,
        // which puts an agent that was onside there offside.
        LineCase{"JustBehindTheCentre", -0.2, -1, {}, 0, U, 0, -0.3, -0.5, true},
        LineCase{"OnTheCentreLine", 0, -1, {}, 0, U, 0, -0.3, 0, false},
        LineCase{"BallSeenNowRaisesIt", 10, -1, {}, 0, 15, 0, 0, 15, false},
        LineCase{"BallSeenEarlierDoesNot", 10, -1, {}, 0, 15, 1, 0, 10, false},
        LineCase{"OnlyRecentOpponents", 10, -1, {{8, 30, 0}, {4, 25, 3}}, 2, U, 0, 0, 10, false},
        LineCase{"NamedDefender", 10, 4, {{4, 5, 2}}, 1, U, 0, 0, 5, false},
        LineCase{"NamedDefenderBehindTheBall", 10, 4, {{4, 5, 0}}, 1, 8, 0, 0, 8, false},
        LineCase{"NamedDefenderBehindTwo",
                 10,
                 4,
                 {{4, 5, 0}, {8, 30, 0}, {9, 20, 0}},
                 3,
                 U,
                 0,
                 0,
                 20,
                 false},
        LineCase{"StandingBeyond", 10, -1, {{8, 30, 0}}, 1, U, 0, 12, 10, true},
        LineCase{"StandingOnIt", 10, -1, {{8, 30, 0}}, 1, U, 0, 10, 10, false},
        LineCase{"UnknownOwnPosition", 10, -1, {}, 0, U, 0, U, 10, false}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(OffsideLine, AnOpponentWithoutAPlaceMarksNothing)
{
    wm.offsideLine = 10;
    player(ENEMY, 8, 30, 0);
    player(ENEMY, 4, 0, 0);
    // Number 4 is the named defender but has no place; without it counting, the lone opponent at
    // 30 leaves the line at 10.
    model.players.back().absPos = evector();
    agent.defenders[0] = 4;
    agent.ol_check();
    EXPECT_DOUBLE_EQ(10, wm.offsideLine);
}

TEST_F(OffsideLine, NamedDefendersAreTheCoachsNumbers)
{
    agent.defenders[0] = 3;
    agent.defenders[4] = 9;
    EXPECT_TRUE(agent.opp_def(3));
    EXPECT_TRUE(agent.opp_def(9));
    // Number 4 sits in no slot, so it is not a defender even though slot 0 held 4 in other tests.
    EXPECT_FALSE(agent.opp_def(4));
    // An empty slot names nobody, not even a garbled number -1.
    wm.offsideLine = 10;
    // If number -1 matched an empty slot, this opponent at x = 5 would pull the line down from 10
    // to 5.
    player(ENEMY, -1, 5, 0);
    agent.ol_check();
    EXPECT_DOUBLE_EQ(10, wm.offsideLine);
}

// ---------------------------------------------------------------- freeZone

struct LaneCase {
    const char* name;
    // The role number: the cases use 7 and 9 for the wings, 8 for the centre forward and 2 for a
    // defender.
    int role;
    double ballX;
    bool possession;
    bool bodyKnown;
    // At has no y field, so the y of each player sits at the same index in ys.
    At players[2];  // at y of the lane's table below
    double ys[2];
    int count;
    bool want;
};

void PrintTo(const LaneCase& c, std::ostream* os)
{
    *os << c.name;
}

class FreeZone : public DomainModelTest, public ::testing::WithParamInterface<LaneCase> {};

// The left wing at (20, -10) facing +x with the line at 35: its lane runs
// from 4 m to 14 m away, between the field directions -23.7 and 23.7
// degrees seen from the centre.
TEST_P(FreeZone, CountsThePlayersInTheWingsLane)
{
    const LaneCase& c = GetParam();
    pose(20, -10, 0);
    if (!c.bodyKnown)
        model.selfBody = eangle();
    wm.role = c.role;
    wm.offsideLine = 35;
    wm.ballPos = Point{static_cast<float>(c.ballX), 0};
    wm.teamPossession = c.possession;
    for (int i = 0; i < c.count; i++)
        player(ENEMY, c.players[i].num, c.players[i].x, c.ys[i], c.players[i].age);
    // freeZone reads only this snapshot, so the snapshot must be taken after every model change
    // that should count.
    agent._snapshotModel();
    EXPECT_EQ(c.want, agent.freeZone());
}

// Distances from the agent at (20, -10): (28, -5) is 9.4 m and (30, -4) is 11.7 m, both in the
// lane, so two opponents close it; (22, -10) at 2 m is too near and (30, 0) at 14.1 m is beyond
// the reach, leaving one, which still leaves the lane open; an opponent of age 3 is not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeZone,
    ::testing::Values(
        LaneCase{"LeftWingOpen", 7, 30, true, true, {}, {}, 0, true},
        LaneCase{"RightWingOpen", 9, 30, true, true, {}, {}, 0, true},
        LaneCase{"CentreForward", 8, 30, true, true, {}, {}, 0, false},
        LaneCase{"Defender", 2, 30, true, true, {}, {}, 0, false},
        LaneCase{"BallShortOfTheThird", 7, 20, true, true, {}, {}, 0, false},
        LaneCase{"UnknownBall", 7, U, true, true, {}, {}, 0, false},
        LaneCase{"NotOurBall", 7, 30, false, true, {}, {}, 0, false},
        LaneCase{"BodyDirectionUnknown", 7, 30, true, false, {}, {}, 0, false},
        LaneCase{"TwoInTheLane", 7, 30, true, true, {{3, 28, 0}, {5, 30, 0}}, {-5, -4}, 2, false},
        LaneCase{"OneInTheLane", 7, 30, true, true, {{3, 28, 0}}, {-5}, 1, true},
        LaneCase{"OneTooNear", 7, 30, true, true, {{3, 22, 0}, {5, 30, 0}}, {-10, -4}, 2, true},
        LaneCase{"OneSeenLongAgo", 7, 30, true, true, {{3, 28, 3}, {5, 30, 0}}, {-5, -4}, 2, true},
        LaneCase{
            "OneBeyondTheReach", 7, 30, true, true, {{3, 30, 0}, {5, 30, 0}}, {0, -4}, 2, true},
        LaneCase{"OneOutsideTheDirections",
                 7,
                 30,
                 true,
                 true,
                 {{3, 28, 0}, {5, 24, 0}},
                 {-5, -18},
                 2,
                 true}),
    [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

TEST_F(FreeZone, ReadsTheSnapshotNotTheModel)
{
    pose(20, -10, 0);
    wm.role = 7;
    wm.offsideLine = 35;
    wm.ballPos = Point{30, 0};
    wm.teamPossession = true;
    // With no snapshot taken, freeZone answers false even for an open lane.
    EXPECT_FALSE(agent.freeZone()) << "no snapshot yet";
    agent._snapshotModel();
    player(ENEMY, 3, 28, -5);
    player(ENEMY, 5, 30, -4);
    // The two opponents were added after the snapshot, so the lane still reads open until the next
    // snapshot.
    EXPECT_TRUE(agent.freeZone());
    agent._snapshotModel();
    EXPECT_FALSE(agent.freeZone());
}

// -------------------------------------------------------------- anticipate

class Anticipate : public DomainModelTest {
public:
    Anticipate()
    {
        // Fills all 16 formation positions with distinct points: for position 5 the defence home
        // is (-35, -3) and the attack home (5, 3), which is why the two tables differ by 40 m in
        // x.
        AgentParameters& p = *agent.params;
        for (int i = 0; i < 16; i++) {
            const float f = static_cast<float>(i + 1);
            p.defenceHome[i] = Point{-45 + 2 * f, f - 8};
            p.defenceZone[i] = Rect{Point{-52.5f, -34}, Point{0, 34}};
            p.attackHome[i] = Point{-10 + 3 * f, 8 - f};
            p.attackZone[i] = Rect{Point{-20, -34}, Point{52.5f, 34}};
        }
        wm.playState = 17;
        wm.playing = true;
        wm.aggression = 0;
        wm.offsideLine = 40;
        // A 90 degree view width puts the cone's edges at plus and minus 45 degrees off the view
        // direction.
        model.viewWidth = eangle(90.0);
    }

    void ballAt(double x)
    {
        // The model ball and the world model's ball position are set together so that they agree.
        ball(x, 0);
        wm.ballPos = Point{static_cast<float>(x), 0};
    }

    // Where the formation expects uniform number n (its formation position
    // is n, the goalie's 16 for number 1).
    Point expected(int n, bool defence)
    {
        // Formation tables are indexed by position minus one, so number 1 reads slot 15.
        const int position = n == 1 ? 16 : n;
        AgentParameters& p = *agent.params;
        const Point home = defence ? p.defenceHome[position - 1] : p.attackHome[position - 1];
        const Rect zone = defence ? p.defenceZone[position - 1] : p.attackZone[position - 1];
        // The expected point comes from the agent's own positioning, so the tests check where the
        // guesses go, not the positioning rule.
        return agent.updateConservativePositioning(position, home, zone);
    }

    std::set<int> ownNumbers() const
    {
        std::set<int> out;
        for (const MEdomPlayer& p : model.players)
            if (p.team == OWN)
                out.insert(p.num);
        return out;
    }
};

TEST_F(Anticipate, PlacesTheMissingNumbersByTheBallsHalf)
{
    for (double ballX : {-5.0, 0.0, 5.0}) {
        model.balls.clear();
        model.players.clear();
        ballAt(ballX);
        // A ball exactly on the centre line, x = 0, still selects the defence table.
        const bool defence = ballX <= 0;
        agent.anticipate(false);

        // Neither number 11 nor the agent's own number 2.
        EXPECT_EQ((std::set<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}), ownNumbers()) << ballX;
        for (const MEdomPlayer& p : model.players) {
            const Point want = expected(p.num, defence);
            EXPECT_NEAR(want.x, p.absPos.x(), 1e-4) << "number " << p.num << ", ball " << ballX;
            EXPECT_NEAR(want.y, p.absPos.y(), 1e-4) << "number " << p.num << ", ball " << ballX;
        }
    }
    // The two tables give different points.
    EXPECT_GT(std::fabs(expected(5, true).x - expected(5, false).x), 1.0);
}

TEST_F(Anticipate, AnUnnumberedTeamMateTakesTheNearestMissingNumber)
{
    ballAt(-5);
    const Point five = expected(5, true);
    // Half a metre from number 5's point, so the unnumbered team-mate is nearest to that missing
    // number.
    player(OWN, MEdomPlayer::UNKNOWN_NUM, five.x + 0.5, five.y);
    player(OWN, 4, 0, 30);
    agent.anticipate(false);

    EXPECT_EQ(1, count(OWN, 5));
    // The seen team-mate takes number 5 but keeps its seen place instead of moving to the
    // formation point.
    EXPECT_NEAR(five.x + 0.5, find(OWN, 5)->absPos.x(), 1e-4) << "the seen one kept its place";
    EXPECT_EQ(1, count(OWN, 4));
    EXPECT_NEAR(30, find(OWN, 4)->absPos.y(), 1e-9) << "a known team-mate stays where it is";
    EXPECT_EQ(0, count(OWN, MEdomPlayer::UNKNOWN_NUM));
    EXPECT_EQ(0, count(OWN, 11));
}

TEST_F(Anticipate, TheModelKeepsAtMost21Players)
{
    // 15 seen opponents leave room for 6 guesses, which take the lowest missing numbers, 1 and 3
    // to 7, since 2 is the agent itself.
    ballAt(5);
    for (int i = 0; i < 15; i++)
        player(ENEMY, i % 11 + 1, 10 + i, -20, i);
    agent.anticipate(false);
    EXPECT_EQ(21u, model.players.size());
    EXPECT_EQ((std::set<int>{1, 3, 4, 5, 6, 7}), ownNumbers()) << "the lowest numbers first";

    model.players.clear();
    for (int i = 0; i < 21; i++)
        player(ENEMY, i % 11 + 1, 10 + i, -20, i % 4);
    agent.anticipate(true);
    EXPECT_EQ(21u, model.players.size());
    // All 21 places are held by seen opponents of age 0 to 3, so no guess is added.
    EXPECT_TRUE(ownNumbers().empty()) << "seen players are not pushed out by guesses";
}

TEST_F(Anticipate, NothingWithoutABall)
{
    agent.anticipate(false);
    EXPECT_TRUE(model.players.empty());
    // A ball with no place counts as no ball: still nothing is placed.
    model.balls.push_back(MEdomBall());  // a ball without a place
    agent.anticipate(false);
    EXPECT_TRUE(model.players.empty());
}

TEST_F(Anticipate, SkipsThePointsInTheViewCone)
{
    // Behind the defence facing +x: the expected points lie ahead.
    pose(-52, 0, 0);
    ballAt(-5);
    // The call with false places every missing number and gives the count to compare with the call
    // that skips points in view.
    agent.anticipate(false);
    const std::size_t all = model.players.size();
    model.players.clear();

    agent.anticipate(true);
    EXPECT_LT(model.players.size(), all);
    for (const MEdomPlayer& p : model.players) {
        eangle dir = p.relPos.dir();
        dir.toDeg();
        // Points closer than 44 degrees to the body direction would lie inside the cone and must
        // have been skipped.
        EXPECT_GE(std::fabs(dir.value), 44.0) << "number " << p.num << " was in view";
    }
}

// The point of number 5 lies straight ahead of the agent, which turns so
// that the point lies a given angle off its body with the neck straight: a
// point within a degree of the normal view's edge counts as out of view.
TEST_F(Anticipate, TheViewConesEdgesAreADegreeInside)
{
    struct Case {
        double offset;
        bool added;
    };
    for (const Case& c : {Case{0, false}, Case{43.5, false}, Case{-43.5, false}, Case{44.5, true},
                          Case{-44.5, true}, Case{60, true}}) {
        model.balls.clear();
        model.players.clear();
        ballAt(-5);
        const Point five = expected(5, true);
        // Standing 20 m short of number 5's point and heading at minus the offset puts that point
        // exactly the offset off the body direction.
        pose(five.x - 20, five.y, -c.offset);
        agent.anticipate(true);
        EXPECT_EQ(c.added ? 1 : 0, count(OWN, 5)) << c.offset;
    }
}

}  // namespace
