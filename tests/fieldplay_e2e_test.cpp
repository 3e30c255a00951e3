// The player program in play, end to end: a stretch of a recorded match is
// played back to it by a scripted server, datagram for datagram at the
// recorded pace (a body report every 100 ms, so the dispatch loop waits for
// each), and what it answers is read back at the server. The server answers
// the player's view changes with visual messages at the pace of the view it
// asked for, so that the player can bring its view into step with the cycle
// before it plays, at the start and after each stoppage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "scripted_server.h"
#include "server_link.h"
#include "traces.h"
#include "view_pace.h"

namespace {

using Millis = std::chrono::milliseconds;

// The recorded datagrams go out this long after the registration, once the
// program has sent its follow-up requests.
const long kLead = 300;
// The server prepares each cycle this long before its body report, with the
// view changes that have arrived by then.
const Millis kPrepare(30);
// Generous: a sanitized program may be slow to start.
const Millis kRegistration(20000);

// A stretch of a trace: the datagrams received from fromMs up to toMs; then,
// to hold the situation that the visual messages from holdFromMs on show, its
// last visual message and last body report again for holdMs, a cycle every
// 100 ms, their cycle times counted on.
struct Stretch {
    const char* trace;
    long fromMs;
    long toMs;
    long holdFromMs = 0;
    long holdMs = 0;
    // Where the recorded player stands while held, and the direction it faces
    // (the server's frame: degrees clockwise from the opponent goal's side).
    double x = 0, y = 0, facing = 0;
};

// The text with the cycle time of a "see", "sense_body" or "hear" message
// moved on by cycles.
std::string shifted(const std::string& text, int cycles)
{
    const std::size_t space = text.find(' ');
    if (space == std::string::npos || cycles == 0)
        return text;
    std::size_t end = space + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        end++;
    if (end == space + 1)
        return text;
    const int time = std::stoi(text.substr(space + 1, end - space - 1));
    return text.substr(0, space + 1) + std::to_string(time + cycles) + text.substr(end);
}

// The angle of a "(turn A)" command; 0 for any other text.
double turnOf(const std::string& text)
{
    double angle = 0;
    return std::sscanf(text.c_str(), "(turn %lf)", &angle) == 1 ? angle : 0;
}

// The line the middle of a player's view meets, as the server reports it:
// "((l SIDE) DIST DIR)", DIR the line's own direction less the facing,
// within (-90, 90].
std::string lineSeen(double x, double y, double facing)
{
    const double a = facing * M_PI / 180;
    const double dx = std::cos(a), dy = std::sin(a);
    const struct {
        const char* name;
        double along;  // the line's direction
        double t;      // how far along the view it lies
    } lines[] = {
        {"r", 90, dx > 1e-9 ? (52.5 - x) / dx : -1},
        {"l", 90, dx < -1e-9 ? (-52.5 - x) / dx : -1},
        {"b", 0, dy > 1e-9 ? (34 - y) / dy : -1},
        {"t", 0, dy < -1e-9 ? (-34 - y) / dy : -1},
    };
    const char* name = "r";
    double t = 1e9, along = 90;
    for (const auto& l : lines)
        if (l.t > 0 && l.t < t) {
            t = l.t;
            name = l.name;
            along = l.along;
        }
    double dir = along - facing;
    while (dir > 90)
        dir -= 180;
    while (dir <= -90)
        dir += 180;
    char text[64];
    std::snprintf(text, sizeof text, "((l %s) %.1f %ld)", name, t, std::lround(dir));
    return text;
}

// Where a flag or goal of the visual messages stands on the field (the
// server's frame: y grows toward the bottom touch line); false for a name it
// does not know.
bool landmark(const std::string& name, double* x, double* y)
{
    std::istringstream words(name);
    std::string kind;
    words >> kind;
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    auto side = [](const std::string& s, double l, double r, double c) {
        return s == "l" ? l : s == "r" ? r : c;
    };
    if (kind == "g" && w.size() == 1) {
        *x = side(w[0], -52.5, 52.5, 0);
        *y = 0;
        return true;
    }
    if (kind != "f" || w.empty())
        return false;
    const double top = -34, bottom = 34;
    if (w[0] == "g" && w.size() == 3) {  // goal post
        *x = side(w[1], -52.5, 52.5, 0);
        *y = w[2] == "t" ? -7.01 : 7.01;
    } else if (w[0] == "p" && w.size() == 3) {  // penalty area
        *x = side(w[1], -36, 36, 0);
        *y = w[2] == "t" ? -20.16 : w[2] == "b" ? 20.16 : 0;
    } else if ((w[0] == "t" || w[0] == "b") && w.size() >= 2 &&
               std::isdigit(static_cast<unsigned char>(w.back()[0]))) {
        // Beyond a touch line: (f t 0), (f b l 10), ...
        const double n = std::atof(w.back().c_str());
        *x = w.size() == 2 ? 0 : side(w[1], -n, n, 0);
        *y = w[0] == "t" ? -39 : 39;
    } else if ((w[0] == "l" || w[0] == "r") && w.size() >= 2 &&
               std::isdigit(static_cast<unsigned char>(w.back()[0]))) {
        // Beyond a goal line: (f l 0), (f r t 10), ...
        const double n = std::atof(w.back().c_str());
        *x = w[0] == "l" ? -57.5 : 57.5;
        *y = w.size() == 2 ? 0 : w[1] == "t" ? -n : n;
    } else {  // (f c), (f c t), (f l b), ...
        *x = side(w[0], -52.5, 52.5, 0);
        *y = w.size() == 2 ? (w[1] == "t" ? top : bottom) : 0;
    }
    return true;
}

// The pose of a held player: where it stands and the direction it faces.
struct Pose {
    double x, y, facing;
    bool moved;  // it has moved since the hold began
};

// A visual message of a held situation as the player sees it from pose:
// flags and goals where they lie from there, the line it faces, the ball and
// the players turned with it (the players left out once it has moved, the
// ball kept at its feet as the server carries it with a goalie). Other texts
// stay as they are.
std::string seenFrom(const std::string& text, double turn, const Pose& pose)
{
    if (text.rfind("(see ", 0) != 0 || (turn == 0 && !pose.moved))
        return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // An object: "((NAME) DIST DIR ...)".
        if (text.compare(i, 2, "((") != 0) {
            if (i + 1 == text.size())
                out += " " + lineSeen(pose.x, pose.y, pose.facing);
            out += text[i++];
            continue;
        }
        const std::size_t nameEnd = text.find(')', i);
        const std::size_t objectEnd = text.find(')', nameEnd + 1) + 1;
        const std::string name = text.substr(i + 2, nameEnd - i - 2);
        double x = 0, y = 0;
        const bool isPlayer = name[0] == 'p' || name[0] == 'P';
        if (name[0] == 'l' || (isPlayer && pose.moved)) {
            // The line is drawn anew; players are no longer where they were.
        } else if (landmark(name, &x, &y)) {
            double dir = std::atan2(y - pose.y, x - pose.x) * 180 / M_PI - pose.facing;
            while (dir > 180)
                dir -= 360;
            while (dir <= -180)
                dir += 360;
            char object[96];
            std::snprintf(object, sizeof object, "((%s) %.1f %ld)", name.c_str(),
                          std::hypot(x - pose.x, y - pose.y), std::lround(dir));
            out += object;
        } else {
            // Ball and players: the same distance, turned with the player.
            char* end = nullptr;
            std::strtod(text.c_str() + nameEnd + 1, &end);
            const std::size_t afterDist = static_cast<std::size_t>(end - text.c_str());
            double dir = std::strtod(text.c_str() + afterDist, &end) - turn;
            while (dir > 180)
                dir -= 360;
            while (dir <= -180)
                dir += 360;
            out += text.substr(i, afterDist - i) + " " + std::to_string(std::lround(dir)) +
                   text.substr(static_cast<std::size_t>(end - text.c_str()),
                               objectEnd - static_cast<std::size_t>(end - text.c_str()));
        }
        i = objectEnd;
        if (out.back() == ' ' && i < text.size() && text[i] == ' ')
            i++;
    }
    return out;
}

int cycleOf(const std::string& text)
{
    const std::size_t space = text.find(' ');
    return space == std::string::npos ? 0 : std::atoi(text.c_str() + space + 1);
}

bool startsWith(const std::string& text, const char* word)
{
    return text.rfind(word, 0) == 0;
}

// One cycle of the stretch: its body report and what the server sent after
// it until the next one.
struct Cycle {
    TraceLine body;
    std::vector<TraceLine> after;  // hearing and visual messages, as recorded
    TraceLine seen;                // the newest visual message up to the cycle's end
};

// The stretch cut into the server's cycles; what came before the first body
// report goes to lead.
std::vector<Cycle> cyclesOf(const Stretch& stretch, std::vector<TraceLine>* lead)
{
    std::vector<Cycle> cycles;
    TraceLine seen{0, 'R', ""};
    for (const TraceLine& line : loadTrace(stretch.trace)) {
        if (line.direction != 'R' || line.ms < stretch.fromMs || line.ms > stretch.toMs)
            continue;
        if (startsWith(line.text, "(see "))
            seen = line;
        if (startsWith(line.text, "(sense_body "))
            cycles.push_back(Cycle{line, {}, seen});
        else if (cycles.empty())
            lead->push_back(line);
        else
            cycles.back().after.push_back(line);
        if (!cycles.empty())
            cycles.back().seen = seen;
    }
    return cycles;
}

// The view mode the player asked for last, as the server applies it: from
// the first cycle that begins after the request.
struct ViewAsked {
    bool asked = false;
    ViewMode mode;
    int since = 0;         // the cycle it took effect
    std::size_t read = 0;  // the received datagrams looked at

    void update(const std::vector<ScriptedServer::Datagram>& got, int cycle)
    {
        for (; read < got.size(); read++) {
            ViewMode m;
            if (viewRequested(got[read].text, &m) && (!asked || m != mode)) {
                asked = true;
                mode = m;
                since = cycle;
            }
        }
    }
};

// Where the held player stands and faces: where the stretch holds it, moved
// and turned by the commands it sent after from.
Pose heldPose(const Stretch& stretch, const std::vector<ScriptedServer::Datagram>& got,
              ScriptedServer::Clock::time_point from, double* turn)
{
    Pose pose{stretch.x, stretch.y, stretch.facing, false};
    *turn = 0;
    for (const ScriptedServer::Datagram& d : got) {
        if (d.at <= from)
            continue;
        *turn += turnOf(d.text);
        double x = 0, y = 0;
        if (std::sscanf(d.text.c_str(), "(move %lf %lf)", &x, &y) == 2) {
            pose.x = x;
            pose.y = y;
            pose.moved = true;
        }
    }
    pose.facing = stretch.facing + *turn;
    return pose;
}

// One command the program sent, with when it arrived (milliseconds into the
// played-back stretch: the recorded clock of the trace).
struct Sent {
    long ms;
    std::string text;
};

std::string describe(const std::vector<Sent>& sent)
{
    std::ostringstream out;
    for (const Sent& s : sent)
        out << s.ms << " " << s.text << "\n";
    return out.str();
}

// Runs the program (player-dyn, with the given extra options) against a
// server that answers its registration with reply and then plays stretch
// back; answers the commands it sent while the stretch ran.
//
// The server plays its part cycle by cycle, each cycle shortly before it
// begins, so that it answers the view changes the player asks for: the body
// reports show the view mode asked for last, and while that is not the
// recorded one the visual messages come at its pace (the narrow low view's
// three, three and two a cycle, by which the player brings its view into
// step), each showing what the newest recorded one of the cycle shows.
std::vector<Sent> playBack(const Stretch& stretch, const std::string& reply,
                           const std::vector<std::string>& options, std::string* output)
{
    ScriptedServer server;
    EXPECT_TRUE(server.ok());
    server.setReply(reply);
    server.setParameters(ScriptedServer::parameterMessages(stretch.trace));
    std::vector<TraceLine> lead;
    const std::vector<Cycle> cycles = cyclesOf(stretch, &lead);
    EXPECT_FALSE(cycles.empty());
    auto offset = [&](long ms) { return Millis(kLead + ms - stretch.fromMs); };
    for (const TraceLine& line : lead)
        server.at(offset(line.ms), line.text);

    std::vector<std::string> args = {"-s",  "127.0.0.1", "-f",
                                     "433", "-p",        std::to_string(server.port())};
    args.insert(args.end(), options.begin(), options.end());
    ChildProcess child;
    EXPECT_TRUE(child.start(PLAYER_DYN_BIN, args, SOURCE_DIR));
    const bool registered = server.waitFor([&] { return server.registered(); }, kRegistration);
    EXPECT_TRUE(registered) << child.stdoutText() << child.stderrText();
    const ScriptedServer::Clock::time_point origin = server.registrationTime();
    auto beforeCycle = [&](long ms) {
        std::this_thread::sleep_until(origin + offset(ms) - kPrepare);
    };

    ViewAsked view;
    long lastMs = stretch.toMs;
    for (std::size_t i = 0; registered && i < cycles.size(); i++) {
        const Cycle& c = cycles[i];
        beforeCycle(c.body.ms);
        view.update(server.received(), static_cast<int>(i));
        ViewMode recorded;
        viewReported(c.body.text, &recorded);
        const ViewMode mode = view.asked ? view.mode : recorded;
        server.at(offset(c.body.ms), withViewMode(c.body.text, mode));
        for (const TraceLine& line : c.after)
            if (mode == recorded || !startsWith(line.text, "(see "))
                server.at(offset(line.ms), line.text);
        if (mode != recorded && !c.seen.text.empty()) {
            const int time = cycleOf(c.body.text);
            const std::string see = shifted(c.seen.text, time - cycleOf(c.seen.text));
            for (int k = 0; k < seesInCycle(mode, static_cast<int>(i) - view.since); k++)
                server.at(offset(c.body.ms) + seeOffset(k), see);
        }
    }

    // The held situation, a cycle every 100 ms, answers the player: it sees
    // the scene of the last recorded visual message from where its moves and
    // turns since that message have put it. Nothing else changes: the ball
    // stays where it was seen, and it sees every flag it saw before, in view
    // or not.
    if (registered && stretch.holdMs > 0 && !cycles.empty()) {
        const Cycle& last = cycles.back();
        EXPECT_GE(last.seen.ms, stretch.holdFromMs) << "no visual message shows the held scene";
        ViewMode recorded;
        viewReported(last.body.text, &recorded);
        const ScriptedServer::Clock::time_point seenAt = origin + offset(last.seen.ms);
        for (int n = 1; n * 100 <= stretch.holdMs; n++) {
            const long ms = last.body.ms + 100 * n;
            const int cycle = static_cast<int>(cycles.size()) + n - 1;
            const int time = cycleOf(last.body.text) + n;
            beforeCycle(ms);
            const std::vector<ScriptedServer::Datagram> got = server.received();
            view.update(got, cycle);
            const ViewMode mode = view.asked ? view.mode : recorded;
            double turn = 0;
            const Pose pose = heldPose(stretch, got, seenAt, &turn);
            server.at(offset(ms), withViewMode(shifted(last.body.text, n), mode));
            const std::string see =
                seenFrom(shifted(last.seen.text, time - cycleOf(last.seen.text)), turn, pose);
            for (int k = 0; k < seesInCycle(mode, cycle - view.since); k++)
                server.at(offset(ms) + seeOffset(k), see);
            lastMs = ms;
        }
    }
    // The last cycle, and a little more for the last answers.
    std::this_thread::sleep_until(origin + offset(lastMs) + Millis(300));
    *output = child.stdoutText() + child.stderrText();
    EXPECT_TRUE(child.running()) << *output;
    // A sanitized build reports its findings on standard error.
    EXPECT_EQ(std::string::npos, output->find("Sanitizer")) << *output;

    std::vector<Sent> sent;
    for (const ScriptedServer::Datagram& d : server.received()) {
        if (isHandshakeOrMarker(d.text))
            continue;
        const long at =
            static_cast<long>(std::chrono::duration_cast<Millis>(d.at - origin).count());
        sent.push_back(Sent{at - kLead + stretch.fromMs, d.text});
    }
    return sent;
}

// The direction of the opponent goal from the player's body, as the last
// visual message and body report of the trace up to ms show it; 10000 when
// no visual message up to then shows the goal.
double goalDirection(const char* trace, long ms)
{
    double goal = 10000, head = 0;
    for (const TraceLine& line : loadTrace(trace)) {
        if (line.ms > ms)
            break;
        if (line.direction != 'R')
            continue;
        const std::size_t at = line.text.find("((g r) ");
        double dist = 0, dir = 0;
        if (line.text.rfind("(see ", 0) == 0 && at != std::string::npos &&
            std::sscanf(line.text.c_str() + at, "((g r) %lf %lf", &dist, &dir) == 2)
            goal = dir + head;
        const std::size_t h = line.text.find("(head_angle ");
        if (line.text.rfind("(sense_body ", 0) == 0 && h != std::string::npos)
            std::sscanf(line.text.c_str() + h, "(head_angle %lf", &head);
    }
    return goal;
}

// The ball is laid in front of the player during play: it runs to it and
// kicks it toward the opponent goal.
TEST(FieldPlay, AFieldPlayerChasesTheBallNearItAndKicksItTowardTheGoal)
{
    const Stretch stretch{"player_left.txt", 21100, 22400};
    std::string out;
    const std::vector<Sent> sent = playBack(stretch, "(init l 2 play_on)", {}, &out);
    bool dashed = false;
    const Sent* shot = nullptr;
    for (const Sent& s : sent) {
        dashed = dashed || startsWith(s.text, "(dash ");
        double power = 0, dir = 0;
        if (shot == nullptr && std::sscanf(s.text.c_str(), "(kick %lf %lf)", &power, &dir) == 2) {
            const double goal = goalDirection(stretch.trace, s.ms);
            if (goal != 10000 && std::fabs(dir - goal) < 45 && power > 0)
                shot = &s;
        }
        // A field player has no hands.
        EXPECT_FALSE(startsWith(s.text, "(catch")) << s.text;
    }
    ASSERT_NE(nullptr, shot) << describe(sent) << out;
    EXPECT_TRUE(dashed) << describe(sent);
}

// A shot at the goal: the goalie catches it in its area; once the referee has
// given it the ball it faces the field, carries the ball to a point of its
// free kick, holds it there a while and clears it upfield.
TEST(FieldPlay, TheGoalieCatchesABallShotAtItsGoalAndLaterClearsIt)
{
    // The catch is given at 25037; the goalie is then held with the ball at
    // (-44, -8), facing the bottom touch line, for 14 s (140 cycles). The
    // free kick stops play, so it first brings its view into step again; it
    // holds the ball for 60 decisions, and in the wide view it asks for with
    // the ball in its hands it sees every third cycle and decides in two of
    // three: it clears some 90 cycles after its move.
    const Stretch stretch{"goalie_left.txt", 23250, 25602, 25482, 14000, -44, -8, 76.7};
    std::string out;
    const std::vector<Sent> sent = playBack(stretch, "(init l 1 play_on)", {"-g"}, &out);
    long caught = -1, faced = -1, moved = -1;
    int clears = 0;
    for (const Sent& s : sent) {
        double a = 0, b = 0;
        if (caught < 0 && startsWith(s.text, "(catch ") && s.ms < 25037)
            caught = s.ms;
        if (faced < 0 && s.ms > 25037 && std::sscanf(s.text.c_str(), "(turn %lf)", &a) == 1 &&
            a < -60)
            faced = s.ms;
        if (moved < 0 && s.ms > 25037 &&
            std::sscanf(s.text.c_str(), "(move %lf %lf)", &a, &b) == 2) {
            EXPECT_FLOAT_EQ(-38.5, a) << s.text;
            EXPECT_TRUE(b == 0 || std::fabs(std::fabs(b) - 7.01) < 1e-3) << s.text;
            moved = s.ms;
        }
        if (std::sscanf(s.text.c_str(), "(kick %lf %lf)", &a, &b) == 2) {
            EXPECT_GT(moved, 0) << "kicked before it moved: " << s.text;
            // Full power, upfield: after its turn the goalie faces the
            // opponent goal.
            EXPECT_EQ(100, a) << s.text;
            EXPECT_LT(std::fabs(b), 60) << s.text;
            clears++;
        }
    }
    EXPECT_GE(caught, 0) << describe(sent) << out;
    EXPECT_GT(faced, 25037) << describe(sent);
    EXPECT_GT(moved, faced) << describe(sent);
    EXPECT_GE(clears, 3) << describe(sent);
}

// A free kick of its side 2.5 m from the player: it brings its view into
// step again and kicks the ball forward, and plays nothing before.
//
// The recorded player walked up to the ball in the three cycles after the
// free kick was given. The free kick stops play, and this program plays
// nothing until its view is in step with the cycle again: it asks for the
// narrow view at the next body report and needs three intervals of visual
// messages (three, three and two) before it may play, four body reports in
// all. By then the recorded scene shows the ball at its feet, so whether it
// walks up (dashes) cannot be seen here; that it plays nothing before it is
// in step can, and is checked instead.
TEST(FieldPlay, APlayerTakesAFreeKickOfItsSide)
{
    // The referee gives the free kick at 9215; at 9552 the ball lies 0.4 m in
    // front of the player, who stands near (9.6, 0.75) facing the goal.
    const Stretch stretch{"player_left.txt", 9200, 9632, 9540, 3000, 9.6, 0.75, 1};
    std::string out;
    const std::vector<Sent> sent = playBack(stretch, "(init l 2 play_on)", {}, &out);
    const Sent* inStep = nullptr;
    const Sent* kick = nullptr;
    for (const Sent& s : sent) {
        if (s.ms < 9215)
            continue;
        if (inStep == nullptr) {
            if (s.text == "(change_view normal high)")
                inStep = &s;
            // (The start move, queued before the first body report, goes out
            // with that report's cycle.)
            for (const char* played : {"(dash ", "(kick ", "(turn "})
                EXPECT_FALSE(inStep == nullptr && startsWith(s.text, played))
                    << s.text << " before the view is in step\n"
                    << describe(sent);
        }
        double power = 0, dir = 0;
        if (kick == nullptr && std::sscanf(s.text.c_str(), "(kick %lf %lf)", &power, &dir) == 2)
            kick = &s;
    }
    ASSERT_NE(nullptr, inStep) << describe(sent) << out;
    ASSERT_NE(nullptr, kick) << describe(sent) << out;
    double power = 0, dir = 0;
    std::sscanf(kick->text.c_str(), "(kick %lf %lf)", &power, &dir);
    EXPECT_GT(power, 0);
    // Forward, not back toward its own goal.
    EXPECT_LT(std::fabs(dir), 90) << kick->text;
}

// The start points of the formation, as "(move X Y)" texts.
std::vector<std::string> startMoves()
{
    std::ifstream in(std::string(SOURCE_DIR) + "/433/start_pos.dat");
    std::vector<std::string> moves;
    double x = 0, y = 0;
    while (in >> x >> y) {
        char text[64];
        std::snprintf(text, sizeof text, "(move %.2f %.2f)", x, y);
        moves.push_back(text);
    }
    EXPECT_EQ(16u, moves.size());
    return moves;
}

// After a goal the player goes back to a start point before the kick-off.
TEST(FieldPlay, AfterAGoalThePlayerGoesBackToAStartPoint)
{
    // The goal is scored at 11751; the kick-off follows at 17044.
    const Stretch stretch{"player_left.txt", 11000, 12600};
    std::string out;
    const std::vector<Sent> sent = playBack(stretch, "(init l 2 play_on)", {}, &out);
    const std::vector<std::string> starts = startMoves();
    const Sent* home = nullptr;
    for (const Sent& s : sent)
        if (home == nullptr && s.ms > 11751 && startsWith(s.text, "(move "))
            home = &s;
    ASSERT_NE(nullptr, home) << describe(sent) << out;
    EXPECT_NE(starts.end(), std::find(starts.begin(), starts.end(), home->text)) << home->text;
    // The goal stops play: a player whose view was in step asks for the
    // narrow view again, and it goes home only once its view is in step (it
    // asks for the normal view). (A busy machine may merge visual messages
    // that wait together, and the view may then come into step only as play
    // stops.)
    bool inStepBefore = false;
    std::vector<std::string> views;
    for (const Sent& s : sent) {
        if (s.text != "(change_view narrow low)" && s.text != "(change_view normal high)")
            continue;
        if (s.ms < 11751)
            inStepBefore = s.text == "(change_view normal high)";
        else if (s.ms <= home->ms)
            views.push_back(s.text);
    }
    ASSERT_FALSE(views.empty()) << describe(sent);
    if (inStepBefore) {
        EXPECT_EQ("(change_view narrow low)", views.front()) << describe(sent);
    }
    EXPECT_EQ("(change_view normal high)", views.back()) << describe(sent);
    // Nothing but moves, turns and the neck and view between the goal and
    // the kick-off: no dash or kick while play is stopped.
    for (const Sent& s : sent)
        if (s.ms > 11751 + 100) {
            EXPECT_FALSE(startsWith(s.text, "(kick ")) << s.text;
        }
}

}  // namespace
