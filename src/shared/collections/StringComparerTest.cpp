/*
 * Checks that the hash and the equality agree on case, whichever way the hash is computed, and
 * that the hash is that of the upper-case text.
 */
#include "shared/collections/StringComparer.h"

#include <gtest/gtest.h>

#include <string>

namespace qzr::shared {
namespace {

// The pairs of 128 and 129 characters sit on either side of the stack buffer's limit: the first is
// upper-cased in the buffer, the second by Utf8::ToUpperInvariant.
TEST(StringComparerTest, TextsThatDifferOnlyInCaseHashAlikeOnEveryRoad) {
    const IgnoreCaseHash hash;
    const IgnoreCaseEqual equal;
    const std::string longText(300, 'x');
    const std::string longUpper(300, 'X');
    // Short ASCII, non-ASCII letters, and texts longer than the stack buffer.
    const std::pair<std::string, std::string> pairs[] = {{"pump-101", "PUMP-101"},
                                                         {"", ""},
                                                         {"\xc3\xa4rger", "\xc3\x84RGER"},
                                                         {longText, longUpper},
                                                         {std::string(128, 'q'), std::string(128, 'Q')},
                                                         {std::string(129, 'q'), std::string(129, 'Q')}};
    for (const auto& [a, b] : pairs) {
        EXPECT_EQ(hash(a), hash(b)) << a;
        EXPECT_TRUE(equal(a, b)) << a;
    }
    // std::hash gives a string and a string_view of the same characters the same value, which is
    // what lets the two ways agree.
    EXPECT_EQ(hash("Valve"), std::hash<std::string>()("VALVE")) << "the same value as the upper-case text's";
    EXPECT_NE(hash("valve-1"), hash("valve-2"));
}

}  // namespace
}  // namespace qzr::shared
