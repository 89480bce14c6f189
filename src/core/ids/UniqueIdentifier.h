#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qzr::core {

// A 64-bit identifier typed for T, so identifiers of different kinds of objects cannot be mixed up.
// Generate draws from one counter per T for the whole program; the first identifier is 1, so a
// default-made identifier (0) never names anything.
template <typename T>
class UniqueIdentifier {
public:
    constexpr UniqueIdentifier() = default;
    constexpr explicit UniqueIdentifier(std::int64_t value) : _value(value) {}

    // Safe from any thread.
    static UniqueIdentifier Generate() { return UniqueIdentifier(Counter().fetch_add(1) + 1); }

    constexpr std::int64_t Value() const { return _value; }

    friend constexpr bool operator==(UniqueIdentifier, UniqueIdentifier) = default;
    friend constexpr auto operator<=>(UniqueIdentifier, UniqueIdentifier) = default;

private:
    static std::atomic<std::int64_t>& Counter() {
        static std::atomic<std::int64_t> counter{0};
        return counter;
    }

    std::int64_t _value = 0;
};

}  // namespace qzr::core

template <typename T>
struct std::hash<qzr::core::UniqueIdentifier<T>> {
    std::size_t operator()(qzr::core::UniqueIdentifier<T> id) const noexcept {
        return std::hash<std::int64_t>{}(id.Value());
    }
};
