/*
 * Checks the store that owns the objects of one visual message: each kind has a fixed number of
 * slots (22 players, 25 lines, 60 flags, 2 goals), an add answers 1 when the object is kept and 0
 * when it is refused and freed, and every kind is read by setting its cursor and stepping with its
 * next call until it answers none. Purge frees and empties everything, the iterators filter the
 * players by team name, and compare and completeCompare report which parts of two stores differ.
 */
#include "envpool.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two stores holding the same pointers would each free them, so these asserts stop the build if
// copying or assigning ever becomes possible.
static_assert(!std::is_copy_constructible<EnvObjPool>::value,
              "a store owns its objects and must not be copied");
static_assert(!std::is_copy_assignable<EnvObjPool>::value,
              "a store owns its objects and must not be assigned");

// Made on the heap because the store takes ownership: it frees what it holds on purge and
// destruction, and frees what it refuses at once.
Player* makePlayer(const char* team, int unum)
{
    Player* p = new Player;
    p->team = team;
    p->unum = unum;
    return p;
}

Line* makeLine(char letter, float dist)
{
    Line* l = new Line;
    l->letter = letter;
    l->dist = dist;
    return l;
}

// Walks the players the way the working memory does: cursor to 0, read the
// slot, step with nextPlayer. Stops after limit steps so that a walk that
// never ends fails instead of hanging.
std::vector<int> walkPlayers(EnvObjPool& pool, int limit = 100)
{
    std::vector<int> unums;
    // The cursor must be reset first: getPlayer(0) only reads slot 0, while nextPlayer steps on
    // from wherever the cursor stands.
    pool.playerCursor = 0;
    for (Player* p = pool.getPlayer(0); p != nullptr && limit-- > 0; p = pool.nextPlayer())
        unums.push_back(p->unum);
    return unums;
}

TEST(EnvObjPool, StartsEmpty)
{
    EnvObjPool pool;
    EXPECT_EQ(pool.timeStamp, 0);
    EXPECT_EQ(pool.total, 0);
    EXPECT_EQ(pool.ball, nullptr);
    EXPECT_EQ(pool.playerCount, 0);
    EXPECT_EQ(pool.getPlayer(0), nullptr);
    EXPECT_EQ(pool.FarthestLine(), nullptr);
    EXPECT_EQ(pool.nextFlag(), nullptr);
}

TEST(EnvObjPool, WalkVisitsEveryPlayerOnceThenAnswersNone)
{
    EnvObjPool pool;
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(pool.addPlayer(makePlayer("Beta", i)), 1);
    EXPECT_EQ(pool.playerCount, 5);
    EXPECT_EQ(pool.total, 5);
    EXPECT_EQ(walkPlayers(pool), (std::vector<int>{1, 2, 3, 4, 5}));
    // Once the walk has ended, a further step keeps answering none.
    EXPECT_EQ(pool.nextPlayer(), nullptr);
}

// With every slot taken the walk used to stay on the last slot for ever.
TEST(EnvObjPool, WalkOverAFullStoreEnds)
{
    EnvObjPool pool;
    for (int i = 0; i < EnvObjPool::MAX_PLAYERS; ++i)
        pool.addPlayer(makePlayer("Beta", i));
    std::vector<int> unums = walkPlayers(pool);
    // All 22 slots are visited, the last holding unum 21.
    ASSERT_EQ(unums.size(), 22u);
    EXPECT_EQ(unums.back(), 21);
    EXPECT_EQ(pool.nextPlayer(), nullptr);

    for (int i = 0; i < EnvObjPool::MAX_FLAGS; ++i)
        pool.addFlag(new Flag);
    pool.flagCursor = 0;
    // The count starts at 1 for slot 0, which nextFlag steps past; 59 further flags plus that one
    // make 60, and the bound of 100 ends a walk that never stops.
    int flags = 1;
    while (pool.nextFlag() != nullptr && flags < 100)
        ++flags;
    EXPECT_EQ(flags, 60);

    pool.addGoal(new Goal);
    pool.addGoal(new Goal);
    pool.goalCursor = 0;
    // From cursor 0 the first step reaches the second goal; after that the walk answers none, and
    // keeps doing so.
    EXPECT_NE(pool.nextGoal(), nullptr);
    EXPECT_EQ(pool.nextGoal(), nullptr);
    EXPECT_EQ(pool.nextGoal(), nullptr);
}

// Objects beyond a kind's slots are refused and freed (ASan would report an
// overrun or a leak).
TEST(EnvObjPool, FullKindRefusesAndDeletes)
{
    EnvObjPool pool;
    int stored = 0;
    for (int i = 0; i < 30; ++i)
        stored += pool.addPlayer(makePlayer("Beta", i));
    for (int i = 0; i < 30; ++i)
        stored += pool.addLine(new Line);
    for (int i = 0; i < 70; ++i)
        stored += pool.addFlag(new Flag);
    for (int i = 0; i < 4; ++i)
        stored += pool.addGoal(new Goal);
    // 22 + 25 + 60 + 2 = 109 kept; the other 24 players, lines and flags were refused and freed.
    EXPECT_EQ(stored, 22 + 25 + 60 + 2);
    EXPECT_EQ(pool.total, stored);
    EXPECT_EQ(pool.playerCount, 22);
    EXPECT_EQ(pool.lineCount, 25);
    EXPECT_EQ(pool.flagCount, 60);
    EXPECT_EQ(pool.goalCount, 2);
    EXPECT_EQ(pool.getPlayer(21)->unum, 21);  // the first 22 are kept
    EXPECT_EQ(pool.getPlayer(22), nullptr);
    EXPECT_EQ(pool.getPlayer(-1), nullptr);
    EXPECT_EQ(pool.getFlag(60), nullptr);
}

TEST(EnvObjPool, SecondBallReplacesTheFirst)
{
    EnvObjPool pool;
    Ball* first = new Ball;
    first->dist = 1;
    Ball* second = new Ball;
    second->dist = 2;
    pool.addBall(first);
    testing::internal::CaptureStderr();
    pool.addBall(second);
    // The second ball is reported on standard error and replaces the first; ballCount counts both,
    // while total, which counts only the other kinds, stays 0.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Multiple balls seen\n\n");
    EXPECT_EQ(pool.ball, second);
    EXPECT_EQ(pool.ballCount, 2);
    EXPECT_EQ(pool.total, 0);
}

TEST(EnvObjPool, PurgeFreesEverythingAndEmpties)
{
    EnvObjPool pool;
    pool.timeStamp = 9;
    pool.addBall(new Ball);
    pool.addPlayer(makePlayer("Alpha", 2));
    pool.addLine(new Line);
    pool.addFlag(new Flag);
    pool.addGoal(new Goal);
    pool.purge();
    // Purge also resets the time stamp and every cursor, not only the slots.
    EXPECT_EQ(pool.timeStamp, 0);
    EXPECT_EQ(pool.total, 0);
    EXPECT_EQ(pool.ballCount, 0);
    EXPECT_EQ(pool.ball, nullptr);
    EXPECT_EQ(pool.playerCount + pool.lineCount + pool.flagCount + pool.goalCount, 0);
    EXPECT_EQ(pool.playerCursor + pool.lineCursor + pool.flagCursor + pool.goalCursor, 0);
    EXPECT_EQ(pool.getPlayer(0), nullptr);

    // The store is filled again from empty; the destructor frees the rest.
    pool.addPlayer(makePlayer("Alpha", 3));
    EXPECT_EQ(walkPlayers(pool), std::vector<int>{3});
}

// A walk moves the cursor back; an object added afterwards must not
// overwrite (and leak) one already held.
TEST(EnvObjPool, AddAfterAWalkKeepsEveryObject)
{
    EnvObjPool pool;
    pool.addPlayer(makePlayer("Beta", 1));
    pool.addPlayer(makePlayer("Beta", 2));
    walkPlayers(pool);
    pool.playerCursor = 0;
    pool.addPlayer(makePlayer("Beta", 3));
    EXPECT_EQ(walkPlayers(pool), (std::vector<int>{1, 2, 3}));
}

TEST(EnvObjPool, FarthestLineFirstAddedWinsATie)
{
    EnvObjPool pool;
    pool.addLine(makeLine('l', 10));
    pool.addLine(makeLine('t', 30));
    pool.addLine(makeLine('b', 30));
    pool.addLine(makeLine('r', 20));
    ASSERT_NE(pool.FarthestLine(), nullptr);
    // 't' and 'b' both lie 30 away; the one added first is answered.
    EXPECT_EQ(pool.FarthestLine()->letter, 't');
}

TEST(PlayerIterators, SelectByTeam)
{
    EnvObjPool pool;
    pool.addPlayer(makePlayer("Alpha", 1));
    pool.addPlayer(makePlayer("Beta", 2));
    pool.addPlayer(makePlayer("", 3));
    pool.addPlayer(makePlayer("Alpha", 4));
    pool.addPlayer(makePlayer("Alphas", 5));

    // Calls the iterator until it answers none, keeping each player's unum in order.
    auto collect = [](PlayerIterator& it) {
        std::vector<int> unums;
        while (Player* p = it())
            unums.push_back(p->unum);
        return unums;
    };
    PlayerIterator all(&pool);
    AllyPlayerIterator allies(&pool, String("Alpha"));
    OpponentPlayerIterator opponents(&pool, String("Alpha"));
    EXPECT_EQ(collect(all), (std::vector<int>{1, 2, 3, 4, 5}));
    // The team must match exactly: "Alphas" and an empty team are not allies, so both count as
    // opponents.
    EXPECT_EQ(collect(allies), (std::vector<int>{1, 4}));
    EXPECT_EQ(collect(opponents), (std::vector<int>{2, 3, 5}));
    // After reset the same iterator starts again from the first slot.
    EXPECT_EQ(opponents(), nullptr);  // stays at the end
    opponents.reset();
    EXPECT_EQ(opponents()->unum, 2);
}

TEST(PlayerIterators, OpponentsAmongTeamMatesOnlyAnswerNoneAtOnce)
{
    EnvObjPool pool;
    pool.addPlayer(makePlayer("Alpha", 1));
    pool.addPlayer(makePlayer("Alpha", 2));
    OpponentPlayerIterator opponents(&pool, String("Alpha"));
    EXPECT_EQ(opponents(), nullptr);
}

TEST(PlayerIterators, EndAfterTheLastSlotOfAFullStore)
{
    EnvObjPool pool;
    for (int i = 0; i < EnvObjPool::MAX_PLAYERS; ++i)
        pool.addPlayer(makePlayer("Beta", i));
    OpponentPlayerIterator opponents(&pool, String("Alpha"));
    int n = 0;
    while (opponents() != nullptr && n < 100)
        ++n;
    // All 22 players belong to another team, and the walk stops after the last slot instead of
    // repeating it.
    EXPECT_EQ(n, 22);
}

TEST(EnvObjPool, CompareReportsDifferences)
{
    EnvObjPool a;
    EnvObjPool b;
    a.addPlayer(makePlayer("Alpha", 1));
    b.addPlayer(makePlayer("Alpha", 1));
    testing::internal::CaptureStdout();
    // Equal stores: compare answers 1 and prints nothing.
    EXPECT_EQ(a.compare(b), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    b.timeStamp = 4;
    b.getPlayer(0)->unum = 2;
    testing::internal::CaptureStdout();
    // completeCompare answers 0 and prints one line for each part that differs; here only the time
    // stamp and the players do, so no ball or flag line appears.
    EXPECT_EQ(a.completeCompare(b), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("TIME STAMPS DO NOT MATCH"), std::string::npos);
    EXPECT_NE(out.find("PLAYERS DIFFER"), std::string::npos);
    EXPECT_EQ(out.find("BALLS DIFFER"), std::string::npos);
    EXPECT_EQ(out.find("FLAGS DIFFER"), std::string::npos);
}

}  // namespace
