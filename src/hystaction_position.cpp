// Positioning, looking and offside actions.
// Not built yet: each answers that it does not apply.

#include "hystereticagent.h"

int HystereticAgent::ReturnHome() { return -1; }
int HystereticAgent::CoverZone() { return -1; }
int HystereticAgent::Intercept() { return -1; }
int HystereticAgent::CoordResponse() { return -1; }
int HystereticAgent::CheckOffside() { return -1; }
int HystereticAgent::GetOnside() { return -1; }
int HystereticAgent::FocusOffsideView() { return -1; }
int HystereticAgent::LookForBall() { return -1; }
int HystereticAgent::LookAtBall() { return -1; }
