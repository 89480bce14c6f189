#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qzr::model::elements {

// Which element storage an identifier belongs to.
enum class ElementSource : std::uint8_t {
    Unknown = 0,
    ThreeD = 1,
    Sketch = 2,
    SorviPid = 3,
    SorviPidSketch = 4,
    Spraying = 5,
    PointOfInterest = 6,
};

// The member name, or the number for a value outside the enumeration.
std::string ToString(ElementSource source);

// Names any element the viewer can show, select, colour or query: an id whose meaning belongs to the
// storage of its source. Used as a key of maps and sets everywhere, so equality and the hash are fixed.
class ElementIdentifier {
public:
    static const ElementIdentifier Empty;

    constexpr ElementIdentifier() = default;
    constexpr ElementIdentifier(std::int32_t id, ElementSource source) : _id(id), Source(source) {}

    constexpr std::int32_t Id() const { return _id; }

    constexpr bool Equals(const ElementIdentifier& other) const {
        return _id == other._id && Source == other.Source;
    }
    // A value of any other type is never equal to an identifier.
    template <typename T>
    constexpr bool Equals(const T&) const {
        return false;
    }
    // Orders by source first, then by id; negative, 0 or positive.
    constexpr int CompareTo(const ElementIdentifier& other) const {
        if (Source != other.Source) {
            return static_cast<int>(Source) < static_cast<int>(other.Source) ? -1 : 1;
        }
        if (_id != other._id) {
            return _id < other._id ? -1 : 1;
        }
        return 0;
    }
    // (id * 397) ^ source, wrapping around in 32 bits: stored maps and peers hash the same way.
    std::int32_t GetHashCode() const;
    // "ThreeD 42"
    std::string ToString() const;

    constexpr explicit operator std::int32_t() const { return _id; }

    friend constexpr bool operator==(const ElementIdentifier& a, const ElementIdentifier& b) {
        return a.Equals(b);
    }
    friend constexpr bool operator!=(const ElementIdentifier& a, const ElementIdentifier& b) {
        return !a.Equals(b);
    }
    friend constexpr bool operator<(const ElementIdentifier& a, const ElementIdentifier& b) {
        return a.CompareTo(b) < 0;
    }

private:
    std::int32_t _id = 0;

public:
    ElementSource Source = ElementSource::Unknown;
};

inline constexpr ElementIdentifier ElementIdentifier::Empty{0, ElementSource::Unknown};

}  // namespace qzr::model::elements

template <>
struct std::hash<qzr::model::elements::ElementIdentifier> {
    std::size_t operator()(const qzr::model::elements::ElementIdentifier& id) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(id.GetHashCode()));
    }
};
