#pragma once

// Clip to the selection: hides every 3D element except the selected ones and, with an offset of 0 or
// more, the elements whose parts lie within that offset of a selected element. Whole elements stay or go;
// the hidden parts are neither loaded nor drawn. One of the clipping modes of the ClippingController.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>

#include "engine/scene/Component.h"
#include "interaction/clipping/ClippingServices.h"
#include "model/ids/ElementIdentifier.h"
#include "model/meshes/ClippedPartSet.h"

namespace qzr::interaction::clipping {

class SorviClippingManager final : public engine::Component {
public:
    static constexpr std::int32_t _partLimit = 1000;

    explicit SorviClippingManager(ClippingServices services);
    ~SorviClippingManager() override;

    // Each property stores its value and writes it to the GUI state store every time it is set.
    bool Active() const { return _active; }
    void SetActive(bool value);
    bool EditModeActive() const { return _editModeActive; }
    void SetEditModeActive(bool value);
    float ClippingOffset() const { return _clippingOffset; }
    void SetClippingOffsetValue(float value);

    // Clips around the elements; above _partLimit elements the user is asked first.
    void StartClipping(std::span<const model::elements::ElementIdentifier> selection);
    // Sets the offset and, when clipping is applied, recomputes the hidden parts.
    void SetClippingOffset(float offset);
    void SetEditMode(bool active) { SetEditModeActive(active); }
    void DisableClipping();

    model::meshes::ClippedPartSet::Parts GetClippedPartIdentifiersCopy() const;
    std::unordered_set<model::elements::ElementIdentifier> GetClippedObjectIdsCopy() const;

    const std::unordered_set<model::elements::ElementIdentifier>& SelectedObjects() const {
        return _selectedObjects;
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ProcessSelectedBounds();

    ClippingServices _services;
    bool _active = false;
    bool _editModeActive = false;
    std::unordered_set<model::elements::ElementIdentifier> _selectedObjects;
    std::shared_ptr<model::meshes::ClippedPartSet> _clippedObjectIds =
        std::make_shared<model::meshes::ClippedPartSet>();
    float _clippingOffset = -1.0F;
};

}  // namespace qzr::interaction::clipping
