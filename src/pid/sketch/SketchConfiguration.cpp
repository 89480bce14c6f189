/*
 * Keeps the sketch configurations of all drawings, grouped by drawing, and tracks which are active
 * and which one is being edited. Drawings are matched with DrawingElement::Equals, so different
 * objects for an equal drawing share one entry. Activating or editing a configuration clears flags
 * across all drawings, not just its own. The rest brings the registered configurations in line
 * with what is on screen: saved descriptors are refreshed from live items, changed colours are
 * stored in the edited configuration, and showing is passed to a display that may be absent.
 */
#include "pid/sketch/SketchConfiguration.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

using model::SerializationModel::DrawingElement;

// Activation first clears the active and edit flags of every other registered configuration.
// Without a controller, or when deactivating, only this object's active flag changes; its edit
// flag stays as it was.
void SorviPidSketchConfig::SetActive(bool isActive, SorviPidSketchController* controller) {
    if (isActive && controller != nullptr) {
        controller->DeactivateAllOtherSketchConfigs(this);
    }
    _isActive = isActive;
}

bool SorviPidSketchConfig::AddDescriptor(ItemDescriptor descriptor) {
    if (!descriptor) {
        return false;
    }
    // The id is read before the descriptor is moved into the list. A descriptor whose id is
    // already present is refused and the stored one stays.
    const core::Guid id = DescriptorObjectId(descriptor);
    if (std::any_of(Descriptors.begin(), Descriptors.end(),
                    [&](const ItemDescriptor& d) { return DescriptorObjectId(d) == id; })) {
        return false;
    }
    Descriptors.push_back(std::move(descriptor));
    return true;
}

void SorviPidSketchConfig::RemoveDescriptors(const core::Guid& objectId) {
    std::erase_if(Descriptors, [&](const ItemDescriptor& d) { return DescriptorObjectId(d) == objectId; });
}

std::size_t SorviPidSketchConfig::GetHashCode() const {
    // The sum is taken in 32 bits and wraps before it is widened: an identifier hash of 4000000000
    // gives 891272462. Only Identifier counts, so changing other fields leaves the hash alone.
    return static_cast<std::size_t>(static_cast<std::uint32_t>(Identifier.GetHashCode()) + 1186239758U);
}

// Returns a pointer into _sketchConfigs, or null if the drawing has no entry. Adding a
// configuration for a new drawing may move the entries, so the pointer must not be kept across
// that.
SorviPidSketchController::Entry* SorviPidSketchController::Find(
    const SorviPidSketchConfig::Drawing& drawing) {
    for (Entry& entry : _sketchConfigs) {
        if (DrawingElement::Equals(entry.Drawing.get(), drawing.get())) {
            return &entry;
        }
    }
    return nullptr;
}

const SorviPidSketchController::Entry* SorviPidSketchController::Find(
    const SorviPidSketchConfig::Drawing& drawing) const {
    // The search changes nothing, and the result becomes const again on return.
    return const_cast<SorviPidSketchController*>(this)->Find(drawing);
}

void SorviPidSketchController::AddSketchConfig(const SketchConfigPtr& config) {
    if (!config || !config->DrawingElement) {
        core::Logger().LogError("Cant add sketch config when DrawingElement is null");
        return;
    }
    // A configuration added twice is listed twice, and each removal takes out one occurrence.
    if (Entry* entry = Find(config->DrawingElement)) {
        entry->Configs.push_back(config);
    } else {
        _sketchConfigs.push_back(Entry{config->DrawingElement, {config}});
    }
}

void SorviPidSketchController::RemoveSketchConfig(const SketchConfigPtr& config) {
    if (!config || !config->DrawingElement) {
        core::Logger().LogError("Cant remove sketch config when DrawingElement is null");
        return;
    }
    if (Entry* entry = Find(config->DrawingElement)) {
        // Compares the configurations themselves, not their pointers, so another object that
        // compares equal can be used to remove one. An entry whose list becomes empty stays.
        const auto found = std::find_if(entry->Configs.begin(), entry->Configs.end(),
                                        [&](const SketchConfigPtr& c) { return *c == *config; });
        if (found != entry->Configs.end()) {
            entry->Configs.erase(found);
        }
    }
}

const SorviPidSketchController::ConfigList& SorviPidSketchController::GetSketchConfigs(
    const SorviPidSketchConfig::Drawing& drawing) const {
    // Lets an unknown drawing yield a reference too. The returned list is the stored one, so
    // callers that may add or remove configurations while looping need a copy.
    static const ConfigList none;
    const Entry* entry = Find(drawing);
    return entry != nullptr ? entry->Configs : none;
}

SorviPidSketchController::ConfigList SorviPidSketchController::GetAllSketchConfigs() const {
    ConfigList all;
    for (const Entry& entry : _sketchConfigs) {
        all.insert(all.end(), entry.Configs.begin(), entry.Configs.end());
    }
    return all;
}

void SorviPidSketchController::DeactivateAllSketchConfigs() {
    // Null matches no stored configuration, since AddSketchConfig refuses null, so none is spared.
    DeactivateAllOtherSketchConfigs(nullptr);
}

void SorviPidSketchController::DeactivateAllOtherSketchConfigs(const SorviPidSketchConfig* keep) {
    for (const auto& config : GetAllSketchConfigs()) {
        if (config.get() != keep) {
            config->_isActive = false;
            config->IsCurrentlyInEditMode = false;
        }
    }
}

void SorviPidSketchController::SetCurrentEditSketchConfig(const SketchConfigPtr& editModeConfig) {
    // A configuration that holds sheet comments is not made the edited one, and the current one
    // keeps its flag.
    if (editModeConfig && editModeConfig->HoldsSheetComments) {
        return;
    }
    // Clearing before setting leaves at most one registered configuration in edit mode; passing
    // null just ends editing. The active flags are not touched.
    for (const auto& config : GetAllSketchConfigs()) {
        config->IsCurrentlyInEditMode = false;
    }
    if (editModeConfig) {
        editModeConfig->IsCurrentlyInEditMode = true;
    }
}

SketchConfigPtr SorviPidSketchController::GetCurrentEditSketchConfig() const {
    for (const auto& config : GetAllSketchConfigs()) {
        if (config->IsCurrentlyInEditMode) {
            return config;
        }
    }
    return nullptr;
}

void SorviPidSketchController::ShowSketchItemsInTree(const SorviPidSketchConfig::Drawing& drawing,
                                                     std::optional<bool> show) {
    auto* display = _display ? _display() : nullptr;
    if (display == nullptr || !drawing) {
        return;
    }
    // A copy: showing a sketch may restore the sheet's configurations.
    const ConfigList configs = GetSketchConfigs(drawing);
    for (const SketchConfigPtr& config : configs) {
        display->ShowSketchObject(config, show);
    }
}

std::vector<BaseSketchItem*> SorviPidSketchController::GetItemsOfSelectedSketch() const {
    const auto* display = _display ? _display() : nullptr;
    // The selected sketch here is the one the display reports as edited. Without a display the
    // result is empty.
    return display != nullptr ? display->ItemsOfEditedSketch() : std::vector<BaseSketchItem*>{};
}

}  // namespace qzr::pid::sketch

namespace qzr::pid {

void SorviPidView::ApplyActiveSketches() {
    if (auto* sketches = sketch::SketchItemFactory::Services().Sketches) {
        // The empty optional is passed on unchanged to the display for each configuration of this
        // view's drawing.
        sketches->ShowSketchItemsInTree(_drawingElement, std::nullopt);
    }
}

}  // namespace qzr::pid

namespace qzr::pid::sketch {

void SorviPidSketchController::UpdateDescriptors(const SorviPidSketchConfig::Drawing& drawing,
                                                 const std::vector<SorviPidView*>& views) {
    const Entry* entry = Find(drawing);
    if (entry == nullptr || !drawing) {
        return;
    }
    // The first view that still exists and shows an equal drawing supplies the live items. Without
    // one the saved descriptors stay unchanged.
    SorviPidView* view = nullptr;
    for (SorviPidView* candidate : views) {
        if (candidate != nullptr && !candidate->isDestroyed() && candidate->Drawing() &&
            candidate->Drawing()->Equals(*drawing)) {
            view = candidate;
            break;
        }
    }
    if (view == nullptr) {
        return;
    }
    const auto& items = SorviPidSketchItems::Of(*view).Items();
    for (const SketchConfigPtr& config : entry->Configs) {
        // The loop runs over a copy because std::replace writes to the original list. It also
        // takes the old value by reference, which would change during the replacement if it
        // pointed into that same list.
        const std::vector<ItemDescriptor> snapshot = config->Descriptors;
        for (const ItemDescriptor& old : snapshot) {
            if (!old) {
                continue;
            }
            const auto live = std::find_if(items.begin(), items.end(), [&](const BaseSketchItem* item) {
                return item != nullptr && !item->isDestroyed() && item->ObjectId() == old->ObjectId;
            });
            // A descriptor with no live item keeps its saved state, and live items without a
            // descriptor are not added: with A, B and C saved and only B live, the result is A,
            // the new B, C.
            if (live == items.end()) {
                continue;
            }
            ItemDescriptor fresh = (*live)->Serialize();
            if (!fresh) {
                continue;
            }
            auto* before = dynamic_cast<const CommentDescriptor*>(old.get());
            auto* after = dynamic_cast<CommentDescriptor*>(fresh.get());
            // The saved isolation point attributes overwrite whatever the fresh descriptor
            // carries, so a refresh does not lose them.
            if (before != nullptr && after != nullptr && before->IsIsolationPoint) {
                after->IsolationPointCustomAttributes = before->IsolationPointCustomAttributes;
            }
            // In place: the order of the saved items stays.
            std::replace(config->Descriptors.begin(), config->Descriptors.end(), old, fresh);
        }
    }
}

void SorviPidSketchController::ChangeSketchItemsColor(SorviPidLayerItem* sorviPidLayer,
                                                      const std::vector<BaseSketchItem*>& relevantItems,
                                                      const std::optional<math::types::Color>& color,
                                                      float opacity) {
    if (sorviPidLayer == nullptr) {
        return;
    }
    // A given colour replaces the layer's whole colour, alpha included, and opacity is not used
    // for the layer. Without one only alpha changes: (1, 0, 0, 1) with opacity 0.5 becomes (1, 0,
    // 0, 0.5).
    if (color) {
        sorviPidLayer->Color = *color;
    } else {
        sorviPidLayer->Color.a = opacity;
    }
    if (auto* layers = SorviPidLayerManager::GetLayerManager(sorviPidLayer->View())) {
        layers->DisplayActiveLayer(sorviPidLayer);
    }
    for (BaseSketchItem* item : relevantItems) {
        // The layer may be among the relevant items, but its colour was already set above.
        if (item != nullptr && item != sorviPidLayer && !item->isDestroyed()) {
            SorviPidLayerManager::SetColor(*item, color, opacity);
        }
    }
    // Sent once, after the layer and all its items have their new colours.
    SorviPidLayerManager::SendLayerChanged(false);
}

void SorviPidSketchController::SnapshotCustomColorsOfPidObjects(const DrawingState& state) {
    // Only configurations of the state's own drawing are considered. If the edited one belongs to
    // another drawing, nothing is stored; otherwise its earlier snapshot is replaced.
    for (const auto& config : GetSketchConfigs(state.Drawing())) {
        if (config->IsCurrentlyInEditMode) {
            config->CustomPidObjectColors = state.SerializeChangedColors();
            return;
        }
    }
}

}  // namespace qzr::pid::sketch
