#pragma once

// The one entry point for cutting the plant model down to a region of interest. It knows four modes,
// keeps which one is active, switches the old mode off before a different one starts and forwards each
// request to the component that owns the mode. It also answers which elements and parts are clipped
// away (the union of the owners' sets) and which box bounds the visible region.

#include <cstdint>
#include <span>
#include <unordered_set>
#include <utility>

#include "base/Generator.h"
#include "interaction/clipping/ClippingServices.h"
#include "interaction/picking/IClippingVolumes.h"
#include "math/types/Bounds.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "model/ids/PartIdentifier.h"
#include "model/render/GraphicsClipping.h"

namespace qzr::interaction::clipping {

class GridMeasurementController;
class SorviClippingManager;
class VolumeClippingManager;

enum class ClippingMode : std::int32_t { None = 0, Volume = 1, GridMeasure = 2, Sorvi = 3 };

class ClippingController final : public IClippingVolumes {
public:
    static ClippingController& Instance();

    ClippingMode ActiveClippingMode() const { return _activeClippingMode; }
    // Only stores the mode.
    void SetActiveClippingMode(ClippingMode mode) { _activeClippingMode = mode; }

    // The clipping boxes of the picture, which the owners of the modes set (one for the run).
    model::render::GraphicsClipping& Graphics() { return _graphics; }
    const model::render::GraphicsClipping& Graphics() const { return _graphics; }

    // The owners the clipping's installer added for the loaded model; null when the owner is not in the
    // scene.
    void SetOwners(ClippingOwners owners) { _owners = std::move(owners); }
    clipping::VolumeClippingManager* VolumeClippingManager() const;
    clipping::SorviClippingManager* SorviClippingManager() const;
    clipping::GridMeasurementController* GridMeasurementController() const;

    // In Volume mode the box as it is when enumerated; nothing in the other modes.
    base::Generator<math::types::Bounds> ClippingBounds() const;

    std::unordered_set<model::elements::ElementIdentifier> GetClippedObjectIdsCopy() const;
    std::unordered_set<model::streaming::PartIdentifier> GetClippedPartIdentifiersCopy() const;

    void DisableClipping();
    void SetVolumeClipping(std::span<const model::elements::ElementIdentifier> objects);
    void SetVolumeClipping(const math::types::Bounds& bounds, bool fitCamera);
    void SetVolumeClippingOffset(float offset);
    void SetVolumeClippingEditingMode(bool active);
    void SetGridMeasureClipping();
    void SetGridMeasureClipping(const math::types::Vector3& position);
    void SetGridMeasureEditMode(bool active);
    void SetGridMeasureGridVisibility(bool visible);
    void SetSorviVolumeClipping(std::span<const model::elements::ElementIdentifier> objects);
    void SetSorviVolumeClippingEditMode(bool active);
    void SetSorviVolumeClippingOffset(float offset);

    // What picking leaves out: hits outside the volume box and inside the inverted box.
    std::optional<math::types::Bounds> VolumeClippingBounds() const override;
    std::optional<math::types::Bounds> InvertedVolumeClippingBounds() const override;

private:
    ClippingController() = default;
    void Switch(ClippingMode mode);

    ClippingMode _activeClippingMode = ClippingMode::None;
    model::render::GraphicsClipping _graphics;
    ClippingOwners _owners;
};

}  // namespace qzr::interaction::clipping
