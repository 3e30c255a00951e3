/*
 * Checks the thread, mutex, scoped-lock and condition wrappers and the mutex-init check through
 * what they visibly do. A ThreadClass runs threadLoop on a new thread when startThread is called,
 * and waitForThread joins that thread. The tests therefore start a thread before waiting for it,
 * and they also expect a wait to return when there is nothing to join. The lock tests share a
 * struct between the test thread and a second pthread, so a lost update or a missed wakeup shows
 * up in the final values. The fatal init check runs in a child process.
 */
#include "mythread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pthread.h>

namespace {

// The base loop returns 0 straight away, so the started thread ends by itself and the first wait
// cannot hang. The second wait comes after the join has already happened and must still return.
TEST(ThreadClassTest, DefaultLoopEndsAtOnceWithZero)
{
    ThreadClass thread("Plain", 1, 2, nullptr);
    // The loop is called directly on the test thread here, with the object as its own argument,
    // before any thread exists.
    EXPECT_EQ(0, thread.threadLoop(&thread));
    ASSERT_TRUE(thread.startThread());
    thread.waitForThread();  // returns because the loop ended
    thread.waitForThread();  // joining again does nothing
}

TEST(ThreadClassTest, WaitingForAThreadNeverStartedReturns)
{
    // waitForThread must return even though no thread was ever created.
    ThreadClass thread("Idle", 0, 0, nullptr);
    thread.waitForThread();
}

// Records where and with what argument its loop ran.
class RecordingThread : public ThreadClass {
public:
    RecordingThread() : ThreadClass("Recording", 50000, 50000, nullptr) {}

    // Runs on the spawned thread. It records its argument and the thread it ran on, then counts
    // 1000 turns.
    int threadLoop(ThreadClass* self) override
    {
        argument = self;
        ranOn = pthread_self();
        for (int i = 0; i < 1000; i++)
            turns++;
        return 7;
    }

    ThreadClass* argument = nullptr;
    pthread_t ranOn{};
    int turns = 0;
};

// The test reads the fields only after waitForThread, so the loop's writes are complete.
// pthread_equal returning false proves the loop did not run on the test thread.
TEST(ThreadClassTest, DerivedLoopRunsOnItsOwnThreadWithItselfAsArgument)
{
    RecordingThread thread;
    ASSERT_TRUE(thread.startThread());
    thread.waitForThread();
    EXPECT_EQ(1000, thread.turns);
    EXPECT_EQ(&thread, thread.argument);
    EXPECT_FALSE(pthread_equal(pthread_self(), thread.ranOn));
}

TEST(ThreadClassTest, BaseTurnOperationsAnswerTrue)
{
    ThreadClass thread("Plain", 0, 0, nullptr);
    EXPECT_TRUE(thread.stoppingCondition());
    EXPECT_TRUE(thread.doEachTurn());
    EXPECT_TRUE(thread.doBetweenTurns());
}

// The ThreadClass is destroyed at the end of the inner scope, before the test uses the condition
// variable again.
TEST(ThreadClassTest, CallersConditionVariableStaysTheCallers)
{
    pthread_cond_t cond;
    {
        ThreadClass thread("Borrowing", 0, 0, &cond);
        ASSERT_TRUE(thread.startThread());
        thread.waitForThread();
    }
    // Still ours and still usable after the thread object is gone.
    EXPECT_EQ(0, pthread_cond_signal(&cond));
    EXPECT_EQ(0, pthread_cond_destroy(&cond));
}

// Each of the two threads adds 20000 under the lock. The total is 40000 only if no increment is
// lost; two unguarded increments that read the same value would leave the count short.
TEST(MutexClassTest, LockAndUnlockSerialiseTwoThreads)
{
    struct Shared {
        MutexClass lock;
        long count = 0;
    } shared;

    auto work = [](void* arg) -> void* {
        Shared* s = static_cast<Shared*>(arg);
        for (int i = 0; i < 20000; i++) {
            s->lock.lock();
            s->count++;
            s->lock.unlock();
        }
        return nullptr;
    };
    pthread_t other;
    ASSERT_EQ(0, pthread_create(&other, nullptr, work, &shared));
    // The test thread runs the same loop at the same time as the second thread.
    work(&shared);
    pthread_join(other, nullptr);
    EXPECT_EQ(40000, shared.count);
}

// trylock answers EBUSY while a ScopedLock is alive and 0 once its scope has ended. Each
// successful trylock is undone so the mutex is left unlocked. The same holds for the mutex inside
// a Conditional.
TEST(ScopedLockTest, HoldsTheMutexForItsScope)
{
    MutexClass owned;
    {
        ScopedLock lock(owned);
        EXPECT_EQ(EBUSY, pthread_mutex_trylock(&owned.mutex));
    }
    ASSERT_EQ(0, pthread_mutex_trylock(&owned.mutex));
    pthread_mutex_unlock(&owned.mutex);

    Conditional condition;
    {
        ScopedLock lock(condition.mutex);
        EXPECT_EQ(EBUSY, pthread_mutex_trylock(&condition.mutex));
    }
    ASSERT_EQ(0, pthread_mutex_trylock(&condition.mutex));
    pthread_mutex_unlock(&condition.mutex);
}

// The waiter rechecks ready in a loop, so it ends correctly whether the signal comes before it
// waits or it wakes without a signal. Setting ready under the mutex means the signal cannot fall
// between the waiter's check and its wait.
TEST(ConditionalTest, SignalWakesTheWaiter)
{
    struct Shared {
        Conditional condition;
        bool ready = false;
        bool woken = false;
    } shared;

    auto waiter = [](void* arg) -> void* {
        Shared* s = static_cast<Shared*>(arg);
        pthread_mutex_lock(&s->condition.mutex);
        while (!s->ready)
            pthread_cond_wait(&s->condition.cond, &s->condition.mutex);
        s->woken = true;
        pthread_mutex_unlock(&s->condition.mutex);
        return nullptr;
    };
    pthread_t other;
    ASSERT_EQ(0, pthread_create(&other, nullptr, waiter, &shared));

    pthread_mutex_lock(&shared.condition.mutex);
    shared.ready = true;
    pthread_cond_signal(&shared.condition.cond);
    pthread_mutex_unlock(&shared.condition.mutex);

    pthread_join(other, nullptr);
    EXPECT_TRUE(shared.woken);
}

TEST(MutexInitDeathTest, FailedInitialisationEndsTheProcess)
{
    // The threadsafe style starts the child as a fresh run of the test binary, which suits a
    // program that creates threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A nonzero code must print the message and exit with status 1, while 0 must return normally.
    EXPECT_EXIT(checkMutexInit(EINVAL), ::testing::ExitedWithCode(1),
                "Failed to initialize mutex\\.");
    checkMutexInit(0);  // success goes on
}

}  // namespace
