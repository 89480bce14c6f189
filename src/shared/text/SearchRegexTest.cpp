/*
 * Checks the matcher through its public methods: case handling, the first group, and a pattern
 * that fails to compile.
 */
#include "shared/text/SearchRegex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qzr::shared {
namespace {

TEST(SearchRegexTest, IgnoresCaseUnlessThePatternAsksAndGivesItsFirstGroup) {
    // The inner ".*" and the "|" rule out the direct text comparison, so the regex decides these
    // values.
    const SearchRegex loose("^.*_sp_.*id$|^SP_ID$");
    EXPECT_TRUE(loose.IsMatch("Pipe_SP_RunID"));
    EXPECT_TRUE(loose.IsMatch("sp_id"));
    EXPECT_FALSE(loose.IsMatch("Pipe_Run"));

    // "(?-i)" turns case back on, so a lower-case "t" fails; "$" rejects the trailing "Z".
    const SearchRegex strict(R"((?-i)^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$)");
    EXPECT_TRUE(strict.Ok());
    EXPECT_TRUE(strict.IsMatch("2024-03-09T07:05:03"));
    EXPECT_FALSE(strict.IsMatch("2024-03-09t07:05:03"));
    EXPECT_FALSE(strict.IsMatch("2024-03-09T07:05:03Z"));

    const SearchRegex reference(R"((?-i)url\s*\(\s*#([^\)]+)\))");
    EXPECT_EQ(reference.FirstGroup("fill: url( #grad1)"), std::optional<std::string>("grad1"));
    EXPECT_EQ(reference.FirstGroup("URL(#grad1)"), std::nullopt);
    EXPECT_EQ(reference.FirstGroup("red"), std::nullopt);
    EXPECT_EQ(loose.FirstGroup("sp_id"), std::nullopt);  // no group
}

TEST(SearchRegexTest, APatternThatDoesNotCompileMatchesNothing) {
    // The group is never closed, so even a value identical to the pattern must not match.
    const SearchRegex broken("(unclosed");
    EXPECT_FALSE(broken.Ok());
    EXPECT_FALSE(broken.IsMatch("(unclosed"));
    EXPECT_EQ(broken.FirstGroup("(unclosed"), std::nullopt);
}

}  // namespace
}  // namespace qzr::shared
