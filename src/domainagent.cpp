#include "domainagent.h"

// Not built yet: the layer passes everything to the task layer.

DomainAgent::DomainAgent(AgentParameters* params)
    : TaskOrientedAgent(params),
      model(new EdomObjPool()),
      seeTime(0),
      prevSeeTime(0),
      bodyTime(0),
      prevBodyTime(0),
      seeInterval(0),
      prevSeeInterval(0),
      decidedOnBody(true),
      seeCount(0),
      prevSeeCount(0)
{
    for (int& d : defenders)
        d = -1;
}

DomainAgent::~DomainAgent()
{
    delete model;
    model = nullptr;
}

int DomainAgent::reason() { return TaskOrientedAgent::reason(); }

void DomainAgent::ProcessBody(BodyInfo* body) { TaskOrientedAgent::ProcessBody(body); }

void DomainAgent::OnSentCmd(String cmd) { TaskOrientedAgent::OnSentCmd(cmd); }

void DomainAgent::_snapshotModel()
{
    snapshot.taken = true;
    snapshot.selfPos = model->selfPos;
    snapshot.selfBody = model->selfBody;
    snapshot.players.clear();
    for (const MEdomPlayer& p : model->players)
        snapshot.players.push_back({p.age, p.relPos, p.absPos, p.team, p.num});
}
