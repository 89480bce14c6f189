#pragma once

// What picking needs of the clipping of the 3D view: hits outside the volume clipping box and hits inside
// the grid measurement's inverted box are not shown, so they are not picked either. The clipping
// controllers register under this interface; without one nothing is clipped.

#include <optional>

#include "math/types/Bounds.h"

namespace qzr::interaction {

class IClippingVolumes {
public:
    virtual ~IClippingVolumes() = default;
    // The volume clipping box while volume clipping is active.
    virtual std::optional<math::types::Bounds> VolumeClippingBounds() const = 0;
    // The grid measurement's inverted clipping box while the grid measurement is active.
    virtual std::optional<math::types::Bounds> InvertedVolumeClippingBounds() const = 0;
};

}  // namespace qzr::interaction
