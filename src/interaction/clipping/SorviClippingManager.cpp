/*
 * Turns a selection of elements into the set of parts to hide and publishes its state through the
 * services it was given. StartClipping records the selection and either computes at once or, for a
 * large selection, starts a routine that asks the user and goes on from the answer. Both ways lead
 * to ProcessSelectedBounds, which reads the stored selection and offset, fills the shared set of
 * hidden parts and then forces a mesh update. A negative offset stands for the selection alone.
 */
#include "interaction/clipping/SorviClippingManager.h"

#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/MeshController.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::interaction::clipping {

namespace {

using model::elements::ElementIdentifier;
using model::streaming::PartIdentifier;

// The routine and the answer can both run after the manager is destroyed, so each tests the token
// before using the raw pointer. The services are taken by value and do not depend on the manager's
// life either.
core::Routine AskBeforeClipping(std::weak_ptr<const void> alive, SorviClippingManager* manager,
                                ClippingServices services, std::size_t count) {
    // The question waits for a later frame, so that the click that started clipping has finished.
    co_yield nullptr;
    if (alive.expired()) {
        co_return;
    }
    auto* boxes = services.Boxes ? services.Boxes() : nullptr;
    // With no message box nobody can agree, so this counts as a No.
    if (boxes == nullptr) {
        manager->SetActive(false);
        co_return;
    }
    // {0} is the limit and {1} the selected count: 1500 elements give "Over 1000 parts selected
    // (1500)".
    const std::string text = core::Format(
        services.Localized("App/Clipping/TXT_ManyPartsSelected",
                           "Over {0} parts selected ({1}). Clipping might be slow. Do you want to proceed?"),
        SorviClippingManager::_partLimit, static_cast<std::int64_t>(count));
    boxes->ShowYesNo(text, services.Localized("App/Clipping/TXT_Warning", "Warning"),
                     platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
                     [alive, manager](platform::MessageBoxResult answer) {
                         if (alive.expired()) {
                             return;
                         }
                         if (answer == platform::MessageBoxResult::Yes) {
                             // This has to come first: setting the offset to its present value is
                             // what computes the hidden parts, and SetClippingOffset does that
                             // only while clipping is active.
                             manager->SetActive(true);
                             manager->SetClippingOffset(manager->ClippingOffset());
                         } else {
                             manager->SetActive(false);
                         }
                     });
}

}  // namespace

SorviClippingManager::SorviClippingManager(ClippingServices services) : _services(std::move(services)) {
    // The registry is given this very set, so later changes go through Clear and Assign and the
    // pointer is not replaced.
    model::meshes::ClippedPartRegistry::Register(_clippedObjectIds);
}

SorviClippingManager::~SorviClippingManager() = default;

void SorviClippingManager::Awake() {
    core::InstanceLocator::RegisterInstance<SorviClippingManager>(this, true);
}

void SorviClippingManager::OnDestroy() {
    core::InstanceLocator::UnregisterInstance<SorviClippingManager>(this);
    _clippedObjectIds->Clear();
}

// Stores and publishes the flag but does not recompute the hidden parts; callers do that
// themselves.
void SorviClippingManager::SetActive(bool value) {
    _active = value;
    _services.Publish(core::ConfigKey::SorviClippingApply, value);
}

void SorviClippingManager::SetEditModeActive(bool value) {
    _editModeActive = value;
    _services.Publish(core::ConfigKey::SorviClippingEditMode, value);
}

void SorviClippingManager::SetClippingOffsetValue(float value) {
    _clippingOffset = value;
    _services.Publish(core::ConfigKey::SorviClippingOffset, value);
}

void SorviClippingManager::StartClipping(std::span<const ElementIdentifier> selection) {
    SetClippingOffsetValue(-1.0F);
    _selectedObjects.clear();
    _clippedObjectIds->Clear();
    _selectedObjects.insert(selection.begin(), selection.end());
    if (_selectedObjects.empty()) {
        return;
    }
    // The set has dropped duplicates by now, so distinct elements count. Exactly 1000 go straight
    // through, 1001 lead to the question.
    if (_selectedObjects.size() > static_cast<std::size_t>(_partLimit)) {
        core::ExecutionController::StartRoutine(
            AskBeforeClipping(lifetimeToken(), this, _services, _selectedObjects.size()));
        return;
    }
    SetActive(true);
    ProcessSelectedBounds();
}

void SorviClippingManager::SetClippingOffset(float offset) {
    SetClippingOffsetValue(offset);
    if (_active) {
        ProcessSelectedBounds();
    }
}

void SorviClippingManager::DisableClipping() {
    _clippedObjectIds->Clear();
    _selectedObjects.clear();
    SetActive(false);
    SetEditModeActive(false);
    SetClippingOffsetValue(-1.0F);
    // Comes after the set was emptied, so the update finds nothing hidden by this manager.
    model::render::MeshController::ForceUpdate();
}

// Works out which elements to keep and hides the parts of the rest. The result replaces the
// earlier one in full; without an element store it is empty, so nothing stays hidden.
void SorviClippingManager::ProcessSelectedBounds() {
    auto* master = _services.Elements();
    model::meshes::ClippedPartSet::Parts hidden;
    if (master != nullptr) {
        model::elements::ElementStorage& store = master->GetThreeDElementStorage();
        std::unordered_set<ElementIdentifier> kept;
        const auto* octreeRepository = _services.Octree();
        if (_clippingOffset >= 0.0F) {
            const auto* octree = octreeRepository != nullptr ? octreeRepository->Octree() : nullptr;
            for (const ElementIdentifier& selected : _selectedObjects) {
                if (octree == nullptr) {
                    break;
                }
                math::types::Bounds grown = master->GetBounds(selected);
                grown.Expand(_clippingOffset);
                // The octree names parts that may touch the grown box, and the part's own bounds
                // then decide. One touching part keeps its whole element, because kept holds
                // element ids.
                for (const PartIdentifier& part : octree->FindPossibleItemsIntersectingBounds(grown)) {
                    const auto properties = store.GetElementProperties(part.ElementIdentifier);
                    if (properties.GetPartBounds(part.PartId).Intersects(grown)) {
                        kept.insert(part.ElementIdentifier);
                    }
                }
            }
        } else {
            kept = _selectedObjects;
        }
        for (const auto properties : store.AllElementProperties()) {
            if (kept.contains(properties.Id())) {
                continue;
            }
            const std::int32_t parts = properties.PartsCount();
            // Hiding is recorded part by part: an element with 3 parts adds parts 0, 1 and 2, and
            // one without parts adds nothing.
            for (std::int32_t part = 0; part < parts; ++part) {
                hidden.emplace(properties.Id(), part);
            }
        }
    }
    _clippedObjectIds->Assign(std::move(hidden));
    model::render::MeshController::ForceUpdate();
}

model::meshes::ClippedPartSet::Parts SorviClippingManager::GetClippedPartIdentifiersCopy() const {
    return _clippedObjectIds->CopyParts();
}

std::unordered_set<ElementIdentifier> SorviClippingManager::GetClippedObjectIdsCopy() const {
    return _clippedObjectIds->CopyElements();
}

}  // namespace qzr::interaction::clipping
