#include "model/streaming/PartLevelMasks.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/Errors.h"

namespace qzr::model::streaming {

namespace {

// At most seven parts for every eight slots, so that a probe ends soon.
std::size_t SlotsFor(std::size_t parts) {
    return parts + parts / 7 + 1;
}

std::uint8_t Bit(std::int32_t level) {
    if (level < 0 || level > PartLevelMasks::MaxLevel) {
        throw base::ArgumentOutOfRangeError("A level kept as a bit must lie between 0 and 7");
    }
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(level));
}

}  // namespace

std::size_t PartLevelMasks::Home(const PartIdentifier& part) const {
    // The part's 32-bit hash spread over 64 bits, then taken to the slot count.
    std::uint64_t h = std::hash<PartIdentifier>()(part) + 0x9E3779B97F4A7C15ULL;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    h ^= h >> 31;
    return static_cast<std::size_t>(h % _slots.size());
}

std::size_t PartLevelMasks::Find(const PartIdentifier& part) const {
    std::size_t index = Home(part);
    while (_slots[index].Levels != 0 && _slots[index].Part != part) {
        index = index + 1 == _slots.size() ? 0 : index + 1;
    }
    return index;
}

std::uint8_t PartLevelMasks::Levels(const PartIdentifier& part) const {
    return _count == 0 ? 0 : _slots[Find(part)].Levels;
}

bool PartLevelMasks::Contains(const PartIdentifier& part, std::int32_t level) const {
    return (Levels(part) & Bit(level)) != 0;
}

bool PartLevelMasks::Add(const PartIdentifier& part, std::int32_t level) {
    const std::uint8_t bit = Bit(level);
    if (SlotsFor(_count + 1) > _slots.size()) {
        Rehash(SlotsFor(std::max<std::size_t>(16, (_count + 1) * 2)));
    }
    Slot& slot = _slots[Find(part)];
    if (slot.Levels == 0) {
        slot.Part = part;
        ++_count;
    } else if ((slot.Levels & bit) != 0) {
        return false;
    }
    slot.Levels = static_cast<std::uint8_t>(slot.Levels | bit);
    return true;
}

bool PartLevelMasks::Remove(const PartIdentifier& part, std::int32_t level) {
    const std::uint8_t bit = Bit(level);
    if (_count == 0) {
        return false;
    }
    std::size_t hole = Find(part);
    if ((_slots[hole].Levels & bit) == 0) {
        return false;
    }
    _slots[hole].Levels = static_cast<std::uint8_t>(_slots[hole].Levels & ~bit);
    if (_slots[hole].Levels != 0) {
        return true;
    }
    --_count;
    // The part leaves its slot: the parts after it in the same run move back where they would have gone
    // had it never been there, so that every probe still ends at a free slot only past its part.
    const std::size_t size = _slots.size();
    std::size_t next = hole;
    while (true) {
        next = next + 1 == size ? 0 : next + 1;
        if (_slots[next].Levels == 0) {
            break;
        }
        const std::size_t home = Home(_slots[next].Part);
        // The slot stays when its home lies cyclically in (hole, next].
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays) {
            _slots[hole] = _slots[next];
            hole = next;
        }
    }
    _slots[hole] = Slot{};
    return true;
}

void PartLevelMasks::reserve(std::size_t parts) {
    if (SlotsFor(parts) > _slots.size()) {
        Rehash(SlotsFor(parts));
    }
}

void PartLevelMasks::swap(PartLevelMasks& other) noexcept {
    _slots.swap(other._slots);
    std::swap(_count, other._count);
}

void PartLevelMasks::Rehash(std::size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(_slots);
    for (const Slot& slot : old) {
        if (slot.Levels != 0) {
            _slots[Find(slot.Part)] = slot;
        }
    }
}

}  // namespace qzr::model::streaming
