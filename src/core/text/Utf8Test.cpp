/*
 * Feeds literal byte strings to the Utf8 functions and compares the results exactly. One table of
 * well-formed and malformed sequences drives five checks per row, so count, replacement and
 * validity are tested against the same bytes. The other tests cover encoding limits, cutting,
 * case, trimming, UTF-16 and byte order marks. Non-ASCII text in the literals is written as
 * escapes, so the results do not depend on the encoding of the source file.
 */
#include "core/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::core {
namespace {

// U+FFFD in UTF-8: 0xE0 | 0xF, 0x80 | 0x3F and 0x80 | 0x3D.
const std::string kReplacement = "\xEF\xBF\xBD";

// Each text, how many code points it counts as, and what it becomes when invalid bytes are replaced.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::size_t codePoints;
    std::string replaced;
};

// The counts follow from where decoding gives up. E2 82 at the end is a correct beginning and
// counts once. E0 80 AF counts three times: E0 needs a second byte from A0 up, so it falls alone,
// and 80 and AF are then stray bytes.
std::vector<DecodeCase> DecodeCases() {
    const std::string r = kReplacement;
    return {
        {"empty", "", 0, ""},
        {"ascii", "abc", 3, "abc"},
        {"two-byte", "\xC3\xA4", 1, "\xC3\xA4"},
        {"three-byte", "\xE2\x82\xAC", 1, "\xE2\x82\xAC"},
        {"four-byte", "\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80"},
        {"largest code point", "\xF4\x8F\xBF\xBF", 1, "\xF4\x8F\xBF\xBF"},
        {"mixed", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z", 5, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        {"stray continuation", "a\x80z", 3, "a" + r + "z"},
        {"two stray continuations", "\x80\xBF", 2, r + r},
        {"truncated at the end", "a\xE2\x82", 2, "a" + r},
        {"truncated before ascii", "\xF0\x9F\x98z", 2, r + "z"},
        {"overlong two-byte", "\xC0\xAF", 2, r + r},
        {"overlong three-byte", "\xE0\x80\xAF", 3, r + r + r},
        {"encoded surrogate", "\xED\xA0\x80", 3, r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 4, r + r + r + r},
        {"lead byte F5", "\xF5\x80", 2, r + r},
        {"lead byte FF", "\xFF", 1, r},
        {"lead without continuation", "\xC3z", 2, r + "z"},
    };
}

TEST(Utf8Test, CountsAndReplacesByMaximalInvalidSubparts) {
    for (const DecodeCase& c : DecodeCases()) {
        EXPECT_EQ(Utf8::CodePointCount(c.bytes), c.codePoints) << c.name;
        EXPECT_EQ(Utf8::ReplaceInvalid(c.bytes), c.replaced) << c.name;
        // Replacement changes a text exactly when something in it is invalid, so the table needs
        // no column for validity.
        EXPECT_EQ(Utf8::IsValid(c.bytes), c.bytes == c.replaced) << c.name;
        EXPECT_EQ(Utf8::ToCodePoints(c.bytes).size(), c.codePoints) << c.name;
        EXPECT_TRUE(Utf8::IsValid(Utf8::ReplaceInvalid(c.bytes))) << c.name;
    }
}

TEST(Utf8Test, EncodesEveryLengthAndRefusesNonCharacters) {
    EXPECT_EQ(Utf8::Encode(U'A'), "A");
    // 0x7FF and 0x800 are the last two-byte and first three-byte values; 0xFFFF and 0x10000 mark
    // the step to four bytes.
    EXPECT_EQ(Utf8::Encode(0x7FF), "\xDF\xBF");
    EXPECT_EQ(Utf8::Encode(0x800), "\xE0\xA0\x80");
    EXPECT_EQ(Utf8::Encode(0xFFFF), "\xEF\xBF\xBF");
    EXPECT_EQ(Utf8::Encode(0x10000), "\xF0\x90\x80\x80");
    EXPECT_EQ(Utf8::Encode(0x10FFFF), "\xF4\x8F\xBF\xBF");
    // The first surrogate and the first value past the Unicode limit have no encoding of their
    // own.
    EXPECT_EQ(Utf8::Encode(0xD800), kReplacement);
    EXPECT_EQ(Utf8::Encode(0x110000), kReplacement);
    // One code point of each encoded length, from one to four bytes.
    const std::u32string points = U"a\u00E4\u20AC\U0001F600";
    EXPECT_EQ(Utf8::ToCodePoints(Utf8::FromCodePoints(points)), points);
}

TEST(Utf8Test, CutsByCodePointsNotBytes) {
    // The characters start at bytes 0, 1, 3, 6 and 10 of 11, so byte and code point positions
    // differ from the third one on.
    const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a ä € 😀 z
    EXPECT_EQ(Utf8::Substring(text, 1, 2), "\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(Utf8::Substring(text, 3), "\xF0\x9F\x98\x80z");
    EXPECT_EQ(Utf8::Substring(text, 3, 100), "\xF0\x9F\x98\x80z");
    // Start 5 is the end itself and still allowed; 6 lies beyond it.
    EXPECT_EQ(Utf8::Substring(text, 5), "");
    EXPECT_THROW(Utf8::Substring(text, 6), base::ArgumentOutOfRangeError);
    EXPECT_EQ(Utf8::Left(text, 3), "a\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(Utf8::Left(text, 99), text);
    EXPECT_EQ(Utf8::ByteOffset(text, 3), 6u);
    EXPECT_EQ(Utf8::ByteOffset(text, 99), text.size());
    // An invalid byte is one code point and survives the cut unchanged.
    EXPECT_EQ(Utf8::Substring("a\x80"
                              "bc",
                              1, 2),
              "\x80"
              "b");
}

TEST(Utf8Test, CaseMappingIsInvariantAndOneToOne) {
    struct Case {
        std::string lower;
        std::string upper;
    };
    // Every row is checked in both directions, so only pairs that lead back to each other belong
    // here.
    for (const Case& c : std::vector<Case>{
             {"abc xyz 09", "ABC XYZ 09"},
             {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C"},                  // äöü
             {"\xC3\xBF", "\xC5\xB8"},                                                  // ÿ Ÿ
             {"\xC4\x81\xC4\xBA\xC5\x8B\xC5\xBE", "\xC4\x80\xC4\xB9\xC5\x8A\xC5\xBD"},  // āĺŋž
             {"\xCE\xB1\xCF\x89\xCE\xAC", "\xCE\x91\xCE\xA9\xCE\x86"},                  // αωά
             {"\xD0\xB0\xD1\x8F\xD1\x91", "\xD0\x90\xD0\xAF\xD0\x81"},                  // аяё
         }) {
        EXPECT_EQ(Utf8::ToUpperInvariant(c.lower), c.upper) << c.lower;
        EXPECT_EQ(Utf8::ToLowerInvariant(c.upper), c.lower) << c.upper;
    }
    // Letters without a one-letter partner, and the language-specific dotted and dotless i, stay.
    EXPECT_EQ(Utf8::ToUpperInvariant("\xC3\x9F"), "\xC3\x9F");  // ß
    EXPECT_EQ(Utf8::ToUpperInvariant("\xC4\xB1"), "\xC4\xB1");  // ı
    EXPECT_EQ(Utf8::ToLowerInvariant("\xC4\xB0"), "\xC4\xB0");  // İ
    // Works one way only, since the capital sigma lower-cases to the ordinary small one; that
    // keeps it out of the table.
    EXPECT_EQ(Utf8::ToUpperInvariant("\xCF\x82"), "\xCE\xA3");  // final sigma
    EXPECT_EQ(Utf8::ToUpperInvariant("a\x80z"), "A\x80Z");      // foreign bytes are left alone
}

TEST(Utf8Test, ComparesIgnoringCase) {
    EXPECT_TRUE(
        Utf8::EqualsIgnoreCase("Stra\xC3\x9F"
                               "e",
                               "STRA\xC3\x9F"
                               "E"));
    EXPECT_TRUE(Utf8::EqualsIgnoreCase("\xC3\x84pfel", "\xC3\xA4PFEL"));
    EXPECT_FALSE(Utf8::EqualsIgnoreCase("abc", "abcd"));
    EXPECT_LT(Utf8::CompareIgnoreCase("abc", "ABD"), 0);
    EXPECT_GT(Utf8::CompareIgnoreCase("abcd", "ABC"), 0);
    EXPECT_LT(Utf8::CompareIgnoreCase("", "a"), 0);
    // Ordinal: by code point of the upper-case letters, so "_" (U+005F) comes after "A" .. "Z".
    EXPECT_GT(Utf8::CompareIgnoreCase("_", "z"), 0);
    EXPECT_TRUE(
        Utf8::ContainsIgnoreCase("Pump P-101 \xC3\xA4u\xC3\x9F"
                                 "ere",
                                 "P-101 \xC3\x84U"));
    EXPECT_TRUE(Utf8::ContainsIgnoreCase("abc", ""));
    EXPECT_FALSE(Utf8::ContainsIgnoreCase("abc", "abcd"));
}

TEST(Utf8Test, TrimsUnicodeWhiteSpace) {
    const std::string nbsp = "\xC2\xA0";
    const std::string ideographic = "\xE3\x80\x80";
    // Mixes one-byte, two-byte and three-byte white space, so trimming byte by byte would not do.
    // The blank between "a" and "b" must survive.
    const std::string text = " \t" + nbsp + "a b" + ideographic + "\r\n";
    EXPECT_EQ(Utf8::Trim(text), "a b");
    EXPECT_EQ(Utf8::TrimStart(text), "a b" + ideographic + "\r\n");
    EXPECT_EQ(Utf8::TrimEnd(text), " \t" + nbsp + "a b");
    EXPECT_TRUE(Utf8::IsBlank(""));
    EXPECT_TRUE(Utf8::IsBlank(" \t" + nbsp + ideographic));
    EXPECT_FALSE(Utf8::IsBlank(" x "));
    // With nothing but white space there is no content to cut around, and all three functions must
    // return an empty text.
    EXPECT_EQ(Utf8::Trim(" \t "), "");
    EXPECT_EQ(Utf8::TrimEnd(" \t "), "");
    EXPECT_EQ(Utf8::TrimStart(" \t "), "");
    EXPECT_FALSE(Utf8::IsWhiteSpace(0x200B));  // zero width space is a format character
}

TEST(Utf8Test, ConvertsToAndFromUtf16) {
    const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string units = u"a\u00E4\u20AC\U0001F600";
    EXPECT_EQ(Utf8::ToUtf16(text), units);
    EXPECT_EQ(units.size(), 5u);  // the emoji is a surrogate pair
    EXPECT_EQ(Utf8::FromUtf16(units), text);
    EXPECT_EQ(Utf8::ToUtf16("a\xFFz"), u"a\uFFFDz");
    // Unpaired surrogates: a lone high one, a lone low one, and a high one at the end.
    const std::u16string broken = {u'a', 0xD83D, u'b', 0xDE00, u'c', 0xD83D};
    EXPECT_EQ(Utf8::FromUtf16(broken), "a" + kReplacement + "b" + kReplacement + "c" + kReplacement);
}

TEST(Utf8Test, DecodesTextFilesByTheirByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // The UTF-16 rows pass an explicit length because their bytes include zeros, at which a plain
    // C string would end. In the little endian row "=" is the byte 3D, so "=\xD8" is the unit
    // D83D, and DE00 completes the pair. The odd row ends in half a unit, "b", which becomes
    // U+FFFD.
    for (const Case& c : std::vector<Case>{
             {"no mark", "a\xC3\xA4", "a\xC3\xA4"},
             {"UTF-8 mark",
              "\xEF\xBB\xBF"
              "a\xC3\xA4",
              "a\xC3\xA4"},
             {"UTF-16 LE",
              std::string("\xFF\xFE"
                          "a\0\xE4\0=\xD8\0\xDE",
                          10),
              "a\xC3\xA4\xF0\x9F\x98\x80"},
             {"UTF-16 BE", std::string("\xFE\xFF\0a\0\xE4", 6), "a\xC3\xA4"},
             {"UTF-16 odd length",
              std::string("\xFF\xFE"
                          "a\0b",
                          5),
              "a" + kReplacement},
             {"invalid UTF-8", "a\xC3", "a" + kReplacement},
             {"only a mark", "\xEF\xBB\xBF", ""},
         }) {
        EXPECT_EQ(Utf8::DecodeText(c.bytes), c.text) << c.name;
    }
    // Two of the three bytes are not yet a mark.
    EXPECT_EQ(Utf8::DetectByteOrderMark("\xEF\xBB"), Utf8::ByteOrderMark::None);
}

}  // namespace
}  // namespace qzr::core
