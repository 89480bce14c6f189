// The levels a client asks the model hierarchy tree for are checked before anything changes.

#include "api/controller/TreeCommands.h"

#include <gtest/gtest.h>

#include "api/controller/FailureOf.h"

namespace qzr::api {
namespace {

TEST(TreeCommandsTest, TheLevelsAreCheckedInOrderAgainstTheKeysIgnoringCase) {
    const std::vector<std::string> keys{"Tag", "Type", "Area"};
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows{
        {{}, ""},
        {{"tag", "AREA"}, ""},
        {{"Type", "Wiring"}, "Unknown attribute 'Wiring'"},
        {{"type", "Tag", "TYPE"}, "Duplicate attribute 'TYPE'"},
        // The first failure in order wins.
        {{"Nope", "Tag", "tag"}, "Unknown attribute 'Nope'"},
        {{"Tag", "tag", "Nope"}, "Duplicate attribute 'tag'"},
    };
    for (const auto& [wanted, failure] : rows) {
        EXPECT_EQ(testsupport::FailureOf([&] { TreeCommands::CheckTreeConfiguration(wanted, keys); }),
                  failure)
            << failure;
    }
}

}  // namespace
}  // namespace qzr::api
