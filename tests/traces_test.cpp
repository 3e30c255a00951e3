// Every message recorded from a real server parses, and chosen lines give
// the values written in their text.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parser.h"
#include "recording_parser.h"
#include "traces.h"

namespace {

// Like the agent, the neck angle added to seen directions is the head angle
// of the newest body report.
class TraceParser : public RecordingParser {
public:
    // Starts with keepObjects off; the tests that inspect p.objects switch it on before parsing.
    explicit TraceParser(const char* team) : RecordingParser(team) { keepObjects = false; }

    // Before any body report, zero is added. Once one has arrived, its head angle applies to every
    // later visual message, e.g. a seen direction of -17 with head angle 9 becomes -8.
    float neckAngle() override { return bodies.empty() ? 0.0f : bodies.back()->headAngle; }
};

// Whose messages each file holds: the coach's own team is Alpha, the players
// of the left files are Alpha, Beta #2 plays on the right, and the separate
// reconnect run registers team Gamma.
const char* teamOf(const std::string& file)
{
    // The file name alone decides the team, so a new trace file defaults to Alpha unless listed
    // here.
    if (file == "player_right.txt")
        return "Beta";
    if (file == "reconnect.txt")
        return "Gamma";
    return "Alpha";
}

// Received lines the agent never hands to the parser: "init" and
// "reconnect" are the handshake's replies, read before the receiving thread
// starts; "score" answers a "(score)" request that this agent never sends.
// The refused registrations of reconnect.txt ("error" replies on sockets of
// their own) would also belong to a handshake, but they parse like any error
// message and stay in. "server_param", "player_param" and "clang" reach the
// dispatcher, which ignores them.
bool skipped(const std::string& word)
{
    // Messages whose first word appears here are left out of both the parsing and the per-word
    // counts.
    return word == "init" || word == "reconnect" || word == "score";
}

// Only received ('R') lines can match, and they must match in full. A miss records a failure and
// returns a static empty line, whose reference stays valid; parsing it then fails the caller's
// assertion.
const TraceLine& findLine(const std::vector<TraceLine>& lines, const std::string& text)
{
    for (const TraceLine& line : lines)
        if (line.direction == 'R' && line.text == text)
            return line;
    static const TraceLine none{0, ' ', ""};
    ADD_FAILURE() << "no received line " << text;
    return none;
}

const TraceLine& findStarting(const std::vector<TraceLine>& lines, const std::string& prefix)
{
    // compare(0, size, prefix) is nonzero when the text is shorter than the prefix, so short lines
    // never match.
    for (const TraceLine& line : lines)
        if (line.direction == 'R' && line.text.compare(0, prefix.size(), prefix) == 0)
            return line;
    static const TraceLine none{0, ' ', ""};
    ADD_FAILURE() << "no received line starting " << prefix;
    return none;
}

int parse(Parser& p, const TraceLine& line)
{
    // Copies the line into a String, since Parse takes the agent's String type; the tests treat a
    // return of 1 as success.
    return p.Parse(String(line.text.c_str()));
}

TEST(Traces, LoaderRestoresTheEscapedNewline)
{
    // The line count pins the recording. The first line is a sent message at 0 ms, and the "ok
    // team_names" reply comes back with its real line end.
    std::vector<TraceLine> lines = loadTrace("coach_left.txt");
    ASSERT_EQ(lines.size(), 625u);
    const TraceLine& ok = findStarting(lines, "(ok team_names");
    EXPECT_EQ(ok.text, "(ok team_names (team l Alpha) (team r Beta))\n");
    EXPECT_EQ(lines[0].ms, 0);
    EXPECT_EQ(lines[0].direction, 'S');
    EXPECT_EQ(firstWord(ok.text), "ok");
}

class EveryTrace : public ::testing::TestWithParam<std::string> {};

// For each recorded file, every received message except the handshake replies goes to one parser
// set to the file's team, with all console output captured. It then checks that each parse
// returned 1 and that nothing reported a failure. Each callback must also have fired exactly as
// often as its message word appeared.
TEST_P(EveryTrace, EveryReceivedMessageParses)
{
    const std::string file = GetParam();
    std::vector<TraceLine> lines = loadTrace(file);
    ASSERT_FALSE(lines.empty());

    TraceParser p(teamOf(file));
    std::map<std::string, int> received;
    int ownPlayersHeard = 0;
    int refereeHeard = 0;
    std::vector<std::string> failures;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const TraceLine& line : lines) {
        if (line.direction != 'R')
            continue;
        const std::string word = firstWord(line.text);
        if (skipped(word))
            continue;
        ++received[word];
        // Hearing an own-team player shows up as (p "Team" in the text; only the coach trace
        // depends on this count.
        if (word == "hear" &&
            line.text.find("(p \"" + std::string(p.team.c_str()) + "\"") != std::string::npos)
            ++ownPlayersHeard;
        if (word == "hear" && line.text.find(" referee ") != std::string::npos)
            ++refereeHeard;
        if (parse(p, line) != 1)
            failures.push_back(line.text);
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    // The text after << is built only when the expectation fails, so failures[0] is read only when
    // the list is nonempty.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures[0];
    EXPECT_EQ(out.find("PARSE_FAIL"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(err.find("BIG BAD PARSER"), std::string::npos);

    // Every message reached its callback once.
    EXPECT_EQ(p.bodies.size(), static_cast<size_t>(received["sense_body"]));
    // Each see and see_global produces one time stamp and one purge.
    EXPECT_EQ(p.timeStamps.size(), static_cast<size_t>(received["see"] + received["see_global"]));
    EXPECT_EQ(p.purges, received["see"] + received["see_global"]);
    EXPECT_EQ(p.playerTypes.size(), static_cast<size_t>(received["player_type"]));
    EXPECT_EQ(p.typeChanges.size(), static_cast<size_t>(received["change_player_type"]));
    if (file == "coach_left.txt") {
        // The coach hears the referee and the players of both teams, and
        // keeps only its own players.
        EXPECT_EQ(p.audio.size(), static_cast<size_t>(refereeHeard + ownPlayersHeard));
        EXPECT_LT(p.audio.size(), static_cast<size_t>(received["hear"]));
    } else {
        EXPECT_EQ(p.audio.size(), static_cast<size_t>(received["hear"]));
    }
    if (received["see"] + received["see_global"] > 0) {
        // Across all visual messages, more objects arrive than messages, which shows the object
        // callbacks ran and not just the per-message ones.
        EXPECT_GT(p.objectCount, received["see"] + received["see_global"]);
    }
}

// One test per trace name; the test suffix is the file name before its first dot, e.g.
// "player_right.txt" becomes "player_right".
INSTANTIATE_TEST_SUITE_P(Recorded, EveryTrace, ::testing::ValuesIn(traceNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

// ------------------------------------------------------------- chosen lines

TEST(TraceValues, VisualMessageWithBothTeams)
{
    std::vector<TraceLine> lines = loadTrace("player_right.txt");
    const TraceLine& body = findStarting(lines, "(sense_body 63 ");
    const TraceLine& see = findLine(
        lines,
        "(see 63 ((f r b) 51.4 31) ((f g r b) 38.1 0) ((g r) 37.3 -11) ((f g r t) 37.7 -21)"
        " ((f p r b) 30 34) ((f p r c) 20.7 -9 -0.414 0) ((f b r 50) 53 37) ((f r 0) 42.1 -11)"
        " ((f r t 10) 42.9 -24) ((f r t 20) 46.1 -36) ((f r b 10) 43.8 2) ((f r b 20) 47.5 14)"
        " ((f r b 30) 52.5 24) ((b) 33.1 -17) ((p \"Alpha\" 2) 3 2 -0.18 0.5 -16 -5)"
        " ((p \"Beta\" 1 goalie) 33.1 -10 -0.662 -0 173 173) ((l r) 38.1 77))");

    TraceParser p("Beta");
    // Objects are kept here so their fields can be read back after the see message.
    p.keepObjects = true;
    ASSERT_EQ(parse(p, body), 1);
    ASSERT_FLOAT_EQ(p.bodies[0]->headAngle, 9.0f);  // added to every direction
    ASSERT_EQ(parse(p, see), 1);

    EXPECT_EQ(p.timeStamps, std::vector<int>{63});
    // 12 flags, one goal, one ball, two players and one line make 17 objects.
    EXPECT_EQ(p.objects.size(), 17u);
    EXPECT_EQ(p.flags().size(), 12u);

    std::vector<Player*> players = p.players();
    ASSERT_EQ(players.size(), 2u);
    const Player& alpha = *players[0];
    EXPECT_STREQ(alpha.team.c_str(), "Alpha");
    EXPECT_EQ(alpha.unum, 2);
    EXPECT_FALSE(alpha.goalie);
    EXPECT_FLOAT_EQ(alpha.dist, 3.0f);
    // Seen direction 2 plus head angle 9.
    EXPECT_FLOAT_EQ(alpha.dir, 11.0f);
    EXPECT_FLOAT_EQ(alpha.distChg, -0.18f);
    EXPECT_FLOAT_EQ(alpha.dirChg, 0.5f);
    EXPECT_FLOAT_EQ(alpha.bodyDir, -7.0f);
    EXPECT_FLOAT_EQ(alpha.headDir, 4.0f);
    // Only six numbers follow this player, so the pointing direction stays UNKNOWN; likewise the
    // ball, given only distance and direction, has an UNKNOWN distance change.
    EXPECT_FLOAT_EQ(alpha.pointDir, EnvObj::UNKNOWN);

    const Player& keeper = *players[1];
    EXPECT_STREQ(keeper.team.c_str(), "Beta");
    EXPECT_EQ(keeper.unum, 1);
    EXPECT_TRUE(keeper.goalie);
    EXPECT_FLOAT_EQ(keeper.dist, 33.1f);
    EXPECT_FLOAT_EQ(keeper.dir, -1.0f);
    EXPECT_FLOAT_EQ(keeper.distChg, -0.662f);
    // "-0" in the text reads as zero.
    EXPECT_FLOAT_EQ(keeper.dirChg, 0.0f);
    EXPECT_FLOAT_EQ(keeper.bodyDir, -178.0f);  // 173 + 9, folded
    EXPECT_FLOAT_EQ(keeper.headDir, -178.0f);

    const Ball& ball = *p.balls().at(0);
    EXPECT_EQ(ball.time, 63);
    EXPECT_FLOAT_EQ(ball.dist, 33.1f);
    EXPECT_FLOAT_EQ(ball.dir, -8.0f);
    EXPECT_FLOAT_EQ(ball.distChg, EnvObj::UNKNOWN);

    const Goal& goal = *p.goals().at(0);
    EXPECT_EQ(goal.side, 'r');
    EXPECT_FLOAT_EQ(goal.dist, 37.3f);
    EXPECT_FLOAT_EQ(goal.dir, -2.0f);

    const Line& line = *p.lines().at(0);
    EXPECT_EQ(line.letter, 'r');
    EXPECT_FLOAT_EQ(line.dir, 86.0f);

    // Flags keep message order: index 4 is the fifth flag, (f p r c), whose direction -9 plus 9
    // gives 0.
    const Flag& penalty = *p.flags().at(4);  // (f p r c) 20.7 -9 -0.414 0
    EXPECT_EQ(penalty.kind, 'p');
    EXPECT_EQ(penalty.letter1, 'r');
    EXPECT_EQ(penalty.letter2, 'c');
    EXPECT_FLOAT_EQ(penalty.dist, 20.7f);
    EXPECT_FLOAT_EQ(penalty.dir, 0.0f);
    EXPECT_FLOAT_EQ(penalty.distChg, -0.414f);
    EXPECT_FLOAT_EQ(penalty.dirChg, 0.0f);
    const Flag& side = *p.flags().at(7);  // (f r t 10) 42.9 -24
    EXPECT_EQ(side.letter1, 'r');
    EXPECT_EQ(side.letter2, 't');
    EXPECT_EQ(side.number, 10);
    // -24 + 9.
    EXPECT_FLOAT_EQ(side.dir, -15.0f);
    // For (f r 0), the digit lands in letter2 and also gives number 0.
    EXPECT_EQ(p.flags().at(6)->letter2, '0');  // (f r 0)
    EXPECT_EQ(p.flags().at(6)->number, 0);
}

TEST(TraceValues, BodyReport)
{
    std::vector<TraceLine> lines = loadTrace("player_right.txt");
    TraceParser p("Beta");
    ASSERT_EQ(parse(p, findLine(lines,
                                "(sense_body 61 (view_mode high normal) (stamina 7326.91 0.912946)"
                                " (speed 0.49 -10) (head_angle 9) (kick 4) (dash 24) (turn 11)"
                                " (say 2) (turn_neck 12) (catch 0) (move 1) (change_view 2)"
                                " (arm (movable 0) (expires 0) (target 0 0) (count 0))"
                                " (focus (target none) (count 0))"
                                " (tackle (expires 0) (count 0)))")),
              1);
    ASSERT_EQ(p.bodies.size(), 1u);
    const BodyInfo& b = *p.bodies[0];
    EXPECT_EQ(b.time, 61);
    // "high normal" reads as view quality 1 and view width 1.
    EXPECT_EQ(b.viewQuality, 1);
    EXPECT_EQ(b.viewWidth, 1);
    EXPECT_FLOAT_EQ(b.stamina, 7326.91f);
    EXPECT_FLOAT_EQ(b.effort, 0.912946f);
    EXPECT_FLOAT_EQ(b.speedAmount, 0.49f);
    EXPECT_FLOAT_EQ(b.speedDir, -10.0f);
    EXPECT_FLOAT_EQ(b.headAngle, 9.0f);
    EXPECT_EQ(b.kickCount, 4);
    EXPECT_EQ(b.dashCount, 24);
    EXPECT_EQ(b.turnCount, 11);
    EXPECT_EQ(b.sayCount, 2);
    EXPECT_EQ(b.turnNeckCount, 12);
    EXPECT_EQ(b.catchCount, 0);
    EXPECT_EQ(b.moveCount, 1);
    EXPECT_EQ(b.changeViewCount, 2);
    EXPECT_EQ(b.armMovable, 0);
    EXPECT_EQ(b.armExpires, 0);
    EXPECT_FLOAT_EQ(b.armTargetDist, 0.0f);
    EXPECT_FLOAT_EQ(b.armTargetDir, 0.0f);
    EXPECT_EQ(b.armCount, 0);
    // A focus target of "none" gives side 'n' and number -1.
    EXPECT_EQ(b.focusSide, 'n');
    EXPECT_EQ(b.focusUnum, -1);
    EXPECT_EQ(b.focusCount, 0);
    EXPECT_EQ(b.tackleExpires, 0);
    EXPECT_EQ(b.tackleCount, 0);
}

TEST(TraceValues, HearingOfEachSender)
{
    std::vector<TraceLine> player = loadTrace("referee.txt");
    TraceParser p("Alpha");
    // These five cover referee, self, teammate (with direction and number) and online coach. The
    // referee's text is kept bare and the self message keeps its quotes. A teammate's message
    // loses them, while the coach's freeform message keeps its brackets and inner quotes.
    ASSERT_EQ(parse(p, findLine(player, "(hear 65 referee goal_l_1)")), 1);
    ASSERT_EQ(parse(p, findLine(player, "(hear 11 self \"A2.t010-ok\")")), 1);
    ASSERT_EQ(parse(p, findLine(player, "(hear 21 135 our 4 \"A4.t020-ok\")")), 1);
    ASSERT_EQ(parse(p, findLine(player, "(hear 141 -4 our 1 \"A1.t140-ok\")")), 1);
    ASSERT_EQ(parse(p, findLine(player,
                                "(hear 40 online_coach_left"
                                " (freeform \"Press high. Stay compact.\"))")),
              1);

    std::vector<TraceLine> coach = loadTrace("coach_left.txt");
    TraceParser c("Alpha");
    // The coach hears players as (p "Team" n), without a direction; the Beta line is parsed
    // successfully but not kept.
    ASSERT_EQ(parse(c, findLine(coach, "(hear 20 (p \"Alpha\" 1 goalie) \"A1.t020-ok\")")), 1);
    ASSERT_EQ(parse(c, findLine(coach, "(hear 0 (p \"Alpha\" 2) \"A2.hello-1\")")), 1);
    ASSERT_EQ(parse(c, findLine(coach, "(hear 5 (p \"Beta\" 3) \"B3.t005-go\")")), 1);

    struct Expected {
        int time;
        int sender;
        const char* msg;
        float dir;
        long unum;
    };
    const Expected heard[] = {
        {65, SENDER_REFEREE, "goal_l_1", 0, 0},
        {11, SENDER_SELF, "\"A2.t010-ok\"", 0, 0},
        {21, SENDER_TEAMMATE, "A4.t020-ok", 135, 4},
        {141, SENDER_TEAMMATE, "A1.t140-ok", -4, 1},
        {40, SENDER_COACH_LEFT, "(freeform \"Press high. Stay compact.\")", 0, 0},
    };
    ASSERT_EQ(p.audio.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p.audio[i].time, heard[i].time) << i;
        EXPECT_EQ(p.audio[i].sender, heard[i].sender) << i;
        EXPECT_STREQ(p.audio[i].msg.c_str(), heard[i].msg) << i;
        EXPECT_FLOAT_EQ(p.audio[i].dir, heard[i].dir) << i;
        EXPECT_EQ(p.audio[i].unum, heard[i].unum) << i;
    }

    // The coach keeps its own players (the number in both fields) and drops
    // the other team's.
    ASSERT_EQ(c.audio.size(), 2u);
    EXPECT_EQ(c.audio[0].sender, SENDER_OWN_PLAYER);
    EXPECT_EQ(c.audio[0].time, 20);
    EXPECT_STREQ(c.audio[0].msg.c_str(), "A1.t020-ok");
    EXPECT_FLOAT_EQ(c.audio[0].dir, 1.0f);
    EXPECT_EQ(c.audio[0].unum, 1);
    EXPECT_STREQ(c.audio[1].msg.c_str(), "A2.hello-1");
    EXPECT_EQ(c.audio[1].unum, 2);
}

TEST(TraceValues, PlayerTypeAndTypeChanges)
{
    std::vector<TraceLine> lines = loadTrace("player_left.txt");
    TraceParser p("Alpha");
    // The eleven values come out in the order the message lists them, as the comment below shows.
    ASSERT_EQ(parse(p, findStarting(lines, "(player_type (id 1)")), 1);
    ASSERT_EQ(p.playerTypes.size(), 1u);
    const RecordingParser::PlayerType& t = p.playerTypes[0];
    EXPECT_EQ(t.id, 1);
    // (player_speed_max 1.05)(stamina_inc_max 48.4606)(player_decay 0.499127)
    // (inertia_moment 7.47818)(dash_power_rate 0.00542323)(player_size 0.3)
    // (kickable_margin 0.763693)(kick_rand 0.163693)(extra_stamina 71.7635)
    // (effort_max 0.912946)(effort_min 0.512946)
    const float expected[11] = {1.05f,     48.4606f,  0.499127f, 7.47818f,  0.00542323f, 0.3f,
                                0.763693f, 0.163693f, 71.7635f,  0.912946f, 0.512946f};
    for (int i = 0; i < 11; ++i)
        EXPECT_FLOAT_EQ(t.values[i], expected[i]) << i;

    ASSERT_EQ(parse(p, findLine(lines, "(change_player_type 2 5)")), 1);
    std::vector<TraceLine> right = loadTrace("player_right.txt");
    // Without the second number, the type change records type -1.
    ASSERT_EQ(parse(p, findLine(right, "(change_player_type 2)")), 1);
    ASSERT_EQ(p.typeChanges.size(), 2u);
    EXPECT_EQ(p.typeChanges[0].unum, 2);
    EXPECT_EQ(p.typeChanges[0].type, 5);
    EXPECT_EQ(p.typeChanges[1].unum, 2);
    EXPECT_EQ(p.typeChanges[1].type, -1);
}

TEST(TraceValues, CoachGlobalView)
{
    std::vector<TraceLine> lines = loadTrace("coach_left.txt");
    TraceParser p("Alpha");
    p.keepObjects = true;
    // No body report is parsed first, so the neck angle is zero and the global values stay as
    // written. dist and dir carry the first two coordinates, e.g. -52.5 and 0 for the second goal.
    ASSERT_EQ(parse(p, findStarting(lines, "(see_global 195 ")), 1);
    EXPECT_EQ(p.timeStamps, std::vector<int>{195});
    // Two goals, one ball and eight players make 11 objects.
    ASSERT_EQ(p.objects.size(), 11u);

    std::vector<Goal*> goals = p.goals();
    ASSERT_EQ(goals.size(), 2u);
    EXPECT_EQ(goals[0]->side, 'r');
    EXPECT_FLOAT_EQ(goals[0]->dist, 52.5f);
    EXPECT_FLOAT_EQ(goals[1]->dist, -52.5f);
    EXPECT_FLOAT_EQ(goals[1]->dir, 0.0f);

    // ((b) -9.91182 1.62693 -0.774812 0.00551365)
    const Ball& b = *p.balls().at(0);
    EXPECT_EQ(b.time, 195);
    EXPECT_FLOAT_EQ(b.dist, -9.91182f);
    EXPECT_FLOAT_EQ(b.dir, 1.62693f);
    EXPECT_FLOAT_EQ(b.distChg, -0.774812f);
    EXPECT_FLOAT_EQ(b.dirChg, 0.00551365f);

    std::vector<Player*> players = p.players();
    ASSERT_EQ(players.size(), 8u);
    // ((p "Alpha" 2) -7.23342 1.16933 -0.0455119 0.0697365 147 11)
    const Player& a2 = *players[1];
    EXPECT_STREQ(a2.team.c_str(), "Alpha");
    EXPECT_EQ(a2.unum, 2);
    EXPECT_FLOAT_EQ(a2.dist, -7.23342f);
    EXPECT_FLOAT_EQ(a2.dir, 1.16933f);
    EXPECT_FLOAT_EQ(a2.distChg, -0.0455119f);
    EXPECT_FLOAT_EQ(a2.dirChg, 0.0697365f);
    EXPECT_FLOAT_EQ(a2.bodyDir, 147.0f);
    EXPECT_FLOAT_EQ(a2.headDir, 11.0f);
    // ((p "Beta" 1 goalie) 50 0 0 0 180 0)
    const Player& b1 = *players[4];
    EXPECT_STREQ(b1.team.c_str(), "Beta");
    EXPECT_EQ(b1.unum, 1);
    EXPECT_TRUE(b1.goalie);
    EXPECT_FLOAT_EQ(b1.dist, 50.0f);
    EXPECT_FLOAT_EQ(b1.bodyDir, 180.0f);
    // ((p "Beta" 4) 9.31958 15.4158 -0.0784052 -0.0557268 -140 60)
    const Player& b4 = *players[7];
    EXPECT_EQ(b4.unum, 4);
    EXPECT_FLOAT_EQ(b4.dir, 15.4158f);
    EXPECT_FLOAT_EQ(b4.dirChg, -0.0557268f);
    EXPECT_FLOAT_EQ(b4.bodyDir, -140.0f);
    EXPECT_FLOAT_EQ(b4.headDir, 60.0f);
}

}  // namespace
