#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ids/PartIdentifier.h"

namespace qzr::model::streaming {

// A set of levels for each of many parts, a bit a level (levels 0 to 7), in one open-addressed array of
// 12-byte slots: the book of loaded levels that draw nothing, which a large plant seen whole holds for
// hundreds of thousands of parts, takes some 14 bytes a part instead of a map node and a record each.
// A part is in the set while it has a level.
class PartLevelMasks {
public:
    static constexpr std::int32_t MaxLevel = 7;

    // The levels of `part`, bit L for level L; 0 when it has none.
    std::uint8_t Levels(const PartIdentifier& part) const;
    bool Contains(const PartIdentifier& part, std::int32_t level) const;
    // Adds `level` (0 to MaxLevel) to the part's levels; false when it was there already.
    bool Add(const PartIdentifier& part, std::int32_t level);
    // Takes `level` out of the part's levels; false when it was not there.
    bool Remove(const PartIdentifier& part, std::int32_t level);

    // The parts that have a level.
    std::size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    // Room for `parts` parts without growing.
    void reserve(std::size_t parts);
    void swap(PartLevelMasks& other) noexcept;

    // Calls `action(part, levels)` for each part with a level, in no particular order. The set must not
    // change meanwhile.
    template <typename Action>
    void ForEach(const Action& action) const {
        for (const Slot& slot : _slots) {
            if (slot.Levels != 0) {
                action(slot.Part, slot.Levels);
            }
        }
    }

private:
    // The levels sit in the tail padding of the part's identifier: 12 bytes a slot.
    struct Slot {
        [[no_unique_address]] PartIdentifier Part;
        // 0 for a free slot: a part in the set has a level.
        std::uint8_t Levels = 0;
    };
    static_assert(sizeof(Slot) <= 12, "a large plant keeps a slot for each part seen whole");
    // The slot of `part`, or the free slot where it would go; the array must have a free slot.
    std::size_t Find(const PartIdentifier& part) const;
    std::size_t Home(const PartIdentifier& part) const;
    void Rehash(std::size_t slots);

    std::vector<Slot> _slots;
    std::size_t _count = 0;
};

}  // namespace qzr::model::streaming
