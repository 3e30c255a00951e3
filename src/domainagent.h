#ifndef DOMAINAGENT_H
#define DOMAINAGENT_H

#include <atomic>
#include <vector>

#include "adv2dgeom.h"
#include "domobjpool.h"
#include "envpool.h"
#include "newstring.h"
#include "player.h"
#include "stopwatch.h"
#include "taskorientedagent.h"
#include "tokenizer.h"

struct HeardPlayer;
struct HeardBall;
struct HeardPlayers;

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
    // Body reports after asking for the narrow view within which the view
    // must come into step; otherwise the request or the view change was lost
    // and the agent asks again. The server takes the request within the
    // interval in which it was sent; the narrow low view then brings visual
    // messages three, three and two to a cycle, so the next four whole
    // intervals show the closing pair (three, then two) once whatever the
    // phase: in step at the fifth report at the latest. Three reports more
    // (one turn of the pattern) leave room for a visual message counted on
    // the wrong side of a report.
    static constexpr int VIEW_RESYNC_REPORTS = 8;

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
    EdomObjPool* model;     // owned
    EnvObjPool projection;  // the model as perceived objects, for the decision
    EnvObjPool spare;       // kept for the layout; nothing uses it
    Stopwatch stopwatch;    // kept for the layout; nothing uses it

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

    int firstSwitch;              // the narrow view has been asked for
    int reportsSinceViewRequest;  // body reports out of step since it was
    // A command has gone out (set by the dispatch loop): until then the
    // start move stays queued.
    std::atomic<bool> commandSent;
    double prev_speed;  // the speed of the previous body report

    // --- Team-mate and coach messages, offside line (codec and offside files)

    // The codes a ball or player message gives the speaker itself.
    struct SelfCodes {
        int dist;
        int dir;
        int vx;
        int vy;
        int body;
    };

    // The readers' results into the model and the working memory.
    void _hearCoordination(const ShortMessage& m, int time);
    void _hearBall(const HeardBall& heard, int time);
    void _hearPlayers(const HeardPlayers& heard, long speaker);
    // One heard player as a model player of team (an MEdomPlayer team); an
    // opponent moves the offside line. The model's mutex is held.
    void _reviseHeard(const HeardPlayer& p, int team);
    // The speaker's codes from the model's own state; bodyLimit 7 or 31.
    SelfCodes _selfCodes(int bodyLimit) const;
    // The point where the formation expects uniform number n, from the
    // defence tables (defence) or the attack ones; false when n has no
    // formation position.
    bool _expectedPoint(int n, bool defence, Point& at);
    // Degrees of a direction; unknown stays 10000.
    static double _deg(const eangle& direction);
};

// What a team-mate's message or the own coach's field state says of one
// player: its field position about the field centre (polar), its velocity
// and its body direction, in the speaker's own-side frame; 10000 wherever
// the message gives the unknown code.
struct HeardPlayer {
    bool mate = false;  // the team flag as sent
    int number = 15;    // as sent, 0 to 15; 12 to 15 name no player
    double dist = 10000;
    double dir = 10000;
    double vx = 10000;
    double vy = 10000;
    double body = 10000;

    // A uniform number 0 (unknown) to 11.
    bool named() const { return number >= 0 && number <= 11; }
    evector position() const;
    evector velocity() const;
    eangle bodyDir() const { return eangle(body); }
};

// A ball message: the ball about the field centre and one player.
struct HeardBall {
    double vx = 0;
    double vy = 0;
    double dist = 0;
    double dir = 0;
    HeardPlayer player;

    evector position() const;
    evector velocity() const;
};

// A player message: the speaker's own state and one more player, whose team
// flag 0 is an opponent.
struct HeardPlayers {
    HeardPlayer speaker;
    HeardPlayer second;
};

// The own coach's field state: the ball and the 22 players, own numbers 1 to
// 11 in records 0 to 10, opponents 1 to 11 in records 11 to 21.
struct HeardField {
    static constexpr int RECORDS = 22;
    double ballDist = 0;
    double ballDir = 0;
    HeardPlayer players[RECORDS];
};

// The readers of the messages between team-mates and from the own coach:
// bits into values, nothing decided.
class MessageReader {
public:
    static HeardBall ball(const ShortMessage& m);
    static HeardPlayers players(const ShortMessage& m);
    // False, and nothing read, for a text shorter than a field state.
    static bool fieldState(const String& text, HeardField& out);
    // The numbers of a defender list ("?" letters "?", letter 'A' + number)
    // into slots, at most count of them; answers how many were read. A
    // letter that names no shirt number 1 to 11 empties its slot (-1).
    static int defenderList(const String& text, int* slots, int count);
};

#endif
