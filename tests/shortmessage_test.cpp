// The ten-character frame of the messages between team-mates, its two kinds
// built here (stamina report, coordination message) and the longer frames
// the coach's field state uses.
#include "hystereticagent.h"
#include "param_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each six-bit character value v is written as codingTable[v]: the 26 upper-case letters take 0 to
// 25, so 'A' is 0, 'B' is 1 and 'g' is 26 + 6 = 32, the values the frame tests below expect.
TEST(CodingTable, IsTheSixtyFourCharacterAlphabet)
{
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-", codingTable);
}

// Character i carries bits 6i to 6i+5, the first of them most significant.
TEST(ShortMessageFrame, BitsMapOntoCharactersMostSignificantFirst)
{
    // Each case sets one bit of an empty frame. Bit 0 is worth 32 in character 0, so it shows as
    // 'g', while bit 5 is worth 1 and shows as 'B'. Bit 59 is the last of the 60 bits that ten
    // characters carry.
    struct Case {
        int bit;
        const char* text;
    };
    const Case cases[] = {
        {0, "gAAAAAAAAA"},  // 32
        {5, "BAAAAAAAAA"},  // 1
        {6, "AgAAAAAAAA"},
        {59, "AAAAAAAAAB"},
    };
    for (const Case& c : cases) {
        ShortMessage m;
        m.setBit(c.bit, true);
        EXPECT_STREQ(c.text, m.text().c_str()) << c.bit;
    }
    // A frame with no bit set prints as ten 'A's, the character for 0.
    EXPECT_STREQ("AAAAAAAAAA", ShortMessage().text().c_str());
}

TEST(ShortMessageFrame, FieldsAreWrittenLeastSignificantBitFirst)
{
    ShortMessage m;
    // An unsigned field puts value bit k at frame bit first + k. Writing 1 sets b0, worth 32 in
    // character 0, hence 'g'.
    m.setUnsigned(0, 6, 1);  // value bit 0 at b0, the most significant bit of character 0
    EXPECT_STREQ("gAAAAAAAAA", m.text().c_str());
    // Writing the same field again replaces it whole. 32 sets only b5 and clears the b0 left by
    // the previous write, so the text shows 'B' and no longer 'g'.
    m.setUnsigned(0, 6, 32);  // value bit 5 at b5
    EXPECT_STREQ("BAAAAAAAAA", m.text().c_str());

    ShortMessage s;
    // A signed field of width w takes w + 1 bits: the sign at first, then a magnitude of w bits
    // from first + 1, least significant first.
    s.setSigned(6, 5, -1);  // sign at b6, magnitude 1 at b7
    EXPECT_TRUE(s.bit(6));
    EXPECT_TRUE(s.bit(7));
    EXPECT_EQ(-1, s.getSigned(6, 5));
    // Zero clears the sign bit, so no negative zero is left in the frame.
    s.setSigned(6, 5, 0);
    EXPECT_FALSE(s.bit(6));
    EXPECT_EQ(0, s.getSigned(6, 5));
}

// One field case gives the value written at bits [first, first + width) and the value expected
// back after the text round trip.
struct FieldCase {
    const char* name;
    int first;
    int width;
    long written;
    long read;
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnsignedFields : public ::testing::TestWithParam<FieldCase> {};

// The field is encoded to text and decoded into a fresh frame, so the round trip covers both
// text() and read(), not only the bit storage.
TEST_P(UnsignedFields, RoundTripAndSaturate)
{
    const FieldCase& c = GetParam();
    ShortMessage m;
    m.setUnsigned(c.first, c.width, c.written);
    ShortMessage back;
    ASSERT_TRUE(back.read(m.text()));
    EXPECT_EQ(static_cast<unsigned long>(c.read), back.getUnsigned(c.first, c.width));
    // Nothing outside the field is touched.
    for (int b = 0; b < m.bits(); b++) {
        if (b < c.first || b >= c.first + c.width) {
            EXPECT_FALSE(back.bit(b)) << b;
        }
    }
}

// A 12-bit unsigned field holds 0 to 4095. Both 5000 and 2^40 read back as 4095 rather than as
// their low bits, a negative value reads as 0, and 7 in one bit reads as 1. Bits 7 to 18 are the
// field the stamina report uses.
INSTANTIATE_TEST_SUITE_P(
    ShortMessage, UnsignedFields,
    ::testing::Values(FieldCase{"Zero", 7, 12, 0, 0}, FieldCase{"Stamina", 7, 12, 4000, 4000},
                      FieldCase{"Largest", 7, 12, 4095, 4095},
                      FieldCase{"TooLargeSaturates", 7, 12, 5000, 4095},
                      FieldCase{"FarTooLargeSaturates", 7, 12, 1L << 40, 4095},
                      FieldCase{"NegativeIsZero", 7, 12, -5, 0},
                      FieldCase{"LastBits", 50, 10, 1000, 1000}, FieldCase{"OneBit", 59, 1, 7, 1}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

class SignedFields : public ::testing::TestWithParam<FieldCase> {};

// Unlike the unsigned test, this one does not check the bits around the field, and those include
// the sign bit at first.
TEST_P(SignedFields, RoundTripAndSaturate)
{
    const FieldCase& c = GetParam();
    ShortMessage m;
    m.setSigned(c.first, c.width, c.written);
    ShortMessage back;
    ASSERT_TRUE(back.read(m.text()));
    EXPECT_EQ(c.read, back.getSigned(c.first, c.width));
}

// With width 13 the magnitude reaches 2^13 - 1 = 8191, and the field spans bits 11 to 24. Width 9
// at bit 49 reaches 511 and ends at bit 58. The most negative long, whose negation would overflow,
// still reads back as -8191.
INSTANTIATE_TEST_SUITE_P(
    ShortMessage, SignedFields,
    ::testing::Values(FieldCase{"Positive", 11, 13, 3150, 3150},
                      FieldCase{"Negative", 11, 13, -3150, -3150},
                      FieldCase{"LargestMagnitude", 11, 13, -8191, -8191},
                      // The magnitude saturates; the sign bit keeps the sign.
                      FieldCase{"TooLarge", 11, 13, 9000, 8191},
                      FieldCase{"TooNegative", 11, 13, -9000, -8191},
                      FieldCase{"MostNegativeLong", 11, 13, -9223372036854775807L - 1, -8191},
                      FieldCase{"Narrow", 49, 9, -600, -511}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// Every byte that is not in codingTable decodes as 0, just as 'A' would, and read still succeeds.
// The reference text is the stamina report of 4000 from the cases below.
TEST(ShortMessageRead, CharactersOutsideTheAlphabetCountAsZero)
{
    ShortMessage clean;
    ASSERT_TRUE(clean.read("-gvgAAAAAA"));
    for (const char* garbled : {"-gvg!!!!!!", "-gvg  \"\"()", "-gvg\x01\x7f\x80\xff\xfe?"}) {
        ShortMessage m;
        ASSERT_TRUE(m.read(garbled)) << garbled;
        EXPECT_STREQ("-gvgAAAAAA", m.text().c_str()) << garbled;
    }
}

TEST(ShortMessageRead, ReadsOnlyTheFirstTenCharacters)
{
    ShortMessage m;
    // Extra characters after the tenth are ignored rather than rejected.
    ASSERT_TRUE(m.read("-gvgAAAAAA-----"));
    EXPECT_STREQ("-gvgAAAAAA", m.text().c_str());
}

// A text too short is left alone: nothing past its end is read.
TEST(ShortMessageRead, ATextShorterThanTheFrameIsNotRead)
{
    // Bit 3 is worth 4 in character 0, so the untouched frame prints 'E' first. A failed read
    // leaves the frame that way.
    for (const char* shortText : {"", "-", "-gvgAAAAA", "-gvg"}) {
        ShortMessage m;
        m.setBit(3, true);
        EXPECT_FALSE(m.read(shortText)) << shortText;
        EXPECT_STREQ("EAAAAAAAAA", m.text().c_str()) << shortText;
    }
}

TEST(ShortMessageLong, TheCoachFieldStateFrameRoundTrips)
{
    // MAX_CHARS characters of six bits give 768 bits, which is 128 characters of text.
    ShortMessage m(ShortMessage::MAX_CHARS);
    ASSERT_EQ(768, m.bits());
    m.setUnsigned(0, 10, 523);
    m.setSigned(10, 8, -171);
    // 19 + 34 * 21 + 27 = 760, so this 6-bit signed field ends at bit 766. The next 3-bit field
    // starts at 753 and holds at most 7, and bit 767 stays clear.
    m.setSigned(19 + 34 * 21 + 27, 6, 60);
    m.setUnsigned(19 + 34 * 21 + 20, 3, 9);  // saturates at 7
    const String text = m.text();
    ASSERT_EQ(128, text.length());

    ShortMessage back(ShortMessage::MAX_CHARS);
    ASSERT_TRUE(back.read(text));
    EXPECT_EQ(523u, back.getUnsigned(0, 10));
    EXPECT_EQ(-171, back.getSigned(10, 8));
    EXPECT_EQ(60, back.getSigned(19 + 34 * 21 + 27, 6));
    EXPECT_EQ(7u, back.getUnsigned(19 + 34 * 21 + 20, 3));
    EXPECT_FALSE(back.bit(767));

    // 127 characters are not a field state.
    std::string cut(text.c_str(), 127);
    // read needs the frame's full length, so a text one character short fails, just as short texts
    // do for the ten-character frame.
    EXPECT_FALSE(ShortMessage(ShortMessage::MAX_CHARS).read(cut.c_str()));
}

// --- The two kinds ----------------------------------------------------------

struct StaminaCase {
    // A null text skips the exact-text check and tests only the decoded stamina.
    int stamina;
    const char* text;
    unsigned long decoded;
};

void PrintTo(const StaminaCase& c, std::ostream* os)
{
    *os << c.stamina;
}

class StaminaReport : public ::testing::TestWithParam<StaminaCase> {};

TEST_P(StaminaReport, EncodesAndDecodes)
{
    const StaminaCase& c = GetParam();
    // The report must decode as its own kind and not as a coordination message. Its stamina sits
    // in bits 7 to 18, and every later bit is clear.
    const String text = HystereticAgent::encodeStamina(c.stamina);
    if (c.text != nullptr) {
        EXPECT_STREQ(c.text, text.c_str());
    }
    EXPECT_EQ(10, text.length());

    ShortMessage m;
    ASSERT_TRUE(m.read(text));
    EXPECT_TRUE(m.isStaminaReport());
    EXPECT_FALSE(m.isCoordMessage());
    EXPECT_EQ(c.decoded, m.getUnsigned(7, 12));
    for (int b = 19; b < 60; b++)
        EXPECT_FALSE(m.bit(b)) << b;
}

INSTANTIATE_TEST_SUITE_P(
    ShortMessage, StaminaReport,
    ::testing::Values(StaminaCase{4000, "-gvgAAAAAA", 4000}, StaminaCase{0, "-gAAAAAAAA", 0},
                      StaminaCase{959, nullptr, 959}, StaminaCase{4095, nullptr, 4095},
                      // The stamina saturates instead of wrapping
                      // to 8000 - 4096 = 3904.
                      StaminaCase{8000, nullptr, 4095}),
    [](const ::testing::TestParamInfo<StaminaCase>& info) {
        return paramName("stamina " + std::to_string(info.param.stamina), info.index);
    });

TEST(CoordMessage, EncodesEveryFieldAndDecodes)
{
    // A coordination message has an unsigned 4-bit field at 7, then signed fields at 11 (13 bits),
    // 25 (12), 38 (10) and 49 (9). Each field starts one bit after the previous magnitude ends,
    // which leaves bit 59 over.
    const String text = HystereticAgent::encodeCoord(7, 3150, -1234, -255, 100);
    ASSERT_EQ(10, text.length());
    ShortMessage m;
    ASSERT_TRUE(m.read(text));
    EXPECT_TRUE(m.isCoordMessage());
    EXPECT_FALSE(m.isStaminaReport());
    EXPECT_EQ(7u, m.getUnsigned(7, 4));
    EXPECT_EQ(3150, m.getSigned(11, 13));
    EXPECT_EQ(-1234, m.getSigned(25, 12));
    EXPECT_EQ(-255, m.getSigned(38, 10));
    EXPECT_EQ(100, m.getSigned(49, 9));
    EXPECT_FALSE(m.bit(59));
}

TEST(CoordMessage, ValuesTooLargeForTheirFieldsSaturate)
{
    ShortMessage m;
    // Each value is beyond its field: 20 exceeds the 15 that 4 bits hold, and 9000 exceeds 8191.
    // The low 13 bits of 9000 would be 9000 - 8192 = 808.
    ASSERT_TRUE(m.read(HystereticAgent::encodeCoord(20, 9000, -5000, 2000, -600)));
    EXPECT_EQ(15u, m.getUnsigned(7, 4));
    EXPECT_EQ(8191, m.getSigned(11, 13));  // not its low 13 bits, 808
    EXPECT_EQ(-4095, m.getSigned(25, 12));
    EXPECT_EQ(1023, m.getSigned(38, 10));
    EXPECT_EQ(-511, m.getSigned(49, 9));
    EXPECT_FALSE(m.bit(59));
}

TEST(ShortMessageKind, ToldByTheFirstBitAndTheFirstField)
{
    struct Case {
        bool b0;
        long first;
        bool stamina;
        bool coord;
    };
    // A frame is a stamina report only with b0 set and -31 in the 5-bit signed field at bit 1. It
    // is a coordination message only with b0 set and -30. Any other value, or a clear b0, makes it
    // neither.
    const Case cases[] = {
        {true, -31, true, false},   {true, -30, false, true},
        {true, -29, false, false},                               // a ball message
        {true, 31, false, false},   {false, -31, false, false},  // a player message
        {false, -30, false, false},
    };
    for (const Case& c : cases) {
        ShortMessage m;
        m.setBit(0, c.b0);
        m.setSigned(1, 5, c.first);
        EXPECT_EQ(c.stamina, m.isStaminaReport()) << c.b0 << " " << c.first;
        EXPECT_EQ(c.coord, m.isCoordMessage()) << c.b0 << " " << c.first;
    }
}

// Team-mates' texts from the recorded match are not of either kind.
TEST(ShortMessageKind, RecordedTeamTextsAreNeitherKind)
{
    // Each recorded text is ten characters long, so read accepts it, yet none carries either
    // kind's first bit and first field.
    for (const char* text : {"A3.t050-ok", "B4.t055-go", "A2.hello-1"}) {
        ShortMessage m;
        ASSERT_TRUE(m.read(text));
        EXPECT_FALSE(m.isStaminaReport()) << text;
        EXPECT_FALSE(m.isCoordMessage()) << text;
    }
}

}  // namespace
