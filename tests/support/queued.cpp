/*
 * Prints a queued command for failure messages, and drains a CommandQueue under its mutex, giving
 * each command the tag of the first mask bit its removal clears.
 */
#include "queued.h"

#include "bitmask.h"
#include "mythread.h"
#include "newstring.h"

void PrintTo(const Queued& q, std::ostream* os)
{
    *os << q.text << " #" << q.tag;
}

std::vector<Queued> takeQueue(CommandQueue& queue)
{
    ScopedLock lock(queue.mutex);
    std::vector<Queued> out;
    while (queue.count() > 0) {
        const BitMask before = queue.tagMask();
        String text;
        queue.removeFromFront(text);
        int tag = -1;
        for (int t = 0; t < CommandQueue::TAG_COUNT; t++) {
            if (before.getBit(t) && !queue.tagMask().getBit(t)) {
                tag = t;
                break;
            }
        }
        out.push_back({text.c_str(), tag});
    }
    return out;
}
