/*
 * Keeps command texts in a doubly linked list of heap nodes, with a bit mask of queued tags. Each
 * insertion links a new node at one end; each single removal unlinks a node and passes it to
 * _release, which copies its text out, clears its tag bit and deletes it. removeAll frees every
 * node at once and clears the whole mask.
 */
#include "cmdqueue.h"

#include <cstdio>

CommandQueue::CommandQueue(Conditional* cond)
    : mutex(), _mask(TAG_COUNT), _cond(cond), _first(nullptr), _last(nullptr), _count(0)
{
}

CommandQueue::~CommandQueue()
{
    purge();
}

void CommandQueue::_linkBack(node* n)
{
    n->prev = _last;
    n->next = nullptr;
    // With no last node the list was empty, so the new node also becomes the first.
    if (_last != nullptr)
        _last->next = n;
    else
        _first = n;
    _last = n;
    _count++;
}

void CommandQueue::_linkFront(node* n)
{
    n->prev = nullptr;
    n->next = _first;
    if (_first != nullptr)
        _first->prev = n;
    else
        _last = n;
    _first = n;
    _count++;
}

bool CommandQueue::insertAtBack(const String& command)
{
    _linkBack(new node{command, nullptr, nullptr, 0, false});
    return true;
}

bool CommandQueue::insertAtBack(const String& command, unsigned tag)
{
    // The bit is set before any node is made, so a tag of TAG_COUNT or more stops at the assertion
    // without changing the list.
    _mask.setBitOn(static_cast<int>(tag));
    _linkBack(new node{command, nullptr, nullptr, tag, true});
    return true;
}

bool CommandQueue::insertAtFront(const String& command)
{
    _linkFront(new node{command, nullptr, nullptr, 0, false});
    return true;
}

bool CommandQueue::insertAtFront(const String& command, unsigned tag)
{
    _mask.setBitOn(static_cast<int>(tag));
    _linkFront(new node{command, nullptr, nullptr, tag, true});
    return true;
}

// The node is already unlinked.
void CommandQueue::_release(node* n, String& out)
{
    out = n->command;
    // Untagged nodes leave the mask alone; removing one tagged 5 clears bit 5 even while another
    // tagged 5 remains.
    if (n->tagged)
        _mask.setBitOff(static_cast<int>(n->tag));
    delete n;
    _count--;
}

void CommandQueue::removeFromFront(String& out)
{
    node* n = _first;
    if (n == nullptr)
        return;
    _first = n->next;
    if (_first != nullptr)
        _first->prev = nullptr;
    else
        _last = nullptr;
    _release(n, out);
}

bool CommandQueue::removeFromBack(String& out)
{
    node* n = _last;
    if (n == nullptr)
        return false;
    _last = n->prev;
    if (_last != nullptr)
        _last->next = nullptr;
    else
        _first = nullptr;
    _release(n, out);
    return true;
}

bool CommandQueue::lookAtFront(String& out) const
{
    if (_first == nullptr)
        return false;
    out = _first->command;
    return true;
}

void CommandQueue::removeAll()
{
    node* n = _first;
    while (n != nullptr) {
        // The next pointer is read before delete frees the node.
        node* next = n->next;
        delete n;
        n = next;
    }
    _first = nullptr;
    _last = nullptr;
    _count = 0;
    _mask.setAllBitsOff();
}

void CommandQueue::purge()
{
    removeAll();
}

void CommandQueue::filter()
{
    // The texts are printed while the nodes still exist; removeAll then frees them.
    for (node* n = _first; n != nullptr; n = n->next)
        std::printf("Removing %s\n", n->command.c_str());
    removeAll();
}

void CommandQueue::printQueue() const
{
    for (node* n = _first; n != nullptr; n = n->next) {
    }
}

int CommandQueue::size()
{
    // The lock covers only this read; count() reads the same value without locking.
    ScopedLock lock(mutex);
    return _count;
}

bool CommandQueue::tagQueued(unsigned tag)
{
    ScopedLock lock(mutex);
    return _mask.getBit(static_cast<int>(tag));
}
