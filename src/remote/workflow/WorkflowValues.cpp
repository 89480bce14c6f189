#include "remote/workflow/WorkflowValues.h"

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/crypto/Base64.h"

namespace qzr::remote::workflow {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return core::Utf8::CompareIgnoreCase(a, b) < 0;
}

Json ParseWorkflowAnswer(std::string_view text) {
    if (signalling::JsonNesting(text) > MaxAnswerNesting) {
        throw base::FormatError("the answer nests deeper than " + std::to_string(MaxAnswerNesting) +
                                " levels");
    }
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        throw base::FormatError("the answer is no JSON");
    }
    return json;
}

const std::string& NullableText::Empty() {
    static const std::string empty;
    return empty;
}

Json WriteValue(const NullableText& value, NullableText*) {
    return value.IsNull() ? Json(nullptr) : Json(value.str());
}

void ReadValue(const Json& json, std::string_view key, NullableText& value, NullableText*) {
    if (json.is_null()) {
        value = std::nullopt;
        return;
    }
    if (!json.is_string()) {
        signalling::ThrowWrongKind(key, "a text");
    }
    value = json.get<std::string>();
}

Json WriteValue(const Bytes& value, Bytes*) {
    return shared::Base64::Encode(value.Data);
}

void ReadValue(const Json& json, std::string_view key, Bytes& value, Bytes*) {
    auto decoded = json.is_string() ? shared::Base64::Decode(json.get<std::string>()) : std::nullopt;
    if (!decoded) {
        signalling::ThrowWrongKind(key, "Base64 text");
    }
    value.Data = std::move(*decoded);
}

Json WriteValue(const LooseValue& value, LooseValue*) {
    return std::visit(
        [](const auto& item) -> Json {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return signalling::FormatIsoDateTime(item);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                return item.Value;
            } else {
                return item;
            }
        },
        value.Data);
}

void ReadValue(const Json& json, std::string_view, LooseValue& value, LooseValue*) {
    if (json.is_null()) {
        value.Data = std::monostate{};
    } else if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        if (auto date = signalling::ParseIsoDateTime(text)) {
            value.Data = *date;
        } else {
            value.Data = text;
        }
    } else if (json.is_boolean()) {
        value.Data = json.get<bool>();
    } else if (json.is_number_integer() && !json.is_number_unsigned()) {
        value.Data = json.get<std::int64_t>();
    } else if (json.is_number_unsigned() &&
               json.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
        value.Data = json.get<std::int64_t>();
    } else if (json.is_number()) {
        value.Data = json.get<double>();
    } else {
        value.Data = json;
    }
}

OrderedPropertyMap::OrderedPropertyMap(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) {
        Set(key, value);
    }
}

const LooseValue* OrderedPropertyMap::Find(std::string_view key) const {
    for (const auto& entry : _entries) {
        if (core::Utf8::CompareIgnoreCase(entry.first, key) == 0) {
            return &entry.second;
        }
    }
    return nullptr;
}

void OrderedPropertyMap::Set(std::string key, LooseValue value) {
    for (auto& entry : _entries) {
        if (core::Utf8::CompareIgnoreCase(entry.first, key) == 0) {
            entry.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(std::move(key), std::move(value));
}

Json WriteValue(const OrderedPropertyMap& value, OrderedPropertyMap*) {
    Json object = Json::object();
    for (const auto& [key, item] : value) {
        object[key] = WriteValue(item, static_cast<LooseValue*>(nullptr));
    }
    return object;
}

void ReadValue(const Json& json, std::string_view key, OrderedPropertyMap& value, OrderedPropertyMap*) {
    if (!json.is_object()) {
        signalling::ThrowWrongKind(key, "an object");
    }
    value.Clear();
    for (auto it = json.begin(); it != json.end(); ++it) {
        LooseValue item;
        ReadValue(it.value(), it.key(), item, static_cast<LooseValue*>(nullptr));
        value.Set(it.key(), std::move(item));
    }
}

}  // namespace qzr::remote::workflow
