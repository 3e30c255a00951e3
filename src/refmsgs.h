#ifndef REFMSGS_H
#define REFMSGS_H

// The play-mode words the referee announces. A PlayState is an index into
// RefereeMessages, or -1 when no word matches.
typedef int PlayState;

constexpr int NUM_REFEREE_MESSAGES = 33;
constexpr PlayState PLAY_ON = 17;

extern const char* const RefereeMessages[NUM_REFEREE_MESSAGES];

#endif
