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
    auto* grid = GridMeasurementController::Instance();
    return BoxShown(VolumeClippingManager::Instance()) || (grid != nullptr && grid->Active());
}

base::Generator<math::types::Bounds> ClippingDrawer::Bounds() const {
    if (VolumeClippingManager* volume = VolumeClippingManager::Instance(); BoxShown(volume)) {
        co_yield volume->VolumeClippingBounds();
        if (VolumeBehaviour* box = volume->Box()) {
            const math::types::Vector3 handle{2 * HandleExtent, 2 * HandleExtent, 2 * HandleExtent};
            for (const VolumePointBehaviour* point : box->Points()) {
                co_yield math::types::Bounds(point->Position(), handle);
            }
            for (const VolumeMovementHandleBehaviour* mover : box->MovementHandles()) {
                if (mover->Shown()) {
                    co_yield math::types::Bounds(mover->Position(), handle * 2.0F);
                }
            }
        }
    }
    if (auto* grid = GridMeasurementController::Instance(); grid != nullptr && grid->Active()) {
        // Each plane as a flat box through the crossing point, reaching as far as the view usually looks.
        constexpr float reach = 50.0F;
        const math::types::Vector3 c = grid->Position();
        co_yield math::types::Bounds(c, {0.0F, 2 * reach, 2 * reach});
        co_yield math::types::Bounds(c, {2 * reach, 0.0F, 2 * reach});
        co_yield math::types::Bounds(c, {2 * reach, 2 * reach, 0.0F});
    }
}

}  // namespace qzr::interaction::clipping
