// The task predicates over a hand-built working memory: each one's main
// cases, the tasks that hold it off, and Shooting's time pressure near half
// and full time.
#include "taskorientedagent.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "task_agent.h"
#include "tvkconfig.h"

namespace {

using Setup = std::function<void(TaskRig&)>;

// One predicate case: the rig's role and side, the task already running, changes made after the
// default pose, and what the predicate of the asked task should answer.
struct TaskCase {
    const char* name;
    int task;  // the TaskId whose predicate is asked
    int role;
    char side;
    // Put into the agent's _currentTask before the predicate is asked; the cases named Not... use
    // it to show which running tasks hold a predicate off.
    int current;
    // May be null, for cases that need only the default pose.
    Setup setup;
    int expected;  // the task's id or -1
};

class TaskPredicateTest : public ::testing::TestWithParam<TaskCase> {
protected:
    // The agent's statics are reset on both sides, so no case inherits state from the one before.
    void SetUp() override { HystereticAgent::resetStatics(); }
    void TearDown() override { HystereticAgent::resetStatics(); }
};

int ask(TaskRig& rig, int task)
{
    // GoaliePlayingBall is called by name; every other task is reached through the agent's
    // taskTable, a table of member functions indexed by task id.
    if (task == TASK_GOALIE_PLAYING_BALL)
        return rig.agent.GoaliePlayingBall();
    return (rig.agent.*rig.agent.taskTable[task])();
}

TEST_P(TaskPredicateTest, AnswersItsTaskOnlyWhenItApplies)
{
    const TaskCase& c = GetParam();
    TaskRig rig(c.role, c.side);
    // Every case starts at (-10, 0) facing 0; setups that need another place call at() or setPose
    // again.
    rig.fx.setPose(-10, 0, 0);
    // Set before the setup runs, so a setup may still change the running task.
    rig.agent._currentTask = c.current;
    if (c.setup)
        c.setup(rig);
    EXPECT_EQ(c.expected, ask(rig, c.task));
}

const int F = 2;   // a field player
const int G = 16;  // the goalie
// Written wherever a case needs a position, speed, distance or direction to count as unknown.
const float UNKNOWN = 10000;

// Both the state and its changed flag: HomeNotWithoutChange shows the state alone does not send
// the player home.
void changedTo(TaskRig& r, int state)
{
    r.fx.wm.playState = state;
    r.fx.wm.playStateChanged = true;
}

void at(TaskRig& r, float x, float y)
{
    r.fx.setPose(x, y, 0);
}

// Ball moving at speed, its next place next metres away.
void movingBall(TaskRig& r, double speed, double next)
{
    // The ball lies one metre beyond its next place, both at 10 degrees, moving at speed in
    // direction 180; movingBall(r, 1.2, 1.5) puts it at 2.5 m with its next place 1.5 m off.
    r.fx.addBall(static_cast<float>(next) + 1, 10);
    r.fx.wm.ballVel = Vector(speed, 180);
    r.fx.wm.ballPath[0] = Vector(next, 10);
    r.fx.wm.ballNext = Vector(next, 10);
}

// The dribble target at target degrees, the ball at ball degrees.
void dribble(TaskRig& r, double target, float ball)
{
    // The ball at 0.6 m and a visible target 20 m off. The cases split on the target-minus-ball
    // angle folded into -180..180: 30 - (-60) = 90 is ahead, 30 - (-61) = 91 behind, and 170 -
    // (-170) = 340 folds to -20, ahead.
    r.fx.addBall(0.6f, ball);
    r.fx.wm.dribbleTarget = Vector(20, target);
    r.fx.wm.dribbleTargetVisible = true;
}

// One goal of each side at namespace scope, so the pointer seeGoal stores outlives every rig.
Goal leftGoal = [] {
    Goal g;
    g.side = 'l';
    return g;
}();
Goal rightGoal = [] {
    Goal g;
    g.side = 'r';
    return g;
}();

void seeGoal(TaskRig& r, Goal& goal)
{
    r.fx.wm.goalSeen = true;
    r.fx.wm.goal = &goal;
}

// Body time 200 with a request heard at heardAt: 199, one cycle before, counts as fresh and 198 as
// old.
void coordRequest(TaskRig& r, int heardAt)
{
    // setBody wipes any earlier body report and points wm.body at the fixture's.
    r.fx.setBody().time = 200;
    r.fx.wm.coordReceiveX = 5;
    r.fx.wm.coordTime = heardAt;
}

// Each case's name becomes its test name through the last argument, so names must be unique and
// fit for gtest.
INSTANTIATE_TEST_SUITE_P(
    Predicates, TaskPredicateTest,
    ::testing::Values(
        // ReturningHome: after a change to a stop that sends everyone home.
        TaskCase{"HomeBeforeKickOff", 15, F, 'l', 0, [](TaskRig& r) { changedTo(r, 0); }, 15},
        TaskCase{"HomeAfterGoalR", 15, F, 'l', 0, [](TaskRig& r) { changedTo(r, 24); }, 15},
        TaskCase{"HomeTimeExtended", 15, G, 'l', 0, [](TaskRig& r) { changedTo(r, 20); }, 15},
        TaskCase{"HomeNotOnPlayOn", 15, F, 'l', 0, [](TaskRig& r) { changedTo(r, 17); }, -1},
        TaskCase{"HomeNotWithoutChange", 15, F, 'l', 0,
                 [](TaskRig& r) { r.fx.wm.playState = 18; }, -1},
        TaskCase{"HomeNotTwice", 15, F, 'l', 15, [](TaskRig& r) { changedTo(r, 18); }, -1},

        // CatchingBall: the goalie in its area.
        TaskCase{"CatchInArea", 12, G, 'l', 0, [](TaskRig& r) { at(r, -40, 10); }, 12},
        TaskCase{"CatchBesideArea", 12, G, 'l', 0, [](TaskRig& r) { at(r, -40, 21); }, -1},
        TaskCase{"CatchBeforeArea", 12, G, 'l', 0, [](TaskRig& r) { at(r, -35, 0); }, -1},
        TaskCase{"CatchUnlocated", 12, G, 'l', 0, [](TaskRig& r) { at(r, UNKNOWN, UNKNOWN); },
                 -1},
        TaskCase{"CatchNotWhileClearing", 12, G, 'l', 13, [](TaskRig& r) { at(r, -40, 0); },
                 -1},

        // GoalieIntercepting: a fast ball, not yet near, not next to it.
        TaskCase{"GoalieInterceptFast", 17, G, 'l', 0,
                 [](TaskRig& r) { movingBall(r, 1.2, 6); }, 17},
        TaskCase{"GoalieInterceptSlow", 17, G, 'l', 0,
                 [](TaskRig& r) { movingBall(r, 0.7, 6); }, -1},
        TaskCase{"GoalieInterceptUnknownSpeed", 17, G, 'l', 0,
                 [](TaskRig& r) { movingBall(r, UNKNOWN, 6); }, -1},
        TaskCase{"GoalieInterceptNear", 17, G, 'l', 0,
                 [](TaskRig& r) {
                     movingBall(r, 1.2, 6);
                     // Flagged near, the same fast ball no longer calls for intercepting.
                     r.fx.wm.ballNear = true;
                 },
                 -1},
        TaskCase{"GoalieInterceptArriving", 17, G, 'l', 0,
                 [](TaskRig& r) { movingBall(r, 1.2, 1.5); }, -1},
        TaskCase{"GoalieInterceptPathUnknown", 17, G, 'l', 0,
                 [](TaskRig& r) {
                     movingBall(r, 1.2, 6);
                     // Only the first predicted place is made unknown; speed and ballNext stay as
                     // in the fast case.
                     r.fx.wm.ballPath[0] = Vector(UNKNOWN, 0);
                 },
                 -1},
        TaskCase{"GoalieInterceptOutOfPlay", 17, G, 'l', 0,
                 [](TaskRig& r) {
                     movingBall(r, 1.2, 6);
                     // Out of play the same fast ball is left alone.
                     r.fx.wm.playing = false;
                 },
                 -1},

        // Intercepting: a seen ball of known velocity in play.
        TaskCase{"Intercept", 16, F, 'l', 0, [](TaskRig& r) { movingBall(r, 0.8, 6); }, 16},
        TaskCase{"InterceptUnknownVelocity", 16, F, 'l', 0,
                 [](TaskRig& r) { movingBall(r, UNKNOWN, 6); }, -1},
        TaskCase{"InterceptUnseen", 16, F, 'l', 0,
                 [](TaskRig& r) {
                     movingBall(r, 0.8, 6);
                     // Velocity known but the ball not seen: no intercept.
                     r.fx.wm.ballSeen = false;
                 },
                 -1},
        TaskCase{"InterceptNotWhileAvoiding", 16, F, 'l', 0,
                 [](TaskRig& r) {
                     movingBall(r, 0.8, 6);
                     // The avoid reactive mode holds intercepting off even for a seen, moving
                     // ball.
                     r.agent.reactiveMode = TropisticAgent::MODE_AVOID;
                 },
                 -1},
        TaskCase{"InterceptNotWhileDribbling", 16, F, 'l', 5,
                 [](TaskRig& r) { movingBall(r, 0.8, 6); }, -1},
        // A safe pass coming by: left alone once it comes within 1 m.
        TaskCase{"InterceptSafePassArriving", 16, F, 'l', 0,
                 [](TaskRig& r) {
                     // Next place 0.9 m off, inside the 1 m limit; the same pass at 1.1 m, just
                     // outside, is still intercepted.
                     movingBall(r, 0.8, 0.9);
                     r.fx.wm.safeFromEnemy = r.fx.wm.ballPassing = true;
                     r.fx.wm.passingBallKickable = true;
                 },
                 -1},
        TaskCase{"InterceptSafePassFar", 16, F, 'l', 0,
                 [](TaskRig& r) {
                     movingBall(r, 0.8, 1.1);
                     r.fx.wm.safeFromEnemy = r.fx.wm.ballPassing = true;
                     r.fx.wm.passingBallKickable = true;
                 },
                 16},

        // GoalieClearing: in play and not holding the ball.
        TaskCase{"GoalieClear", 13, G, 'l', 0, nullptr, 13},
        TaskCase{"GoalieClearHolding", 13, G, 'l', 0,
                 [](TaskRig& r) { r.fx.wm.goalieHoldCount = 3; }, -1},
        TaskCase{"GoalieClearNotWhileCatching", 13, G, 'l', 12, nullptr, -1},

        // GoaliePlayingZone: whenever no goalie task runs.
        TaskCase{"GoalieZone", 14, G, 'l', 0, nullptr, 14},
        TaskCase{"GoalieZoneNotRepeated", 14, G, 'l', 14, nullptr, -1},
        TaskCase{"GoalieZoneNotWhileIntercepting", 14, G, 'l', 17, nullptr, -1},

        // PlayingZone: whenever no ball task runs; repeated only for a fresh
        // coordination request.
        TaskCase{"Zone", 10, F, 'l', 0, nullptr, 10},
        TaskCase{"ZoneNotWhileIntercepting", 10, F, 'l', 16, nullptr, -1},
        TaskCase{"ZoneNotWhileHoming", 10, F, 'l', 15, nullptr, -1},
        TaskCase{"ZoneRepeatNoRequest", 10, F, 'l', 10, nullptr, -1},
        TaskCase{"ZoneRepeatFreshRequest", 10, F, 'l', 10,
                 [](TaskRig& r) { coordRequest(r, 199); }, 10},
        TaskCase{"ZoneRepeatOldRequest", 10, F, 'l', 10,
                 [](TaskRig& r) { coordRequest(r, 198); }, -1},
        TaskCase{"ZoneRepeatEndOfTime", 10, F, 'l', 10,
                 [](TaskRig& r) {
                     coordRequest(r, -2);
                     // Request at -2 with body time INT_MAX: the difference INT_MAX - (-2) lies
                     // beyond int, and the case expects no repeat.
                     r.fx.wm.body->time = INT_MAX;
                 },
                 -1},
        TaskCase{"ZoneRepeatNoBody", 10, F, 'l', 10,
                 [](TaskRig& r) {
                     coordRequest(r, 199);
                     // Without a body report there is no current time, and no repeat.
                     r.fx.wm.body = nullptr;
                 },
                 -1},

        // DribblingForward and Turning split the folded angle at 90 degrees.
        TaskCase{"DribbleAhead", 5, F, 'l', 0, [](TaskRig& r) { dribble(r, 30, -60); }, 5},
        TaskCase{"DribbleFolded", 5, F, 'l', 0, [](TaskRig& r) { dribble(r, 170, -170); }, 5},
        TaskCase{"DribbleBehind", 5, F, 'l', 0, [](TaskRig& r) { dribble(r, 30, -61); }, -1},
        TaskCase{"TurnBehind", 7, F, 'l', 0, [](TaskRig& r) { dribble(r, 30, -61); }, 7},
        TaskCase{"TurnAhead", 7, F, 'l', 0, [](TaskRig& r) { dribble(r, 30, -60); }, -1},
        TaskCase{"DribbleTargetHidden", 5, F, 'l', 0,
                 [](TaskRig& r) {
                     dribble(r, 0, 0);
                     // A hidden target holds dribbling off, though target and ball share bearing
                     // 0.
                     r.fx.wm.dribbleTargetVisible = false;
                 },
                 -1},
        // An unknown target is neither ahead nor behind.
        TaskCase{"DribbleTargetUnknown", 5, F, 'l', 0,
                 [](TaskRig& r) {
                     dribble(r, 0, 0);
                     // Unknown distance at bearing 0: no dribble here, and no turn in
                     // TurnTargetUnknown below.
                     r.fx.wm.dribbleTarget = Vector(UNKNOWN, 0);
                 },
                 -1},
        TaskCase{"TurnTargetUnknown", 7, F, 'l', 0,
                 [](TaskRig& r) {
                     dribble(r, 0, 180);
                     // The ball at 180 would fold the target behind, but the unknown target gives
                     // no turn.
                     r.fx.wm.dribbleTarget = Vector(UNKNOWN, 0);
                 },
                 -1},
        TaskCase{"DribbleNotInSetPlay", 5, F, 'l', 0,
                 [](TaskRig& r) {
                     dribble(r, 0, 0);
                     // With playState set to 9 the case expects no dribble.
                     r.fx.wm.playState = 9;
                 },
                 -1},
        TaskCase{"DribbleNotWhilePassing", 5, F, 'l', 6, [](TaskRig& r) { dribble(r, 0, 0); },
                 -1},
        TaskCase{"TurnNotWhileShooting", 7, F, 'l', 4, [](TaskRig& r) { dribble(r, 0, 180); },
                 -1},
        // A tired player dribbles only within EXHAUSTIVE_ATTEMPT + S of goal.
        TaskCase{"DribbleTiredFar", 5, F, 'l', 0,
                 [](TaskRig& r) {
                     dribble(r, 0, 0);
                     // Stamina 1255 counts as tired and 1256 as fresh; tired, 43 m from goal is
                     // too far and 42 m near enough.
                     r.fx.setBody().stamina = 1255;
                     r.fx.wm.goalDist = 43;
                 },
                 -1},
        TaskCase{"DribbleTiredNear", 5, F, 'l', 0,
                 [](TaskRig& r) {
                     dribble(r, 0, 0);
                     r.fx.setBody().stamina = 1255;
                     r.fx.wm.goalDist = 42;
                 },
                 5},
        TaskCase{"DribbleFreshFar", 5, F, 'l', 0,
                 [](TaskRig& r) {
                     dribble(r, 0, 0);
                     r.fx.setBody().stamina = 1256;
                     // A fresh player dribbles even 80 m from goal.
                     r.fx.wm.goalDist = 80;
                 },
                 5},

        // Passing: a field player in play always; the goalie out of its area,
        // with the ball out of it, or from a free-kick point.
        TaskCase{"PassField", 6, F, 'l', 0, nullptr, 6},
        TaskCase{"PassOutOfPlay", 6, F, 'l', 0, [](TaskRig& r) { r.fx.wm.playing = false; },
                 -1},
        TaskCase{"PassNotWhileCatching", 6, F, 'l', 12, nullptr, -1},
        TaskCase{"PassGoalieInArea", 6, G, 'l', 0,
                 [](TaskRig& r) {
                     // Goalie at (-45, 0) with the ball at (-44, 1): both inside its area, so no
                     // pass.
                     at(r, -45, 0);
                     r.fx.wm.ballPos = Point{-44, 1};
                 },
                 -1},
        TaskCase{"PassGoalieFreeKickPoint", 6, G, 'l', 0,
                 [](TaskRig& r) {
                     // The goalie at (-38.5, 9.5) beside the ball at (-38, 9) passes, as from a
                     // free-kick point.
                     at(r, -38.5f, 9.5f);
                     r.fx.wm.ballPos = Point{-38, 9};
                 },
                 6},
        TaskCase{"PassGoalieOutOfArea", 6, G, 'l', 0,
                 [](TaskRig& r) {
                     // The goalie out at -30 passes, though the ball is at (-44, 1).
                     at(r, -30, 0);
                     r.fx.wm.ballPos = Point{-44, 1};
                 },
                 6},
        TaskCase{"PassGoalieBallOut", 6, G, 'l', 0,
                 [](TaskRig& r) {
                     // The ball at y = 21 counts as out of the area, the same edge CatchBesideArea
                     // uses for the goalie.
                     at(r, -45, 0);
                     r.fx.wm.ballPos = Point{-44, 21};
                 },
                 6},
        TaskCase{"PassGoalieBallUnknown", 6, G, 'l', 0,
                 [](TaskRig& r) {
                     at(r, -45, 0);
                     // An unknown ball place counts against passing.
                     r.fx.wm.ballPos = Point{UNKNOWN, UNKNOWN};
                 },
                 -1},

        // SharpDribbling: in play_on.
        TaskCase{"Sharp", 8, F, 'l', 0, nullptr, 8},
        TaskCase{"SharpNotInKickIn", 8, F, 'l', 0, [](TaskRig& r) { r.fx.wm.playState = 3; },
                 -1},
        TaskCase{"SharpNotWhileTurning", 8, F, 'l', 7, nullptr, -1},

        // Clearing without the alarm: only facing the opponent goal.
        TaskCase{"ClearEnemyGoal", 9, F, 'r', 0,
                 [](TaskRig& r) { seeGoal(r, leftGoal); }, 9},
        TaskCase{"ClearOwnGoal", 9, F, 'r', 0, [](TaskRig& r) { seeGoal(r, rightGoal); }, -1},
        TaskCase{"ClearNotTwice", 9, F, 'l', 9, nullptr, -1},

        // FreeKickTaking: the own side's set plays; its goal kick for the
        // goalie, for a field player only with the ball outside the goal area.
        TaskCase{"KickInL", 18, F, 'l', 0, [](TaskRig& r) { r.fx.wm.playState = 3; }, 18},
        TaskCase{"KickInROnLeft", 18, F, 'l', 0, [](TaskRig& r) { r.fx.wm.playState = 4; },
                 -1},
        TaskCase{"IndirectR", 18, F, 'r', 0, [](TaskRig& r) { r.fx.wm.playState = 12; }, 18},
        TaskCase{"KickOffLOnRight", 18, F, 'r', 0, [](TaskRig& r) { r.fx.wm.playState = 1; },
                 -1},
        TaskCase{"GoalKickFieldInGoalArea", 18, F, 'l', 0,
                 [](TaskRig& r) {
                     r.fx.wm.playState = 7;
                     // Ball at (-47, 0), inside the goal area: the field player leaves the goal
                     // kick; at (-44, 0) below it takes it.
                     r.fx.wm.ballPos = Point{-47, 0};
                 },
                 -1},
        TaskCase{"GoalKickFieldOutside", 18, F, 'l', 0,
                 [](TaskRig& r) {
                     r.fx.wm.playState = 7;
                     r.fx.wm.ballPos = Point{-44, 0};
                 },
                 18},
        TaskCase{"GoalKickFieldBallUnknown", 18, F, 'l', 0,
                 [](TaskRig& r) {
                     r.fx.wm.playState = 7;
                     // Unknown ball place: the field player does not take the goal kick.
                     r.fx.wm.ballPos = Point{UNKNOWN, UNKNOWN};
                 },
                 -1},
        TaskCase{"GoalKickGoalie", 18, G, 'l', 0,
                 [](TaskRig& r) {
                     r.fx.wm.playState = 7;
                     // The goalie takes the goal kick from inside the goal area.
                     r.fx.wm.ballPos = Point{-47, 0};
                 },
                 18},
        TaskCase{"GoalKickROnRight", 18, G, 'r', 0, [](TaskRig& r) { r.fx.wm.playState = 8; },
                 18},
        TaskCase{"GoalKickLOnRight", 18, G, 'r', 0, [](TaskRig& r) { r.fx.wm.playState = 7; },
                 -1},
        TaskCase{"FreeKickNotWhileClearing", 18, F, 'l', 9,
                 [](TaskRig& r) { r.fx.wm.playState = 9; }, -1},

        // GoaliePlayingBall, listed by no plan: the ball kickable in play.
        TaskCase{"GoaliePlayBall", 11, G, 'l', 0,
                 [](TaskRig& r) { r.fx.wm.ballKickable = true; }, 11},
        TaskCase{"GoaliePlayBallNotTwice", 11, G, 'l', 11,
                 [](TaskRig& r) { r.fx.wm.ballKickable = true; }, -1}),
    [](const ::testing::TestParamInfo<TaskCase>& info) { return std::string(info.param.name); });

// --- Shooting ---------------------------------------------------------------------

struct ShotCase {
    const char* name;
    // Own field x, with y 0 and facing 0; goalDist goes into wm.goalDist, current and previous
    // into the agent's task fields, time into its perceived time stamp.
    float x;
    double goalDist;
    int current, previous;
    int reactiveMode;
    Setup setup;
    int time;
    int expected;
};

class ShootingTest : public ::testing::TestWithParam<ShotCase> {
protected:
    void SetUp() override { HystereticAgent::resetStatics(); }
    void TearDown() override { HystereticAgent::resetStatics(); }
};

TEST_P(ShootingTest, ShootsWithinRangeOnceStartedAndLateInAHalf)
{
    const ShotCase& c = GetParam();
    // Half time fixed at 3000 for this test and put back on return; the cases place full time at
    // 6000.
    ScopedSetting<int> half(HALF_TIME, 3000);
    TaskRig rig;
    rig.fx.setPose(c.x, 0, 0);
    // A ball at 0.5 m straight ahead, the same in every case.
    rig.fx.addBall(0.5f, 0);
    // Range 20 m: WithinRange at 20 shoots and OutOfRange at 21 does not; the opponent goal in
    // view widens it to 40, a goalie seen lately to 30.
    rig.fx.wm.shootingDist = 20;
    rig.fx.wm.goalDist = static_cast<float>(c.goalDist);
    rig.agent._currentTask = c.current;
    // Tasks and reactive mode are set before the setup runs, so a setup may still change them.
    rig.agent._previousTask = c.previous;
    rig.agent.reactiveMode = c.reactiveMode;
    rig.agent.perceived.timeStamp = c.time;
    if (c.setup)
        c.setup(rig);
    rig.fx.wm.shotVector = Vector(-1, 77);  // no kick findShot answers
    EXPECT_EQ(c.expected, rig.agent.Shooting());
    // The shot is sought exactly when the task applies.
    EXPECT_EQ(c.expected == 4, rig.fx.wm.shotVector.mag() != -1);
}

void freshGoalie(TaskRig& r, int age)
{
    // Age 9 counts as seen lately and widens the range to 30; age 10 does not.
    r.fx.wm.enemyGoaliePos = Vector(20, 5);
    r.fx.wm.enemyGoalieAge = age;
}

// Time-pressure cases use goalDist 25, beyond the 20 m range, so only the clock makes them shoot:
// when the time left in the half is under 25. 3000 - 2976 = 24 shoots, 3000 - 2975 = 25 does not,
// nor does 25.9 truncated to 25 at 2975; 6000 - 5980 = 20 shoots, while at or after 3000 and 6000
// none does.
INSTANTIATE_TEST_SUITE_P(
    Shots, ShootingTest,
    ::testing::Values(ShotCase{"WithinRange", 35, 20, 0, 0, 0, nullptr, 100, 4},
                      ShotCase{"OutOfRange", 35, 21, 0, 0, 0, nullptr, 100, -1},
                      ShotCase{"OwnHalf", 0, 15, 0, 0, 0, nullptr, 100, -1},
                      ShotCase{"Unlocated", UNKNOWN, 15, 0, 0, 0, nullptr, 100, -1},
                      ShotCase{"TakingFreeKick", 35, 15, 18, 0, 0, nullptr, 100, -1},
                      ShotCase{"OutOfPlay", 35, 15, 0, 0, 0,
                               [](TaskRig& r) { r.fx.wm.playing = false; }, 100, -1},
                      // The opponent goal in view doubles the range.
                      ShotCase{"EnemyGoalInView", 35, 40, 0, 0, 0,
                               [](TaskRig& r) { seeGoal(r, rightGoal); }, 100, 4},
                      ShotCase{"EnemyGoalInViewTooFar", 35, 41, 0, 0, 0,
                               [](TaskRig& r) { seeGoal(r, rightGoal); }, 100, -1},
                      ShotCase{"OwnGoalInView", 35, 40, 0, 0, 0,
                               [](TaskRig& r) { seeGoal(r, leftGoal); }, 100, -1},
                      // A goalie seen lately: one and a half times the range.
                      ShotCase{"GoalieSeen", 35, 30, 0, 0, 0, [](TaskRig& r) { freshGoalie(r, 9); },
                               100, 4},
                      ShotCase{"GoalieSeenLongAgo", 35, 30, 0, 0, 0,
                               [](TaskRig& r) { freshGoalie(r, 10); }, 100, -1},
                      // Once started a shot keeps itself, and comes back after its plan ran
                      // out within twice the range.
                      ShotCase{"KeepsItself", 35, 80, 4, 0, 0, nullptr, 100, 4},
                      ShotCase{"ResumedAfterPlan", 35, 40, 0, 4, 0, nullptr, 100, 4},
                      ShotCase{"ResumedTooFar", 35, 41, 0, 4, 0, nullptr, 100, -1},
                      ShotCase{"NotResumedWhileReacting", 35, 40, 0, 4, TropisticAgent::MODE_CHASE,
                               nullptr, 100, -1},
                      ShotCase{"NotResumedAfterOther", 35, 40, 6, 4, 0, nullptr, 100, -1},
                      // Time pressure: D = 25 metres, half time at 3000, full time at 6000.
                      ShotCase{"LateFirstHalf", 35, 25, 0, 0, 0, nullptr, 2990, 4},
                      ShotCase{"NotLateEnough", 35, 25, 0, 0, 0, nullptr, 2975, -1},
                      ShotCase{"JustLateEnough", 35, 25, 0, 0, 0, nullptr, 2976, 4},
                      ShotCase{"AtHalfTime", 35, 25, 0, 0, 0, nullptr, 3000, -1},
                      ShotCase{"EarlySecondHalf", 35, 25, 0, 0, 0, nullptr, 3001, -1},
                      ShotCase{"LateSecondHalf", 35, 25, 0, 0, 0, nullptr, 5980, 4},
                      ShotCase{"AtFullTime", 35, 25, 0, 0, 0, nullptr, 6000, -1},
                      ShotCase{"Extra", 35, 25, 0, 0, 0, nullptr, 6010, -1},
                      // Truncated: 25.9 metres count as 25.
                      ShotCase{"TruncatedDistance", 35, 25.9, 0, 0, 0, nullptr, 2975, -1},
                      // An unknown distance puts no time pressure on.
                      ShotCase{"UnknownDistance", 35, UNKNOWN, 0, 0, 0, nullptr, 2999, -1}),
    [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

TEST(ClearingAlarmTest, TheAlarmClearsAndWithoutItOnlyTheEnemyGoalInViewDoes)
{
    // Statics reset by hand: a plain TEST has no SetUp.
    HystereticAgent::resetStatics();
    {
        // With ALARM 1 Clearing answers 9 with no goal seen and with the own goal seen, and -1
        // only out of play.
        ScopedSetting<int> alarm(ALARM, 1);
        TaskRig rig;
        EXPECT_EQ(9, rig.agent.Clearing());
        seeGoal(rig, leftGoal);  // own goal for side 'l'
        EXPECT_EQ(9, rig.agent.Clearing());
        rig.fx.wm.playing = false;
        EXPECT_EQ(-1, rig.agent.Clearing());
    }
    // The inner scope put ALARM back; a fresh rig seeing no goal now gets no clearing.
    TaskRig rig;
    EXPECT_EQ(-1, rig.agent.Clearing());
}

}  // namespace
