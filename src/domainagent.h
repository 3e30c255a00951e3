#ifndef DOMAINAGENT_H
#define DOMAINAGENT_H

#include <vector>

#include "adv2dgeom.h"
#include "domobjpool.h"
#include "envpool.h"
#include "newstring.h"
#include "player.h"
#include "stopwatch.h"
#include "taskorientedagent.h"
#include "tokenizer.h"

// The top agent layer: a world model carried from cycle to cycle. Each visual
// message revises the model, and the task layer decides on the model's
// projection into perceived objects instead of on the raw message. The layer
// keeps the agent's visual messages in step with the server's cycle through
// the view mode, decides once more on a body report when the next visual
// message will be late, shares ball and player news with team-mates in
// speaking turns, reads its coach's messages into the model and feeds every
// sent command into the model. The coach runs the task layer's coach cycle.
//
// Everything runs in the receiving thread except OnSentCmd (the dispatch
// loop), which takes the agent mutex and then the model's. The model's mutex
// is taken around every call into the model and by no model operation.
class DomainAgent : public TaskOrientedAgent {
public:
    static constexpr int DEFENDER_SLOTS = 5;

    explicit DomainAgent(AgentParameters* params);
    ~DomainAgent() override;

    int reason() override;
    void ProcessAudio(String msg, int time, int sender, float dir, long unum) override;
    void ProcessBody(BodyInfo* body) override;
    bool freeZone() override;
    void ProcessShortMessage(Tokenizer& tok, long number, int time) override;
    void ProcessCoachMessage(String text) override;
    void OnSentCmd(String cmd) override;
    // Adds the team-mates the model lacks at their formation points; with
    // skipVisible, not those the agent would see if they were there.
    virtual void anticipate(bool skipVisible);

    // The offside line and whether the agent stands beyond it.
    void ol_check();
    // number is one of the defenders the own coach named.
    bool opp_def(int number) const;

    // Team-mate messages.
    bool sayShortBall();
    void sayShortBallPlayers();
    void oodl_player(int& number, int& distance, int& direction, int& vx, int& vy, int& body,
                     int bodyLimit);
    static String encodeBall(int ballVx, int ballVy, int ballDist, int ballDir, int team,
                             int number, int dist, int dir, int vx, int vy, int body);
    static String encodePlayer(int dist, int dir, int vx, int vy, int body, int team, int number,
                               int dist2, int dir2, int vx2, int vy2, int body2);

protected:
    EdomObjPool* model;       // owned
    EnvObjPool projection;    // the model as perceived objects, for the decision
    EnvObjPool spare;         // kept for the layout; nothing uses it
    Stopwatch stopwatch;      // kept for the layout; nothing uses it

    int seeTime;
    int prevSeeTime;
    int bodyTime;
    int prevBodyTime;
    int seeInterval;
    int prevSeeInterval;
    bool decidedOnBody;
    int seeCount;
    int prevSeeCount;
    int defenders[DEFENDER_SLOTS];

    // What freeZone reads of the model, copied under the model's mutex when
    // a decision locks the model. The dispatch loop moves the model's own
    // pose (OnSentCmd) while the decision runs, and anticipate asks freeZone
    // with the model's mutex already held, so freeZone reads this copy and
    // never the model or its mutex. Unknown components stay 10000 as the
    // model keeps them.
    struct ModelSnapshot {
        struct PlayerPlace {
            int age;
            evector relPos;
            evector absPos;
            MEdomPlayer::m_edom_player_team team;
            int num;
        };
        bool taken = false;  // false until the first decision on the model
        evector selfPos;
        eangle selfBody;  // field direction
        std::vector<PlayerPlace> players;
    };
    ModelSnapshot snapshot;
    // Fills snapshot from the model; the caller holds the model's mutex.
    void _snapshotModel();

public:
    // --- The cycle's own steps

    // The body-direction condition of the anticipation gates and of
    // freeZone: the field body direction taken in radians exceeds 90 in
    // magnitude, which only an unknown direction does.
    static bool bodyDirectionGate(const eangle& selfBody);
    // Whether uniform number u is in its speaking turn at see time t when
    // each number speaks for period cycles in turn (no turn for a period
    // below 1).
    static bool inTurn(int t, int u, int period);

protected:
    // The steps below that read or change the model expect its mutex held.
    // The working memory's side letter to the landmarks' side.
    void _setModelSide();
    // The model revised from the perceived store.
    void _reviseModel();
    // This agent's speaking turn at see time t: its own turn, number 11's
    // when it is number 5 and the ball is in the opponent half; never
    // without a ball model.
    bool _speakingTurn(int t) const;
    // The anticipation gate of a late see (onBody false) or of a decision
    // on a body report, whose ball must lie a little closer.
    bool _anticipationGate(bool onBody) const;
    // The snapshot, the projection and the model pose for the decision.
    void _projectModel();
    // The task layer's decision on the projection (no model lock held).
    void _decideOnProjection();
    // Empties the main queue under its mutex.
    void _emptyMainQueue();
    // The queue flush near the ball: its condition on the model.
    bool _ballAtFeet() const;

    int firstSwitch;    // the narrow view has been asked for
    double prev_speed;  // the speed of the previous body report
};

#endif
