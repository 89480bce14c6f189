#pragma once

// One external request (ApiCommandBatch) and its commands (ApiCommand), with the checks that count and
// type a command's parameters, and the reading of a JSON command message into a batch.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/commands/CommandType.h"
#include "math/types/Color.h"
#include "model/files/AttributeSource.h"
#include "shared/api/ApiCommandMessage.h"
#include "shared/api/ParameterBase.h"

namespace qzr::api {

using shared::ApiModel::CommandSource;
using AttributeSource = model::AttributeSource;

// A parsed parameter: a boolean, a text, a number, an RGBA colour (components 0..1) or an integer.
using ParameterValue = std::variant<bool, std::string, double, math::types::Color, std::int64_t>;

struct ParameterCheck {
    bool Success = false;
    std::optional<std::vector<ParameterValue>> Parameters;
    std::optional<std::string> ErrorMessage;
};

// Texts compared without regard to case (the P&ID sheet names of a drawing filter).
struct IgnoreCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using DrawingFilter = std::set<std::string, IgnoreCaseLess>;

class ApiCommandBatch;

class ApiCommand {
public:
    ApiCommand(CommandType command, ApiCommandBatch* batch) : Command(command), Batch(batch) {}

    CommandType Command;
    // The batch the command was parsed into; the batch owns its commands.
    ApiCommandBatch* Batch;
    std::vector<ParameterValue> Parameters;
    std::optional<shared::ApiModel::ParameterBase> AdditionalParameters;
    bool ShowInLog = false;

    static ParameterCheck ValidateAndParseParameters(CommandType command,
                                                     const std::vector<std::string>& texts);
    static std::optional<std::string> ValidateParametersCount(CommandType command,
                                                              const std::vector<std::string>& texts);
    static ParameterCheck ValidateAndParseParameterTypes(const std::vector<std::string>& texts,
                                                         const CommandSignature& signature);
};

struct BatchParse;

class ApiCommandBatch {
public:
    explicit ApiCommandBatch(CommandSource source) : Source(source) {}

    std::int64_t RequestId = -1;
    std::optional<std::string> Model;
    std::optional<std::string> Condition;
    CombineOption ConditionCombineMode = CombineOption::Default;
    CommandSource Source;
    AttributeSource Mode = AttributeSource::Default;
    std::deque<std::shared_ptr<ApiCommand>> CommandQueue;
    std::optional<DrawingFilter> SorviPidDrawingFilter;
    // The request of the command line that started the program: the model it names is the user's own
    // choice and opens without the question a link's model asks.
    bool GivenAtStart = false;

    // Appends a command of this batch and returns it.
    ApiCommand& Add(CommandType command);

    // A JSON command message to a batch (see BatchParse).
    static BatchParse TryParse(CommandSource source, std::string_view rawMessage);
};

struct BatchParse {
    bool Success = false;
    std::shared_ptr<ApiCommandBatch> Batch;
    // The message's request identifier once it could be read, else -1: failures are answered with it.
    std::int64_t FallbackRequestId = -1;
    std::optional<std::string> ErrorMessage;
};

}  // namespace qzr::api
