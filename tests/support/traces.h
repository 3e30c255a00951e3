#ifndef TESTS_SUPPORT_TRACES_H
#define TESTS_SUPPORT_TRACES_H

#include <string>
#include <vector>

// One datagram of a recorded exchange with the simulation server.
struct TraceLine {
    long ms;           // milliseconds since the client started
    char direction;    // 'R' received from the server, 'S' sent to it
    std::string text;  // the payload, without the NUL
};

// The lines of tests/data/traces/<name> (e.g. "player_left.txt"). A payload
// ending in the two characters "\n" gets its newline byte back. A file that
// cannot be read answers no lines and fails the calling test.
std::vector<TraceLine> loadTrace(const std::string& name);

// The six recorded files.
const std::vector<std::string>& traceNames();

// The first word after the payload's opening bracket ("see", "hear", ...);
// empty when the payload does not start that way.
std::string firstWord(const std::string& text);

#endif
