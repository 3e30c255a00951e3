// The real program as its side's online coach against the scripted server:
// what it says while the recorded game runs and stops, and how it answers
// its players' stamina reports with substitutions.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "coach_decoder.h"
#include "process.h"
#include "scripted_server.h"
#include "server_link.h"
#include "taskorientedagent.h"
#include "traces.h"

namespace {

using Millis = ScriptedServer::Millis;
using Datagram = ScriptedServer::Datagram;

// Generous: the programs may run under a sanitizer on a busy machine.
const Millis kWait(15000);

// The program registers under its default team name.
const char* const kTeam = "Tarvenik2003";

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {{"Static", PLAYER_BIN}, {"Dynamic", PLAYER_DYN_BIN}};

void PrintTo(const Program& program, std::ostream* os)
{
    *os << program.name;
}

std::string programName(const ::testing::TestParamInfo<Program>& info)
{
    return info.param.name;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool hasSanitizerReport(const std::string& err)
{
    return err.find("Sanitizer") != std::string::npos;
}

// The text of a coach's say command; empty for any other datagram.
std::string freeformText(const std::string& command)
{
    const std::string head = "(say (freeform \"";
    const std::string tail = "\"))";
    if (!startsWith(command, head) || command.size() < head.size() + tail.size() ||
        command.compare(command.size() - tail.size(), tail.size(), tail) != 0)
        return std::string();
    return command.substr(head.size(), command.size() - head.size() - tail.size());
}

// The recorded left team, renamed to the program's own.
std::string renamed(std::string text)
{
    const std::string from = "\"Alpha\"";
    const std::string to = std::string("\"") + kTeam + "\"";
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A recorded global view (four players a side) completed to the 22 players
// of a game. The right team's back line is then its shirts 5, 6 and 7 (38,
// 39 and 37 m deep) and, until cycle 20, shirt 8 (36 m), which then moves up
// to 15 m; its recorded players stay more than 10 m in front of them.
std::string completed(const std::string& view, int cycle)
{
    std::string text = renamed(view);
    std::ostringstream own, opponents;
    for (int u = 5; u <= 11; ++u)
        own << "((p \"" << kTeam << "\" " << u << ") " << -40 + 3 * u << " " << 30 - 5 * u
            << " 0 0 " << 10 * u << " 0) ";
    const double beta[7] = {38, 39, 37, cycle <= 20 ? 36.0 : 15.0, 5, 0, -5};
    for (int u = 5; u <= 11; ++u)
        opponents << " ((p \"Beta\" " << u << ") " << beta[u - 5] << " " << 5 * u - 30
                  << " 0 0 180 0)";
    text.insert(text.find("((p \"Beta\" 1"), own.str());
    text.insert(text.size() - 1, opponents.str());
    return text;
}

int cycleOf(const std::string& view)
{
    return std::stoi(view.substr(std::string("(see_global ").size()));
}

struct Ball {
    int cycle;
    double x, y;
};

// The recorded game as the coach received it, from the start to the first
// view after the goalie's free kick at 140 to 146: global views (at most
// three of one cycle in a row) and what it heard. The view of cycle 92 is
// left out (lost on the way): the long pause after the free kick ends at 91
// or a little later, depending on which of the free kick's views the coach
// took in first (a view that finds the next one already waiting is passed
// over), so a field state at 92 would come or not by chance. Also answers
// the ball of each view.
std::vector<std::string> recordedGame(std::vector<Ball>& balls)
{
    std::vector<std::string> script;
    int lastCycle = -1, sameCycle = 0;
    for (const TraceLine& line : loadTrace("coach_left.txt")) {
        if (line.direction != 'R')
            continue;
        const std::string word = firstWord(line.text);
        if (word == "hear") {
            script.push_back(renamed(line.text));
            continue;
        }
        if (word != "see_global")
            continue;
        const int cycle = cycleOf(line.text);
        sameCycle = cycle == lastCycle ? sameCycle + 1 : 0;
        lastCycle = cycle;
        if (sameCycle >= 3 || cycle == 92)
            continue;
        script.push_back(completed(line.text, cycle));
        std::istringstream ball(line.text.substr(line.text.find("((b) ") + 5));
        Ball b{cycle, 0, 0};
        ball >> b.x >> b.y;
        balls.push_back(b);
        if (cycle == 147)
            break;
    }
    return script;
}

std::vector<std::string> coachArgs(const ScriptedServer& server)
{
    return {"-s", "127.0.0.1", "-c", "-p", std::to_string(server.port())};
}

class CoachFixture : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_server.ok());
        _server.setReply("(init l ok)");
        _server.setParameters(ScriptedServer::parameterMessages("coach_left.txt"));
    }

    std::string transcript()
    {
        return "--- stdout ---\n" + _child.stdoutText() + "--- stderr ---\n" + _child.stderrText();
    }

    std::vector<std::string> received(const std::string& prefix) const
    {
        std::vector<std::string> texts;
        for (const Datagram& d : _server.received())
            if (startsWith(d.text, prefix))
                texts.push_back(d.text);
        return texts;
    }

    // Waits until count datagrams with the prefix have arrived, then a
    // little longer for any that should not come.
    std::vector<std::string> receivedAfterQuiet(const std::string& prefix, size_t count)
    {
        _server.waitFor([&] { return received(prefix).size() >= count; }, kWait);
        _server.waitFor([] { return false; }, Millis(600));
        return received(prefix);
    }

    ScriptedServer _server;
    ChildProcess _child;  // declared last: killed before the server stops
};

// --- What the coach says --------------------------------------------------------

class CoachSayTest : public CoachFixture {};

// The recorded game: kick-off at 0 (play from 8), a drop ball and play on
// within cycle 20, a free kick from 40 to 45, a goal at 65 and the kick-off
// after it (play from 92), two more drop balls and the goalie's free kick
// from 140 to 146. The coach names the back line at each kick-off, the
// defenders of the play since the kick-off when play stops (only when they
// changed), and the whole field at the first stopped cycle and then after
// pauses of 10 and 50 stopped cycles in turn.
TEST_P(CoachSayTest, SpeaksOnlyWhilePlayIsStopped)
{
    std::vector<Ball> balls;
    const std::vector<std::string> script = recordedGame(balls);
    for (size_t i = 0; i < script.size(); ++i)
        _server.at(Millis(500 + 25 * static_cast<int>(i)), script[i]);
    ASSERT_TRUE(_child.start(GetParam().path, coachArgs(_server), SOURCE_DIR));

    // The whole game, and time for the coach to answer its last view.
    ASSERT_TRUE(_server.waitFor(
        [&] {
            std::vector<Datagram> sent = _server.sent();
            return !sent.empty() && sent.back().text == script.back();
        },
        kWait));
    const std::vector<std::string> says = receivedAfterQuiet("(say ", 6);
    std::vector<std::string> texts;
    std::string said;
    for (const std::string& say : says) {
        texts.push_back(freeformText(say));
        EXPECT_FALSE(texts.back().empty()) << say;
        said += say + "\n";
    }
    // Which views the coach takes in depends on how fast it drains its
    // socket: a view that finds the next one waiting is passed over, and a
    // held view may be read after a referee word that came later (a drop
    // ball and the play_on of the same cycle, say). So the number of says
    // may vary; what is said may not.
    std::vector<std::string> lists, fieldStates;
    for (const std::string& text : texts)
        (text.size() == 128 ? fieldStates : lists).push_back(text);
    // The kick-off names 8 still at the back; once 8 has moved up (at 20)
    // every later list leaves it out.
    ASSERT_GE(lists.size(), 2u) << said << transcript();
    EXPECT_LE(lists.size(), 4u) << said << transcript();
    EXPECT_EQ("?FGHI?", texts.front()) << said;
    EXPECT_EQ("?FGHI?", lists.front()) << said;
    for (size_t k = 1; k < lists.size(); ++k)
        EXPECT_EQ("?FGH?", lists[k]) << k << "\n" << said;
    EXPECT_GE(fieldStates.size(), 3u) << said << transcript();
    EXPECT_LE(fieldStates.size(), 8u) << said << transcript();

    // Every field state shows a view of stopped play, told apart by its ball.
    // The stretches of stopped play come from the referee's words in the
    // script, each with the view of the cycle in which play went on, which
    // the coach may take in before it hears "play_on".
    std::vector<std::pair<int, int>> stretches;
    int stoppedFrom = 0;  // the recorded game starts before the kick-off
    for (const std::string& line : script) {
        const std::string referee = "(hear ";
        if (!startsWith(line, referee) || line.find(" referee ") == std::string::npos)
            continue;
        const int cycle = std::stoi(line.substr(referee.size()));
        const bool playOn = line.find(" referee play_on)") != std::string::npos;
        if (playOn && stoppedFrom >= 0) {
            stretches.emplace_back(stoppedFrom, cycle);
            stoppedFrom = -1;
        } else if (!playOn && stoppedFrom < 0) {
            stoppedFrom = cycle;
        }
    }
    if (stoppedFrom >= 0)
        stretches.emplace_back(stoppedFrom, 1 << 30);
    for (size_t k = 0; k < fieldStates.size(); ++k) {
        const std::string& text = fieldStates[k];
        CoachFieldState state;
        ASSERT_TRUE(decodeCoachFieldState(text, state));
        bool matched = false;
        for (const Ball& b : balls) {
            bool stopped = false;
            for (const std::pair<int, int>& stretch : stretches)
                stopped = stopped || (b.cycle >= stretch.first && b.cycle <= stretch.second);
            if (!stopped)
                continue;
            const double dist = std::hypot(b.x, b.y);
            const double dir = std::atan2(b.y, b.x) * 180 / M_PI;
            matched = matched || (std::fabs(dist - state.ballDist) <= 0.05 &&
                                  (dist < 0.05 || std::fabs(dir - state.ballDir) <= 0.5));
        }
        EXPECT_TRUE(matched) << "field state " << k << ": ball " << state.ballDist << " m at "
                             << state.ballDir;
        // The own goalie in front of the own goal, the opponents' at (50, 0).
        EXPECT_NEAR(48, state.players[0].dist, 4) << k;
        EXPECT_GE(std::fabs(state.players[0].dir), 170) << k;
        EXPECT_DOUBLE_EQ(50, state.players[11].dist) << k;
        EXPECT_DOUBLE_EQ(0, state.players[11].dir) << k;
    }

    for (const Datagram& d : _server.received()) {
        if (!startsWith(d.text, "(say "))
            continue;
        EXPECT_EQ(_server.replyPort(), d.port);
        EXPECT_TRUE(d.nulTerminated);
    }
    // The players' says it heard start no substitution.
    EXPECT_TRUE(_child.running()) << transcript();
    EXPECT_EQ(std::string::npos, _child.stdoutText().find("substituting")) << transcript();
    EXPECT_FALSE(hasSanitizerReport(_child.stderrText())) << transcript();
}

INSTANTIATE_TEST_SUITE_P(Programs, CoachSayTest, ::testing::ValuesIn(kPrograms), programName);

// --- Substitutions on stamina reports ---------------------------------------------

class CoachSubstitutionTest : public CoachFixture {};

std::string staminaReport(int time, const char* team, const char* player)
{
    // A stamina of 4000.
    return "(hear " + std::to_string(time) + " (p \"" + team + "\" " + player + ") \"-gvgAAAAAA\")";
}

// The recorded player types make the coach choose types 1, 5, 2 and 6 for
// uniform numbers 1-3, 4-6, 7-9 and 10 (code 1526), and substitute them at
// once. Later it answers at most three stamina reports of its own players,
// outside play_on and outside the cycles 2600 to 3000, with the type of the
// reporting player's group (0 for number 11).
TEST_P(CoachSubstitutionTest, AnswersStaminaReportsOfItsPlayersAtMostThreeTimes)
{
    ASSERT_TRUE(_child.start(GetParam().path, coachArgs(_server), SOURCE_DIR));
    // The choice follows the seventh player type.
    const std::vector<std::string> initial = receivedAfterQuiet("(change_player_type ", 10);
    ASSERT_EQ(10u, initial.size()) << transcript();
    const std::string code = "1526";
    for (int n = 1; n <= 10; ++n) {
        const int type = code[n <= 3 ? 0 : n <= 6 ? 1 : n <= 9 ? 2 : 3] - '0';
        EXPECT_EQ("(change_player_type " + std::to_string(n) + " " + std::to_string(type) + ")",
                  initial[n - 1]);
    }

    const std::vector<std::string> script = {
        "(hear 10 referee play_on)",
        staminaReport(10, kTeam, "2"),  // during play
        "(hear 20 referee kick_in_l)",
        staminaReport(20, "Beta", "2"),                     // an opponent
        "(hear 20 (p \"Tarvenik2003\" 3) \"A3.t025-ok\")",  // no stamina report
        "(hear 20 (p \"Tarvenik2003\" 4) \"-gv\")",         // too short
        "(hear 20 (p \"Tarvenik2003\" 4) \"\")",
        staminaReport(21, kTeam, "2"),     // 1st: type 1
        staminaReport(2599, kTeam, "11"),  // 2nd: type 0
        staminaReport(2600, kTeam, "5"),   // in the pause before half time
        staminaReport(3000, kTeam, "6"),
        staminaReport(3001, kTeam, "7 goalie"),  // 3rd: type 2
        staminaReport(3002, kTeam, "10"),        // one too many
    };
    for (size_t i = 0; i < script.size(); ++i)
        _server.at(Millis(0), script[i]);

    const std::vector<std::string> all = receivedAfterQuiet("(change_player_type ", 13);
    const std::vector<std::string> answers(all.begin() + 10, all.end());
    EXPECT_EQ((std::vector<std::string>{"(change_player_type 2 1)", "(change_player_type 11 0)",
                                        "(change_player_type 7 2)"}),
              answers)
        << transcript();
    EXPECT_TRUE(_child.running()) << transcript();
    EXPECT_FALSE(hasSanitizerReport(_child.stderrText())) << transcript();
}

INSTANTIATE_TEST_SUITE_P(Programs, CoachSubstitutionTest, ::testing::ValuesIn(kPrograms),
                         programName);

// --- The layer in-process ------------------------------------------------------------

// The agent class that main builds, without its threads: the test plays the
// receiving thread.
class TaskLayerTest : public ::testing::Test {
protected:
    void SetUp() override { HystereticAgent::resetStatics(); }
    void TearDown() override { HystereticAgent::resetStatics(); }

    static bool isSay(const Datagram& d) { return startsWith(d.text, "(say "); }

    std::vector<Datagram> saysAt(const ScriptedServer& server) const
    {
        std::vector<Datagram> says;
        for (const Datagram& d : server.received())
            if (isSay(d))
                says.push_back(d);
        return says;
    }
};

TEST_F(TaskLayerTest, TheCoachSaysWhatItsCycleDecidesAfterAGlobalView)
{
    ServerLink link("(init l ok)", nullptr);
    link.params.coach = true;
    link.params.teamName = kTeam;
    TaskOrientedAgent agent(&link.params);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(1, agent.Parse("(hear 40 referee free_kick_l)"));
    std::string view;
    for (const TraceLine& line : loadTrace("coach_left.txt"))
        if (line.direction == 'R' && startsWith(line.text, "(see_global 40 "))
            view = completed(line.text, 40);
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(1, agent.Parse(view.c_str()));
    ::testing::internal::GetCapturedStdout();

    ASSERT_TRUE(link.server.waitFor([&] { return !saysAt(link.server).empty(); }, kWait));
    const std::vector<Datagram> says = saysAt(link.server);
    ASSERT_EQ(1u, says.size());
    const std::string text = freeformText(says[0].text);
    ASSERT_EQ(128u, text.size()) << says[0].text;
    CoachFieldState state;
    ASSERT_TRUE(decodeCoachFieldState(text, state));
    EXPECT_DOUBLE_EQ(9.3, state.ballDist);  // (9.34, -0.16)
    EXPECT_DOUBLE_EQ(-1, state.ballDir);
    EXPECT_TRUE(says[0].nulTerminated);
}

}  // namespace
