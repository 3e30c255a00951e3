/*
 * Fixed-size set of bits stored in 32-bit words, with single-bit and list-based set, clear and
 * test, and bulk on and off. Operator & answers whether two masks share any set bit. _Tail records
 * the unused high bits of the last word, so setAllBitsOn can keep them clear and & never reports
 * bits past the size. Copy construction and assignment give each mask its own word array, which
 * the destructor frees.
 */
#include "bitmask.h"

#include <cassert>

// Entry i holds bit i alone, used to select a bit within its word.
const unsigned BitMask::_SubMasks[32] = {
    1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,  1u << 7,
    1u << 8,  1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15,
    1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 20, 1u << 21, 1u << 22, 1u << 23,
    1u << 24, 1u << 25, 1u << 26, 1u << 27, 1u << 28, 1u << 29, 1u << 30, 1u << 31,
};

// A negative size becomes 0, and the word count is rounded up: 33 bits need 2 words and 0 bits
// need none. The () zero-initialises the words.
BitMask::BitMask(int size)
    : _Size(size < 0 ? 0 : size),
      _Words(_Size / 32 + (_Size % 32 != 0 ? 1 : 0)),
      _Mask(new unsigned[_Words]()),
      _Tail(0)
{
    _createTail();
}

BitMask::BitMask(const BitMask& other)
    : _Size(other._Size),
      _Words(other._Words),
      _Mask(new unsigned[other._Words]),
      _Tail(other._Tail)
{
    for (int i = 0; i < _Words; i++)
        _Mask[i] = other._Mask[i];
}

BitMask& BitMask::operator=(const BitMask& other)
{
    if (this == &other)
        return *this;
    // The new array is filled before the old one is freed, so a failing allocation leaves this
    // mask unchanged.
    unsigned* words = new unsigned[other._Words];
    for (int i = 0; i < other._Words; i++)
        words[i] = other._Mask[i];
    delete[] _Mask;
    _Mask = words;
    _Size = other._Size;
    _Words = other._Words;
    _Tail = other._Tail;
    return *this;
}

BitMask::~BitMask()
{
    delete[] _Mask;
    _Mask = nullptr;
}

void BitMask::_createTail()
{
    // Example: size 40 uses 8 bits of the last word, so _Tail holds bits 8 to 31. A size that is a
    // multiple of 32 gives an empty tail.
    int used = _Size % 32;
    _Tail = 0;
    if (used != 0) {
        for (int i = used; i < 32; i++)
            _Tail |= _SubMasks[i];
    }
}

void BitMask::setBitOn(int bit)
{
    // The range is checked only by assert. The word is bit / 32 and the position within it bit %
    // 32.
    assert(bit >= 0 && bit < _Size);
    _Mask[bit / 32] |= _SubMasks[bit % 32];
}

void BitMask::setBitOff(int bit)
{
    assert(bit >= 0 && bit < _Size);
    _Mask[bit / 32] &= ~_SubMasks[bit % 32];
}

bool BitMask::getBit(int bit) const
{
    assert(bit >= 0 && bit < _Size);
    return (_Mask[bit / 32] & _SubMasks[bit % 32]) != 0;
}

void BitMask::setBitsOn(const int* bits, int count)
{
    for (int i = 0; i < count; i++)
        setBitOn(bits[i]);
}

void BitMask::setBitsOff(const int* bits, int count)
{
    for (int i = 0; i < count; i++)
        setBitOff(bits[i]);
}

void BitMask::setAllBitsOn()
{
    for (int i = 0; i < _Words; i++)
        _Mask[i] = ~0u;
    // Bits beyond the size stay clear, so that & with a larger mask never
    // finds a common bit that this mask does not have.
    if (_Words > 0)
        _Mask[_Words - 1] &= ~_Tail;
}

void BitMask::setAllBitsOff()
{
    for (int i = 0; i < _Words; i++)
        _Mask[i] = 0;
}

bool BitMask::operator&(const BitMask& other) const
{
    // Only the words both masks have are compared, so bits beyond the shorter mask never count as
    // common.
    int words = _Words < other._Words ? _Words : other._Words;
    for (int i = 0; i < words; i++) {
        if ((_Mask[i] & other._Mask[i]) != 0)
            return true;
    }
    return false;
}

unsigned BitMask::word(int index) const
{
    // Raw access to one storage word; the index is checked only by assert.
    assert(index >= 0 && index < _Words);
    return _Mask[index];
}
