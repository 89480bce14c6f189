#pragma once

#include <cstdint>
#include <optional>

#include "core/ids/Guid.h"
#include "math/types/Color32.h"

namespace qzr::model::elements {

// The cached summary of an element's current part colours.
struct FilledColor {
    // The one colour all parts show now; none when they differ or the element has no parts.
    std::optional<math::types::Color32> Color;
    bool IsAnyPartOverridden = false;
};

// One row of the model's element table.
struct ElementData {
    enum class States : std::uint8_t {
        Enabled = 1,
        IsSelected = 2,
    };

    // The widest members first and the bytes together, so that a row of a large model's table wastes no
    // padding.
    // The element's box is not kept here: the element storage works it out from the part table.
    core::Guid Uid;
    std::int32_t PartsStartIndex = 0;
    std::int32_t PartsCount = 0;
    std::int32_t LoadedPartsCount = 0;
    std::uint8_t _states = static_cast<std::uint8_t>(States::Enabled);
    // Of the model session the element came from; splits path-valued attributes.
    char16_t PathSeparator = u'/';

    ElementData() = default;
    // Enabled, not selected, nothing loaded (the element storage keeps the colour summaries apart).
    ElementData(const core::Guid& uid, std::int32_t partsStartIndex, std::int32_t partsCount,
                char16_t pathSeparator)
        : Uid(uid), PartsStartIndex(partsStartIndex), PartsCount(partsCount), PathSeparator(pathSeparator) {}

    // True when all bits of the mask are set.
    // The states are set on the main thread and read by workers as well (the model hierarchy reads the
    // shown states of a new plant on a worker of its own and notices later changes by their events), so
    // the byte is read and written whole, as a relaxed atomic: a plain load and store, without a race.
    bool Get(States mask) const {
        const auto bits = static_cast<std::uint8_t>(mask);
        return (__atomic_load_n(&_states, __ATOMIC_RELAXED) & bits) == bits;
    }
    void Set(States mask, bool value) {
        const auto bits = static_cast<std::uint8_t>(mask);
        const std::uint8_t states = __atomic_load_n(&_states, __ATOMIC_RELAXED);
        __atomic_store_n(
            &_states,
            value ? static_cast<std::uint8_t>(states | bits) : static_cast<std::uint8_t>(states & ~bits),
            __ATOMIC_RELAXED);
    }
};
static_assert(sizeof(ElementData) <= 32, "a large model keeps a row for each of its elements");

}  // namespace qzr::model::elements
