/*
 * Drives the message parser through whole server messages and checks what it hands over, what it
 * prints and what it refuses. The fixture wraps a recording parser and captures standard output
 * and error around each Parse call, so tests can compare diagnostic text and use failed() to look
 * for the PARSE_FAIL marker. The recording parser's lists are not reset by parse(), so tests that
 * loop over cases call clear() first, and others read the newest entry with back(). Tests are
 * grouped by message kind: number conversion, player and coach visuals, hearing, body reports,
 * player types and the short ok, warning and error replies. A parser subclass that feeds objects
 * into an object pool checks that overfull visuals stay within the pool's slots.
 */
#include "parser.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "envpool.h"
#include "recording_parser.h"
#include "refmsgs.h"

namespace {

// Shorthand for the value the parser leaves in fields a message did not give; the case tables use
// it as the expected value.
constexpr float U = EnvObj::UNKNOWN;

// Parses whole messages with the recording parser and keeps what the parser
// wrote to standard output and standard error.
class ParserTest : public ::testing::Test {
protected:
    // Returns the parser's answer, which the tests expect to be 1 for an accepted message and 0
    // for a refused one. The streams are captured before the call so any diagnostic lands in out
    // and err. Both strings are overwritten on each call, so a test sees only the last message's
    // text.
    int parse(const std::string& text)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int answer = p.Parse(String(text.c_str()));
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return answer;
    }

    // Only the PARSE_FAIL marker counts here, so other printed text, such as the dump a bad object
    // token produces, does not make failed() true.
    bool failed() const { return out.find("PARSE_FAIL") != std::string::npos; }

    RecordingParser p;
    std::string out;
    std::string err;
};

// ------------------------------------------------------------- numbers

TEST(TruncateToInt, TruncatesTowardsZeroAndSaturatesOutsideInt)
{
    // Values inside int range lose their fraction towards zero. Values at or beyond either limit,
    // infinities included, clamp to INT_MAX or INT_MIN, and NaN gives 0. For example, 2147483647.0
    // is exactly INT_MAX and 2147483648.0 is one past it, yet both give INT_MAX.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {3.9, 3},
        {-3.9, -3},
        {2147483646.0, 2147483646},
        {2147483647.0, INT_MAX},
        {2147483648.0, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e30, INT_MAX},
        {-1e30, INT_MIN},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Streaming the value into the assertion names the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(truncateToInt(c.value), c.expected) << c.value;
}

// A time or uniform number far beyond int, or a lone '-', must neither
// crash nor be converted unchecked (UBSan watches the conversions).
TEST_F(ParserTest, HugeNumbersSaturateWhereIntegersAreNeeded)
{
    const std::string huge(40, '9');                     // about 1e40: infinite as float
    const std::string big = "1" + std::string(30, '0');  // 1e30

    // The time is about 1e40, which is infinite as a float, and the uniform number 1e30 is far
    // above int. Both go through the saturating conversion and land on INT_MAX.
    EXPECT_EQ(parse("(see " + huge + " ((p \"Beta\" " + big + " goalie) 1 2))"), 1);
    ASSERT_EQ(p.timeStamps.size(), 1u);
    EXPECT_EQ(p.timeStamps[0], INT_MAX);
    ASSERT_EQ(p.players().size(), 1u);
    EXPECT_EQ(p.players()[0]->unum, INT_MAX);

    // A lone '-' reads as zero for the time stamp, and the ball's time, taken from that stamp, is
    // zero too. The message is still accepted.
    EXPECT_EQ(parse("(see - ((b) 1 2))"), 1);
    EXPECT_EQ(p.timeStamps.back(), 0);
    EXPECT_EQ(p.balls().back()->time, 0);

    // Flag numbers live in a narrower range. The test asks only that both extremes stay within
    // -128..127, not which value each one takes.
    EXPECT_EQ(parse("(see 3 ((f t l " + big + ") 1 2) ((f t l -" + huge + ") 1 2))"), 1);
    for (Flag* f : p.flags()) {
        EXPECT_GE(f->number, -128);
        EXPECT_LE(f->number, 127);
    }

    // Time, direction and uniform number are all huge here, but only the two integers are checked
    // for saturation.
    EXPECT_EQ(parse("(hear " + huge + " -" + huge + " our " + huge + " \"x1\")"), 1);
    ASSERT_EQ(p.audio.size(), 1u);
    EXPECT_EQ(p.audio[0].time, INT_MAX);
    EXPECT_EQ(p.audio[0].unum, INT_MAX);

    // The negative huge uniform number clamps to INT_MIN and the big type clamps to INT_MAX.
    EXPECT_EQ(parse("(change_player_type -" + huge + " " + big + ")"), 1);
    ASSERT_EQ(p.typeChanges.size(), 1u);
    EXPECT_EQ(p.typeChanges[0].unum, INT_MIN);
    EXPECT_EQ(p.typeChanges[0].type, INT_MAX);

    // Every counter in a body report takes the same conversion. Kick and dash saturate in opposite
    // directions, the lone '-' after turn gives 0, and the focus target's number saturates as
    // well.
    EXPECT_EQ(parse("(sense_body " + huge +
                    " (view_mode high normal) (stamina 1 1) (speed 0 0)"
                    " (head_angle 0) (kick " +
                    big + ") (dash -" + huge +
                    ") (turn -) (say 0)"
                    " (turn_neck 0) (catch 0) (move 0) (change_view 0) (arm (movable 0)"
                    " (expires 0) (target 0 0) (count 0)) (focus (target l " +
                    big +
                    ")"
                    " (count 0)) (tackle (expires 0) (count 0)))"),
              1);
    ASSERT_EQ(p.bodies.size(), 1u);
    EXPECT_EQ(p.bodies[0]->time, INT_MAX);
    EXPECT_EQ(p.bodies[0]->kickCount, INT_MAX);
    EXPECT_EQ(p.bodies[0]->dashCount, INT_MIN);
    EXPECT_EQ(p.bodies[0]->turnCount, 0);
    EXPECT_EQ(p.bodies[0]->focusUnum, INT_MAX);

    // A player type message needs an id group followed by eleven value groups; the huge id clamps
    // to INT_MAX.
    std::string types = "(player_type (id " + huge + ")";
    for (int i = 0; i < 11; ++i)
        types += "(val 1)";
    EXPECT_EQ(parse(types + ")"), 1);
    ASSERT_EQ(p.playerTypes.size(), 1u);
    EXPECT_EQ(p.playerTypes[0].id, INT_MAX);
    // None of these saturating conversions counts as a parse failure.
    EXPECT_FALSE(failed()) << out;
}

// ------------------------------------------------------------- visual

TEST_F(ParserTest, VisualPurgesStampsAndHandsOverEveryObject)
{
    // The message holds one object of each of the five kinds, and they are handed over in message
    // order. The visual purges the cache once and records one time stamp.
    EXPECT_EQ(parse("(see 12 ((f c) 10 20) ((g r) 30 -40) ((b) 5 6) ((l b) 7 8)"
                    " ((p \"Beta\" 9) 11 12))"),
              1);
    EXPECT_EQ(p.purges, 1);
    ASSERT_EQ(p.timeStamps.size(), 1u);
    EXPECT_EQ(p.timeStamps[0], 12);
    ASSERT_EQ(p.objects.size(), 5u);
    EXPECT_EQ(p.objects[0].kind, NamedObject::FLAG);
    EXPECT_EQ(p.objects[1].kind, NamedObject::GOAL);
    EXPECT_EQ(p.objects[2].kind, NamedObject::BALL);
    EXPECT_EQ(p.objects[3].kind, NamedObject::LINE);
    EXPECT_EQ(p.objects[4].kind, NamedObject::PLAYER);
    EXPECT_EQ(p.goals()[0]->side, 'r');
    EXPECT_EQ(p.lines()[0]->letter, 'b');
    // The ball carries the message's time stamp, 12, as its own time.
    EXPECT_EQ(p.balls()[0]->time, 12);
    EXPECT_FLOAT_EQ(p.balls()[0]->dist, 5.0f);
    EXPECT_FLOAT_EQ(p.balls()[0]->dir, 6.0f);
    // An accepted visual prints nothing.
    EXPECT_EQ(out, "");
}

TEST_F(ParserTest, NumberCountDecidesWhichFieldsAreSet)
{
    // Directions get the neck angle added and are folded into [-180, 180].
    p.neck = 30.0f;
    // Expected fields by number count: a lone number is the direction, and two give distance and
    // direction. Three add the pointing direction, while four give the distance and direction
    // changes instead; five add pointing again. Six add body and head directions, and seven fill
    // everything. With the neck at 30, the lone 160 becomes 190 and folds to -170.
    struct Case {
        const char* numbers;
        float dist, dir, distChg, dirChg, bodyDir, headDir, pointDir;
    } cases[] = {
        {"160", U, -170, U, U, U, U, U},
        {"1 2", 1, 32, U, U, U, U, U},
        {"1 2 3", 1, 32, U, U, U, U, 33},
        {"1 2 3 4", 1, 32, 3, 4, U, U, U},
        {"1 2 3 4 5", 1, 32, 3, 4, U, U, 35},
        {"1 2 3 4 5 6", 1, 32, 3, 4, 35, 36, U},
        {"1 2 3 4 5 6 7", 1, 32, 3, 4, 35, 36, 37},
        {"1.5 -2.25 -0.5 0.75 170 -170 100", 1.5f, 27.75f, -0.5f, 0.75f, -160, -140, 130},
    };
    // The last row traces folding on both sides. The body's 170+30 = 200 becomes -160, the head's
    // -170+30 = -140 stays, and the changes -0.5 and 0.75 are not shifted by the neck angle.
    for (const Case& c : cases) {
        // Without clear(), players()[0] would still be the first row's player.
        p.clear();
        ASSERT_EQ(parse(std::string("(see 1 ((p \"A\" 2) ") + c.numbers + "))"), 1) << c.numbers;
        ASSERT_EQ(p.players().size(), 1u);
        const Player& pl = *p.players()[0];
        EXPECT_FLOAT_EQ(pl.dist, c.dist) << c.numbers;
        EXPECT_FLOAT_EQ(pl.dir, c.dir) << c.numbers;
        EXPECT_FLOAT_EQ(pl.distChg, c.distChg) << c.numbers;
        EXPECT_FLOAT_EQ(pl.dirChg, c.dirChg) << c.numbers;
        EXPECT_FLOAT_EQ(pl.bodyDir, c.bodyDir) << c.numbers;
        EXPECT_FLOAT_EQ(pl.headDir, c.headDir) << c.numbers;
        EXPECT_FLOAT_EQ(pl.pointDir, c.pointDir) << c.numbers;
        // None of these rows has a trailing 't', so no player is tackling.
        EXPECT_FALSE(pl.tackling);
    }
}

TEST_F(ParserTest, ObjectWithoutNumbersOrWithEightIsRejectedWithTheRestOfTheMessage)
{
    // An object with eight numbers stops the whole message with 0. Objects already handed over
    // before it are kept, and nothing after it is parsed.
    EXPECT_EQ(parse("(see 3 ((b) 1 2) ((p) 1 2 3 4 5 6 7 8) ((f c) 1 2))"), 0);
    ASSERT_EQ(p.objects.size(), 1u);  // the ball before it stays handed over
    EXPECT_EQ(p.objects[0].kind, NamedObject::BALL);

    p.clear();
    // With no valid object ahead of the bad goal, nothing is handed over at all.
    EXPECT_EQ(parse("(see 3 ((g l)) ((f c) 1 2))"), 0);
    EXPECT_TRUE(p.objects.empty());
}

TEST_F(ParserTest, OneLetterInsideAnObjectMarksTacklingOnlyWhenItIsT)
{
    // A 't' among the numbers marks tackling. Any other single letter is passed over, so the
    // second player still reads 1 and 2 as distance and direction.
    EXPECT_EQ(parse("(see 3 ((p \"A\" 2) 1 2 t) ((p \"A\" 3) 1 k 2))"), 1);
    ASSERT_EQ(p.players().size(), 2u);
    EXPECT_TRUE(p.players()[0]->tackling);
    EXPECT_FALSE(p.players()[1]->tackling);
    EXPECT_FLOAT_EQ(p.players()[1]->dir, 2.0f);
}

TEST_F(ParserTest, BadTokenInsideAnObjectWritesItsTypeAndTheRest)
{
    // The bad token 'far' makes the parser print the object's type (2 for this ball) and the
    // unread rest, then refuse the message. The ball is not handed over.
    EXPECT_EQ(parse("(see 3 ((b) 1 far))"), 0);
    EXPECT_EQ(out, "2\nfar))\n");
    EXPECT_TRUE(p.objects.empty());
}

TEST_F(ParserTest, VisualEndingWithoutClosingBracketAnswersZero)
{
    // A missing final bracket makes the answer 0, but the ball parsed before the end stays handed
    // over.
    EXPECT_EQ(parse("(see 3 ((b) 1 2)"), 0);
    EXPECT_EQ(p.objects.size(), 1u);
    EXPECT_EQ(parse("(see x)"), 0);
    EXPECT_EQ(p.purges, 1);  // a visual without time purges nothing
}

// The letter of a name the server never sends is refused like any other bad
// input: no assertion, nothing left allocated, the message stops there.
TEST_F(ParserTest, UnknownObjectNameIsAParseFailureNotACrash)
{
    // Each message starts with a valid ball followed by one malformed name. The bad names include
    // an unknown letter, a whole word, an empty or numeric name, and a flag with a bad or surplus
    // letter. Others are a goal without a side, a line with a digit, a ball with a letter, a
    // player with a surplus word, and an unclosed player name. Each returns 0 with only the ball
    // kept.
    const char* messages[] = {
        "(see 5 ((b) 1 2) ((x) 1 2) ((f c) 1 2))",
        "(see 5 ((b) 1 2) ((q r 10) 1 2))",
        "(see 5 ((b) 1 2) ((ball) 1 2))",
        "(see 5 ((b) 1 2) (() 1 2))",
        "(see 5 ((b) 1 2) (7 1 2))",
        "(see 5 ((b) 1 2) ((f x) 1 2))",
        "(see 5 ((b) 1 2) ((f c x y z) 1 2))",
        "(see 5 ((b) 1 2) ((g) 1 2))",
        "(see 5 ((b) 1 2) ((l 4) 1 2))",
        "(see 5 ((b) 1 2) ((b x) 1 2))",
        "(see 5 ((b) 1 2) ((p \"A\" 2 goalie extra) 1 2))",
        "(see 5 ((b) 1 2) ((p \"A\" ( 1 2))",
    };
    for (const char* m : messages) {
        p.clear();
        EXPECT_EQ(parse(m), 0) << m;
        ASSERT_EQ(p.objects.size(), 1u) << m;
        EXPECT_EQ(p.objects[0].kind, NamedObject::BALL) << m;
    }
    p.clear();
    // The coach's global visual refuses an unknown name the same way.
    EXPECT_EQ(parse("(see_global 5 ((b) 1 2) ((x) 1 2))"), 0);
    EXPECT_EQ(p.objects.size(), 1u);
}

TEST_F(ParserTest, PlayerNames)
{
    // Player names in the accepted shapes: a quoted team with a space plus number and goalie,
    // uppercase P, a team without a number, nothing at all, team and number, and an unquoted word.
    EXPECT_EQ(parse("(see 1 ((p \"Alpha Team\" 7 goalie) 1 2) ((P) 3 4) ((p \"Beta\") 5 6)"
                    " ((p) 7 8) ((p \"Beta\" 4) 9 10) ((p x 5) 1 2))"),
              1);
    std::vector<Player*> pl = p.players();
    ASSERT_EQ(pl.size(), 6u);
    EXPECT_STREQ(pl[0]->team.c_str(), "Alpha Team");
    EXPECT_EQ(pl[0]->unum, 7);
    EXPECT_TRUE(pl[0]->goalie);
    // Missing parts read as an empty team, number 0 and not goalie.
    EXPECT_STREQ(pl[1]->team.c_str(), "");
    EXPECT_EQ(pl[1]->unum, 0);
    EXPECT_FALSE(pl[1]->goalie);
    EXPECT_STREQ(pl[2]->team.c_str(), "Beta");
    EXPECT_EQ(pl[2]->unum, 0);
    EXPECT_STREQ(pl[3]->team.c_str(), "");
    EXPECT_STREQ(pl[4]->team.c_str(), "Beta");
    EXPECT_EQ(pl[4]->unum, 4);
    EXPECT_FALSE(pl[4]->goalie);
    // An unquoted word is taken as the team name too.
    EXPECT_STREQ(pl[5]->team.c_str(), "x");
    EXPECT_EQ(pl[5]->unum, 5);
}

TEST_F(ParserTest, FlagNames)
{
    // The word after f goes to kind only when it is p or g, and the letters that follow fill
    // letter1 and letter2. A position the name does not reach holds a blank, and a missing number
    // is -1.
    struct Case {
        const char* name;
        char kind, letter1, letter2;
        int number;
    } cases[] = {
        {"f c", ' ', 'c', ' ', -1},      {"f c t", ' ', 'c', 't', -1},
        {"f l t", ' ', 'l', 't', -1},    {"f p l c", 'p', 'l', 'c', -1},
        {"f g r b", 'g', 'r', 'b', -1},  {"f t l 10", ' ', 't', 'l', 10},
        {"f b r 50", ' ', 'b', 'r', 50}, {"f r b 30", ' ', 'r', 'b', 30},
        {"f l 0", ' ', 'l', '0', 0},     {"f t 0", ' ', 't', '0', 0},
        {"F", ' ', ' ', ' ', -1},
    };
    for (const Case& c : cases) {
        p.clear();
        // For "f l 0" the lone 0 is stored both as letter2 '0' and as number 0. Uppercase F
        // carries no letters.
        ASSERT_EQ(parse(std::string("(see 1 ((") + c.name + ") 1 2))"), 1) << c.name;
        ASSERT_EQ(p.flags().size(), 1u);
        const Flag& f = *p.flags()[0];
        EXPECT_EQ(f.kind, c.kind) << c.name;
        EXPECT_EQ(f.letter1, c.letter1) << c.name;
        EXPECT_EQ(f.letter2, c.letter2) << c.name;
        EXPECT_EQ(f.number, c.number) << c.name;
    }
    // A number right after the first letter must be 0.
    EXPECT_EQ(parse("(see 1 ((f l 10) 1 2))"), 0);
}

TEST_F(ParserTest, CloseObjectsCarryNoIdentity)
{
    // Uppercase letters still give the object's kind, but the goal gets a blank side.
    EXPECT_EQ(parse("(see 1 ((B) 1 2) ((G) 3 4) ((F) 5 6) ((P) 7 8))"), 1);
    ASSERT_EQ(p.objects.size(), 4u);
    EXPECT_EQ(p.objects[0].kind, NamedObject::BALL);
    EXPECT_EQ(p.objects[1].kind, NamedObject::GOAL);
    EXPECT_EQ(p.goals()[0]->side, ' ');
    EXPECT_EQ(p.objects[2].kind, NamedObject::FLAG);
    EXPECT_EQ(p.objects[3].kind, NamedObject::PLAYER);
}

// A store behind the parser: more objects of a kind than it has slots for
// are refused and freed (ASan checks that nothing overruns or leaks).
class StoringParser : public RecordingParser {
public:
    // Counts every object handed over, whether or not the pool keeps it. It then casts the object
    // pointer to its kind's type and passes it to the matching pool method.
    void ProcessNamedObject(NamedObject& named) override
    {
        ++objectCount;
        switch (named.kind) {
            case NamedObject::FLAG:
                pool.addFlag(static_cast<Flag*>(named.obj));
                break;
            case NamedObject::PLAYER:
                pool.addPlayer(static_cast<Player*>(named.obj));
                break;
            case NamedObject::LINE:
                pool.addLine(static_cast<Line*>(named.obj));
                break;
            case NamedObject::GOAL:
                pool.addGoal(static_cast<Goal*>(named.obj));
                break;
            case NamedObject::BALL:
                pool.addBall(static_cast<Ball*>(named.obj));
                break;
        }
    }
    // Both overrides route the parser's cache calls to the pool, so each visual empties the pool
    // before its objects arrive.
    void PurgeObjectCache() override { pool.purge(); }
    void SetTimeStamp(int time) override { pool.timeStamp = time; }

    // Holds the objects between visuals; its counters and ball pointer are what the test reads.
    EnvObjPool pool;
};

TEST(ParserIntoStore, OverfullVisualMessageOverrunsNothing)
{
    // The message holds 70 flags, 30 players, 30 lines and 4 goals, 134 objects in all. Each count
    // ends at the pool's maximum, so each kind overflows its slots.
    std::string msg = "(see 9";
    for (int i = 0; i < 70; ++i)
        msg += " ((f t l 10) 1 2)";
    for (int i = 0; i < 30; ++i)
        msg += " ((p \"Beta\" " + std::to_string(i % 11 + 1) + ") 3 4)";
    for (int i = 0; i < 30; ++i)
        msg += " ((l r) 5 6)";
    for (int i = 0; i < 4; ++i)
        msg += " ((g l) 7 8)";
    msg += ")";

    StoringParser sp;
    EXPECT_EQ(sp.Parse(String(msg.c_str())), 1);
    // All 134 objects reach the override, including those the pool does not keep.
    EXPECT_EQ(sp.objectCount, 134);
    EXPECT_EQ(sp.pool.timeStamp, 9);
    EXPECT_EQ(sp.pool.flagCount, EnvObjPool::MAX_FLAGS);
    EXPECT_EQ(sp.pool.playerCount, EnvObjPool::MAX_PLAYERS);
    EXPECT_EQ(sp.pool.lineCount, EnvObjPool::MAX_LINES);
    EXPECT_EQ(sp.pool.goalCount, EnvObjPool::MAX_GOALS);

    // The next visual message purges the full store and starts afresh.
    testing::internal::CaptureStderr();
    // Two balls in one visual: the pool reports them on standard error, and its ball pointer ends
    // on the second ball, at distance 3.
    EXPECT_EQ(sp.Parse(String("(see 10 ((b) 1 2) ((b) 3 4))")), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Multiple balls seen\n\n");
    EXPECT_EQ(sp.pool.total, 0);
    EXPECT_EQ(sp.pool.ballCount, 2);
    ASSERT_NE(sp.pool.ball, nullptr);
    EXPECT_FLOAT_EQ(sp.pool.ball->dist, 3.0f);
}

// ------------------------------------------------------------- coach visual

TEST_F(ParserTest, CoachVisualStoresPositionsAndVelocitiesAsGiven)
{
    p.neck = 45.0f;  // the coach adds no neck angle and folds nothing
    // Global positions and velocities are stored as given, and exponent form is accepted. A player
    // takes its body and head directions from the fifth and sixth numbers and pointing from the
    // seventh, and a trailing t marks tackling.
    EXPECT_EQ(parse("(see_global 7 ((g r) 52.5 0) ((b) -9.5 1.25 -0.5 2e-1)"
                    " ((p \"Alpha\" 1 goalie) -50 0 0 0 190 -200)"
                    " ((p \"Beta\" 2) 1 2 3 4 5 6 7 t))"),
              1);
    EXPECT_EQ(p.timeStamps.back(), 7);
    ASSERT_EQ(p.objects.size(), 4u);
    const Goal& g = *p.goals()[0];
    EXPECT_FLOAT_EQ(g.dist, 52.5f);
    EXPECT_FLOAT_EQ(g.dir, 0.0f);
    // With only two numbers, the goal's changes stay unknown.
    EXPECT_FLOAT_EQ(g.distChg, U);
    const Ball& b = *p.balls()[0];
    EXPECT_EQ(b.time, 7);
    EXPECT_FLOAT_EQ(b.dist, -9.5f);
    EXPECT_FLOAT_EQ(b.dir, 1.25f);
    EXPECT_FLOAT_EQ(b.distChg, -0.5f);
    EXPECT_FLOAT_EQ(b.dirChg, 0.2f);  // exponent form accepted
    std::vector<Player*> pl = p.players();
    EXPECT_STREQ(pl[0]->team.c_str(), "Alpha");
    EXPECT_TRUE(pl[0]->goalie);
    // 190 and -200 lie outside [-180, 180] yet are kept as given.
    EXPECT_FLOAT_EQ(pl[0]->bodyDir, 190.0f);
    EXPECT_FLOAT_EQ(pl[0]->headDir, -200.0f);
    EXPECT_FLOAT_EQ(pl[0]->pointDir, U);
    EXPECT_FLOAT_EQ(pl[1]->pointDir, 7.0f);
    EXPECT_TRUE(pl[1]->tackling);
}

TEST_F(ParserTest, CoachVisualRejectsOddCountsAndBadAttributes)
{
    // Counts the coach visual refuses: odd counts other than seven, and eight. Counts of two,
    // four, six and seven were accepted in the test above.
    for (const char* numbers : {"1", "1 2 3", "1 2 3 4 5", "1 2 3 4 5 6 7 8"}) {
        p.clear();
        EXPECT_EQ(parse(std::string("(see_global 1 ((b) ") + numbers + "))"), 0) << numbers;
        EXPECT_TRUE(p.objects.empty());
    }
    EXPECT_EQ(parse("(see_global 1 ((b) 1 x2))"), 0);
    // The failure names the attribute by its place (2, the second number) and prints the unread
    // rest.
    EXPECT_EQ(out, "error parsing attribute 2\nx2))\n");
}

// strtod converts nothing of a lone '-': the cursor must still move on.
TEST_F(ParserTest, CoachVisualLoneMinusDoesNotStall)
{
    EXPECT_EQ(parse("(see_global 1 ((b) - -xy))"), 0);  // "-", "-", then the bad "xy"
    // The lone '-' reads as 0, and the cursor moves on to the 3 that follows it.
    EXPECT_EQ(parse("(see_global 1 ((b) - 3))"), 1);
    EXPECT_FLOAT_EQ(p.balls().back()->dist, 0.0f);
    EXPECT_FLOAT_EQ(p.balls().back()->dir, 3.0f);
}

// ------------------------------------------------------------- hearing

TEST_F(ParserTest, HearingBySender)
{
    // Expected sender, text, direction and uniform number per form. The referee's word and self's
    // quoted text are kept raw, a team-mate's quotes are stripped, and a coach keeps its whole
    // bracketed expression. A bracketed player of its own team has its uniform number in both dir
    // and unum.
    struct Case {
        const char* msg;
        int sender;
        const char* text;
        float dir;
        long unum;
    } cases[] = {
        {"(hear 10 referee play_on)", SENDER_REFEREE, "play_on", 0, 0},
        {"(hear 11 self \"A2.t010-ok\")", SENDER_SELF, "\"A2.t010-ok\"", 0, 0},
        {"(hear 21 135 our 4 \"A4.t020-ok\")", SENDER_TEAMMATE, "A4.t020-ok", 135, 4},
        {"(hear 21 -4.5 our 1 \"\")", SENDER_TEAMMATE, "", -4.5f, 1},
        {"(hear 21 -4.5 our 1 \"x\")", SENDER_TEAMMATE, "x", -4.5f, 1},
        {"(hear 40 online_coach_left (freeform \"Press (high).\"))", SENDER_COACH_LEFT,
         "(freeform \"Press (high).\")", 0, 0},
        {"(hear 40 online_coach_right (x))", SENDER_COACH_RIGHT, "(x)", 0, 0},
        {"(hear 20 (p \"Alpha\" 1 goalie) \"A1.t020-ok\")", SENDER_OWN_PLAYER, "A1.t020-ok", 1, 1},
        {"(hear 20 (p \"Alpha\" 3) \"A3\")", SENDER_OWN_PLAYER, "A3", 3, 3},
    };
    for (const Case& c : cases) {
        p.clear();
        ASSERT_EQ(parse(c.msg), 1) << c.msg;
        EXPECT_FALSE(failed()) << c.msg << out;
        ASSERT_EQ(p.audio.size(), 1u) << c.msg;
        const RecordingParser::Audio& a = p.audio[0];
        EXPECT_EQ(a.sender, c.sender) << c.msg;
        EXPECT_STREQ(a.msg.c_str(), c.text) << c.msg;
        EXPECT_FLOAT_EQ(a.dir, c.dir) << c.msg;
        EXPECT_EQ(a.unum, c.unum) << c.msg;
    }
    // After the loop, audio[0] is the last row's entry, heard at time 20.
    EXPECT_EQ(p.audio[0].time, 20);
}

TEST_F(ParserTest, HearingOpponentsAndOtherTeamsCallsNothing)
{
    // Opponents, and "our" without a uniform number, are accepted but record no audio.
    EXPECT_EQ(parse("(hear 5 30 opp \"xx\")"), 1);
    EXPECT_EQ(parse("(hear 5 opp \"xx\")"), 1);
    EXPECT_EQ(parse("(hear 5 our \"xx\")"), 1);
    // The coach drops another team's player before reading the rest.
    EXPECT_EQ(parse("(hear 5 (p \"Beta\" 3) \"B3\")"), 1);
    // The other team's player is dropped before the rest is read, so even an unterminated tail is
    // accepted.
    EXPECT_EQ(parse("(hear 5 (p \"Beta\" junk"), 1);
    EXPECT_TRUE(p.audio.empty());
    EXPECT_FALSE(failed()) << out;
}

TEST_F(ParserTest, HearingFailures)
{
    // Each bad form and the reason that must open the output. They are a non-number time, an
    // unknown sender word, a number where opp or our belongs, and our without a uniform number.
    // The rest are a bracketed name that is not a player, a player without a team, a bad number, a
    // word other than goalie, and a missing or wrong text.
    struct Case {
        const char* msg;
        const char* failure;
    } cases[] = {
        {"(hear x referee play_on)", "Expecting NUMBER"},
        {"(hear 1 coach play_on)", "Expecting: referee, self, coach"},
        {"(hear 1 30 4 \"x\")", "Expecting: opp or our"},
        {"(hear 1 30 our \"x\")", "Expecting: unum of my team-mate"},
        {"(hear 1 (f \"Alpha\" 2) \"x\")", "Expecting: player"},
        {"(hear 1 (p 2) \"x\")", "Expecting: player teamname"},
        {"(hear 1 (p \"Alpha\" x) \"x\")", "Expecting NUMBER"},
        {"(hear 1 (p \"Alpha\" 2 coach) \"x\")", "Expecting RPAREN or goalie"},
        {"(hear 1 \"x\")", "Expecting: referee, self, coach"},
        {"(hear 1 x \"m\")", "Expecting: string or number"},
        {"(hear 1)", "Expecting: string or number"},
    };
    for (const Case& c : cases) {
        p.clear();
        EXPECT_EQ(parse(c.msg), 0) << c.msg;
        // Comparing find() with 0 pins the reason to the very start of the output.
        EXPECT_EQ(out.find(std::string("PARSE_FAIL: ") + c.failure + "\n"), 0u) << c.msg << "\n"
                                                                                << out;
        EXPECT_TRUE(p.audio.empty());
    }
}

TEST_F(ParserTest, HearingWithoutClosingBracketIsReportedButStillHeard)
{
    // A missing bracket is reported, yet the hearing still answers 1 and keeps its audio, unlike a
    // visual.
    EXPECT_EQ(parse("(hear 1 referee play_on"), 1);
    EXPECT_NE(out.find("PARSE_FAIL: Expecting: RPAREN\n"), std::string::npos);
    ASSERT_EQ(p.audio.size(), 1u);
}

// Texts longer than the tokenizer's buffer are cut, never overrun.
TEST_F(ParserTest, OverlongTeamNamesAndMessagesAreCut)
{
    // 600 characters is past the tokenizer's buffer. The hearing's text and the team name both
    // come out at 519 characters.
    const std::string longText(600, 'a');
    EXPECT_EQ(parse("(hear 3 10 our 2 \"" + longText + "\")"), 1);
    ASSERT_EQ(p.audio.size(), 1u);
    EXPECT_EQ(p.audio[0].msg.length(), 519);  // 521 copied, less the first and last

    EXPECT_EQ(parse("(see 1 ((p \"" + longText + "\" 4) 1 2))"), 1);
    ASSERT_EQ(p.players().size(), 1u);
    EXPECT_EQ(p.players()[0]->team.length(), 519);
    // The number after the cut name is still read as 4.
    EXPECT_EQ(p.players()[0]->unum, 4);
}

TEST_F(ParserTest, ParseFailWritesItsThreeLines)
{
    // A failure prints its reason after PARSE_FAIL, then POSITION with the unread text, on
    // standard output. It prints the exit line on standard error.
    EXPECT_EQ(parse("(hear 1 x rest)"), 0);
    EXPECT_EQ(out, "PARSE_FAIL: Expecting: string or number\nPOSITION:   x rest)\n");
    EXPECT_EQ(err, "BIG BAD PARSER ERROR EXITING...\n");

    // An unknown message type fails the same way, with the position just past the type word.
    EXPECT_EQ(parse("(unknown 1 2)"), 0);
    EXPECT_EQ(out, "PARSE_FAIL: Received: unknown message type.\nPOSITION:   1 2)\n");
}

// ------------------------------------------------------------- body

const char* const FULL_BODY =
    "(sense_body 61 (view_mode low wide) (stamina 7326.91 0.912946) (speed 0.49 -10)"
    " (head_angle 9) (kick 4) (dash 24) (turn 11) (say 2) (turn_neck 12) (catch 3)"
    " (move 1) (change_view 5) (arm (movable 6) (expires 7) (target 8.5 -9.5) (count 10))"
    " (focus (target r 11) (count 12)) (tackle (expires 13) (count 14)))";

TEST_F(ParserTest, BodyReportSetsEveryField)
{
    // Each group of FULL_BODY carries a distinct value, so a field read from the wrong group would
    // show.
    ASSERT_EQ(parse(FULL_BODY), 1) << out;
    ASSERT_EQ(p.bodies.size(), 1u);
    const BodyInfo& b = *p.bodies[0];
    EXPECT_EQ(b.time, 61);
    // low maps to 0 and wide maps to 2.
    EXPECT_EQ(b.viewQuality, 0);
    EXPECT_EQ(b.viewWidth, 2);
    EXPECT_FLOAT_EQ(b.stamina, 7326.91f);
    EXPECT_FLOAT_EQ(b.effort, 0.912946f);
    EXPECT_FLOAT_EQ(b.speedAmount, 0.49f);
    EXPECT_FLOAT_EQ(b.speedDir, -10.0f);
    EXPECT_FLOAT_EQ(b.headAngle, 9.0f);
    EXPECT_EQ(b.kickCount, 4);
    EXPECT_EQ(b.dashCount, 24);
    EXPECT_EQ(b.turnCount, 11);
    EXPECT_EQ(b.sayCount, 2);
    EXPECT_EQ(b.turnNeckCount, 12);
    EXPECT_EQ(b.catchCount, 3);
    EXPECT_EQ(b.moveCount, 1);
    EXPECT_EQ(b.changeViewCount, 5);
    EXPECT_EQ(b.armMovable, 6);
    EXPECT_EQ(b.armExpires, 7);
    EXPECT_FLOAT_EQ(b.armTargetDist, 8.5f);
    EXPECT_FLOAT_EQ(b.armTargetDir, -9.5f);
    EXPECT_EQ(b.armCount, 10);
    EXPECT_EQ(b.focusSide, 'r');
    EXPECT_EQ(b.focusUnum, 11);
    EXPECT_EQ(b.focusCount, 12);
    EXPECT_EQ(b.tackleExpires, 13);
    EXPECT_EQ(b.tackleCount, 14);
}

TEST_F(ParserTest, BodyViewWordsAndNobodyFocused)
{
    // high is 1 and low is 0, while narrow, normal and wide are 0, 1 and 2. A focus target of none
    // gives side 'n' and unum -1.
    struct Case {
        const char* quality;
        const char* width;
        int q, w;
    } cases[] = {{"high", "narrow", 1, 0}, {"high", "normal", 1, 1}, {"low", "wide", 0, 2}};
    for (const Case& c : cases) {
        std::string msg =
            std::string("(sense_body 1 (view_mode ") + c.quality + " " + c.width +
            ") (stamina 1 1) (speed 0 0) (head_angle 0) (kick 0) (dash 0) (turn 0) (say 0)"
            " (turn_neck 0) (catch 0) (move 0) (change_view 0) (arm (movable 0)"
            " (expires 0) (target 0 0) (count 0)) (focus (target none) (count 0))"
            " (tackle (expires 0) (count 0)))";
        p.clear();
        ASSERT_EQ(parse(msg), 1) << out;
        EXPECT_EQ(p.bodies[0]->viewQuality, c.q);
        EXPECT_EQ(p.bodies[0]->viewWidth, c.w);
        EXPECT_EQ(p.bodies[0]->focusSide, 'n');
        EXPECT_EQ(p.bodies[0]->focusUnum, -1);
    }
}

TEST_F(ParserTest, BodyFailuresDiscardTheReport)
{
    const std::string full = FULL_BODY;
    // Builds a copy of FULL_BODY with one substring replaced; the substring must occur in it,
    // since find() is not checked.
    auto replaced = [&full](const std::string& from, const std::string& to) {
        std::string s = full;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Each case breaks FULL_BODY in one place: a bad time, a missing last group, an extra group,
    // or an extra stamina number. Others use bad view words, a group without a name, a bad count,
    // a focus target without side or number, or no final bracket.
    struct Case {
        std::string msg;
        const char* failure;
    } cases[] = {
        {"(sense_body x)", "Expecting NUMBER"},
        {replaced(" (tackle (expires 13) (count 14))", ""), "Expecting LPAREN"},
        {replaced("(tackle (expires 13) (count 14))", "(tackle (expires 13) (count 14)) (extra 1)"),
         "Expecting RPAREN"},
        {replaced("(stamina 7326.91 0.912946)", "(stamina 7326.91 0.912946 130600)"),
         "Expecting RPAREN"},
        {replaced("(view_mode low wide)", "(view_mode medium wide)"), "Expecting WORD: high, low"},
        {replaced("(view_mode low wide)", "(view_mode low huge)"),
         "Expecting WORD: narrow, normal, wide"},
        {replaced("(kick 4)", "(4)"), "Expecting WORD"},
        {replaced("(kick 4)", "(kick x)"), "Expecting NUMBER"},
        {replaced("(target r 11)", "(target 11)"), "Expecting CHAR or WORD"},
        {replaced("(target r 11)", "(target r)"), "Expecting NUMBER"},
        {full.substr(0, full.size() - 1), "Expecting RPAREN"},
    };
    for (const Case& c : cases) {
        p.clear();
        EXPECT_EQ(parse(c.msg), 0) << c.msg;
        EXPECT_EQ(out.find(std::string("PARSE_FAIL: ") + c.failure + "\n"), 0u) << c.msg << "\n"
                                                                                << out;
        EXPECT_EQ(err, "BIG BAD PARSER ERROR EXITING...\n");
        // A failed report hands nothing over, even when most of its groups were read.
        EXPECT_TRUE(p.bodies.empty()) << c.msg;
    }
}

// ------------------------------------------------------------- others

TEST_F(ParserTest, PlayerTypeTakesTwelveGroupsByPosition)
{
    // Groups after the id are taken by position, whatever their names. The empty kick_rand group
    // reads as 0, and the two groups after the eleventh value change nothing.
    EXPECT_EQ(parse("(player_type (id 3)(player_speed_max 1.05)(stamina_inc_max 48.46)"
                    "(player_decay 0.499)(inertia_moment 7.47)(dash_power_rate 0.0054)"
                    "(player_size 0.3)(kickable_margin 0.76)(kick_rand)(extra_stamina 71.7)"
                    "(effort_max 0.91)(effort_min 0.51)(kick_power_rate 0.027)(more 1))"),
              1);
    ASSERT_EQ(p.playerTypes.size(), 1u);
    const RecordingParser::PlayerType& t = p.playerTypes[0];
    EXPECT_EQ(t.id, 3);
    const float expected[11] = {1.05f, 48.46f, 0.499f, 7.47f, 0.0054f, 0.3f,
                                0.76f, 0.0f,   71.7f,  0.91f, 0.51f};
    for (int i = 0; i < 11; ++i)
        EXPECT_FLOAT_EQ(t.values[i], expected[i]) << i;
}

TEST_F(ParserTest, PlayerTypeFailures)
{
    // Failures: the id outside brackets, a group without a name, and an extra number in a group.
    EXPECT_EQ(parse("(player_type id 3)"), 0);
    EXPECT_EQ(out.find("PARSE_FAIL: Expecting LPAREN\n"), 0u);
    EXPECT_EQ(parse("(player_type (3))"), 0);
    EXPECT_EQ(out.find("PARSE_FAIL: Expecting WORD\n"), 0u);
    EXPECT_EQ(parse("(player_type (id 3 4))"), 0);
    EXPECT_EQ(out.find("PARSE_FAIL: Expecting RPAREN\n"), 0u);
    // A single value group is too few; no type is recorded by any of these messages.
    EXPECT_EQ(parse("(player_type (id 3)(a 1))"), 0);
    EXPECT_TRUE(p.playerTypes.empty());
}

TEST_F(ParserTest, ChangePlayerType)
{
    // Missing numbers read as uniform 0 and type -1, and each message is still accepted.
    EXPECT_EQ(parse("(change_player_type 2 5)"), 1);
    EXPECT_EQ(parse("(change_player_type 2)"), 1);
    EXPECT_EQ(parse("(change_player_type)"), 1);
    ASSERT_EQ(p.typeChanges.size(), 3u);
    EXPECT_EQ(p.typeChanges[0].unum, 2);
    EXPECT_EQ(p.typeChanges[0].type, 5);
    EXPECT_EQ(p.typeChanges[1].unum, 2);
    EXPECT_EQ(p.typeChanges[1].type, -1);
    EXPECT_EQ(p.typeChanges[2].unum, 0);
    EXPECT_EQ(p.typeChanges[2].type, -1);
}

TEST_F(ParserTest, OkWarningAndError)
{
    // ok and warning are accepted silently, but each needs a word after it.
    EXPECT_EQ(parse("(ok team_names (team l Alpha) (team r Beta))\n"), 1);
    EXPECT_EQ(parse("(warning moving_to_opponent_field)"), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(parse("(ok 3)"), 0);
    EXPECT_EQ(out.find("PARSE_FAIL: Expecting WORD\n"), 0u);
    EXPECT_EQ(parse("(warning)"), 0);

    // An error reply is printed and accepted. Without its bracket it fails, with a reason naming
    // ParseError.
    EXPECT_EQ(parse("(error illegal_command_form)"), 1);
    EXPECT_EQ(out, "Received Error Message: illegal_command_form\n");
    EXPECT_EQ(parse("(error no_closing_bracket"), 0);
    EXPECT_EQ(out.find("PARSE_FAIL: Expecting RPAREN in ParseError\n"), 0u);
}

TEST(RefereeMessages, PlayModeTable)
{
    // Checks both ends of the referee table and two entries. PLAY_ON indexes it, and
    // NUM_REFEREE_MESSAGES - 1 is its last entry.
    EXPECT_STREQ(RefereeMessages[0], "before_kick_off");
    EXPECT_STREQ(RefereeMessages[PLAY_ON], "play_on");
    EXPECT_STREQ(RefereeMessages[23], "goal_l_");
    EXPECT_STREQ(RefereeMessages[NUM_REFEREE_MESSAGES - 1], "penalty_taken_r");
}

}  // namespace
