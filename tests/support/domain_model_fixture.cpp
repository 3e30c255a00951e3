/*
 * Builds a domain agent's world model by hand and watches what the agent says. The constructor
 * resets the static state and run counters, sets the side to left and poses the agent at the
 * origin. Each ball and player takes its relative position from the pose in force when it is
 * added, so a test sets the pose first. hearMate feeds a message in the way the hearing path does;
 * says reads the say commands off the scripted server.
 */
#include "domain_model_fixture.h"

#include "tokenizer.h"
#include "workingmem.h"

// wm and model bind to the agent's members, which works because agent is declared before them.
DomainModelTest::DomainModelTest() : link(), agent(&link.params), wm(*agent.wm), model(*agent.model)
{
    HystereticAgent::resetStatics();
    // Resetting again in the destructor keeps counters from one test out of the next.
    WorkingMemory::resetRunCounters();
    StatEdomObj::side = StatEdomObj::LEFT;
    pose(0, 0, 0);
}

DomainModelTest::~DomainModelTest()
{
    WorkingMemory::resetRunCounters();
}

void DomainModelTest::pose(double x, double y, double body)
{
    model.selfPos = evector(x, y);
    model.selfBody = eangle(body);
    model.selfVel = evector(0.0, 0.0);
    model.selfHead = eangle(0.0);
    model.recalcRelPos();
}

void DomainModelTest::ball(double x, double y, double vx, double vy, int age)
{
    MEdomBall b;
    b.absPos = evector(x, y);
    b.velocity = evector(vx, vy);
    b.age = age;
    b.determineRelPos(model.selfPos, model.selfBody);
    model.balls.push_back(b);
}

void DomainModelTest::player(MEdomPlayer::m_edom_player_team team, int num, double x, double y,
                             int age)
{
    MEdomPlayer p;
    p.team = team;
    p.num = num;
    p.absPos = evector(x, y);
    p.age = age;
    p.recalcRelPos(model.selfPos, model.selfBody);
    model.players.push_back(p);
}

void DomainModelTest::hearMate(const std::string& text, long speaker, int time)
{
    // Speaker and time pass straight through to ProcessShortMessage.
    const String message(text.c_str());
    Tokenizer tok;
    tok.Input(message);
    agent.ProcessShortMessage(tok, speaker, time);
}

std::vector<std::string> DomainModelTest::says()
{
    // A new number on each call keeps sentUpTo from stopping at an earlier marker.
    const std::string marker = "(marker " + std::to_string(++_markers) + ")";
    agent.sendRaw(marker.c_str());
    std::vector<std::string> all;
    for (const std::string& t : link.sentUpTo(marker))
        if (t.rfind("(say ", 0) == 0)
            all.push_back(t);
    // Entries already returned are skipped: with 3 seen before and 5 now, this answers the last 2.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(_saysSeen), all.end());
    _saysSeen = all.size();
    return fresh;
}

// Counts duplicates, so a test can check that merging left a single entry.
int DomainModelTest::count(MEdomPlayer::m_edom_player_team team, int num) const
{
    int n = 0;
    for (const MEdomPlayer& p : model.players)
        if (p.team == team && p.num == num)
            n++;
    return n;
}

// Answers the first match only.
const MEdomPlayer* DomainModelTest::find(MEdomPlayer::m_edom_player_team team, int num) const
{
    for (const MEdomPlayer& p : model.players)
        if (p.team == team && p.num == num)
            return &p;
    return nullptr;
}
