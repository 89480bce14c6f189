#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace qzr::core {

// A JSON value that is a whole number of 32 bits, or none. A fraction, a number beyond that range or a
// value of another type is never converted: cut to 32 bits, 4294967297 would read as 1, another record's
// number, and a double beyond the range has no integer at all.
template <class Json>
std::optional<std::int32_t> WholeInt32(const Json& value) {
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.template get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(highest)
                   ? std::optional(static_cast<std::int32_t>(number))
                   : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.template get<std::int64_t>();
        return number >= lowest && number <= highest ? std::optional(static_cast<std::int32_t>(number))
                                                     : std::nullopt;
    }
    if (value.is_number_float()) {
        const double number = value.template get<double>();
        return number >= lowest && number <= highest && std::trunc(number) == number
                   ? std::optional(static_cast<std::int32_t>(number))
                   : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace qzr::core
