/*
 * Answers a sketch's queries about the model's 3D elements and passes its colour and enabled
 * changes on to their element properties. Each call resolves the identifier through one private
 * lookup, which checks source, model and index range, and then works on that element's properties.
 * The storage is fetched again on each call instead of being kept, so the object holds no state
 * but the getter.
 */
#include "sketches/ui/ThreeDModelObjects.h"

#include <utility>

#include "model/elements/MasterElementStorage.h"
#include "sketches/undo/SnapshotManager.h"

namespace qzr::sketches {

namespace {

class ThreeDModelObjects final : public edit::IModelObjects {
public:
    explicit ThreeDModelObjects(ServiceGetter<model::elements::MasterElementStorage> elements)
        : _elements(std::move(elements)) {}

    // An empty result means the identifier names no 3D element, which is different from a count of
    // zero.
    std::optional<std::int32_t> PartsCount(const undo::ElementIdentifier& id) const override {
        auto* storage = Storage(id);
        if (storage == nullptr) {
            return std::nullopt;
        }
        return storage->GetElementProperties(id).PartsCount();
    }
    math::types::Color32 CurrentPartColor(const undo::ElementIdentifier& id,
                                          std::int32_t part) const override {
        return Storage(id)->GetElementProperties(id).GetCurrentPartColor(part);
    }
    std::optional<math::types::Color32> PartColorOverride(const undo::ElementIdentifier& id,
                                                          std::int32_t part) const override {
        return Storage(id)->GetElementProperties(id).GetOverriddenPartColor(part);
    }
    void SetPartColorOverride(const undo::ElementIdentifier& id, std::int32_t part,
                              const std::optional<math::types::Color32>& color) override {
        // An identifier that does not resolve leaves the model untouched, and the caller gets no
        // sign of it.
        if (auto* storage = Storage(id)) {
            storage->GetElementProperties(id).SetPartColor(part, color);
        }
    }
    void SetEnabled(const undo::ElementIdentifier& id, bool enabled) override {
        if (auto* storage = Storage(id)) {
            storage->GetElementProperties(id).SetEnabled(enabled);
        }
    }

private:
    // The model's objects when the identifier names one of them; none otherwise.
    model::elements::ElementStorage* Storage(const undo::ElementIdentifier& id) const {
        // Element numbers are only meaningful within their source: sketch item 2 and model element
        // 2 can both exist, so the source is checked before the number.
        if (id.Source != model::elements::ElementSource::ThreeD) {
            return nullptr;
        }
        // Both an empty getter and a getter that returns null count as no model.
        auto* master = _elements ? _elements() : nullptr;
        if (master == nullptr) {
            return nullptr;
        }
        model::elements::ElementStorage& storage = master->GetThreeDElementStorage();
        // With 3 elements, ids 0 to 2 resolve, while -1 and 3 give null.
        return id.Id() >= 0 && id.Id() < storage.ElementsCount() ? &storage : nullptr;
    }

    ServiceGetter<model::elements::MasterElementStorage> _elements;
};

}  // namespace

std::unique_ptr<edit::IModelObjects> MakeThreeDModelObjects(
    ServiceGetter<model::elements::MasterElementStorage> elements) {
    return std::make_unique<ThreeDModelObjects>(std::move(elements));
}

}  // namespace qzr::sketches
