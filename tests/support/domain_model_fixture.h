#ifndef TESTS_SUPPORT_DOMAIN_MODEL_FIXTURE_H
#define TESTS_SUPPORT_DOMAIN_MODEL_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domainagent.h"
#include "server_link.h"

// A domain agent with the members that its tests fill by hand opened up.
class DomainProbe : public DomainAgent {
public:
    using DomainAgent::_snapshotModel;
    using DomainAgent::bodyTime;
    using DomainAgent::defenders;
    using DomainAgent::DomainAgent;
    using DomainAgent::model;
    using DomainAgent::params;
    using DomainAgent::snapshot;
    using DomainAgent::unum;
    using DomainAgent::wm;

    void sendRaw(const char* text) { sock.sendMessage(text); }
};

// Uniform number 2 of team Alpha on side l, linked to a scripted server,
// whose world model a test builds by hand: the agent at a pose, balls and
// players at field points (their relative positions from that pose). The
// test plays the receiving thread.
class DomainModelTest : public ::testing::Test {
public:
    DomainModelTest();
    ~DomainModelTest() override;

    // The agent's field position and body direction (degrees), standing.
    void pose(double x, double y, double body);
    // A ball at a field point with a field velocity.
    void ball(double x, double y, double vx = 0, double vy = 0, int age = 0);
    // A player at a field point (its velocity and body unknown unless given).
    void player(MEdomPlayer::m_edom_player_team team, int num, double x, double y, int age = 0);
    MEdomPlayer& lastPlayer() { return model.players.back(); }

    // A team-mate's message as the hearing hands it over.
    void hearMate(const std::string& text, long speaker, int time = 10);
    // The texts of the agent's "(say ...)" commands since the last call.
    std::vector<std::string> says();

    // The model players of a team and number.
    int count(MEdomPlayer::m_edom_player_team team, int num) const;
    const MEdomPlayer* find(MEdomPlayer::m_edom_player_team team, int num) const;

    ServerLink link;
    DomainProbe agent;
    WorkingMemory& wm;
    EdomObjPool& model;

private:
    int _markers = 0;
    std::size_t _saysSeen = 0;
};

#endif
