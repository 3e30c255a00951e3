// What the hysteretic layer hears: the referee's words (play modes, penalty
// shoot-out, the goalie's catch, the end of the game), team-mates' and the own
// coach's messages, stamina reports on leaving play and the online coach's
// substitutions. No heard text may end or upset the process.
#include "hystereticagent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "server_link.h"
#include "traces.h"

namespace {

using Millis = std::chrono::milliseconds;

// Exposes the protected members the tests set or inspect. It records short and coach messages in
// the two vectors instead of acting on them, so each test can compare exactly what was handed on.
class HearingAgent : public HystereticAgent {
public:
    using HystereticAgent::coachMessageNumber;
    using HystereticAgent::heteroType;
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::recovery;
    using HystereticAgent::viewSynchronised;
    using HystereticAgent::wm;

    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }

    // Each short message is kept as "<text> from <number> at <time>", the form TeamMateHearing
    // compares against.
    void ProcessShortMessage(Tokenizer& tok, long number, int time) override
    {
        shortMessages.push_back(std::string(tok.GetString().c_str()) + " from " +
                                std::to_string(number) + " at " + std::to_string(time));
    }
    void ProcessCoachMessage(String text) override { coachMessages.push_back(text.c_str()); }

    std::string mode() const { return playMode.c_str(); }
    char ownSide() const { return side; }
    // Writes straight to the agent's socket; Listener::wire uses it to send its markers.
    void sendRaw(const char* text) { sock.sendMessage(text); }

    // A body report of the given state, held by the working memory.
    void body(float stamina, float effort)
    {
        BodyInfo* report = new BodyInfo();
        report->stamina = stamina;
        report->effort = effort;
        ProcessBody(report);
    }

    std::vector<std::string> shortMessages;
    std::vector<std::string> coachMessages;
};

// One agent registered with a scripted server.
struct Listener {
    // Members are built in declaration order. So link exists, and configure has set its coach and
    // debug flags, before the agent is built from a pointer to link.params. A coach gets nullptr
    // in place of ServerLink::POSITIONS. resetStatics then clears class-wide state, so counts such
    // as substitutions() do not carry over from an earlier Listener.
    explicit Listener(const char* reply = "(init l 2 before_kick_off)", bool coach = false,
                      bool debug = false)
        : link(reply, coach ? nullptr : ServerLink::POSITIONS), agent(configure(link, coach, debug))
    {
        HystereticAgent::resetStatics();
    }

    static AgentParameters* configure(ServerLink& link, bool coach, bool debug)
    {
        link.params.coach = coach;
        link.params.debug = debug;
        // The returned pointer stays valid for the agent's whole life, since agent is destroyed
        // before link.
        return &link.params;
    }

    // Parse each text, keeping what the agent writes to standard output.
    std::string hear(const std::vector<std::string>& texts)
    {
        ::testing::internal::CaptureStdout();
        // Texts are parsed one after another in the given order; the capture opened above is
        // closed by GetCapturedStdout on return.
        for (const std::string& text : texts)
            agent.Parse(text.c_str());
        return ::testing::internal::GetCapturedStdout();
    }

    // What the agent sent since its handshake; everything sent before this
    // call has arrived.
    std::vector<std::string> wire()
    {
        // Numbering each marker keeps a later call from stopping at an earlier call's marker.
        const std::string marker = "(marker " + std::to_string(++markers) + ")";
        agent.sendRaw(marker.c_str());
        return link.sentUpTo(marker);
    }

    ServerLink link;
    HearingAgent agent;
    int markers = 0;
};

std::string referee(const char* word, int time = 10)
{
    // For example, referee("play_on") gives "(hear 10 referee play_on)".
    return "(hear " + std::to_string(time) + " referee " + word + ")";
}

// --- Hostile texts ------------------------------------------------------------

// Texts a server, an opponent or a broken team-mate may deliver. None of them
// may end the process, reach a reader, or make the agent say anything.
const std::vector<std::string> HOSTILE = {
    // A free-form text of some other coach: blanks cut its quoted token.
    "(hear 40 online_coach_left (freeform \"Press high. Stay compact.\"))",
    "(hear 40 online_coach_left (freeform \"))",
    "(hear 40 online_coach_left (freeform \"\"))",
    "(hear 40 online_coach_left (freeform \"x))",
    "(hear 40 online_coach_left (freeform x\"))",
    "(hear 40 online_coach_left (freeform ?BC?))",
    "(hear 40 online_coach_left (freeform))",
    "(hear 40 online_coach_left (freeform",
    "(hear 40 online_coach_left (freeform \"?BC",
    "(hear 40 online_coach_left freeform \"?BC?\")",
    "(hear 40 online_coach_left (info \"?BC?\"))",
    "(hear 40 online_coach_left ())",
    "(hear 40 online_coach_left (((((",
    "(hear 40 online_coach_left ))))",
    "(hear 40 online_coach_left)",
    "(hear 40 online_coach_left",
    "(hear 40 online_coach_left 12",
    "(hear 40 online_coach_left -",
    "(hear 40 online_coach_left \"\xff\xfe\x01\")",
    // The other side's coach.
    "(hear 40 online_coach_right (freeform \"?BC?\"))",
    // A stamina report reaches only the online coach.
    "(hear 55 (p \"Alpha\" 4) \"-gvgAAAAAA\")",
    // Broken team-mates' messages.
    "(hear 51 -21 our 3 \"\")",
    "(hear 51 -21 our 3 \"A\")",
    "(hear 51 -21 our 3)",
    "(hear 51 -21 our)",
    "(hear 51 -21 our 3 \"\xff\xfe\")",
    "(hear 51 -21 our 3 \"(((\")",
    "(hear 51 -21 opp \"-gvgAAAAAA\")",
    // Referee words cut short or garbled (none of them ends the game).
    "(hear 1 referee)",
    "(hear 1 referee ",
    "(hear 1 referee time_over_1)",
    "(hear 1 referee time_ove)",
    "(hear 1 referee penalty_onfield_)",
    "(hear 1 referee goalie_catch_ball_)",
    "(hear",
    "(hear 1",
    "(hear x referee play_on)",
};

TEST(HostileHearing, NothingHeardEndsThePlayerOrReachesItsReaders)
{
    Listener player;
    player.hear(HOSTILE);
    EXPECT_TRUE(player.agent.coachMessages.empty());
    // Only the numbered coach form sets this number (see the Numbered case), so 0 shows that no
    // hostile text was taken for one.
    EXPECT_EQ(0, player.agent.coachMessageNumber);
    // An empty wire shows the agent said nothing in reply to any of the texts.
    EXPECT_TRUE(player.wire().empty());
    // The team-mates' messages are handed on as they are; the reader (the
    // domain layer) must cope with them.
    for (const std::string& m : player.agent.shortMessages)
        EXPECT_EQ(std::string::npos, m.find("-gvgAAAAAA")) << m;
}

TEST(HostileHearing, NothingHeardEndsTheCoachOrMakesItSubstitute)
{
    // A coach's reply "(init l ok)" carries no uniform number. heteroType is set as in the
    // Substitution tests, where it decides the type chosen, so a report wrongly accepted here
    // would show up as a substitution.
    Listener coach("(init l ok)", true);
    coach.agent.heteroType = 1234;
    std::vector<std::string> texts = HOSTILE;
    // Players' stamina reports that are too short or unquoted.
    for (const char* text :
         {"(hear 55 (p \"Alpha\" 4) \"-gv\")", "(hear 55 (p \"Alpha\" 4) \"\")",
          "(hear 55 (p \"Alpha\" 4) -gvgAAAAAA)", "(hear 55 (p \"Alpha\" 4) \"-gvgAAAAA\")",
          "(hear 55 (p \"Alpha\") \"-gvgAAAAAA\")", "(hear 55 (p \"Alpha\" 4 \"-gvgAAAAAA\")",
          "(hear 55 (p \"Alpha\" 4) \"A3.t050-ok\")", "(hear 55 (p \"Beta\" 4) \"-gvgAAAAAA\")"})
        texts.push_back(text);
    // Drop the one proper report of the hostile list.
    texts.erase(std::find(texts.begin(), texts.end(), "(hear 55 (p \"Alpha\" 4) \"-gvgAAAAAA\")"));
    const std::string out = coach.hear(texts);
    // A decoded report prints "stamina = " to standard output (see
    // AReportDuringAStoppageBringsAFresherType), so its absence shows that none of these texts was
    // decoded.
    EXPECT_EQ(std::string::npos, out.find("stamina = ")) << out;
    EXPECT_EQ(0, HystereticAgent::substitutions());
    EXPECT_TRUE(coach.wire().empty());
}

// The recorded match: every hear line that a player, the goalie and the coach
// received, but the last word of the game.
TEST(HostileHearing, TheRecordedHearLinesAreHeardWithoutHarm)
{
    // Only hear lines the agent received are used. Any line containing time_over is left out
    // because that word ends the process (see GameEnd).
    for (const char* trace : {"referee.txt", "coach_left.txt", "player_left.txt", "goalie_left.txt",
                              "player_right.txt"}) {
        std::vector<std::string> lines;
        for (const TraceLine& line : loadTrace(trace)) {
            if (line.direction == 'R' && firstWord(line.text) == "hear" &&
                line.text.find("time_over") == std::string::npos)
                lines.push_back(line.text);
        }
        // Guards against a missing or empty trace, which would otherwise pass without hearing
        // anything.
        ASSERT_FALSE(lines.empty()) << trace;
        // Each trace is heard both by a player and by a coach, each with its own fresh Listener.
        for (bool coach : {false, true}) {
            Listener listener(coach ? "(init l ok)" : "(init l 2 before_kick_off)", coach);
            const std::string out = listener.hear(lines);
            EXPECT_TRUE(listener.agent.coachMessages.empty()) << trace;
            EXPECT_EQ(0, HystereticAgent::substitutions()) << trace;
            EXPECT_EQ(std::string::npos, out.find("stamina = ")) << trace;
            EXPECT_TRUE(listener.wire().empty()) << trace;
        }
    }
}

// --- The own coach ------------------------------------------------------------

struct CoachCase {
    const char* name;
    const char* reply;
    std::string text;
    // number is the expected coachMessageNumber, and messages are the texts expected to reach
    // ProcessCoachMessage.
    int number;
    std::vector<std::string> messages;
};

// Google Test calls PrintTo to show a parameter in failure output; the case name is printed in
// place of the raw bytes.
void PrintTo(const CoachCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoachHearing : public ::testing::TestWithParam<CoachCase> {};

TEST_P(CoachHearing, PassesTheFreeFormTextWithoutItsQuotes)
{
    const CoachCase& c = GetParam();
    Listener player(c.reply);
    player.hear({c.text});
    // Per the cases, a number before the message is stored even for the info kind, whose text is
    // not handed on. A message from the other side's coach leaves both the number and the list
    // empty.
    EXPECT_EQ(c.number, player.agent.coachMessageNumber);
    EXPECT_EQ(c.messages, player.agent.coachMessages);
}

// A 128-character text checks that the message reaches the reader at full length.
const std::string FIELD_STATE(128, 'Q');

INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, CoachHearing,
    ::testing::Values(CoachCase{"DefenderList",
                                "(init l 2 play_on)",
                                "(hear 40 online_coach_left (freeform \"?CDFG?\"))",
                                0,
                                {"?CDFG?"}},
                      CoachCase{"FieldState",
                                "(init l 2 play_on)",
                                "(hear 40 online_coach_left (freeform \"" + FIELD_STATE + "\"))",
                                0,
                                {FIELD_STATE}},
                      CoachCase{"Numbered",
                                "(init l 2 play_on)",
                                "(hear 40 online_coach_left 17 (freeform \"?B?\"))",
                                17,
                                {"?B?"}},
                      CoachCase{"NumberedOtherKind",
                                "(init l 2 play_on)",
                                "(hear 40 online_coach_left 23 (info \"?B?\"))",
                                23,
                                {}},
                      CoachCase{"RightSide",
                                "(init r 2 play_on)",
                                "(hear 40 online_coach_right (freeform \"?L?\"))",
                                0,
                                {"?L?"}},
                      CoachCase{"RightSideIgnoresTheLeftCoach",
                                "(init r 2 play_on)",
                                "(hear 40 online_coach_left 5 (freeform \"?L?\"))",
                                0,
                                {}}),
    [](const ::testing::TestParamInfo<CoachCase>& info) { return std::string(info.param.name); });

TEST(TeamMateHearing, AMessageIsHandedOnWithItsSpeakerAndTime)
{
    Listener player;
    // The message marked self is not handed on; only the team-mate's arrives, tagged with speaker
    // 3 and time 51.
    player.hear({"(hear 51 -21 our 3 \"-gvgAAAAAA\")", "(hear 52 self \"-gvgAAAAAA\")"});
    EXPECT_EQ(std::vector<std::string>{"-gvgAAAAAA from 3 at 51"}, player.agent.shortMessages);
}

// --- Referee -------------------------------------------------------------------

TEST(RefereeHearing, ThePenaltySetupsAreCountedOncePerRun)
{
    struct Case {
        std::vector<const char*> words;
        int count;
    };
    // A repeated setup word, or the other side's setup word right after, counts once. A different
    // word in between (penalty_ready_l) starts a new run, giving 2.
    const Case cases[] = {
        {{"penalty_setup_l", "penalty_setup_l"}, 1},
        {{"penalty_setup_l", "penalty_setup_r"}, 1},
        {{"penalty_setup_l", "penalty_ready_l", "penalty_setup_r"}, 2},
        {{"penalty_setup_l", "penalty_setup_l_x"}, 1},
    };
    for (const Case& c : cases) {
        Listener player;
        std::vector<std::string> texts;
        for (const char* word : c.words)
            texts.push_back(referee(word));
        player.hear(texts);
        // On failure, the last word identifies the case.
        EXPECT_EQ(c.count, player.agent.wm->penaltySetups) << c.words.back();
    }
}

struct SwapCase {
    const char* name;
    const char* reply;
    bool coach;
    std::vector<const char*> words;
    // sideAfter is expected both in the agent's side and in the working memory's; swapped is the
    // expected sidesSwapped flag.
    char sideAfter;
    bool swapped;
};

void PrintTo(const SwapCase& c, std::ostream* os)
{
    *os << c.name;
}

class PenaltySides : public ::testing::TestWithParam<SwapCase> {};

TEST_P(PenaltySides, TheShootOutSwapsTheSidesOfThoseWhoMustMove)
{
    const SwapCase& c = GetParam();
    Listener agent(c.reply, c.coach);
    std::vector<std::string> texts;
    for (const char* word : c.words)
        texts.push_back(referee(word));
    agent.hear(texts);
    EXPECT_EQ(c.sideAfter, agent.agent.ownSide());
    EXPECT_EQ(c.sideAfter, agent.agent.wm->side);
    EXPECT_EQ(c.swapped, agent.agent.wm->sidesSwapped);
}

// A field player moves on its own side's penalty_onfield word, and the goalie (number 1 in the
// reply) moves on the other side's; the coach never moves. In SwapsBackAfterAnotherWord the player
// first swaps to 'r', so penalty_onfield_r is then its own side's word. That word brings it back
// to 'l' while sidesSwapped stays true.
INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, PenaltySides,
    ::testing::Values(
        SwapCase{
            "FieldPlayerOfThatSide", "(init l 2 play_on)", false, {"penalty_onfield_l"}, 'r', true},
        SwapCase{"FieldPlayerOfTheOtherSide",
                 "(init l 2 play_on)",
                 false,
                 {"penalty_onfield_r"},
                 'l',
                 false},
        SwapCase{"RightFieldPlayer", "(init r 2 play_on)", false, {"penalty_onfield_r"}, 'l', true},
        SwapCase{"GoalieStays", "(init l 1 play_on)", false, {"penalty_onfield_l"}, 'l', false},
        SwapCase{"GoalieMoves", "(init l 1 play_on)", false, {"penalty_onfield_r"}, 'r', true},
        SwapCase{"RepeatedWordSwapsOnce",
                 "(init l 2 play_on)",
                 false,
                 {"penalty_onfield_l", "penalty_onfield_l"},
                 'r',
                 true},
        // Right after either word the other one changes nothing.
        SwapCase{"NoSwapRightAfterTheOtherWord",
                 "(init l 2 play_on)",
                 false,
                 {"penalty_onfield_r", "penalty_onfield_l"},
                 'l',
                 false},
        SwapCase{"SwapsBackAfterAnotherWord",
                 "(init l 2 play_on)",
                 false,
                 {"penalty_onfield_l", "penalty_taken_l", "penalty_onfield_r"},
                 'l',
                 true},
        SwapCase{"CoachStays", "(init l ok)", true, {"penalty_onfield_l"}, 'l', false}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

TEST(RefereeHearing, TheGoaliesCatchWidensItsViewAndLastsThroughItsFreeKick)
{
    Listener goalie("(init l 1 play_on)");
    WorkingMemory* wm = goalie.agent.wm;
    goalie.hear({referee("goalie_catch_ball_l")});
    EXPECT_TRUE(wm->ownGoalieCatch);
    // Only the own side's catch sets the flag, and it comes with one widened view request.
    EXPECT_EQ(std::vector<std::string>{"(change_view wide high)"}, goalie.wire());
    goalie.hear({referee("free_kick_l")});
    // The own free kick that follows the catch keeps the flag; play_on then clears it.
    EXPECT_TRUE(wm->ownGoalieCatch);
    goalie.hear({referee("play_on")});
    EXPECT_FALSE(wm->ownGoalieCatch);

    // The other goalie's catch, and the other side's free kick, clear it.
    goalie.hear({referee("goalie_catch_ball_l"), referee("free_kick_r")});
    EXPECT_FALSE(wm->ownGoalieCatch);
    goalie.hear({referee("goalie_catch_ball_r")});
    EXPECT_FALSE(wm->ownGoalieCatch);
    // Both the second own catch and the other side's catch send a change_view. Only the own catch
    // set the flag, and free_kick_r then cleared it.
    EXPECT_EQ((std::vector<std::string>{"(change_view wide high)", "(change_view wide high)"}),
              goalie.wire());
}

TEST(RefereeHearing, AFieldPlayerIgnoresTheCatch)
{
    Listener player("(init l 2 play_on)");
    player.hear({referee("goalie_catch_ball_l")});
    // Number 2 gets no flag and sends no view change.
    EXPECT_FALSE(player.agent.wm->ownGoalieCatch);
    EXPECT_TRUE(player.wire().empty());
}

TEST(RefereeHearing, HalfTimeGoesOnWithoutTheDebugOption)
{
    Listener player;
    player.hear({referee("half_time")});
    // Without debug, half_time just becomes the play mode; with debug it ends the game (see
    // HalfTimeWithDebug).
    EXPECT_EQ("half_time", player.agent.mode());
    EXPECT_TRUE(player.wire().empty());
}

// The last word of the game: "(bye)" goes out and the process ends with
// status 0. The child of the death test shares the parent's scripted server,
// whose thread goes on recording in the parent.
struct EndCase {
    const char* name;
    bool coach;
    bool debug;
    const char* word;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(GameEnd, SaysGoodbyeAndEndsWithStatusZero)
{
    const EndCase& c = GetParam();
    // The fast style forks without re-running the binary, so the child inherits the link and its
    // server built below.
    GTEST_FLAG_SET(death_test_style, "fast");
    ServerLink link(c.coach ? "(init l ok)" : "(init l 2 play_on)",
                    c.coach ? nullptr : ServerLink::POSITIONS);
    link.params.coach = c.coach;
    link.params.debug = c.debug;
    const std::string text = referee(c.word, 300);
    // The child exits with 7 if Parse returns, so a word that fails to end the process fails
    // ExitedWithCode(0).
    EXPECT_EXIT(
        {
            HearingAgent agent(&link.params);
            agent.Parse(text.c_str());
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    // Back in the parent, up to five seconds are allowed for "(bye)" to appear among the datagrams
    // the server received.
    EXPECT_TRUE(link.server.waitFor(
        [&] {
            for (const ScriptedServer::Datagram& d : link.server.received())
                if (d.text == "(bye)")
                    return true;
            return false;
        },
        Millis(5000)));
}

INSTANTIATE_TEST_SUITE_P(HystereticAgent, GameEnd,
                         ::testing::Values(EndCase{"TimeOver", false, false, "time_over"},
                                           EndCase{"TimeOverForTheCoach", true, false, "time_over"},
                                           EndCase{"HalfTimeWithDebug", false, true, "half_time"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Stamina reports -------------------------------------------------------------

struct TiredCase {
    const char* name;
    float stamina;
    float effort;
    // recovery is set on the agent before the body report, and said tells whether one "(say ...)"
    // is expected.
    double recovery;
    bool said;
};

void PrintTo(const TiredCase& c, std::ostream* os)
{
    *os << c.name;
}

class StaminaReports : public ::testing::TestWithParam<TiredCase> {};

TEST_P(StaminaReports, ATiredPlayerReportsWhenPlayStops)
{
    const TiredCase& c = GetParam();
    Listener player;
    player.agent.recovery = c.recovery;
    player.agent.body(c.stamina, c.effort);
    player.agent.viewSynchronised = true;
    // play_on at 10 followed by kick_in_l at 20 leaves play, the moment at which a report may go
    // out.
    player.hear({referee("play_on", 10), referee("kick_in_l", 20)});
    // The said text encodes the stamina truncated to int, so 959.9 is sent as 959.
    const std::vector<std::string> expected =
        c.said ? std::vector<std::string>{"(say " +
                                          std::string(HystereticAgent::encodeStamina(
                                                          static_cast<int>(c.stamina))
                                                          .c_str()) +
                                          ")"}
               : std::vector<std::string>{};
    EXPECT_EQ(expected, player.wire());
    // Leaving play also clears viewSynchronised, whether or not a report went out.
    EXPECT_FALSE(player.agent.viewSynchronised);
}

// Stamina 960 and 959.9 report while 961 does not; effort 0.6 reports while 0.7 does not. Recovery
// 0.8 reports while 0.9 does not, as LowButEffortHigh, with 0.9, stays silent.
INSTANTIATE_TEST_SUITE_P(HystereticAgent, StaminaReports,
                         ::testing::Values(TiredCase{"ExactlyNineSixty", 960, 1, 0.9, true},
                                           TiredCase{"JustAbove", 961, 1, 1, false},
                                           TiredCase{"FractionTruncated", 959.9f, 1, 1, true},
                                           TiredCase{"LowButEffortHigh", 1100, 0.7f, 0.9, false},
                                           TiredCase{"LowAndEffortLow", 1100, 0.6f, 1, true},
                                           TiredCase{"FreshButRecoveryLow", 8000, 1, 0.8, true},
                                           TiredCase{"Fresh", 8000, 1, 1, false}),
                         [](const ::testing::TestParamInfo<TiredCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(StaminaReport, OnlyLeavingPlayOnSaysIt)
{
    Listener player;
    player.agent.body(500, 1);
    player.hear(
        {referee("kick_off_l"), referee("free_kick_l"), referee("play_on"), referee("play_on")});
    // Neither kick_off_l nor free_kick_l follows play_on, and a repeated play_on does not leave
    // play, so nothing is said yet.
    EXPECT_TRUE(player.wire().empty());
    player.hear({referee("foul_r")});
    EXPECT_EQ(
        std::vector<std::string>{"(say " +
                                 std::string(HystereticAgent::encodeStamina(500).c_str()) + ")"},
        player.wire());
}

TEST(StaminaReport, WithoutABodyReportNothingIsSaid)
{
    Listener player;
    player.agent.recovery = 0.5;
    player.hear({referee("play_on"), referee("kick_in_l")});
    // With no body report, even a low recovery gives nothing to say.
    EXPECT_TRUE(player.wire().empty());
}

// --- The online coach's substitutions ------------------------------------------

std::string report(int time, int number, int stamina)
{
    // Builds a report from the given number of "Alpha", carrying the encoded stamina in quotes,
    // the form the coach decodes. The malformed and "Beta" variants in
    // NothingHeardEndsTheCoachOrMakesItSubstitute are not acted on.
    return "(hear " + std::to_string(time) + " (p \"Alpha\" " + std::to_string(number) + ") \"" +
           HystereticAgent::encodeStamina(stamina).c_str() + "\")";
}

TEST(Substitution, AReportDuringAStoppageBringsAFresherType)
{
    Listener coach("(init l ok)", true);
    coach.agent.heteroType = 1234;
    ::testing::internal::CaptureStderr();
    // A kick_in at 300 is a stoppage, so the report heard at 300 from number 4 with stamina 700 is
    // acted on.
    const std::string out = coach.hear({referee("kick_in_l", 300), report(300, 4, 700)});
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The decoded values go only to standard output, while the decision lines go to both streams;
    // with heteroType 1234, number 4 gets type 2.
    EXPECT_EQ(
        "stamina = 700\nTime = 300\nNum = 4\nStamina = 700\nplaystate kick_in_l\n"
        "1234 1 2 3 4\n"
        "300: substituting player 4 with stamina 700 for type 2\n\n",
        out);
    EXPECT_EQ("1234 1 2 3 4\n300: substituting player 4 with stamina 700 for type 2\n\n", err);
    EXPECT_EQ(std::vector<std::string>{"(change_player_type 4 2)"}, coach.wire());
    EXPECT_EQ(1, HystereticAgent::substitutions());
}

TEST(Substitution, TheTypeFollowsTheUniformNumber)
{
    // Per these cases, the type is a decimal digit of heteroType chosen by uniform number: 1 and 3
    // get 5, 4 and 6 get 0, 7 and 9 get 3, 10 gets 6, and 11 and 12 get 0.
    const int numbers[] = {1, 3, 4, 6, 7, 9, 10, 11, 12};
    const int types[] = {5, 5, 0, 0, 3, 3, 6, 0, 0};
    for (size_t i = 0; i < sizeof numbers / sizeof numbers[0]; i++) {
        Listener coach("(init l ok)", true);
        coach.agent.heteroType = 5036;
        coach.hear({referee("free_kick_r", 100), report(100, numbers[i], 500)});
        EXPECT_EQ(std::vector<std::string>{"(change_player_type " + std::to_string(numbers[i]) +
                                           " " + std::to_string(types[i]) + ")"},
                  coach.wire())
            << numbers[i];
    }
}

TEST(Substitution, AtMostThreeOutsideTheLastStretchAndNeverDuringPlay)
{
    Listener coach("(init l ok)", true);
    coach.agent.heteroType = 1111;
    ::testing::internal::CaptureStderr();
    // During play_on a report is not acted on.
    coach.hear({referee("play_on", 50), report(50, 2, 100)});
    // Reports at 2600, 2800 and 3000, during the kick_in_r stoppage, are not acted on either.
    coach.hear({referee("kick_in_r", 2600), report(2600, 2, 100), report(2800, 3, 100),
                report(3000, 4, 100)});
    EXPECT_TRUE(coach.wire().empty());
    // Reports at 2599, 3001 and 3100 substitute. The fourth, at 3200, is refused because three
    // substitutions have been made.
    coach.hear(
        {report(2599, 5, 100), report(3001, 6, 100), report(3100, 7, 100), report(3200, 8, 100)});
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ((std::vector<std::string>{"(change_player_type 5 1)", "(change_player_type 6 1)",
                                        "(change_player_type 7 1)"}),
              coach.wire());
    EXPECT_EQ(3, HystereticAgent::substitutions());
}

// A report whose characters are partly outside the alphabet still decodes:
// those count as 0.
TEST(Substitution, AGarbledTailIsReadAsZeros)
{
    Listener coach("(init l ok)", true);
    coach.agent.heteroType = 2222;
    ::testing::internal::CaptureStderr();
    const std::string out =
        coach.hear({referee("kick_in_l", 30), "(hear 30 (p \"Alpha\" 9) \"-gvg!!!!!!\")"});
    ::testing::internal::GetCapturedStderr();
    // The garbled report still decodes to 4000, and number 9 gets type 2 from heteroType 2222.
    EXPECT_NE(std::string::npos, out.find("stamina = 4000\n")) << out;
    EXPECT_EQ(std::vector<std::string>{"(change_player_type 9 2)"}, coach.wire());
}

}  // namespace
