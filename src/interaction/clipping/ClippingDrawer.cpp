#include "interaction/clipping/ClippingDrawer.h"

#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/VolumeClippingManager.h"

namespace qzr::interaction::clipping {

namespace {

bool BoxShown(VolumeClippingManager* volume) {
    return volume != nullptr && volume->Active() && volume->Visible();
}

}  // namespace

bool ClippingDrawer::Active() const {
    auto* grid = _owners.Grid.Get();
    return BoxShown(_owners.Volume.Get()) || (grid != nullptr && grid->Active());
}

base::Generator<math::types::Bounds> ClippingDrawer::BoxWithHandles(const VolumeBehaviour& box) {
    const math::types::Vector3 handle{2 * HandleExtent, 2 * HandleExtent, 2 * HandleExtent};
    for (const VolumePointBehaviour* point : box.Points()) {
        co_yield math::types::Bounds(point->Position(), handle);
    }
    for (const VolumeMovementHandleBehaviour* mover : box.MovementHandles()) {
        if (mover->Shown()) {
            co_yield math::types::Bounds(mover->Position(), handle * 2.0F);
        }
    }
}

base::Generator<math::types::Bounds> ClippingDrawer::Bounds() const {
    if (VolumeClippingManager* volume = _owners.Volume.Get(); BoxShown(volume)) {
        co_yield volume->VolumeClippingBounds();
        if (VolumeBehaviour* box = volume->Box()) {
            for (const math::types::Bounds& shape : BoxWithHandles(*box)) {
                co_yield shape;
            }
        }
    }
    if (auto* grid = _owners.Grid.Get(); grid != nullptr && grid->Active()) {
        // Each plane as a flat box through the crossing point. With a grid scale, the planes reach ten grid
        // steps from the crossing point; otherwise as far as the view usually looks.
        const auto step = grid->CurrentScale();
        const float reach = grid->PlaneReach();
        const math::types::Vector3 c = grid->Position();
        co_yield math::types::Bounds(c, {0.0F, 2 * reach, 2 * reach});
        co_yield math::types::Bounds(c, {2 * reach, 0.0F, 2 * reach});
        co_yield math::types::Bounds(c, {2 * reach, 2 * reach, 0.0F});
        if (grid->ShowPlaneGrid() && step) {
            // The grid lines, one grid step apart, each a box that is flat in two directions.
            constexpr int lines = GridMeasurementController::GridLines;
            for (int i = -lines + 1; i < lines; ++i) {
                const float at = static_cast<float>(i) * *step;
                // On the plane across east (x fixed): lines along up and along north.
                co_yield math::types::Bounds(c + math::types::Vector3(0, 0, at), {0.0F, 2 * reach, 0.0F});
                co_yield math::types::Bounds(c + math::types::Vector3(0, at, 0), {0.0F, 0.0F, 2 * reach});
                // On the floor plane (y fixed): lines along east and along north.
                co_yield math::types::Bounds(c + math::types::Vector3(0, 0, at), {2 * reach, 0.0F, 0.0F});
                co_yield math::types::Bounds(c + math::types::Vector3(at, 0, 0), {0.0F, 0.0F, 2 * reach});
                // On the plane across north (z fixed): lines along east and along up.
                co_yield math::types::Bounds(c + math::types::Vector3(0, at, 0), {2 * reach, 0.0F, 0.0F});
                co_yield math::types::Bounds(c + math::types::Vector3(at, 0, 0), {0.0F, 2 * reach, 0.0F});
            }
        }
    }
}

}  // namespace qzr::interaction::clipping
