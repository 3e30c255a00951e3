#ifndef TASKORIENTEDAGENT_H
#define TASKORIENTEDAGENT_H

#include <initializer_list>

#include "envpool.h"
#include "hystereticagent.h"
#include "newstring.h"
#include "player.h"
#include "taskmasks.h"
#include "workingmem.h"

// The sixth agent layer: tasks and their masks above the hysteretic layer's
// actions, and the online coach.
//
// A player decides once per newer visual message (or on every one while the
// server's clock stands still): it picks a plan of tasks by its role and by
// whether the ball is kickable, asks each task of the plan in order whether
// it applies, and for each one that does installs its task mask and runs the
// action rules. The first task whose mask makes an action queue a plan
// becomes the current task. The current and the previous task feed back into
// the task predicates, which keeps a chosen task going and holds others off
// while certain tasks run.
//
// The online coach follows the opponents' back line during play and, when
// play stops, tells its players the shirt numbers of that line (the defender
// list "?" letters "?", letter 'A' + number) and the whole field state (ball
// and 22 players, 128 characters). Both are said as free-form texts straight
// through the socket; the coach never queues a command.
//
// Everything runs in the receiving thread. What the layer keeps between
// cycles (the current and previous task, the time of the last visual
// message decided on, the coach's counts) belongs to the agent, so two
// agents in one process keep apart.
class TaskOrientedAgent : public HystereticAgent {
public:
    typedef int (TaskOrientedAgent::*Predicate)();

    static constexpr int SHIRTS = 11;         // opponent shirt numbers 1 to 11
    static constexpr int FIELD_PLAYERS = 22;  // records of a field state
    static constexpr int RECORD_VALUES = 5;  // distance x 10, direction, vx x 10, vy x 10, body / 3
    static constexpr int FIELD_STATE_CHARS = 128;
    static constexpr int SAY_LIMIT = 128;  // no cycle starts after this many says
    static constexpr int MAX_SAYS_PER_CYCLE = 2;
    // The pause after a field state alternates between these.
    static constexpr int SHORT_PAUSE = 10;
    static constexpr int LONG_PAUSE = 50;

    // What one cycle of the coach reads.
    struct CoachInput {
        String playMode;         // the referee's last word
        char side;               // 'l' or 'r'
        String team;             // own team name
        const EnvObjPool* pool;  // the global view: field x, y in dist, dir;
                                 // velocity in distChg, dirChg
        int time;                // the current cycle
    };

    // What the coach keeps for the whole run.
    struct CoachState {
        int numSaid = 0;                 // texts said so far
        int prevPs = -1;                 // the play state of the last cycle
        int freq[SHIRTS] = {};           // play_on cycles in the back line since kick-off
        int prevDefenders[SHIRTS] = {};  // the defender set said last
        int lastSaid = 0;                // the next field state waits for a later cycle
        int incr = SHORT_PAUSE;          // the pause after the next field state
    };

    // Installs the default mask: TM_goalie with current task 2 for the
    // goalie (formation position 16), TM_common with current task 1 for
    // everyone else.
    explicit TaskOrientedAgent(AgentParameters* params);
    ~TaskOrientedAgent() override;

    // The coach's cycle for the online coach (answers -1). A player decides
    // only on a newer visual message than the last one, or while the last
    // two body reports carry the same time; otherwise it marks the visual
    // message as a second one for its cycle and answers -1. Answers what the
    // decision answers.
    int reason() override;

    // The current task mask.
    const int* TaskMask() const override;
    int TaskMaskSize() const override;

    // One cycle of the online coach on the current global view; says what
    // coachCycle decides.
    virtual void coachReason();

    // Update and subsumption rules have run: choose the plan, try its tasks
    // and fire the first mask whose action queues a plan; then send the
    // pending neck command. Answers that action's id, or -1 when none fired.
    virtual int _decision();

    // Installs the mask of task type (1 to 18) and answers its size; any
    // other value changes nothing and is answered as it is.
    virtual int SelectTaskMask(int type);

    // The plan for this cycle by role, ball and alarm.
    TaskList choosePlan() const;

    int currentTask() const { return _currentTask; }
    int previousTask() const { return _previousTask; }

    // The task predicates: each answers its TaskId when the task applies
    // now, -1 when it does not. Only the task table calls them.
    int Shooting();
    int DribblingForward();
    int Passing();
    int Turning();
    int SharpDribbling();
    int Clearing();
    int PlayingZone();
    // Listed by no plan and kept out of the task table.
    int GoaliePlayingBall();
    int CatchingBall();
    int GoalieClearing();
    int GoaliePlayingZone();
    int ReturningHome();
    int Intercepting();
    int GoalieIntercepting();
    int FreeKickTaking();

    // The decision of one coach cycle: updates the play state and the goal
    // difference in wm, keeps the coach's run-long counts in state, and
    // writes the texts to say, in order, into said. Answers how many (0 to
    // MAX_SAYS_PER_CYCLE). Once SAY_LIMIT texts have been said it answers 0
    // and changes nothing.
    static int coachCycle(const CoachInput& in, CoachState& state, WorkingMemory& wm,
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

protected:
    // The task table: entry n calls the predicate of TaskId n; the entries
    // of the tasks no plan lists (0 to 3 and 11) are null.
    Predicate taskTable[TASK_COUNT];

    CoachState coach;
    int _currentTask;   // the task whose mask fired last; 0 none
    int _previousTask;  // the task the current one displaced; 0 none

private:
    void _fillTaskTable();
    // The current task is one of the listed ones.
    bool _currentIs(std::initializer_list<int> tasks) const;
    // The folded angle between the dribble target and the ball; 10000 when
    // either is unknown.
    double _dribbleTurn() const;

    const int* _taskMask;
    int _taskMaskSize;
    int _prevTimeStamp;  // time of the last visual message reason saw
};

#endif
