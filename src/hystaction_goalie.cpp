// Goalie and set-piece actions.
// Not built yet: each answers that it does not apply.

#include "hystereticagent.h"

int HystereticAgent::CatchBall() { return -1; }
int HystereticAgent::GoalieTurn() { return -1; }
int HystereticAgent::GoalieWide() { return -1; }
int HystereticAgent::GoalieClear() { return -1; }
int HystereticAgent::GoalieCoverZone() { return -1; }
int HystereticAgent::GoalieIntercept() { return -1; }
int HystereticAgent::MoveBall() { return -1; }
int HystereticAgent::AlternativeJump() { return -1; }
int HystereticAgent::FreeKickAdjust() { return -1; }
int HystereticAgent::FreeKickStep() { return -1; }
int HystereticAgent::FreeKickScan() { return -1; }
int HystereticAgent::GoalieFreeKick() { return -1; }
int HystereticAgent::GoalieFreeKickApproach() { return -1; }
int HystereticAgent::GoalieGoalKick() { return -1; }
int HystereticAgent::GoalieGoalKickAdjust() { return -1; }
