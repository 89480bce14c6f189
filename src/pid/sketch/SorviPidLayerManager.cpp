/*
 * Keeps the layers of one sheet's sketch: finds, makes, renames, shows and deletes them, and
 * recolours single items. The manager sits beside the view on its scene object and reads the
 * layers from the sheet's item list at each call; for the active one it holds a pointer with a
 * lifetime token. A deletion asks the user first and runs in the answer's callback, in a fixed
 * order: assigned comments, the items on the layer, the layer itself, then the undo history.
 * Changes are announced on the message bus, and refused names or a missing active layer show an
 * error box.
 */
#include "pid/sketch/SorviPidLayerManager.h"

#include <algorithm>
#include <vector>

#include "base/Errors.h"
#include "core/messages/MessageManager.h"
#include "core/text/Utf8.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::pid::sketch {

namespace {

std::string Term(const std::string& key) {
    return SketchItemFactory::Services().Program.LocalizeTerm(key);
}

// Without a message box service the question is not asked and `onYes` does not run, so nothing is
// deleted unconfirmed. The answer may come after the caller has returned: whatever `onYes`
// captures must be checked for being alive.
void AskYesNo(const std::string& text, const std::string& title, std::function<void()> onYes) {
    auto* boxes = SketchItemFactory::Services().Program.Messagebox();
    if (boxes == nullptr) {
        return;
    }
    boxes->ShowYesNo(text, title, platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
                     [onYes = std::move(onYes)](platform::MessageBoxResult answer) {
                         if (answer == platform::MessageBoxResult::Yes) {
                             onYes();
                         }
                     });
}

}  // namespace

void SorviPidLayerManager::ClearUndo() {
    // The history hook is optional; while it is unset the undo steps stay as they are.
    if (SorviPidView* view = View(); view != nullptr && SketchItemFactory::Services().ClearUndoHistory) {
        SketchItemFactory::Services().ClearUndoHistory(*view);
    }
}

// The manager is made on first use and found again afterwards, so a view keeps one. A null view
// gives null, which lets Current() pass on a missing view unchecked.
SorviPidLayerManager* SorviPidLayerManager::GetLayerManager(SorviPidView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    if (auto* manager = view->GetComponent<SorviPidLayerManager>()) {
        return manager;
    }
    return view->sceneObject().AddComponent<SorviPidLayerManager>();
}

SorviPidLayerManager* SorviPidLayerManager::Current() {
    return GetLayerManager(SketchItemFactory::CurrentView());
}

// The view is a neighbour on the same scene object; null when there is none, and callers check for
// it.
SorviPidView* SorviPidLayerManager::View() const {
    return GetComponent<SorviPidView>();
}

// A layer set explicitly wins over the IsActive flags, as long as it is alive and still listed on
// this sheet. Otherwise the first flagged layer is taken, or none.
SorviPidLayerItem* SorviPidLayerManager::ActiveSorviPidLayer() const {
    const auto layers = SorviPidLayers();
    // The token is tested before the pointer is followed, since `_active` may point to a layer
    // that is gone. Keep this order.
    if (_active != nullptr && core::OwnerAlive(_activeAlive) && !_active->isDestroyed() &&
        std::find(layers.begin(), layers.end(), _active) != layers.end()) {
        return _active;
    }
    for (SorviPidLayerItem* layer : layers) {
        if (layer->IsActive) {
            return layer;
        }
    }
    return nullptr;
}

// Pointer and token are always set together. The IsActive flags are not touched, and null hands
// the choice back to them.
void SorviPidLayerManager::SetActiveSorviPidLayer(SorviPidLayerItem* layer) {
    _active = layer;
    _activeAlive = layer != nullptr ? layer->lifetimeToken() : core::OwnerToken{};
}

// Returns a new vector at each call, so callers can delete layers while they loop over it. Layers
// marked destroyed but still listed are left out.
std::vector<SorviPidLayerItem*> SorviPidLayerManager::SorviPidLayers() const {
    std::vector<SorviPidLayerItem*> out;
    SorviPidView* view = View();
    if (view == nullptr) {
        return out;
    }
    if (const auto* list = view->GetComponent<SorviPidSketchItems>()) {
        for (SorviPidLayerItem* layer : list->Layers()) {
            if (!layer->isDestroyed()) {
                out.push_back(layer);
            }
        }
    }
    return out;
}

// Case does not matter: "Pipes" finds a layer named "PIPES". A missing or empty name finds
// nothing.
SorviPidLayerItem* SorviPidLayerManager::GetLayer(const std::optional<std::string>& name) const {
    if (!name || name->empty()) {
        return nullptr;
    }
    for (SorviPidLayerItem* layer : SorviPidLayers()) {
        if (core::Utf8::EqualsIgnoreCase(layer->Name(), *name)) {
            return layer;
        }
    }
    return nullptr;
}

// Returns null after an error box when the name is empty or taken. Without a colour the new layer
// keeps the one its descriptor starts with.
SorviPidLayerItem* SorviPidLayerManager::Create(const std::string& name,
                                                const std::optional<math::types::Color>& color) {
    if (name.empty()) {
        ErrorMessage("NullError");
        return nullptr;
    }
    if (LayerExists(name)) {
        ErrorMessage("RepeatError");
        return nullptr;
    }
    auto* layer =
        dynamic_cast<SorviPidLayerItem*>(SketchItemFactory::GetFactory(SketchItemType::SorviPidLayer)
                                             .CreateStandardItem([&](BaseDescriptor& d) {
                                                 d.Name = name;
                                                 if (color) {
                                                     d.Color = *color;
                                                 }
                                             }));
    SendLayerChanged(true);
    return layer;
}

SorviPidLayerItem* SorviPidLayerManager::CreateLayer() {
    // The name is a new GUID in its hyphenated form, so it does not meet the repeat check in
    // practice.
    return Create(core::Guid::NewGuid().ToString("D"));
}

void SorviPidLayerManager::CreateDefaultLayer() {
    if (SorviPidLayers().empty()) {
        (void)Create(DefaultLayerName);
    }
}

// The name is checked first: a taken one shows an error box, while a null layer or one of another
// sheet just returns false.
bool SorviPidLayerManager::EditSorviPidLayer(const std::string& name, SorviPidLayerItem* layer) {
    if (LayerExists(name)) {
        ErrorMessage("RepeatError");
        return false;
    }
    const auto layers = SorviPidLayers();
    if (layer == nullptr || std::find(layers.begin(), layers.end(), layer) == layers.end()) {
        return false;
    }
    layer->SetName(name);
    SendLayerChanged(false);
    return true;
}

// The caller sets the layer's IsActive flag before this call. The other layers then lose theirs,
// so one flag is left; a layer that was switched off changes nothing.
void SorviPidLayerManager::SelectedLayerChanged(SorviPidLayerItem* selected) {
    if (selected == nullptr || !selected->IsActive) {
        return;
    }
    for (SorviPidLayerItem* layer : SorviPidLayers()) {
        if (layer != selected) {
            layer->IsActive = false;
        }
    }
    DisplayActiveLayer();
}

// Null means the layer active now, which may itself be none.
void SorviPidLayerManager::DisplayActiveLayer(SorviPidLayerItem* layer) const {
    if (auto* label = SketchItemFactory::Services().LayerLabel()) {
        label->UpdateActiveLayer(layer != nullptr ? layer : ActiveSorviPidLayer());
    }
}

void SorviPidLayerManager::SetLayersVisible(bool visible) {
    for (SorviPidLayerItem* layer : SorviPidLayers()) {
        layer->SetVisible(visible);
    }
    // One message after the loop, not one for each layer.
    SendLayerChanged(true);
}

// Values other than true and false, in whatever case, are ignored.
void SorviPidLayerManager::OnLayerVisibleSetting(const std::string& value) {
    if (core::Utf8::EqualsIgnoreCase(value, "true")) {
        SetLayersVisible(true);
    } else if (core::Utf8::EqualsIgnoreCase(value, "false")) {
        SetLayersVisible(false);
    }
}

void SorviPidLayerManager::DeleteSorviPidLayer() {
    SorviPidLayerItem* active = ActiveSorviPidLayer();
    if (active == nullptr) {
        ErrorMessage("DeleteError");
        return;
    }
    // The question may stay open while the sheet is closed or the layer goes, so the callback
    // carries a token for each and gives up when either has ended.
    const core::OwnerToken alive = lifetimeToken();
    const core::OwnerToken layerAlive = active->lifetimeToken();
    AskYesNo(Term("RightMenu/Sketch/TT_DeleteSketchLayer") + ": " + active->Name() + "?",
             Term("RightMenu/Sketch/TXT_DeleteTitle"), [this, active, alive, layerAlive] {
                 if (!core::OwnerAlive(alive) || !core::OwnerAlive(layerAlive)) {
                     return;
                 }
                 // The comments go first, while the items they are assigned to still exist.
                 DeleteCommentsOnLayer(*active);
                 DeleteSorviPidLayer(active);
                 ClearUndo();
                 const auto rest = SorviPidLayers();
                 if (!rest.empty()) {
                     // The first remaining layer takes over: of A, B and C with B deleted, that is
                     // A. The flag must be set before the call below, which ignores a layer
                     // without it.
                     rest.front()->IsActive = true;
                     SelectedLayerChanged(rest.front());
                     SendLayerChanged(false);
                     DisplayActiveLayer();
                 }
             });
}

void SorviPidLayerManager::DeleteAllSorviPidLayers() {
    const core::OwnerToken alive = lifetimeToken();
    AskYesNo(Term("RightMenu/Sketch/TT_DeleteAllSketchLayers") + "?",
             Term("RightMenu/Sketch/TXT_DeleteTitle"), [this, alive] {
                 if (!core::OwnerAlive(alive)) {
                     return;
                 }
                 // The comments of all layers go before the first layer does. The second loop asks
                 // for the layers anew rather than reuse a list from before those deletions.
                 for (SorviPidLayerItem* layer : SorviPidLayers()) {
                     DeleteCommentsOnLayer(*layer);
                 }
                 for (SorviPidLayerItem* layer : SorviPidLayers()) {
                     // Each deletion also announces itself, so three layers send three messages
                     // here and the last one follows below.
                     DeleteSorviPidLayer(layer);
                 }
                 ClearUndo();
                 SendLayerChanged(false);
             });
}

void SorviPidLayerManager::DeleteSorviPidLayer(SorviPidLayerItem* layer) {
    // Null, a layer of another sheet and one already deleted all end here without effect.
    const auto layers = SorviPidLayers();
    if (layer == nullptr || std::find(layers.begin(), layers.end(), layer) == layers.end()) {
        return;
    }
    if (auto* field = SketchItemFactory::Services().NameField()) {
        field->SetLayerName(std::string());
    }
    for (engine::SceneObject* child : layer->sceneObject().children()) {
        child->SetActive(true);
    }
    for (BaseSketchItem* item : layer->GetComponentsInChildren<BaseSketchItem>(true)) {
        // The search below the layer also returns the layer itself, which must stay until its
        // items are gone because its scene object holds them.
        if (item != layer && !item->isDestroyed()) {
            DeleteSketchItem(*item);
        }
    }
    DeleteSketchItem(*layer);
    SendLayerChanged(false);
}

void SorviPidLayerManager::DeleteCommentsOnLayer(SorviPidLayerItem& layer) {
    SorviPidView* view = View();
    // Collected first: a comment kept in the object tree goes with its tree object, which may change
    // what lies below the layer.
    std::vector<engine::Ref<BaseSketchItem>> items;
    for (BaseSketchItem* item : layer.GetComponentsInChildren<BaseSketchItem>(true)) {
        if (item != &layer) {
            items.emplace_back(item);
        }
    }
    for (const auto& item : items) {
        // Deleting one comment can take other items along: the reference is then empty, or the
        // item still exists but is marked destroyed.
        if (item && !item.Get()->isDestroyed()) {
            SketchController::DeleteAssignedComments(*item.Get(), view);
        }
    }
}

// The item is taken out of the sheet's list, the line path container and the saved descriptors
// before it is destroyed, so none of them keeps an entry for it. The caller must not use the item
// afterwards.
void SorviPidLayerManager::DeleteSketchItem(BaseSketchItem& item) {
    if (SorviPidView* view = View()) {
        if (auto* list = view->GetComponent<SorviPidSketchItems>()) {
            list->Remove(&item);
        }
        if (item.LinePath != nullptr && view->ElementContainer != nullptr) {
            view->ElementContainer->RemoveLinePath(item.LinePath);
        }
    }
    if (auto* sketches = SketchItemFactory::Services().Sketches) {
        const core::Guid uid = item.ObjectId();
        // Goes through every sketch configuration, not only one, and removes what is stored under
        // the item's id.
        for (const SketchConfigPtr& config : sketches->GetAllSketchConfigs()) {
            config->RemoveDescriptors(uid);
        }
    }
    item.DestroyItem();
    engine::Destroy(&item.sceneObject());
}

// A given colour replaces the old one with its alpha, and `opacity` is then ignored. Without a
// colour only the alpha changes: (1, 0, 0, 1) with opacity 0.5 becomes (1, 0, 0, 0.5).
void SorviPidLayerManager::SetColor(BaseSketchItem& item, const std::optional<math::types::Color>& color,
                                    float opacity) {
    // A symbol whose file gives it its own colours keeps them.
    if (const auto* symbol = dynamic_cast<const CustomSymbolItem*>(&item);
        symbol != nullptr && symbol->KeepColor) {
        return;
    }
    // Starts from the part's initial colour, not from the one it shows at the moment, and writes
    // both, so that they agree afterwards.
    const auto recolour = [&](SorviPidColor& part) {
        math::types::Color next = part.InitialColor();
        if (color) {
            next = *color;
        } else {
            next.a = opacity;
        }
        part.SetInitialColor(next);
        part.ApplyColor(next);
    };
    if (item.Type == SketchItemType::Text) {
        if (auto* text = item.GetComponent<engine::TextGraphic>()) {
            math::types::Color next = text->color();
            if (color) {
                next = *color;
            } else {
                next.a = opacity;
            }
            text->setColor(next);
        }
    } else if (item.Type == SketchItemType::Comment) {
        // A comment's box and texts alike.
        for (SorviPidColor* part : item.GetAllSorvipidColors()) {
            recolour(*part);
        }
    } else {
        for (SorviPidLinePath* path : item.GetComponentsInChildren<SorviPidLinePath>(true)) {
            // A path with a colour component is changed through it, to keep its initial colour in
            // step; a path without one is coloured directly.
            if (auto* part = path->GetComponent<SorviPidColor>()) {
                recolour(*part);
            } else {
                math::types::Color next = path->color();
                if (color) {
                    next = *color;
                } else {
                    next.a = opacity;
                }
                path->setColor(next);
            }
        }
    }
    // The item's own colour follows whatever parts were found, and without a given colour it keeps
    // its red, green and blue.
    if (color) {
        item.Color = *color;
    } else {
        item.Color.a = opacity;
    }
}

// The keys must match exactly; an unknown one throws, so a mistyped key shows at once.
std::string SorviPidLayerManager::ErrorText(const std::string& errorType) {
    if (errorType == "RepeatError") {
        return "The name of the layer can't be repeated";
    }
    if (errorType == "SelectError") {
        return "Please select objects that need to be changed";
    }
    if (errorType == "DeleteError") {
        return "Please select the object to delete";
    }
    if (errorType == "NullError") {
        return "The name of the layer can't be empty";
    }
    throw base::ArgumentError("Unknown layer error type " + errorType);
}

void SorviPidLayerManager::ErrorMessage(const std::string& errorType) const {
    // Looked up before the service is tested, so an unknown key throws even where no box can be
    // shown.
    const std::string text = ErrorText(errorType);
    if (auto* boxes = SketchItemFactory::Services().Program.Messagebox()) {
        boxes->ShowError(text);
    }
}

// Receivers tell the two kinds apart by the sender, which is ChangeVisible or empty. Without a
// message bus nothing is sent.
void SorviPidLayerManager::SendLayerChanged(bool visibilityChange) {
    if (auto* messages = SketchItemFactory::Services().Program.Messages) {
        messages->Send(core::MessageType::SorviPidLayerChanged, true,
                       visibilityChange ? core::MessageSender(ChangeVisible) : core::MessageSender());
    }
}

}  // namespace qzr::pid::sketch
