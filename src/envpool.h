#ifndef ENVPOOL_H
#define ENVPOOL_H

#include <pthread.h>

#include "envobj.h"
#include "newstring.h"

// The perceived objects of one visual message with its time stamp. The store
// owns every object it holds and deletes them when it is purged or destroyed.
//
// For each kind the cursor is both the position of a walk (set it to 0, read
// the slot at the cursor, step with next...) and, while the store is being
// filled, the slot the next added object takes. Slots fill from 0 without
// gaps, so the first empty slot ends a kind.
//
// No operation takes the mutex; users lock it where they share the store.
class EnvObjPool {
public:
    static constexpr int MAX_PLAYERS = 22;
    static constexpr int MAX_LINES = 25;
    static constexpr int MAX_FLAGS = 60;
    static constexpr int MAX_GOALS = 2;

    EnvObjPool();
    ~EnvObjPool();

    // The store owns its objects: a copy would delete them twice.
    EnvObjPool(const EnvObjPool&) = delete;
    EnvObjPool& operator=(const EnvObjPool&) = delete;

    // Forget every object without deleting it.
    void initialize();
    // Delete every object, then initialize.
    void purge();

    // The adders take the object over. A kind whose slots are full refuses
    // the object: it is deleted and the answer is 0; otherwise 1.
    // A second ball replaces (deletes) the first and is reported.
    int addBall(Ball* ball);
    int addPlayer(Player* player);
    int addLine(Line* line);
    int addFlag(Flag* flag);
    int addGoal(Goal* goal);

    // Advance the kind's cursor and answer the slot there; null past the last
    // held object, and the cursor stops one past the last slot so that a
    // walk over a full kind ends too.
    Player* nextPlayer();
    Line* nextLine();
    Flag* nextFlag();
    Goal* nextGoal();

    // The slot at index; null when empty or outside the slots.
    Player* getPlayer(int index) const;
    Flag* getFlag(int index) const;

    // The held line with the greatest distance (the earlier slot on a tie);
    // null when no line is held.
    Line* FarthestLine() const;

    // Debugging comparisons with another store; they write the differences
    // to standard output and answer 1 when none was found, else 0.
    int compare(const EnvObjPool& other) const;
    int completeCompare(const EnvObjPool& other) const;

    pthread_mutex_t mutex;
    int timeStamp;
    int total;      // objects added
    int ballCount;  // balls added, replaced ones included
    Ball* ball;

    int playerCount;
    int playerCursor;
    Player* players[MAX_PLAYERS];

    int lineCount;
    int lineCursor;
    Line* lines[MAX_LINES];

    int flagCount;
    int flagCursor;
    Flag* flags[MAX_FLAGS];

    int goalCount;
    int goalCursor;
    Goal* goals[MAX_GOALS];
};

// Walks the players of a store in slot order; each call answers the next
// matching player, or null at the first empty slot or after the last slot.
class PlayerIterator {
public:
    explicit PlayerIterator(EnvObjPool* pool);
    virtual ~PlayerIterator();

    virtual Player* operator()();
    void reset();

protected:
    // The next player from the index on, advancing the index past it.
    Player* nextAny();

    EnvObjPool* _pool;
    int _index;
};

// The players whose team name equals the given one exactly.
class AllyPlayerIterator : public PlayerIterator {
public:
    AllyPlayerIterator(EnvObjPool* pool, const String& team);

    Player* operator()() override;

protected:
    String _team;
};

// The players whose team name differs from the given one; a player whose
// team was not reported counts as an opponent.
class OpponentPlayerIterator : public AllyPlayerIterator {
public:
    OpponentPlayerIterator(EnvObjPool* pool, const String& team);

    Player* operator()() override;
};

#endif
