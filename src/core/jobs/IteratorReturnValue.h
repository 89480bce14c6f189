#pragma once

#include <optional>

namespace qzr::core {

// How a step routine hands its result to the routine that started it: the caller makes the holder, passes
// it in, and reads ReturnValue once the routine has ended. Empty until the routine sets it.
template <typename T>
struct IteratorReturnValue {
    std::optional<T> ReturnValue;
};

}  // namespace qzr::core
