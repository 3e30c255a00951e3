#ifndef ENVOBJ_H
#define ENVOBJ_H

#include <iosfwd>

#include "newstring.h"

// One thing seen in one visual message, as the server reported it relative
// to the observer's body. Every number starts as UNKNOWN (not reported).
//
// The objects are plain data without virtual operations: whoever deletes one
// must delete it through its own kind (Ball*, Player*, ...), never through
// an EnvObj pointer.
//
// In the online coach's store dist, dir, distChg and dirChg hold the field
// position x, y and the velocity x, y instead.
class EnvObj {
public:
    static constexpr float UNKNOWN = 10000.0f;

    EnvObj();

    float bodyDir;   // the seen player's body facing, degrees
    float headDir;   // the seen player's head facing, degrees
    float pointDir;  // where the seen player points, degrees
    bool tackling;
    float speed;     // set only by the world model's projection
    float speedDir;  // set only by the world model's projection
    float dist;      // metres from the observer
    float dir;       // degrees relative to the observer's body
    float distChg;
    float dirChg;
};

class Ball : public EnvObj {
public:
    Ball();

    int time;  // cycle of the visual message
};

class Player : public EnvObj {
public:
    Player();

    String team;  // without quotes; empty when not reported
    int unum;     // 0 when not reported
    bool goalie;
};

// Letters follow the server's names: l left, r right, t top, b bottom,
// c centre; top lies towards negative y.
class Flag : public EnvObj {
public:
    Flag();

    // Field position for a team playing on side 'l'; any other side letter
    // negates both. A flag with no known position answers 0.
    float get_x(char side) const;
    float get_y(char side) const;

    char kind;  // ' ' field flag, 'g' goal post, 'p' penalty-area flag
    char letter1;
    char letter2;
    int number;  // -1 when none
    int spare1;  // kept for the layout; nothing reads them
    int spare2;
};

class Line : public EnvObj {
public:
    Line();

    // Direction in degrees from the field centre to this line.
    float dir_from_centre(char side) const;

    char letter;  // 'l', 'r', 't' or 'b'
};

class Goal : public EnvObj {
public:
    Goal();

    char side;  // 'l' or 'r'
};

std::ostream& operator<<(std::ostream& os, const EnvObj& obj);
std::ostream& operator<<(std::ostream& os, const Ball& ball);
std::ostream& operator<<(std::ostream& os, const Player& player);
std::ostream& operator<<(std::ostream& os, const Flag& flag);
std::ostream& operator<<(std::ostream& os, const Line& line);
std::ostream& operator<<(std::ostream& os, const Goal& goal);

#endif
