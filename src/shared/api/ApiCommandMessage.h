#pragma once

// The JSON command message that the TCP port, the command file and the web page send: one object that
// names one command. The parsed command of a batch is another type, of the command interface itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/OrderedJsonFwd.h"
#include "shared/api/ParameterBase.h"

namespace qzr::shared::ApiModel {

enum class ApiTarget : std::int32_t { Undefined = 0, ThreeD = 1, Sorvipid = 10 };

enum class CommandSource : std::int32_t { Unknown = 0, Other = 1, Tcp = 2, Query = 3 };

struct ApiCommandMessage {
    std::optional<std::string> Model;
    std::optional<std::string> Condition;
    // A combine option name (any case) or its decimal value; read by the command interface.
    std::optional<std::string> ConditionCombineMode;
    // A command name (any case) or its decimal value; a number in the message is kept as its digits.
    std::optional<std::string> Command;
    std::int32_t RequestId = -1;
    // None when the message has no "CommandParameters" (the command interface logs that).
    std::optional<std::vector<std::string>> CommandParameters;
    ApiTarget Target = ApiTarget::ThreeD;
    std::optional<ParameterBase> AdditionalParameters;
};

struct InternalApiCommand : ApiCommandMessage {
    CommandSource Source = CommandSource::Unknown;

    // Reads a message; text that is no JSON object, or members of the wrong type, raise
    // base::FormatError.
    static InternalApiCommand Parse(std::string_view text);
};

void from_json(const core::OrderedJson& json, ApiCommandMessage& value);
void to_json(core::OrderedJson& json, const ApiCommandMessage& value);
void from_json(const core::OrderedJson& json, InternalApiCommand& value);
void to_json(core::OrderedJson& json, const InternalApiCommand& value);

}  // namespace qzr::shared::ApiModel
