#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::core {

// A signed duration counted in ticks of 100 nanoseconds, the resolution every stored time in the
// program has. Conversions from fractional units round to whole milliseconds, halves away from zero,
// which is what stored animation times and day/night offsets were written with.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr std::int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr std::int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr std::int64_t TicksPerDay = TicksPerHour * 24;

    static const TimeSpan Zero;
    static const TimeSpan MinValue;
    static const TimeSpan MaxValue;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : _ticks(ticks) {}
    // Out of range is an ArgumentOutOfRangeError.
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    // Rounded to whole milliseconds, halves away from zero. NaN is an ArgumentError, a value beyond the
    // range an OverflowError.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }

    constexpr std::int64_t Ticks() const { return _ticks; }
    // Components of the duration; all carry the sign of the whole.
    constexpr int Days() const { return static_cast<int>(_ticks / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((_ticks / TicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((_ticks / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((_ticks / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const { return static_cast<int>((_ticks / TicksPerMillisecond) % 1000); }

    double TotalDays() const { return static_cast<double>(_ticks) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(_ticks) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(_ticks) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(_ticks) / TicksPerSecond; }
    double TotalMilliseconds() const;

    // The absolute value; MinValue has none and is an OverflowError.
    TimeSpan Duration() const;
    // MinValue has no negation and is an OverflowError.
    TimeSpan Negate() const;
    // Overflow is an OverflowError.
    TimeSpan Add(TimeSpan other) const;
    TimeSpan Subtract(TimeSpan other) const;

    // "c" (also "t", "T" and empty): [-][d.]hh:mm:ss[.fffffff]. "g": [-][d:]h:mm:ss[.FFFFFFF].
    // "G": [-]d:hh:mm:ss.fffffff. Otherwise a custom format of d..dddddddd, h, hh, m, mm, s, ss,
    // f..fffffff, F..FFFFFFF, quoted literals, '\' escapes and '%'; custom formats write no sign.
    // Any other letter is a FormatError.
    std::string ToString(std::string_view format = {}) const;

    // [ws][-]{ d | [d.]h:m[:s[.f]] | d:h:m:s[.f] }[ws] with hours 0-23, minutes and seconds 0-59 and
    // at most seven fraction digits. Malformed text is a FormatError, a component out of range an
    // OverflowError; TryParse gives nothing for either.
    static TimeSpan Parse(std::string_view text);
    static std::optional<TimeSpan> TryParse(std::string_view text);

    friend constexpr bool operator==(TimeSpan, TimeSpan) = default;
    friend constexpr std::strong_ordering operator<=>(TimeSpan, TimeSpan) = default;

    TimeSpan operator-() const { return Negate(); }
    constexpr TimeSpan operator+() const { return *this; }
    friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return a.Add(b); }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
    TimeSpan& operator+=(TimeSpan other) { return *this = Add(other); }
    TimeSpan& operator-=(TimeSpan other) { return *this = Subtract(other); }

private:
    std::int64_t _ticks = 0;
};

inline constexpr TimeSpan TimeSpan::Zero{0};
inline constexpr TimeSpan TimeSpan::MinValue{INT64_MIN};
inline constexpr TimeSpan TimeSpan::MaxValue{INT64_MAX};

}  // namespace qzr::core

template <>
struct std::hash<qzr::core::TimeSpan> {
    std::size_t operator()(qzr::core::TimeSpan span) const noexcept {
        return std::hash<std::int64_t>()(span.Ticks());
    }
};
