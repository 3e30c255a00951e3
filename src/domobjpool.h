#ifndef DOMOBJPOOL_H
#define DOMOBJPOOL_H

#include <cassert>
#include <vector>

#include "adv2dgeom.h"
#include "bodyinfo.h"
#include "clockworkagent.h"
#include "domobj.h"
#include "envpool.h"
#include "mythread.h"
#include "newstring.h"

// The world model: the model objects and the agent's own pose, kept true
// between visual messages by dead reckoning from the commands sent and the
// body reports received, revised from every visual message and from heard
// reports, and projected back into a store of perceived objects.
//
// No operation takes the lock: the owner holds `mutex` around every call,
// and a move taken in by `action` (which empties the model) must not run in
// the middle of another operation.
class EdomObjPool {
public:
    // Objects not confirmed for this many cycles are dropped.
    static constexpr int MAX_AGE = 20;
    // Player models kept after a revision.
    static constexpr int MAX_PLAYER_MODELS = 21;

    EdomObjPool();
    ~EdomObjPool();

    EdomObjPool(const EdomObjPool&) = delete;
    EdomObjPool& operator=(const EdomObjPool&) = delete;

    // --- Commands, body reports and ageing

    // Takes a sent command in: a move sets the position and empties the
    // model; another command becomes pending unless one already is.
    void action(const ActionCmd& cmd);
    // A body report: the confirmed effect of the pending command, the own
    // velocity and position, then one cycle of every object.
    void update(const BodyInfo& report);
    // Time, view and the server's counts from the report.
    void reviseSelf(const BodyInfo& report);
    // One cycle of every object, then cull.
    void update(int t);
    // Drops what is too old or no longer placed.
    void cull();
    // Every relative position again from the pose, without ageing.
    void recalcRelPos();
    void updateSelf();

    // --- Revision from a visual message (in this order)

    // The own body direction from the farthest line, the position from the
    // nearest named flag, then every relative position again.
    void triangulate(EnvObjPool& seen);
    void reviseBalls(EnvObjPool& seen);
    // Goals and players.
    void revise(EnvObjPool& seen);
    void reviseLines(EnvObjPool& seen);
    void reviseFlags(EnvObjPool& seen);
    void revisePlayers(EnvObjPool& seen);

    // --- Revision from heard reports (field-frame positions and velocities)

    // A ball reported at cycle `reportTime` with the given age.
    void reviseBalls(const evector& abs, const evector& vel, int reportAge, int reportTime);
    // A team-mate's report on one player.
    void reviseTeamPlayers(int n, const evector& abs, const evector& vel, const eangle& bodyDir,
                           MEdomPlayer::m_edom_player_team t, int reportAge);
    // One player of the coach's field state (the caller has emptied the
    // player models first).
    void revisePlayersOnCoach(int n, const evector& abs, const evector& vel, const eangle& bodyDir,
                              MEdomPlayer::m_edom_player_team t, int reportAge);
    void revisePlayers(int n, const evector& abs, const evector& vel, const eangle& bodyDir);
    // At most MAX_PLAYER_MODELS player models: the oldest go first.
    void truncatePlayers();
    void cleanPlayers();

    // --- Projection

    // Empties the store and fills it with the model as one visual message.
    void project(EnvObjPool& store);
    void projectLines(EnvObjPool& store);
    void projectFlags(EnvObjPool& store);
    void projectPlayers(EnvObjPool& store);
    void projectBalls(EnvObjPool& store);

    MutexClass mutex;
    String ownTeam;
    String enemyTeam;
    // The push of the last confirmed dash, relative to the body direction.
    evector dashAccel;
    int enemyGoalie;

    std::vector<SEdomLine> lines;
    std::vector<SEdomFlag> flags;
    std::vector<MEdomPlayer> players;
    std::vector<MEdomBall> balls;

    evector selfPos;
    eangle selfBody;  // field direction

    ActionCmd lastCmd;
    int cmdAge;  // body reports since lastCmd was taken in; 0: pending

    int seenLines;
    int seenFlags;
    int seenPlayers;
    int seenBalls;

    // Sightings of this identity are taken as unnumbered.
    MEdomPlayer::m_edom_player_team blankTeam;
    int blankNum;

    int time;
    int seeTime;
    int prevSeeTime;

    eangle viewWidth;
    int viewQuality;  // 1 high, 0 low
    evector selfVel;  // direction relative to the body
    eangle selfHead;  // relative to the body

    int kickCount;
    int dashCount;
    int turnCount;
    int expectedCount;  // the count that confirms the pending command
    bool graceUsed;     // the pending command waits through one more report

private:
    void _applyConfirmed();
    void _ownStateFrom(const BodyInfo& report);
    // One player sighting in the vectors, by identity.
    void _sightPlayer(const Player& seen);
    // The merge pass over the player models; merge tells whether two models
    // that are not the same player belong together.
    template <typename Rule>
    void _mergePlayers(Rule merge);
    // The view-cone test of each model not confirmed this cycle; one that is
    // then no longer placed is removed.
    template <typename T>
    void _viewCone(std::vector<T>& models);
    // Steps a model from a report's cycle up to the model's time.
    void _catchUp(MEdomBall& ball, int reportTime);
};

// Removes element i by moving the last element into its place; i must lie
// below the vector's size.
template <typename T>
void vec_erase(std::vector<T>& v, unsigned int i)
{
    assert(i < v.size());
    if (i + 1 < v.size())
        v[i] = v.back();
    v.pop_back();
}

#endif
