#include "shared/api/ApiCommandMessage.h"

#include "base/Errors.h"
#include "shared/api/JsonFields.h"

namespace qzr::shared::ApiModel {

using detail::Get;
using detail::Put;

namespace {

// Names or numbers: the command interface reads either from the text.
void GetNameOrNumber(const core::OrderedJson& json, const char* key, std::optional<std::string>& field) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        field.reset();
    } else if (it->is_number_integer()) {
        field = std::to_string(it->get<std::int64_t>());
    } else {
        field = it->get<std::string>();
    }
}

}  // namespace

void from_json(const core::OrderedJson& json, ApiCommandMessage& value) {
    Get(json, "Model", value.Model);
    Get(json, "Condition", value.Condition);
    GetNameOrNumber(json, "ConditionCombineMode", value.ConditionCombineMode);
    GetNameOrNumber(json, "Command", value.Command);
    Get(json, "RequestId", value.RequestId);
    Get(json, "CommandParameters", value.CommandParameters);
    Get(json, "Target", value.Target);
    Get(json, "AdditionalParameters", value.AdditionalParameters);
}

void to_json(core::OrderedJson& json, const ApiCommandMessage& value) {
    json = core::OrderedJson::object();
    Put(json, "Model", value.Model);
    Put(json, "Condition", value.Condition);
    Put(json, "ConditionCombineMode", value.ConditionCombineMode);
    Put(json, "Command", value.Command);
    Put(json, "RequestId", value.RequestId);
    Put(json, "CommandParameters", value.CommandParameters);
    Put(json, "Target", value.Target);
    Put(json, "AdditionalParameters", value.AdditionalParameters);
}

void from_json(const core::OrderedJson& json, InternalApiCommand& value) {
    from_json(json, static_cast<ApiCommandMessage&>(value));
    Get(json, "Source", value.Source);
}

void to_json(core::OrderedJson& json, const InternalApiCommand& value) {
    to_json(json, static_cast<const ApiCommandMessage&>(value));
    Put(json, "Source", value.Source);
}

InternalApiCommand InternalApiCommand::Parse(std::string_view text) {
    try {
        const auto json = core::OrderedJson::parse(text);
        if (!json.is_object()) {
            throw base::FormatError("The command message is no JSON object");
        }
        return json.get<InternalApiCommand>();
    } catch (const nlohmann::json::parse_error& e) {
        throw base::FormatError("The command message is no valid JSON (the fault lies at byte " +
                                std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::out_of_range&) {
        throw base::FormatError("The command message holds a number out of range");
    } catch (const nlohmann::json::exception&) {
        throw base::FormatError("The command message holds a value of the wrong kind");
    }
}

}  // namespace qzr::shared::ApiModel
