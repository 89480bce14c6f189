/*
 * Defines project states as single bits, with the operators to join, test and remove them.
 */
#pragma once

#include <cstdint>

namespace qzr::model::projects {

// What the model check and the project list know about a project, as a set of bits.
enum class ProjectFlags : std::uint32_t {
    None = 0,
    Cached = 1,
    Outdated = 2,
    Invalid = 4,
    AuthenticationNeeded = 8,
    NotCompatible = 32,
    Loading = 64,
};

constexpr ProjectFlags operator|(ProjectFlags a, ProjectFlags b) {
    return static_cast<ProjectFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr ProjectFlags operator&(ProjectFlags a, ProjectFlags b) {
    return static_cast<ProjectFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr ProjectFlags& operator|=(ProjectFlags& a, ProjectFlags b) {
    return a = a | b;
}
// Clears the bits of `b` and keeps the rest: 7 without 2 is 5.
constexpr ProjectFlags Without(ProjectFlags a, ProjectFlags b) {
    return static_cast<ProjectFlags>(static_cast<std::uint32_t>(a) & ~static_cast<std::uint32_t>(b));
}
// A joined flag needs all of its bits: Cached alone does not have Cached | Outdated, as 1 & 3 is
// 1. None is never reported as set, though the mask test alone would accept it.
constexpr bool HasFlag(ProjectFlags flags, ProjectFlags flag) {
    return (flags & flag) == flag && flag != ProjectFlags::None;
}

}  // namespace qzr::model::projects
