/*
 * Pins down the byte layout, text forms, order and hashes of Guid with fixed values, and the
 * version and variant digits of random ones. kKnownBytes and the text
 * 00112233-4455-6677-8899-aabbccddeeff are the same identifier; its sixteen digit pairs all
 * differ, so a byte in the wrong place shows.
 */
#include "core/ids/Guid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <unordered_set>
#include <vector>

#include "base/Errors.h"

namespace qzr::core {
namespace {

constexpr Guid::Bytes kKnownBytes = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                     0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

TEST(GuidTest, TextAndByteFormsFollowTheFileLayout) {
    const Guid guid = Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(guid.ToByteArray(), kKnownBytes);
    EXPECT_EQ(Guid(kKnownBytes).ToString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Guid::FromByteArray(std::vector<std::uint8_t>(kKnownBytes.begin(), kKnownBytes.end())), guid);
}

TEST(GuidTest, HalvesAreTheLittleEndianNumbersOfEachEightBytes) {
    const Guid guid(kKnownBytes);
    // Byte 0 (0x33) is the lowest of Lo and byte 7 (0x66) the highest; Hi runs the same way from
    // byte 8 (0x88) to byte 15 (0xff).
    EXPECT_EQ(guid.Lo(), 0x6677445500112233u);
    EXPECT_EQ(guid.Hi(), 0xffeeddccbbaa9988u);
    EXPECT_EQ(Guid::FromHalves(guid.Lo(), guid.Hi()), guid);
    // A zero half may be missing on the wire; the other half alone still gives its bytes.
    EXPECT_EQ(Guid::FromHalves(0, 0x0100000000000000u).ToString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_TRUE(Guid::FromHalves(0, 0).IsEmpty());
}

TEST(GuidTest, FormatsWriteLowerCase) {
    // Upper-case input shows that the case of the digits is not kept: what comes out is lower
    // case.
    const Guid guid = Guid::Parse("ABCDEF01-2345-6789-ABCD-EF0123456789");
    struct Case {
        const char* format;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"", "abcdef01-2345-6789-abcd-ef0123456789"},
             {"D", "abcdef01-2345-6789-abcd-ef0123456789"},
             {"d", "abcdef01-2345-6789-abcd-ef0123456789"},
             {"N", "abcdef0123456789abcdef0123456789"},
             {"B", "{abcdef01-2345-6789-abcd-ef0123456789}"},
             {"p", "(abcdef01-2345-6789-abcd-ef0123456789)"},
         }) {
        EXPECT_EQ(guid.ToString(c.format), c.text) << c.format;
        // Each written form is read back, so ToString and Parse are checked against each other.
        EXPECT_EQ(Guid::Parse(c.text), guid) << c.text;
    }
    EXPECT_THROW(guid.ToString("X"), base::FormatError);
    // "DD" starts with a valid letter but is still refused, because the whole format must be one
    // letter.
    EXPECT_THROW(guid.ToString("DD"), base::FormatError);
}

TEST(GuidTest, ParseRejectsMalformedText) {
    for (const char* text : {
             "",
             "00112233-4455-6677-8899-aabbccddeef",     // one digit short
             "00112233-4455-6677-8899-aabbccddeeff0",   // one digit too many
             "0011223-34455-6677-8899-aabbccddeeff",    // hyphen in the wrong place
             "00112233_4455_6677_8899_aabbccddeeff",    // not hyphens
             "0011223g-4455-6677-8899-aabbccddeeff",    // not a hex digit
             "{00112233-4455-6677-8899-aabbccddeeff)",  // mismatched brackets
             "{00112233445566778899aabbccddeeff}",      // brackets only go around the hyphenated form
             "00112233-4455-6677-8899-aabbccddeeff}",
             "+0112233-4455-6677-8899-aabbccddeeff",
         }) {
        // The bracketed text without hyphens has 34 characters, not 38, so its brackets are not
        // removed and the length check refuses it. The mismatched pair has 38 but also keeps its
        // brackets.
        EXPECT_FALSE(Guid::TryParse(text).has_value()) << text;
        EXPECT_THROW(Guid::Parse(text), base::FormatError) << text;
    }
    // The white space goes first; the 32 characters left are then read as digits without hyphens.
    EXPECT_EQ(Guid::Parse("  00112233445566778899AABBCCDDEEFF\n"), Guid(kKnownBytes));
}

TEST(GuidTest, FromByteArrayNeedsSixteenBytes) {
    EXPECT_THROW(Guid::FromByteArray(std::vector<std::uint8_t>(15)), base::ArgumentError);
    EXPECT_THROW(Guid::FromByteArray(std::vector<std::uint8_t>(17)), base::ArgumentError);
}

TEST(GuidTest, OrderIsThatOfTheTextFormNotOfTheBytes) {
    // Sorted as the text reads; the byte form would put the second before the first.
    const std::vector<std::string> sorted = {
        "00000000-0000-0000-0000-000000000001", "00000001-0000-0000-0000-000000000000",
        "000000ff-0000-0000-0000-000000000000", "01000000-0000-0000-0000-000000000000",
        "01000000-0001-0000-0000-000000000000", "01000000-0100-0000-0000-000000000000",
        "01000000-0100-0001-0000-000000000000", "01000000-0100-0100-0000-000000000000",
        "01000000-0100-0100-0100-000000000000", "ffffffff-ffff-ffff-ffff-ffffffffffff",
    };
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (std::size_t j = 0; j < sorted.size(); ++j) {
            // Each pair is compared in both orders and each value with itself, so the sign and the
            // 0 for equality are covered too.
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(Guid::Parse(sorted[i]).CompareTo(Guid::Parse(sorted[j])), expected)
                << sorted[i] << " vs " << sorted[j];
        }
    }
    EXPECT_LT(Guid::Parse(sorted[0]), Guid::Parse(sorted[1]));
}

TEST(GuidTest, NewGuidIsRandomVersionFour) {
    std::unordered_set<Guid> seen;
    for (int i = 0; i < 200; ++i) {
        const Guid guid = Guid::NewGuid();
        const std::string text = guid.ToString();
        // In the hyphenated text, index 14 is the first digit of the third group (the version) and
        // index 19 the first of the fourth (the variant).
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        EXPECT_TRUE(seen.insert(guid).second) << text;
    }
}

// Identifiers whose four words give the same exclusive or (as counters written into two words do) all
// have one GetHashCode; the hash of hashed containers still tells them apart.
TEST(GuidTest, TheContainerHashSpreadsIdentifiersWhoseWordsCancelOut) {
    std::unordered_set<std::int32_t> codes;
    std::unordered_set<std::size_t> hashes;
    std::unordered_set<std::size_t> buckets;
    constexpr std::uint32_t kIds = 4096;
    for (std::uint32_t i = 1; i <= kIds; ++i) {
        Guid::Bytes bytes{};
        // The counter fills the first two words and the others stay zero, so i ^ i ^ 0 ^ 0 gives 0
        // for each identifier.
        std::memcpy(bytes.data(), &i, 4);
        std::memcpy(bytes.data() + 4, &i, 4);
        const Guid guid(bytes);
        codes.insert(guid.GetHashCode());
        hashes.insert(std::hash<Guid>{}(guid));
        // With 4096 buckets the remainder is the low 12 bits, so this checks that those bits alone
        // spread well.
        buckets.insert(std::hash<Guid>{}(guid) % kIds);
    }
    EXPECT_EQ(codes.size(), 1U);
    EXPECT_EQ(hashes.size(), kIds);
    // Random placement fills about 63 % of as many buckets as keys.
    EXPECT_GT(buckets.size(), kIds / 2);
}

// For the known bytes, the first two words give 0x66666666, the third makes that 0xddccffee and
// the fourth 0x22222222.
TEST(GuidTest, HashCodeCombinesTheFourWords) {
    EXPECT_EQ(Guid().GetHashCode(), 0);
    // 0x00112233 ^ 0x66774455 ^ 0xbbaa9988 ^ 0xffeeddcc
    EXPECT_EQ(static_cast<std::uint32_t>(Guid(kKnownBytes).GetHashCode()),
              0x00112233u ^ 0x66774455u ^ 0xbbaa9988u ^ 0xffeeddccu);
}

}  // namespace
}  // namespace qzr::core
