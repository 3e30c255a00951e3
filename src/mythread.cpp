/*
 * Wraps POSIX threads and locks. ThreadClass starts a pthread whose entry point calls the virtual
 * threadLoop and passes its int back as the thread's exit value, and waitForThread joins it once.
 * MutexClass, ScopedLock and Conditional pair each mutex or condition variable's init with its
 * destroy, and MutexClass ends the process when its init fails. Timeval copies its two time
 * fields.
 */
#include "mythread.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

void checkMutexInit(int result)
{
    if (result != 0) {
        std::fputs("Failed to initialize mutex.\n", stderr);
        std::exit(1);
    }
}

// Allocates its own condition variable; _ownsCond makes the destructor destroy and free it.
ThreadClass::ThreadClass(String name, int a, int b, int* p)
    : _ptr(p),
      _thread(),
      _name(name),
      _a(a),
      _b(b),
      _mutex(),
      _cond(new pthread_cond_t),
      _ownsCond(true),
      _joinable(false)
{
    pthread_mutex_init(&_mutex, nullptr);
    pthread_cond_init(_cond, nullptr);
}

ThreadClass::ThreadClass(String name, int a, int b, std::nullptr_t)
    : ThreadClass(name, a, b, static_cast<int*>(nullptr))
{
}

// Borrows the caller's condition variable, so _ownsCond is false and the destructor leaves it
// alone.
ThreadClass::ThreadClass(String name, int a, int b, pthread_cond_t* cond)
    : _ptr(nullptr),
      _thread(),
      _name(name),
      _a(a),
      _b(b),
      _mutex(),
      _cond(cond),
      _ownsCond(false),
      _joinable(false)
{
    pthread_mutex_init(&_mutex, nullptr);
    pthread_cond_init(_cond, nullptr);
}

ThreadClass::~ThreadClass()
{
    if (_ownsCond) {
        pthread_cond_destroy(_cond);
        delete _cond;
    }
    _cond = nullptr;
    pthread_mutex_destroy(&_mutex);
}

// A static entry point, because pthread_create needs a plain function. The int result travels back
// through intptr_t inside the void pointer.
void* ThreadClass::thread_helper(void* arg)
{
    ThreadClass* self = static_cast<ThreadClass*>(arg);
    int result = self->threadLoop(self);
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

bool ThreadClass::startThread()
{
    if (pthread_create(&_thread, nullptr, thread_helper, this) != 0)
        return false;
    // Set only on success, so waitForThread does nothing after a failed create.
    _joinable = true;
    return true;
}

bool ThreadClass::stoppingCondition()
{
    return true;
}

bool ThreadClass::doEachTurn()
{
    return true;
}

bool ThreadClass::doBetweenTurns()
{
    return true;
}

int ThreadClass::threadLoop(ThreadClass*)
{
    return 0;
}

void ThreadClass::waitForThread()
{
    if (!_joinable)
        return;
    // Clearing the flag prevents a second join on the same handle.
    pthread_join(_thread, nullptr);
    _joinable = false;
}

MutexClass::MutexClass()
{
    checkMutexInit(pthread_mutex_init(&mutex, nullptr));
}

MutexClass::~MutexClass()
{
    pthread_mutex_destroy(&mutex);
}

void MutexClass::lock()
{
    // Assertions are compiled out under NDEBUG, so in such builds a failed lock goes unnoticed;
    // the cast keeps result from being flagged as unused there.
    int result = pthread_mutex_lock(&mutex);
    assert(result == 0);
    (void)result;
}

void MutexClass::unlock()
{
    int result = pthread_mutex_unlock(&mutex);
    assert(result == 0);
    (void)result;
}

// Locks on construction and unlocks in the destructor, so the mutex must outlive the lock.
ScopedLock::ScopedLock(MutexClass& mutex) : _mutex(&mutex.mutex)
{
    pthread_mutex_lock(_mutex);
}

ScopedLock::ScopedLock(pthread_mutex_t& mutex) : _mutex(&mutex)
{
    pthread_mutex_lock(_mutex);
}

ScopedLock::~ScopedLock()
{
    pthread_mutex_unlock(_mutex);
}

Conditional::Conditional()
{
    pthread_mutex_init(&mutex, nullptr);
    pthread_cond_init(&cond, nullptr);
}

Conditional::~Conditional()
{
    pthread_mutex_destroy(&mutex);
    pthread_cond_destroy(&cond);
}

Timeval& Timeval::operator=(const Timeval& other)
{
    // Self-assignment is skipped; copying the fields over themselves would be harmless anyway.
    if (this != &other) {
        seconds = other.seconds;
        microseconds = other.microseconds;
    }
    return *this;
}
