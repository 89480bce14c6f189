#pragma once

// What the colour panel of the P&ID sheets asks of the sheet viewer: the colour the selected elements of
// the open sheet share, colouring them (or the text markers of the loaded sheets when none is selected),
// and taking every colour of the open sheet away. Registered by the P&ID viewer.

#include <optional>

#include "core/messages/Event.h"
#include "math/types/Color.h"

namespace qzr::model::render {

class ISorviPidColouring {
public:
    virtual ~ISorviPidColouring() = default;
    // Raised when the selection of any sheet changed.
    virtual core::Event<>& OnSelectionChanged() = 0;
    // The colour all selected elements of the open sheet share; none when none is selected or they differ.
    virtual std::optional<math::types::Color> SelectedSharedColor() = 0;
    // Colours the selected elements (and clears the selection): with onlySetOpacity their own colour
    // with `opacity` as alpha, else `color` with that alpha, or no assigned colour without one.
    virtual void ColorChanged(const std::optional<math::types::Color>& color, float opacity,
                              bool onlySetOpacity) = 0;
    // Every element of the open sheet loses its assigned colour.
    virtual void UndoColor() = 0;
};

}  // namespace qzr::model::render
