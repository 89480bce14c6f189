/*
 * Pins down the behaviour of the Extensions helpers with small literal inputs, including the edge
 * cases callers rely on: null elements, failing sequences, mixed line endings, byte order marks,
 * URL separators and layer bounds. The tests share no state. Lines collects the byte form of
 * GetTextLines into a vector so that whole results can be compared at once, and FailingAfterTwo
 * supplies a sequence that breaks midway.
 */
#include "core/text/Extensions.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::core {
namespace {

namespace X = Extensions;

std::vector<std::string> Lines(std::string bytes) {
    std::vector<std::string> lines;
    for (auto& line : X::GetTextLines(std::move(bytes))) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ExtensionsTest, SequenceHelpers) {
    // The map walks its keys in order, so the expected list is fixed.
    std::map<std::string, int> map{{"a", 1}, {"b", 2}};
    std::vector<std::string> seen;
    X::ForEach(map, [&](const auto& entry) { seen.push_back(entry.first + std::to_string(entry.second)); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b2"}));

    const std::vector<std::shared_ptr<int>> items{std::make_shared<int>(1), nullptr,
                                                  std::make_shared<int>(3)};
    std::vector<int> notNull;
    for (const auto& item : X::WhereNotNull(items)) {
        notNull.push_back(*item);
    }
    EXPECT_EQ(notNull, (std::vector<int>{1, 3}));
    // Three kinds of element: an empty optional, a filled optional holding a null pointer, and a
    // pointer to the 1 in notNull. Only the last passes, because the null test looks inside a
    // filled optional too. The pointer stays valid as long as notNull is not grown.
    const std::vector<std::optional<const int*>> optionals{std::nullopt, nullptr, &notNull[0]};
    int count = 0;
    for (const auto& item : X::WhereNotNull(optionals)) {
        EXPECT_EQ(**item, 1);
        ++count;
    }
    EXPECT_EQ(count, 1);

    std::vector<int> list;
    X::EnsureCapacity(list, 40);
    // At least 40, not exactly 40: reserve may allocate more than it was asked for.
    EXPECT_GE(list.capacity(), 40U);
}

// A sequence that fails while it is walked, after two elements.
base::Generator<int> FailingAfterTwo() {
    co_yield 1;
    co_yield 2;
    // Raised when the consumer asks for a third element, so 1 and 2 have already been delivered.
    throw std::runtime_error("broken");
}

TEST(ExtensionsTest, TryAddRangeKeepsWhatWasAddedAndReportsTheError) {
    std::vector<int> target{0};
    std::string error;
    // The error arrives as an exception_ptr; rethrowing it is the way to get at its message.
    X::TryAddRange(target, FailingAfterTwo(), [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            error = ex.what();
        }
    });
    EXPECT_EQ(target, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(error, "broken");

    std::set<int> set;
    // A set has no push_back, so this takes the insert branch, where the second 3 changes nothing.
    // The null handler is allowed because it is tested before being called.
    X::TryAddRange(set, std::vector<int>{3, 1, 3}, nullptr);
    EXPECT_EQ(set, (std::set<int>{1, 3}));
}

TEST(ExtensionsTest, TextTests) {
    const std::string blank = " \t\n";
    // The cast selects the string pointer overload; a bare nullptr would fit the const char* one
    // equally well.
    EXPECT_TRUE(X::IsNullOrWhiteSpace(static_cast<const std::string*>(nullptr)));
    EXPECT_TRUE(X::IsNullOrWhiteSpace(&blank));
    EXPECT_TRUE(X::IsNullOrWhiteSpace(std::optional<std::string>{}));
    EXPECT_TRUE(X::IsNullOrWhiteSpace(""));
    EXPECT_FALSE(X::IsNullOrWhiteSpace(" x "));

    // The pair Ö and ö shows that case is ignored beyond ASCII as well.
    EXPECT_TRUE(X::ContainsIgnoreCase("Pump P-101 Ölfilter", "p-101 ölFILTER"));
    EXPECT_FALSE(X::ContainsIgnoreCase("Pump", "valve"));
    EXPECT_THROW(X::ContainsIgnoreCase(static_cast<const std::string*>(nullptr), "x"),
                 base::ArgumentNullError);
}

TEST(ExtensionsTest, TextLinesSkipBlankLinesAndHonourTheByteOrderMark) {
    // Covers CR LF, a lone CR and a lone LF in one text. The empty line and the one with two
    // spaces vanish, while " d " keeps its outer spaces.
    EXPECT_EQ(Lines("a\r\nb\rc\n\n  \n d \r\n"), (std::vector<std::string>{"a", "b", "c", " d "}));
    EXPECT_EQ(Lines("\xEF\xBB\xBFone\ntwo"), (std::vector<std::string>{"one", "two"}));
    // The length is given because the zero bytes would otherwise end the literal early: a two-byte
    // mark plus three UTF-16 little-endian units makes 8 bytes.
    EXPECT_EQ(Lines(std::string("\xFF\xFEx\0\n\0y\0", 8)), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(Lines("").empty());

    std::vector<std::string> fromStream;
    for (auto& line : X::GetTextLines(std::make_unique<std::istringstream>("p\n\nq"))) {
        fromStream.push_back(line);
    }
    EXPECT_EQ(fromStream, (std::vector<std::string>{"p", "q"}));
}

TEST(ExtensionsTest, AddQueryParam) {
    struct Case {
        const char* url;
        const char* key;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"", "a", "1", "?a=1"},
        {"x?", "a", "1", "x?a=1"},
        {"x?b=2", "a", "1 2", "x?b=2&a=1%202"},
        {"x?b=2&", "a", "1", "x?b=2&a=1"},
        {"http://h/p", "q", "ä&=/~", "http://h/p?q=%C3%A4%26%3D%2F~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(X::AddQueryParam(c.url, c.key, c.value), c.expected) << c.url;
    }
    // The ready fragment keeps its space, whereas the key and value form above turns one into %20.
    EXPECT_EQ(X::AddQueryParam("x?b=2", "c=a b"), "x?b=2&c=a b");
    EXPECT_EQ(X::AddQueryParam("x", "c=1"), "x?c=1");
}

TEST(ExtensionsTest, ColoursAsHexText) {
    using math::types::Color;
    using math::types::Color32;
    EXPECT_EQ(X::ToHexString(Color(1.0F, 0.0F, 0.0F, 1.0F), false), "#FF0000");
    // Channels outside 0 to 1 are clamped, so 2 gives FF and -1 gives 00. The others are scaled by
    // 255 and rounded: 0.5 becomes 128 (80) and 0.25 becomes 64 (40).
    EXPECT_EQ(X::ToHexString(Color(2.0F, -1.0F, 0.5F, 0.25F), true), "#FF008040");
    EXPECT_EQ(X::ToHexString(Color32(10, 171, 205, 18), true), "#0AABCD12");
    EXPECT_EQ(X::ReplaceAlpha(Color32(1, 2, 3, 4), 200), Color32(1, 2, 3, 200));
    // Binary 1010 has bits 1 and 3 set, so layer 1 is in and layer 2 is not.
    EXPECT_TRUE(X::IsLayerActive(0b1010, 1));
    EXPECT_FALSE(X::IsLayerActive(0b1010, 2));
    // A mask of -1 has all 32 bits set; layer 31 is the highest one, and 32 is refused as out of
    // range.
    EXPECT_TRUE(X::IsLayerActive(-1, 31));
    EXPECT_FALSE(X::IsLayerActive(-1, 32));
}

}  // namespace
}  // namespace qzr::core
