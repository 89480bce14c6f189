#include "remote/signalling/SignalingJson.h"

#include <algorithm>
#include <charconv>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "remote/signalling/SignalingDtos.h"

namespace qzr::remote::signalling {
namespace {

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string FormatIsoDateTime(const core::DateTime& value) {
    return value.ToString("yyyy-MM-ddTHH:mm:ss.FFFFFFFK");
}

std::optional<core::DateTime> ParseIsoDateTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() < 19 || !Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' || !Digits(text, 11, 2, hour) ||
        text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    std::size_t at = 19;
    std::int64_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t count = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && count < 8) {
            fraction = fraction * 10 + (text[at] - '0');
            ++at;
            ++count;
        }
        if (count < 1 || count > 7) {
            return std::nullopt;
        }
        for (; count < 7; ++count) {
            fraction *= 10;
        }
    }
    core::DateTimeKind kind = core::DateTimeKind::Unspecified;
    std::int64_t offsetMinutes = 0;
    if (at < text.size() && text[at] == 'Z') {
        kind = core::DateTimeKind::Utc;
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int hours = 0, minutes = 0;
        if (!Digits(text, at + 1, 2, hours) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !Digits(text, at + 4, 2, minutes) || hours > 14 || minutes > 59) {
            return std::nullopt;
        }
        offsetMinutes = (hours * 60 + minutes) * (text[at] == '-' ? -1 : 1);
        kind = core::DateTimeKind::Local;
        at += 6;
    }
    if (at != text.size() || year < 1 || month < 1 || month > 12 || day < 1 ||
        day > core::DateTime::DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const core::DateTime clock(year, month, day, hour, minute, second);
    const std::int64_t ticks = clock.Ticks() + fraction;
    if (kind != core::DateTimeKind::Local) {
        return core::DateTime(ticks, kind);
    }
    const std::int64_t utc = ticks - offsetMinutes * 60 * core::TimeSpan::TicksPerSecond;
    if (utc < core::DateTime::MinTicks || utc > core::DateTime::MaxTicks) {
        return std::nullopt;
    }
    return core::DateTime(utc, core::DateTimeKind::Utc).ToLocalTime();
}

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

std::size_t JsonNesting(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

const BaseDto& BaseDto::Ok() {
    static const BaseDto ok{};
    return ok;
}

}  // namespace qzr::remote::signalling
