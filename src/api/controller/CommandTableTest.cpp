#include "api/controller/CommandTable.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qzr::api {
namespace {

// Every command the API knows runs through the table (none falls through to "not available"), and a
// value the API does not know has no handler.
TEST(CommandTableTest, EveryKnownCommandHasOneHandlerAndNoOtherValueHasOne) {
    for (std::int32_t value = -1; value <= CommandTypeCount + 1; ++value) {
        const auto command = static_cast<CommandType>(value);
        const CommandHandler* handler = FindCommandHandler(command);
        if (IsKnownCommand(command)) {
            ASSERT_NE(handler, nullptr) << CommandName(command);
            EXPECT_NE(handler->Act == nullptr, handler->Run == nullptr)
                << CommandName(command) << " acts at once or runs as a routine, not both";
        } else {
            EXPECT_EQ(handler, nullptr) << value;
        }
    }
}

}  // namespace
}  // namespace qzr::api
