#pragma once

#include <memory>
#include <optional>
#include <span>

#include "base/Generator.h"
#include "core/ids/Guid.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/ids/ElementIdentifier.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/IDrawingElementStorage.h"
#include "model/elements/ISceneObjectElementStorage.h"

namespace qzr::model::elements {

// The element registry: one storage per source, and the one place where code holding an identifier of
// any source asks for the element's GUID, bounds, enabled state or colours. Each operation forwards by
// the identifier's source; a source that an operation does not serve (and Unknown, or a value outside
// the enumeration) is an ArgumentOutOfRangeError that changes nothing.
class MasterElementStorage : public std::enable_shared_from_this<MasterElementStorage> {
public:
    // The storages of the user's own objects. Their types live with the features that own the objects,
    // above the model, so the start-up creates them empty and hands them in.
    struct OwnStorages {
        std::shared_ptr<ISceneObjectElementStorage> Sketch;
        std::shared_ptr<IDrawingElementStorage> SorviPidSketch;
        std::shared_ptr<ISceneObjectElementStorage> Spraying;
        std::shared_ptr<ISceneObjectElementStorage> PointOfInterest;
    };

    // The model storage is required (ArgumentNullError). A storage left out makes the operations of its
    // source fail with InvalidOperationError and leaves it out of AllThreeDElements.
    MasterElementStorage(std::shared_ptr<ElementStorage> threeD,
                         std::shared_ptr<IDrawingElementStorage> sorviPid, OwnStorages ownStorages = {});

    ElementStorage& GetThreeDElementStorage() const { return *_threeD; }
    // The same storage, shared with work that may outlive this registry's caller (a worker's walk).
    std::shared_ptr<ElementStorage> SharedThreeDElementStorage() const { return _threeD; }
    ISceneObjectElementStorage* GetSketchElementStorage() const { return _sketch.get(); }
    IDrawingElementStorage* GetSorviPidElementStorage() const { return _sorviPid.get(); }
    IDrawingElementStorage* GetSorviPidSketchElementStorage() const { return _sorviPidSketch.get(); }
    ISceneObjectElementStorage* GetSprayingElementStorage() const { return _sprayingElementStorage.get(); }
    ISceneObjectElementStorage* GetPointOfInterestElementStorage() const {
        return _pointOfInterestElementStorage.get();
    }

    // Everything standing in the 3D scene: model elements, then sketch items, then points of interest.
    base::Generator<ElementIdentifier> AllThreeDElements() const;
    // Lazily, in order; `identifiers` must outlive the walk. An identifier of an unsupported source fails
    // when the walk reaches it.
    base::Generator<core::Guid> GetUids(std::span<const ElementIdentifier> identifiers) const;
    base::Generator<math::types::Bounds> GetBounds(std::span<const ElementIdentifier> identifiers) const;

    // Asks the P&ID element storage first, then the P&ID sketch storage.
    bool TryGetElementStorageIdentifier(const core::Guid& uid, const IDrawingElementStorage::Drawing& drawing,
                                        ElementIdentifier& identifier) const;

    core::Guid GetUid(const ElementIdentifier& id) const;
    math::types::Bounds GetBounds(const ElementIdentifier& id) const;
    bool GetEnabled(const ElementIdentifier& id) const;
    void SetEnabled(const ElementIdentifier& id, bool value) const;
    IDrawingElementStorage::Drawing GetSorviPid(const ElementIdentifier& id) const;
    void SetFilledColor(const ElementIdentifier& id, const std::optional<math::types::Color32>& color) const;
    void SetAspectColor(const ElementIdentifier& id, std::int32_t aspect,
                        const std::optional<math::types::Color32>& color) const;
    std::optional<math::types::Color32> GetFilledColor(const ElementIdentifier& id) const;
    std::optional<math::types::Color32> CalculateCurrentPrimaryColor(const ElementIdentifier& id) const;

private:
    ISceneObjectElementStorage& SceneStorage(const ElementIdentifier& id) const;
    IDrawingElementStorage& DrawingStorage(const ElementIdentifier& id) const;

    std::shared_ptr<ElementStorage> _threeD;
    std::shared_ptr<ISceneObjectElementStorage> _sketch;
    std::shared_ptr<IDrawingElementStorage> _sorviPid;
    std::shared_ptr<IDrawingElementStorage> _sorviPidSketch;
    std::shared_ptr<ISceneObjectElementStorage> _sprayingElementStorage;
    std::shared_ptr<ISceneObjectElementStorage> _pointOfInterestElementStorage;
};

}  // namespace qzr::model::elements
