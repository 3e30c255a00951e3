/*
 * Keeps the objects of one visual message in fixed slot arrays per kind, plus a single ball, and
 * offers adding, walking, lookup and debugging comparison. Adders go through addTo, which keeps a
 * kind's count, its cursor and the shared total in step, and the next walkers move that same
 * cursor through stepTo. purge deletes every object and then calls initialize to null every slot
 * and zero every counter, which the walkers, FarthestLine and the player iterators need since they
 * stop at the first null slot. The player iterators keep their own index and leave the store's
 * cursors alone.
 */
#include "envpool.h"

#include <iostream>

#include "mythread.h"
#include "stringutils.h"

EnvObjPool::EnvObjPool()
{
    // The mutex exists from construction to destruction; the destructor purges first and destroys
    // it last.
    checkMutexInit(pthread_mutex_init(&mutex, nullptr));
    initialize();
}

EnvObjPool::~EnvObjPool()
{
    purge();
    pthread_mutex_destroy(&mutex);
}

void EnvObjPool::initialize()
{
    timeStamp = 0;
    total = 0;
    ballCount = 0;
    ball = nullptr;
    playerCount = 0;
    playerCursor = 0;
    lineCount = 0;
    lineCursor = 0;
    flagCount = 0;
    flagCursor = 0;
    goalCount = 0;
    goalCursor = 0;
    for (Player*& p : players)
        p = nullptr;
    for (Line*& l : lines)
        l = nullptr;
    for (Flag*& f : flags)
        f = nullptr;
    for (Goal*& g : goals)
        g = nullptr;
}

void EnvObjPool::purge()
{
    delete ball;
    for (Player* p : players)
        delete p;
    for (Line* l : lines)
        delete l;
    for (Flag* f : flags)
        delete f;
    for (Goal* g : goals)
        delete g;
    initialize();
}

int EnvObjPool::addBall(Ball* newBall)
{
    // Balls have no slot: a second one deletes the first, ballCount still counts both, and total
    // is left unchanged for balls.
    if (ball != nullptr) {
        delete ball;
        std::cerr << "Multiple balls seen" << std::endl << std::endl;
    }
    ball = newBall;
    ++ballCount;
    return 1;
}

namespace {

// Objects go into the first free slot, which is where the cursor stands
// while a store is being filled. A walk in between moves the cursor back;
// taking the slot after the held ones keeps such an add from overwriting
// (and leaking) an object. A full kind refuses the object.
template <typename T, int N>
int addTo(T* (&slots)[N], int& count, int& cursor, int& total, T* obj)
{
    // Example: with two goals held, a third is deleted here and 0 returned, leaving count, cursor
    // and total as they were.
    if (count >= N) {
        delete obj;
        return 0;
    }
    slots[count] = obj;
    ++count;
    ++total;
    cursor = count;
    return 1;
}

// The cursor may stand one past the last slot, where every walk ends.
template <typename T, int N>
T* stepTo(T* (&slots)[N], int& cursor)
{
    // Example: with every player slot full, cursor 21 steps to 22 and answers null, and later
    // calls stay at 22 instead of reading past the array.
    if (cursor < N)
        ++cursor;
    return cursor < N ? slots[cursor] : nullptr;
}

}  // namespace

int EnvObjPool::addPlayer(Player* player)
{
    return addTo(players, playerCount, playerCursor, total, player);
}

int EnvObjPool::addLine(Line* line)
{
    return addTo(lines, lineCount, lineCursor, total, line);
}

int EnvObjPool::addFlag(Flag* flag)
{
    return addTo(flags, flagCount, flagCursor, total, flag);
}

int EnvObjPool::addGoal(Goal* goal)
{
    return addTo(goals, goalCount, goalCursor, total, goal);
}

Player* EnvObjPool::nextPlayer()
{
    return stepTo(players, playerCursor);
}

Line* EnvObjPool::nextLine()
{
    return stepTo(lines, lineCursor);
}

Flag* EnvObjPool::nextFlag()
{
    return stepTo(flags, flagCursor);
}

Goal* EnvObjPool::nextGoal()
{
    return stepTo(goals, goalCursor);
}

Player* EnvObjPool::getPlayer(int index) const
{
    return index >= 0 && index < MAX_PLAYERS ? players[index] : nullptr;
}

Flag* EnvObjPool::getFlag(int index) const
{
    return index >= 0 && index < MAX_FLAGS ? flags[index] : nullptr;
}

Line* EnvObjPool::FarthestLine() const
{
    Line* farthest = nullptr;
    for (Line* line : lines) {
        // Relies on slots filling without gaps; a line whose dist is still UNKNOWN (10000) beats
        // any reported distance.
        if (line == nullptr)
            break;
        if (farthest == nullptr || line->dist > farthest->dist)
            farthest = line;
    }
    return farthest;
}

namespace {

bool sameCommon(const EnvObj& a, const EnvObj& b)
{
    // Exact float equality: values that differ only by rounding count as different, and UNKNOWN
    // matches only UNKNOWN.
    return a.dist == b.dist && a.dir == b.dir && a.distChg == b.distChg && a.dirChg == b.dirChg &&
           a.bodyDir == b.bodyDir && a.headDir == b.headDir && a.pointDir == b.pointDir &&
           a.tackling == b.tackling && a.speed == b.speed && a.speedDir == b.speedDir;
}

bool samePlayer(const Player* a, const Player* b)
{
    // Two null slots are equal; a null and a held object are not.
    if (a == nullptr || b == nullptr)
        return a == b;
    return sameCommon(*a, *b) && a->team == b->team && a->unum == b->unum && a->goalie == b->goalie;
}

bool sameFlag(const Flag* a, const Flag* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return sameCommon(*a, *b) && a->kind == b->kind && a->letter1 == b->letter1 &&
           a->letter2 == b->letter2 && a->number == b->number;
}

template <typename T>
void dumpSlots(const char* title, T* const* mine, T* const* theirs, int n)
{
    std::cout << title << std::endl;
    for (int i = 0; i < n; ++i) {
        // Printing stops at the first index empty in both stores; a slot empty on one side only
        // leaves that column blank.
        if (mine[i] == nullptr && theirs[i] == nullptr)
            break;
        std::cout << i << '\t';
        if (mine[i] != nullptr)
            std::cout << *mine[i];
        std::cout << '\t';
        if (theirs[i] != nullptr)
            std::cout << *theirs[i];
        std::cout << std::endl;
    }
}

}  // namespace

int EnvObjPool::compare(const EnvObjPool& other) const
{
    int same = 1;
    // Each part is checked and reported even after an earlier one differs, so one call lists every
    // differing part; lines, goals and the ball's time are not compared.
    if (timeStamp != other.timeStamp) {
        std::cout << "TIME STAMPS DO NOT MATCH" << '\t' << timeStamp << '\t' << other.timeStamp
                  << std::endl;
        same = 0;
    }
    bool ballsSame = (ball == nullptr || other.ball == nullptr) ? ball == other.ball
                                                                : sameCommon(*ball, *other.ball);
    if (!ballsSame) {
        std::cout << "BALLS DIFFER" << '\t';
        if (ball != nullptr)
            std::cout << *ball;
        std::cout << '\t';
        if (other.ball != nullptr)
            std::cout << *other.ball;
        std::cout << std::endl;
        same = 0;
    }
    bool playersSame = playerCount == other.playerCount;
    // The loop stops at the first unequal slot, and does not run at all when the counts differ.
    for (int i = 0; playersSame && i < MAX_PLAYERS; ++i)
        playersSame = samePlayer(players[i], other.players[i]);
    if (!playersSame) {
        std::cout << "PLAYERS DIFFER" << '\t' << playerCount << '\t' << other.playerCount
                  << std::endl;
        same = 0;
    }
    bool flagsSame = flagCount == other.flagCount;
    for (int i = 0; flagsSame && i < MAX_FLAGS; ++i)
        flagsSame = sameFlag(flags[i], other.flags[i]);
    if (!flagsSame) {
        std::cout << "FLAGS DIFFER" << '\t' << flagCount << '\t' << other.flagCount << std::endl;
        same = 0;
    }
    return same;
}

int EnvObjPool::completeCompare(const EnvObjPool& other) const
{
    int same = compare(other);
    // The slot dump is added only when compare found a difference.
    if (!same) {
        dumpSlots("PLAYERS", players, other.players, MAX_PLAYERS);
        dumpSlots("FLAGS", flags, other.flags, MAX_FLAGS);
    }
    return same;
}

PlayerIterator::PlayerIterator(EnvObjPool* pool) : _pool(pool), _index(0) {}

PlayerIterator::~PlayerIterator() = default;

Player* PlayerIterator::nextAny()
{
    // The index advances only past a held player, so once an empty slot is reached every call
    // answers null until reset.
    if (_index >= EnvObjPool::MAX_PLAYERS)
        return nullptr;
    Player* player = _pool->players[_index];
    if (player != nullptr)
        ++_index;
    return player;
}

Player* PlayerIterator::operator()()
{
    return nextAny();
}

void PlayerIterator::reset()
{
    _index = 0;
}

AllyPlayerIterator::AllyPlayerIterator(EnvObjPool* pool, const String& team)
    : PlayerIterator(pool), _team(team)
{
}

Player* AllyPlayerIterator::operator()()
{
    Player* player;
    // Each skipped player still advances the index, so the next call resumes after it.
    while ((player = nextAny()) != nullptr && player->team != _team) {
    }
    return player;
}

OpponentPlayerIterator::OpponentPlayerIterator(EnvObjPool* pool, const String& team)
    : AllyPlayerIterator(pool, team)
{
}

Player* OpponentPlayerIterator::operator()()
{
    Player* player;
    // Same name test as the ally walk, inverted, on the stored team name.
    while ((player = nextAny()) != nullptr && player->team == _team) {
    }
    return player;
}
