// Kick skills, chase switches and the steps the actions share.
// Not built yet: each skill answers that it queued nothing.

#include "hystereticagent.h"

int HystereticAgent::resultantKick(Vector, int) { return -1; }
int HystereticAgent::partialControlKick(Vector&, int) { return -1; }
int HystereticAgent::controlKick(int) { return -1; }
int HystereticAgent::maxKick(double, int) { return -1; }
int HystereticAgent::compoundKick(double, int) { return -1; }
int HystereticAgent::pointKick(Point, int) { return -1; }
int HystereticAgent::dribble(double, int, int) { return -1; }

int HystereticAgent::Chase() { return -1; }
int HystereticAgent::SweepingChase() { return -1; }
int HystereticAgent::StopSweepingChase() { return -1; }
int HystereticAgent::StopChase() { return -1; }

void HystereticAgent::_neckReset() {}
void HystereticAgent::_neckToward(double) {}
void HystereticAgent::_wideView() {}
double HystereticAgent::_tackleMissTerm() const { return 10000; }
bool HystereticAgent::_tackleReach() const { return false; }
void HystereticAgent::_sayCoordination(int, Point, double) {}
int HystereticAgent::_stopAndTurn(double, int) { return -1; }
