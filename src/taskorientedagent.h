#ifndef TASKORIENTEDAGENT_H
#define TASKORIENTEDAGENT_H

#include "envpool.h"
#include "hystereticagent.h"
#include "newstring.h"
#include "player.h"
#include "workingmem.h"

// The sixth agent layer: tasks and their masks above the hysteretic layer's
// actions, and the online coach.
//
// For now a player runs the hysteretic cycle unchanged with an empty task
// mask, so no action fires; the coach runs its own cycle after every global
// visual message.
//
// The online coach follows the opponents' back line during play and, when
// play stops, tells its players the shirt numbers of that line (the defender
// list "?" letters "?", letter 'A' + number) and the whole field state (ball
// and 22 players, 128 characters). Both are said as free-form texts straight
// through the socket; the coach never queues a command.
class TaskOrientedAgent : public HystereticAgent {
public:
    static constexpr int SHIRTS = 11;         // opponent shirt numbers 1 to 11
    static constexpr int FIELD_PLAYERS = 22;  // records of a field state
    static constexpr int RECORD_VALUES = 5;   // distance x 10, direction, vx x 10, vy x 10, body / 3
    static constexpr int FIELD_STATE_CHARS = 128;
    static constexpr int SAY_LIMIT = 128;     // no cycle starts after this many says
    static constexpr int MAX_SAYS_PER_CYCLE = 2;

    // What one cycle of the coach reads.
    struct CoachInput {
        String playMode;             // the referee's last word
        char side;                   // 'l' or 'r'
        String team;                 // own team name
        const EnvObjPool* pool;      // the global view: field x, y in dist, dir;
                                     // velocity in distChg, dirChg
        int time;                    // the current cycle
    };

    explicit TaskOrientedAgent(AgentParameters* params);
    ~TaskOrientedAgent() override;

    // The coach's cycle for the online coach, the hysteretic cycle for a
    // player (whose answer it passes on; -1 for the coach).
    int reason() override;

    // No task masks yet: an empty list.
    const int* TaskMask() const override;
    int TaskMaskSize() const override;

    // One cycle of the online coach on the current global view; says what
    // coachCycle decides.
    virtual void coachReason();

    // The decision of one coach cycle: updates the play state and the goal
    // difference in wm, keeps the coach's run-long counts, and writes the
    // texts to say, in order, into said. Answers how many (0 to
    // MAX_SAYS_PER_CYCLE). Once SAY_LIMIT texts have been said it answers 0
    // and changes nothing.
    static int coachCycle(const CoachInput& in, WorkingMemory& wm,
                          String said[MAX_SAYS_PER_CYCLE]);

    // This cycle's back line: backLine[u - 1] is 1 for each opponent shirt
    // number u in it. The deepest opponent counts as the goalie and is never
    // in it; opponents more than 10 m less deep than the deepest other are
    // not; of the rest only the five deepest stay. All 0 when there is no
    // opponent or the side is neither 'l' nor 'r'.
    static void coachBackLine(const EnvObjPool& pool, char side, const String& team,
                              int backLine[SHIRTS]);
    // The defender set from the back-line counts: every number above 0.8 of
    // the highest count, cut to five by dropping the lowest counts below
    // 1000 (the lowest shirt number first on equal counts).
    static void coachDefenderSet(const int freq[SHIRTS], int set[SHIRTS]);

    // "?" and 'A' + u for each u in the set, then "?".
    static String defenderList(const int set[SHIRTS]);
    // The field state text: ball distance x 10 and direction in degrees,
    // then FIELD_PLAYERS records of RECORD_VALUES. A value too large for its
    // field is written as the field's largest magnitude.
    static String encodeCoach(int ballDist, int ballDir,
                              const int records[FIELD_PLAYERS][RECORD_VALUES]);
    // The say command that carries a coach text.
    static String freeformSay(const String& text);

    // Forget the coach's run-long state (tests start afresh with it).
    static void resetCoach();
};

#endif
