#include "base/Ascii.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qzr::base {
namespace {

// Every byte value against the C library's classification in the "C" locale, which is ASCII-only.
TEST(AsciiTest, ClassifiesAndFoldsEveryByteLikeTheCLocale) {
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const auto u = static_cast<unsigned char>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(Ascii::IsSpace(c), std::isspace(u) != 0);
        EXPECT_EQ(Ascii::IsDigit(c), std::isdigit(u) != 0);
        EXPECT_EQ(Ascii::IsLetter(c), std::isalpha(u) != 0);
        EXPECT_EQ(Ascii::IsLetterOrDigit(c), std::isalnum(u) != 0);
        EXPECT_EQ(Ascii::IsHexDigit(c), std::isxdigit(u) != 0);
        EXPECT_EQ(static_cast<unsigned char>(Ascii::Lower(c)), std::tolower(u));
        EXPECT_EQ(static_cast<unsigned char>(Ascii::Upper(c)), std::toupper(u));
    }
    EXPECT_EQ(Ascii::HexValue('0'), 0);
    EXPECT_EQ(Ascii::HexValue('9'), 9);
    EXPECT_EQ(Ascii::HexValue('a'), 10);
    EXPECT_EQ(Ascii::HexValue('F'), 15);
    EXPECT_EQ(Ascii::HexValue('g'), -1);
    EXPECT_EQ(Ascii::HexValue('\xC3'), -1);
}

TEST(AsciiTest, TextsFoldOnlyTheAsciiLettersAndLeaveUtf8Alone) {
    // "Ä" is two bytes that must survive unchanged.
    EXPECT_EQ(Ascii::Lower("HTTP://\xC3\x84x.ORG"), "http://\xC3\x84x.org");
    EXPECT_EQ(Ascii::Upper("get-\xC3\xA4"), "GET-\xC3\xA4");
    EXPECT_TRUE(Ascii::EqualsIgnoreCase("NaN", "nan"));
    EXPECT_TRUE(Ascii::EqualsIgnoreCase("", ""));
    EXPECT_FALSE(Ascii::EqualsIgnoreCase("nan", "na"));
    EXPECT_FALSE(Ascii::EqualsIgnoreCase("\xC3\x84", "\xC3\xA4"));  // Ä and ä differ outside ASCII
    EXPECT_TRUE(Ascii::StartsWithIgnoreCase("Basic realm=x", "basic"));
    EXPECT_FALSE(Ascii::StartsWithIgnoreCase("Bas", "basic"));
    EXPECT_TRUE(Ascii::LessIgnoreCase("accept", "Content-Type"));
    EXPECT_FALSE(Ascii::LessIgnoreCase("ACCEPT", "accept"));
    EXPECT_FALSE(Ascii::LessIgnoreCase("accept", "ACCEPT"));
    EXPECT_TRUE(Ascii::LessIgnoreCase("a", "ab"));
    // '_' (0x5F) sorts after the upper-case letters, as it does among upper-case texts.
    EXPECT_TRUE(Ascii::LessIgnoreCase("az", "a_"));
    EXPECT_EQ(Ascii::Trim(" \t\r\n\v\fx y \n"), "x y");
    EXPECT_EQ(Ascii::Trim(" \t "), "");
}

static_assert(Ascii::EqualsIgnoreCase("True", "TRUE") && Ascii::HexValue('c') == 12);

}  // namespace
}  // namespace qzr::base
