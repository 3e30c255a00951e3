// A whole team of real programs against scripted servers: eleven players and
// the online coach, each process with its own server and script. They
// register, bring their views into step with the visual cycle, send at most
// one body command per cycle some 60 ms after the body report, say only
// ten-character texts of the alphabet (team-mate news of the players only in
// their speaking turns), go through a stoppage, hear their coach's lists and
// every kind of malformed message, and leave with "(bye)" and status 0 when
// the referee says "time_over".
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "domainagent.h"
#include "hystereticagent.h"
#include "process.h"
#include "simserver.h"
#include "scripted_server.h"
#include "taskorientedagent.h"
#include "traces.h"
#include "view_pacer.h"

namespace {

using Millis = ScriptedServer::Millis;
using Datagram = ScriptedServer::Datagram;

const int kCycleMs = 100;
const int kFirstReportMs = 400;  // after the registration
const int kPlayOn = 10;
const int kStoppage = 40;  // a goal kick: the ball moves, play stops
const int kPlayOnAgain = 51;
const int kTimeOver = 75;
const int kReports = 80;
const int kPeriod = 4;  // the configuration's speaking period

// Generous: thirteen processes, maybe sanitized, on a busy machine.
const Millis kWait(30000);
const double kExitSeconds = 15.0;

const char* const kTeam = "Tarvenik2003";

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isQueuedCommand(const std::string& text)
{
    for (const char* prefix : {"(dash ", "(turn ", "(kick ", "(move ", "(tackle "})
        if (startsWith(text, prefix))
            return true;
    return false;
}

// The time of a body report or visual message; -1 for any other text.
int cycleOf(const std::string& text)
{
    for (const char* head : {"(sense_body ", "(see "})
        if (startsWith(text, head))
            return std::stoi(text.substr(std::strlen(head)));
    return -1;
}

// A visual message of cycle t: flags and a line that place the agent near
// the centre spot facing the opponent goal, and the ball at dist metres.
std::string see(int t, double dist)
{
    return "(see " + std::to_string(t) +
           " ((f c) 3 -9 0 0) ((f r t) 65.4 -32) ((f r b) 64.7 31) ((g r) 55.7 -1)"
           " ((f p r c) 38.9 -1) ((b) " +
           std::to_string(dist) + " -9 0 0) ((l r) 55.7 90))";
}

std::string referee(int t, const char* word)
{
    return "(hear " + std::to_string(t) + " referee " + word + ")";
}

std::string mate(int t, int speaker, const std::string& text)
{
    return "(hear " + std::to_string(t) + " -21 our " + std::to_string(speaker) + " \"" + text +
           "\")";
}

std::string coachSays(int t, const std::string& text)
{
    return "(hear " + std::to_string(t) + " online_coach_left (freeform \"" + text + "\"))";
}

// The coach's field state: the ball at the centre spot, every player 10 m
// from it.
std::string fieldState()
{
    int records[TaskOrientedAgent::FIELD_PLAYERS][TaskOrientedAgent::RECORD_VALUES];
    for (int i = 0; i < TaskOrientedAgent::FIELD_PLAYERS; ++i) {
        records[i][0] = 100;
        records[i][1] = i < 11 ? 180 - 10 * i : 10 * (i - 11);
        records[i][2] = 0;
        records[i][3] = 0;
        records[i][4] = 0;
    }
    return TaskOrientedAgent::encodeCoach(0, 0, records).c_str();
}

// Messages a broken team-mate, an opponent, a stranger's coach or a damaged
// datagram may bring: wrong lengths, characters outside the alphabet,
// numbers outside 1 to 11, lists and field states cut short or garbled.
std::vector<std::string> malformedHears(int t)
{
    const std::string T = std::to_string(t);
    std::vector<std::string> hears = {
        mate(t, 3, ""),
        mate(t, 3, "A"),
        mate(t, 3, "AAAAAAAAA"),
        mate(t, 3, "AAAAAAAAAAAAAAAAAAAAAAAAAA"),
        mate(t, 3, "----------"),
        mate(t, 3, "zzzzzzzzzz"),
        mate(t, 3, "\xff\xfe\x01\x02\x03\x04\x05\x06\x07\x08"),
        mate(t, 3, "((((((((((("),
        mate(t, 0, "gAAAAAAAAA"),
        mate(t, 12, "AAAAAAAAAA"),
        mate(t, 99, "AAAAAAAAAA"),
        mate(t, -5, "AAAAAAAAAA"),
        "(hear " + T + " -21 our 2147483648 \"AAAAAAAAAA\")",
        "(hear " + T + " -21 our 3)",
        "(hear " + T + " -21 our)",
        "(hear " + T + " -21 opp \"gAAAAAAAAA\")",
        "(hear " + T + " (p \"Beta\" 4) \"B4.t055-go\")",
        "(hear " + T,
        "(hear",
        coachSays(t, "?"),
        coachSays(t, "??"),
        coachSays(t, "?ZZZZZZZ?"),
        coachSays(t, "?A?"),
        coachSays(t, "?abc?"),
        coachSays(t, "?BCDEFGHIJK"),
        coachSays(t, std::string(127, 'A')),
        coachSays(t, std::string(128, '-')),
        coachSays(t, std::string(200, 'z')),
        coachSays(t, std::string(128, '\x7f')),
        "(hear " + T + " online_coach_left (freeform \"))",
        "(hear " + T + " online_coach_left (freeform",
        "(hear " + T + " online_coach_right (freeform \"?BC?\"))",
        "(hear " + T + " referee)",
        "(hear " + T + " referee time_over_1)",
        "(hear x referee play_on)",
    };
    // Ball and player messages whose player numbers name no player, or
    // whose values are at the ends of their fields.
    for (int number : {0, 11, 12, 13, 14, 15}) {
        hears.push_back(mate(
            t, 4, DomainAgent::encodeBall(27, -27, 1023, 63, 0, number, 63, 63, 7, 7, 7).c_str()));
        hears.push_back(mate(
            t, 4,
            DomainAgent::encodePlayer(63, 63, 7, 7, 31, 0, number, 0, -63, -7, -7, -31).c_str()));
    }
    return hears;
}

// The visual messages of one player's server: at the pace of the view the
// player asked for last (so the narrow low view's three, three and two a
// cycle come until the player has found the pattern and asks for the normal
// view, however long a busy machine keeps it from doing so). Some see the
// ball in the ring that is worth telling about, the others farther away.
ViewPacer playerSees(int unum)
{
    const double ballDist = unum % 2 == 0 ? 4.0 : 20.0;
    return ViewPacer([ballDist](int t) { return see(t, ballDist); });
}

// What one player's server sends after its parameters besides the body
// reports and the visual messages, in time order.
std::vector<std::pair<int, std::string>> playerScript(int unum)
{
    std::vector<std::pair<int, std::string>> script;
    auto at = [&](int cycle, int ms, const std::string& text) {
        script.emplace_back(kFirstReportMs + cycle * kCycleMs + ms, text);
    };
    at(kPlayOn, 50, referee(kPlayOn, "play_on"));
    // A team-mate's ball news and player news.
    const int speaker = unum % 11 + 1;
    at(12, 60,
       mate(12, speaker, DomainAgent::encodeBall(3, -2, 150, 10, 0, 4, 20, 5, 1, 0, 2).c_str()));
    at(13, 60,
       mate(13, speaker,
            DomainAgent::encodePlayer(10, -20, 1, 1, 3, 0, 6, 30, 4, 0, 0, 5).c_str()));
    int cycle = 15;
    for (const std::string& text : malformedHears(cycle)) {
        at(cycle, 70, text);
        cycle = cycle < 35 ? cycle + 1 : 15;
    }
    at(kStoppage, 50, referee(kStoppage, "goal_kick_l"));
    at(kStoppage + 2, 80, coachSays(kStoppage + 2, "?FGH?"));
    at(kStoppage + 3, 80, coachSays(kStoppage + 3, fieldState()));
    at(kPlayOnAgain, 50, referee(kPlayOnAgain, "play_on"));
    // Between two dispatches, so that "(bye)" is the last word.
    at(kTimeOver, 20, referee(kTimeOver, "time_over"));
    return script;
}

// The recorded online coach's view of its game, renamed to the program's
// team, then the end of the game.
std::vector<std::string> coachScript()
{
    std::vector<std::string> script;
    for (const TraceLine& line : loadTrace("coach_left.txt")) {
        if (line.direction != 'R')
            continue;
        const std::string word = firstWord(line.text);
        if (word != "see_global" && word != "hear")
            continue;
        std::string text = line.text;
        const std::string from = "\"Alpha\"";
        const std::string to = std::string("\"") + kTeam + "\"";
        for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
        script.push_back(text);
        if (script.size() >= 120)
            break;
    }
    script.push_back("(hear 3000 referee time_over)");
    return script;
}

struct Member {
    int unum;  // 0: the coach
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<ChildProcess> child;  // reset before the server goes
};

std::string transcript(Member& m)
{
    return "--- member " + std::to_string(m.unum) + " stdout ---\n" + m.child->stdoutText() +
           "--- stderr ---\n" + m.child->stderrText();
}

bool said(const Member& m, const std::string& text)
{
    for (const Datagram& d : m.server->received())
        if (d.text == text)
            return true;
    return false;
}

// Each command takes a body report of its own that came at least 40 ms
// before it (the dispatch loop sleeps 60 ms after the report that wakes it);
// a dispatch that falls behind may take an earlier report, never one that an
// earlier command has taken. Answers the text of the first command that
// finds none, or the empty text.
std::string unpacedCommand(const std::vector<Datagram>& reports,
                           const std::vector<Datagram>& commands)
{
    size_t next = 0;
    for (const Datagram& c : commands) {
        if (next >= reports.size() || c.at - reports[next].at < Millis(40))
            return c.text;
        ++next;
    }
    return std::string();
}

TEST(WholeTeam, PlaysItsCyclesTalksInTurnAndLeavesAtTimeOver)
{
    std::vector<Member> team;
    for (int unum = 0; unum <= 11; ++unum) {
        Member m;
        m.unum = unum;
        m.server.reset(new ScriptedServer());
        ASSERT_TRUE(m.server->ok());
        m.child.reset(new ChildProcess());
        team.push_back(std::move(m));
    }

    for (Member& m : team) {
        ScriptedServer& s = *m.server;
        std::vector<std::string> args = {"-s", "127.0.0.1"};
        if (m.unum == 0) {
            s.setReply("(init l ok)");
            s.setParameters(ScriptedServer::parameterMessages("coach_left.txt"));
            const std::vector<std::string> script = coachScript();
            for (size_t i = 0; i < script.size(); ++i)
                s.at(Millis(kFirstReportMs + 50 * static_cast<int>(i)), script[i]);
            args.push_back("-c");
        } else {
            s.setReply("(init l " + std::to_string(m.unum) + " before_kick_off)");
            s.setParameters(ScriptedServer::parameterMessages(m.unum == 1 ? "goalie_left.txt"
                                                                          : "player_left.txt"));
            s.bodyReports(Millis(kFirstReportMs), kReports, Millis(kCycleMs));
            s.setReaction(playerSees(m.unum));
            for (const auto& entry : playerScript(m.unum))
                s.at(Millis(entry.first), entry.second);
            args.insert(args.end(), {"-f", "433"});
            if (m.unum == 1)
                args.push_back("-g");
        }
        args.insert(args.end(), {"-p", std::to_string(s.port())});
        ASSERT_TRUE(m.child->start(PLAYER_DYN_BIN, args, SOURCE_DIR));
    }

    for (Member& m : team) {
        EXPECT_TRUE(m.server->waitFor([&] { return said(m, "(bye)"); }, kWait)) << transcript(m);
    }
    std::vector<ProcessResult> results;
    for (Member& m : team)
        results.push_back(m.child->finish(kExitSeconds));

    int playerMessages = 0;
    int ballMessages = 0;
    for (size_t i = 0; i < team.size(); ++i) {
        Member& m = team[i];
        const ProcessResult& r = results[i];
        const std::string who = "member " + std::to_string(m.unum);
        EXPECT_TRUE(r.exited) << who << "\n" << r.out << r.err;
        EXPECT_EQ(0, r.exitStatus) << who << "\n" << r.out << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("Sanitizer")) << who << "\n" << r.err;

        const std::vector<Datagram> got = m.server->received();
        ASSERT_FALSE(got.empty()) << who;
        EXPECT_EQ(std::string("(init ") + kTeam + " (version 9.000000 )" +
                      (m.unum == 1 ? " (goalie))" : ")"),
                  got.front().text)
            << who;
        EXPECT_EQ("(bye)", got.back().text) << who;

        if (m.unum == 0) {
            for (const Datagram& d : got) {
                if (startsWith(d.text, "(say")) {
                    EXPECT_TRUE(startsWith(d.text, "(say (freeform \"")) << d.text;
                }
            }
            continue;
        }

        // The narrow view at the start and after the stoppage, each time
        // followed by the normal view once the visual messages are in step.
        // A narrow view that brings nothing into step is asked for again.
        std::vector<std::string> views;
        for (const Datagram& d : got)
            if ((d.text == "(change_view narrow low)" &&
                 (views.empty() || views.back() != d.text)) ||
                d.text == "(change_view normal high)")
                views.push_back(d.text);
        ASSERT_GE(views.size(), 4u) << who;
        EXPECT_EQ(
            (std::vector<std::string>{"(change_view narrow low)", "(change_view normal high)",
                                      "(change_view narrow low)", "(change_view normal high)"}),
            std::vector<std::string>(views.begin(), views.begin() + 4))
            << who;

        // The body commands, paced by the body reports.
        std::vector<Datagram> reports, commands, sees;
        for (const Datagram& d : m.server->sent()) {
            if (startsWith(d.text, "(sense_body "))
                reports.push_back(d);
            if (startsWith(d.text, "(see "))
                sees.push_back(d);
        }
        for (const Datagram& d : got)
            if (isQueuedCommand(d.text))
                commands.push_back(d);
        EXPECT_FALSE(commands.empty()) << who;
        EXPECT_EQ("", unpacedCommand(reports, commands)) << who;

        // Says: ten characters of the alphabet. News of the players (the
        // first bit clear) only in the speaker's turn, judged by the visual
        // message that the say answers (or the one before, for a slow one).
        for (const Datagram& d : got) {
            if (!startsWith(d.text, "(say "))
                continue;
            const std::string text = d.text.substr(5, d.text.size() - 6);
            EXPECT_TRUE(isTeamMessageText(text)) << who << " said " << d.text;
            if (!isTeamMessageText(text))
                continue;
            const bool playerNews = std::strchr(codingTable, text[0]) - codingTable < 32;
            ShortMessage message;
            message.read(String(text.c_str()));
            if (!playerNews) {
                if (!message.isStaminaReport() && !message.isCoordMessage())
                    ++ballMessages;
                continue;
            }
            ++playerMessages;
            std::vector<int> recent;
            for (const Datagram& s : sees)
                if (s.at <= d.at)
                    recent.push_back(cycleOf(s.text));
            ASSERT_FALSE(recent.empty()) << who << " said " << d.text << " before any see";
            bool inTurn = false;
            for (size_t k = recent.size() >= 2 ? recent.size() - 2 : 0; k < recent.size(); ++k) {
                const int t = recent[k];
                inTurn = inTurn || DomainAgent::inTurn(t, m.unum, kPeriod) ||
                         (m.unum == 5 && DomainAgent::inTurn(t, 11, kPeriod));
            }
            EXPECT_TRUE(inTurn) << who << " said " << d.text << " at see " << recent.back();
        }
    }
    // The test says something only if the team does.
    EXPECT_GT(playerMessages, 0);
    EXPECT_GT(ballMessages, 0);
}

}  // namespace
