#pragma once

// The payload of the SketchItemSelectionChange message (message type 5): sent by a sketch item when it
// becomes the selected one and by the sketch views when the selection changes. The colour panel and the
// sketch panel's conditional edit-mode toggles listen to it.

#include <memory>

#include "math/types/Color.h"

namespace qzr::shell {

// The face a selected sketch item shows to the panels that follow the selection.
class ISketchItem {
public:
    virtual ~ISketchItem() = default;
    virtual math::types::Color GetColor() const = 0;
};

struct SketchItemSelectionChangeData {
    // The sketch item that became current; none when no item is selected now.
    std::shared_ptr<ISketchItem> Current;
};

}  // namespace qzr::shell
