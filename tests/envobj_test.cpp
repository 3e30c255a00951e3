/*
 * Checks the objects a visual message is parsed into: every field of a fresh object starts at the
 * unknown marker or a blank name, each flag's field position read from the left side and mirrored
 * through the centre for the other side, each line's direction from the centre, and the text an
 * object prints as.
 */
#include "envobj.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

// The unknown marker that every float field of a fresh object is expected to hold.
constexpr float U = EnvObj::UNKNOWN;

// Builds a flag from the four parts of its name, leaving its measured fields at their defaults.
Flag makeFlag(char kind, char letter1, char letter2, int number)
{
    Flag f;
    f.kind = kind;
    f.letter1 = letter1;
    f.letter2 = letter2;
    f.number = number;
    return f;
}

TEST(EnvObj, NewObjectsKnowNothing)
{
    Player p;
    for (float v : {p.bodyDir, p.headDir, p.pointDir, p.speed, p.speedDir, p.dist, p.dir, p.distChg,
                    p.dirChg})
        EXPECT_EQ(v, U);
    EXPECT_FALSE(p.tackling);
    EXPECT_STREQ(p.team.c_str(), "");
    EXPECT_EQ(p.unum, 0);
    EXPECT_FALSE(p.goalie);

    Flag f;
    EXPECT_EQ(f.kind, ' ');
    EXPECT_EQ(f.letter1, ' ');
    EXPECT_EQ(f.letter2, ' ');
    EXPECT_EQ(f.number, -1);
    EXPECT_EQ(Ball().time, 0);
    EXPECT_EQ(Line().letter, ' ');
    EXPECT_EQ(Goal().side, ' ');
}

TEST(Flag, FieldPositionsForTheLeftSide)
{
    // Each case pairs a flag's name with the position it has when seen from the left side.
    struct Case {
        Flag flag;
        float x, y;
    } cases[] = {
        {makeFlag('g', 'l', 't', -1), -52.5f, -7.01f},
        {makeFlag('g', 'r', 'b', -1), 52.5f, 7.01f},
        {makeFlag('p', 'l', 'c', -1), -36.0f, 0.0f},
        {makeFlag('p', 'r', 't', -1), 36.0f, -20.16f},
        {makeFlag('p', 'l', 'b', -1), -36.0f, 20.16f},
        {makeFlag(' ', 'c', ' ', -1), 0.0f, 0.0f},
        {makeFlag(' ', 'c', 't', -1), 0.0f, -34.0f},
        {makeFlag(' ', 'c', 'b', -1), 0.0f, 34.0f},
        {makeFlag(' ', 'l', 't', -1), -52.5f, -34.0f},
        {makeFlag(' ', 'r', 'b', -1), 52.5f, 34.0f},
        {makeFlag(' ', 'l', 't', 30), -57.5f, -30.0f},
        {makeFlag(' ', 'r', 'b', 10), 57.5f, 10.0f},
        {makeFlag(' ', 'l', '0', 0), -57.5f, 0.0f},
        {makeFlag(' ', 'r', '0', 0), 57.5f, 0.0f},
        {makeFlag(' ', 't', 'l', 50), -50.0f, -39.0f},
        {makeFlag(' ', 't', 'r', 10), 10.0f, -39.0f},
        {makeFlag(' ', 'b', 'l', 40), -40.0f, 39.0f},
        {makeFlag(' ', 't', '0', 0), 0.0f, -39.0f},
        {Flag(), 0.0f, 0.0f},  // an unnamed (close) flag
    };
    for (const Case& c : cases) {
        const Flag& f = c.flag;
        EXPECT_FLOAT_EQ(f.get_x('l'), c.x) << f;
        EXPECT_FLOAT_EQ(f.get_y('l'), c.y) << f;
        // Any other side sees every landmark through the centre.
        EXPECT_FLOAT_EQ(f.get_x('r'), -c.x) << f;
        EXPECT_FLOAT_EQ(f.get_y('r'), -c.y) << f;
    }
}

TEST(Line, DirectionFromTheCentre)
{
    struct Case {
        char letter;
        float left, right;
    } cases[] = {{'l', 180, 0}, {'r', 0, 180}, {'b', 90, -90}, {'t', -90, 90}, {' ', 0, 0}};
    for (const Case& c : cases) {
        Line line;
        line.letter = c.letter;
        EXPECT_FLOAT_EQ(line.dir_from_centre('l'), c.left) << c.letter;
        EXPECT_FLOAT_EQ(line.dir_from_centre('r'), c.right) << c.letter;
    }
}

TEST(EnvObj, PrintsKindFieldsFirst)
{
    Flag f = makeFlag('p', 'l', 'c', -1);
    f.dist = 2;
    f.dir = 1;
    std::ostringstream os;
    os << f;
    // The flag's name parts come first, then its kind; the EnvObj part starts with dir 1 and dist
    // 2, and the six fields left unset print as 10000.
    EXPECT_EQ(os.str(),
              "Flag = [l, c, -1, p] EnvObj = [1, 2, 10000, 10000, 10000, 10000, 10000, 10000]");

    Ball b;
    std::ostringstream ball;
    ball << b;
    // rfind at position 0 only tests a prefix: a ball prints its EnvObj part with nothing of its
    // own before it.
    EXPECT_EQ(ball.str().rfind("EnvObj = [", 0), 0u);
}

}  // namespace
