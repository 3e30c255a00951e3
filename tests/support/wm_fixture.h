#ifndef TESTS_SUPPORT_WM_FIXTURE_H
#define TESTS_SUPPORT_WM_FIXTURE_H

#include <string>

#include "bodyinfo.h"
#include "envobj.h"
#include "envpool.h"
#include "player.h"
#include "tvkconfig.h"
#include "workingmem.h"

// A hand-made perception and a working memory over it, for tests of the
// working memory and of the layers that read it.
//
// The formation tables of `params` hold a different point and zone for each
// formation position n (entry n - 1):
//   startPos[n - 1]    = (-n, n / 2)
//   defenceHome[n - 1] = (-10 - n, n)
//   attackHome[n - 1]  = (10 + n, n)
//   defenceZone[n - 1] = (-30 - n, -20) .. (-n, 20)
//   attackZone[n - 1]  = (n, -20) .. (30 + n, 20)
// The configuration globals are read as they are when the fixture is built.
// The possession counters are reset, so every fixture starts a fresh run.
//
// Objects are added to `pool` in call order (slot order). The ball adder also
// points `wm.ball` at the ball, sets `wm.ballSeen` and `wm.ballRel`, as the
// update rules do.
class WmFixture {
public:
    static constexpr float UNKNOWN = EnvObj::UNKNOWN;

    explicit WmFixture(int role = 2, char side = 'l', const char* team = "Alpha");
    ~WmFixture();

    WmFixture(const WmFixture&) = delete;
    WmFixture& operator=(const WmFixture&) = delete;

    // Own position and body direction (sets `toRelative` too).
    void setPose(float x, float y, double orientation);

    // The body report the fixture owns; `wm.body` points at it. viewWidth:
    // 0 narrow, 1 normal, 2 wide.
    BodyInfo& setBody(int viewWidth = 1, float headAngle = 0, float speed = 0, float speedDir = 0);

    Ball* addBall(float dist, float dir, float distChg = UNKNOWN, float dirChg = UNKNOWN);
    // Relative distance and direction as the parser stores them.
    Player* addPlayer(const char* team, int unum, float dist, float dir, float bodyDir = UNKNOWN,
                      float headDir = UNKNOWN, bool goalie = false);
    Player* addMate(int unum, float dist, float dir, float bodyDir = UNKNOWN,
                    float headDir = UNKNOWN);
    Player* addOpponent(int unum, float dist, float dir, float bodyDir = UNKNOWN,
                        float headDir = UNKNOWN);
    // A player at a field point, seen from the current pose.
    Player* addMateAt(int unum, float x, float y);
    Player* addOpponentAt(int unum, float x, float y);

    // A flag or line by its server name ("f c", "f r t 10", "f g l b", "F",
    // "l b"), read by the agent's parser.
    Flag* addFlag(const char* name, float dist, float dir);
    Line* addLine(const char* name, float dist, float dir);

    // Empties the store and fills it from a whole visual message, read by
    // the agent's parser with the given neck angle. Answers the parser's
    // result (1 success).
    int loadSee(const std::string& text, float neck = 0);

    // The pose as seen from (x, y) facing orientation: relative distance and
    // direction of a field point.
    float distanceTo(float x, float y) const;
    float directionTo(float x, float y) const;

    EnvObjPool pool;
    AgentParameters params;
    WorkingMemory wm;
    BodyInfo bodyReport;

private:
    EnvObj* _parseOne(const std::string& name, float dist, float dir, int kind);
};

// Sets a configuration global (or any variable) for the life of the object.
template <typename T>
class ScopedSetting {
public:
    ScopedSetting(T& target, T value) : _target(target), _saved(target) { _target = value; }
    ~ScopedSetting() { _target = _saved; }

    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    T& _target;
    T _saved;
};

// The server constants that a player type installs, put back when the
// object goes.
struct TypeConstants {
    ScopedSetting<float> decay{PLAYER_DECAY, PLAYER_DECAY};
    ScopedSetting<float> inertia{INERTIA_MOMENT, INERTIA_MOMENT};
    ScopedSetting<float> rate{DASH_POWER_RATE, DASH_POWER_RATE};
    ScopedSetting<float> stamina{STAMINA_INC_MAX, STAMINA_INC_MAX};
    ScopedSetting<float> margin{KICKABLE_MARGIN, KICKABLE_MARGIN};
    ScopedSetting<float> area{KICKABLE_AREA, KICKABLE_AREA};
    ScopedSetting<float> top{PLAYER_SPEED_MAX, PLAYER_SPEED_MAX};
};

// Fills the formation tables of params as described above.
void fillFormationTables(AgentParameters& params);

#endif
