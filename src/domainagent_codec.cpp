// The ball and player messages between team-mates and the reading of the
// own coach's messages into the world model.
// Not built yet.

#include "domainagent.h"

void DomainAgent::ProcessAudio(String msg, int time, int sender, float dir, long unum)
{
    TaskOrientedAgent::ProcessAudio(msg, time, sender, dir, unum);
}

void DomainAgent::ProcessShortMessage(Tokenizer& tok, long number, int time)
{
    TaskOrientedAgent::ProcessShortMessage(tok, number, time);
}

void DomainAgent::ProcessCoachMessage(String text) { TaskOrientedAgent::ProcessCoachMessage(text); }

bool DomainAgent::sayShortBall() { return false; }
void DomainAgent::sayShortBallPlayers() {}

void DomainAgent::oodl_player(int& number, int& distance, int& direction, int& vx, int& vy,
                              int& body, int bodyLimit)
{
    number = 15;
    distance = 63;
    direction = 63;
    vx = 7;
    vy = 7;
    body = bodyLimit;
}

String DomainAgent::encodeBall(int, int, int, int, int, int, int, int, int, int, int)
{
    return String();
}

String DomainAgent::encodePlayer(int, int, int, int, int, int, int, int, int, int, int, int)
{
    return String();
}
