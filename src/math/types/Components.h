#pragma once

// The components of the vector, quaternion and colour types by index, in the order the type lists them.

#include <concepts>
#include <cstddef>
#include <string>

#include "base/Errors.h"

namespace qzr::math::types {

// The index-th of `members` of `value` (const when `value` is); an index outside them is an
// ArgumentOutOfRangeError with `message`.
template <typename Value, typename Component, typename Owner, std::size_t N>
auto& ComponentAt(Value& value, int index, Component Owner::*const (&members)[N], const char* message) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        throw base::ArgumentOutOfRangeError(message);
    }
    return value.*members[index];
}

// The same, the error's message made from the index.
template <typename Value, typename Component, typename Owner, std::size_t N, typename Message>
requires std::invocable<Message, int>
auto& ComponentAt(Value& value, int index, Component Owner::*const (&members)[N], Message message) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        throw base::ArgumentOutOfRangeError(std::string(message(index)));
    }
    return value.*members[index];
}

}  // namespace qzr::math::types
