#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "domobjpool.h"
#include "utils.h"
#include "recording_parser.h"
#include "traces.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

// Recorded matches of one field player replayed through the agent's parser
// into the world model, with the commands the player sent. Between visual
// messages the model only dead-reckons, so where it believes the agent and
// the ball to be when the next visual message arrives shows whether it
// follows the field.

namespace {

bool unnamed(const Flag* f)
{
    return f->kind == ' ' && f->letter1 == ' ' && f->letter2 == ' ' && f->number == -1;
}

double inDeg(const eangle& a)
{
    eangle c = a;
    c.toDeg();
    return c.value;
}

// The position that the named flags of a visual message give (their mean),
// with the body direction given; unknown when no flag came with a distance.
evector flagPosition(const EnvObjPool& seen, const eangle& body, char side)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int i = 0; i < seen.flagCount; ++i) {
        const Flag* f = seen.flags[i];
        if (unnamed(f) || !(f->dist < 1000.0f) || !(std::fabs(f->dir) < 1000.0f))
            continue;
        const double a = (f->dir + inDeg(body)) * DEG2RAD;
        sx += f->get_x(side) - f->dist * std::cos(a);
        sy += f->get_y(side) - f->dist * std::sin(a);
        ++n;
    }
    return n > 0 ? evector(sx / n, sy / n) : evector();
}

// How far the model's belief lay from what a visual message showed.
struct Track {
    std::vector<double> errors;  // at every judged visual message
    // At those where the thing moved a metre or more since it was last
    // shown: the model's error and the distance moved (without dead
    // reckoning the error would be about that distance).
    std::vector<double> movingErrors;
    std::vector<double> moved;
    evector last;

    void judge(const evector& believed, const evector& shown, bool judged)
    {
        if (judged && believed.valid()) {
            errors.push_back((believed - shown).dist());
            if (last.valid() && (shown - last).dist() >= 1.0) {
                movingErrors.push_back(errors.back());
                moved.push_back((shown - last).dist());
            }
        }
        last = shown;
    }
};

struct Replay {
    Track self;
    Track ball;
    int sees = 0;
    int ballsSeen = 0;      // visual messages with the ball at a known distance
    int ballsFollowed = 0;  // ...after which the model's ball stood there
    int storeOverflows = 0;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 1e9;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double fractionBelow(const std::vector<double>& v, double bound)
{
    if (v.empty())
        return 0;
    return static_cast<double>(
               std::count_if(v.begin(), v.end(), [bound](double e) { return e < bound; })) /
           static_cast<double>(v.size());
}

class TraceReplay : public ::testing::Test {
protected:
    void TearDown() override { StatEdomObj::side = StatEdomObj::UNKNOWN_SIDE; }

    // Replays the trace of the player registered with unum on side; only
    // every `every`-th visual message reaches the model.
    Replay replay(const std::string& name, int unum, char side, const char* team, int every)
    {
        StatEdomObj::side = side == 'l' ? StatEdomObj::LEFT : StatEdomObj::RIGHT;
        EdomObjPool pool;
        pool.ownTeam = team;
        EnvObjPool seen, projection;
        RecordingParser parser(team);
        std::vector<RecordingParser::PlayerType> types;
        float neck = 0;
        // The server places the agent on a move and at changes of play mode;
        // until a visual message shows the placement (the first one after
        // the next body report) the dead reckoning is not judged.
        enum { STEADY, PLACED, SHOWN } placing = STEADY;
        int seeCount = 0;
        Replay r;

        for (const TraceLine& line : loadTrace(name)) {
            const std::string word = firstWord(line.text);
            if (line.direction == 'S') {
                // Only the queued body commands reach the model.
                if (word != "dash" && word != "turn" && word != "kick" && word != "move")
                    continue;
                ActionCmd cmd;
                cmd.Parse(String(line.text.c_str()));
                pool.action(cmd);
                if (word == "move")
                    placing = PLACED;
                continue;
            }
            if (word != "sense_body" && word != "see" && word != "hear" && word != "player_type" &&
                word != "change_player_type")
                continue;
            parser.clear();
            parser.neck = neck;
            parser.Parse(String(line.text.c_str()));

            if (word == "hear") {
                for (const auto& heard : parser.audio) {
                    if (heard.sender == SENDER_REFEREE && heard.msg != String("play_on"))
                        placing = PLACED;
                }
            } else if (word == "player_type") {
                types.insert(types.end(), parser.playerTypes.begin(), parser.playerTypes.end());
            } else if (word == "change_player_type") {
                for (const auto& change : parser.typeChanges) {
                    for (const auto& t : types) {
                        if (change.unum == unum && t.id == change.type)
                            _useType(t);
                    }
                }
            } else if (word == "sense_body") {
                if (parser.bodies.empty())
                    continue;
                const BodyInfo& body = *parser.bodies.back();
                neck = body.headAngle;
                if (placing == PLACED)
                    placing = SHOWN;
                pool.update(body);
                pool.reviseSelf(body);
            } else if (++seeCount % every == 0) {
                seen.purge();
                seen.timeStamp = parser.timeStamps.empty() ? 0 : parser.timeStamps.back();
                parser.moveInto(seen);
                _see(pool, seen, projection, side, placing == STEADY, r);
                if (placing == SHOWN)
                    placing = STEADY;
            }
        }
        return r;
    }

private:
    static void _useType(const RecordingParser::PlayerType& t)
    {
        PLAYER_DECAY = t.values[2];
        INERTIA_MOMENT = t.values[3];
        DASH_POWER_RATE = t.values[4];
        KICKABLE_MARGIN = t.values[6];
        KICKABLE_AREA = static_cast<float>(t.values[6] + 0.085 + 0.3);
    }

    void _see(EdomObjPool& pool, EnvObjPool& seen, EnvObjPool& projection, char side, bool judged,
              Replay& r)
    {
        ++r.sees;
        const evector reckonedSelf = pool.selfPos;
        const evector reckonedBall = pool.balls.empty() ? evector() : pool.balls[0].absPos;

        pool.triangulate(seen);
        pool.reviseBalls(seen);
        pool.revise(seen);
        pool.project(projection);
        if (projection.playerCount > EnvObjPool::MAX_PLAYERS)
            ++r.storeOverflows;

        const evector placed = flagPosition(seen, pool.selfBody, side);
        if (!placed.valid())
            return;
        r.self.judge(reckonedSelf, placed, judged);

        const Ball* ball = seen.ball;
        if (ball == nullptr || !(ball->dist < 1000.0f))
            return;
        ++r.ballsSeen;
        const evector sighted =
            placed + evector(static_cast<double>(ball->dist),
                             eangle(static_cast<double>(ball->dir)) + pool.selfBody);
        if (!pool.balls.empty() && (pool.balls[0].absPos - sighted).dist() < 2.0)
            ++r.ballsFollowed;
        // Far off, the noise of the sighting and of the flags outgrows the
        // ball's run.
        r.ball.judge(reckonedBall, sighted, judged && ball->dist < 20.0f);
    }
};

struct Case {
    const char* trace;
    char side;
    const char* team;
    int every;      // visual messages given to the model: every n-th
    double within;  // metres: the own position at every judged message
};

class TraceCases : public TraceReplay, public ::testing::WithParamInterface<Case> {};

TEST_P(TraceCases, ModelFollowsTheAgentAndTheBall)
{
    const Case& c = GetParam();
    TypeConstants constants;  // restored after each replay
    const Replay r = replay(c.trace, 2, c.side, c.team, c.every);

    // The own position stays close wherever the flags show it, and where the
    // agent ran, dead reckoning took most of the run into account.
    ASSERT_GT(r.self.errors.size(), 40u);
    EXPECT_EQ(fractionBelow(r.self.errors, c.within), 1.0);
    EXPECT_LT(median(r.self.errors), 0.5);
    ASSERT_GE(r.self.movingErrors.size(), 10u);
    EXPECT_LT(median(r.self.movingErrors), 0.4 * median(r.self.moved));

    // The ball model stands where the ball is seen, and its prediction from
    // its last sighting is near where it is seen next (kicks and collisions
    // with players make it less sure than the own run).
    ASSERT_GT(r.ballsSeen, 30);
    EXPECT_EQ(r.ballsFollowed, r.ballsSeen);
    EXPECT_GT(fractionBelow(r.ball.errors, 3.0), 0.9);
    ASSERT_GE(r.ball.movingErrors.size(), 10u);
    EXPECT_LT(median(r.ball.movingErrors), 0.5 * median(r.ball.moved));

    EXPECT_EQ(r.storeOverflows, 0);
}

INSTANTIATE_TEST_SUITE_P(Recorded, TraceCases,
                         ::testing::Values(Case{"player_left.txt", 'l', "Alpha", 1, 3.0},
                                           Case{"player_left.txt", 'l', "Alpha", 3, 5.0},
                                           Case{"player_right.txt", 'r', "Beta", 1, 3.0}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.trace;
                             name = name.substr(0, name.find('.'));
                             return name + "_every" + std::to_string(info.param.every);
                         });

}  // namespace
