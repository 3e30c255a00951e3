// The messages between team-mates and from the own coach as the domain layer
// builds, says and reads them: ball and player messages, coordination
// messages, the coach's defender list and field state, and the referee words
// that take the ball out of the world model. No heard text may upset the
// agent or make it index outside a table.
#include "domainagent.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "domain_model_fixture.h"
#include "tvkconfig.h"

namespace {

// Packs ball and player messages with the static encoders, reads them back through ShortMessage
// and MessageReader, and checks each decoded field, with U as the value the reader gives for a
// field sent in its unknown code. Fixture tests built on DomainModelTest place the agent, balls
// and opponents and set world-model fields. They then check what the agent says, what oodl_player
// reports, and how team-mate frames, coordination and stamina messages, coach defender lists and
// field states, and referee words change the model. Across these tests the agent is own number 2.
// Ball ages against the model time decide whether heard or coach-reported news replaces a held
// ball.
const double U = 10000.0;
// Codes decode to tenths, three-degree steps or fractions of 180 degrees, so this tolerance only
// absorbs floating rounding.
const double EPS = 1e-6;
const double PI = 3.141592653589793;
// Shorthands for the side passed to the fixture's player helpers and lookups.
const auto OWN = MEdomPlayer::OWN;
const auto ENEMY = MEdomPlayer::ENEMY;

// True only if every character appears in codingTable; the explicit NUL test is needed because
// strchr called with '\0' finds the table's own terminator and would let it pass.
bool inAlphabet(const std::string& text)
{
    for (char c : text)
        if (c == '\0' || std::strchr(codingTable, c) == nullptr)
            return false;
    return true;
}

// A failed read is recorded as a failure, but the message is still returned so the checks after it
// still run.
ShortMessage frameOf(const String& text)
{
    ShortMessage m;
    EXPECT_TRUE(m.read(text));
    return m;
}

// Builds the say command the agent is expected to emit, for comparison with the fixture's says().
std::string say(const String& text)
{
    return std::string("(say ") + text.c_str() + ")";
}

// Expected decoded player part: mate is the team bit, number the shirt number, and the rest the
// decoded distance, direction, velocity and body, with U where a field is unknown.
struct Part {
    bool mate;
    int number;
    double dist, dir, vx, vy, body;
};

// withIdentity false skips team and number, for a player message's speaker, whose part has only
// position and motion fields.
void expectPart(const Part& want, const HeardPlayer& got, bool withIdentity = true)
{
    if (withIdentity) {
        EXPECT_EQ(want.mate, got.mate);
        EXPECT_EQ(want.number, got.number);
    }
    EXPECT_NEAR(want.dist, got.dist, EPS);
    EXPECT_NEAR(want.dir, got.dir, EPS);
    EXPECT_NEAR(want.vx, got.vx, EPS);
    EXPECT_NEAR(want.vy, got.vy, EPS);
    EXPECT_NEAR(want.body, got.body, EPS);
}

// ------------------------------------------------------------ round trips

struct BallCase {
    const char* name;
    int in[11];  // ball vx, vy, dist, dir; team, number, dist, dir, vx, vy, body
    // Expected ball in decoded units: speed in metres per cycle from tenths, distance in metres
    // from tenths, direction in degrees at three per step (code 60 reads as 180).
    double vx, vy, dist, dir;
    Part player;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const BallCase& c, std::ostream* os)
{
    *os << c.name;
}

class BallRoundTrip : public ::testing::TestWithParam<BallCase> {};

TEST_P(BallRoundTrip, ReadsBackWhatWasPacked)
{
    const BallCase& c = GetParam();
    const int* v = c.in;
    const String text =
        DomainAgent::encodeBall(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
    // ASSERT rather than EXPECT: with the wrong length the reading below would check nothing
    // useful.
    ASSERT_EQ(10u, std::strlen(text.c_str()));
    EXPECT_TRUE(inAlphabet(text.c_str()));
    const ShortMessage m = frameOf(text);
    // Bit 0 set marks a ball message; PlayerRoundTrip checks that player messages leave it clear.
    EXPECT_TRUE(m.bit(0));
    EXPECT_FALSE(m.isStaminaReport() || m.isCoordMessage());

    const HeardBall b = MessageReader::ball(m);
    EXPECT_NEAR(c.vx, b.vx, EPS);
    EXPECT_NEAR(c.vy, b.vy, EPS);
    EXPECT_NEAR(c.dist, b.dist, EPS);
    EXPECT_NEAR(c.dir, b.dir, EPS);
    expectPart(c.player, b.player);
}

// In FieldLimits the player's direction -62 reads as -186 degrees, velocity 6 as 0.6 and body -7
// as -180, so the ball message steps the body by 180/7, which UnknownNumber confirms with code 1.
// UnknownCodes shows distance and direction 63 and velocity ±7 reading as U and body 7 as 180. In
// BeyondFields ball speed 40 clamps to 31 tenths and direction -70 to -63, that is -189 degrees,
// while the player's direction 70 reaches 63 and so reads as unknown.
INSTANTIATE_TEST_SUITE_P(
    Codes, BallRoundTrip,
    ::testing::Values(BallCase{"Example",
                               {5, -3, 100, 0, 1, 2, 6, 0, 0, 0, 0},
                               0.5,
                               -0.3,
                               10,
                               0,
                               {true, 2, 6, 0, 0, 0, 0}},
                      BallCase{"FieldLimits",
                               {27, -27, 1023, 60, 0, 11, 62, -62, 6, -6, -7},
                               2.7,
                               -2.7,
                               102.3,
                               180,
                               {false, 11, 62, -186, 0.6, -0.6, -180}},
                      BallCase{"UnknownCodes",
                               {0, 0, 0, 0, 0, 15, 63, 63, 7, -7, 7},
                               0,
                               0,
                               0,
                               0,
                               {false, 15, U, U, U, U, 180}},
                      BallCase{"UnknownNumber",
                               {1, 1, 1, 1, 1, 0, 10, -20, 1, 1, 1},
                               0.1,
                               0.1,
                               0.1,
                               3,
                               {true, 0, 10, -60, 0.1, 0.1, 180.0 / 7}},
                      // Beyond a field the frame saturates; the number and the distance go
                      // as magnitudes.
                      BallCase{"BeyondFields",
                               {40, -40, 5000, -70, 1, -3, -9, 70, 9, -9, 9},
                               3.1,
                               -3.1,
                               102.3,
                               -189,
                               {true, 3, 9, U, U, U, 180}},
                      BallCase{"ExtremeInts",
                               {INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MIN,
                                INT_MIN, INT_MAX, INT_MIN, INT_MAX},
                               3.1,
                               -3.1,
                               0,
                               189,
                               {false, 15, U, U, U, U, 180}}),
    [](const ::testing::TestParamInfo<BallCase>& info) { return std::string(info.param.name); });

// Packed arguments and expected parts of a player message; the speaker part has no team or number.
struct PlayerCase {
    const char* name;
    int in[12];  // speaker dist, dir, vx, vy, body; team, number, dist, dir, vx, vy, body
    Part speaker;
    Part second;
};

void PrintTo(const PlayerCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerRoundTrip : public ::testing::TestWithParam<PlayerCase> {};

TEST_P(PlayerRoundTrip, ReadsBackWhatWasPacked)
{
    const PlayerCase& c = GetParam();
    const int* v = c.in;
    const String text = DomainAgent::encodePlayer(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                                                  v[8], v[9], v[10], v[11]);
    ASSERT_EQ(10u, std::strlen(text.c_str()));
    EXPECT_TRUE(inAlphabet(text.c_str()));
    const ShortMessage m = frameOf(text);
    // Bit 0 clear marks a player message.
    EXPECT_FALSE(m.bit(0));

    const HeardPlayers p = MessageReader::players(m);
    expectPart(c.speaker, p.speaker, false);
    expectPart(c.second, p.second);
}

// In Typical the speaker's body code 10 reads as 10 × 180/31 degrees and the second part's -31 as
// -180, so player messages step the body by 180/31, while directions still step by 3 degrees (-15
// to -45, 4 to 12). Distance 63, direction ±63 and velocity ±7 read as unknown, and a second
// number 20 saturates to 15.
INSTANTIATE_TEST_SUITE_P(
    Codes, PlayerRoundTrip,
    ::testing::Values(PlayerCase{"Typical",
                                 {30, -15, 3, -2, 10, 0, 7, 25, 4, -1, 2, -31},
                                 {false, 0, 30, -45, 0.3, -0.2, 10 * 180.0 / 31},
                                 {false, 7, 25, 12, -0.1, 0.2, -180}},
                      PlayerCase{"NoneReported",
                                 {62, 62, 6, 6, 31, 1, 15, 63, 63, 7, 7, 31},
                                 {false, 0, 62, 186, 0.6, 0.6, 180},
                                 {true, 15, U, U, U, U, 180}},
                      PlayerCase{"UnknownSpeaker",
                                 {63, -63, -7, 7, -31, 0, 0, 0, 0, 0, 0, 0},
                                 {false, 0, U, U, U, U, -180},
                                 {false, 0, 0, 0, 0, 0, 0}},
                      // Unsigned fields go as given: a negative value packs as 0, a large
                      // one saturates.
                      PlayerCase{"AsGiven",
                                 {-5, 0, 0, 0, 0, 3, 20, 70, 0, 0, 0, 0},
                                 {false, 0, 0, 0, 0, 0, 0},
                                 {true, 15, U, 0, 0, 0, 0}},
                      PlayerCase{"ExtremeInts",
                                 {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX,
                                  INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
                                 {false, 0, U, U, U, U, 180},
                                 {false, 15, 0, U, U, U, -180}}),
    [](const ::testing::TestParamInfo<PlayerCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- saying

class SayBall : public DomainModelTest {};

TEST_F(SayBall, SaysTheBallFourMetresAwayWithTheSpeakerAsItsPlayer)
{
    // The agent stands 6 m along x facing +x; distances in the message are from the field centre,
    // so the ball at x 10 goes out as 100 tenths and the speaker as 6 m.
    pose(6, 0, 0);
    ball(10, 0, 0.5, -0.3);
    EXPECT_TRUE(agent.sayShortBall());
    // vx10 5, vy10 -3, d10 100, a3 0; the speaker: team-mate 2 at 6 m, 0
    // degrees, standing, facing +x.
    EXPECT_EQ(
        std::vector<std::string>{say(DomainAgent::encodeBall(5, -3, 100, 0, 1, 2, 6, 0, 0, 0, 0))},
        says());
}

// Distances 3.0 and 5.1 from the agent both fall outside the ring, while the 4 m of the test above
// falls inside; with no ball at all, sayShortBall returns false.
TEST_F(SayBall, OnlyABallInTheRingIsSaid)
{
    pose(6, 0, 0);
    for (double d : {2.9, 3.0, 5.1, 40.0}) {
        // Cleared each round so that only the newly placed ball is in the model.
        model.balls.clear();
        ball(6 + d, 0, 0.5, -0.3);
        EXPECT_FALSE(agent.sayShortBall()) << d;
    }
    model.balls.clear();
    EXPECT_FALSE(agent.sayShortBall()) << "no ball";
    EXPECT_TRUE(says().empty());
}

// sayShortBall returns true in every case, yet nothing is said. 2.8 is 28 tenths and -2.76 rounds
// to -28, both past the ±27 of the FieldLimits row; in the last case the ball lies 4 m ahead,
// inside the ring, and is still not said.
TEST_F(SayBall, ABallTheMessageCannotCarryIsHandledUnsaid)
{
    struct Case {
        const char* name;
        double selfX, ballX, vx, vy;
    };
    const Case cases[] = {
        {"TooFast", 6, 10, 2.8, 0},
        {"TooFastBackwards", 6, 10, 0, -2.76},
        {"UnknownVelocity", 6, 10, U, 0},
        {"TooFarFromTheCentre", 60, 64, 0, 0},
    };
    for (const Case& c : cases) {
        model.balls.clear();
        pose(c.selfX, 0, 0);
        ball(c.ballX, 0, c.vx, c.vy);
        EXPECT_TRUE(agent.sayShortBall()) << c.name;
    }
    EXPECT_TRUE(says().empty());
}

TEST_F(SayBall, TheOpponentOnTheOffsideLineTakesThePlayerPart)
{
    pose(6, 0, 0);
    ball(10, 0, 0.5, -0.3);
    // Opponent 8 at x 30 and opponent 4 at x 25 both stand beyond this line; the nearer one, 4,
    // fills the player part with team bit 0.
    wm.offsideLine = 10;
    player(ENEMY, 8, 30, 5);
    player(ENEMY, 4, 25, -5);
    // lastPlayer() is the opponent just added, so this velocity and body belong to number 4 and go
    // out as velocity codes 2 and 1.
    lastPlayer().velocity = evector(0.2, 0.1);
    lastPlayer().body = eangle(90.0);
    EXPECT_TRUE(agent.sayShortBall());
    // |(25, -5)| = 25.5, its direction -11.3 degrees / 3 = -3.8, body 90 x 7 /
    // 180 = 3.5 to even.
    EXPECT_EQ(std::vector<std::string>{say(
                  DomainAgent::encodeBall(5, -3, 100, 0, 0, 4, 25, -4, 2, 1, 4))},
              says());
}

TEST_F(SayBall, APlayerMessageWhenTheBallIsFarAndNoTeamMateNearIt)
{
    // The ball is 34 m from the agent, so a player message goes out carrying the agent's own 6 m,
    // 0 degrees, still and facing +x, and the no-player second part: team 1, number 15 and the
    // unknown codes.
    pose(6, 0, 0);
    ball(40, 0);
    agent.sayShortBallPlayers();
    EXPECT_EQ(std::vector<std::string>{say(
                  DomainAgent::encodePlayer(6, 0, 0, 0, 0, 1, 15, 63, 63, 7, 7, 31))},
              says());

    // Team-mate 7 at (42, 3) stands near the ball, so the second call adds nothing to says().
    player(OWN, 7, 42, 3);
    agent.sayShortBallPlayers();
    EXPECT_TRUE(says().empty()) << "a team-mate is at the ball";
}

TEST_F(SayBall, AnUnknownOwnStateGoesOutAsTheUnknownCodes)
{
    // Default-constructed position, body and velocity count as unknown and are packed as codes 63,
    // 63, 7, 7 and 31.
    model.selfPos = evector();
    model.selfBody = eangle();
    model.selfVel = evector();
    ball(40, 0);
    agent.sayShortBallPlayers();
    EXPECT_EQ(std::vector<std::string>{say(
                  DomainAgent::encodePlayer(63, 63, 7, 7, 31, 1, 15, 63, 63, 7, 7, 31))},
              says());
}

// One oodl_player scenario: the offside line, the number put in the agent's first defender slot,
// up to three opponents, and the number expected back.
struct OodlCase {
    const char* name;
    double line;
    int defender;  // -1: none named
    // An opponent to place: shirt number, position, and the age it is given in the model.
    struct At {
        int num;
        double x, y;
        int age;
    } opponents[3];
    int count;
    int number;  // 15: nothing reported
};

class OffsidePlayer : public DomainModelTest, public ::testing::WithParamInterface<OodlCase> {};

TEST_P(OffsidePlayer, ReportsTheOpponentThatMakesTheLine)
{
    const OodlCase& c = GetParam();
    pose(0, 0, 0);
    wm.offsideLine = c.line;
    agent.defenders[0] = c.defender;
    for (int i = 0; i < c.count; i++)
        player(ENEMY, c.opponents[i].num, c.opponents[i].x, c.opponents[i].y, c.opponents[i].age);
    // Every output starts at 0, so a field that oodl_player leaves unset shows as 0.
    int number = 0, dist = 0, dir = 0, vx = 0, vy = 0, body = 0;
    agent.oodl_player(number, dist, dir, vx, vy, body, 31);
    EXPECT_EQ(c.number, number);
    // 15 means no opponent was chosen; all the other outputs must then be the unknown codes of a
    // player part.
    if (c.number == 15) {
        EXPECT_EQ(63, dist);
        EXPECT_EQ(63, dir);
        EXPECT_EQ(7, vx);
        EXPECT_EQ(7, vy);
        EXPECT_EQ(31, body);
    } else {
        // Velocity and body of the model players are unknown.
        EXPECT_LT(dist, 63);
        EXPECT_EQ(7, vx);
        EXPECT_EQ(7, vy);
        EXPECT_EQ(31, body);
    }
}

// A single fresh opponent beyond the line gives 15, and so does adding one of age 1, so only age-0
// opponents count. Of two fresh ones, opponent 4 at x 25, nearer the line of 10 than 8 at x 30, is
// reported. Named defender 6 at x 12 is reported when one opponent is beyond, but gives way to 4
// when two are. A number 42 goes out as 0, and with the line at -5 nothing is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffsidePlayer,
    ::testing::Values(
        OodlCase{"NoOpponent", 10, -1, {}, 0, 15},
        OodlCase{"OneBeyond", 10, -1, {{8, 30, 5, 0}}, 1, 15},
        OodlCase{"OneSeenEarlier", 10, -1, {{8, 30, 5, 0}, {4, 25, -5, 1}}, 2, 15},
        OodlCase{"TwoBeyond", 10, -1, {{8, 30, 5, 0}, {4, 25, -5, 0}}, 2, 4},
        OodlCase{"LineNotAhead", -5, -1, {{8, -2, 5, 0}, {4, -3, -5, 0}}, 2, 15},
        OodlCase{"NamedDefender", 10, 6, {{6, 12, 3, 0}, {8, 30, 5, 0}}, 2, 6},
        OodlCase{
            "NamedDefenderBehindTwo", 10, 6, {{6, 12, 3, 0}, {8, 30, 5, 0}, {4, 25, -5, 0}}, 3, 4},
        OodlCase{"GarbledNumber", 10, -1, {{8, 30, 5, 0}, {42, 25, -5, 0}}, 2, 0}),
    [](const ::testing::TestParamInfo<OodlCase>& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- hearing

class HearMates : public DomainModelTest {};

TEST_F(HearMates, ABallMessageWithoutAPlayerRevisesOnlyTheBall)
{
    // Number 15 in the player part names no one, so only the ball changes: 100 tenths at direction
    // 0 gives (10, 0), with velocity (0.5, -0.3).
    hearMate(DomainAgent::encodeBall(5, -3, 100, 0, 0, 15, 20, 10, 0, 0, 0).c_str(), 4);
    ASSERT_EQ(1u, model.balls.size());
    EXPECT_NEAR(10, model.balls[0].absPos.x(), EPS);
    EXPECT_NEAR(0, model.balls[0].absPos.y(), EPS);
    EXPECT_NEAR(0.5, model.balls[0].velocity.x(), EPS);
    EXPECT_NEAR(-0.3, model.balls[0].velocity.y(), EPS);
    EXPECT_TRUE(model.players.empty());
}

TEST_F(HearMates, ABallMessageRevisesItsPlayerAndAnOpponentMovesTheLine)
{
    wm.offsideLine = 10;
    player(ENEMY, 9, 30, 0);
    // Opponent 5 is heard at 25 m, direction 0, in front of opponent 9 at x 30, and the line moves
    // from 10 to the heard x of 25.
    hearMate(DomainAgent::encodeBall(5, -3, 100, 0, 0, 5, 25, 0, 0, 0, 0).c_str(), 4);
    const MEdomPlayer* heard = find(ENEMY, 5);
    ASSERT_NE(nullptr, heard);
    EXPECT_NEAR(25, heard->absPos.x(), EPS);
    EXPECT_NEAR(25, wm.offsideLine, EPS);

    // Direction code 30 is 90 degrees, so team-mate 7 at 20 m lands at (0, 20).
    hearMate(DomainAgent::encodeBall(5, -3, 100, 0, 1, 7, 20, 30, 0, 0, 0).c_str(), 7);
    const MEdomPlayer* mate = find(OWN, 7);
    ASSERT_NE(nullptr, mate);
    EXPECT_NEAR(20 * std::cos(PI / 2), mate->absPos.x(), 1e-6);
    EXPECT_NEAR(20, mate->absPos.y(), 1e-6);
}

TEST_F(HearMates, APlayerMessageRevisesTheSpeakerAndItsSecondPlayer)
{
    wm.offsideLine = 10;
    player(ENEMY, 9, 33, 0);
    // The speaker becomes own number 4, the number given to hearMate, because the player message
    // has no field for the speaker's number.
    hearMate(DomainAgent::encodePlayer(20, 0, 1, -1, 0, 0, 8, 30, 0, 0, 0, 0).c_str(), 4);
    const MEdomPlayer* speaker = find(OWN, 4);
    ASSERT_NE(nullptr, speaker);
    // At 20 m, 0 degrees, moving (0.1, -0.1) for the one cycle the report
    // is brought forward.
    EXPECT_NEAR(20.1, speaker->absPos.x(), EPS);
    EXPECT_NEAR(-0.1, speaker->absPos.y(), EPS);
    // Opponent 8 lands at x 30, in front of opponent 9 at 33, and sets the line to 30.
    ASSERT_NE(nullptr, find(ENEMY, 8));
    EXPECT_NEAR(30, wm.offsideLine, EPS);

    // A team-mate in the second part, but never the agent itself.
    hearMate(DomainAgent::encodePlayer(20, 0, 0, 0, 0, 1, 6, 10, 20, 0, 0, 0).c_str(), 4);
    EXPECT_EQ(1, count(OWN, 6));
    // Number 2 is the agent itself, so a second part naming it adds no one.
    hearMate(DomainAgent::encodePlayer(20, 0, 0, 0, 0, 1, 2, 10, 20, 0, 0, 0).c_str(), 4);
    EXPECT_EQ(0, count(OWN, 2));
}

TEST_F(HearMates, NumbersOutsideTheTeamNameNoOne)
{
    // Speakers no team-mate can be, and second players numbered 12 to 15.
    for (long speaker : {0L, 12L, 15L, -1L, 100000L, LONG_MIN, LONG_MAX})
        hearMate(DomainAgent::encodePlayer(20, 0, 0, 0, 0, 0, 15, 30, 0, 0, 0, 0).c_str(), speaker);
    // With team bit 0, numbers 12 to 15 in the second part add no one, whether they come in a
    // player message or a ball message.
    for (int number : {12, 13, 14, 15}) {
        hearMate(DomainAgent::encodePlayer(20, 0, 0, 0, 0, 0, number, 30, 0, 0, 0, 0).c_str(), 0);
        hearMate(DomainAgent::encodeBall(5, -3, 100, 0, 0, number, 30, 0, 0, 0, 0).c_str(), 3);
    }
    EXPECT_TRUE(model.players.empty());
}

TEST_F(HearMates, ACoordinationMessageReachesOnlyItsReceiver)
{
    // Marker values that show whether any coordination field gets written.
    wm.coordReceiveX = 1;
    wm.coordReceiveY = 2;
    wm.coordX = 3;
    wm.coordY = 4;
    wm.coordTime = 5;
    // Receivers 3, 0 and 15 are not the agent, so none of these may touch the coordination fields
    // or add a ball or player.
    for (int receiver : {3, 0, 15})
        hearMate(HystereticAgent::encodeCoord(receiver, 1234, -567, 89, -10).c_str(), 4, 33);
    EXPECT_EQ(1, wm.coordReceiveX);
    EXPECT_EQ(2, wm.coordReceiveY);
    EXPECT_EQ(3, wm.coordX);
    EXPECT_EQ(4, wm.coordY);
    EXPECT_EQ(5, wm.coordTime);
    EXPECT_TRUE(model.balls.empty());
    EXPECT_TRUE(model.players.empty());

    // Addressed to 2: the receive point is read in hundredths (1234 to 12.34), the coordination
    // point in tenths (89 to 8.9, -10 to -1.0), and coordTime takes the hear time 33.
    hearMate(HystereticAgent::encodeCoord(2, 1234, -567, 89, -10).c_str(), 4, 33);
    EXPECT_FLOAT_EQ(12.34f, wm.coordReceiveX);
    EXPECT_FLOAT_EQ(-5.67f, wm.coordReceiveY);
    EXPECT_FLOAT_EQ(8.9f, wm.coordX);
    EXPECT_FLOAT_EQ(-1.0f, wm.coordY);
    EXPECT_EQ(33, wm.coordTime);
}

TEST_F(HearMates, AStaminaReportChangesNothing)
{
    // A stamina report is its own kind of frame and must not be read as ball or player news.
    hearMate(HystereticAgent::encodeStamina(4000).c_str(), 4);
    EXPECT_TRUE(model.balls.empty());
    EXPECT_TRUE(model.players.empty());
}

// Whole hears through the parser: none may stop the agent, and the model
// keeps within its limits.
TEST_F(HearMates, MalformedHearsAreSurvived)
{
    // Frames of wrong lengths, characters outside the alphabet, bytes above 127, speaker numbers
    // outside the team, extreme hear times, and coach freeform texts with and without the ? marks
    // of a defender list.
    const char* hears[] = {
        "(hear 10 30 our 3 \"\")",
        "(hear 10 30 our 3 \"A\")",
        "(hear 10 30 our 3 \"ABCDEFGHI\")",
        "(hear 10 30 our 3 \"##########\")",
        "(hear 10 30 our 3 \"..........\")",
        "(hear 10 30 our 3 \"----------\")",
        "(hear 10 30 our 3 \"9999999999\")",
        "(hear 10 30 our 3 \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\")",
        "(hear 10 30 our 0 \"AAAAAAAAAA\")",
        "(hear 10 30 our 12 \"AAAAAAAAAA\")",
        "(hear 10 30 our 15 \"AAAAAAAAAA\")",
        "(hear 10 30 our 99999999999 \"AAAAAAAAAA\")",
        "(hear 10 30 our -7 \"AAAAAAAAAA\")",
        "(hear -2147483648 30 our 3 \"z9999.....\")",
        "(hear 2147483647 30 our 3 \"z9999.....\")",
        "(hear 10 30 our 3 \"\xff\xfe\x80\x81\x82\x83\x84\x85\x86\x87\")",
        "(hear 40 online_coach_left (freeform \"\"))",
        "(hear 40 online_coach_left (freeform \"?\"))",
        "(hear 40 online_coach_left (freeform \"??\"))",
        "(hear 40 online_coach_left (freeform \"?zzzzzzzzzzzz\"))",
        "(hear 40 online_coach_left (freeform \"?\xff\x80@A[?\"))",
        "(hear 40 online_coach_left (freeform \"ABCDEFGHIJ\"))",
        "(hear 40 online_coach_left (freeform \"Press high.\"))",
    };
    for (const char* text : hears)
        agent.Parse(text);
    // Garbage-only field states of every length.
    for (std::size_t length : {127u, 128u, 129u, 500u}) {
        // 127 is the prefix length AShortFieldStateIsNotRead shows goes unread; the longer lengths
        // carry garbage past that bound.
        agent.ProcessCoachMessage(String(std::string(length, '-').c_str()));
        agent.ProcessCoachMessage(String(std::string(length, '#').c_str()));
    }
    // 21 is every player except the agent; at most one ball may be held.
    EXPECT_LE(model.players.size(), 21u);
    EXPECT_LE(model.balls.size(), 1u);
    // Whatever the coach text said, each defender slot may hold only -1 or a shirt number from 1
    // to 11.
    for (int d : agent.defenders)
        EXPECT_TRUE(d == -1 || (d >= 1 && d <= 11)) << d;

    // Still listening.
    model.balls.clear();
    // The balls were cleared first, so a count of one afterwards shows that this valid ball
    // message was read after all the garbage.
    const std::string news = DomainAgent::encodeBall(5, -3, 100, 0, 0, 15, 0, 0, 0, 0, 0).c_str();
    agent.Parse(String(("(hear 50 30 our 3 \"" + news + "\")").c_str()));
    EXPECT_EQ(1u, model.balls.size());
}

// ---------------------------------------------------------- the own coach

struct DefenderCase {
    const char* name;
    const char* text;
    // Expected slots after the message; 9 marks a slot the message did not reach.
    int slots[5];
};

void PrintTo(const DefenderCase& c, std::ostream* os)
{
    *os << c.name;
}

class DefenderList : public DomainModelTest, public ::testing::WithParamInterface<DefenderCase> {};

TEST_P(DefenderList, FillsTheSlotsItsLettersReach)
{
    const DefenderCase& c = GetParam();
    // Each slot starts at 9, so a slot the text does not reach keeps that value.
    for (int& d : agent.defenders)
        d = 9;
    agent.ProcessCoachMessage(String(c.text));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(c.slots[i], agent.defenders[i]) << "slot " << i;
}

INSTANTIATE_TEST_SUITE_P(Texts, DefenderList,
                         ::testing::Values(DefenderCase{"TwoLetters", "?BC?", {1, 2, 9, 9, 9}},
                                           DefenderCase{"Eleven", "?L?", {11, 9, 9, 9, 9}},
                                           DefenderCase{"AtMostFive", "?BCDEFGH?", {1, 2, 3, 4, 5}},
                                           DefenderCase{"NoClosingMark", "?DE", {3, 4, 9, 9, 9}},
                                           DefenderCase{"Empty", "??", {9, 9, 9, 9, 9}},
                                           DefenderCase{
                                               "NoShirtNumber", "?A@MzB?", {-1, -1, -1, -1, 1}},
                                           DefenderCase{"NoText", "", {9, 9, 9, 9, 9}}),
                         [](const ::testing::TestParamInfo<DefenderCase>& info) {
                             return std::string(info.param.name);
                         });

class CoachField : public DomainModelTest {};

TEST_F(CoachField, TheFieldStateReplacesThePlayersAndRevisesTheBall)
{
    int records[22][5] = {};
    // Filler rows start at 10 m in tenths, with directions from -90 degrees in steps of 5.
    for (int r = 0; r < 22; r++) {
        records[r][0] = 100 + 10 * r;  // 10 m and beyond
        records[r][1] = -90 + 5 * r;
    }
    // Own number 3 at 20 m, 90 degrees, moving (0.3, -0.2), facing 30.
    const int own3[5] = {200, 90, 3, -2, 10};
    // Opponent 7 at 15 m, -45 degrees.
    const int enemy7[5] = {150, -45, -1, 1, -60};
    // Row r is own number r + 1 below 11 and opponent r - 10 from 11 on, so own 3 goes in row 2
    // and opponent 7 in row 17.
    std::copy(own3, own3 + 5, records[2]);
    std::copy(enemy7, enemy7 + 5, records[17]);
    player(ENEMY, 4, -40, 0, 5);  // dropped by the field state
    // Report time and model time agree, so the field state's ball counts as current.
    agent.bodyTime = 0;
    model.time = 0;

    // Ball 105 tenths at 30 degrees: (10.5 cos 30°, 10.5 sin 30°), with no velocity.
    agent.ProcessCoachMessage(TaskOrientedAgent::encodeCoach(105, 30, records));

    ASSERT_EQ(1u, model.balls.size());
    EXPECT_NEAR(10.5 * std::cos(PI / 6), model.balls[0].absPos.x(), 1e-6);
    EXPECT_NEAR(10.5 * std::sin(PI / 6), model.balls[0].absPos.y(), 1e-6);
    EXPECT_NEAR(0, model.balls[0].velocity.dist(), EPS);

    // Everyone but the agent itself (own number 2).
    EXPECT_EQ(21u, model.players.size());
    EXPECT_EQ(0, count(OWN, 2));
    ASSERT_EQ(1, count(ENEMY, 4));
    // Row 14 places opponent 4 at 24 m and -20 degrees, so its x is positive, unlike the -40 it
    // had before.
    EXPECT_GT(find(ENEMY, 4)->absPos.x(), 0) << "opponent 4 is the field state's";
    const MEdomPlayer* mate = find(OWN, 3);
    ASSERT_NE(nullptr, mate);
    EXPECT_NEAR(0, mate->absPos.x(), 1e-6);
    EXPECT_NEAR(20, mate->absPos.y(), 1e-6);
    EXPECT_NEAR(0.3, mate->velocity.x(), 1e-6);
    EXPECT_NEAR(-0.2, mate->velocity.y(), 1e-6);
    const MEdomPlayer* enemy = find(ENEMY, 7);
    ASSERT_NE(nullptr, enemy);
    EXPECT_NEAR(15 * std::cos(-PI / 4), enemy->absPos.x(), 1e-6);
    EXPECT_NEAR(15 * std::sin(-PI / 4), enemy->absPos.y(), 1e-6);
    EXPECT_NEAR(-0.1, enemy->velocity.x(), 1e-6);
    // Body code 10 in the field state reads as 30 degrees, three per step.
    eangle body = mate->body;
    body.toDeg();
    EXPECT_NEAR(30, body.value, 1e-6);
}

TEST_F(CoachField, AShortFieldStateIsNotRead)
{
    int records[22][5] = {};
    // All-zero rows are enough here, because the state is cut to 127 characters and neither the
    // ball nor opponent 4 may change.
    const std::string full = TaskOrientedAgent::encodeCoach(105, 30, records).c_str();
    player(ENEMY, 4, -40, 0, 5);
    agent.ProcessCoachMessage(String(full.substr(0, 127).c_str()));
    EXPECT_TRUE(model.balls.empty());
    ASSERT_EQ(1u, model.players.size());
    EXPECT_EQ(4, model.players[0].num);
}

// ------------------------------------------------------- referee words

struct WordCase {
    const char* word;
    bool dropsBall;
};

class RefereeWord : public DomainModelTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(RefereeWord, OnlyTheExactWordsThatMoveTheBallDropIt)
{
    // Two balls are placed, so a dropping word must clear every ball, not just one.
    ball(10, 0);
    ball(12, 0);
    agent.Parse(String((std::string("(hear 20 referee ") + GetParam().word + ")").c_str()));
    EXPECT_EQ(GetParam().dropsBall, model.balls.empty()) << GetParam().word;
}

// The sixteen dropping words must match exactly: a suffix (goal_l_1), a capital (Goal_l), a bare
// foul, play_on, kick_in_l and drop_ball all leave the balls in place.
INSTANTIATE_TEST_SUITE_P(
    Words, RefereeWord,
    ::testing::Values(
        WordCase{"foul_l", true}, WordCase{"foul_r", true}, WordCase{"free_kick_l", true},
        WordCase{"free_kick_r", true}, WordCase{"indirect_free_kick_l", true},
        WordCase{"indirect_free_kick_r", true}, WordCase{"goal_kick_l", true},
        WordCase{"goal_kick_r", true}, WordCase{"corner_kick_l", true},
        WordCase{"corner_kick_r", true}, WordCase{"goal_l", true}, WordCase{"goal_r", true},
        WordCase{"kick_off_l", true}, WordCase{"kick_off_r", true}, WordCase{"offside_r", true},
        WordCase{"offside_l", true}, WordCase{"goal_l_1", false}, WordCase{"play_on", false},
        WordCase{"kick_in_l", false}, WordCase{"foul", false}, WordCase{"Goal_l", false},
        WordCase{"drop_ball", false}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.word); });

TEST_F(HearMates, ARefereeWordFromAnotherSenderDropsTheBallToo)
{
    ball(10, 0);
    hearMate("goal_r", 4);  // no frame: nothing read
    EXPECT_EQ(1u, model.balls.size());
    // Through ProcessAudio the same bare word, with no frame around it, does drop the ball.
    agent.ProcessAudio(String("goal_r"), 20, 2, 0, 4);
    EXPECT_TRUE(model.balls.empty());
}

// ---------------------------------------------------------- time stamps

// A ball message: the ball 10 m straight ahead of the centre, moving along x
// at vx10 tenths of a metre per cycle, no player reported.
std::string ballNews(int vx10)
{
    // Team bit 0 with number 15 names no player.
    return DomainAgent::encodeBall(vx10, 0, 100, 0, 0, 15, 63, 63, 7, 7, 7).c_str();
}

// A ball heard at time t is news of the cycle before: it is brought one
// cycle forward and counts as a cycle old, so it replaces only a ball seen
// longer ago than that.
TEST_F(HearMates, AHeardBallIsTheLastCyclesBall)
{
    // At time 10 a ball heard at 10 m moving 1.0 per cycle is moved one cycle on to x 11, and its
    // speed 1.0 becomes 0.94 over that cycle.
    model.time = 10;
    hearMate(ballNews(10), 4, 10);
    ASSERT_EQ(1u, model.balls.size());
    EXPECT_EQ(1, model.balls[0].age);
    EXPECT_NEAR(11, model.balls[0].absPos.x(), 1e-6);
    EXPECT_NEAR(0.94, model.balls[0].velocity.x(), 1e-6);

    // A held ball of age 1 is as fresh as the heard one and is kept; one of age 2 is replaced.
    // Either way the ball left has age 1.
    for (int age : {1, 2}) {
        model.balls.clear();
        ball(-20, 5, 0, 0, age);
        hearMate(ballNews(0), 4, 10);
        ASSERT_EQ(1u, model.balls.size());
        EXPECT_NEAR(age == 1 ? -20 : 10, model.balls[0].absPos.x(), 1e-6) << age;
        EXPECT_EQ(1, model.balls[0].age) << age;
    }
}

// The coach's field state tells of the cycle of the last body report: its
// ball is not aged and replaces every ball not seen in that cycle.
TEST_F(CoachField, TheFieldStatesBallIsOfTheLastReportsCycle)
{
    // Ball 105 tenths at direction 0 gives 10.5 m on the x axis.
    int records[22][5] = {};
    const String state = TaskOrientedAgent::encodeCoach(105, 0, records);
    model.time = 20;
    // bodyTime equal to the model time makes the state's ball current, hence age 0.
    agent.bodyTime = 20;
    agent.ProcessCoachMessage(state);
    ASSERT_EQ(1u, model.balls.size());
    EXPECT_EQ(0, model.balls[0].age);
    EXPECT_NEAR(10.5, model.balls[0].absPos.x(), 1e-6);

    // Only a held ball of age 0 survives; ages 1 and 3 give way to the coach's ball at 10.5.
    for (int age : {0, 1, 3}) {
        model.balls.clear();
        ball(-20, 5, 0, 0, age);
        agent.ProcessCoachMessage(state);
        ASSERT_EQ(1u, model.balls.size());
        EXPECT_NEAR(age == 0 ? -20 : 10.5, model.balls[0].absPos.x(), 1e-6) << age;
        EXPECT_EQ(0, model.balls[0].age) << age;
    }
}

}  // namespace
