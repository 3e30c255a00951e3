/*
 * Runs the task layer's cycle: reason filters repeated visual messages, then _decision walks the
 * plan from choosePlan, asks each task's predicate through taskTable, installs its mask with
 * SelectTaskMask and runs the action rules until one fires. _currentTask and _previousTask record
 * which task's mask fired and which it displaced, and TaskMask and TaskMaskSize read the installed
 * mask back.
 */
#include "taskorientedagent.h"

#include "refmsgs.h"
#include "tvkconfig.h"

TaskOrientedAgent::TaskOrientedAgent(AgentParameters* params)
    : HystereticAgent(params),
      taskTable(),
      coach(),
      _currentTask(TASK_COMMON),
      _previousTask(NO_TASK),
      _taskMask(TM_common),
      _taskMaskSize(TM_common_sz),
      _prevTimeStamp(0)
{
    _fillTaskTable();
    // The goalie override comes after the common defaults, so every agent starts with a mask
    // installed.
    if (params->formationPosition == GOALIE_POSITION) {
        _taskMask = TM_goalie;
        _taskMaskSize = TM_goalie_sz;
        _currentTask = TASK_GOALIE;
    }
}

TaskOrientedAgent::~TaskOrientedAgent() {}

void TaskOrientedAgent::_fillTaskTable()
{
    // Nulls every entry first, so tasks 0 to 3 and 11, which get no predicate, stay null and are
    // skipped by _decision.
    for (Predicate& entry : taskTable)
        entry = nullptr;
    taskTable[TASK_SHOOTING] = &TaskOrientedAgent::Shooting;
    taskTable[TASK_DRIBBLING_FORWARD] = &TaskOrientedAgent::DribblingForward;
    taskTable[TASK_PASSING] = &TaskOrientedAgent::Passing;
    taskTable[TASK_TURNING] = &TaskOrientedAgent::Turning;
    taskTable[TASK_SHARP_DRIBBLING] = &TaskOrientedAgent::SharpDribbling;
    taskTable[TASK_CLEARING] = &TaskOrientedAgent::Clearing;
    taskTable[TASK_PLAYING_ZONE] = &TaskOrientedAgent::PlayingZone;
    taskTable[TASK_CATCHING_BALL] = &TaskOrientedAgent::CatchingBall;
    taskTable[TASK_GOALIE_CLEARING] = &TaskOrientedAgent::GoalieClearing;
    taskTable[TASK_GOALIE_PLAYING_ZONE] = &TaskOrientedAgent::GoaliePlayingZone;
    taskTable[TASK_RETURNING_HOME] = &TaskOrientedAgent::ReturningHome;
    taskTable[TASK_INTERCEPTING] = &TaskOrientedAgent::Intercepting;
    taskTable[TASK_GOALIE_INTERCEPTING] = &TaskOrientedAgent::GoalieIntercepting;
    taskTable[TASK_FREE_KICK_TAKING] = &TaskOrientedAgent::FreeKickTaking;
}

const int* TaskOrientedAgent::TaskMask() const
{
    return _taskMask;
}

int TaskOrientedAgent::TaskMaskSize() const
{
    return _taskMaskSize;
}

int TaskOrientedAgent::SelectTaskMask(int type)
{
    // Out-of-range types, NO_TASK included, leave the mask as it is: SelectTaskMask(0) answers 0
    // and SelectTaskMask(-1) answers -1.
    if (type <= NO_TASK || type >= TASK_COUNT)
        return type;
    _taskMask = taskMasks[type].entries;
    _taskMaskSize = taskMasks[type].size;
    return _taskMaskSize;
}

// ------------------------------------------------------------- the cycle

int TaskOrientedAgent::reason()
{
    if (params->coach) {
        coachReason();
        return -1;
    }

    const int t = poolInUse->timeStamp;
    // Compared, not subtracted: a time read from the network may lie at
    // either end of int.
    const bool newerSee = t > _prevTimeStamp;
    // Before kick-off and in other stops the server's clock stands still,
    // and every visual message carries the same time.
    const bool clockStopped =
        wm->body != nullptr && wm->prevBody != nullptr && wm->body->time == wm->prevBody->time;
    if (!newerSee && !clockStopped) {
        wm->doubleSee = true;
        _prevTimeStamp = t;
        return -1;
    }

    // doubleSeeLast keeps whether the cycle just ended saw a second visual message, counted only
    // when viewSynchronised; doubleSeeBefore keeps the cycle before it.
    wm->doubleSeeBefore = wm->doubleSeeLast;
    wm->doubleSeeLast = viewSynchronised && wm->doubleSee;
    wm->doubleSee = false;

    _updateRules();
    _subsumptionRules();
    const int result = _decision();
    _prevTimeStamp = t;
    return result;
}

int TaskOrientedAgent::_decision()
{
    // A plan that has run out, or a reaction that has taken over, ends the
    // current task.
    if (_queuedCount() < 1 || reactiveMode != MODE_NONE) {
        _previousTask = _currentTask;
        _currentTask = NO_TASK;
    }

    const TaskList tasks = choosePlan();
    int fired = -1;
    for (int i = 0; i < tasks.size && fired == -1; i++) {
        const Predicate predicate = taskTable[tasks.entries[i]];
        if (predicate == nullptr)
            continue;
        // The predicate answers its TaskId or -1; a -1 skips the task without touching the mask.
        const int task = (this->*predicate)();
        if (task == -1)
            continue;
        // The mask is installed before the action rules run, so a task that does not fire leaves
        // its mask until another task or the fallback below replaces it.
        SelectTaskMask(task);
        fired = _actionRules();
        // Trying a different task moves the current one into _previousTask even when the tried
        // task does not fire.
        if (_currentTask != NO_TASK && _currentTask != task)
            _previousTask = _currentTask;
        if (fired != -1)
            _currentTask = task;
    }

    // Nothing fired: back to the current task's mask (none keeps the last
    // one tried).
    if (fired == -1)
        SelectTaskMask(_currentTask);

    // The neck command is sent once after the decision, whatever fired, and cleared so the next
    // cycle does not resend it.
    if (pendingNeckCmd.length() > 0) {
        sock.sendMessage(pendingNeckCmd);
        pendingNeckCmd = "";
    }
    return fired;
}
