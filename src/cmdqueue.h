#ifndef CMDQUEUE_H
#define CMDQUEUE_H

#include "bitmask.h"
#include "mythread.h"
#include "newstring.h"

// A doubly linked queue of command texts, each optionally tagged with the
// number of the action that queued it. The tag mask holds bit t while a
// command tagged t has been inserted and not yet removed; removing any command
// tagged t clears bit t, even when another command tagged t is still queued
// (the actions rely on exactly this).
//
// The queue is shared by the receiving thread, which replaces its content,
// and the dispatch loop, which takes its front. The operations below do not
// lock: every user holds `mutex` around its whole use of the queue. Only
// size() and tagQueued() take the mutex themselves.
class CommandQueue {
public:
    static constexpr int TAG_COUNT = 128;

    // The condition is kept and never used.
    explicit CommandQueue(Conditional* cond);
    ~CommandQueue();

    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Append a command; a tag of TAG_COUNT or more fails the mask's
    // assertion. Both answer true.
    bool insertAtBack(const String& command);
    bool insertAtBack(const String& command, unsigned tag);
    bool insertAtFront(const String& command);
    bool insertAtFront(const String& command, unsigned tag);

    // Move the front command's text into out; on an empty queue out is left
    // as it was (callers pass an empty text and tell an empty queue by it).
    void removeFromFront(String& out);
    // The same at the back; false on an empty queue.
    bool removeFromBack(String& out);
    // A copy of the front text; false on an empty queue.
    bool lookAtFront(String& out) const;

    // Delete every command and clear every tag bit.
    void removeAll();
    void purge();
    // Write "Removing <command>" for each command, then empty the queue.
    void filter();
    // Walks the queue; prints nothing.
    void printQueue() const;

    // Reads for a caller that holds the mutex.
    int count() const { return _count; }
    const BitMask& tagMask() const { return _mask; }

    // The same reads, taking the mutex (for a thread that does not hold it).
    int size();
    bool tagQueued(unsigned tag);

    MutexClass mutex;

private:
    struct node {
        String command;
        node* prev;
        node* next;
        unsigned tag;
        bool tagged;
    };

    void _linkBack(node* n);
    void _linkFront(node* n);
    void _release(node* n, String& out);

    BitMask _mask;
    Conditional* _cond;
    node* _first;
    node* _last;
    int _count;
};

#endif
