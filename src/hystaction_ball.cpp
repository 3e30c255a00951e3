// Ball-handling actions: tackles, shot, control, passes and the clearance.
// Not built yet: each answers that it does not apply.

#include "hystereticagent.h"

int HystereticAgent::Tackle() { return -1; }
int HystereticAgent::TacklePass() { return -1; }
int HystereticAgent::TackleShoot() { return -1; }
int HystereticAgent::Shoot() { return -1; }
int HystereticAgent::Control() { return -1; }
int HystereticAgent::Pass() { return -1; }
int HystereticAgent::ThroughPass() { return -1; }
int HystereticAgent::Clear() { return -1; }
