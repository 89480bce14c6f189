/*
 * Colours objects by whether they belong to a set of linked ones. A change of the highlight
 * setting rebuilds the set when it goes on, then passes the flag to MeshController and recolours.
 * MeshController tests membership through a callback into this controller.
 */
#include "pid/view/LinkedObjectController.h"

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "model/files/DocumentLinkCache.h"
#include "model/render/MeshController.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::pid {

void LinkedObjectController::Start() {
    core::InstanceLocator::RegisterInstance<LinkedObjectController>(this, true);
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            // Other keys must leave here, since the value is read as a bool below.
            if (args.Key != core::ConfigKey::HighlightLinkedObjects) {
                return;
            }
            const bool on = args.GetNewValue<bool>();
            // The set is filled before the flag and the recolouring, so new colours follow the new
            // list; switching off keeps the old set.
            if (on) {
                UpdateList();
            }
            model::render::MeshController::SetUseBackgroundColorForLinkedObjects(on);
            UpdateAllObjectsColor();
        },
        lifetimeToken());
    _affected.clear();
    model::render::MeshController::SetLinkedObjectsAffected(
        [this](const ElementIdentifier& id) { return _affected.contains(id); });
}

void LinkedObjectController::OnDestroy() {
    // The callback holds a raw `this`, which would dangle once the controller is gone.
    model::render::MeshController::SetLinkedObjectsAffected(nullptr);
    model::render::MeshController::SetUseBackgroundColorForLinkedObjects(false);
    core::InstanceLocator::UnregisterInstance<LinkedObjectController>(this);
}

LinkedObjectController::LinkedObjectController(
    std::function<const DrawingRepository*()> drawings,
    std::function<model::DocumentLinkCacheManager*()> documentLinks,
    std::weak_ptr<const SorviPidRepository> sheets)
    : _drawings(std::move(drawings)), _documentLinks(std::move(documentLinks)), _sheets(std::move(sheets)) {}

// An object with both a drawing and a document link is kept once. A null getter, null result or
// expired `sheets` adds nothing. The set is built aside, so an exception midway leaves the former
// list intact.
void LinkedObjectController::UpdateList() {
    std::unordered_set<ElementIdentifier> linked;
    if (const DrawingRepository* drawings = _drawings ? _drawings() : nullptr) {
        for (const ElementIdentifier& id : drawings->GetAllObjectsWithDrawings()) {
            linked.insert(id);
        }
    }
    if (model::DocumentLinkCacheManager* caches = _documentLinks ? _documentLinks() : nullptr) {
        for (const ElementIdentifier& id : (*caches)[model::AttributeSource::Default].ElementsWithLink()) {
            linked.insert(id);
        }
    }
    if (const auto sheets = _sheets.lock()) {
        for (const ElementIdentifier& id : sheets->GetAllLinked3DIds()) {
            linked.insert(id);
        }
    }
    _affected = std::move(linked);
}

}  // namespace qzr::pid
