#include "api/commands/ApiCommand.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "api/commands/LogText.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "math/text/NumberText.h"

namespace qzr::api {

namespace {

constexpr math::NumberStyles kNumberStyles =
    math::NumberStyles::Float | math::NumberStyles::AllowTrailingSign | math::NumberStyles::AllowParentheses |
    math::NumberStyles::AllowThousands;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

std::optional<math::types::Color> ParseColor(std::string_view text) {
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    float channels[4] = {0.0F, 0.0F, 0.0F, 1.0F};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0F;
    }
    return math::types::Color(channels[0], channels[1], channels[2], channels[3]);
}

std::optional<ParameterValue> ParseOne(const std::string& text, ApiParameterType type, std::string& error) {
    switch (type) {
        case ApiParameterType::Bool: {
            const std::string_view trimmed = base::Ascii::Trim(text);
            if (base::Ascii::EqualsIgnoreCase(trimmed, "true")) {
                return ParameterValue(true);
            }
            if (base::Ascii::EqualsIgnoreCase(trimmed, "false")) {
                return ParameterValue(false);
            }
            error = "Expected a boolean (true, false), got: " + text;
            return std::nullopt;
        }
        case ApiParameterType::String:
            return ParameterValue(text);
        case ApiParameterType::Number:
            if (const auto value =
                    math::TryParseDouble(text, kNumberStyles | math::NumberStyles::AllowExponent)) {
                return ParameterValue(*value);
            }
            error = "Expected a number (1234, 1234.5678), got: " + text;
            return std::nullopt;
        case ApiParameterType::Color:
            if (const auto value = ParseColor(text)) {
                return ParameterValue(*value);
            }
            error = "Expected a color (#FF00FF, #FF00FF00), got: " + text;
            return std::nullopt;
        case ApiParameterType::Long:
            if (const auto value =
                    math::TryParseInt64(text, kNumberStyles | math::NumberStyles::AllowExponent)) {
                return ParameterValue(*value);
            }
            error = "Expected an integer (1234, 1234.0), got: " + text;
            return std::nullopt;
    }
    error = "Unknown parameter type";
    return std::nullopt;
}

}  // namespace

bool IgnoreCaseLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> ApiCommand::ValidateParametersCount(CommandType command,
                                                               const std::vector<std::string>& texts) {
    if (!IsKnownCommand(command) || command == CommandType::LoadModel) {
        return "Unknown command " + CommandName(command);
    }
    const CommandSignature& signature = SignatureOf(command);
    const auto count = static_cast<std::int64_t>(texts.size());
    if (count < signature.Least) {
        return core::Format("Not enough parameters for command {0}. Expected {1} got {2}.",
                            CommandName(command), signature.Least, count);
    }
    if (count > signature.Greatest) {
        return core::Format("Too many parameters for command {0}. Expected {1} got {2}.",
                            CommandName(command), signature.Greatest, count);
    }
    return std::nullopt;
}

ParameterCheck ApiCommand::ValidateAndParseParameterTypes(const std::vector<std::string>& texts,
                                                          const CommandSignature& signature) {
    ParameterCheck check;
    std::vector<ParameterValue> parsed;
    parsed.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string error;
        auto value = ParseOne(texts[i], signature.TypeAt(i), error);
        if (!value) {
            check.ErrorMessage = std::move(error);
            return check;
        }
        parsed.push_back(std::move(*value));
    }
    check.Success = true;
    check.Parameters = std::move(parsed);
    return check;
}

ParameterCheck ApiCommand::ValidateAndParseParameters(CommandType command,
                                                      const std::vector<std::string>& texts) {
    if (auto error = ValidateParametersCount(command, texts)) {
        ParameterCheck check;
        check.ErrorMessage = std::move(error);
        return check;
    }
    return ValidateAndParseParameterTypes(texts, SignatureOf(command));
}

ApiCommand& ApiCommandBatch::Add(CommandType command) {
    CommandQueue.push_back(std::make_shared<ApiCommand>(command, this));
    return *CommandQueue.back();
}

BatchParse ApiCommandBatch::TryParse(CommandSource source, std::string_view rawMessage) {
    BatchParse result;
    const auto fail = [&](std::string message) {
        core::Logger().LogError(
            core::Format("Can't parse API-Message '{0}': {1}", RawMessageForLog(rawMessage), message));
        result.Batch.reset();
        result.ErrorMessage = std::move(message);
        return result;
    };
    if (!core::Utf8::IsValid(rawMessage)) {
        return fail("The command message is no valid UTF-8 text");
    }
    core::OrderedJson json;
    try {
        json = core::OrderedJson::parse(rawMessage);
    } catch (const nlohmann::json::parse_error& error) {
        return fail("The command message is no valid JSON (the fault lies at byte " +
                    std::to_string(error.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        // A number beyond what a double holds is refused by the reader, not a parse error.
        return fail("The command message is no valid JSON (a number is out of range)");
    }
    if (!json.is_object()) {
        return fail("The command message is no JSON object");
    }
    // The request identifier answers a message that fails further on, once it could be read.
    if (const auto it = json.find("RequestId"); it != json.end() && it->is_number_integer()) {
        const auto id = it->get<std::int64_t>();
        if (id >= std::numeric_limits<std::int32_t>::min() &&
            id <= std::numeric_limits<std::int32_t>::max()) {
            result.FallbackRequestId = id;
        }
    }
    shared::ApiModel::InternalApiCommand message;
    try {
        message = json.get<shared::ApiModel::InternalApiCommand>();
    } catch (const nlohmann::json::out_of_range&) {
        return fail("The command message holds a number out of range");
    } catch (const nlohmann::json::exception&) {
        return fail("The command message holds a value of the wrong kind");
    } catch (const base::Error& error) {
        return fail(error.what());
    }

    auto batch = std::make_shared<ApiCommandBatch>(
        message.Source == CommandSource::Query ? CommandSource::Query : source);
    batch->RequestId = message.RequestId;
    batch->Condition = message.Condition;
    batch->Mode = message.Target == shared::ApiModel::ApiTarget::Sorvipid ? AttributeSource::SorviPid
                                                                          : AttributeSource::Default;
    if (message.AdditionalParameters && message.AdditionalParameters->SorviPidDrawingFilter &&
        !message.AdditionalParameters->SorviPidDrawingFilter->empty()) {
        const auto& names = *message.AdditionalParameters->SorviPidDrawingFilter;
        batch->SorviPidDrawingFilter = DrawingFilter(names.begin(), names.end());
    }
    result.FallbackRequestId = batch->RequestId;
    if (message.ConditionCombineMode && !message.ConditionCombineMode->empty()) {
        const auto mode = ParseCombineOption(*message.ConditionCombineMode);
        if (!mode) {
            return fail("Can't parse condition combine mode: " + *message.ConditionCombineMode);
        }
        batch->ConditionCombineMode = *mode;
    }
    batch->Model = message.Model;
    const auto command = message.Command ? ParseCommandType(*message.Command) : std::nullopt;
    if (!command) {
        return fail("Can't parse API-Command: " + message.Command.value_or(""));
    }
    ApiCommand& apiCommand = batch->Add(*command);
    apiCommand.AdditionalParameters = message.AdditionalParameters;
    if (!message.CommandParameters) {
        core::Logger().LogError("CommandParameters should never be empty. RawMessage: " +
                                RawMessageForLog(rawMessage));
    }
    ParameterCheck check = ApiCommand::ValidateAndParseParameters(
        *command, message.CommandParameters.value_or(std::vector<std::string>{}));
    if (!check.Success) {
        return fail(check.ErrorMessage.value_or(""));
    }
    apiCommand.Parameters = std::move(*check.Parameters);
    result.Success = true;
    result.Batch = std::move(batch);
    result.ErrorMessage.reset();
    return result;
}

}  // namespace qzr::api
