// Heterogeneous player types: storing them, the coach's choice and the change
// of the agent's own type.
#include "situatedagent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "clockworkagent.h"
#include "process.h"
#include "scripted_server.h"
#include "server_link.h"
#include "tvkconfig.h"

namespace {

using Millis = std::chrono::milliseconds;

using Link = ServerLink;

// Exposes the agent's type table, its chosen type and its recovery estimate to the tests.
class TypesAgent : public ClockWorkAgent {
public:
    using ClockWorkAgent::ClockWorkAgent;

    // Callers keep id within 0..PLAYER_TYPES-1.
    const PlayerType& type(int id) const { return playerTypes[id]; }
    int hetero() const { return heteroType; }
    double recoveryEstimate() const { return recovery; }
    void setRecovery(double r) { recovery = r; }
};

// A type's values; speed max is the message's and is not kept.
struct TypeValues {
    // The defaults form a plain type that passes every check, with a top speed of 1, so each test
    // changes only the fields it needs.
    float staminaIncMax = 45;
    float playerDecay = 0.4f;
    float inertiaMoment = 5;
    float dashPowerRate = 0.006f;
    float playerSize = 0.3f;
    float kickableMargin = 0.7f;
    float kickRand = 0.1f;
    float extraStamina = 50;
    float effortMax = 1;
    float effortMin = 0.6f;
};

void store(SituatedAgent& agent, int id, const TypeValues& v)
{
    // Passes the values in the same order as a player_type message, with speed max fixed at 1.05,
    // so a stored speed max other than 1.05 comes from the agent itself.
    agent.ProcessPlayerType(id, 1.05f, v.staminaIncMax, v.playerDecay, v.inertiaMoment,
                            v.dashPowerRate, v.playerSize, v.kickableMargin, v.kickRand,
                            v.extraStamina, v.effortMax, v.effortMin);
}

// The received lines of a trace that start with prefix, in order.
std::vector<std::string> traceMessages(const std::string& trace, const std::string& prefix)
{
    // Trace lines look like "stamp R text". The check wants " R " right after the first space and
    // keeps the text after it when that text starts with prefix.
    std::vector<std::string> messages;
    // A missing file leaves the stream failed and the result empty, which the callers' count
    // assertions catch.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/traces/" + trace);
    std::string line;
    while (std::getline(in, line)) {
        std::string::size_type first = line.find(' ');
        if (first == std::string::npos || line.compare(first, 3, " R ") != 0)
            continue;
        std::string text = line.substr(first + 3);
        if (text.rfind(prefix, 0) == 0)
            messages.push_back(text);
    }
    return messages;
}

// Saves the server constants and puts them back afterwards.
class ServerConstants : public ::testing::Test {
protected:
    // Copies the seven globals a type change can overwrite. The destructor writes them back, so a
    // type installed by one test cannot reach the next.
    ServerConstants()
        : dashPowerRate(DASH_POWER_RATE),
          staminaIncMax(STAMINA_INC_MAX),
          playerDecay(PLAYER_DECAY),
          inertiaMoment(INERTIA_MOMENT),
          kickableMargin(KICKABLE_MARGIN),
          kickableArea(KICKABLE_AREA),
          playerSpeedMax(PLAYER_SPEED_MAX)
    {
    }
    ~ServerConstants() override
    {
        DASH_POWER_RATE = dashPowerRate;
        STAMINA_INC_MAX = staminaIncMax;
        PLAYER_DECAY = playerDecay;
        INERTIA_MOMENT = inertiaMoment;
        KICKABLE_MARGIN = kickableMargin;
        KICKABLE_AREA = kickableArea;
        PLAYER_SPEED_MAX = playerSpeedMax;
    }

    // Compares the globals with the copies taken when the fixture was built.
    void expectUnchanged()
    {
        EXPECT_EQ(dashPowerRate, DASH_POWER_RATE);
        EXPECT_EQ(staminaIncMax, STAMINA_INC_MAX);
        EXPECT_EQ(playerDecay, PLAYER_DECAY);
        EXPECT_EQ(inertiaMoment, INERTIA_MOMENT);
        EXPECT_EQ(kickableMargin, KICKABLE_MARGIN);
        EXPECT_EQ(kickableArea, KICKABLE_AREA);
        EXPECT_EQ(playerSpeedMax, PLAYER_SPEED_MAX);
    }

    float dashPowerRate, staminaIncMax, playerDecay, inertiaMoment, kickableMargin, kickableArea,
        playerSpeedMax;
};

class PlayerTypes : public ServerConstants {
protected:
    // The link answers the init as player 2 of the left side, and the agent reads its parameters
    // from the link.
    PlayerTypes() : link("(init l 2 before_kick_off)"), agent(&link.params) {}

    Link link;
    TypesAgent agent;
};

TEST_F(PlayerTypes, StoresTheRowWithItsOwnSpeedMax)
{
    TypeValues v;
    v.staminaIncMax = 40.5f;
    v.playerDecay = 0.4f;
    v.dashPowerRate = 0.007f;
    v.kickableMargin = 0.8f;
    v.effortMin = 0.5f;
    store(agent, 3, v);
    const PlayerType& t = agent.type(3);
    EXPECT_EQ(3, t.id);
    // The top speed is the dash power rate times 100 over one minus the decay. With rate 0.007 and
    // decay 0.4, that is 0.7/0.6, about 1.167.
    EXPECT_NEAR(0.7 / 0.6, t.speedMax, 1e-5);
    EXPECT_EQ(40.5f, t.staminaIncMax);
    EXPECT_EQ(0.4f, t.playerDecay);
    EXPECT_EQ(5.0f, t.inertiaMoment);
    EXPECT_EQ(0.007f, t.dashPowerRate);
    EXPECT_EQ(0.3f, t.playerSize);
    EXPECT_EQ(0.8f, t.kickableMargin);
    EXPECT_EQ(0.1f, t.kickRand);
    EXPECT_EQ(50.0f, t.extraStamina);
    EXPECT_EQ(1.0f, t.effortMax);
    EXPECT_EQ(0.5f, t.effortMin);

    // Faster than 1.2 is capped.
    v.dashPowerRate = 0.008f;
    store(agent, 4, v);
    // 0.008·100/0.6 is about 1.33, which lies above the cap.
    EXPECT_EQ(1.2f, agent.type(4).speedMax);
}

// The current server announces 18 types and hands out types above 6.
TEST_F(PlayerTypes, KeepsEveryAnnouncedTypeWithinTheTable)
{
    TypeValues v;
    v.staminaIncMax = 30;
    store(agent, 6, v);
    v.staminaIncMax = 31;
    store(agent, 7, v);
    v.staminaIncMax = 32;
    v.kickableMargin = 0.9f;
    store(agent, 17, v);
    // Ids outside 0..PLAYER_TYPES-1 are dropped without touching any row.
    for (int id : {-1, SituatedAgent::PLAYER_TYPES, 1000}) {
        TypeValues other;
        other.staminaIncMax = 99;
        store(agent, id, other);
    }
    for (int id = 0; id < SituatedAgent::PLAYER_TYPES; id++) {
        const bool stored = id == 6 || id == 7 || id == 17;
        // Rows never stored keep id -1 and zero values.
        EXPECT_EQ(stored ? id : -1, agent.type(id).id) << id;
        if (!stored) {
            EXPECT_EQ(0.0f, agent.type(id).staminaIncMax) << id;
        }
    }
    EXPECT_EQ(31.0f, agent.type(7).staminaIncMax);

    // A type the server never announced has nothing to install, nor has one
    // outside the table.
    for (int type : {12, 0, -5, SituatedAgent::PLAYER_TYPES, 1000})
        agent.ProcessChangePlayerType(2, type);
    // Types 12 and 0 were never stored and the rest lie outside the table, so the agent keeps type
    // 0 and every constant.
    EXPECT_EQ(0, agent.hetero());
    expectUnchanged();

    agent.ProcessChangePlayerType(2, 17);
    EXPECT_EQ(17, agent.hetero());
    EXPECT_EQ(32.0f, STAMINA_INC_MAX);
    EXPECT_EQ(0.9f, KICKABLE_MARGIN);
}

// A decay of 1 or more never lets a player slow down (and divides by zero in
// its top speed); a value that is no number poisons every estimate.
TEST_F(PlayerTypes, AnUnusableRowIsRefused)
{
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    struct Case {
        const char* what;
        float TypeValues::*field;
        float value;
    };
    const Case cases[] = {
        {"decay 1", &TypeValues::playerDecay, 1.0f},
        {"decay above 1", &TypeValues::playerDecay, 1.5f},
        {"decay not a number", &TypeValues::playerDecay, nan},
        {"stamina not a number", &TypeValues::staminaIncMax, nan},
        {"infinite dash power rate", &TypeValues::dashPowerRate, inf},
        {"infinite inertia", &TypeValues::inertiaMoment, -inf},
        {"kickable margin not a number", &TypeValues::kickableMargin, nan},
        {"effort min not a number", &TypeValues::effortMin, nan},
    };
    // Each case takes a fresh id from 8 upwards, so no earlier stored row can answer the change.
    int id = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeValues v;
        v.*c.field = c.value;
        store(agent, id, v);
        // The refused row stays at id -1, and a change to it installs nothing.
        EXPECT_EQ(-1, agent.type(id).id);
        agent.ProcessChangePlayerType(2, id);
        EXPECT_EQ(0, agent.hetero());
        expectUnchanged();
        ++id;
    }

    // Just below 1 is a (slow-stopping) type like any other.
    TypeValues v;
    // 0.99 passes even though its uncapped top speed is 0.6/0.01 = 60.
    v.playerDecay = 0.99f;
    store(agent, 20, v);
    agent.ProcessChangePlayerType(2, 20);
    EXPECT_EQ(20, agent.hetero());
    EXPECT_EQ(0.99f, PLAYER_DECAY);
}

// The trace's player 3 is given type 11 at kick-off.
TEST_F(ServerConstants, TheServersTypeAboveSixIsInstalled)
{
    // Player 3 gets its own link, so the trace's change for uniform 3 is the agent's own.
    Link link3("(init l 3 before_kick_off)");
    TypesAgent agent(&link3.params);
    const std::vector<std::string> types = traceMessages("player_left.txt", "(player_type ");
    // The trace announces 18 types, with ids 0 to 17.
    ASSERT_EQ(18u, types.size());
    for (const std::string& msg : types)
        EXPECT_EQ(1, agent.Parse(msg.c_str())) << msg;
    for (int id = 0; id < 18; id++)
        EXPECT_EQ(id, agent.type(id).id) << id;

    agent.Parse("(change_player_type 3 11)");
    EXPECT_EQ(11, agent.hetero());
    EXPECT_FLOAT_EQ(41.1105f, STAMINA_INC_MAX);
    EXPECT_FLOAT_EQ(0.362621f, PLAYER_DECAY);
    EXPECT_FLOAT_EQ(4.06551f, INERTIA_MOMENT);
    EXPECT_FLOAT_EQ(0.00664825f, DASH_POWER_RATE);
    EXPECT_FLOAT_EQ(0.70694f, KICKABLE_MARGIN);
}

TEST_F(PlayerTypes, OwnChangeReplacesTheServerConstants)
{
    TypeValues v;
    v.staminaIncMax = 48.5f;
    v.playerDecay = 0.45f;
    v.inertiaMoment = 7.5f;
    v.dashPowerRate = 0.0065f;
    v.kickableMargin = 0.75f;
    store(agent, 5, v);
    // A recovery below 1 shows that the change resets it.
    agent.setRecovery(0.4);

    agent.ProcessChangePlayerType(2, 5);
    EXPECT_EQ(5, agent.hetero());
    EXPECT_EQ(1.0, agent.recoveryEstimate());
    EXPECT_EQ(48.5f, STAMINA_INC_MAX);
    EXPECT_EQ(0.45f, PLAYER_DECAY);
    EXPECT_EQ(7.5f, INERTIA_MOMENT);
    EXPECT_EQ(0.0065f, DASH_POWER_RATE);
    EXPECT_EQ(0.75f, KICKABLE_MARGIN);
    // The kickable area is the margin plus 0.085 plus the player size of 0.3.
    EXPECT_NEAR(0.75 + 0.085 + 0.3, KICKABLE_AREA, 1e-6);
    // 0.0065·100/(1 − 0.45) = 0.65/0.55, about 1.18, which is just under the cap.
    EXPECT_NEAR(0.65 / 0.55, PLAYER_SPEED_MAX, 1e-5);

    // A fast type's speed is capped here too.
    v.dashPowerRate = 0.009f;
    store(agent, 1, v);
    agent.ProcessChangePlayerType(2, 1);
    // 0.009·100/0.55 is about 1.64, so it is capped at 1.2.
    EXPECT_EQ(1.2f, PLAYER_SPEED_MAX);
}

TEST_F(PlayerTypes, OtherChangesLeaveEverythingAlone)
{
    TypeValues v;
    v.staminaIncMax = 48.5f;
    store(agent, 5, v);
    agent.setRecovery(0.4);

    agent.ProcessChangePlayerType(3, 5);   // a team-mate
    agent.ProcessChangePlayerType(2, -1);  // no type given
    agent.ProcessChangePlayerType(0, -1);  // neither
    EXPECT_EQ(0, agent.hetero());
    // The recovery left at 0.4 shows that none of these calls changed type.
    EXPECT_EQ(0.4, agent.recoveryEstimate());
    expectUnchanged();

    // The coach has no uniform number of its own.
    link.params.coach = true;
    // Even the agent's own number 2 is ignored once the parameters mark it as the coach.
    agent.ProcessChangePlayerType(2, 5);
    EXPECT_EQ(0, agent.hetero());
    expectUnchanged();
}

TEST_F(PlayerTypes, TheServersMessagesGoThroughTheParser)
{
    // Every player_type line of the trace parses, and type 5's stamina is the trace's value.
    for (const std::string& msg : traceMessages("player_left.txt", "(player_type "))
        EXPECT_EQ(1, agent.Parse(msg.c_str())) << msg;
    EXPECT_FLOAT_EQ(44.9956f, agent.type(5).staminaIncMax);

    // A player chooses nothing and sends nothing: once the registration and
    // its follow-ups are in (a busy machine may hold the server up), nothing
    // more comes.
    ASSERT_TRUE(
        link.server.waitFor([&] { return link.server.received().size() >= 3u; }, Millis(5000)));
    // The short pause gives any unwanted datagram time to arrive before the count is checked.
    std::this_thread::sleep_for(Millis(100));
    EXPECT_EQ(3u, link.server.received().size());

    // Uniform 3 is a team-mate, so nothing changes.
    agent.Parse("(change_player_type 3 2)");
    expectUnchanged();
    agent.Parse("(change_player_type 2 5)");
    EXPECT_EQ(5, agent.hetero());
    EXPECT_FLOAT_EQ(44.9956f, STAMINA_INC_MAX);
    EXPECT_FLOAT_EQ(0.66554f, KICKABLE_MARGIN);
}

// The exchange of the constants happens on the receiving thread while the
// dispatch thread reads them under the same mutex.
TEST_F(PlayerTypes, TheExchangeDoesNotRaceWithAReader)
{
    TypeValues a;
    TypeValues b;
    // The two stored types differ in dash power rate and decay. The reader must see one of them,
    // or the original pair saved by the fixture.
    b.dashPowerRate = 0.0055f;
    b.playerDecay = 0.5f;
    store(agent, 1, a);
    store(agent, 2, b);

    std::atomic<bool> done{false};
    std::atomic<bool> reading{false};
    std::thread reader([&] {
        while (!done) {
            // The main thread waits for this flag, so the changes start while the reader is
            // running.
            reading = true;
            agent.serverConstantsMutex().lock();
            float rate = DASH_POWER_RATE;
            float decay = PLAYER_DECAY;
            float speed = PLAYER_SPEED_MAX;
            agent.serverConstantsMutex().unlock();
            // Never a mixture of two types.
            EXPECT_TRUE((rate == a.dashPowerRate && decay == a.playerDecay) ||
                        (rate == b.dashPowerRate && decay == b.playerDecay) ||
                        (rate == dashPowerRate && decay == playerDecay));
            // Speed max must never be read as zero or below while an exchange is under way.
            EXPECT_GT(speed, 0.0f);
        }
    });
    while (!reading)
        std::this_thread::yield();
    // The 2000 changes alternate between types 1 and 2.
    for (int i = 0; i < 2000; i++)
        agent.ProcessChangePlayerType(2, 1 + i % 2);
    done = true;
    reader.join();
}

class CoachChoice : public ServerConstants {
protected:
    // The coach link answers init with ok.
    CoachChoice() : link("(init l ok)")
    {
        link.params.coach = true;
        // The agent is built after coach is set, so it starts as the coach; the destructor deletes
        // it.
        agent = new TypesAgent(&link.params);
    }
    ~CoachChoice() override { delete agent; }

    // Substitutions the server received, in order.
    std::vector<std::string> substitutions(size_t expected)
    {
        // Waits until two other datagrams plus the expected substitutions are in, or for up to 3
        // s. A timeout still returns whatever arrived, so the comparison shows any shortfall.
        link.server.waitFor([&] { return link.server.received().size() >= 2 + expected; },
                            Millis(3000));
        std::vector<std::string> texts;
        // Only change_player_type datagrams are kept, in arrival order.
        for (const ScriptedServer::Datagram& d : link.server.received())
            if (d.text.rfind("(change_player_type", 0) == 0)
                texts.push_back(d.text);
        return texts;
    }

    Link link;
    TypesAgent* agent;
};

TEST_F(CoachChoice, ReportsEachTypeOnOneLine)
{
    ::testing::internal::CaptureStdout();
    // Storing a type as coach prints one line of its values. The line includes a max decay of 0.5
    // that is not among the stored values.
    store(*agent, 0, TypeValues());
    EXPECT_EQ(
        "0 : player speed max = 1, stam inc = 45,  pl decay = 0.4, max decay = 0.5, "
        "moment = 5, dp rate = 0.006, size = 0.3, kick margin = 0.7, rand = 0.1, "
        "extra stam = 50, eff max = 1, eff min = 0.6\n",
        ::testing::internal::GetCapturedStdout());
}

// Types 1 and 3 are not eligible, 6 scores too little, 4 and 5 tie.
TEST_F(CoachChoice, PicksTheBestEligibleTypesAndSubstitutes)
{
    TypeValues base;  // stamina 45, inertia 5, margin 0.7, speed 1.0
    TypeValues heavy = base;
    heavy.inertiaMoment = 9.0f;  // never chosen, however good
    heavy.effortMax = 5;
    TypeValues tight = base;  // 36.5 only passes with a margin above 0.85
    tight.staminaIncMax = 36.5f;
    tight.kickableMargin = 0.85f;
    tight.effortMax = 0.3f;  // score 0.85 + 1 + 0.365 + 0.3 = 2.515
    TypeValues narrow = tight;
    narrow.kickableMargin = 0.8f;
    narrow.effortMax = 5;
    TypeValues good = base;
    good.effortMax = 0.65f;  // score 0.7 + 1 + 0.45 + 0.65 = 2.8
    TypeValues slow = base;
    slow.dashPowerRate = 0.001f;
    slow.kickableMargin = 0.1f;
    slow.effortMax = 0.9f;  // score about 1.62

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    store(*agent, 0, base);
    store(*agent, 1, heavy);
    store(*agent, 2, tight);
    store(*agent, 3, narrow);
    store(*agent, 4, good);
    store(*agent, 5, good);
    // Nothing is sent before type 6 arrives, because the choice waits for the sixth type.
    std::vector<std::string> none = substitutions(0);
    store(*agent, 6, slow);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(none.empty());
    // The hetero value spells the ranked types as digits: 4, 5, 2, then 0.
    EXPECT_EQ(4520, agent->hetero());
    EXPECT_NE(std::string::npos,
              out.find("4 : f1, player speed max = 1, stam inc = 45, kick marg 0.7\n"
                       "5 : s2, player speed max = 1, stam inc = 45, kick marg 0.7\n"
                       "2 : t3, player speed max = 1, stam inc = 36.5, kick marg 0.85\n"
                       "0 : l4, player speed max = 1, stam inc = 45, kick marg 0.7\n"))
        << out;
    // Types 4, 5 and 2 each go to three uniform numbers, 1 to 9 in rank order. The assignments are
    // printed on both streams, followed by the digits.
    const std::string assigned =
        " 1:  type 4\n 2:  type 4\n 3:  type 4\n"
        " 4:  type 5\n 5:  type 5\n 6:  type 5\n"
        " 7:  type 2\n 8:  type 2\n 9:  type 2\n4520\n";
    EXPECT_NE(std::string::npos, out.find(assigned)) << out;
    EXPECT_EQ(assigned, err);

    EXPECT_EQ(
        (std::vector<std::string>{
            "(change_player_type 1 4)", "(change_player_type 2 4)", "(change_player_type 3 4)",
            "(change_player_type 4 5)", "(change_player_type 5 5)", "(change_player_type 6 5)",
            "(change_player_type 7 2)", "(change_player_type 8 2)", "(change_player_type 9 2)"}),
        substitutions(9));
    // The coach's choice leaves its own constants alone.
    expectUnchanged();
}

TEST_F(CoachChoice, NoEligibleTypeSendsNothing)
{
    TypeValues weak;
    weak.staminaIncMax = 30;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // With stamina 30, none of the seven types is eligible, so only 0 is printed.
    for (int id = 0; id <= 6; id++)
        store(*agent, id, weak);
    std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, agent->hetero());
    EXPECT_EQ("0\n", err);
    // The pause lets any stray substitution arrive before the check.
    std::this_thread::sleep_for(Millis(100));
    EXPECT_TRUE(substitutions(0).empty());
}

// A sixth type the coach cannot use does not stop its choice among the others.
TEST_F(CoachChoice, AnUnusableSixthTypeStillEndsTheChoice)
{
    TypeValues good;
    good.effortMax = 0.65f;
    TypeValues broken;
    broken.playerDecay = 1.0f;
    broken.effortMax = 5;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    store(*agent, 0, TypeValues());
    store(*agent, 4, good);
    store(*agent, 6, broken);
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    // Only type 4 is chosen. The refused type 6 still triggers the choice and keeps id -1.
    EXPECT_EQ(4000, agent->hetero());
    EXPECT_EQ(-1, agent->type(6).id);
}

// The left coach of the trace match and the choice its seven types give.
TEST_F(CoachChoice, ChoosesFromTheServersTypes)
{
    // The trace announces 18 types, and the choice's expected outcome below is ranked from types 1
    // to 6.
    std::vector<std::string> types = traceMessages("coach_left.txt", "(player_type ");
    ASSERT_EQ(18u, types.size());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    for (const std::string& msg : types)
        EXPECT_EQ(1, agent->Parse(msg.c_str())) << msg;
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();

    // Scores: 1 3.244, 5 2.995, 2 2.985, 6 2.970, 3 2.963, 4 2.954.
    EXPECT_EQ(1526, agent->hetero());
    // The top three types take three uniform numbers each, and the fourth takes number 10.
    EXPECT_EQ((std::vector<std::string>{"(change_player_type 1 1)", "(change_player_type 2 1)",
                                        "(change_player_type 3 1)", "(change_player_type 4 5)",
                                        "(change_player_type 5 5)", "(change_player_type 6 5)",
                                        "(change_player_type 7 2)", "(change_player_type 8 2)",
                                        "(change_player_type 9 2)", "(change_player_type 10 6)"}),
              substitutions(10));
    // Choosing for the team leaves the coach's own constants untouched.
    expectUnchanged();
}

}  // namespace
