/*
 * Holds the tuning globals with their compiled-in defaults and the server constants of the player
 * type, and lets a text file override the tuning globals through TarveniCFGMap. LoadConfig reads
 * the file line by line. scanEntry splits each line into a key and a value, and applyEntry writes
 * the value through every table row whose key matches, as an int or a double according to the
 * row's type tag. A line that holds no entry is accepted only when it is blank or a '#' comment.
 * The server constants and EXHAUSTIVE_ATTEMPT have no table row, so no file can change them.
 */
#include "tvkconfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

// Tuning globals and their compiled-in defaults.
double BALL_SPEED_ERROR = 0.3;
int CMD_LATENCY = 3;
int CMD_IN_NETWORK = 1;
int TIME_BUF_DEC = 10;
double CONTROL_SPEED = 0.5;
double MINTURN = 5.0;
double GOAL_BUFFER = 5.0;
double TWIST_DRIBBLE_SPEED = 0.5;
double TWIST_CLEARANCE = 0.5;
double FLANK_BUFFER = 5.0;
int DEFAULT_OFFSIDE_INERTIA = 10;
int URGENT_OFFSIDE_INERTIA = 6;
double FIELD_INTERCEPT_SPEED = 0.5;
double GOALIE_INTERCEPT_SPEED = 0.7;
double MAX_INTERCEPT_ERROR = 90.0;
int HALF_TIME = 3000;
int KILL_TIME = 80;
double COVER_ATTEMPT = 20.0;
double GOALIE_COVER_ATTEMPT = 0.0;
double NEIGHBOURHOOD = 3.0;
double SHOOTING_DIST = 20.0;
double DRIBBLING_DIST = 65.0;
int BALL_INERTIA = 6;
double MIN_PASS_DIST = 9.0;
double DRIBBLE_ANGLE = 30.0;
double OWN_CONTROL_DISTANCE_STATIC = 5.0;
double ENEMY_CONTROL_DISTANCE = 7.5;
double CHASE_ATTEMPT = 10.0;
double CHASE_CONE = 25.0;
int POSSESSION_INERTIA = 6;
int SOLID_POSSESSION_INERTIA = 2;
double HOME_BUFFER = 2.0;
double OFFSIDE_ANGLE_BUFFER = 15.0;
double PASS_SAFETY_ANGLE = 15.0;
double CRITICAL_RANGE = 10.0;
double SAFETY_RADIUS = 1.0;
double GOALIE_HOME_BUFFER = 1.5;
double GOALIE_CHASE_ATTEMPT = 4.0;
double GOALIE_CATCH_CONFIDENCE = 10.0;
int MAXJUMPS = 2;
int MULTIPLEJUMPS = 0;
int AVOID_WAIT = 0;
int WIDE_MIDFIELD = 0;
int WIDE_ATTACK = 0;
double AGGRESSION = 5.0;
int PRESSING = 1;
double SHORT_PASS_DIST = 18.0;
int ALARM = 0;
int PASS_TOLERANCE = 0;
double NEAR_MARGIN = 0.7;
double PERFECT_MARGIN = 0.7;
double SAYBALL_DIST = 5.0;
double Y_SHIFT_COEFF = 1.0;
double PRESSING_LINE = 13.0;
int PERIOD = 4;
int WEAK_UPDATE = 1;
double EDGE = 0.3;
int POINT_KICKS = 0;
double LEAD_DEPTH = 3.0;
double SHORT_PRESS = 25.0;
double LONG_PRESS = 36.5;
double PASS_STOP = 2.5;
int DEFENCE = 1;
int ANTICIPATION = 0;
int EXTRA_DELAY = 0;

// Server constants. The derived values and EXHAUSTIVE_ATTEMPT are computed
// from constant expressions so that they are fixed before any code runs, no
// matter in which order the translation units are initialised.
namespace {
constexpr float DEFAULT_DASH_POWER_RATE = 0.006f;
constexpr float DEFAULT_STAMINA_INC_MAX = 45.0f;
constexpr float DEFAULT_PLAYER_DECAY = 0.4f;
constexpr float DEFAULT_INERTIA_MOMENT = 5.0f;
constexpr float DEFAULT_KICKABLE_MARGIN = 0.7f;
// With the default margin this is 0.085 + 0.7 + 0.3 = 1.085.
constexpr float DEFAULT_KICKABLE_AREA = 0.085 + DEFAULT_KICKABLE_MARGIN + 0.3;
// 0.006 * 100 / (1 - 0.4) = 1.0. At that speed the full-power gain of 0.6 per cycle just makes up
// for the decay, since 0.6 + 0.4 * 1.0 = 1.0.
constexpr float DEFAULT_PLAYER_SPEED_MAX =
    DEFAULT_DASH_POWER_RATE * 100 / (1 - DEFAULT_PLAYER_DECAY);
}  // namespace

// These runtime copies start from the constants above. EXHAUSTIVE_ATTEMPT reads the constants, not
// these globals, so assigning a global later leaves it unchanged.
float DASH_POWER_RATE = DEFAULT_DASH_POWER_RATE;
float STAMINA_INC_MAX = DEFAULT_STAMINA_INC_MAX;
float PLAYER_DECAY = DEFAULT_PLAYER_DECAY;
float INERTIA_MOMENT = DEFAULT_INERTIA_MOMENT;
float KICKABLE_MARGIN = DEFAULT_KICKABLE_MARGIN;
float KICKABLE_AREA = DEFAULT_KICKABLE_AREA;
float PLAYER_SPEED_MAX = DEFAULT_PLAYER_SPEED_MAX;

// With the defaults this is (1300 - 45) / (100 - 45) * 1.0, about 22.8.
const double EXHAUSTIVE_ATTEMPT = (1300.0 - DEFAULT_STAMINA_INC_MAX) /
                                  (100.0 - DEFAULT_STAMINA_INC_MAX) * DEFAULT_PLAYER_SPEED_MAX;

// Each row's type tag must match the declared type of its global, because applyEntry writes
// through the untyped pointer with the width the tag names. There is one row for each of the 65
// tuning globals.
CFGEntry TarveniCFGMap[65] = {
    {1, "BALL_SPEED_ERROR", &BALL_SPEED_ERROR},
    {0, "CMD_LATENCY", &CMD_LATENCY},
    {0, "CMD_IN_NETWORK", &CMD_IN_NETWORK},
    {0, "TIME_BUF_DEC", &TIME_BUF_DEC},
    {1, "CONTROL_SPEED", &CONTROL_SPEED},
    {1, "MINTURN", &MINTURN},
    {1, "GOAL_BUFFER", &GOAL_BUFFER},
    {1, "TWIST_DRIBBLE_SPEED", &TWIST_DRIBBLE_SPEED},
    {1, "TWIST_CLEARANCE", &TWIST_CLEARANCE},
    {1, "FLANK_BUFFER", &FLANK_BUFFER},
    {0, "DEFAULT_OFFSIDE_INERTIA", &DEFAULT_OFFSIDE_INERTIA},
    {0, "URGENT_OFFSIDE_INERTIA", &URGENT_OFFSIDE_INERTIA},
    {1, "FIELD_INTERCEPT_SPEED", &FIELD_INTERCEPT_SPEED},
    {1, "GOALIE_INTERCEPT_SPEED", &GOALIE_INTERCEPT_SPEED},
    {1, "MAX_INTERCEPT_ERROR", &MAX_INTERCEPT_ERROR},
    {0, "HALF_TIME", &HALF_TIME},
    {0, "KILL_TIME", &KILL_TIME},
    {1, "COVER_ATTEMPT", &COVER_ATTEMPT},
    {1, "GOALIE_COVER_ATTEMPT", &GOALIE_COVER_ATTEMPT},
    {1, "NEIGHBOURHOOD", &NEIGHBOURHOOD},
    {1, "SHOOTING_DIST", &SHOOTING_DIST},
    {1, "DRIBBLING_DIST", &DRIBBLING_DIST},
    {0, "BALL_INERTIA", &BALL_INERTIA},
    {1, "MIN_PASS_DIST", &MIN_PASS_DIST},
    {1, "DRIBBLE_ANGLE", &DRIBBLE_ANGLE},
    {1, "OWN_CONTROL_DISTANCE_STATIC", &OWN_CONTROL_DISTANCE_STATIC},
    {1, "ENEMY_CONTROL_DISTANCE", &ENEMY_CONTROL_DISTANCE},
    {1, "CHASE_ATTEMPT", &CHASE_ATTEMPT},
    {1, "CHASE_CONE", &CHASE_CONE},
    {0, "POSSESSION_INERTIA", &POSSESSION_INERTIA},
    {0, "SOLID_POSSESSION_INERTIA", &SOLID_POSSESSION_INERTIA},
    {1, "HOME_BUFFER", &HOME_BUFFER},
    {1, "OFFSIDE_ANGLE_BUFFER", &OFFSIDE_ANGLE_BUFFER},
    {1, "PASS_SAFETY_ANGLE", &PASS_SAFETY_ANGLE},
    {1, "CRITICAL_RANGE", &CRITICAL_RANGE},
    {1, "SAFETY_RADIUS", &SAFETY_RADIUS},
    {1, "GOALIE_HOME_BUFFER", &GOALIE_HOME_BUFFER},
    {1, "GOALIE_CHASE_ATTEMPT", &GOALIE_CHASE_ATTEMPT},
    {1, "GOALIE_CATCH_CONFIDENCE", &GOALIE_CATCH_CONFIDENCE},
    {0, "MAXJUMPS", &MAXJUMPS},
    {0, "MULTIPLEJUMPS", &MULTIPLEJUMPS},
    {0, "AVOID_WAIT", &AVOID_WAIT},
    {0, "WIDE_MIDFIELD", &WIDE_MIDFIELD},
    {0, "WIDE_ATTACK", &WIDE_ATTACK},
    {1, "AGGRESSION", &AGGRESSION},
    {0, "PRESSING", &PRESSING},
    {1, "SHORT_PASS_DIST", &SHORT_PASS_DIST},
    {0, "ALARM", &ALARM},
    {0, "PASS_TOLERANCE", &PASS_TOLERANCE},
    {1, "NEAR_MARGIN", &NEAR_MARGIN},
    {1, "PERFECT_MARGIN", &PERFECT_MARGIN},
    {1, "SAYBALL_DIST", &SAYBALL_DIST},
    {1, "Y_SHIFT_COEFF", &Y_SHIFT_COEFF},
    {1, "PRESSING_LINE", &PRESSING_LINE},
    {0, "PERIOD", &PERIOD},
    {0, "WEAK_UPDATE", &WEAK_UPDATE},
    {1, "EDGE", &EDGE},
    {0, "POINT_KICKS", &POINT_KICKS},
    {1, "LEAD_DEPTH", &LEAD_DEPTH},
    {1, "SHORT_PRESS", &SHORT_PRESS},
    {1, "LONG_PRESS", &LONG_PRESS},
    {1, "PASS_STOP", &PASS_STOP},
    {0, "DEFENCE", &DEFENCE},
    {0, "ANTICIPATION", &ANTICIPATION},
    {0, "EXTRA_DELAY", &EXTRA_DELAY},

};

namespace {

// The key and the value of a line each fit in a field of this many
// characters, the terminating NUL included.
const std::size_t FIELD_SIZE = 48;

bool isKeyChar(char c)
{
    // Only ASCII letters, digits and underscores are key characters. A key may begin with a digit,
    // and case matters because applyEntry compares keys exactly.
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isValueChar(char c)
{
    // There is no sign or exponent. "-1" leaves no value and makes the line invalid, and in "1e3"
    // the scan stops at the 'e', so the value is 1.
    return (c >= '0' && c <= '9') || c == '.';
}

bool isBlank(char c)
{
    // These are the six characters std::isspace accepts in the C locale, so a trailing '\r' from a
    // CRLF file is skipped like any other blank.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t skipBlanks(const std::string& s, std::size_t i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

// LoadConfig applies SCAN_ENTRY, lets SCAN_NO_ENTRY pass only for blank or comment lines, and
// always rejects SCAN_TOO_LONG.
enum ScanResult { SCAN_ENTRY, SCAN_NO_ENTRY, SCAN_TOO_LONG };

// A key line: a key of letters, digits and underscores from the first
// character, optional blanks, a colon, optional blanks and a value of digits
// and points; whatever follows the value does not matter.
ScanResult scanEntry(const std::string& line, std::string& key, std::string& value)
{
    std::size_t i = 0;
    while (i < line.size() && isKeyChar(line[i]))
        ++i;
    // A key must start in the first column. A line that begins with a blank or '#' lands here, and
    // the caller decides whether it is allowed.
    if (i == 0)
        return SCAN_NO_ENTRY;
    // With a field of 48, the longest key that is kept has 47 characters.
    if (i >= FIELD_SIZE)
        return SCAN_TOO_LONG;
    key.assign(line, 0, i);

    i = skipBlanks(line, i);
    // Any other separator, as in "MINTURN = 5", gives no entry. The caller then reports the line
    // as invalid, since it is neither blank nor a comment.
    if (i >= line.size() || line[i] != ':')
        return SCAN_NO_ENTRY;
    i = skipBlanks(line, i + 1);

    std::size_t start = i;
    while (i < line.size() && isValueChar(line[i]))
        ++i;
    if (i == start)
        return SCAN_NO_ENTRY;
    // The value has the same limit as the key: at most 47 characters.
    if (i - start >= FIELD_SIZE)
        return SCAN_TOO_LONG;
    value.assign(line, start, i - start);
    return SCAN_ENTRY;
}

// The digits before the first point; a number too large for an int gives the
// largest int.
int integerValue(const std::string& text)
{
    // strtol sets errno only on a range error, so a stale ERANGE left by earlier code must be
    // cleared first.
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    // The second test catches values that fit a 64-bit long but not an int, such as "3000000000".
    // No negative value can get here because a value has no sign, and a lone "." gives 0.
    if (errno == ERANGE || v > INT_MAX)
        return INT_MAX;
    return static_cast<int>(v);
}

void applyEntry(CFGEntry* map, int count, const std::string& key, const std::string& value)
{
    // The loop does not stop at a match, so every row with the key is set. A key that is in no row
    // is ignored without a message.
    for (int i = 0; i < count; ++i) {
        if (key != map[i].key)
            continue;
        // For the value "12.5", an int row gets 12 and a double row gets 12.5.
        if (map[i].type == 0)
            *static_cast<int*>(map[i].target) = integerValue(value);
        else if (map[i].type == 1)
            *static_cast<double*>(map[i].target) = std::strtod(value.c_str(), nullptr);
        else
            std::cerr << "Invalid type." << std::endl;
    }
}

}  // namespace

bool LoadConfig(CFGEntry* map, int count, const char* path)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "Error opening parameter config file: " << path << std::endl;
        return false;
    }

    std::string line;
    std::string key;
    std::string value;
    // number counts lines from 1 for the error message.
    for (int number = 1; std::getline(in, line); ++number) {
        // The text ends at a stray NUL, as it would for any C string.
        line.resize(std::strlen(line.c_str()));

        ScanResult scan = scanEntry(line, key, value);
        if (scan == SCAN_ENTRY) {
            applyEntry(map, count, key, value);
            continue;
        }
        if (scan == SCAN_NO_ENTRY) {
            // A line of blanks only, or one whose first non-blank character is '#', is skipped.
            // Any other text is invalid.
            std::size_t first = skipBlanks(line, 0);
            if (first == line.size() || line[first] == '#')
                continue;
        }
        // This is reached for a key or value that is too long, and for text that is neither an
        // entry, a blank line nor a comment. Reading stops here, so later lines are never applied.
        std::cerr << "Invalid entry line: " << number << " file " << path << std::endl;
        return false;
    }
    return true;
}
