#ifndef TROPISTICAGENT_H
#define TROPISTICAGENT_H

#include "bodyinfo.h"
#include "clockworkagent.h"
#include "envobj.h"
#include "newstring.h"
#include "player.h"
#include "stringutils.h"

// The fourth agent layer: reactions to single perceptions while a visual
// message is parsed, before any deliberation. The goalie catches a ball that
// comes within reach, a chasing agent re-plans its run onto the ball on every
// new sighting, and an agent moving along a direction steps round a player in
// its way. It also gives the two motor formulas every higher layer uses.
// Everything runs in the receiving thread.
//
// Every command queued here is untagged and appended under the main queue's
// mutex, one lock per insertion, so the dispatch loop may take a command
// between two of them. The catch goes straight to the socket; neck turns go
// into the pending neck command.
class TropisticAgent : public ClockWorkAgent {
public:
    // Bits of the reactive mode.
    static constexpr int MODE_NONE = 0;
    static constexpr int MODE_COVER_ZONE = 1;
    static constexpr int MODE_CHASE = 2;
    static constexpr int MODE_AVOID = 4;

    // The formation position of the goalie.
    static constexpr int GOALIE_POSITION = 16;

    explicit TropisticAgent(AgentParameters* params);
    ~TropisticAgent() override;

    // Sensor
    // Queues a turn of 45 degrees.
    void idle() override;
    // The catch and chase reactions, at most once per visual message time.
    void seeBall(Ball& ball) override;
    // Collision detection while avoiding (mode bit 4) and not told to wait.
    void seePlayer(Player& player) override;
    void seeFlag(Flag& flag) override;
    void seeGoal(Goal& goal) override;
    void seeLine(Line& line) override;
    void hearMessage(const String& msg) override;
    // The play-mode word becomes the fourth blank-separated token.
    void hearReferee(const String& msg) override;

    // Parser
    // A referee's text becomes the play-mode word; others are ignored.
    void ProcessAudio(String msg, int time, int sender, float dir, long unum) override;
    // The report becomes the current one. Used as the top layer, this layer
    // keeps the newest report and deletes the one before; the higher layers
    // replace this and keep their reports elsewhere.
    void ProcessBody(BodyInfo* body) override;
    // The current report's head angle; 0 without a report.
    float neckAngle() override;

    virtual void _markerSeeBall(Ball& ball);
    virtual void _markerSeePlayer(Player& player);
    // Plans one turn and up to three dashes that run onto the ball.
    virtual void _chaserSeeBall(Ball& ball);
    virtual void _chaserSeePlayer(Player& player);
    // Replaces the queued plan with a side-step round the player.
    virtual void _avoidPlayer(Player& player);
    // Avoids the player when it blocks the chase direction and nothing is
    // queued.
    virtual void _collisionDetection(Player& player);
    // The dash power that reaches, but does not pass, the top speed from
    // speed v.
    virtual double _maxdash(double v);
    // The turn command that turns the body by angle at speed v, within
    // [-180, 180].
    virtual double _movingTurn(double v, double angle);

    // Forget the time of the last ball reacted to (state of the whole
    // process; tests start afresh with it).
    static void resetStatics();

protected:
    // The current report's effort; 1 without a report or when the report's
    // value is no positive number (the dash formulas divide by it).
    double _effort() const;
    // Append a command to the main queue, under its mutex; a negative tag
    // leaves it untagged.
    void _queueBack(const String& cmd, int tag = -1);
    // Empty the main queue, under its mutex.
    void _flushQueue();
    // Commands in the main queue, read under its mutex.
    int _queuedCount();

    int reactiveMode;       // MODE_* bits
    float avoidSide;        // +1 or -1: the side the next avoidance passes on
    bool inPenaltyArea;     // agent and ball inside the own penalty area
    bool avoidWait;         // no collision detection while set
    float chaseDir;         // body-relative direction of the agent's run
    bool viewSynchronised;  // kept by the domain layer
    BodyInfo* currentBody;  // newest body report; not owned here

    // Time stamp of the last ball the layer reacted to.
    static int prev_time;

private:
    BodyInfo* _ownBody;  // the report this layer keeps when it is on top
};

#endif
