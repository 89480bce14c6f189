/*
 * Routes each request on an element to the storage of its identifier's source. Model elements are
 * reached through the handle that GetElementProperties returns, the other sources through
 * SceneStorage or DrawingStorage, which pick the storage and raise the errors. An operation
 * therefore handles ThreeD itself, where it serves that source, and leaves the refusal of wrong
 * sources to these two. The lookup by drawing and the walk over the scene are given no source, so
 * they pass over storages that are null instead of failing.
 */
#include "model/elements/MasterElementStorage.h"

#include "base/Errors.h"

namespace qzr::model::elements {

namespace {

[[noreturn]] void ThrowUnsupported() {
    throw base::ArgumentOutOfRangeError("Specified argument was out of the range of valid values.");
}

// Separates the two failures: here the source is one the operation serves, but its storage was not
// handed in. The returned reference stays valid as long as the registry holds the storage.
template <typename Storage>
Storage& Present(const std::shared_ptr<Storage>& storage, ElementSource source) {
    if (storage == nullptr) {
        throw base::InvalidOperationError("No element storage is registered for " + ToString(source));
    }
    return *storage;
}

}  // namespace

MasterElementStorage::MasterElementStorage(std::shared_ptr<ElementStorage> threeD,
                                           std::shared_ptr<IDrawingElementStorage> sorviPid,
                                           OwnStorages ownStorages)
    : _threeD(std::move(threeD)),
      _sketch(std::move(ownStorages.Sketch)),
      _sorviPid(std::move(sorviPid)),
      _sorviPidSketch(std::move(ownStorages.SorviPidSketch)),
      _sprayingElementStorage(std::move(ownStorages.Spraying)),
      _pointOfInterestElementStorage(std::move(ownStorages.PointOfInterest)) {
    // The member is tested because the parameter has been moved from by now and is null either
    // way. The other storages may be null; Present reports them on use.
    if (_threeD == nullptr) {
        throw base::ArgumentNullError("threeD");
    }
}

ISceneObjectElementStorage& MasterElementStorage::SceneStorage(const ElementIdentifier& id) const {
    switch (id.Source) {
        case ElementSource::Sketch:
            return Present(_sketch, id.Source);
        case ElementSource::Spraying:
            return Present(_sprayingElementStorage, id.Source);
        case ElementSource::PointOfInterest:
            return Present(_pointOfInterestElementStorage, id.Source);
        // ThreeD ends here too, so callers must deal with it first. The drawing sources also fail
        // here, which is how GetBounds refuses a SorviPid identifier.
        default:
            ThrowUnsupported();
    }
}

IDrawingElementStorage& MasterElementStorage::DrawingStorage(const ElementIdentifier& id) const {
    switch (id.Source) {
        case ElementSource::SorviPid:
            return Present(_sorviPid, id.Source);
        case ElementSource::SorviPidSketch:
            return Present(_sorviPidSketch, id.Source);
        default:
            ThrowUnsupported();
    }
}

base::Generator<ElementIdentifier> MasterElementStorage::AllThreeDElements() const {
    for (const auto& id : _threeD->Ids()) {
        co_yield id;
    }
    // Sprayings have a storage but are not part of this walk. Ids of two storages may have the
    // same number; their source tells them apart.
    for (const ISceneObjectElementStorage* storage : {_sketch.get(), _pointOfInterestElementStorage.get()}) {
        if (storage == nullptr) {
            continue;
        }
        for (const auto& id : storage->Ids()) {
            co_yield id;
        }
    }
}

// The coroutine also keeps a plain pointer to this registry, so the registry must outlive the walk
// just as the identifiers must.
base::Generator<core::Guid> MasterElementStorage::GetUids(
    std::span<const ElementIdentifier> identifiers) const {
    for (const auto& id : identifiers) {
        co_yield GetUid(id);
    }
}

base::Generator<math::types::Bounds> MasterElementStorage::GetBounds(
    std::span<const ElementIdentifier> identifiers) const {
    for (const auto& id : identifiers) {
        co_yield GetBounds(id);
    }
}

bool MasterElementStorage::TryGetElementStorageIdentifier(const core::Guid& uid,
                                                          const IDrawingElementStorage::Drawing& drawing,
                                                          ElementIdentifier& identifier) const {
    for (IDrawingElementStorage* storage : {_sorviPid.get(), _sorviPidSketch.get()}) {
        if (storage != nullptr && storage->TryGetElementStorageIdentifier(uid, drawing, identifier)) {
            return true;
        }
    }
    // Needed when both storages are null, as then nothing has written the output; after a miss it
    // also replaces whatever a storage left there.
    identifier = ElementIdentifier::Empty;
    return false;
}

core::Guid MasterElementStorage::GetUid(const ElementIdentifier& id) const {
    switch (id.Source) {
        case ElementSource::ThreeD:
            return _threeD->GetElementProperties(id).Uid();
        case ElementSource::SorviPid:
        case ElementSource::SorviPidSketch:
            return DrawingStorage(id).GetUid(id.Id());
        // Unknown and undefined values also land here and fail in SceneStorage, before any storage
        // is asked.
        default:
            return SceneStorage(id).GetUid(id.Id());
    }
}

math::types::Bounds MasterElementStorage::GetBounds(const ElementIdentifier& id) const {
    if (id.Source == ElementSource::ThreeD) {
        return _threeD->GetElementProperties(id).Bounds();
    }
    return SceneStorage(id).GetBounds(id.Id());
}

bool MasterElementStorage::GetEnabled(const ElementIdentifier& id) const {
    if (id.Source == ElementSource::ThreeD) {
        return _threeD->GetElementProperties(id).GetEnabled();
    }
    return SceneStorage(id).GetEnabled(id.Id());
}

// Const because only the storage's content changes, not which storages the registry holds.
void MasterElementStorage::SetEnabled(const ElementIdentifier& id, bool value) const {
    if (id.Source == ElementSource::ThreeD) {
        _threeD->GetElementProperties(id).SetEnabled(value);
        return;
    }
    SceneStorage(id).SetEnabled(id.Id(), value);
}

// No case for ThreeD is needed: DrawingStorage refuses it along with the scene sources.
IDrawingElementStorage::Drawing MasterElementStorage::GetSorviPid(const ElementIdentifier& id) const {
    return DrawingStorage(id).GetSorviPid(id.Id());
}

void MasterElementStorage::SetFilledColor(const ElementIdentifier& id,
                                          const std::optional<math::types::Color32>& color) const {
    if (id.Source == ElementSource::ThreeD) {
        _threeD->GetElementProperties(id).SetFilledColor(color);
        return;
    }
    SceneStorage(id).SetFilledColor(id.Id(), color);
}

void MasterElementStorage::SetAspectColor(const ElementIdentifier& id, std::int32_t aspect,
                                          const std::optional<math::types::Color32>& color) const {
    if (id.Source == ElementSource::ThreeD) {
        _threeD->GetElementProperties(id).SetAspectColor(aspect, color);
        return;
    }
    // The user's own objects have no aspects; the call only checks the source.
    SceneStorage(id);
}

std::optional<math::types::Color32> MasterElementStorage::GetFilledColor(const ElementIdentifier& id) const {
    if (id.Source == ElementSource::ThreeD) {
        return _threeD->GetElementProperties(id).GetFilledColor();
    }
    return SceneStorage(id).GetFilledColor(id.Id());
}

std::optional<math::types::Color32> MasterElementStorage::CalculateCurrentPrimaryColor(
    const ElementIdentifier& id) const {
    if (id.Source == ElementSource::ThreeD) {
        return _threeD->GetElementProperties(id).CalculateCurrentPrimaryColor();
    }
    return SceneStorage(id).CalculateCurrentPrimaryColor(id.Id());
}

}  // namespace qzr::model::elements
