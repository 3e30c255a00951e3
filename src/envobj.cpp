/*
 * Builds the perceived objects with every reported number marked unknown, maps flag and line names
 * to fixed field coordinates and directions, and prints each kind for debugging. Flag::get_x and
 * get_y both branch first on kind (goal post, penalty-area flag, field flag) and then on the
 * letters and number. Each subclass printer writes its own fields and then hands the object to the
 * EnvObj printer through a cast, so the common fields come last.
 */
#include "envobj.h"

#include <ostream>

#include "stringutils.h"

// tackling is the only common field with no UNKNOWN value; it starts false.
EnvObj::EnvObj()
    : bodyDir(UNKNOWN),
      headDir(UNKNOWN),
      pointDir(UNKNOWN),
      tackling(false),
      speed(UNKNOWN),
      speedDir(UNKNOWN),
      dist(UNKNOWN),
      dir(UNKNOWN),
      distChg(UNKNOWN),
      dirChg(UNKNOWN)
{
}

Ball::Ball() : time(0) {}

Player::Player() : team(), unum(0), goalie(false) {}

// A number of -1 passes neither number test below, so a flag without one takes the goal-line x and
// the 34 m y in get_x and get_y.
Flag::Flag() : kind(' '), letter1(' '), letter2(' '), number(-1), spare1(0), spare2(0) {}

namespace {

// The side lines carry flags at 10 m steps that stand 5 m outside the field.
bool isOuterNumber(int number)
{
    return number == 0 || number == 10 || number == 20 || number == 30 || number == 40 ||
           number == 50;
}

// On the 'l' and 'r' lines the numbers 10, 20 and 30 are themselves the distance in y; any other
// number gives 34.
bool isInnerNumber(int number)
{
    return number == 10 || number == 20 || number == 30;
}

}  // namespace

float Flag::get_x(char side) const
{
    const float s = side == 'l' ? 1.0f : -1.0f;
    if (kind == 'g') {
        if (letter1 == 'l')
            return -52.5f * s;
        if (letter1 == 'r')
            return 52.5f * s;
        return 0.0f;
    }
    if (kind == 'p') {
        if (letter1 == 'l')
            return -36.0f * s;
        if (letter1 == 'r')
            return 36.0f * s;
        return 0.0f;
    }
    switch (letter1) {
        case 'l':
            // For example letter1 'l' with number 20 answers -57.5 for side 'l' and 57.5 for side
            // 'r'; number -1 answers -52.5.
            return (isOuterNumber(number) ? -57.5f : -52.5f) * s;
        case 'r':
            return (isOuterNumber(number) ? 57.5f : 52.5f) * s;
        case 't':
        case 'b':
            // Along the top and bottom the number is the distance in x, so 't', 'l', 30 lies at
            // -30 for side 'l'.
            if (letter2 == 'l')
                return -static_cast<float>(number) * s;
            if (letter2 == 'r')
                return static_cast<float>(number) * s;
            return 0.0f;
        default:  // 'c' and unnamed flags
            return 0.0f;
    }
}

float Flag::get_y(char side) const
{
    const float s = side == 'l' ? 1.0f : -1.0f;
    if (kind == 'g') {
        if (letter2 == 't')
            return -7.01f * s;
        if (letter2 == 'b')
            return 7.01f * s;
        return 0.0f;
    }
    if (kind == 'p') {
        if (letter2 == 't')
            return -20.16f * s;
        if (letter2 == 'b')
            return 20.16f * s;
        return 0.0f;
    }
    switch (letter1) {
        case 'c':
            if (letter2 == 't')
                return -34.0f * s;
            if (letter2 == 'b')
                return 34.0f * s;
            return 0.0f;
        case 'l':
        case 'r':
            // For example 'r', 'b', 20 answers 20 for side 'l', while 'r', 'b', -1 answers 34.
            if (letter2 == 't')
                return (isInnerNumber(number) ? -static_cast<float>(number) : -34.0f) * s;
            if (letter2 == 'b')
                return (isInnerNumber(number) ? static_cast<float>(number) : 34.0f) * s;
            return 0.0f;
        // Flags named only 't' or 'b' take 39 in size whatever their number.
        case 't':
            return -39.0f * s;
        case 'b':
            return 39.0f * s;
        default:
            return 0.0f;
    }
}

Line::Line() : letter(' ') {}

float Line::dir_from_centre(char side) const
{
    const bool left = side == 'l';
    // Every line's answer differs by a half turn between sides; for side 'l' the bottom line, at
    // positive y, lies at 90.
    switch (letter) {
        case 'l':
            return left ? 180.0f : 0.0f;
        case 'r':
            return left ? 0.0f : 180.0f;
        case 'b':
            return left ? 90.0f : -90.0f;
        case 't':
            return left ? -90.0f : 90.0f;
        default:
            return 0.0f;
    }
}

Goal::Goal() : side(' ') {}

std::ostream& operator<<(std::ostream& os, const EnvObj& obj)
{
    // pointDir and tackling are not written.
    return os << "EnvObj = [" << obj.dir << ", " << obj.dist << ", " << obj.dirChg << ", "
              << obj.distChg << ", " << obj.speed << ", " << obj.speedDir << ", " << obj.bodyDir
              << ", " << obj.headDir << "]";
}

std::ostream& operator<<(std::ostream& os, const Ball& ball)
{
    // Only the common fields are written; the ball's time is not.
    return os << static_cast<const EnvObj&>(ball);
}

std::ostream& operator<<(std::ostream& os, const Player& player)
{
    return os << "Player = [" << player.team << ", " << player.unum << ", " << player.goalie << "] "
              << static_cast<const EnvObj&>(player);
}

std::ostream& operator<<(std::ostream& os, const Flag& flag)
{
    return os << "Flag = [" << flag.letter1 << ", " << flag.letter2 << ", " << flag.number << ", "
              << flag.kind << "] " << static_cast<const EnvObj&>(flag);
}

std::ostream& operator<<(std::ostream& os, const Line& line)
{
    return os << "Line = [" << line.letter << "] " << static_cast<const EnvObj&>(line);
}

std::ostream& operator<<(std::ostream& os, const Goal& goal)
{
    return os << "Goal = [" << goal.side << "] " << static_cast<const EnvObj&>(goal);
}
