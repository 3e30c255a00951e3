// How far the intercept turns before it runs: it turns again while more than
// 5 degrees are left of the way to the intercept point, and each turn it
// queues shortens the sprint that follows by a cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_fixture.h"
#include "hystaction.h"
#include "wm_fixture.h"

namespace {

class InterceptTurns : public ActionTest {
protected:
    InterceptTurns()
    {
        // At 0.4 a turn of 180 gives 60 degrees; at the decayed 0.16 a turn
        // gives 1 / 1.8 of what is asked.
        body().speedAmount = 0.4f;
        wm.elapsed = 1;
        wm.interceptable = true;
        wm.interceptTurns = 1;
        wm.interceptCycles = 5;
        wm.interceptViewWidth = 1;
        wm.interceptNeckDir = 0;
    }

    // The turns of the plan that Intercept queued for the point at heading,
    // and the number of its dashes.
    std::vector<std::string> turnsToward(double heading, std::size_t& dashes)
    {
        wm.interceptVector = Vector(20, heading);
        EXPECT_EQ(ACT_INTERCEPT, agent.Intercept());
        std::vector<std::string> turns;
        dashes = 0;
        for (const Queued& q : queue()) {
            if (q.text.rfind("(turn ", 0) == 0)
                turns.push_back(q.text);
            else if (q.text.rfind("(dash ", 0) == 0)
                dashes++;
        }
        return turns;
    }
};

// 64 degrees: the first turn leaves 4, within the 5 that need no turn; 66
// leaves 6, turned at the decayed speed (10.8 sent). The second turn costs a
// cycle of the sprint.
TEST_F(InterceptTurns, TurnsAgainOnlyForMoreThanFiveDegreesLeft)
{
    std::size_t oneTurnDashes = 0;
    std::size_t twoTurnDashes = 0;
    EXPECT_EQ((std::vector<std::string>{"(turn 180.0000)"}), turnsToward(64, oneTurnDashes));
    EXPECT_EQ((std::vector<std::string>{"(turn 180.0000)", "(turn 10.8000)"}),
              turnsToward(66, twoTurnDashes));
    EXPECT_EQ(oneTurnDashes, twoTurnDashes + 1);
    // Within 5 degrees from the start: no turn at all.
    std::size_t dashes = 0;
    EXPECT_TRUE(turnsToward(4.9, dashes).empty());
    EXPECT_EQ(oneTurnDashes + 1, dashes);
}

}  // namespace
