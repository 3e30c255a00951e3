// The programs against the real simulation server: registration through
// another loopback address, a server that dies, and a short match of the
// whole team, read back from the server's text log.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "process.h"
#include "simserver.h"
#include "simteam.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

const char* const kTeam = "Alpha";

// No player sends two body commands in one cycle (or, while the clock
// stands, in one step of the stoppage count). A player sends its command 60
// ms into the cycle, so one can fall into the next cycle, beside that
// cycle's own, only when the process is held up for some 40 ms: on a busy
// machine or in a sanitized build that happens now and then, to a player in
// a few cycles of a match. A player that does it more often sends two
// commands a cycle by fault.
void expectOneBodyCommandPerCycle(const std::vector<SimServer::Record>& log)
{
    std::map<std::tuple<std::string, int, int>, int> perCycle;
    std::map<std::string, std::vector<std::string>> doubled;
    for (const SimServer::Record& r : log) {
        const int body = r.sender.empty() ? 0 : bodyCommands(r.text);
        if (body == 0)
            continue;
        int& count = perCycle[std::make_tuple(r.sender, r.cycle, r.stoppage)];
        count += body;
        if (count >= 2 && count - body < 2)
            doubled[r.sender].push_back(std::to_string(r.cycle) + "," + std::to_string(r.stoppage) +
                                        ": " + r.text);
    }
    std::map<std::string, int> cycles;
    for (const auto& c : perCycle)
        cycles[std::get<0>(c.first)]++;
    for (const auto& player : doubled) {
        std::string where;
        for (const std::string& w : player.second)
            where += "\n  " + w;
        const std::size_t allowed = 2 + static_cast<std::size_t>(cycles[player.first] / 100);
        EXPECT_LE(player.second.size(), allowed)
            << player.first << " sent two body commands in a cycle" << where;
    }
}

// From the server's log: every player of each team changes its view, the
// players say only team messages (ten characters of their alphabet), and the
// online coach speaks only while play is stopped. A say that reaches the
// server in the cycle in which play went on, or the next, was decided while
// it was still stopped.
void expectViewsTeamMessagesAndCoachSays(const std::vector<SimServer::Record>& log,
                                         const std::vector<std::string>& teams)
{
    std::map<std::string, int> viewChanges;
    std::vector<std::string> badSays;
    std::vector<std::string> coachSaysInPlay;
    int coachSays = 0;
    bool playOn = false;
    int playOnSince = 0;
    for (const SimServer::Record& r : log) {
        if (r.sender.empty()) {
            const bool wasOn = playOn;
            playOn = r.text == "(referee play_on)";
            if (playOn && !wasOn)
                playOnSince = r.cycle;
            continue;
        }
        const bool coach =
            r.sender.size() > 6 && r.sender.compare(r.sender.size() - 6, 6, "_Coach") == 0;
        for (const std::string& command : loggedCommands(r.text)) {
            if (command.rfind("(change_view ", 0) == 0)
                viewChanges[r.sender]++;
            const std::string said = sayText(command);
            if (said.empty())
                continue;
            if (coach) {
                coachSays++;
                if (playOn && r.cycle > playOnSince + 1)
                    coachSaysInPlay.push_back(std::to_string(r.cycle) + ": " + command);
            } else if (!isTeamMessageText(said)) {
                badSays.push_back(r.sender + ": " + command);
            }
        }
    }
    for (const std::string& name : teams)
        for (int unum = 1; unum <= 11; unum++) {
            const std::string sender = name + "_" + std::to_string(unum);
            EXPECT_GE(viewChanges[sender], 1) << sender << " never changed its view";
        }
    EXPECT_TRUE(badSays.empty()) << ::testing::PrintToString(badSays);
    EXPECT_GE(coachSays, 1) << "no coach said anything";
    EXPECT_TRUE(coachSaysInPlay.empty()) << ::testing::PrintToString(coachSaysInPlay);
}

class RealServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = SimServer::unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
    }

    void startServer(const SimServer::Options& options)
    {
        ASSERT_TRUE(server.start(options)) << server.error();
    }

    // The goalie, `players` field players and the online coach of the team
    // `name`, all through host.
    void startTeam(const std::string& host, int players = 10, const std::string& name = kTeam)
    {
        team.start(host, server.playerPort(), server.onlineCoachPort(), name, players);
    }

    // Every member ended by itself, without sanitizer findings and with
    // status 0 (which only the referee's "time_over" gives: a silent server
    // ends a member with status 1), and got no error reply.
    void expectEveryoneLeftAfterTheMatch(double seconds)
    {
        std::vector<ProcessResult> results = team.ends(seconds);
        for (size_t i = 0; i < results.size(); i++) {
            const ProcessResult& r = results[i];
            SCOPED_TRACE(team.members()[i].name);
            EXPECT_FALSE(r.timedOut) << r.out << r.err;
            EXPECT_TRUE(r.exited) << "signal " << r.termSignal << "\n" << r.err;
            // A sanitized build reports its findings on standard error.
            EXPECT_EQ(std::string::npos, r.err.find("Sanitizer")) << r.err;
            EXPECT_EQ(0, r.exitStatus) << r.err;
            // The server's replies are not in its text log; the agent writes
            // every error reply it gets to standard output.
            EXPECT_EQ(std::string::npos, r.out.find("(error")) << r.out;
        }
    }

    SimServer server;
    TeamProcesses team;  // declared last: ended before the server goes
};

// The server listens on every address and answers from 127.0.0.1; a team
// told to find it at 127.0.0.2 registers and plays.
TEST_F(RealServer, RegistersThroughAnotherLoopbackAddress)
{
    SimServer::Options options;
    options.autoMode = false;
    startServer(options);
    startTeam("127.0.0.2", 2);
    ASSERT_TRUE(team.allRegistered(20));
    // The start moves of the three players, a few cycles later; the server
    // writes its text log as it goes.
    const Clock::time_point deadline = deadlineIn(20);
    auto moves = [&] {
        int n = 0;
        for (const SimServer::Record& r : server.log())
            n += r.text.rfind("(move ", 0) == 0;
        return n;
    };
    while (moves() < 3 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const TeamProcesses::Member& m : team.members())
        EXPECT_TRUE(m.process->running()) << m.transcript();
    server.stop();

    std::map<std::string, std::vector<std::string>> sent;
    for (const SimServer::Record& r : server.log())
        sent[r.sender].push_back(r.text);
    // The registration and the follow-ups reached the server first, and the
    // start move after them; what else the members sent is not this test's.
    const std::string team = kTeam;
    const struct {
        std::string sender;
        std::string registration;
        std::string move;
    } members[] = {
        {team + "_1", "(init Alpha (version 9.000000 ) (goalie))", "(move -50.00 0.00)"},
        {team + "_2", "(init Alpha (version 9.000000 ))", "(move -32.00 24.00)"},
        {team + "_3", "(init Alpha (version 9.000000 ))", "(move -32.00 -24.00)"},
    };
    for (const auto& m : members) {
        const std::vector<std::string>& texts = sent[m.sender];
        const std::vector<std::string> start = {m.registration, "(clang (ver 8 8))",
                                                "(ear (off opp))"};
        ASSERT_GT(texts.size(), start.size()) << m.sender;
        EXPECT_TRUE(std::equal(start.begin(), start.end(), texts.begin())) << m.sender;
        EXPECT_NE(texts.end(), std::find(texts.begin() + 3, texts.end(), m.move)) << m.sender;
    }
    ASSERT_GE(sent[team + "_Coach"].size(), 2u);
    EXPECT_EQ("(eye on)", sent[team + "_Coach"][1]);
}

// A server that dies takes the whole team with it: every process says so and
// ends with status 1 soon after the ten seconds of silence.
TEST_F(RealServer, EveryMemberEndsWhenTheServerDies)
{
    SimServer::Options options;
    options.autoMode = false;
    startServer(options);
    startTeam("127.0.0.1");
    ASSERT_TRUE(team.allRegistered(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    server.kill();
    const Clock::time_point killed = Clock::now();
    std::vector<ProcessResult> results = team.ends(25);
    EXPECT_GE(Clock::now() - killed, Seconds(9));
    for (size_t i = 0; i < results.size(); i++) {
        const ProcessResult& r = results[i];
        const TeamProcesses::Member& m = team.members()[i];
        SCOPED_TRACE(m.name);
        EXPECT_FALSE(r.timedOut) << r.out << r.err;
        EXPECT_TRUE(r.exited) << "signal " << r.termSignal << "\n" << r.err;
        // A sanitized build reports its findings on standard error.
        EXPECT_EQ(std::string::npos, r.err.find("Sanitizer")) << r.err;
        EXPECT_EQ(1, r.exitStatus) << r.err;
        const int port = m.coach ? server.onlineCoachPort() : server.playerPort();
        EXPECT_NE(std::string::npos,
                  r.err.find("No message from the server at 127.0.0.1 port " +
                             std::to_string(port) + " for 10 seconds; giving up.\n"))
            << r.err;
    }
}

// Two short halves of the whole team against nobody: one body command per
// player and cycle (counted from the server's text log), no command the
// server refuses, and everyone leaves at the end of the match.
TEST_F(RealServer, AShortMatchOfTheWholeTeam)
{
    SimServer::Options options;
    options.halfTimeSeconds = 3;
    options.halves = 2;
    options.connectWaitCycles = 40;
    startServer(options);
    startTeam("127.0.0.1");
    ASSERT_TRUE(team.allRegistered(30));

    // The wait before kick-off, two halves, the pause between them and the
    // wait after the match, with room to spare.
    EXPECT_TRUE(server.waitForEnd(60));
    expectEveryoneLeftAfterTheMatch(20);

    const std::vector<SimServer::Record> log = server.log();
    expectOneBodyCommandPerCycle(log);
    std::map<std::string, int> moves;
    bool over = false;
    for (const SimServer::Record& r : log) {
        over = over || r.text == "(referee time_over)";
        if (r.text.rfind("(move ", 0) == 0)
            moves[r.sender]++;
    }
    EXPECT_TRUE(over);
    for (int unum = 1; unum <= 11; unum++)
        EXPECT_GE(moves[std::string(kTeam) + "_" + std::to_string(unum)], 1) << unum;
}

// The team against a second copy of itself for two short halves: every
// field player of both sides acts during play, several players of each side
// kick, and everyone leaves after "time_over".
TEST_F(RealServer, TheTeamPlaysAgainstACopyOfItself)
{
    SimServer::Options options;
    // The kick-off taker walks to the ball at half power, which takes some
    // sixty cycles of each half. 250 cycles leave time for play after it: on
    // a busy machine 150 left some matches with a single kicker on a side,
    // 250 none with fewer than three.
    options.halfTimeSeconds = 25;
    options.halves = 2;
    // Both teams register well before the server would kick off alone.
    options.connectWaitCycles = 300;
    startServer(options);
    const std::string second = "Beta";
    startTeam("127.0.0.1");
    startTeam("127.0.0.1", 10, second);
    ASSERT_TRUE(team.allRegistered(40));

    // Two halves of 25 seconds, the kick-off waits, the pause and the wait
    // after the match, with room to spare for a sanitized build on a busy
    // machine.
    EXPECT_TRUE(server.waitForEnd(180));
    expectEveryoneLeftAfterTheMatch(20);

    const std::vector<SimServer::Record> log = server.log();
    expectOneBodyCommandPerCycle(log);
    std::map<std::string, int> bodyDuringPlay;
    std::map<std::string, std::map<std::string, int>> kicksBySide;
    bool playOn = false;
    bool over = false;
    for (const SimServer::Record& r : log) {
        if (r.sender.empty()) {
            playOn = r.text == "(referee play_on)";
            over = over || r.text == "(referee time_over)";
            continue;
        }
        if (playOn)
            bodyDuringPlay[r.sender] += bodyCommands(r.text);
        if (r.text.find("(kick ") != std::string::npos) {
            const std::string side = r.sender.substr(0, r.sender.find('_'));
            kicksBySide[side][r.sender]++;
        }
    }
    EXPECT_TRUE(over);
    for (const std::string& name : {std::string(kTeam), second}) {
        for (int unum = 2; unum <= 11; unum++) {
            const std::string sender = name + "_" + std::to_string(unum);
            EXPECT_GE(bodyDuringPlay[sender], 1) << sender;
        }
        EXPECT_GE(kicksBySide[name].size(), 2u)
            << name << " kickers: " << ::testing::PrintToString(kicksBySide[name]);
    }
    expectViewsTeamMessagesAndCoachSays(log, {std::string(kTeam), second});
}

// Two body commands of one player in a cycle, now and then, pass the check;
// in many cycles they fail it.
TEST(TextLog, TwoBodyCommandsInACycleFailWhenAPlayerSendsThemOften)
{
    std::string log =
        "5,0\tRecv A_2: (dash 10)(turn_neck 5)\n"
        "5,0\tRecv A_2: (say x)\n"
        "6,0\tRecv A_2: (kick 10 0)\n"
        "7,0\tRecv A_2: (dash 10)\n"
        "7,0\tRecv A_3: (dash 10)\n"
        "7,0\tRecv A_2: (turn 10)\n"
        "8,0\tRecv A_3: (turn 10)(dash 5)\n";
    expectOneBodyCommandPerCycle(parseTextLog(log));
    for (int cycle = 10; cycle < 13; cycle++)
        log += std::to_string(cycle) + ",0\tRecv A_3: (dash 10)\n" + std::to_string(cycle) +
               ",0\tRecv A_3: (turn 10)\n";
    EXPECT_NONFATAL_FAILURE(expectOneBodyCommandPerCycle(parseTextLog(log)),
                            "A_3 sent two body commands in a cycle\n  8,0: (turn 10)(dash 5)");
}

TEST(TextLog, RecordsCycleStoppageSenderAndCommands)
{
    const std::vector<SimServer::Record> log = parseTextLog(
        "0,9\tRecv Alpha_1: (init Alpha (version 9.000000 ) (goalie))\n"
        "0,30\t(referee kick_off_l)\n"
        "12,0\tRecv Alpha_Coach: (say (freeform \"a: b\"))\n"
        "not a record\n"
        "13,0\tRecv Alpha_10: (dash 100.00)(turn 30.00)(turn_neck 10)\n");
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ(0, log[0].cycle);
    EXPECT_EQ(9, log[0].stoppage);
    EXPECT_EQ("Alpha_1", log[0].sender);
    EXPECT_EQ("(init Alpha (version 9.000000 ) (goalie))", log[0].text);
    EXPECT_EQ("", log[1].sender);
    EXPECT_EQ(30, log[1].stoppage);
    EXPECT_EQ("(referee kick_off_l)", log[1].text);
    EXPECT_EQ("Alpha_Coach", log[2].sender);
    EXPECT_EQ("(say (freeform \"a: b\"))", log[2].text);
    EXPECT_EQ(13, log[3].cycle);
    EXPECT_EQ(2, bodyCommands(log[3].text));
    EXPECT_EQ(0, bodyCommands(log[0].text));
    EXPECT_EQ(1, bodyCommands("(move -50.00 0.00)"));
    EXPECT_EQ(0, bodyCommands("(say (turn 10))"));
}

}  // namespace

// Views, team messages and the coach's says, read from a hand-made log of a
// team of two: the clean log passes, each fault fails it.
TEST(TextLog, ViewsTeamMessagesAndCoachSaysAreChecked)
{
    const std::string views =
        "0,1\tRecv A_1: (change_view narrow low)\n"
        "0,1\tRecv A_2: (change_view narrow low)\n";
    const std::string clean = views +
                              "0,2\tRecv A_Coach: (say (freeform \"?BC?\"))\n"
                              "0,3\t(referee play_on)\n"
                              "1,0\tRecv A_Coach: (say (freeform \"?BD?\"))\n"
                              "2,0\tRecv A_2: (dash 10)(say ABCDEFGHij)\n";
    // The teams' numbers 3 to 11 change no view here: only A_1 and A_2 are read.
    auto check = [](const std::string& text) {
        std::vector<SimServer::Record> log = parseTextLog(text);
        for (int unum = 3; unum <= 11; unum++)
            log.push_back({0, 1, "A_" + std::to_string(unum), "(change_view normal high)"});
        expectViewsTeamMessagesAndCoachSays(log, {"A"});
    };
    check(clean);
    EXPECT_NONFATAL_FAILURE(check(clean + "9,0\tRecv A_Coach: (say (freeform \"?BE?\"))\n"),
                            "(say (freeform \\\"?BE?\\\"))");
    EXPECT_NONFATAL_FAILURE(check(clean + "9,0\tRecv A_1: (say ABCDE)\n"), "A_1: (say ABCDE)");
    EXPECT_NONFATAL_FAILURE(check(clean + "9,0\tRecv A_1: (say ABCDEFGH!j)\n"), "(say ABCDEFGH!j)");
    EXPECT_NONFATAL_FAILURE(check("0,1\tRecv A_1: (change_view narrow low)\n"
                                  "0,2\tRecv A_Coach: (say (freeform \"?BC?\"))\n"),
                            "A_2 never changed its view");
}
