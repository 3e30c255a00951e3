#ifndef TESTS_SUPPORT_COACH_DECODER_H
#define TESTS_SUPPORT_COACH_DECODER_H

#include <string>
#include <vector>

// The online coach's field state read back the way the players read it:
// 128 characters of the 64-character alphabet, six bits each (the first bit
// of a character its most significant), a character outside the alphabet
// counting as 0; fields least significant bit first, a signed field a sign
// bit (1 negative) before its magnitude.
struct CoachFieldState {
    struct Record {
        double dist;  // metres from the field centre
        double dir;   // degrees, seen from the field centre
        double vx;
        double vy;
        double body;  // degrees
    };

    static constexpr int LENGTH = 128;
    static constexpr int PLAYERS = 22;

    double ballDist = 0;
    double ballDir = 0;
    // Own uniform numbers 1 to 11 in records 0 to 10, opponents 1 to 11 in
    // records 11 to 21.
    Record players[PLAYERS] = {};
};

// False, and nothing read, for a text shorter than a field state.
bool decodeCoachFieldState(const std::string& text, CoachFieldState& out);

// The raw bits of a text, six per character, for checks of single fields.
std::vector<int> coachBits(const std::string& text);

// The shirt numbers of a defender list ("?" letters "?", 'A' + number), up to
// the closing '?' or the end of the text; empty when the text does not start
// with '?'.
std::vector<int> decodeDefenderList(const std::string& text);

#endif
