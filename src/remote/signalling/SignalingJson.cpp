#include "remote/signalling/SignalingJson.h"

#include <charconv>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "remote/signalling/SignalingDtos.h"

namespace qzr::remote::signalling {

const Json* FindMember(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    if (const auto exact = object.find(std::string(key)); exact != object.end()) {
        return &*exact;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (core::Utf8::EqualsIgnoreCase(it.key(), key)) {
            return &it.value();
        }
    }
    return nullptr;
}

void ThrowWrongKind(std::string_view key, std::string_view expected) {
    throw base::FormatError("The JSON member '" + std::string(key) + "' is not " + std::string(expected));
}

std::int64_t ParseMapKey(std::string_view key) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size() || key.empty()) {
        ThrowWrongKind(key, "a whole-number key");
    }
    return number;
}

Json ParseJsonText(std::string_view text) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        throw base::FormatError("The text is no JSON");
    }
    return json;
}

const BaseDto& BaseDto::Ok() {
    static const BaseDto ok{};
    return ok;
}

}  // namespace qzr::remote::signalling
