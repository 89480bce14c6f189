#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/ids/ElementIdentifier.h"

namespace qzr::attributes {

// A set of elements for intersections and unions of many of them: a few elements are kept as a hash
// set; once there are more, one bit per element number and source (numbers far out of the model's
// range stay in the hash set), so that combining two sets goes word by word.
class ElementBits {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;

    void Insert(const ElementIdentifier& element);
    template <typename It>
    void Insert(It first, It last) {
        for (; first != last; ++first) {
            Insert(*first);
        }
    }
    bool Contains(const ElementIdentifier& element) const;
    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // This set and the other one: all elements of both, or the elements in both.
    void UniteWith(const ElementBits& other);
    void IntersectWith(const ElementBits& other);
    // In their order: source by source, by number.
    std::vector<ElementIdentifier> Elements() const;

private:
    // Above this many elements of the hash set the bits are used.
    static constexpr std::size_t HashSetLimit = 1024;
    // Numbers from 0 up to this many have their bit; 2^28 bits are 32 MB a source at most.
    static constexpr std::int64_t BitLimit = std::int64_t{1} << 28;
    static constexpr std::size_t Sources = 8;

    static bool HasBit(const ElementIdentifier& element) {
        return element.Id() >= 0 && element.Id() < BitLimit &&
               static_cast<std::size_t>(element.Source) < Sources;
    }
    void SetBit(const ElementIdentifier& element);
    void UseBits();

    bool _bits = false;
    std::array<std::vector<std::uint64_t>, Sources> _words;
    std::size_t _bitCount = 0;
    // Without bits every element; with them those that have no bit.
    std::unordered_set<ElementIdentifier> _others;
};

}  // namespace qzr::attributes
