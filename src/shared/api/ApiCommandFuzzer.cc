// libFuzzer target for API commands as they arrive over TCP or in a query: any text must end in a
// command or an error of ours.

#include <cstdint>
#include <string_view>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "shared/api/ApiCommandMessage.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::shared::ApiModel::ApiCommandMessage message;
        message.Model = "Plant";
        message.Condition = "Name=P-1";
        message.ConditionCombineMode = "Or";
        message.Command = "Select";
        message.RequestId = 7;
        message.CommandParameters = std::vector<std::string>{"a", "1.5"};
        qzr::core::OrderedJson json;
        to_json(json, message);
        qzr::testing::WriteSeed(*folder, "command.json", json.dump());
        qzr::testing::WriteSeed(*folder, "numbers.json",
                                R"({"Command":12,"RequestId":3,"Target":1,"CommandParameters":[]})");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        qzr::shared::ApiModel::InternalApiCommand::Parse(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
