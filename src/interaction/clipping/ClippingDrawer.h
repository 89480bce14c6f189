#pragma once

// Draws the clipping box with its handles while it is edited, and the three measurement planes of the
// grid measurement, as wire boxes after the main camera; the planes' grid lines lie one grid step apart.

#include <utility>

#include "interaction/clipping/ClippingServices.h"
#include "interaction/selection/BoundingBoxDrawer.h"

namespace qzr::interaction::clipping {

class VolumeBehaviour;

class ClippingDrawer final : public views::BoundingBoxDrawer {
public:
    // Draws in the picture of `camera` what `owners` show.
    ClippingDrawer(const IMainCameraInterface* camera, ClippingOwners owners)
        : BoundingBoxDrawer(camera), _owners(std::move(owners)) {}

    // Half the edge of a drawn handle, in scene units.
    static constexpr float HandleExtent = 0.15F;

    bool Active() const override;
    math::types::Color LineColor() const override { return {0.0F, 0.9F, 0.9F, 1.0F}; }
    base::Generator<math::types::Bounds> Bounds() const override;

    // An edited box as drawn: the box, a small box at each corner and a larger one at each shown
    // movement handle.
    static base::Generator<math::types::Bounds> BoxWithHandles(const VolumeBehaviour& box);

private:
    ClippingOwners _owners;
};

}  // namespace qzr::interaction::clipping
