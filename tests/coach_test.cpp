// The online coach's analysis and messages without a server: the back line
// and the defender set, the cycle that decides what to say, and the field
// state text read back the way the players read it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "coach_decoder.h"
#include "envpool.h"
#include "parser.h"
#include "taskorientedagent.h"
#include "tokenizer.h"
#include "traces.h"
#include "workingmem.h"

namespace {

using Agent = TaskOrientedAgent;

// Reads global views with the agent's own grammar into a store.
class PoolParser : public Parser {
public:
    explicit PoolParser(EnvObjPool& pool) : _pool(pool) {}

    void SetTimeStamp(int time) override { _pool.timeStamp = time; }
    void ProcessNamedObject(NamedObject& named) override
    {
        switch (named.kind) {
            case NamedObject::BALL:
                _pool.addBall(static_cast<Ball*>(named.obj));
                break;
            case NamedObject::PLAYER:
                _pool.addPlayer(static_cast<Player*>(named.obj));
                break;
            default:
                deleteNamedObject(named);
                return;
        }
        named.obj = nullptr;
    }
    void ProcessAudio(String, int, int, float, long) override {}
    void ProcessBody(BodyInfo* body) override { delete body; }
    void ProcessPlayerType(int, float, float, float, float, float, float, float, float, float,
                           float, float) override
    {
    }
    void ProcessChangePlayerType(int, int) override {}
    void PurgeObjectCache() override { _pool.purge(); }
    String teamName() override { return String("Alpha"); }
    int Parse(String msg) override
    {
        Tokenizer tok;
        tok.Input(msg);
        if (tok.Type() != Tokenizer::LPAREN)
            return 0;
        tok.Advance();
        tok.Next();
        tok.SkipString();
        tok.Next();
        return ParseCoachVisual(tok);
    }

private:
    EnvObjPool& _pool;
};

struct Seen {
    const char* team;
    int unum;
    double x, y;
    double vx = 0, vy = 0, body = 0;
};

// A global view in the server's form, the left team listed first.
std::string globalView(int time, double bx, double by, const std::vector<Seen>& players,
                       bool ball = true)
{
    std::ostringstream out;
    out << "(see_global " << time << " ((g r) 52.5 0) ((g l) -52.5 0)";
    if (ball)
        out << " ((b) " << bx << " " << by << " 0 0)";
    for (const Seen& p : players) {
        out << " ((p \"" << p.team << "\" " << p.unum << (p.unum == 1 ? " goalie" : "") << ") "
            << p.x << " " << p.y << " " << p.vx << " " << p.vy << " " << p.body << " 0)";
    }
    out << ")";
    return out.str();
}

// Team a on the left and team b on the right in the usual formation; the
// right team's back line (seen by a left coach) is 2 to 6 at depths 30, 31,
// 29, 32 and 25, with 7 a little behind at 23, 8 at 15 and the forwards at 0.
std::vector<Seen> lineup(const char* a = "Alpha", const char* b = "Beta")
{
    static const double depths[11] = {50, 30, 31, 29, 32, 25, 23, 15, 0, 0, 0};
    std::vector<Seen> players;
    for (int u = 1; u <= 11; ++u)
        players.push_back({a, u, -depths[u - 1], 3.0 * u - 18});
    for (int u = 1; u <= 11; ++u)
        players.push_back({b, u, depths[u - 1], 18 - 3.0 * u});
    return players;
}

std::vector<Seen> ownOnly()
{
    std::vector<Seen> players = lineup();
    players.resize(11);
    return players;
}

// The same with the right team's shirt 7 moved in front of 2: its back
// line is then 3 to 7.
std::vector<Seen> lineupSevenUp()
{
    std::vector<Seen> players = lineup();
    players[11 + 6].x = 33;
    players[11 + 1].x = 20;
    return players;
}

// The first global view of the recorded coach for that cycle.
std::string traceView(int time)
{
    const std::string prefix = "(see_global " + std::to_string(time) + " ";
    for (const TraceLine& line : loadTrace("coach_left.txt")) {
        if (line.direction == 'R' && line.text.compare(0, prefix.size(), prefix) == 0)
            return line.text;
    }
    ADD_FAILURE() << "no global view for cycle " << time;
    return std::string();
}

// A recorded view (four players a side) completed with shirts 5 to 11 of
// either team, so that it holds the 22 players of a real game.
std::string fullTraceView(int time)
{
    std::string text = traceView(time);
    std::ostringstream left, right;
    for (int u = 5; u <= 11; ++u) {
        left << "((p \"Alpha\" " << u << ") " << -40 + 3 * u << " " << 30 - 5 * u << " 0.12 -0.05 "
             << 10 * u << " 0) ";
        right << " ((p \"Beta\" " << u << ") " << 44 - 3 * u << " " << 5 * u - 30 << " -0.2 0.31 "
              << -12 * u << " 0)";
    }
    const size_t beta = text.find("((p \"Beta\" 1");
    text.insert(beta, left.str());
    text.insert(text.size() - 1, right.str());
    return text;
}

std::vector<int> shirtsOf(const int flags[Agent::SHIRTS])
{
    std::vector<int> shirts;
    for (int u = 0; u < Agent::SHIRTS; ++u)
        if (flags[u] != 0)
            shirts.push_back(u + 1);
    return shirts;
}

class CoachTest : public ::testing::Test {
protected:
    void see(const std::string& text)
    {
        PoolParser parser(pool);
        ASSERT_EQ(1, parser.Parse(String(text.c_str()))) << text;
    }

    // One coach cycle on the store; answers the texts it says.
    std::vector<std::string> cycle(const char* playMode, int time, char side = 'l',
                                   const char* team = "Alpha")
    {
        Agent::CoachInput in{String(playMode), side, String(team), &pool, time};
        String said[Agent::MAX_SAYS_PER_CYCLE];
        const int count = Agent::coachCycle(in, state, wm, said);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, Agent::MAX_SAYS_PER_CYCLE);
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(said[i].c_str());
        return texts;
    }

    // The field states among texts (the defender lists start with '?').
    static std::vector<std::string> fieldStates(const std::vector<std::string>& texts)
    {
        std::vector<std::string> states;
        for (const std::string& t : texts)
            if (!t.empty() && t[0] != '?')
                states.push_back(t);
        return states;
    }

    static std::vector<std::string> defenderLists(const std::vector<std::string>& texts)
    {
        std::vector<std::string> lists;
        for (const std::string& t : texts)
            if (!t.empty() && t[0] == '?')
                lists.push_back(t);
        return lists;
    }

    EnvObjPool pool;
    WorkingMemory wm;
    Agent::CoachState state;  // the coach's run, one per test
};

// --- Back line and defender set --------------------------------------------

struct BackLineCase {
    const char* name;
    std::string (*view)();
    char side;
    const char* team;
    std::vector<int> expected;
};

void PrintTo(const BackLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class BackLineTest : public CoachTest, public ::testing::WithParamInterface<BackLineCase> {};

TEST_P(BackLineTest, LeavesOutTheGoalieTheStragglersAndAllButTheFiveDeepest)
{
    const BackLineCase& c = GetParam();
    see(c.view());
    int backLine[Agent::SHIRTS];
    Agent::coachBackLine(pool, c.side, String(c.team), backLine);
    EXPECT_EQ(c.expected, shirtsOf(backLine));
}

std::vector<Seen> mirrored(std::vector<Seen> players)
{
    for (Seen& p : players) {
        p.x = -p.x;
        p.y = -p.y;
    }
    // The left team stays first in the list.
    std::vector<Seen> swapped(players.begin() + 11, players.end());
    swapped.insert(swapped.end(), players.begin(), players.begin() + 11);
    return swapped;
}

// The right team's shirts at the given depths (shirt 1 first), the left
// team complete.
std::vector<Seen> opponentsAt(const std::vector<double>& depths)
{
    std::vector<Seen> players = ownOnly();
    for (size_t i = 0; i < depths.size(); ++i)
        players.push_back({"Beta", static_cast<int>(i) + 1, depths[i], 0});
    return players;
}

std::vector<Seen> withShirts(std::vector<Seen> players, int index, int unum)
{
    players[index].unum = unum;
    return players;
}

const BackLineCase kBackLines[] = {
    // Beta 1 is deepest (50); of 3 (25), 2 (6.7) and 4 (12.3) only 3 lies
    // within 10 m of the deepest other.
    {"RecordedLeftCoach", [] { return traceView(40); }, 'l', "Alpha", {3}},
    // Seen from the right: Alpha 1 at -50 is the goalie, 2 at -33.5 leads,
    // 3 (-20) and 4 (-15) are more than 10 m behind it.
    {"RecordedRightCoach", [] { return traceView(0); }, 'r', "Beta", {2}},
    // 8 to 11 are too far out, and 7 is the sixth deepest.
    {"ElevenOpponents",
     [] { return globalView(50, 0, 0, lineup()); },
     'l',
     "Alpha",
     {2, 3, 4, 5, 6}},
    {"ElevenOpponentsForTheRightCoach",
     [] { return globalView(50, 0, 0, mirrored(lineup("Beta", "Alpha"))); },
     'r',
     "Beta",
     {2, 3, 4, 5, 6}},
    {"SevenMovedUp",
     [] { return globalView(50, 0, 0, lineupSevenUp()); },
     'l',
     "Alpha",
     {3, 4, 5, 6, 7}},
    // A shirt number outside 1 to 11 still counts among the opponents but is
    // no one's: with shirt 4 unknown, 7 is still the sixth and goes.
    {"ShirtOutsideTheTeam",
     [] { return globalView(50, 0, 0, withShirts(lineup(), 11 + 3, 12)); },
     'l',
     "Alpha",
     {2, 3, 5, 6}},
    // 10 m behind the deepest other is still in the line.
    {"ExactlyTenMetresBehind",
     [] {
         return globalView(50, 0, 0, opponentsAt({50, 30, 20, 19.9}));
     },
     'l',
     "Alpha",
     {2, 3}},
    // Six within reach, the two least deep level: the first listed goes.
    {"LevelAtTheCut",
     [] {
         return globalView(50, 0, 0, opponentsAt({50, 30, 31, 29, 32, 25, 25, 0, 0, 0, 0}));
     },
     'l',
     "Alpha",
     {2, 3, 4, 5, 7}},
    {"OnlyOwnPlayers", [] { return globalView(50, 0, 0, ownOnly()); }, 'l', "Alpha", {}},
    {"NoSide", [] { return globalView(50, 0, 0, lineup()); }, '?', "Alpha", {}},
};

std::string backLineName(const ::testing::TestParamInfo<BackLineCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Views, BackLineTest, ::testing::ValuesIn(kBackLines), backLineName);

struct DefenderCase {
    const char* name;
    std::vector<int> freq;  // shirts 1 upwards
    std::vector<int> expected;
};

void PrintTo(const DefenderCase& c, std::ostream* os)
{
    *os << c.name;
}

class DefenderSetTest : public ::testing::TestWithParam<DefenderCase> {};

TEST_P(DefenderSetTest, KeepsTheCountsAboveFourFifthsOfTheHighestAndAtMostFive)
{
    int freq[Agent::SHIRTS] = {};
    for (size_t u = 0; u < GetParam().freq.size(); ++u)
        freq[u] = GetParam().freq[u];
    int set[Agent::SHIRTS];
    Agent::coachDefenderSet(freq, set);
    EXPECT_EQ(GetParam().expected, shirtsOf(set));
}

const DefenderCase kDefenderSets[] = {
    {"SevenCutToFiveLowestCountsFirst", {100, 95, 90, 88, 86, 85, 84}, {1, 2, 3, 4, 5}},
    {"EqualCountsLowestShirtLeavesFirst", {0, 0, 50, 50, 50, 50, 50, 50, 50}, {5, 6, 7, 8, 9}},
    {"CountsOfAThousandAreNeverCut",
     {1000, 1000, 1000, 1000, 1000, 1000, 1000},
     {1, 2, 3, 4, 5, 6, 7}},
    {"ExactlyFourFifthsIsNotEnough", {100, 80, 81}, {1, 3}},
    {"NoCounts", {}, {}},
};

std::string defenderName(const ::testing::TestParamInfo<DefenderCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Counts, DefenderSetTest, ::testing::ValuesIn(kDefenderSets), defenderName);

TEST(DefenderListTest, SaysLetterAPlusTheShirtNumberBetweenQuestionMarks)
{
    int set[Agent::SHIRTS] = {0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1};
    EXPECT_STREQ("?CDFGL?", Agent::defenderList(set).c_str());
    int all[Agent::SHIRTS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_STREQ("?BCDEFGHIJKL?", Agent::defenderList(all).c_str());
}

// --- The cycle ----------------------------------------------------------------

// The opponents' back line is followed through play and said when play
// stops, only when it changed; each kick-off starts the counts afresh and
// says that moment's back line.
TEST_F(CoachTest, SaysTheDefenderListOfThePlaySinceTheKickOffWhenPlayStops)
{
    see(globalView(0, 0, 0, lineup()));
    EXPECT_TRUE(cycle("before_kick_off", 0).empty());
    EXPECT_EQ(std::vector<std::string>{"?CDEFG?"}, cycle("kick_off_l", 0));

    // 30 cycles with 2 to 6 in the line, 10 with 3 to 7: counts 30 for 2, 40
    // for 3 to 6 and 10 for 7.
    for (int t = 1; t <= 30; ++t)
        EXPECT_TRUE(cycle("play_on", t).empty()) << t;
    see(globalView(31, 0, 0, lineupSevenUp()));
    for (int t = 31; t <= 40; ++t)
        EXPECT_TRUE(cycle("play_on", t).empty()) << t;

    see(globalView(41, 0, 0, lineup()));
    std::vector<std::string> said = cycle("kick_in_l", 41);
    ASSERT_EQ(2u, said.size());
    EXPECT_EQ("?DEFG?", said[0]);
    EXPECT_EQ(128u, said[1].size());

    // Nine more cycles of 2 to 6: 2 reaches 39, just below 0.8 of 49, so the
    // set stays as it was and is not said again.
    for (int t = 42; t <= 50; ++t)
        EXPECT_TRUE(cycle("play_on", t).empty()) << t;
    EXPECT_TRUE(cycle("free_kick_l", 51).empty());

    // A goal (the set is still the same) and the kick-off after it: the
    // kick-off's back line is said and the counts start again.
    EXPECT_TRUE(defenderLists(cycle("goal_l_1", 60)).empty());
    EXPECT_EQ(std::vector<std::string>{"?CDEFG?"}, cycle("kick_off_r", 60));
    see(globalView(61, 0, 0, lineupSevenUp()));
    for (int t = 61; t <= 70; ++t)
        EXPECT_TRUE(cycle("play_on", t).empty()) << t;
    said = cycle("corner_kick_l", 71);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ("?DEFGH?", said[0]);
}

TEST_F(CoachTest, SaysNothingAtAStoppageAtCycleZeroOrWithoutOpponentsAtTheKickOff)
{
    see(globalView(0, 0, 0, lineup()));
    for (int t = 1; t <= 5; ++t)
        cycle("play_on", t);
    // The counts are there, but a stoppage at cycle 0 is not reported.
    EXPECT_TRUE(cycle("before_kick_off", 0).empty());

    see(globalView(0, 0, 0, ownOnly()));
    EXPECT_TRUE(cycle("kick_off_l", 0).empty());
}

TEST_F(CoachTest, SaysTheFieldStateOnlyWhilePlayStandsStillWithTheWholeGameInView)
{
    see(globalView(120, 0, 0, lineup()));
    for (int t = 100; t < 120; ++t)
        EXPECT_TRUE(fieldStates(cycle("play_on", t)).empty()) << t;
    EXPECT_EQ(1u, fieldStates(cycle("kick_in_l", 120)).size());

    // The next stoppage after the pause, but without the whole game.
    std::vector<Seen> players = lineup();
    players.pop_back();
    see(globalView(200, 0, 0, players));
    EXPECT_TRUE(fieldStates(cycle("kick_in_r", 200)).empty());
    // A view without the ball.
    see(globalView(201, 0, 0, lineup(), false));
    ASSERT_EQ(nullptr, pool.ball);
    ASSERT_EQ(22, pool.playerCount);
    EXPECT_TRUE(fieldStates(cycle("kick_in_r", 201)).empty());
    // Any word but "play_on" stops play, also one the referee table lacks.
    see(globalView(202, 0, 0, lineup()));
    EXPECT_EQ(1u, fieldStates(cycle("drop_ball", 202)).size());
}

TEST_F(CoachTest, PausesTenThenFiftyStoppedCyclesBetweenFieldStates)
{
    see(globalView(120, 0, 0, lineup()));
    std::vector<int> saidAt;
    for (int t = 120; t <= 400; ++t) {
        // Play runs from 140 to 199: the pause goes on, but nothing is said.
        const char* mode = t >= 140 && t < 200 ? "play_on" : "kick_in_l";
        if (!fieldStates(cycle(mode, t)).empty())
            saidAt.push_back(t);
    }
    EXPECT_EQ((std::vector<int>{120, 131, 200, 211, 262, 273, 324, 335, 386, 397}), saidAt);
}

TEST_F(CoachTest, CountsGoalsForAndAgainstOncePerRefereeWord)
{
    see(globalView(10, 0, 0, lineup()));
    cycle("goal_l_1", 10);
    EXPECT_EQ(1, wm.goalDifference);
    EXPECT_TRUE(wm.playStateChanged);
    EXPECT_EQ(23, wm.playState);
    cycle("goal_l_1", 11);
    EXPECT_EQ(1, wm.goalDifference);
    EXPECT_FALSE(wm.playStateChanged);
    cycle("kick_off_r", 12);
    cycle("goal_r_1", 13);
    EXPECT_EQ(0, wm.goalDifference);

    state = Agent::CoachState();
    cycle("goal_r_2", 14, 'r', "Beta");
    EXPECT_EQ(1, wm.goalDifference);
    cycle("goal_l_2", 15, 'r', "Beta");
    EXPECT_EQ(0, wm.goalDifference);
}

// Every said text counts; a cycle only starts below the limit of 128, so one
// that says two texts at 127 ends at 129, and after that the coach neither
// says nor follows the play any more.
TEST_F(CoachTest, FallsSilentForTheRestOfTheRunAfterItsLimitOfSays)
{
    see(globalView(1, 0, 0, lineup()));
    int total = 0;
    int t = 1;
    while (total < Agent::SAY_LIMIT - 1) {
        total += static_cast<int>(cycle("kick_in_l", t).size());
        ++t;
    }
    ASSERT_EQ(Agent::SAY_LIMIT - 1, total);
    for (int i = 0; i < 60; ++i, ++t)
        EXPECT_TRUE(cycle("play_on", t).empty());
    std::vector<std::string> said = cycle("free_kick_l", t++);
    ASSERT_EQ(2u, said.size());
    EXPECT_EQ("?CDEFG?", said[0]);
    total += 2;
    EXPECT_EQ(Agent::SAY_LIMIT + 1, total);

    const int playState = wm.playState;
    for (int i = 0; i < 200; ++i, ++t) {
        EXPECT_TRUE(cycle(i % 2 == 0 ? "corner_kick_l" : "play_on", t).empty());
        EXPECT_EQ(playState, wm.playState);
    }
    // Until the run state is forgotten.
    state = Agent::CoachState();
    EXPECT_FALSE(cycle("corner_kick_l", t).empty());
}

// --- The field state ----------------------------------------------------------

std::string repeated(char c, size_t n)
{
    return std::string(n, c);
}

TEST(EncodeCoachTest, WritesBitsMostSignificantFirstInEachCharacter)
{
    int records[Agent::FIELD_PLAYERS][Agent::RECORD_VALUES] = {};
    EXPECT_EQ(repeated('A', 128), Agent::encodeCoach(0, 0, records).c_str());

    // Ball distance 1: b0, the first character's top bit (32, 'g'). Ball
    // direction -1: sign b10 and magnitude b11, the second character's two
    // lowest bits (3, 'D').
    EXPECT_EQ("gD" + repeated('A', 126), Agent::encodeCoach(1, -1, records).c_str());

    // Record 21 starts at b733; its body of -63 sets the sign b760 and the
    // magnitude b761 to b766, and b767 stays 0: the last two characters
    // (b756-b761, b762-b767) are 000011 ('D') and 111110 ('.').
    records[21][4] = -63;
    EXPECT_EQ(repeated('A', 126) + "D.", Agent::encodeCoach(0, 0, records).c_str());

    // Record 0's vx of -5: sign b38, magnitude 101 at b39-b41 (lowest bit
    // first): b38 to b41 read 1101 in character 6 (b36-b41): 001101, 'N'.
    int one[Agent::FIELD_PLAYERS][Agent::RECORD_VALUES] = {};
    one[0][2] = -5;
    EXPECT_EQ(repeated('A', 6) + "N" + repeated('A', 121), Agent::encodeCoach(0, 0, one).c_str());
}

// A value too large for its field is sent as the field's largest magnitude:
// a speed of 0.9 arrives as 0.7, not 0.1, and a point 110 m out as 102.3 m.
TEST(EncodeCoachTest, SaturatesValuesTooLargeForTheirField)
{
    struct Case {
        const char* name;
        int record;
        int value;
        int limit;
    };
    const Case cases[] = {
        {"distance", 0, 1100, 1023}, {"direction", 1, -300, -255}, {"vx", 2, 9, 7},
        {"vy", 3, -8, -7},           {"body", 4, 64, 63},
    };
    for (const Case& c : cases) {
        int big[Agent::FIELD_PLAYERS][Agent::RECORD_VALUES] = {};
        int limit[Agent::FIELD_PLAYERS][Agent::RECORD_VALUES] = {};
        big[5][c.record] = c.value;
        limit[5][c.record] = c.limit;
        EXPECT_STREQ(Agent::encodeCoach(0, 0, limit).c_str(), Agent::encodeCoach(0, 0, big).c_str())
            << c.name;
    }
    int none[Agent::FIELD_PLAYERS][Agent::RECORD_VALUES] = {};
    EXPECT_STREQ(Agent::encodeCoach(1023, 255, none).c_str(),
                 Agent::encodeCoach(5000, 400, none).c_str());

    int fast[Agent::FIELD_PLAYERS][Agent::RECORD_VALUES] = {};
    fast[3][0] = 1100;
    fast[3][2] = 9;
    fast[3][3] = -12;
    CoachFieldState state;
    ASSERT_TRUE(decodeCoachFieldState(Agent::encodeCoach(0, 0, fast).c_str(), state));
    EXPECT_DOUBLE_EQ(102.3, state.players[3].dist);
    EXPECT_DOUBLE_EQ(0.7, state.players[3].vx);
    EXPECT_DOUBLE_EQ(-0.7, state.players[3].vy);
}

// What a coach on either side says about a recorded free kick, read back by
// the players' rule: every record in the coach's own frame, own players
// first, each value within its rounding.
class FieldStateRoundTripTest : public CoachTest, public ::testing::WithParamInterface<char> {};

TEST_P(FieldStateRoundTripTest, ReadsBackEveryPlayerInTheCoachsOwnFrame)
{
    const char side = GetParam();
    const char* team = side == 'l' ? "Alpha" : "Beta";
    const double s = side == 'l' ? 1 : -1;
    see(fullTraceView(40));
    ASSERT_EQ(22, pool.playerCount);

    std::vector<std::string> said = fieldStates(cycle("free_kick_l", 40, side, team));
    ASSERT_EQ(1u, said.size());
    CoachFieldState state;
    ASSERT_TRUE(decodeCoachFieldState(said[0], state));

    auto distance = [](double x, double y) { return std::hypot(x, y); };
    auto direction = [](double x, double y) { return std::atan2(y, x) * 180 / M_PI; };
    const Ball& ball = *pool.ball;
    EXPECT_NEAR(distance(s * ball.dist, s * ball.dir), state.ballDist, 0.05);
    EXPECT_NEAR(direction(s * ball.dist, s * ball.dir), state.ballDir, 0.5);

    for (int r = 0; r < 22; ++r) {
        const bool own = r < 11;
        const int number = own ? r + 1 : r - 10;
        const Player* p = nullptr;
        for (int i = 0; i < pool.playerCount; ++i) {
            const Player* q = pool.getPlayer(i);
            if (q->unum == number && (q->team == String(team)) == own)
                p = q;
        }
        ASSERT_NE(nullptr, p) << r;
        const CoachFieldState::Record& got = state.players[r];
        const double x = s * p->dist, y = s * p->dir;
        EXPECT_NEAR(distance(x, y), got.dist, 0.05) << r;
        EXPECT_NEAR(direction(x, y), got.dir, 0.5) << r;
        EXPECT_NEAR(s * p->distChg, got.vx, 0.05) << r;
        EXPECT_NEAR(s * p->dirChg, got.vy, 0.05) << r;
        const double body = std::remainder(p->bodyDir - (side == 'l' ? 0 : 180), 360);
        EXPECT_NEAR(body, got.body, 1.5) << r;
    }
    // The last bit is 0.
    EXPECT_EQ(0, coachBits(said[0]).back());
}

INSTANTIATE_TEST_SUITE_P(Sides, FieldStateRoundTripTest, ::testing::Values('l', 'r'),
                         [](const ::testing::TestParamInfo<char>& info) {
                             return std::string(info.param == 'l' ? "Left" : "Right");
                         });

// A right-side coach turns the field round: an own player at (10, 5) with
// velocity (0.3, 0) and body 180 is sent at (-10, -5), moving (-0.3, 0),
// facing 0. A ball at (60, -100) is too far for its field and a player
// running at 0.9 too fast for his: both are sent at their fields' limits.
TEST_F(CoachTest, MirrorsARightSideViewAndSaturatesWhatDoesNotFit)
{
    std::vector<Seen> players = lineup("Alpha", "Beta");
    players[11 + 3] = {"Beta", 4, 10, 5, 0.3, 0, 180};
    players[11 + 4] = {"Beta", 5, -20, 0, -0.9, 0.94, -90};
    see(globalView(300, 60, -100, players));

    std::vector<std::string> said = fieldStates(cycle("goal_kick_r", 300, 'r', "Beta"));
    ASSERT_EQ(1u, said.size());
    CoachFieldState state;
    ASSERT_TRUE(decodeCoachFieldState(said[0], state));

    EXPECT_DOUBLE_EQ(102.3, state.ballDist);  // 116.6 m out
    EXPECT_DOUBLE_EQ(121, state.ballDir);     // (-60, 100)

    const CoachFieldState::Record& four = state.players[3];
    EXPECT_DOUBLE_EQ(11.2, four.dist);
    EXPECT_DOUBLE_EQ(-153, four.dir);
    EXPECT_DOUBLE_EQ(-0.3, four.vx);
    EXPECT_DOUBLE_EQ(0, four.vy);
    EXPECT_DOUBLE_EQ(0, four.body);

    const CoachFieldState::Record& five = state.players[4];
    EXPECT_DOUBLE_EQ(20, five.dist);
    EXPECT_DOUBLE_EQ(0, five.dir);
    EXPECT_DOUBLE_EQ(0.7, five.vx);   // 9 saturated, not 9 & 7 = 1
    EXPECT_DOUBLE_EQ(-0.7, five.vy);  // -9 likewise
    EXPECT_DOUBLE_EQ(90, five.body);  // -90 turned by 180

    // The left team's goalie at (-50, -15) is the right coach's opponent 1
    // at (50, 15).
    EXPECT_DOUBLE_EQ(52.2, state.players[11].dist);
    EXPECT_DOUBLE_EQ(17, state.players[11].dir);
}

// The text of the recorded free kick for a left coach, kept so that a change
// of the layout shows up even where encoder and reader would agree.
TEST_F(CoachTest, SaysTheRecordedFreeKickAsBefore)
{
    see(fullTraceView(40));
    std::vector<std::string> said = fieldStates(cycle("free_kick_l", 40));
    ASSERT_EQ(1u, said.size());
    EXPECT_EQ(
        "ujAF8LQDApCAQMEeXEM7UEvsyb-iVTER2C1MFEZpUx1ekpTGzGcFMPA5rkxCQVWTFJfAAAL4RQByR4VoABC2"
        "BwAqslUKaUQQApo2uDCmnA42KaDjiUppJeOymixEQqaa",
        said[0]);
}

// Cycle times at the top of int, then time stamps well past 2^31 that the
// parser holds at the top: the pause after a field state stops at the top
// instead of wrapping round to a time long past.
TEST_F(CoachTest, PausesAtTheTopOfTheClockInsteadOfSayingEveryView)
{
    see(globalView(0, 0, 0, lineup()));
    std::vector<int> saidAt;
    for (int t = INT_MAX - 12; t < INT_MAX; ++t) {
        if (!fieldStates(cycle("kick_in_l", t)).empty())
            saidAt.push_back(t);
    }
    const std::string view = globalView(0, 0, 0, lineup());
    const std::string head = "(see_global 0 ";
    for (const char* beyond : {"3000000000", "4294967296", "99999999999"}) {
        see(std::string("(see_global ") + beyond + " " + view.substr(head.size()));
        ASSERT_EQ(INT_MAX, pool.timeStamp) << beyond;
        if (!fieldStates(cycle("kick_in_l", pool.timeStamp)).empty())
            saidAt.push_back(pool.timeStamp);
    }
    EXPECT_EQ((std::vector<int>{INT_MAX - 12, INT_MAX - 1}), saidAt);
}

}  // namespace
