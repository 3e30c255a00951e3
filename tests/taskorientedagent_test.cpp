// The task layer's cycle: the default mask, the masks and plans as tables,
// the plan by role, ball and alarm, the decision with its current and
// previous task, and the gating of the whole cycle on a newer visual
// message.
#include "taskorientedagent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hystaction.h"
#include "task_agent.h"
#include "tvkconfig.h"

namespace {

using Plan = std::vector<int>;

Plan planOf(const TaskList& list)
{
    return Plan(list.entries, list.entries + list.size);
}

const Plan ZONAL = {15, 16, 10};
const Plan ADVANCE = {15, 18, 4, 6, 5, 7, 8, 9};
const Plan CLEARANCE = {15, 4, 6, 9};
const Plan GOALIE_NEAR = {15, 12, 6, 13};
const Plan GOALKEEPING = {15, 17, 14};

class TaskLayerTest : public ::testing::Test {
protected:
    void SetUp() override { HystereticAgent::resetStatics(); }
    void TearDown() override { HystereticAgent::resetStatics(); }
};

// --- Masks, plans and the default ----------------------------------------------

TEST_F(TaskLayerTest, StartsWithTheCommonMaskOrTheGoaliesOne)
{
    TaskRig field;
    EXPECT_EQ(TM_common, field.agent.TaskMask());
    EXPECT_EQ(22, field.agent.TaskMaskSize());
    EXPECT_EQ(TASK_COMMON, field.agent.currentTask());
    EXPECT_EQ(NO_TASK, field.agent.previousTask());

    TaskRig goalie(16);
    EXPECT_EQ(TM_goalie, goalie.agent.TaskMask());
    EXPECT_EQ(10, goalie.agent.TaskMaskSize());
    EXPECT_EQ(TASK_GOALIE, goalie.agent.currentTask());
}

// The size of each task's mask; a missing or doubled entry shows here.
TEST_F(TaskLayerTest, SelectTaskMaskInstallsTheTasksMaskAndAnswersItsSize)
{
    const int sizes[TASK_COUNT] = {0, 22, 10, 16, 1, 7, 2, 2, 4, 2, 5, 9, 9, 2, 3, 1, 4, 1, 3};
    TaskRig rig;
    for (int task = 1; task < TASK_COUNT; ++task) {
        EXPECT_EQ(sizes[task], rig.agent.SelectTaskMask(task)) << task;
        EXPECT_EQ(taskMasks[task].entries, rig.agent.TaskMask()) << task;
        EXPECT_EQ(sizes[task], rig.agent.TaskMaskSize()) << task;
    }
    EXPECT_EQ(TM_goalie_intercepting, taskMasks[17].entries);
    EXPECT_EQ(ACT_GOALIE_INTERCEPT, TM_goalie_intercepting[0]);

    rig.agent.SelectTaskMask(TASK_PASSING);
    for (int other : {0, -1, 19, 1000}) {
        EXPECT_EQ(other, rig.agent.SelectTaskMask(other));
        EXPECT_EQ(TM_passing, rig.agent.TaskMask());
        EXPECT_EQ(2, rig.agent.TaskMaskSize());
    }
}

// The tables name only what exists: every mask entry an action in the action
// table, every plan entry a task in the task table; the tasks no plan lists
// have no entry.
TEST_F(TaskLayerTest, MasksAndPlansNameOnlyInstalledActionsAndTasks)
{
    TaskRig rig;
    TaskAgent& fakes = rig.agent;
    for (int task = 1; task < TASK_COUNT; ++task) {
        const TaskList& mask = taskMasks[task];
        ASSERT_GT(mask.size, 0) << task;
        for (int i = 0; i < mask.size; ++i) {
            const int id = mask.entries[i];
            EXPECT_TRUE(id > NO_ACTION && id < ACTION_COUNT && id != SPRINT_END_TAG)
                << "task " << task << " entry " << i;
        }
    }
    for (const TaskList& list :
         {TaskList{PM_goalie_catching, PM_goalie_catching_sz},
          TaskList{PM_goalie_handling, PM_goalie_handling_sz},
          TaskList{PM_goalkeeping, PM_goalkeeping_sz}, TaskList{PM_advance, PM_advance_sz},
          TaskList{PM_clearance, PM_clearance_sz}, TaskList{PM_zonal, PM_zonal_sz}}) {
        for (int i = 0; i < list.size; ++i) {
            ASSERT_TRUE(list.entries[i] > 0 && list.entries[i] < TASK_COUNT);
            EXPECT_NE(nullptr, fakes.taskTable[list.entries[i]]) << list.entries[i];
        }
    }
    for (int task : {0, 1, 2, 3, 11})
        EXPECT_EQ(nullptr, fakes.taskTable[task]) << task;
    EXPECT_EQ(GOALIE_NEAR, planOf({PM_goalie_handling, PM_goalie_handling_sz}));
}

// --- The plan -------------------------------------------------------------------

struct PlanCase {
    const char* name;
    int role;
    float x, y;
    bool ballNear, ballKickable;
    int alarm;
    int playState;
    float enemyDist;  // 0: none seen
    Plan plan;
};

class PlanTest : public TaskLayerTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanTest, ChoosesThePlanByRoleBallAndAlarm)
{
    const PlanCase& c = GetParam();
    ScopedSetting<int> alarm(ALARM, c.alarm);
    TaskRig rig(c.role);
    rig.fx.setPose(c.x, c.y, 0);
    rig.fx.wm.ballNear = c.ballNear;
    rig.fx.wm.ballKickable = c.ballKickable;
    rig.fx.wm.playState = c.playState;
    if (c.enemyDist > 0)
        rig.fx.addOpponent(7, c.enemyDist, 30);
    EXPECT_EQ(c.plan, planOf(rig.agent.choosePlan()));
}

const float UNKNOWN_X = 10000;

INSTANTIATE_TEST_SUITE_P(
    Plans, PlanTest,
    ::testing::Values(
        // A field player without the ball covers its zone, whatever the alarm.
        PlanCase{"NoBall", 2, -40, 0, true, false, 1, 17, 1, ZONAL},
        PlanCase{"NoBallNoAlarm", 2, 20, 0, false, false, 0, 17, 0, ZONAL},
        // Without the alarm, or out of play_on, the ball is always advanced.
        PlanCase{"NoAlarm", 2, -40, 0, true, true, 0, 17, 1, ADVANCE},
        PlanCase{"AlarmSetPlay", 2, -40, 0, true, true, 1, 9, 1, ADVANCE},
        // With the alarm: clear deep in the own half with an opponent within 5 m ...
        PlanCase{"DeepPressed", 2, -33, 0, true, true, 1, 17, 4.5f, CLEARANCE},
        PlanCase{"DeepFree", 2, -33, 0, true, true, 1, 17, 5.5f, ADVANCE},
        // ... or short of x = 9 with one within 3 m.
        PlanCase{"MidPressed", 2, 8.9f, 0, true, true, 1, 17, 2.5f, CLEARANCE},
        PlanCase{"MidLoose", 2, 0, 0, true, true, 1, 17, 4, ADVANCE},
        PlanCase{"AttackPressed", 2, 9, 0, true, true, 1, 17, 2.5f, ADVANCE},
        // An unknown own place clears nothing.
        PlanCase{"Unlocated", 2, UNKNOWN_X, UNKNOWN_X, true, true, 1, 17, 2.5f, ADVANCE},
        // The goalie: near ball in its area, ball kickable, or keeping goal.
        PlanCase{"GoalieCatching", 16, -40, 10, true, false, 0, 17, 0, GOALIE_NEAR},
        PlanCase{"GoalieHandling", 16, -40, 21, true, true, 0, 17, 0, GOALIE_NEAR},
        PlanCase{"GoalieNearOutside", 16, -40, 21, true, false, 0, 17, 0, GOALKEEPING},
        PlanCase{"GoalieKeeping", 16, -50, 0, false, false, 1, 17, 0, GOALKEEPING}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// The two goalie plans near the ball hold the same tasks; which table was
// chosen shows in its address.
TEST_F(TaskLayerTest, TheGoalieCatchesInItsAreaAndHandlesOutside)
{
    TaskRig rig(16);
    rig.fx.setPose(-40, 10, 0);
    rig.fx.wm.ballNear = true;
    rig.fx.wm.ballKickable = true;
    EXPECT_EQ(PM_goalie_catching, rig.agent.choosePlan().entries);
    rig.fx.setPose(-40, 21, 0);
    EXPECT_EQ(PM_goalie_handling, rig.agent.choosePlan().entries);
}

// --- The decision ---------------------------------------------------------------

// A loose ball in play that the player may chase.
void looseBall(TaskRig& rig)
{
    rig.fx.setPose(-10, 0, 0);
    rig.fx.addBall(15, 20);
    rig.fx.wm.ballVel = Vector(1.0, 180);
    rig.fx.wm.ballNext = Vector(14, 20);
}

TEST_F(TaskLayerTest, TheFirstTaskWhoseMaskQueuesAPlanBecomesCurrent)
{
    TaskRig rig;
    looseBall(rig);
    rig.let({ACT_INTERCEPT});

    EXPECT_EQ(ACT_INTERCEPT, rig.agent._decision());
    // The zone plan: ReturningHome does not apply; Intercepting tries its mask
    // in order and stops at the first action that queues.
    EXPECT_EQ((std::vector<int>{ACT_TACKLE, ACT_TACKLE_SHOOT, ACT_TACKLE_PASS, ACT_INTERCEPT}),
              rig.agent.actions);
    EXPECT_EQ(TASK_INTERCEPTING, rig.agent.currentTask());
    // Displaced at once: the queue held nothing, so the common task ended.
    EXPECT_EQ(TASK_COMMON, rig.agent.previousTask());
    EXPECT_EQ(TM_intercepting, rig.agent.TaskMask());
    EXPECT_EQ(std::vector<std::string>{"(fake 20)"}, rig.agent.queued());
}

// The current task holds other tasks off while its plan runs, and lets them
// in once the queue has run empty.
TEST_F(TaskLayerTest, CurrentAndPreviousTaskGiveTheChoiceItsHysteresis)
{
    TaskRig rig;
    looseBall(rig);
    rig.let({ACT_INTERCEPT, ACT_COVER_ZONE});
    ASSERT_EQ(ACT_INTERCEPT, rig.agent._decision());

    // Intercept now gives way (its own tag is queued); the zone task is
    // excluded while intercepting is current, so nothing fires and the
    // queue and the task stay.
    rig.agent.applies.erase(ACT_INTERCEPT);
    rig.agent.actions.clear();
    EXPECT_EQ(-1, rig.agent._decision());
    EXPECT_EQ((std::vector<int>{ACT_TACKLE, ACT_TACKLE_SHOOT, ACT_TACKLE_PASS, ACT_INTERCEPT}),
              rig.agent.actions);
    EXPECT_EQ(TASK_INTERCEPTING, rig.agent.currentTask());
    EXPECT_EQ(TM_intercepting, rig.agent.TaskMask());
    EXPECT_EQ(std::vector<std::string>{"(fake 20)"}, rig.agent.queued());

    // The dispatch loop took the plan: the zone task may start.
    rig.agent.emptyQueue();
    EXPECT_EQ(ACT_COVER_ZONE, rig.agent._decision());
    EXPECT_EQ(TASK_PLAYING_ZONE, rig.agent.currentTask());
    EXPECT_EQ(TASK_INTERCEPTING, rig.agent.previousTask());
    EXPECT_EQ(TM_play_zone, rig.agent.TaskMask());
}

// After the zone task fired it goes on only for a fresh coordination request,
// unless the queue ran empty in between.
TEST_F(TaskLayerTest, TheZoneTaskRepeatsOnlyForAFreshCoordinationRequest)
{
    TaskRig rig;
    rig.fx.setPose(-10, 0, 0);
    rig.fx.setBody().time = 100;
    rig.let({ACT_COVER_ZONE});
    ASSERT_EQ(ACT_COVER_ZONE, rig.agent._decision());
    ASSERT_EQ(TASK_PLAYING_ZONE, rig.agent.currentTask());

    EXPECT_EQ(-1, rig.agent._decision());  // plan still queued, no request
    EXPECT_EQ(TASK_PLAYING_ZONE, rig.agent.currentTask());

    rig.fx.wm.coordReceiveX = 12;
    rig.fx.wm.coordTime = 99;
    EXPECT_EQ(ACT_COVER_ZONE, rig.agent._decision());
    rig.fx.wm.coordTime = 98;
    EXPECT_EQ(-1, rig.agent._decision());

    rig.agent.emptyQueue();
    EXPECT_EQ(ACT_COVER_ZONE, rig.agent._decision());
    EXPECT_EQ(TASK_PLAYING_ZONE, rig.agent.previousTask());
}

// An active reaction ends the current task; a fired action ends the reaction.
TEST_F(TaskLayerTest, AReactionEndsTheCurrentTaskAndAFiredActionEndsTheReaction)
{
    TaskRig rig;
    rig.fx.setPose(-10, 0, 0);
    rig.let({ACT_COVER_ZONE});
    ASSERT_EQ(ACT_COVER_ZONE, rig.agent._decision());
    rig.agent.applies.clear();

    rig.agent.reactiveMode = TropisticAgent::MODE_CHASE;
    EXPECT_EQ(-1, rig.agent._decision());
    EXPECT_EQ(NO_TASK, rig.agent.currentTask());
    EXPECT_EQ(TASK_PLAYING_ZONE, rig.agent.previousTask());
    EXPECT_EQ(TropisticAgent::MODE_CHASE, rig.agent.reactiveMode);

    rig.let({ACT_LOOK_AT_BALL});
    EXPECT_EQ(ACT_LOOK_AT_BALL, rig.agent._decision());
    EXPECT_EQ(TropisticAgent::MODE_NONE, rig.agent.reactiveMode);
    EXPECT_EQ(TASK_PLAYING_ZONE, rig.agent.currentTask());
}

// A task that applies but fires nothing still displaces the current task
// into the previous one; with no current task the last mask tried stays.
TEST_F(TaskLayerTest, WithoutAFiredTaskTheLastMaskTriedStays)
{
    TaskRig rig;
    rig.fx.setPose(30, 0, 0);
    rig.fx.wm.goalDist = 15;
    rig.fx.addBall(0.5, 0);
    rig.fx.wm.ballKickable = true;
    rig.fx.wm.dribbleTargetVisible = false;  // no dribble, no turn
    rig.agent._currentTask = TASK_CLEARING;
    {
        ScopedLock lock(rig.agent.mainQueue().mutex);
        rig.agent.mainQueue().insertAtBack(String("(dash 50.00)"));
    }

    EXPECT_EQ(-1, rig.agent._decision());
    // Shooting (within S), Passing and SharpDribbling applied, each
    // displacing the current task into the previous one; Clearing is
    // current and excludes itself.
    EXPECT_EQ((std::vector<int>{ACT_SHOOT, ACT_OPEN_DRIBBLE, ACT_THROUGH_PASS, ACT_SIDE_DRIBBLE,
                                ACT_TWIST_DRIBBLE, ACT_BACK_HEEL, ACT_CONTROL}),
              rig.agent.actions);
    EXPECT_EQ(TASK_CLEARING, rig.agent.currentTask());
    EXPECT_EQ(TASK_CLEARING, rig.agent.previousTask());
    EXPECT_EQ(TM_clearing, rig.agent.TaskMask());
    EXPECT_EQ(std::vector<std::string>{"(dash 50.00)"}, rig.agent.queued());

    // With no current task the mask of the last task tried stays.
    rig.agent.emptyQueue();
    rig.agent.actions.clear();
    EXPECT_EQ(-1, rig.agent._decision());
    EXPECT_EQ(NO_TASK, rig.agent.currentTask());
    EXPECT_EQ(TM_sharp_dribbling, rig.agent.TaskMask());
    EXPECT_EQ(ACT_CONTROL, rig.agent.actions.back());
}

TEST_F(TaskLayerTest, TheAdvancePlanPassesWhenTheShotGivesWay)
{
    TaskRig rig;
    rig.fx.setPose(30, 0, 0);
    rig.fx.wm.goalDist = 15;
    rig.fx.addBall(0.5, 0);
    rig.fx.wm.ballKickable = true;
    rig.let({ACT_THROUGH_PASS, ACT_CLEAR});
    EXPECT_EQ(ACT_THROUGH_PASS, rig.agent._decision());
    EXPECT_EQ((std::vector<int>{ACT_SHOOT, ACT_OPEN_DRIBBLE, ACT_THROUGH_PASS}), rig.agent.actions);
    EXPECT_EQ(TASK_PASSING, rig.agent.currentTask());
}

// The pending neck command goes out at the end of every decision, whether
// or not a task fired, and is cleared.
TEST_F(TaskLayerTest, EveryDecisionSendsAndClearsThePendingNeckCommand)
{
    TaskRig rig;
    rig.fx.setPose(-10, 0, 0);
    rig.agent.pendingNeckCmd = "(turn_neck 30.00)";
    EXPECT_EQ(-1, rig.agent._decision());
    EXPECT_EQ(0u, rig.agent.pendingNeckCmd.length());

    rig.let({ACT_COVER_ZONE});
    rig.agent.pendingNeckCmd = "(turn_neck -15.00)";
    EXPECT_EQ(ACT_COVER_ZONE, rig.agent._decision());
    EXPECT_EQ(0u, rig.agent.pendingNeckCmd.length());
    EXPECT_EQ(-1, rig.agent._decision());  // nothing pending: nothing sent

    rig.agent.sendRaw("(marker 1)");
    EXPECT_EQ((std::vector<std::string>{"(turn_neck 30.00)", "(turn_neck -15.00)"}),
              rig.link.sentUpTo("(marker 1)"));
}

// The dispatch loop takes commands from the queue on the other thread while
// the decision reads how many are queued; the read takes the queue's mutex
// (ThreadSanitizer reports it otherwise).
TEST_F(TaskLayerTest, TheDecisionReadsTheQueueCountUnderItsMutex)
{
    TaskRig rig;
    rig.fx.setPose(-10, 0, 0);
    std::atomic<bool> stop(false);
    std::thread dispatch([&] {
        while (!stop) {
            ScopedLock lock(rig.agent.mainQueue().mutex);
            String text;
            rig.agent.mainQueue().removeFromFront(text);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        {
            ScopedLock lock(rig.agent.mainQueue().mutex);
            rig.agent.mainQueue().insertAtBack(String("(dash 10.00)"));
        }
        rig.agent._decision();
    }
    stop = true;
    dispatch.join();
    SUCCEED();
}

// --- The gated cycle --------------------------------------------------------------

BodyInfo bodyAt(int time)
{
    BodyInfo body;
    body.time = time;
    return body;
}

TEST_F(TaskLayerTest, DecidesOnlyOnANewerVisualMessageOrAStoppedClock)
{
    TaskRig rig;
    BodyInfo b10 = bodyAt(10), b11 = bodyAt(11), b11again = bodyAt(11);
    TaskAgent& agent = rig.agent;
    agent.viewSynchronised = true;

    agent.perceived.timeStamp = 10;
    rig.fx.wm.prevBody = &b10;
    rig.fx.wm.body = &b11;
    agent.reason();
    EXPECT_EQ((std::vector<std::string>{"update", "subsumption", "decision"}), agent.steps);

    // A second see of the same cycle only marks itself.
    agent.steps.clear();
    EXPECT_EQ(-1, agent.reason());
    EXPECT_TRUE(agent.steps.empty());
    EXPECT_TRUE(rig.fx.wm.doubleSee);

    // The next newer one decides and hands the mark on.
    agent.perceived.timeStamp = 11;
    agent.reason();
    EXPECT_EQ(3u, agent.steps.size());
    EXPECT_FALSE(rig.fx.wm.doubleSee);
    EXPECT_TRUE(rig.fx.wm.doubleSeeLast);
    EXPECT_FALSE(rig.fx.wm.doubleSeeBefore);

    agent.perceived.timeStamp = 12;
    agent.reason();
    EXPECT_FALSE(rig.fx.wm.doubleSeeLast);
    EXPECT_TRUE(rig.fx.wm.doubleSeeBefore);

    // The clock stands still (two reports of one time): every see decides.
    rig.fx.wm.prevBody = &b11;
    rig.fx.wm.body = &b11again;
    agent.steps.clear();
    agent.reason();
    agent.reason();
    EXPECT_EQ(6u, agent.steps.size());
    EXPECT_FALSE(rig.fx.wm.doubleSee);

    // An unsynchronised view marks no second see for the rules.
    rig.fx.wm.body = &b10;
    agent.viewSynchronised = false;
    agent.reason();
    agent.perceived.timeStamp = 13;
    agent.reason();
    EXPECT_FALSE(rig.fx.wm.doubleSeeLast);

    // Times at the ends of int compare without overflow.
    agent.steps.clear();
    agent.perceived.timeStamp = INT_MIN;
    agent.reason();
    EXPECT_TRUE(agent.steps.empty());
    agent.perceived.timeStamp = INT_MAX;
    agent.reason();
    EXPECT_EQ(3u, agent.steps.size());

    rig.fx.wm.body = nullptr;
    rig.fx.wm.prevBody = nullptr;
}

// The time of the last visual message decided on belongs to each agent: a
// second agent in the same process decides on its first see of that time.
TEST_F(TaskLayerTest, EachAgentKeepsItsOwnLastVisualTime)
{
    TaskRig first;
    first.agent.perceived.timeStamp = 50;
    first.agent.reason();
    first.agent.reason();
    EXPECT_EQ(3u, first.agent.steps.size());

    TaskRig second;
    second.agent.perceived.timeStamp = 50;
    second.agent.reason();
    EXPECT_EQ(3u, second.agent.steps.size());
}

TEST_F(TaskLayerTest, TheCoachRunsNoPlayerDecision)
{
    ServerLink link("(init l ok)", nullptr);
    link.params.coach = true;
    TaskAgent coach(&link.params);
    coach.perceived.timeStamp = 5;
    EXPECT_EQ(-1, coach.reason());
    EXPECT_TRUE(coach.steps.empty());
}

// --- The order inside a mask -------------------------------------------------------

// Which actions act, strongest first: every action of `ids` may act; the one
// that acts is taken out and the choice made again, until none acts. Each
// action that acts makes `task` current, unless that is NO_TASK.
std::vector<int> actingOrder(TaskRig& rig, const std::vector<int>& ids,
                             const std::function<int()>& decide, int task = NO_TASK)
{
    for (int id : ids)
        rig.agent.applies[id] = true;
    std::vector<int> order;
    for (std::size_t round = 0; round <= ids.size(); ++round) {
        rig.agent.emptyQueue();
        const int acted = decide();
        if (acted == -1)
            break;
        order.push_back(acted);
        EXPECT_EQ(std::vector<std::string>{"(fake " + std::to_string(acted) + ")"},
                  rig.agent.queued());
        if (task != NO_TASK) {
            EXPECT_EQ(task, rig.agent.currentTask()) << acted;
        }
        rig.agent.applies.erase(acted);
    }
    return order;
}

// The goalie with the ball near in its area: a catch comes first, then the
// set-piece steps, then carrying a caught ball to a free-kick point before
// merely turning up the field with it.
TEST_F(TaskLayerTest, TheGoalieInItsAreaActsInTheCatchingOrder)
{
    TaskRig rig(16);
    rig.fx.setPose(-40, 10, 0);
    rig.fx.wm.ballNear = true;
    rig.fx.wm.ballKickable = true;
    const std::vector<int> order = {ACT_CATCH_BALL,
                                    ACT_GOALIE_FREE_KICK,
                                    ACT_GOALIE_FREE_KICK_APPROACH,
                                    ACT_GOALIE_GOAL_KICK_ADJUST,
                                    ACT_GOALIE_GOAL_KICK,
                                    ACT_MOVE_BALL,
                                    ACT_GOALIE_TURN,
                                    ACT_ALTERNATIVE_JUMP,
                                    ACT_GOALIE_WIDE};
    EXPECT_EQ(order, actingOrder(
                         rig, order, [&] { return rig.agent._decision(); }, TASK_CATCHING_BALL));
}

// Dribbling forward, the long runs come before the medium and the close
// ones, each before its way round; control only when no dribble fits.
TEST_F(TaskLayerTest, DribblingForwardPrefersTheLongerRun)
{
    TaskRig rig;
    rig.fx.setPose(-10, 0, 0);  // no shot from the own half
    rig.fx.addBall(0.5f, 0);
    rig.fx.wm.ballKickable = true;
    rig.fx.wm.dribbleTarget = Vector(30, 20);
    rig.fx.wm.dribbleTargetVisible = true;
    const std::vector<int> order = {
        ACT_LONG_DRIBBLE,  ACT_LONG_DRIBBLE_AROUND,  ACT_MED_DRIBBLE, ACT_MED_DRIBBLE_AROUND,
        ACT_CLOSE_DRIBBLE, ACT_CLOSE_DRIBBLE_AROUND, ACT_CONTROL};
    EXPECT_EQ(order,
              actingOrder(
                  rig, order, [&] { return rig.agent._decision(); }, TASK_DRIBBLING_FORWARD));
}

// Every other mask, tried by the action rules as the hysteretic layer tries
// the installed mask. The common mask covers the zone before it would shoot.
TEST_F(TaskLayerTest, EveryMaskLetsItsActionsActInItsOrder)
{
    const std::vector<std::pair<int, std::vector<int>>> masks = {
        {TASK_COMMON,
         {16, 20, 13, 1, 9, 10, 7, 8, 5, 6, 18, 17, 4, 11, 32, 33, 34, 12, 3, 2, 14, 15}},
        {TASK_GOALIE, {16, 19, 24, 23, 21, 18, 17, 22, 14, 15}},
        {TASK_PLAY_BALL, {16, 1, 26, 9, 10, 7, 8, 5, 6, 18, 17, 4, 11, 12, 3, 2}},
        {TASK_SHOOTING, {1}},
        {TASK_PASSING, {39, 18}},
        {TASK_TURNING, {4, 26}},
        {TASK_SHARP_DRIBBLING, {11, 12, 3, 26}},
        {TASK_CLEARING, {2, 26}},
        {TASK_PLAYING_ZONE, {40, 28, 13, 14, 15}},
        {TASK_GOALIE_PLAYING_BALL, {16, 19, 30, 31, 21, 18, 17, 22, 3}},
        {TASK_GOALIE_CLEARING, {22, 2}},
        {TASK_GOALIE_PLAYING_ZONE, {23, 14, 15}},
        {TASK_RETURNING_HOME, {16}},
        {TASK_INTERCEPTING, {41, 43, 42, 20}},
        {TASK_GOALIE_INTERCEPTING, {24}},
        {TASK_FREE_KICK_TAKING, {32, 33, 34}},
    };
    for (const auto& mask : masks) {
        TaskRig rig;
        rig.agent.SelectTaskMask(mask.first);
        EXPECT_EQ(mask.second,
                  actingOrder(rig, mask.second, [&] { return rig.agent._actionRules(); }))
            << "task " << mask.first;
    }
}

}  // namespace
