#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qzr::core {

// Identifier of an entry in the mesh caches. Generate() draws from one program-wide counter, so identifiers
// never repeat within a run; the first is 1, and a default-made entry (0) names nothing.
class CacheEntry {
public:
    constexpr CacheEntry() = default;
    constexpr explicit CacheEntry(std::uint64_t id) : _id(id) {}

    // Safe to call from any thread.
    static CacheEntry Generate();

    constexpr std::uint64_t Id() const { return _id; }

    friend constexpr bool operator==(CacheEntry a, CacheEntry b) { return a._id == b._id; }
    friend constexpr bool operator!=(CacheEntry a, CacheEntry b) { return a._id != b._id; }

private:
    std::uint64_t _id = 0;
};

}  // namespace qzr::core

template <>
struct std::hash<qzr::core::CacheEntry> {
    std::size_t operator()(qzr::core::CacheEntry entry) const noexcept {
        return std::hash<std::uint64_t>{}(entry.Id());
    }
};
