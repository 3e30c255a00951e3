// The offside line, the wide forwards' free lane and the anticipation of
// unseen team-mates.
// Not built yet.

#include "domainagent.h"

void DomainAgent::ol_check() {}

bool DomainAgent::opp_def(int number) const
{
    for (int d : defenders)
        if (d == number)
            return true;
    return false;
}

bool DomainAgent::freeZone() { return TaskOrientedAgent::freeZone(); }

void DomainAgent::anticipate(bool) {}
