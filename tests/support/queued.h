#ifndef TESTS_SUPPORT_QUEUED_H
#define TESTS_SUPPORT_QUEUED_H

#include <ostream>
#include <string>
#include <vector>

#include "cmdqueue.h"

// A queued command with its tag, as a plan's tests compare them.
struct Queued {
    std::string text;
    int tag;  // -1: untagged

    bool operator==(const Queued& other) const { return text == other.text && tag == other.tag; }
};

void PrintTo(const Queued& q, std::ostream* os);

// The queue's commands, front first, with their tags, emptying it. A
// command's tag is the bit its removal clears, so the tags of one test's
// commands must differ.
std::vector<Queued> takeQueue(CommandQueue& queue);

#endif
