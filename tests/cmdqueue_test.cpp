/*
 * Tests for CommandQueue, a double-ended queue of command Strings that is built with a
 * Conditional. A command inserted with a tag sets that tag's bit in tagMask, and removing it
 * clears the bit even while another command with the same tag still waits. removeAll, purge and
 * filter empty the queue and all its bits, and filter also prints each command it drops. Tags
 * beyond the 128-bit mask fail an assertion. size() and tagQueued() take the queue's mutex
 * themselves, while writers lock it around their changes.
 */
#include "cmdqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class CommandQueueTest : public ::testing::Test {
protected:
    // cond is declared before queue, so it is built first and the pointer the queue gets is
    // already valid.
    CommandQueueTest() : queue(&cond) {}

    // Every command from the front, emptying the queue.
    std::vector<std::string> drainFront()
    {
        std::vector<std::string> texts;
        while (queue.count() > 0) {
            String out;
            queue.removeFromFront(out);
            texts.push_back(out.c_str());
        }
        return texts;
    }

    Conditional cond;
    CommandQueue queue;
};

TEST_F(CommandQueueTest, KeepsOrderAtBothEnds)
{
    queue.insertAtBack("(dash 50.00)");
    // Tags play no part in order; 7 only sets a bit.
    queue.insertAtBack("(turn 10.00)", 7);
    queue.insertAtFront("(move -10.00 0.00)");
    queue.insertAtFront("(kick 20.00 0.00)", 3);
    EXPECT_EQ(4, queue.count());

    String front;
    ASSERT_TRUE(queue.lookAtFront(front));
    EXPECT_STREQ("(kick 20.00 0.00)", front.c_str());
    EXPECT_EQ(4, queue.count());  // looking removes nothing

    String back;
    ASSERT_TRUE(queue.removeFromBack(back));
    EXPECT_STREQ("(turn 10.00)", back.c_str());

    // What is left is the front insertions in reverse order, followed by the back insertion.
    EXPECT_EQ((std::vector<std::string>{"(kick 20.00 0.00)", "(move -10.00 0.00)", "(dash 50.00)"}),
              drainFront());
}

TEST_F(CommandQueueTest, EmptyQueueLeavesTheArgumentAsItWas)
{
    // The argument is preset so the test can tell that an empty queue writes nothing into it.
    String out("unchanged");
    queue.removeFromFront(out);
    EXPECT_STREQ("unchanged", out.c_str());
    EXPECT_FALSE(queue.removeFromBack(out));
    EXPECT_FALSE(queue.lookAtFront(out));
    EXPECT_STREQ("unchanged", out.c_str());
    EXPECT_EQ(0, queue.count());

    // A queue emptied from either end is usable again from the other.
    queue.insertAtBack("(dash 1.00)");
    queue.removeFromFront(out);
    queue.insertAtFront("(dash 2.00)");
    EXPECT_TRUE(queue.removeFromBack(out));
    EXPECT_STREQ("(dash 2.00)", out.c_str());
    queue.insertAtBack("(dash 3.00)");
    EXPECT_EQ(std::vector<std::string>{"(dash 3.00)"}, drainFront());
}

// One step of tag bookkeeping and the bits it must leave.
struct TagStep {
    // Each step is one call on the queue, with tag used only by the two inserting operations.
    enum Op { BACK, FRONT, BACK_UNTAGGED, POP_FRONT, POP_BACK, REMOVE_ALL } op;
    unsigned tag;
    std::vector<unsigned> setAfter;    // bits that must be set afterwards
    std::vector<unsigned> clearAfter;  // bits that must be clear afterwards
};

struct TagCase {
    const char* name;
    std::vector<TagStep> steps;
};

void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.name;
}

class TagBookkeeping : public CommandQueueTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TagBookkeeping, BitsFollowInsertionsAndRemovals)
{
    // The step index tags each failure message.
    int step = 0;
    for (const TagStep& s : GetParam().steps) {
        String out;
        switch (s.op) {
            case TagStep::BACK:
                queue.insertAtBack("(dash 10.00)", s.tag);
                break;
            case TagStep::FRONT:
                queue.insertAtFront("(turn 5.00)", s.tag);
                break;
            case TagStep::BACK_UNTAGGED:
                queue.insertAtBack("(dash 20.00)");
                break;
            case TagStep::POP_FRONT:
                queue.removeFromFront(out);
                break;
            case TagStep::POP_BACK:
                queue.removeFromBack(out);
                break;
            case TagStep::REMOVE_ALL:
                queue.removeAll();
                break;
        }
        for (unsigned bit : s.setAfter)
            EXPECT_TRUE(queue.tagMask().getBit(bit)) << "bit " << bit << " after step " << step;
        for (unsigned bit : s.clearAfter)
            EXPECT_FALSE(queue.tagMask().getBit(bit)) << "bit " << bit << " after step " << step;
        step++;
    }
}

INSTANTIATE_TEST_SUITE_P(CommandQueue, TagBookkeeping,
                         ::testing::Values(
                             // A removal clears its tag even while another command with it waits.
                             TagCase{"SameTagTwiceThenFrontRemoved",
                                     {{TagStep::BACK, 20, {20}, {}},
                                      {TagStep::BACK, 20, {20}, {}},
                                      {TagStep::POP_FRONT, 0, {}, {20}}}},
                             TagCase{"RemovalFromTheBackClearsItsTagOnly",
                                     {{TagStep::BACK, 3, {3}, {}},
                                      {TagStep::BACK, 25, {3, 25}, {}},
                                      {TagStep::POP_BACK, 0, {3}, {25}}}},
                             TagCase{"UntaggedCommandsTouchNoBit",
                                     {{TagStep::BACK_UNTAGGED, 0, {}, {0}},
                                      {TagStep::BACK, 0, {0}, {}},
                                      {TagStep::BACK_UNTAGGED, 0, {0}, {}},
                                      {TagStep::POP_FRONT, 0, {0}, {}},
                                      {TagStep::POP_FRONT, 0, {}, {0}}}},
                             TagCase{"RemovingAnUntaggedFrontKeepsTheBits",
                                     {{TagStep::BACK_UNTAGGED, 0, {}, {}},
                                      {TagStep::BACK, 41, {41}, {}},
                                      {TagStep::POP_FRONT, 0, {41}, {}}}},
                             TagCase{"RemoveAllClearsEveryBit",
                                     {{TagStep::BACK, 1, {1}, {}},
                                      {TagStep::FRONT, 44, {1, 44}, {}},
                                      {TagStep::BACK, 127, {1, 44, 127}, {}},
                                      {TagStep::REMOVE_ALL, 0, {}, {1, 44, 127}}}},
                             TagCase{"FrontInsertionSetsItsBit",
                                     {{TagStep::FRONT, 24, {24}, {}},
                                      {TagStep::BACK, 25, {24, 25}, {}},
                                      {TagStep::POP_FRONT, 0, {25}, {24}}}}),
                         [](const ::testing::TestParamInfo<TagCase>& info) {
                             // The case name becomes the test name.
                             return std::string(info.param.name);
                         });

TEST_F(CommandQueueTest, RemoveAllAndPurgeEmptyTheQueue)
{
    queue.insertAtBack("(dash 10.00)", 5);
    queue.insertAtBack("(dash 20.00)");
    queue.removeAll();
    EXPECT_EQ(0, queue.count());
    String out;
    EXPECT_FALSE(queue.lookAtFront(out));

    queue.insertAtBack("(dash 30.00)", 6);
    // purge empties the queue and also clears the tag bit of what it removed.
    queue.purge();
    EXPECT_EQ(0, queue.count());
    EXPECT_FALSE(queue.tagMask().getBit(6));
}

TEST_F(CommandQueueTest, FilterReportsEachCommandAndEmptiesTheQueue)
{
    queue.insertAtBack("(dash 10.00)", 9);
    queue.insertAtBack("(turn 30.00)");
    ::testing::internal::CaptureStdout();
    // filter writes "Removing " and the command text on its own line for each entry, front first.
    queue.filter();
    EXPECT_EQ("Removing (dash 10.00)\nRemoving (turn 30.00)\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, queue.count());
    EXPECT_FALSE(queue.tagMask().getBit(9));
}

TEST(CommandQueueDeathTest, TagBeyondTheMaskFailsAnAssertion)
{
    // The threadsafe style runs the death statement in a freshly started child copy of the test
    // binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Conditional cond;
    CommandQueue queue(&cond);
    // Tags 128 and 200 lie beyond the mask's bits 0 to 127, and the failure message mentions
    // bitmask.
    EXPECT_DEATH(queue.insertAtBack("(dash 10.00)", 128), "bitmask");
    EXPECT_DEATH(queue.insertAtFront("(dash 10.00)", 200), "bitmask");
}

// size() and tagQueued() take the mutex themselves, so a thread that does not
// hold it may read while another changes the queue under the mutex.
TEST_F(CommandQueueTest, LockingReadsRaceWithNoChange)
{
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; i++) {
            // Two separate critical sections: in between, a reader may see 2 commands, and after
            // the pop, 1.
            queue.mutex.lock();
            queue.removeAll();
            queue.insertAtBack("(turn 10.00)");
            queue.insertAtBack("(dash 80.00)", 20);
            queue.mutex.unlock();
            queue.mutex.lock();
            String out;
            queue.removeFromFront(out);
            queue.mutex.unlock();
        }
        done = true;
    });
    int reads = 0;
    // The loop runs until the writer has finished and at least one read has happened.
    while (!done || reads == 0) {
        int n = queue.size();
        bool tagged = queue.tagQueued(20);
        EXPECT_GE(n, 0);
        // Holding the mutex in size() keeps each read between 0 and 2; an unlocked read could see
        // a half-finished change.
        EXPECT_LE(n, 2);
        (void)tagged;
        reads++;
    }
    writer.join();
    // Each iteration pops the untagged turn, so the dash tagged 20 is what remains at the end.
    EXPECT_EQ(1, queue.size());
    EXPECT_TRUE(queue.tagQueued(20));
    EXPECT_GT(reads, 0);
}

}  // namespace
