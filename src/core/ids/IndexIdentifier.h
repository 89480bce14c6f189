#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qzr::core {

// A position in a list of T, typed so that indexes into different lists cannot be mixed up. It turns
// back into the plain index wherever one is needed.
template <typename T>
class IndexIdentifier {
public:
    constexpr IndexIdentifier() = default;
    constexpr explicit IndexIdentifier(std::int32_t index) : _index(index) {}

    constexpr std::int32_t Index() const { return _index; }
    constexpr operator std::int32_t() const { return _index; }  // NOLINT(google-explicit-constructor)

    friend constexpr bool operator==(IndexIdentifier, IndexIdentifier) = default;
    friend constexpr auto operator<=>(IndexIdentifier, IndexIdentifier) = default;

private:
    std::int32_t _index = 0;
};

}  // namespace qzr::core

template <typename T>
struct std::hash<qzr::core::IndexIdentifier<T>> {
    std::size_t operator()(qzr::core::IndexIdentifier<T> id) const noexcept {
        return std::hash<std::int32_t>{}(id.Index());
    }
};
