/*
 * Tests for BitMask, a fixed-size set of bits stored in 32-bit words. Bit k lives in word k/32 at
 * bit k%32, and the tail mask marks the unused high bits of the last word. The tests cover
 * construction, setting and clearing bits singly or from lists, turning all bits on or off, and
 * the & test for a shared bit across masks of different sizes. They also check that copies and
 * assignments are deep, and that any index outside 0 to size-1 fails an assertion.
 */
#include "bitmask.h"

#include <gtest/gtest.h>

namespace {

TEST(BitMaskTest, NewMaskHasWordsAndTailForItsSize)
{
    struct Case {
        int size;
        int words;
        unsigned tail;
    };
    // Word count is size rounded up to whole 32-bit words. The tail keeps bits from size%32 up to
    // 31 of the last word. For example, 40 gives 2 words with 40%32 = 8 used bits, so bits 8 to 31
    // form 0xFFFFFF00. Sizes 32 and 128 fill their last word, so their tail is 0.
    const Case cases[] = {
        {128, 4, 0u}, {40, 2, 0xFFFFFF00u},  // bits 8 to 31 of the second word
        {32, 1, 0u},  {33, 2, 0xFFFFFFFEu}, {1, 1, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        BitMask mask(c.size);
        EXPECT_EQ(c.words, mask.wordCount());
        EXPECT_EQ(c.tail, mask.tailMask());
        for (int k = 0; k < c.size; k++)
            EXPECT_FALSE(mask.getBit(k)) << k;
        for (int w = 0; w < mask.wordCount(); w++)
            EXPECT_EQ(0u, mask.word(w));
    }
}

TEST(BitMaskTest, BitKLivesInWordKDiv32AtBitKMod32)
{
    BitMask mask(128);
    mask.setBitOn(33);
    EXPECT_EQ(0u, mask.word(0));
    // Bit 33 is word 33/32 = 1, bit 33%32 = 1, which is the value 2.
    EXPECT_EQ(2u, mask.word(1));
    EXPECT_TRUE(mask.getBit(33));
    EXPECT_FALSE(mask.getBit(32));
    EXPECT_FALSE(mask.getBit(34));

    mask.setBitOn(0);
    mask.setBitOn(127);
    EXPECT_EQ(1u, mask.word(0));
    // Bit 127 is word 3, bit 31, the top bit of that word.
    EXPECT_EQ(0x80000000u, mask.word(3));

    mask.setBitOff(33);
    EXPECT_FALSE(mask.getBit(33));
    EXPECT_EQ(0u, mask.word(1));
    EXPECT_TRUE(mask.getBit(0));
    EXPECT_TRUE(mask.getBit(127));
}

TEST(BitMaskTest, SetAndClearLists)
{
    BitMask mask(128);
    // The duplicate 3 only sets an already set bit again.
    const int tags[] = {3, 44, 25, 3};
    mask.setBitsOn(tags, 4);
    for (int k = 0; k < 128; k++)
        EXPECT_EQ(k == 3 || k == 44 || k == 25, mask.getBit(k)) << k;

    const int some[] = {44, 3};
    mask.setBitsOff(some, 2);
    for (int k = 0; k < 128; k++)
        EXPECT_EQ(k == 25, mask.getBit(k)) << k;

    // A count of zero or below leaves the mask unchanged, so bit 3 stays clear and bit 25 stays
    // set.
    mask.setBitsOn(tags, 0);
    mask.setBitsOn(tags, -1);
    mask.setBitsOff(tags, 0);
    EXPECT_FALSE(mask.getBit(3));
    EXPECT_TRUE(mask.getBit(25));
}

TEST(BitMaskTest, AllOnAndAllOff)
{
    BitMask mask(40);
    mask.setAllBitsOn();
    for (int k = 0; k < 40; k++)
        EXPECT_TRUE(mask.getBit(k)) << k;
    // Only the full first word is checked here; the tail bits of word 1 must stay clear, as tested
    // further down.
    EXPECT_EQ(0xFFFFFFFFu, mask.word(0));

    mask.setAllBitsOff();
    for (int k = 0; k < 40; k++)
        EXPECT_FALSE(mask.getBit(k)) << k;
}

TEST(BitMaskTest, AndFindsACommonBit)
{
    BitMask a(128);
    BitMask b(128);
    a.setBitOn(5);
    b.setBitOn(6);
    EXPECT_FALSE(a & b);
    EXPECT_FALSE(b & a);

    b.setBitOn(5);
    EXPECT_TRUE(a & b);
    EXPECT_TRUE(b & a);
    // Neither mask is changed.
    EXPECT_TRUE(a.getBit(5));
    EXPECT_FALSE(a.getBit(6));
    EXPECT_TRUE(b.getBit(6));

    BitMask empty(128);
    EXPECT_FALSE(empty & empty);
}

TEST(BitMaskTest, AndOfDifferentSizesComparesTheWordsBothHave)
{
    BitMask small(40);
    BitMask large(128);
    large.setBitOn(100);
    small.setAllBitsOn();
    // All of the small mask's bits are on, but bit 100 is beyond its words.
    EXPECT_FALSE(small & large);
    EXPECT_FALSE(large & small);

    large.setBitOn(39);
    EXPECT_TRUE(small & large);
    EXPECT_TRUE(large & small);
}

TEST(BitMaskTest, AllOnKeepsBitsBeyondTheSizeClear)
{
    BitMask small(40);
    BitMask large(64);
    small.setAllBitsOn();
    // Bit 50 is word 1, bit 18, which falls inside the 40-bit mask's tail (bits 8 to 31).
    // setAllBitsOn must leave it clear, or & would report a common bit.
    large.setBitOn(50);  // in the small mask's second word, beyond its size
    EXPECT_FALSE(small & large);
}

TEST(BitMaskTest, CopiesAreIndependent)
{
    BitMask original(128);
    original.setBitOn(7);
    original.setBitOn(90);

    BitMask copy(original);
    EXPECT_EQ(original.wordCount(), copy.wordCount());
    EXPECT_EQ(original.tailMask(), copy.tailMask());
    EXPECT_TRUE(copy.getBit(7));
    EXPECT_TRUE(copy.getBit(90));
    copy.setBitOff(7);
    copy.setBitOn(8);
    EXPECT_TRUE(original.getBit(7));
    EXPECT_FALSE(original.getBit(8));

    BitMask assigned(40);
    assigned.setBitOn(1);
    // Assignment takes the source's size too: 4 words and tail 0 replace the 40-bit mask's 2 words
    // and 0xFFFFFF00.
    assigned = original;
    EXPECT_EQ(4, assigned.wordCount());
    EXPECT_EQ(0u, assigned.tailMask());
    EXPECT_FALSE(assigned.getBit(1));
    EXPECT_TRUE(assigned.getBit(90));
    assigned.setBitOff(90);
    EXPECT_TRUE(original.getBit(90));

    const BitMask& alias = assigned;
    // Self-assignment through a reference must keep the bits, not free them first.
    assigned = alias;
    EXPECT_TRUE(assigned.getBit(7));
    // Each mask frees its own words when it goes out of scope; a shared
    // array would be freed twice here (caught by the address sanitizer).
}

using BitMaskDeathTest = ::testing::Test;

TEST_F(BitMaskDeathTest, IndexOutsideTheMaskFailsTheAssertion)
{
    // The death message must name the source file and the range assertion, matched as a regular
    // expression.
    const char* message = "src/bitmask.cpp.*bit >= 0 && bit < _Size";
    BitMask mask(128);
    EXPECT_DEATH(mask.getBit(128), message);
    EXPECT_DEATH(mask.getBit(-1), message);
    EXPECT_DEATH(mask.setBitOn(128), message);
    EXPECT_DEATH(mask.setBitOff(-1), message);
    const int tags[] = {1, 200};
    // A list entry out of range fails the same assertion through setBitsOn.
    EXPECT_DEATH(mask.setBitsOn(tags, 2), message);

    BitMask odd(40);
    EXPECT_DEATH(odd.getBit(40), message);
    odd.setBitOn(39);  // the last bit is inside
    EXPECT_TRUE(odd.getBit(39));
}

}  // namespace
