#ifndef MYTHREAD_H
#define MYTHREAD_H

#include <cstddef>
#include <pthread.h>

#include "newstring.h"

// Ends the process with "Failed to initialize mutex." on standard error and
// exit status 1 when result (the answer of a mutex initialisation) is not 0.
void checkMutexInit(int result);

// Base of the agent's threads. A derived class overrides threadLoop, which
// runs on the new thread once startThread has succeeded. The object must
// outlive its thread.
class ThreadClass {
public:
    // The two numbers and the pointer are kept for the derived classes.
    ThreadClass(String name, int a, int b, int* p);
    ThreadClass(String name, int a, int b, std::nullptr_t);
    // Uses (and initialises) the caller's condition variable, which stays the
    // caller's to destroy.
    ThreadClass(String name, int a, int b, pthread_cond_t* cond);
    virtual ~ThreadClass();

    // Starts the thread; true when it was created.
    virtual bool startThread();
    virtual bool stoppingCondition();
    virtual bool doEachTurn();
    virtual bool doBetweenTurns();
    // The thread's body; its answer becomes the thread's exit value.
    virtual int threadLoop(ThreadClass* self);

    // Joins the thread; does nothing when it was never started or was
    // already joined.
    void waitForThread();

    ThreadClass(const ThreadClass&) = delete;
    ThreadClass& operator=(const ThreadClass&) = delete;

protected:
    int* _ptr;
    pthread_t _thread;
    String _name;
    int _a;
    int _b;
    pthread_mutex_t _mutex;
    pthread_cond_t* _cond;

private:
    static void* thread_helper(void* arg);

    bool _ownsCond;
    bool _joinable;
};

// A POSIX mutex that the process cannot run without.
class MutexClass {
public:
    MutexClass();
    ~MutexClass();

    void lock();
    void unlock();

    pthread_mutex_t mutex;

    MutexClass(const MutexClass&) = delete;
    MutexClass& operator=(const MutexClass&) = delete;
};

// Holds a mutex locked for the lifetime of the object.
class ScopedLock {
public:
    explicit ScopedLock(MutexClass& mutex);
    explicit ScopedLock(pthread_mutex_t& mutex);
    ~ScopedLock();

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    pthread_mutex_t* _mutex;
};

// A mutex with its condition variable. Users lock the mutex around waiting
// on and signalling the condition.
class Conditional {
public:
    Conditional();
    ~Conditional();

    pthread_mutex_t mutex;
    pthread_cond_t cond;

    Conditional(const Conditional&) = delete;
    Conditional& operator=(const Conditional&) = delete;
};

class Timeval {
public:
    Timeval() = default;
    Timeval(const Timeval& other) = default;
    Timeval& operator=(const Timeval& other);

    long seconds = 0;
    long microseconds = 0;
};

#endif
