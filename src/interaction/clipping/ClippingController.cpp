/*
 * Keeps at most one clipping mode active and passes requests on to the owner of that mode. The
 * calls that start a mode go through Switch, which first shuts down a different running mode, and
 * then reach their owner through Required, which throws when it is absent. Calls that adjust
 * offsets, editing or grid visibility leave the mode alone. Queries accept absent owners and
 * simply get nothing from them.
 */
#include "interaction/clipping/ClippingController.h"

#include "base/Errors.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/SorviClippingManager.h"
#include "interaction/clipping/VolumeClippingManager.h"

namespace qzr::interaction::clipping {

namespace {

// Turns an absent owner into an exception that names it, so commands fail loudly where queries
// check for null themselves.
template <typename T>
T& Required(T* owner, const char* name) {
    if (owner == nullptr) {
        throw base::InvalidOperationError(std::string(name) + " is not in the scene.");
    }
    return *owner;
}

}  // namespace

// Built on the first call and kept until the program ends, so the mode and the graphics boxes
// outlive a change of owners through SetOwners.
ClippingController& ClippingController::Instance() {
    static ClippingController instance;
    return instance;
}

// A destroyed owner is never returned; the owners of a new model come with its installation.
clipping::VolumeClippingManager* ClippingController::VolumeClippingManager() const {
    return _owners.Volume.Get();
}

clipping::SorviClippingManager* ClippingController::SorviClippingManager() const {
    return _owners.Sorvi.Get();
}

clipping::GridMeasurementController* ClippingController::GridMeasurementController() const {
    return _owners.Grid.Get();
}

// As a coroutine it reads the mode and the box while the result is enumerated, and an exception
// surfaces there too.
base::Generator<math::types::Bounds> ClippingController::ClippingBounds() const {
    switch (_activeClippingMode) {
        case ClippingMode::Volume:
            if (auto* volume = VolumeClippingManager()) {
                co_yield volume->VolumeClippingBounds();
            } else {
                // Volume mode yields exactly one box even without its owner; this one is
                // default-constructed.
                co_yield math::types::Bounds();
            }
            co_return;
        case ClippingMode::None:
        case ClippingMode::GridMeasure:
        case ClippingMode::Sorvi:
            co_return;
    }
    // Every enumerator returns above, so only a value outside the enumeration, such as a cast 4,
    // gets here.
    throw base::NotImplementedError("The clipping mode is not implemented.");
}

// Asks all three owners whatever the active mode. Each merge moves over the ids not yet present
// and leaves duplicates in the temporary set: {1, 2} merged with {2, 3} gives {1, 2, 3}. The
// volume's set is assigned, not merged, so it must come first or it would overwrite the others.
std::unordered_set<model::elements::ElementIdentifier> ClippingController::GetClippedObjectIdsCopy() const {
    std::unordered_set<model::elements::ElementIdentifier> ids;
    if (auto* volume = VolumeClippingManager()) {
        ids = volume->GetClippedObjectIdsCopy();
    }
    if (auto* sorvi = SorviClippingManager()) {
        ids.merge(sorvi->GetClippedObjectIdsCopy());
    }
    if (auto* grid = GridMeasurementController()) {
        ids.merge(grid->GetClippedObjectIdsCopy());
    }
    return ids;
}

// Builds the union the same way as GetClippedObjectIdsCopy, with the assignment first and the
// merges after it.
std::unordered_set<model::streaming::PartIdentifier> ClippingController::GetClippedPartIdentifiersCopy()
    const {
    std::unordered_set<model::streaming::PartIdentifier> parts;
    if (auto* volume = VolumeClippingManager()) {
        parts = volume->GetClippedPartIdentifiersCopy();
    }
    if (auto* sorvi = SorviClippingManager()) {
        parts.merge(sorvi->GetClippedPartIdentifiersCopy());
    }
    if (auto* grid = GridMeasurementController()) {
        parts.merge(grid->GetClippedPartIdentifiersCopy());
    }
    return parts;
}

void ClippingController::DisableClipping() {
    switch (_activeClippingMode) {
        case ClippingMode::Sorvi:
            Required(SorviClippingManager(), "SorviClippingManager").DisableClipping();
            break;
        case ClippingMode::GridMeasure:
            Required(GridMeasurementController(), "GridMeasurementController").DeactivateGridMeasure();
            break;
        case ClippingMode::Volume:
            Required(VolumeClippingManager(), "VolumeClippingManager").DisableClipping();
            break;
        case ClippingMode::None:
            break;
    }
    // Reached only when the owner has been shut down without an exception; if Required throws, the
    // mode stays as it was.
    _activeClippingMode = ClippingMode::None;
}

// Starting the active mode again skips the shutdown, so the owner receives the new start while its
// earlier clipping is still in place. The mode is stored before the owner starts, so code that
// asks for it during the start already sees the new one.
void ClippingController::Switch(ClippingMode mode) {
    if (_activeClippingMode != mode) {
        DisableClipping();
    }
    _activeClippingMode = mode;
}

void ClippingController::SetVolumeClipping(std::span<const model::elements::ElementIdentifier> objects) {
    Switch(ClippingMode::Volume);
    Required(VolumeClippingManager(), "VolumeClippingManager").StartClipping(objects);
}

void ClippingController::SetVolumeClipping(const math::types::Bounds& bounds, bool fitCamera) {
    Switch(ClippingMode::Volume);
    Required(VolumeClippingManager(), "VolumeClippingManager").StartClipping(bounds, fitCamera);
}

// Does not switch modes: the offset goes to the volume owner even while another mode is active.
void ClippingController::SetVolumeClippingOffset(float offset) {
    Required(VolumeClippingManager(), "VolumeClippingManager").SetClippingOffset(offset);
}

void ClippingController::SetVolumeClippingEditingMode(bool active) {
    Required(VolumeClippingManager(), "VolumeClippingManager").SetEditingMode(active);
}

void ClippingController::SetGridMeasureClipping() {
    Switch(ClippingMode::GridMeasure);
    Required(GridMeasurementController(), "GridMeasurementController").CreateGrid();
}

// A repeated call in grid mode reaches CreateGrid without DeactivateGridMeasure in between.
void ClippingController::SetGridMeasureClipping(const math::types::Vector3& position) {
    Switch(ClippingMode::GridMeasure);
    Required(GridMeasurementController(), "GridMeasurementController").CreateGrid(position);
}

void ClippingController::SetGridMeasureEditMode(bool active) {
    Required(GridMeasurementController(), "GridMeasurementController").SetEditMode(active);
}

void ClippingController::SetGridMeasureGridVisibility(bool visible) {
    Required(GridMeasurementController(), "GridMeasurementController").SetPlaneGridVisibility(visible);
}

void ClippingController::SetSorviVolumeClipping(std::span<const model::elements::ElementIdentifier> objects) {
    Switch(ClippingMode::Sorvi);
    Required(SorviClippingManager(), "SorviClippingManager").StartClipping(objects);
}

void ClippingController::SetSorviVolumeClippingEditMode(bool active) {
    Required(SorviClippingManager(), "SorviClippingManager").SetEditModeActive(active);
}

// Like the volume offset, this reaches its owner in any mode and throws when the owner is absent.
void ClippingController::SetSorviVolumeClippingOffset(float offset) {
    Required(SorviClippingManager(), "SorviClippingManager").SetClippingOffset(offset);
}

// Depends on the owner being active, not on _activeClippingMode, which SetActiveClippingMode can
// change without starting or stopping an owner.
std::optional<math::types::Bounds> ClippingController::VolumeClippingBounds() const {
    auto* volume = VolumeClippingManager();
    if (volume == nullptr || !volume->Active()) {
        return std::nullopt;
    }
    // While a handle is dragged the shaders already cut by the dragged box; picks follow the picture.
    return _graphics.VolumeBounds.value_or(volume->VolumeClippingBounds());
}

// Only an active grid supplies a box here; unlike VolumeClippingBounds, it does not consult
// _graphics.
std::optional<math::types::Bounds> ClippingController::InvertedVolumeClippingBounds() const {
    auto* grid = GridMeasurementController();
    if (grid == nullptr || !grid->Active()) {
        return std::nullopt;
    }
    return grid->InvertedVolumeClippingBounds();
}

}  // namespace qzr::interaction::clipping
