/*
 * Makes, deletes and records sketch items on one sheet, and puts the sheet back into an earlier
 * state on undo or redo. Edits work on the live items first and then pass through AddModify, which
 * stores the changed items as serialized states and the deleted ones as bare identifiers. Undo and
 * redo travel the other way: the history hands a step to UpdateView, which deletes and rebuilds
 * items without recording anything. Identifiers must be read before an item is destroyed, since
 * the step is written afterwards. A map from element identifier to object GUID lets old steps find
 * items that have been rebuilt since.
 */
#include "pid/sketch/SketchEditing.h"

#include <algorithm>
#include <functional>

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/CopyController.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/PlacementPreview.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/RoutingLineDrawing.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::pid::sketch {

// The callback captures no controller: UpdateView looks up the sheet in front when a step is
// applied, so this history acts on whichever sheet is current at that moment.
SketchController::SketchController()
    : _unReDoManager(std::make_shared<UndoManager>([](const UndoManager::Step& step) { UpdateView(step); },
                                                   MaxHistoryLength)) {}

SketchController::~SketchController() = default;

Vector2 SketchController::CurrentPoint() const {
    SorviPidView* view = _view != nullptr ? _view : SketchItemFactory::CurrentView();
    // The result (0, 0) also stands for a view without a highlighter, so a caller cannot tell it
    // from a pointer that really is at the origin.
    if (view == nullptr || view->ElementHighlighter == nullptr) {
        return {0, 0};
    }
    return view->ElementHighlighter->GetMousePositionOnCanvas();
}

SketchController* SketchController::GetController(SorviPidView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    if (auto* controller = view->GetComponent<SketchController>()) {
        return controller;
    }
    auto* controller = view->sceneObject().AddComponent<SketchController>();
    // Set before the companion controllers are fetched, so that code reached from them that asks
    // for this view's controller finds one that already knows its view.
    controller->_view = view;
    PreviewController::Of(*view);
    // The handles of the selected item and the paste of copies live next to the editing controller.
    SnapController::GetController(view);
    CopyController::GetController(view);
    return controller;
}

SketchController* SketchController::Current() {
    return GetController(SketchItemFactory::CurrentView());
}

void SketchController::ActivateCreateMode(SketchItemType type) {
    // Stored before the message goes out, so a listener that reads ItemType while handling it sees
    // the new type. Leaving create mode takes the same path with None, so listeners hear of that
    // as well.
    ItemType = type;
    if (auto* messages = SketchItemFactory::Services().Program.Messages) {
        messages->Send(core::MessageType::SketchModeCreateTypeSorviPID, static_cast<std::int32_t>(type));
    }
}

void SketchController::DeactivateCreateMode() {
    ActivateCreateMode(SketchItemType::None);
}

BaseSketchItem* SketchController::CreateSketchItem(SketchItemType type, Vector2 position) {
    // Making and recording are separate so that a caller that builds something out of several
    // items can use MakeSketchItem and record them together as one step.
    BaseSketchItem* item = MakeSketchItem(type, position);
    // Only what was made is recorded.
    if (item != nullptr) {
        AddModify(std::vector<BaseSketchItem*>{item}, std::vector<BaseSketchItem*>{});
    }
    return item;
}

BaseSketchItem* SketchController::MakeSketchItem(SketchItemType type, Vector2 position) {
    SorviPidLayerManager* layers = SorviPidLayerManager::GetLayerManager(_view);
    SorviPidLayerItem* layer = layers != nullptr ? layers->ActiveSorviPidLayer() : nullptr;
    BaseSketchItem* item = nullptr;
    try {
        // The callback adjusts the factory's standard descriptor, so whatever is not set here
        // keeps the factory's default. It captures locals by reference and is therefore only valid
        // during this call.
        item = SketchItemFactory::GetFactory(type).CreateStandardItem([&](BaseDescriptor& descriptor) {
            // A layer item is not itself placed on the active layer. Without an active layer the
            // descriptor keeps the layer name the factory gave it.
            if (layer != nullptr && type != SketchItemType::SorviPidLayer) {
                descriptor.LayerName = layer->Name();
            }
            descriptor.Position = position;
            // While a line is being drawn, the `position` argument is overridden: start and
            // vertices both come from the helper, so that they belong to the same drawn line.
            if (type == SketchItemType::Routing && _routingHelper != nullptr) {
                descriptor.Position = _routingHelper->RoutingPosition;
                if (auto* routing = dynamic_cast<RoutingDescriptor*>(&descriptor)) {
                    routing->Vertices = _routingHelper->RoutingPreviewVertices;
                }
            }
            if (type == SketchItemType::CustomSymbol) {
                if (auto* symbol = dynamic_cast<CustomSymbolDescriptor*>(&descriptor)) {
                    symbol->Path = CustomSymbolFilePath;
                    sketch::CustomSymbolItem::InitializeRelatedObjectUid(*symbol);
                }
            }
        });
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("A sketch item could not be made: ") + e.what());
        // A failure is logged and turned into null, which CreateSketchItem takes as nothing to
        // record.
        return nullptr;
    }
    return item;
}

void SketchController::AddModify(const std::vector<BaseSketchItem*>& sketchItems,
                                 const std::vector<BaseSketchItem*>& deleteSketchItems) {
    // Reads the identifiers from the items themselves, so these must still be alive. Callers that
    // have already destroyed them use the overload that takes identifiers.
    std::vector<ElementIdentifier> deleted;
    for (const BaseSketchItem* item : deleteSketchItems) {
        if (item != nullptr) {
            deleted.push_back(item->ElementId);
        }
    }
    AddModify(sketchItems, deleted);
}

void SketchController::AddModify(const std::vector<BaseSketchItem*>& sketchItems,
                                 const std::vector<ElementIdentifier>& deleted) {
    std::vector<UndoManager::Descriptor> states;
    std::vector<const BaseSketchItem*> seen;
    for (const BaseSketchItem* item : sketchItems) {
        // An item may be listed twice, for example a line joined at two symbols in one deletion;
        // it is serialized once, at its first place in the list.
        if (item == nullptr || std::find(seen.begin(), seen.end(), item) != seen.end()) {
            continue;
        }
        seen.push_back(item);
        states.push_back(UndoManager::SerializeItem(*item));
        // Remembers which GUID stood behind this identifier, because a later step may name the
        // item by an identifier it no longer has. UpdateView does the lookup.
        _objectIds[item->ElementId] = states.back().Value->ObjectId;
    }
    std::vector<ElementIdentifier> gone;
    for (const auto& id : deleted) {
        if (std::find(gone.begin(), gone.end(), id) == gone.end()) {
            gone.push_back(id);
        }
    }
    try {
        _unReDoManager->AddModify(states, gone);
    } catch (const std::exception& e) {
        // Nothing of the step is kept; the history stays as it was.
        core::Logger().LogError(std::string("The sketch change could not be recorded: ") + e.what());
    }
}

void SketchController::DeleteSketchItem(BaseSketchItem& item, SorviPidView* view) {
    if (view == nullptr) {
        // Without a view given, the item's own view comes before the one in front, so an item on a
        // background sheet is removed from the right list.
        view = item.View() != nullptr ? item.View() : SketchItemFactory::CurrentView();
    }
    if (auto* sketches = SketchItemFactory::Services().Sketches) {
        const core::Guid uid = item.ObjectId();
        // Removes the saved forms by GUID from each configuration of the item's drawing. This and
        // the two removals below read from the item, so they have to come before it is destroyed.
        for (const SketchConfigPtr& config : sketches->GetSketchConfigs(item.Drawing)) {
            config->RemoveDescriptors(uid);
        }
    }
    if (view != nullptr) {
        if (auto* list = view->GetComponent<SorviPidSketchItems>()) {
            list->Remove(&item);
        }
        if (item.LinePath != nullptr && view->ElementContainer != nullptr) {
            view->ElementContainer->RemoveLinePath(item.LinePath);
        }
    }
    item.DestroyItem();
    // The reference must not be used after this. A caller that records the deletion has to copy
    // ElementId beforehand.
    engine::Destroy(&item.sceneObject());
}

void SketchController::DeleteAssignedComments(BaseSketchItem& item, SorviPidView* view,
                                              std::vector<ElementIdentifier>* deleted) {
    if (view == nullptr) {
        view = item.View() != nullptr ? item.View() : SketchItemFactory::CurrentView();
    }
    auto* list = view != nullptr ? view->GetComponent<SorviPidSketchItems>() : nullptr;
    // An empty identifier names no particular item, so no comment is matched against it.
    if (list == nullptr || item.ElementId == ElementIdentifier::Empty) {
        return;
    }
    // Collected first: deleting changes the list.
    std::vector<BaseSketchItem*> assigned;
    for (BaseSketchItem* other : list->Items()) {
        if (other != nullptr && other != &item && !other->isDestroyed() &&
            other->IsAssignedTo(item.ElementId)) {
            assigned.push_back(other);
        }
    }
    for (BaseSketchItem* comment : assigned) {
        // True means the comment has been dealt with through the object that keeps it. Its
        // identifier is then left out of `deleted`, so the sketch history does not list it.
        if (auto* elsewhere = SketchItemFactory::Services().Comments();
            elsewhere != nullptr && elsewhere->DeleteItemKeptElsewhere(*comment)) {
            continue;
        }
        if (deleted != nullptr) {
            deleted->push_back(comment->ElementId);
        }
        DeleteSketchItem(*comment, view);
    }
}

void SketchController::DeleteSketchItems(const std::vector<BaseSketchItem*>& items) {
    std::vector<ElementIdentifier> deleted;
    for (BaseSketchItem* item : items) {
        if (item != nullptr) {
            // Comments go first, while the item's identifier can still be read to find them. All
            // identifiers end up in one list, so a single undo step covers the whole call.
            DeleteAssignedComments(*item, _view, &deleted);
            deleted.push_back(item->ElementId);
            DeleteSketchItem(*item, _view);
        }
    }
    AddModify(std::vector<BaseSketchItem*>{}, deleted);
}

BaseSketchItem* SketchController::SelectedSketchItem(const ElementIdentifier& id) const {
    if (_view == nullptr || _view->ElementContainer == nullptr) {
        return nullptr;
    }
    if (SorviPidLinePath* path = _view->ElementContainer->GetPath(id)) {
        // An element drawn by the sheet itself has no sketch item above it in the scene, so the
        // search through the parents gives null and callers skip it.
        return path->GetComponentInParent<BaseSketchItem>();
    }
    const auto* texts = _view->ElementContainer->GetTexts(id);
    if (texts != nullptr && !texts->empty() && texts->front() != nullptr) {
        return texts->front()->GetComponentInParent<BaseSketchItem>();
    }
    return nullptr;
}

void SketchController::DeleteSelectedSketchItem() {
    if (_view == nullptr) {
        return;
    }
    const auto& selection = _view->SelectedElements();
    // At least one selected element must belong to a sketch item; a mixed selection still leads to
    // the question, and DeleteSelected later passes over the rest.
    if (std::none_of(selection.begin(), selection.end(),
                     [&](const ElementIdentifier& id) { return SelectedSketchItem(id) != nullptr; })) {
        return;
    }
    auto* boxes = SketchItemFactory::Services().Program.Messagebox();
    if (boxes == nullptr) {
        return;
    }
    const ViewerServices& program = SketchItemFactory::Services().Program;
    std::string text = program.LocalizeTerm("RightMenu/Sketch/TXT_DeleteSelected");
    // The question's text may carry its mark already.
    if (text.empty() || text.back() != '?') {
        text += "?";
    }
    // The sheet may close while the question is open.
    boxes->ShowYesNo(text, program.LocalizeTerm("RightMenu/Sketch/TXT_DeleteTitle"),
                     platform::MessageBoxResult::Yes, platform::MessageBoxResult::Ok,
                     [self = engine::Ref<SketchController>(this)](platform::MessageBoxResult answer) {
                         if (answer == platform::MessageBoxResult::Yes && self) {
                             // The selection is read again here, so what is deleted is what is
                             // selected when the answer arrives, not what was selected when the
                             // question opened.
                             self.Get()->DeleteSelected();
                         }
                     });
}

void SketchController::DeleteSelected() {
    if (_view == nullptr) {
        return;
    }
    // A copy, because the deletions below may change the selection while the loop runs.
    const std::vector<ElementIdentifier> ids(_view->SelectedElements().begin(),
                                             _view->SelectedElements().end());
    std::vector<BaseSketchItem*> kept;
    std::vector<ElementIdentifier> deleted;
    std::vector<ElementIdentifier> unselect;
    // Items already handled in this call. The pointers may refer to destroyed items, so they are
    // only compared by address and must never be dereferenced.
    std::vector<BaseSketchItem*> gone;
    const auto drop = [&](BaseSketchItem& item) {
        if (std::find(gone.begin(), gone.end(), &item) != gone.end()) {
            return;
        }
        // Entered before the item is handed on, so an item kept elsewhere also counts as gone,
        // although its identifier does not go into `deleted`.
        gone.push_back(&item);
        if (auto* elsewhere = SketchItemFactory::Services().Comments();
            elsewhere != nullptr && elsewhere->DeleteItemKeptElsewhere(item)) {
            return;
        }
        // The comments on the item go with it.
        std::vector<ElementIdentifier> comments;
        DeleteAssignedComments(item, _view, &comments);
        deleted.insert(deleted.end(), comments.begin(), comments.end());
        deleted.push_back(item.ElementId);
        DeleteSketchItem(item, _view);
    };
    for (const ElementIdentifier& id : ids) {
        BaseSketchItem* item = SelectedSketchItem(id);
        // Several selected elements can belong to one item, such as its path and its texts; after
        // the first has removed the item, the others are skipped.
        if (item == nullptr || item->isDestroyed() ||
            std::find(gone.begin(), gone.end(), item) != gone.end()) {
            continue;
        }
        unselect.push_back(id);
        const std::vector<RoutingItem*> connected = ConnectedLines(*item);
        if (connected.size() == 2 && item->Type != SketchItemType::Routing) {
            // A symbol in a line: the two pieces are joined into the incoming one again.
            RoutingItem* incoming = connected[0]->FromItem == item ? connected[1] : connected[0];
            RoutingItem* outgoing = incoming == connected[0] ? connected[1] : connected[0];
            // Identifier and pointer are noted before the join, which deletes the outgoing piece.
            // Its place in `gone` also stops a later selected identifier from handling it again.
            deleted.push_back(outgoing->ElementId);
            gone.push_back(outgoing);
            RemoveItemFromRouting(*incoming, *outgoing);
            kept.push_back(incoming);
        } else {
            // Items nested in it (the pieces of a line) go with it.
            for (BaseSketchItem* inner : item->GetComponentsInChildren<BaseSketchItem>(true)) {
                // Inner items are dropped one by one before their parent, so that each gets its
                // own entry in the step and loses its own saved forms.
                if (inner != item) {
                    drop(*inner);
                }
            }
        }
        drop(*item);
    }
    // Nothing was removed, so neither the selection nor the history is touched.
    if (gone.empty()) {
        return;
    }
    // A line kept as joined is no deleted one.
    std::erase_if(kept,
                  [&](BaseSketchItem* k) { return std::find(gone.begin(), gone.end(), k) != gone.end(); });
    _view->State().RemoveSelection(unselect, true);
    // Recorded last, so that a joined line is serialized in its final shape, after every symbol
    // selected in it has been taken out.
    AddModify(kept, deleted);
}

void SketchController::OnUndoButtonClick() {
    UnRedo(true);
}

void SketchController::OnRedoButtonClick() {
    UnRedo(false);
}

void SketchController::UnRedo(bool undo) {
    if (undo) {
        // The sheet itself changes in UpdateView, which the manager received at construction.
        _unReDoManager->Undo();
    } else {
        _unReDoManager->Redo();
    }
}

void SketchController::UpdateView(const UndoManager::Step& step) {
    SketchController* current = Current();
    SorviPidView* view = current != nullptr ? current->_view : nullptr;
    if (view == nullptr) {
        return;
    }
    auto& list = SorviPidSketchItems::Of(*view);
    // Gathers the matches into a separate vector, because DeleteSketchItem removes entries from
    // the very list being walked.
    const auto itemsOf = [&](const auto& matches) {
        std::vector<BaseSketchItem*> found;
        for (BaseSketchItem* item : list.Items()) {
            if (item != nullptr && matches(*item)) {
                found.push_back(item);
            }
        }
        return found;
    };
    for (const ElementIdentifier& id : step.Delete) {
        const auto known = current->_objectIds.find(id);
        // Example: an item recorded as identifier A with GUID g is deleted, then undone and comes
        // back as identifier B with the same g. A redo still names A; the map gives g, and g finds
        // B.
        const core::Guid uid = known != current->_objectIds.end() ? known->second : core::Guid();
        for (BaseSketchItem* item : itemsOf([&](const BaseSketchItem& i) {
                 // The GUID is compared only when it is known. Otherwise an unrecorded identifier
                 // would match each item whose GUID is empty.
                 return i.ElementId == id || (uid != core::Guid() && i.ObjectId() == uid);
             })) {
            DeleteSketchItem(*item, view);
        }
    }
    // Plain items first, so that lines can link to them.
    std::vector<std::shared_ptr<BaseDescriptor>> ordered;
    // Two passes instead of a sort: each keeps the order of the step within its group, and routing
    // lines come after the items their ends may name.
    for (const auto& entry : step.Restore) {
        if (entry.Value && entry.Value->Type != SketchItemType::Routing) {
            ordered.push_back(entry.Value);
        }
    }
    for (const auto& entry : step.Restore) {
        if (entry.Value && entry.Value->Type == SketchItemType::Routing) {
            ordered.push_back(entry.Value);
        }
    }
    for (const auto& descriptor : ordered) {
        // An item still on the sheet is replaced, not updated: the one with the same GUID is
        // deleted and built anew from the recorded state, so the two never stand side by side.
        for (BaseSketchItem* item :
             itemsOf([&](const BaseSketchItem& i) { return i.ObjectId() == descriptor->ObjectId; })) {
            DeleteSketchItem(*item, view);
        }
        // The history keeps its own copy: the new item may change the one it is made from.
        const auto copy = descriptor->Clone();
        try {
            SketchItemFactory::CreateSketchItem(*copy);
        } catch (const std::exception& e) {
            // One item that fails is logged and the loop goes on, so the rest of the step is still
            // restored.
            core::Logger().LogError(std::string("A sketch item could not be restored: ") + e.what());
        }
    }
}

}  // namespace qzr::pid::sketch
