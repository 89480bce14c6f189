#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_set>

#include "api/commands/CommandType.h"

namespace qzr::api {

// Compares command types by value and hashes a type to its value: both the hash and the equality of the
// executor's sets of command types.
struct CommandTypeComparer {
    static const CommandTypeComparer Instance;

    bool operator()(CommandType a, CommandType b) const { return a == b; }
    std::size_t operator()(CommandType type) const {
        return static_cast<std::size_t>(static_cast<std::underlying_type_t<CommandType>>(type));
    }
};

inline const CommandTypeComparer CommandTypeComparer::Instance{};

using CommandTypeSet = std::unordered_set<CommandType, CommandTypeComparer, CommandTypeComparer>;

}  // namespace qzr::api
