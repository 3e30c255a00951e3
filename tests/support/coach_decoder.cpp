/*
 * Reads back, for tests, the field state and defender lists that the online coach encodes in text.
 * coachBits turns each character into six bits, most significant first. The field readers then
 * take fixed-width fields from that bit vector, least significant bit first. decodeCoachFieldState
 * reads the ball and then 22 records of 34 bits each at fixed offsets, scaling the integers into
 * metres, degrees and velocities.
 */
#include "coach_decoder.h"

#include <cstring>

namespace {

const char* const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-";

// Bit first has weight 1, bit first + 1 weight 2 and so on, so bits 1,0,1 give 5; the caller keeps
// first + width within bits.
int unsignedField(const std::vector<int>& bits, int first, int width)
{
    int value = 0;
    for (int i = 0; i < width; ++i)
        value |= bits[first + i] << i;
    return value;
}

// A signed field takes width + 1 bits, so the ball direction at 10 with width 8 ends at bit 18 and
// record 0 starts at 19.
int signedField(const std::vector<int>& bits, int first, int width)
{
    int magnitude = unsignedField(bits, first + 1, width);
    return bits[first] ? -magnitude : magnitude;
}

}  // namespace

std::vector<int> coachBits(const std::string& text)
{
    std::vector<int> bits;
    for (char c : text) {
        // Asked for '\0', strchr finds the terminator, which would give index 64; the check makes
        // '\0' count as 0 like any character outside the alphabet.
        const char* at = c == '\0' ? nullptr : std::strchr(ALPHABET, c);
        int value = at == nullptr ? 0 : static_cast<int>(at - ALPHABET);
        for (int b = 5; b >= 0; --b)
            bits.push_back((value >> b) & 1);
    }
    return bits;
}

bool decodeCoachFieldState(const std::string& text, CoachFieldState& out)
{
    if (text.size() < static_cast<size_t>(CoachFieldState::LENGTH))
        return false;
    std::vector<int> bits = coachBits(text.substr(0, CoachFieldState::LENGTH));
    out.ballDist = unsignedField(bits, 0, 10) / 10.0;
    out.ballDir = signedField(bits, 10, 8);
    for (int r = 0; r < CoachFieldState::PLAYERS; ++r) {
        // Each record is 10 + 9 + 4 + 4 + 7 = 34 bits, so the last of the 22 ends at bit 766,
        // inside the 768 bits of 128 characters.
        const int at = 19 + 34 * r;
        CoachFieldState::Record& record = out.players[r];
        record.dist = unsignedField(bits, at, 10) / 10.0;
        record.dir = signedField(bits, at + 10, 8);
        record.vx = signedField(bits, at + 19, 3) / 10.0;
        record.vy = signedField(bits, at + 23, 3) / 10.0;
        // Body is in 3-degree steps: magnitude 30 gives 90 degrees.
        record.body = signedField(bits, at + 27, 6) * 3.0;
    }
    return true;
}

std::vector<int> decodeDefenderList(const std::string& text)
{
    std::vector<int> numbers;
    if (text.empty() || text[0] != '?')
        return numbers;
    for (size_t i = 1; i < text.size() && text[i] != '?'; ++i)
        numbers.push_back(text[i] - 'A');
    return numbers;
}
