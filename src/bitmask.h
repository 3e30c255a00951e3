#ifndef BITMASK_H
#define BITMASK_H

// A fixed-size set of bits numbered from 0, kept in 32-bit words. Bit k is
// bit k % 32 of word k / 32; the lowest-numbered bit is the least significant.
// An index outside the set is a programming error and fails an assertion.
class BitMask {
public:
    explicit BitMask(int size);
    BitMask(const BitMask& other);
    BitMask& operator=(const BitMask& other);
    ~BitMask();

    void setBitOn(int bit);
    void setBitOff(int bit);
    bool getBit(int bit) const;

    // Apply setBitOn / setBitOff to each of the first count entries of bits.
    void setBitsOn(const int* bits, int count);
    void setBitsOff(const int* bits, int count);

    void setAllBitsOn();
    void setAllBitsOff();

    // True when the two masks share a set bit in a word both of them have.
    bool operator&(const BitMask& other) const;

    // Read-only view of the storage.
    int size() const { return _Size; }
    int wordCount() const { return _Words; }
    unsigned word(int index) const;
    unsigned tailMask() const { return _Tail; }

private:
    void _createTail();

    int _Size;
    int _Words;
    unsigned* _Mask;
    unsigned _Tail;  // bits of the last word that lie beyond _Size

    static const unsigned _SubMasks[32];
};

#endif
