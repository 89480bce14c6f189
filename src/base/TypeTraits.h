#pragma once

// Small type traits that headers of several layers need.

#include <optional>
#include <type_traits>

namespace qzr::base {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace qzr::base
