#include "remote/workflow/WorkflowValues.h"

#include <cstdio>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/crypto/Base64.h"

namespace qzr::remote::workflow {
namespace {

constexpr std::int64_t TicksPerDay = 86'400LL * DateTime::TicksPerSecond;

// Days from 0001-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 306;  // 0000-03-01 based, shifted to 0001-01-01
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 306;
    const std::int64_t era = days / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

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

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             std::int64_t fractionTicks, Kinds kind, std::int32_t offsetMinutes) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        fractionTicks < 0 || fractionTicks >= TicksPerSecond || offsetMinutes < -14 * 60 ||
        offsetMinutes > 14 * 60) {
        throw base::ArgumentError("The date and time is out of range");
    }
    DateTime value;
    value.Ticks = DaysFromCivil(year, month, day) * TicksPerDay +
                  (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TicksPerSecond +
                  fractionTicks;
    value.Kind = kind;
    value.OffsetMinutes = kind == Kinds::Local ? offsetMinutes : 0;
    return value;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, month) ||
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
    Kinds kind = Kinds::Unspecified;
    std::int32_t offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        kind = Kinds::Utc;
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int hours = 0, minutes = 0;
        if (!Digits(text, at + 1, 2, hours) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !Digits(text, at + 4, 2, minutes) || minutes > 59) {
            return std::nullopt;
        }
        offset = (hours * 60 + minutes) * (text[at] == '-' ? -1 : 1);
        kind = Kinds::Local;
        at += 6;
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    try {
        return FromParts(year, month, day, hour, minute, second, fraction, kind, offset);
    } catch (const base::ArgumentError&) {
        return std::nullopt;
    }
}

std::string DateTime::ToString() const {
    int year = 0, month = 0, day = 0;
    CivilFromDays(Ticks / TicksPerDay, year, month, day);
    const std::int64_t inDay = Ticks % TicksPerDay;
    const std::int64_t seconds = inDay / TicksPerSecond;
    std::int64_t fraction = inDay % TicksPerSecond;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    std::string text = buffer;
    if (fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
        std::string digits = buffer;
        while (digits.back() == '0') {
            digits.pop_back();
        }
        text += digits;
    }
    if (Kind == Kinds::Utc) {
        text += 'Z';
    } else if (Kind == Kinds::Local) {
        const std::int32_t magnitude = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
        std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", OffsetMinutes < 0 ? '-' : '+', magnitude / 60,
                      magnitude % 60);
        text += buffer;
    }
    return text;
}

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return core::Utf8::CompareIgnoreCase(a, b) < 0;
}

Json WriteValue(const DateTime& value, DateTime*) {
    return value.ToString();
}

void ReadValue(const Json& json, std::string_view key, DateTime& value, DateTime*) {
    const auto parsed = json.is_string() ? DateTime::Parse(json.get<std::string>()) : std::nullopt;
    if (!parsed) {
        signalling::ThrowWrongKind(key, "a date and time");
    }
    value = *parsed;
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

Json WriteValue(const PropertyValue& value, PropertyValue*) {
    return std::visit(
        [](const auto& item) -> Json {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return item.ToString();
            } else {
                return item;
            }
        },
        value.Data);
}

void ReadValue(const Json& json, std::string_view, PropertyValue& value, PropertyValue*) {
    if (json.is_null()) {
        value.Data = std::monostate{};
    } else if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        if (auto date = DateTime::Parse(text)) {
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

}  // namespace qzr::remote::workflow
