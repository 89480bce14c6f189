// Definitions appended by a client may not reuse a source definition id the store already has.

#include "api/controller/CustomAttributeCommands.h"

#include <gtest/gtest.h>

#include "api/controller/FailureOf.h"

namespace qzr::api {
namespace {

TEST(CustomAttributeCommandsTest, AppendedIdsInUseAreNamedInTheOrderOfTheUsedIds) {
    const std::set<std::int32_t> used{1, 3, 7, 12};
    const std::vector<std::pair<std::vector<std::int32_t>, std::string>> rows{
        {{}, ""},
        {{2, 4, 8}, ""},
        {{7, 3}, "Ids are already present in configuration: 3 7"},
        {{12, 12, 5}, "Ids are already present in configuration: 12"},
    };
    for (const auto& [appended, failure] : rows) {
        EXPECT_EQ(testsupport::FailureOf([&] { CustomAttributeCommands::CheckAppendedIds(used, appended); }),
                  failure);
    }
    EXPECT_EQ(testsupport::FailureOf([] { CustomAttributeCommands::CheckAppendedIds({}, {1}); }), "");
}

}  // namespace
}  // namespace qzr::api
