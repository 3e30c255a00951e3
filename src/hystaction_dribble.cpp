// Dribbling and turning actions.
// Not built yet: each answers that it does not apply.

#include "hystereticagent.h"

int HystereticAgent::CloseDribble() { return -1; }
int HystereticAgent::CloseDribbleAround() { return -1; }
int HystereticAgent::MedDribble() { return -1; }
int HystereticAgent::MedDribbleAround() { return -1; }
int HystereticAgent::LongDribble() { return -1; }
int HystereticAgent::LongDribbleAround() { return -1; }
int HystereticAgent::OpenDribble() { return -1; }
int HystereticAgent::SideDribble() { return -1; }
int HystereticAgent::TwistDribble() { return -1; }
int HystereticAgent::TurnBall() { return -1; }
int HystereticAgent::BackHeel() { return -1; }
