/*
 * Connects a sketch with the objects of the 3D model: it turns them into pipes or custom items,
 * hides the sources, and opens and selects items on request. Conversions of the selection start
 * from GetSelectedIds; a routine then reads attributes while holding the view only weakly, and
 * goes on if the view still exists. Pipe conversion ends in ConvertObjects, which edits the piping
 * system and saves one history step. Converted sources are kept in _hiddenObjects, while the
 * sources of custom items are worked out afresh from the items.
 */
#include "model/render/IScreenshotService.h"
#include "shell/ILoadingScreen.h"
#include "sketches/ui/SketchView.h"

#include "sketches/ui/SketchAttributesInstaller.h"
#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchProjectInstaller.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

#include <unordered_set>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ISketchColouring.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "shell/UndoRedoHistory.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/descriptors/DeprecatedSketchItems.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/edit/SketchCursorObjects.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/factories/CustomObjFactory.h"
#include "sketches/files/SketchExport.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/routing/RoutingSystemManager.h"
#include "sketches/sketchrouting/PipeConversion.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/SketchHistories.h"
#include "sketches/ui/SketchViewElement.h"
#include "sketches/ui/SketchViewItems.h"
#include "sketches/ui/SketchViewsController.h"
#include "sketches/ui/SketchViewsSupport.h"
#include "sketches/ui/ThreeDModelObjects.h"

namespace qzr::sketches {

using detail::Redraw;
using interaction::UIID;
using shell::TabViewType;

// Returns true once the routine has been started, so the result shows only in the sketch and its
// history. With nothing usable selected, no routing or no owner, it returns false and starts
// nothing.
bool SketchView::ConvertSelectionToPipes() {
    std::vector<undo::ElementIdentifier> selected = GetSelectedIds();
    if (selected.empty() || !_routing || _owner == nullptr) {
        return false;
    }
    // The routine must not keep the view alive, so it gets a weak reference. If this view is not
    // among the owner's open views, the reference stays empty and the routine ends without
    // converting.
    std::weak_ptr<SketchView> self;
    for (const std::shared_ptr<SketchView>& open : _owner->OpenViews()) {
        if (open.get() == this) {
            self = open;
        }
    }
    core::ExecutionController::StartRoutine(
        ConvertToPipes(ViewServices()->JobExecutor(), std::move(self), std::move(selected)));
    return true;
}

// Reads the attributes first and converts afterwards, unless the view has gone in the meantime.
// The parameters are taken by value because the caller may have returned before the routine goes
// on, and references to its locals would dangle.
core::Routine SketchView::ConvertToPipes(core::ExecutionController* jobs, std::weak_ptr<SketchView> self,
                                         std::vector<model::elements::ElementIdentifier> ids) {
    attributes::LookupResult values;
    // The callback writes through a pointer to a local, which works because a coroutine's locals
    // stay in its frame across co_yield.
    core::Routine read = edit::ReadAttributesRoutine(
        jobs, ids, [into = &values](attributes::LookupResult found) { *into = std::move(found); });
    co_yield std::move(read);
    if (const std::shared_ptr<SketchView> view = self.lock()) {
        view->ConvertWithAttributes(ids, values);
    }
}

std::size_t SketchView::ConvertWithAttributes(const std::vector<model::elements::ElementIdentifier>& selected,
                                              const attributes::LookupResult& attributes) {
    return ConvertObjects(selected, attributes).first;
}

// Remembers the answer for the last object asked about, so asking again about the same one does
// not gather its shapes anew. A missing mesh source or routing gives false but is not remembered,
// so a later question is tried afresh.
bool SketchView::CanConvertModelPipe(const model::elements::ElementIdentifier& object) {
    if (_convertible && _convertible->first == object) {
        return _convertible->second;
    }
    auto shapes = ModelObjectShapes();
    if (!shapes || !_routing) {
        return false;
    }
    sketchrouting::Selection2PipesConverter converter(_routing->Piping().Piping(), std::move(shapes));
    const bool convertible = converter.CanConvert(object);
    _convertible = std::pair(object, convertible);
    return convertible;
}

// Converts a single object with an empty attribute table and gives back the item of the first new
// pipe still present, or null. The answer remembered by CanConvertModelPipe is dropped first,
// since the conversion may change it.
items::SketchItem* SketchView::ConvertModelPipe(const model::elements::ElementIdentifier& object) {
    _convertible.reset();
    return ConvertObjects({object}, {}).second;
}

// Gives the converter a way to look up shapes by identifier, or an empty function when the model
// or its meshes are unavailable, which the callers test for. The returned function keeps plain
// pointers to the storage and the meshes, so it must not outlive them.
std::function<std::optional<std::vector<std::shared_ptr<const math::ShapeDefinition>>>(
    const model::elements::ElementIdentifier&)>
SketchView::ModelObjectShapes() const {
    auto* master = ModelElements();
    auto* meshes = ViewServices() != nullptr ? ViewServices()->ModelMeshes() : nullptr;
    if (master == nullptr || meshes == nullptr) {
        return nullptr;
    }
    model::elements::ElementStorage* storage = &master->GetThreeDElementStorage();
    // The shapes of every loaded part of the object; none for an object outside the model.
    return [storage, meshes](const undo::ElementIdentifier& id)
               -> std::optional<std::vector<std::shared_ptr<const math::ShapeDefinition>>> {
        std::vector<std::shared_ptr<const math::ShapeDefinition>> found;
        try {
            const model::elements::ElementProperties properties = storage->GetElementProperties(id);
            for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
                const auto loaded =
                    meshes->GetShapeDefinitions(properties.GetPartInfo(part).PartIdentifier());
                // Parts that are not loaded are left out instead of failing the object: with three
                // parts of which one is missing, the shapes of the other two are returned.
                if (!loaded) {
                    continue;
                }
                for (auto& shape : model::streaming::ShapeList::Shapes(loaded)) {
                    found.push_back(std::move(shape.ShapeDefinition));
                }
            }
        } catch (const std::exception& error) {
            core::Logger().LogWarning("A selected object cannot be converted into pipes: " +
                                      std::string(error.what()));
            // No value means failure, unlike the empty list of an object whose parts are not
            // loaded. Shapes collected before the error are dropped.
            return std::nullopt;
        }
        return found;
    };
}

// Shared by ConvertWithAttributes and ConvertModelPipe. The order is: convert, apply, join split
// pieces, hide the sources, save the step. Returns the number of converted model objects, which
// can differ from the number of pipes, and the item of the first surviving new pipe. The early
// returns give zero and null and record no history step.
std::pair<std::size_t, items::SketchItem*> SketchView::ConvertObjects(
    const std::vector<model::elements::ElementIdentifier>& selected,
    const attributes::LookupResult& attributes) {
    auto shapes = ModelObjectShapes();
    if (!shapes || !_routing) {
        return {0, nullptr};
    }
    sketchrouting::ObjectAttributes objectAttributes;
    for (const auto& [element, table] : attributes) {
        // The row is created even if it stays empty, and only attributes that have a value are
        // copied: a Name of P1 and a Size without value leave just the Name.
        auto& row = objectAttributes[element];
        for (const auto& [name, value] : table) {
            if (value) {
                row[name] = *value;
            }
        }
    }
    sketchrouting::SketchPipingSystem& piping = _routing->Piping();
    piping.BeginEdit();
    sketchrouting::Selection2PipesConverter converter(piping.Piping(), std::move(shapes));
    const auto [changes, converted] = converter.Convert(selected, objectAttributes);
    if (!changes.IsValid()) {
        return {0, nullptr};
    }
    // Held until the method returns, so the item changes of both ApplyChanges calls fall within
    // one update. Without an items controller an empty updater takes its place.
    const auto batch = _items != nullptr ? _items->BeginItemsUpdate() : core::CollectionUpdater({}, {});
    const auto info = piping.ApplyChanges(changes, false);
    if (!piping.CheckSystem(info.get())) {
        return {0, nullptr};
    }
    // The straight pieces the conversion split at plain joints of one run become one pipe again.
    std::vector<piping::PipingNode*> transitNodes;
    std::unordered_set<const piping::PipingNode*> seen;
    for (const auto& operation : changes.Operations()) {
        // A node may occur in more than one operation. Two mentions of the same node still give
        // one entry in transitNodes, since the second insert fails.
        auto* node = dynamic_cast<piping::PipingNode*>(operation.Element.get());
        if (node != nullptr && operation.Type != routing::RoutingOperationType::Deleted &&
            seen.insert(node).second && node->NodeType() == piping::PipingNodeType::Transit) {
            transitNodes.push_back(node);
        }
    }
    if (const auto joined = sketchrouting::Selection2PipesConverter::RemoveCreatedTransitNodes(
            transitNodes, piping.Container());
        joined.IsValid()) {
        piping.ApplyChanges(joined, false);
    }
    // The first new pipe that is still there once the joints are gone.
    items::SketchItem* first = nullptr;
    // Runs after the joining, which can delete sections listed as new. If the item of the first
    // new section is gone and that of the second remains, the second is returned.
    for (const auto& operation : changes.Operations()) {
        auto* section = operation.Type == routing::RoutingOperationType::New
                            ? dynamic_cast<piping::PipingSection*>(operation.Element.get())
                            : nullptr;
        auto* item =
            section != nullptr ? sketchrouting::ItemOf<sketchrouting::SketchPipingSection>(section) : nullptr;
        if (item != nullptr && !item->Deleted()) {
            first = item;
            break;
        }
    }
    // Hidden before the entries are made, so that the list recorded below already contains these
    // objects.
    _hiddenObjects.HideItems(converted);
    // The piping state and the hidden list go into one step, so that undo and redo treat the pipes
    // and their sources together. The list is filed under the empty identifier, which
    // SketchViewItems recognises on restore.
    std::vector<Entry> entries;
    if (auto snapshot = piping.GetSnapshot()) {
        entries.push_back(Entry{std::nullopt, std::move(snapshot), piping.Id()});
    }
    entries.push_back(Entry{std::nullopt,
                            std::make_shared<const SketchViewDescriptor>(_hiddenObjects.HiddenList()),
                            undo::ElementIdentifier()});
    UnReDoManager.SaveChanges(std::move(entries), {}, false);
    Redraw();
    return {converted.size(), first};
}

// Brings the sketch's tab to the front and selects the hits that belong to it. With 5 and 7 in
// this sketch and 9 in another, a warning is logged, 5 and 7 are selected and 9 is ignored. When
// no hit is in this sketch, the tab is still switched to but the selection is left alone.
void SketchView::OpenAndSelect(const std::vector<model::elements::ElementIdentifier>& hits, bool fit) {
    if (_owner == nullptr || _items == nullptr) {
        return;
    }
    auto* registry = ModelElements();
    auto* sketches =
        registry != nullptr
            ? dynamic_cast<model::elements::SketchElementStorage*>(registry->GetSketchElementStorage())
            : nullptr;
    // The hits grouped by the sketch that holds each; this sketch's group is selected.
    std::unordered_set<const model::elements::ISketchViewElement*> groups;
    std::unordered_set<std::int32_t> own;
    for (const model::elements::ElementIdentifier& hit : hits) {
        if (hit.Source != model::elements::ElementSource::Sketch || sketches == nullptr) {
            continue;
        }
        const model::elements::ISketchViewElement* holder = sketches->GetSketchView(hit.Id());
        if (holder == nullptr) {
            continue;
        }
        groups.insert(holder);
        if (holder == _viewElement.get()) {
            own.insert(hit.Id());
        }
    }
    if (groups.size() > 1) {
        core::Logger().LogWarning("trying to select element in multiple sketches -> not possible");
    }
    // Selecting waits until the tab is shown, so the callback carries plain ids and a weak
    // reference. Items are looked up when it runs, as they may have been replaced by then.
    auto select = [weak = std::weak_ptr<SketchView>(_owner->Get(Identifier)), own = std::move(own),
                   fit](bool shown) {
        const std::shared_ptr<SketchView> view = weak.lock();
        if (!shown || !view || own.empty() || view->_items == nullptr) {
            return;
        }
        std::vector<items::SketchItem*> chosen;
        for (items::SketchItem* item : view->_items->Items()) {
            if (item != nullptr && !item->Deleted() &&
                item->ElementId.Source == model::elements::ElementSource::Sketch &&
                own.contains(item->ElementId.Id())) {
                chosen.push_back(item);
            }
        }
        interaction::Selection* selection = view->_owner->Selection();
        if (chosen.empty() || selection == nullptr) {
            return;
        }
        std::vector<interaction::ISelectable*> pickables;
        pickables.reserve(chosen.size());
        for (items::SketchItem* item : chosen) {
            pickables.push_back(&items::MakePickable(*item));
        }
        selection->SetSelection(std::span<interaction::ISelectable* const>(pickables),
                                interaction::SelectOperation::Exclusive);
        if (interaction::CameraFittingController* fitting = fit ? view->_owner->Fitting() : nullptr) {
            fitting->FitObjects(std::vector<math::types::Bounds>{edit::CalculateTotalBounds(chosen)}, false);
        }
    };
    if (auto* tabs = ViewServices() != nullptr ? ViewServices()->TabBar() : nullptr) {
        tabs->SwitchTo(GetTabInfo(), std::move(select));
    } else {
        // Without a tab bar nothing can be switched, so the selection is made at once, provided
        // that this view is already the current one.
        select(_owner->Current() == this);
    }
}

// Lists the sources of custom items that stand in for model objects. Deleted items and those that
// show their source are skipped. An object used by two items appears twice.
std::vector<model::elements::ElementIdentifier> SketchView::ConvertedItemUids() const {
    std::vector<model::elements::ElementIdentifier> converted;
    if (_items == nullptr) {
        return converted;
    }
    for (const items::SketchItem* item : _items->Items()) {
        const auto* custom = dynamic_cast<const items::SketchCustomOBJ*>(item);
        if (custom != nullptr && !custom->Deleted() && !custom->ShowSourceObject) {
            converted.insert(converted.end(), custom->SelectedElements.begin(),
                             custom->SelectedElements.end());
        }
    }
    return converted;
}

// Switches two groups: the objects held in _hiddenObjects, and the sources of custom items, which
// are derived from the items on each call. A call without reset remembers the second group for the
// reset that follows.
void SketchView::ChangeHiddenItemVisibility(bool visible, bool reset) {
    _hiddenObjects.ChangeHiddenItemVisibility(visible, reset);
    std::vector<model::elements::ElementIdentifier> converted = ConvertedItemUids();
    if (reset) {
        // Those switched before come back too, also when their item went or shows its source now.
        for (const model::elements::ElementIdentifier& id : _convertedSwitched) {
            if (std::find(converted.begin(), converted.end(), id) == converted.end()) {
                converted.push_back(id);
            }
        }
        _convertedSwitched.clear();
    } else {
        _convertedSwitched = converted;
    }
    _hiddenObjects.ChangeItemState(visible, converted, reset);
}

std::vector<core::Guid> SketchView::HiddenObjectUids() const {
    std::vector<core::Guid> uids;
    auto* master = ModelElements();
    if (master == nullptr) {
        return uids;
    }
    // Hidden entries from other sources are skipped, so the result can be shorter than the hidden
    // list.
    for (const auto& id : _hiddenObjects.HiddenList()) {
        if (id.Source == model::elements::ElementSource::ThreeD) {
            uids.push_back(master->GetUid(id));
        }
    }
    return uids;
}

// Takes Uids such as HiddenObjectUids returns. Those the 3D storage does not know are passed over,
// and if none is known the hidden objects are not touched.
void SketchView::HideObjects(const std::vector<core::Guid>& uids) {
    auto* master = ModelElements();
    if (master == nullptr) {
        return;
    }
    std::vector<model::elements::ElementIdentifier> ids;
    for (const auto& uid : uids) {
        model::elements::ElementIdentifier id;
        if (master->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, id)) {
            ids.push_back(id);
        }
    }
    if (!ids.empty()) {
        _hiddenObjects.HideItems(ids);
    }
}

// Hands the request to the owner's function when one is set, and otherwise to the base class. The
// qualified name matters there: the plain name would call this method again without end.
core::Routine SketchView::ModelObjectMeshes(
    std::vector<core::Guid> objects,
    std::function<void(std::optional<std::vector<importing::ColoredMesh>>)> result) {
    if (_owner != nullptr && _owner->ModelMeshes) {
        return _owner->ModelMeshes(std::move(objects), std::move(result));
    }
    return factories::ISketchFactoryHost::ModelObjectMeshes(std::move(objects), std::move(result));
}

core::Routine SketchView::ModelObjectObjText(
    std::vector<model::elements::ElementIdentifier> objects,
    std::function<void(std::optional<factories::ModelObjText>)> result) {
    if (_owner != nullptr && _owner->ModelObjText) {
        return _owner->ModelObjText(std::move(objects), std::move(result));
    }
    return factories::ISketchFactoryHost::ModelObjectObjText(std::move(objects), std::move(result));
}

// Positions are not kept. Uids that the storage does not know are dropped, so for A, X and B with
// X unknown the result holds two identifiers, those of A and B.
std::vector<model::elements::ElementIdentifier> SketchView::ModelObjectIdentifiers(
    const std::vector<core::Guid>& objects) const {
    std::vector<model::elements::ElementIdentifier> found;
    auto* master = ModelElements();
    if (master == nullptr) {
        return found;
    }
    const model::elements::ElementStorage& storage = master->GetThreeDElementStorage();
    for (const core::Guid& uid : objects) {
        model::elements::ElementIdentifier id;
        if (storage.TryGetElementStorageIdentifier(uid, id)) {
            found.push_back(id);
        }
    }
    return found;
}

namespace {

// The item of the selected model objects, named after the most frequent "Name" attribute among them once
// their attributes are read, as one undo step.
core::Routine NameAndCreateCustomObject(core::ExecutionController* jobs, std::weak_ptr<SketchView> self,
                                        descriptors::CustomObjDescriptor descriptor,
                                        std::vector<model::elements::ElementIdentifier> ids) {
    if (!ids.empty()) {
        attributes::LookupResult values;
        core::Routine read = edit::ReadAttributesCoroutine(
            jobs, ids, true, [into = &values](attributes::LookupResult found) { *into = std::move(found); });
        co_yield std::move(read);
        // An element without the attribute adds an empty entry instead of being skipped. If no
        // name comes out, the descriptor keeps the one it came with.
        std::vector<std::optional<std::string>> names;
        for (const auto& [element, table] : values) {
            const auto name = table.find("Name");
            names.push_back(name != table.end() ? name->second : std::nullopt);
        }
        if (auto name = importing::MostFrequentName(names)) {
            descriptor.Name = std::move(*name);
        }
    }
    // The view is locked only after the read, so waiting does not keep a closed sketch alive. From
    // here the shared pointer holds it until the item is recorded.
    const std::shared_ptr<SketchView> view = self.lock();
    if (!view) {
        co_return;
    }
    try {
        if (items::SketchItem* item = view->CreateSketchItem(descriptor)) {
            view->RecordChange(*item);
            // The objects the item stands for leave the view while it shows.
            view->ChangeHiddenItemVisibility(false, false);
            Redraw();
        }
    } catch (const std::exception& error) {
        core::Logger().LogError("The selected model objects cannot become a sketch item: " +
                                std::string(error.what()));
    }
}

}  // namespace

// Keeps from the selection the 3D objects that are enabled and not clipped, each once and in the
// order of the selection. A missing selection or model also gives an empty list, so callers need
// only test for that.
std::vector<model::elements::ElementIdentifier> SketchView::GetSelectedIds() const {
    const interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr;
    auto* master = ModelElements();
    std::vector<model::elements::ElementIdentifier> ids;
    if (selection == nullptr || master == nullptr) {
        return ids;
    }
    const auto clipped = ViewServices()->Clipped();
    for (const undo::ElementIdentifier& id : selection->SelectedObjects()) {
        if (id.Source == model::elements::ElementSource::ThreeD && master->GetEnabled(id) &&
            !clipped.contains(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

// The answer may come before this method returns or later, so the callback must own what it uses.
// Without a message box service the reply is a reference, not aborted.
void SketchView::ShouldCopy(platform::IMessageBoxService* boxes,
                            std::function<void(MessageBoxResult)> answer) {
    if (boxes == nullptr) {
        answer(MessageBoxResult{false, false});
        return;
    }
    boxes->ShowChoice(
        shell::Localize("LeftMenu/SketchMode/TXT_MessageReferenceOrCopy"),
        shell::Localize("LeftMenu/SketchMode/TXT_TitleReferenceOrCopy"),
        {shell::Localize("LeftMenu/SketchMode/TXT_Reference"), shell::Localize("LeftMenu/SketchMode/TT_Copy"),
         shell::Localize("ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_Cancel")},
        -1, 2, [answer = std::move(answer)](int button) {
            // Button 0 (reference) gives {false, false} and button 1 (copy) gives {true, false}.
            // Any other value, such as 2 for cancel, gives {false, true}, which aborts.
            answer(MessageBoxResult{button == 1, button != 0 && button != 1});
        });
}

// Returns true when the question has been put, whatever is answered; the item is made later by the
// routine. The callback captures copies and reaches the view only through the weak reference.
bool SketchView::CloneThreeDElement(bool showSource) {
    auto* master = ModelElements();
    const std::vector<model::elements::ElementIdentifier> ids = GetSelectedIds();
    if (master == nullptr || ids.empty()) {
        return false;
    }
    std::optional<math::types::Bounds> bounds;
    std::vector<core::Guid> uids;
    for (const model::elements::ElementIdentifier& id : ids) {
        const math::types::Bounds box = master->GetBounds(id);
        // The first box starts the union, so the origin does not creep in. Boxes from x 2 to 4 and
        // 6 to 10 give 2 to 10 with centre 6, whereas starting from a zero box would give 0 to 10
        // with centre 5.
        if (bounds) {
            bounds->Encapsulate(box);
        } else {
            bounds = box;
        }
        uids.push_back(master->GetUid(id));
    }
    std::weak_ptr<SketchView> self;
    // The owner needs no test here: without one GetSelectedIds returns an empty list, and the
    // method has already ended.
    for (const std::shared_ptr<SketchView>& open : _owner->OpenViews()) {
        if (open.get() == this) {
            self = open;
        }
    }
    const math::types::Vector3 centre = bounds->center;
    core::ExecutionController* jobs = ViewServices()->JobExecutor();
    ShouldCopy(MessageBoxes(), [jobs, self, uids, centre, ids, showSource](MessageBoxResult answer) {
        if (answer.Abort) {
            return;
        }
        descriptors::CustomObjDescriptor descriptor;
        descriptor.Type = items::SketchItemType::CustomObj;
        descriptor.Position = math::Extensions::ToVector3D(centre);
        descriptor.SelectedElements = uids;
        descriptor.Clone = answer.Result;
        descriptor.Source = items::CustomObjSource::Selection;
        descriptor.ShowSourceObject = showSource;
        core::ExecutionController::StartRoutine(
            NameAndCreateCustomObject(jobs, self, std::move(descriptor), ids));
    });
    return true;
}

}  // namespace qzr::sketches
