// Short matches of the team on the real simulation server through a relay
// that plays a faulty network: one view request of one player lost, and
// every datagram from the server delivered twice. Each player keeps playing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "process.h"
#include "simserver.h"
#include "simteam.h"
#include "udprelay.h"

namespace {

const char* const kTeam = "Alpha";

std::string player(int unum)
{
    return std::string(kTeam) + "_" + std::to_string(unum);
}

// Per player, the cycles of play (play_on) in which it sent a body command,
// and all cycles of play, from the server's text log.
struct Play {
    std::set<int> playOnCycles;
    std::map<std::string, std::set<int>> bodyCycles;
};

Play playFrom(const std::vector<SimServer::Record>& log)
{
    Play play;
    bool playOn = false;
    for (const SimServer::Record& r : log) {
        if (r.sender.empty()) {
            playOn = r.text == "(referee play_on)";
            if (playOn)
                play.playOnCycles.insert(r.cycle);
            continue;
        }
        if (!playOn)
            continue;
        play.playOnCycles.insert(r.cycle);
        if (bodyCommands(r.text) > 0)
            play.bodyCycles[r.sender].insert(r.cycle);
    }
    return play;
}

class RelayedMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = SimServer::unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
    }

    // A match of one half of halfTimeSeconds, the goalie and ten field
    // players through a relay with the given faults, the online coach
    // straight to the server; answers once everyone has left.
    void play(const UdpRelay::Options& faults, int halfTimeSeconds)
    {
        SimServer::Options options;
        options.halfTimeSeconds = halfTimeSeconds;
        options.halves = 1;
        options.connectWaitCycles = 40;
        ASSERT_TRUE(server.start(options)) << server.error();
        relay.reset(new UdpRelay(server.playerPort(), faults));
        ASSERT_TRUE(relay->ok());

        ASSERT_TRUE(team.start("127.0.0.1", relay->port(), server.onlineCoachPort(), kTeam));

        // The wait before kick-off, the half and the wait after the match,
        // with room to spare for a sanitized build.
        EXPECT_TRUE(server.waitForEnd(30 + 2 * halfTimeSeconds));
        const std::vector<ProcessResult> results = team.ends(20);
        for (size_t i = 0; i < results.size(); i++) {
            const ProcessResult& r = results[i];
            SCOPED_TRACE(team.members()[i].name);
            EXPECT_TRUE(r.exited && r.exitStatus == 0) << r.out << r.err;
            // A sanitized build reports its findings on standard error.
            EXPECT_EQ(std::string::npos, r.err.find("Sanitizer")) << r.err;
        }
    }

    SimServer server;
    std::unique_ptr<UdpRelay> relay;
    TeamProcesses team;  // declared last: ended before the relay and server go
};

// The narrow view request of player 5 is lost. (A team alone on the field
// stops playing only by chance before half time, and after it no one kicks
// off for the missing side: the first request is the one a short match
// surely has.) The player asks again and is in step within a few seconds,
// long before kick-off, and plays once play is on.
TEST_F(RelayedMatch, APlayerWhoseViewRequestIsLostAsksAgainAndPlays)
{
    UdpRelay::Options faults;
    faults.dropUnum = 5;
    faults.dropText = "(change_view narrow low)";
    faults.dropOccurrence = 1;
    play(faults, 15);
    ASSERT_EQ(1, relay->dropped());

    const std::vector<SimServer::Record> log = server.log();
    const SimServer::Record* registered = nullptr;
    const SimServer::Record* inStep = nullptr;
    for (const SimServer::Record& r : log) {
        if (r.sender != player(5))
            continue;
        if (registered == nullptr && r.text.rfind("(init ", 0) == 0)
            registered = &r;
        if (inStep == nullptr && r.text.find("(change_view normal high)") != std::string::npos)
            inStep = &r;
    }
    ASSERT_NE(nullptr, registered);
    ASSERT_NE(nullptr, inStep) << "player 5 never brought its view into step";
    // Before kick-off the clock stands and the stoppage counts the cycles.
    EXPECT_EQ(0, inStep->cycle);
    EXPECT_LE(inStep->stoppage - registered->stoppage, 30);

    Play play = playFrom(log);
    ASSERT_FALSE(play.playOnCycles.empty());
    const std::set<int>& acted = play.bodyCycles[player(5)];
    ASSERT_FALSE(acted.empty()) << "player 5 never played";
    EXPECT_LE(*acted.begin() - *play.playOnCycles.begin(), 30);
}

// Every datagram from the server comes twice: every field player plays as
// it does without copies, a body command in most cycles of play.
TEST_F(RelayedMatch, EveryPlayerPlaysWhenEveryServerDatagramComesTwice)
{
    UdpRelay::Options faults;
    faults.doubleToClients = true;
    play(faults, 15);
    EXPECT_GT(relay->copiesSent(), 1000);

    Play play = playFrom(server.log());
    ASSERT_GT(play.playOnCycles.size(), 30u) << "hardly any play: the kick-off was not taken";
    for (int unum = 2; unum <= 11; unum++) {
        const std::set<int>& acted = play.bodyCycles[player(unum)];
        EXPECT_GT(acted.size(), play.playOnCycles.size() / 2)
            << player(unum) << " acted in " << acted.size() << " of " << play.playOnCycles.size()
            << " cycles of play";
    }
}

}  // namespace
