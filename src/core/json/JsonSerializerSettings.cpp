/*
 * Does the untemplated work behind reading and writing records: member lookup, two scans over raw
 * text, and scalar conversions. The scans share one walker that skips string contents and builds
 * no document, so they can run ahead of Parse. They do not validate; malformed text is reported by
 * Parse.
 */
#include "core/json/JsonSerializerSettings.h"

#include <algorithm>

#include <cmath>

#include "core/text/Utf8.h"
#include "math/text/NumberText.h"

namespace qzr::core {

const core::OrderedJson* FindJsonMember(const core::OrderedJson& json, std::string_view name,
                                        bool ignoreCase) {
    if (!json.is_object()) {
        return nullptr;
    }
    // The exact match goes first, so with both "Name" and "name" present each is found under its
    // own spelling. The result points into `json` and must not outlive it.
    if (const auto it = json.find(std::string(name)); it != json.end()) {
        return &*it;
    }
    if (ignoreCase) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (Utf8::EqualsIgnoreCase(it.key(), name)) {
                return &*it;
            }
        }
    }
    return nullptr;
}

namespace {

// Calls `f` with each character of a JSON text that lies outside its strings.
template <typename F>
void ForEachOutsideStrings(std::string_view text, F&& f) {
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else {
            f(c);
        }
    }
}

}  // namespace

std::int32_t JsonNestingDepth(std::string_view text) {
    std::int32_t depth = 0;
    std::int32_t deepest = 0;
    ForEachOutsideStrings(text, [&](char c) {
        if (c == '{' || c == '[') {
            // Siblings do not add up: [[1],[2]] gives 2.
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    });
    return deepest;
}

std::int64_t JsonValueCount(std::string_view text) {
    // Every value but the first follows a comma or opens an array or object.
    std::int64_t count = 1;
    // {"a":[1,2]} counts 1 plus "{", "[" and ",", which is 4: the object, the list and two
    // numbers. An empty list counts 2, so the result may be too high.
    ForEachOutsideStrings(text, [&](char c) {
        if (c == ',' || c == '{' || c == '[') {
            ++count;
        }
    });
    return count;
}

core::OrderedJson JsonFloat(float value) {
    // JSON has no form for NaN or the infinities.
    if (!std::isfinite(value)) {
        return nullptr;
    }
    return math::TryParseDouble(math::FormatFloat(value)).value_or(static_cast<double>(value));
}

Value JsonScalarToValue(const core::OrderedJson& json) {
    switch (json.type()) {
        case core::OrderedJson::value_t::boolean:
            return Value(json.get<bool>());
        case core::OrderedJson::value_t::number_integer:
            return Value(json.get<std::int64_t>());
        case core::OrderedJson::value_t::number_unsigned: {
            const auto v = json.get<std::uint64_t>();
            // The parser stores non-negative integers as unsigned, so an ordinary 42 arrives here
            // and becomes signed. Values above INT64_MAX become doubles and may lose their last
            // digits.
            return v <= static_cast<std::uint64_t>(INT64_MAX) ? Value(static_cast<std::int64_t>(v))
                                                              : Value(static_cast<double>(v));
        }
        case core::OrderedJson::value_t::number_float:
            return Value(json.get<double>());
        case core::OrderedJson::value_t::string:
            return Value(json.get<std::string>());
        default:
            return Value();
    }
}

core::OrderedJson JsonSerializerSettings::Parse(std::string_view text) {
    try {
        return core::OrderedJson::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Callers need to handle only the base error type, not the library's exceptions.
        throw base::FormatError(e.what());
    }
}

}  // namespace qzr::core
