/*
 * Connects one sketch tab to the scene, the selection, the routing systems and the undo history.
 * User actions change items or the hidden model objects first and then pass a ViewChanges to
 * SaveChanges, which turns it into history entries for UnReDoManager; undo and redo come back
 * through CheckRestore and Restore, which hand the work to Items. Much of the rest is the answer
 * to the selection handler, factories, deleters, routing and file code that use the view as their
 * host. The workspace pointer may be null, so calls that need it test it and otherwise do nothing
 * or return an empty value. A view with a workspace expects Activate before it is worked in and
 * Deactivate when it goes behind.
 */
#include "sketches/ui/SketchView.h"
#include "model/render/IScreenshotService.h"
#include "shell/ILoadingScreen.h"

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

namespace {

constexpr const char* kSelectToDelete =
    "ControllerScripts/Sketches/SketchView/TXT_SelectSketchObjectToBeDeleted";

// The program's sketch element storage, where every view registers its items; none without one.
model::elements::SketchElementStorage* ProgramSketchStorage(model::elements::MasterElementStorage* registry) {
    // Null also comes back when the registry holds a storage of another type, because the cast
    // then fails; callers test one pointer for both cases.
    return registry != nullptr
               ? dynamic_cast<model::elements::SketchElementStorage*>(registry->GetSketchElementStorage())
               : nullptr;
}

}  // namespace

// _hiddenObjects is built from *_modelObjects, so _modelObjects has to stay declared before it in
// the class: members are initialised in declaration order, whatever the order written here. A null
// owner still gets a model-objects adapter, made with an empty getter.
SketchView::SketchView(core::Guid identifier, std::string displayName, SketchViewsController* owner)
    : Identifier(identifier),
      DisplayName(std::move(displayName)),
      _owner(owner),
      _modelObjects(MakeThreeDModelObjects(owner != nullptr
                                               ? owner->Services().Elements
                                               : ServiceGetter<model::elements::MasterElementStorage>{})),
      _hiddenObjects(*_modelObjects) {
    // Set before the early return below, so a view without a workspace can still turn items into
    // states for its history.
    ItemState = [](items::SketchItem& item) -> std::shared_ptr<const SketchState> {
        return item.Serialize();
    };
    // From here on everything needs the workspace. A view that stops here keeps Items and
    // CreateFromRecord empty: CheckRestore then refuses any step that holds entries or deletions,
    // and CreateSketchItem logs a warning and makes nothing.
    if (owner == nullptr) {
        return;
    }
    engine::SceneObject& parent = owner->sceneObject();
    _object = parent.ownerScene().CreateObject(DisplayName, &parent);
    _items = _object->AddComponent<items::SketchItemsController>();
    _items->setHost(&owner->Controller());
    // The repository maker is optional; without one the controller is left without an attribute
    // repository from here.
    if (owner->MakeAttributeRepository) {
        _items->setAttributeRepository(owner->MakeAttributeRepository());
    }
    // Without a cursor controller there is neither an environment nor a handle drawer.
    // CreateHandles and DestroyHandles then do nothing, and ModifierEnvironment returns null.
    if (edit::SketchCursorController* cursor = owner->CursorController()) {
        _environment = std::make_unique<edit::SketchViewEnvironment>(*cursor, owner->Services().GuiState);
        _environment->Redraw = Redraw;
        _environment->Record = [this](items::SketchItem& item) { RecordChange(item); };
        // The old handles go first in either case, so an item that was deleted by the change ends
        // up with none instead of keeping handles that point at it.
        _environment->Rehandle = [this](items::SketchItem& item) {
            DestroyHandles();
            if (!item.Deleted()) {
                SelectionHandler.CreateNewHandles(&item);
            }
        };
        _environment->Reselect = [this] { SelectionHandler.HandleSketchSelection(); };
        // First means the lowest element identity, not the item clicked first, because
        // SelectedSketchItems sorts its result.
        _environment->FirstSelected = [this]() -> items::SketchItem* {
            const std::vector<items::SketchItem*> selected = SelectedSketchItems();
            return selected.empty() ? nullptr : selected.front();
        };
        // The drawer and the environment refer to each other: the drawer is built on the
        // environment, which is then told of the drawer. The environment therefore has to exist
        // first, and the drawer has to be destroyed first.
        _drawer =
            std::make_unique<modifiers::SketchItemHandleDrawer>(*_object, owner->Rendering(), *_environment);
        _environment->Drawer = _drawer.get();
    }
    _viewElement = MakeSketchViewElement(*this);
    _factories = std::make_unique<factories::SketchItemFactory>(*this);
    // The routing systems come from the run's manager, each asked when its first run is made.
    _routing = std::make_unique<sketchrouting::SketchRoutingSystemFacade>(
        *this,
        [systems =
             owner->Services().RoutingSystems](sketchrouting::SketchRoutingSystemFacade::Discipline kind)
            -> std::shared_ptr<routing::BaseRoutingSystem> {
            // The manager is looked up at each call instead of being kept, so a getter that is
            // empty or returns null simply yields no system.
            auto* manager = systems ? systems() : nullptr;
            return manager != nullptr ? manager->CreateSystem(
                                            static_cast<routing::RoutingSystemManager::RoutingSystem>(kind))
                                      : nullptr;
        },
        [systems = owner->Services().RoutingSystems](const routing::BaseRoutingSystem& system) {
            // Looked up again at deletion time, since the manager that made the system may no
            // longer be there; in that case there is nothing to delete from.
            if (auto* manager = systems ? systems() : nullptr) {
                manager->DeleteSystem(&system);
            }
        });
    // A fitting placed over a model pipe converts the pipe under the cursor first.
    sketchrouting::RegisterRoutingFactories(
        *_factories, *_routing,
        sketchrouting::ModelPipeConversion{
            [this] {
                // Read when a fitting is placed, not when the factories are registered, so it
                // gives the object under the cursor at that moment. Without a cursor controller an
                // empty identifier stands for no object.
                edit::SketchCursorController* cursor =
                    _owner != nullptr ? _owner->CursorController() : nullptr;
                return cursor != nullptr ? cursor->CurrentHoveringElementId()
                                         : model::elements::ElementIdentifier();
            },
            [this](const model::elements::ElementIdentifier& object) { return CanConvertModelPipe(object); },
            [this](const model::elements::ElementIdentifier& object) { return ConvertModelPipe(object); }});
    _ownItems = MakeSketchViewItems(*this);
    // The lambda goes through _factories, so it may be called only while the view lives. It makes
    // the item without recording it; recording is left to the caller.
    CreateFromRecord = [this](const descriptors::BaseDescriptor& record) {
        return _factories->CreateSketchItem(record);
    };
    // Items is a plain pointer to what _ownItems owns. Code that replaces Items has to keep its
    // own restorer alive for as long as the view may undo or redo.
    Items = _ownItems.get();
}

const SketchViewServices* SketchView::ViewServices() const {
    return _owner != nullptr ? &_owner->Services() : nullptr;
}

// Fetched from the services on each call and not kept, so callers should test the result each time
// instead of storing it across a change of the model.
model::elements::MasterElementStorage* SketchView::ModelElements() const {
    return _owner != nullptr ? _owner->Services().ModelElements() : nullptr;
}

void SketchView::ShowError(const std::string& text) const {
    if (_owner != nullptr) {
        _owner->Services().ShowError(text);
    }
}

// The order matters. The selection subscription ends first so that no selection change reaches a
// half-destroyed view, and the drawer goes before the scene object it was built on. The object may
// already have been destroyed with its scene, hence the check. Routing is reset in the body, while
// the factories, the view element and the other remaining members still exist.
SketchView::~SketchView() {
    SelectionHandler.UnsubscribeSelection();
    _drawer.reset();
    if (_object != nullptr && !_object->isDestroyed()) {
        _object->ownerScene().Destroy(_object);
        _object = nullptr;
    }
    _routing.reset();
}

void SketchView::HideSelectedItems() {
    std::vector<undo::ElementIdentifier> selected;
    const interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr;
    if (selection == nullptr) {
        return;
    }
    // The selection can mix model objects and sketch items; only identifiers from the 3D model may
    // join the hidden set. With two model objects and one sketch item selected, two are hidden and
    // the sketch item is left as it is.
    for (const undo::ElementIdentifier& id : selection->SelectedObjects()) {
        if (id.Source == model::elements::ElementSource::ThreeD) {
            selected.push_back(id);
        }
    }
    if (selected.empty()) {
        return;
    }
    _hiddenObjects.HideItems(selected);
    if (_items != nullptr) {
        _items->RaiseChangedEvent();
    }
    // Filled from the view after HideItems has run, so that the step holds the new hidden set.
    // Collected any earlier, it would record the state before the change.
    ViewChanges changes;
    changes.AddViewChanges(*this);
    SaveChanges(changes);
    Redraw();
}

// StatusChanged is raised last, so its listeners find the scene object active and the hidden model
// objects already switched.
void SketchView::Activate() {
    SelectionHandler.SubscribeSelection();
    ChangeHiddenItemVisibility(false, false);
    if (auto* store = ViewServices() != nullptr ? ViewServices()->GuiStore() : nullptr) {
        store->Set(core::ConfigKey::FlightMode, std::string("orbit"));
    }
    if (_object != nullptr) {
        _object->SetActive(true);
    }
    StatusChanged.Invoke(true);
}

// The selection handler is unsubscribed before CleanView, because CleanView takes items out of the
// selection and the handler would otherwise react to each removal while the view is closing down.
// As in Activate, listeners are told last.
void SketchView::Deactivate() {
    SelectionHandler.UnsubscribeSelection();
    CleanView();
    if (_object != nullptr) {
        _object->SetActive(false);
    }
    StatusChanged.Invoke(false);
}

void SketchView::CleanView() {
    if (_owner != nullptr && _owner->CursorController() != nullptr) {
        _owner->CursorController()->ResetCreateCursor();
    }
    DestroyHandles();
    ChangeHiddenItemVisibility(true, true);
    // SelectedSketchItems returns a separate vector, so taking items out of the selection inside
    // the loop does not disturb the iteration.
    for (items::SketchItem* item : SelectedSketchItems()) {
        SetSelected(*item, false);
    }
}

// The selection is shared by the whole workspace, so the result is filtered down to living,
// undeleted items of this view's own controller. Without a controller or a selection it is empty.
std::vector<items::SketchItem*> SketchView::SelectedSketchItems() const {
    std::vector<items::SketchItem*> selected;
    if (_items == nullptr) {
        return selected;
    }
    const interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr;
    if (selection == nullptr) {
        return selected;
    }
    for (interaction::ISelectable* selectable : selection->SelectedElements()) {
        // An item destroyed while selected (a pipe split by the click that also selected it) is skipped.
        if (!selection->IsAlive(selectable)) {
            // The liveness test has to come before PickedItem, which would otherwise be given a
            // pointer to an object that no longer exists.
            continue;
        }
        // Selectables that are no sketch items, such as model objects, give null here. Comparing
        // the controllers leaves out items that belong to another open sketch.
        items::SketchItem* item = items::PickedItem(selectable);
        if (item != nullptr && item->ItemsController() == _items && !item->Deleted()) {
            selected.push_back(item);
        }
    }
    // The selection keeps no order; the items' identities give one that does not change between calls.
    std::sort(selected.begin(), selected.end(), [](const items::SketchItem* a, const items::SketchItem* b) {
        // Items with the identities 7, 3 and 5 come back as 3, 5, 7, so front() names the same
        // item for as long as the selection stays the same.
        return a->ElementId.Id() < b->ElementId.Id();
    });
    return selected;
}

void SketchView::SetSelected(items::SketchItem& item, bool selected) {
    if (interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr) {
        // The selection works on selectables, not on items, so the item's pickable side is passed.
        // Add and Remove leave the other selected elements, model objects included, as they are.
        selection->SetSelection(&items::MakePickable(item), selected ? interaction::SelectOperation::Add
                                                                     : interaction::SelectOperation::Remove);
    }
}

items::SketchSelectionContainer* SketchView::CreateSelectionContainer() {
    if (_object == nullptr) {
        return nullptr;
    }
    // _owner is used without a test because _object is set only in a constructor run that had an
    // owner.
    items::SketchItemKit kit(_owner->Rendering(), _items);
    items::SketchSelectionContainer* container = kit.CreateSelectionContainer(_object);
    container->sceneObject().setName("SketchSelectionContainer");
    // Unlocked, so that RecordedItems does not replace a change of one member by a change of the
    // whole group.
    container->ItemsLocked = false;
    items::MakePickable(*container);
    return container;
}

void SketchView::DestroyHandles() {
    if (_drawer) {
        _drawer->DestroyHandles();
    }
}

void SketchView::CreateHandles(items::SketchItem& target) {
    if (!_drawer || _owner == nullptr) {
        return;
    }
    // Routing items keep the target their factory made: it edits the route, not the item.
    std::shared_ptr<modifiers::SketchModifierTarget> modifier =
        target.RoutingElement() ? std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(target.Target)
                                : modifiers::CreateModifierTarget(target, _environment.get());
    // The modifier can be null here: a routing item whose Target is unset or of another type fails
    // the cast, and the drawer is called with that null.
    _drawer->CreateHandles(target, _owner->Controller().EditMode(), modifier);
    Redraw();
}

void SketchView::ClearCurrentPositioner() {
    if (_owner != nullptr && _owner->CursorController() != nullptr) {
        _owner->CursorController()->CurrentPositioner = nullptr;
    }
}

void SketchView::RecordChange(items::SketchItem& item) {
    // A selection group stands for its items: each is recorded, the group itself never.
    SaveChanges(ViewChanges(item));
}

void SketchView::RecordChanges(const std::vector<items::SketchItem*>& changed) {
    SaveChanges(ViewChanges(changed));
}

namespace {

// The items a change records: none that is gone, never written (a selection group), or excluded from
// recording; a change inside a locked container stands as a change of the whole container.
std::vector<items::SketchItem*> RecordedItems(const std::vector<items::SketchItem*>& changed) {
    // Example: A stands alone, B and C lie in the locked container G. A change of A, B and C gives
    // A and G: B and C are both replaced by G, which is noted once. Containers are collected apart
    // and appended after the single items.
    std::vector<items::SketchItem*> recorded;
    std::vector<items::SketchItem*> lockedContainers;
    for (items::SketchItem* member : changed) {
        // The null test has to stay first, since the tests after it dereference the member.
        if (member == nullptr || member->Deleted() ||
            dynamic_cast<const items::INonSeriazableSketchItem*>(member) != nullptr ||
            items::IsExcludedFromSerialisation(*member)) {
            continue;
        }
        // Routing items stand for their systems, below.
        items::SketchItemContainer* container = member->RoutingElement() ? nullptr : member->Container();
        // Containers that are deleted or never written cannot stand in for their members, so in
        // those cases the member itself is recorded.
        if (container != nullptr && container->ItemsLocked && !container->Deleted() &&
            dynamic_cast<const items::INonSeriazableSketchItem*>(container) == nullptr) {
            if (std::find(lockedContainers.begin(), lockedContainers.end(), container) ==
                lockedContainers.end()) {
                lockedContainers.push_back(container);
            }
            continue;
        }
        recorded.push_back(member);
    }
    recorded.insert(recorded.end(), lockedContainers.begin(), lockedContainers.end());
    return recorded;
}

}  // namespace

// Gathers everything one user action touched into a single history step. Items become entries or
// mark their routing system, the hidden set adds one entry, and system snapshots are appended
// last, after every item has been looked at, so that each system is written once.
void SketchView::SaveChanges(const ViewChanges& changes) {
    std::vector<Entry> entries;
    std::vector<sketchrouting::SketchRoutingSystem*> systems;
    // Keeps the systems in the order they are first met and ignores null and repeated ones. A
    // linear search is enough for so short a list.
    const auto addSystem = [&](sketchrouting::SketchRoutingSystem* system) {
        if (system != nullptr && std::find(systems.begin(), systems.end(), system) == systems.end()) {
            systems.push_back(system);
        }
    };
    if (changes.ChangedRouting) {
        for (sketchrouting::SketchRoutingSystem* system : *changes.ChangedRouting) {
            addSystem(system);
        }
    }
    if (changes.ChangedItems && ItemState) {
        for (items::SketchItem* member : RecordedItems(*changes.ChangedItems)) {
            // A routing item stands for its system: the system's snapshot is recorded, once.
            if (auto* system = _routing ? _routing->SystemOf(*member) : nullptr) {
                // Five changed items of one piping system lead to a single snapshot of that system
                // and no entries of their own.
                addSystem(system);
                continue;
            }
            // A routing item that no system claims has nothing that could stand for it, so it is
            // left out instead of being recorded as an ordinary item.
            if (member->RoutingElement()) {
                continue;
            }
            std::shared_ptr<const SketchState> state = ItemState(*member);
            if (!state) {
                continue;
            }
            std::optional<undo::ElementIdentifier> container;
            // Membership in a selection group is not stored: the group itself is never recorded,
            // so an entry naming it as container would point to something the history does not
            // hold.
            if (member->Container() != nullptr &&
                dynamic_cast<items::SketchSelectionContainer*>(member->Container()) == nullptr) {
                container = member->Container()->ElementId;
            }
            entries.push_back(Entry{container, std::move(state), member->ElementId});
        }
    }
    // The hidden set belongs to the view and not to an item, so it is filed under an empty
    // identifier. RecordLoadedItems uses the same key, which lets an undo find the loaded set as
    // the earlier state.
    if (changes.HiddenObjects) {
        entries.push_back(Entry{std::nullopt,
                                std::make_shared<const SketchViewDescriptor>(*changes.HiddenObjects),
                                undo::ElementIdentifier()});
    }
    const std::vector<undo::ElementIdentifier> deleted =
        changes.DeletedItems ? *changes.DeletedItems : std::vector<undo::ElementIdentifier>();
    // A step of one routing system alone is kept only when the system changed since the last one.
    if (entries.empty() && deleted.empty() && systems.size() == 1) {
        // RecordRouting compares the snapshot with the recorded one before it saves. As soon as
        // items, deletions or a second system belong to the step, this comparison is skipped and
        // the snapshots are stored as they are.
        RecordRouting(*systems.front());
        return;
    }
    for (sketchrouting::SketchRoutingSystem* system : systems) {
        if (auto snapshot = system->GetSnapshot()) {
            entries.push_back(Entry{std::nullopt, std::move(snapshot), system->Id()});
        }
    }
    // An action whose items were all left out records nothing, yet the sketch has changed.
    UnReDoManager.SaveChanges(std::move(entries), deleted, false);
}

// The program's storage comes first, then a local identifier from the factories, and last an empty
// identifier when the view has neither.
model::elements::ElementIdentifier SketchView::RegisterSystem(const core::Guid& uid) {
    if (auto* storage = ElementStorage()) {
        return storage->Register(uid, nullptr, _viewElement.get());
    }
    return _factories ? _factories->LocalIdentifier(uid) : model::elements::ElementIdentifier();
}

void SketchView::RecordRouting(sketchrouting::SketchRoutingSystem& system) {
    auto snapshot = system.GetSnapshot();
    if (!snapshot) {
        return;
    }
    // The state found under this identifier may be missing or of another type. Both leave recorded
    // null and are treated as no earlier state.
    const auto* current = ViewSnapshotManager.CurrentState(system.Id());
    const auto* recorded = current != nullptr
                               ? dynamic_cast<const descriptors::SketchSystemSnapshot*>(current->Data.get())
                               : nullptr;
    // With an earlier snapshot the routing data decides. Without one, an empty system counts as
    // already held, so an action that leaves a never recorded system empty makes no undo step,
    // while the first real route does.
    if (recorded != nullptr ? recorded->RoutingData == snapshot->RoutingData : system.IsEmpty()) {
        return;  // the history holds this state already
    }
    UnReDoManager.SaveChanges({Entry{std::nullopt, std::move(snapshot), system.Id()}}, {}, false);
}

descriptors::DescriptorList SketchView::RoutingSnapshots() {
    descriptors::DescriptorList snapshots;
    if (_routing) {
        for (auto& snapshot : _routing->GetSnapshots()) {
            snapshots.push_back(std::move(snapshot));
        }
    }
    return snapshots;
}

items::SketchItem* SketchView::HoveredSketchItem() const {
    return _owner != nullptr && _owner->CursorController() != nullptr
               ? _owner->CursorController()->HoveredItem()
               : nullptr;
}

void SketchView::DeactivateCreateMode() {
    if (_owner != nullptr) {
        _owner->Controller().DeactivateCreateMode();
    }
}

void SketchView::LoadSystemSnapshot(const descriptors::SketchSystemSnapshot& snapshot) {
    if (_routing) {
        _routing->LoadSnapshot(snapshot);
    }
}

void SketchView::LoadPipingSnapshot(const descriptors::SketchSystemSnapshot& snapshot,
                                    const math::types::Vector3& origin) {
    if (_routing) {
        _routing->LoadSnapshot(snapshot, origin);
    }
}

items::SketchItem* SketchView::CreateItemFromMenu(items::SketchItemType type,
                                                  const math::types::Vector3& position) {
    if (!_factories || _items == nullptr) {
        return nullptr;
    }
    try {
        // The batch lives inside the try block, so it ends before the catch handler runs: when
        // creation throws, the item update is already closed by the time the error is shown.
        const auto batch = _items->BeginItemsUpdate();
        return _factories->CreateSketchItemFromMenu(type, position);
    } catch (const std::exception& e) {
        ShowError("The sketch item cannot be created: " + std::string(e.what()));
        return nullptr;
    }
}

std::shared_ptr<catalogue::SymbolDesignerDefinition> SketchView::SymbolDefinition(
    const std::string& path) const {
    catalogue::ISketchCatalogueChoice* choice = Catalogue();
    return choice != nullptr && !path.empty() ? choice->Definition(path) : nullptr;
}

catalogue::ISketchCatalogueChoice* SketchView::Catalogue() const {
    return _owner != nullptr ? _owner->CatalogueChoice() : nullptr;
}

const shared::SerializationContainer* SketchView::LoadingSketch() const {
    auto* persistence = _owner != nullptr ? _owner->Persistence() : nullptr;
    // A container is handed out only while a load is running; outside of one the result is null
    // whatever the persistence manager still holds.
    return persistence != nullptr && persistence->IsLoading() ? persistence->CurrentLoadingSketch() : nullptr;
}

std::optional<std::filesystem::path> SketchView::LastLoadedSketchPath() const {
    auto* persistence = _owner != nullptr ? _owner->Persistence() : nullptr;
    return persistence != nullptr ? persistence->LastLoadedPath() : std::nullopt;
}

std::int32_t SketchView::CreateCounter() const {
    return _owner != nullptr ? _owner->Controller().CreateCounter : 0;
}

void SketchView::SetCreateCounter(std::int32_t counter) {
    if (_owner != nullptr) {
        _owner->Controller().CreateCounter = counter;
    }
}

items::SketchItem* SketchView::CreateSketchItem(const descriptors::BaseDescriptor& descriptor) {
    if (!CreateFromRecord) {
        core::Logger().LogWarning("The sketch \"" + DisplayName + "\" builds no items: \"" + descriptor.Name +
                                  "\" is left out");
        return nullptr;
    }
    return CreateFromRecord(descriptor);
}

// Bare deletion: unlike DeleteItem it neither takes the item out of the selection nor asks for a
// redraw, so both are left to the caller.
void SketchView::DeleteInternal(items::SketchItem& item) {
    item.DeleteItem();
}

// Builds the first state of the history from a finished load. Items that give no state are
// skipped, and no entry names a container.
void SketchView::RecordLoadedItems(const std::vector<items::SketchItem*>& loaded) {
    std::vector<Entry> states;
    for (items::SketchItem* item : loaded) {
        if (auto state = ItemState ? ItemState(*item) : nullptr) {
            states.push_back(Entry{std::nullopt, std::move(state), item->ElementId});
        }
    }
    // The loaded routes and hidden model objects belong to the state an undo goes back to.
    if (_routing) {
        // The three systems are cast to their common base so that one list can hold them. Empty
        // ones are skipped, which fits RecordRouting: it takes an empty system without a record as
        // unchanged.
        for (sketchrouting::SketchRoutingSystem* system :
             {static_cast<sketchrouting::SketchRoutingSystem*>(&_routing->Hvac()),
              static_cast<sketchrouting::SketchRoutingSystem*>(&_routing->Piping()),
              static_cast<sketchrouting::SketchRoutingSystem*>(&_routing->Cableways())}) {
            if (system->IsEmpty()) {
                continue;
            }
            if (auto snapshot = system->GetSnapshot()) {
                states.push_back(Entry{std::nullopt, std::move(snapshot), system->Id()});
            }
        }
    }
    // Added even when nothing is hidden, so the first hide in a loaded sketch has an earlier state
    // to return to.
    states.push_back(Entry{std::nullopt,
                           std::make_shared<const SketchViewDescriptor>(_hiddenObjects.HiddenList()),
                           undo::ElementIdentifier()});
    // ClearDirty has to follow this call; in the other order the saving could leave a freshly
    // loaded sketch marked as changed.
    UnReDoManager.SaveChanges(std::move(states), {}, true);
    // A sketch as its file holds it has no changes to save.
    UnReDoManager.ClearDirty();
}

std::int32_t SketchView::NextCreateCounter() {
    // The old value is returned and the counter moves on: at 4 the caller gets 4 and the next one
    // 5. Without a workspace each call gives 0, so the numbers are not distinct there.
    return _owner != nullptr ? _owner->Controller().CreateCounter++ : 0;
}

items::SketchEditMode SketchView::EditMode() const {
    return _owner != nullptr ? _owner->Controller().EditMode() : items::SketchEditMode::None;
}

void SketchView::SetEditMode(items::SketchEditMode mode) {
    if (_owner != nullptr) {
        _owner->Controller().SetEditMode(mode);
    }
}

void SketchView::SelectExclusive(items::SketchItem& item) {
    if (_owner != nullptr) {
        _owner->SelectExclusively(item);
    }
}

// Selection goes through an item's pickable side, so an item is given one as soon as it is added.
void SketchView::ItemAdded(items::SketchItem& item) {
    items::MakePickable(item);
}

void SketchView::RequestResponsiveUpdate() {
    Redraw();
}

items::SketchRenderServices SketchView::RenderServices() const {
    return _owner != nullptr ? _owner->Rendering() : items::SketchRenderServices{};
}

model::elements::SketchElementStorage* SketchView::ElementStorage() {
    return ProgramSketchStorage(ModelElements());
}

std::optional<undo::ElementIdentifier> SketchView::ElementIdentifierOf(const core::Guid& objectId) const {
    if (objectId.IsEmpty()) {
        return std::nullopt;
    }
    // When the program's storage exists its answer is final: an object it does not know under this
    // view gives none, and the view's own items are not searched.
    if (auto* storage = ProgramSketchStorage(ModelElements())) {
        undo::ElementIdentifier id;
        if (storage->TryGetElementStorageIdentifier(objectId, _viewElement.get(), id)) {
            return id;
        }
        return std::nullopt;
    }
    // A view without the program's storage: its items' own identifiers.
    const items::SketchItem* item =
        _items != nullptr ? _items->FindItem([&](const items::SketchItem& i) { return i.Uid == objectId; })
                          : nullptr;
    return item != nullptr ? std::optional<undo::ElementIdentifier>(item->ElementId) : std::nullopt;
}

modifiers::IModifierEnvironment* SketchView::ModifierEnvironment() {
    return _environment.get();
}

void SketchView::SetDisplayName(const std::string& name) {
    if (name == DisplayName) {
        return;
    }
    // Assigned before the event is raised, so listeners that read DisplayName already get the new
    // name.
    DisplayName = name;
    PropertyChanged.Invoke(std::string("DisplayName"));
}

shell::TabInfo SketchView::GetTabInfo() const {
    return shell::TabInfo(TabViewType::Sketch, Identifier, DisplayName);
}

void SketchView::DeleteCurrentSelection() {
    const auto selected = SelectedSketchItems();
    items::SketchItem* target = nullptr;
    // A group with members goes before the single items, so that a multiple selection is deleted
    // as a whole. An empty group is passed over and the first selected item is taken instead.
    if (auto* group = SelectionHandler.SelectionContainer();
        group != nullptr && !group->ContainedItems().empty()) {
        target = group;
    } else if (!selected.empty()) {
        target = selected.front();
    }
    if (target == nullptr) {
        if (auto* boxes = MessageBoxes()) {
            boxes->ShowMessage(shell::Localize(kSelectToDelete), "", {});
        }
        return;
    }
    // The deleter gets the view as its context and works back through it, using calls such as
    // DeleteItem for the removal and RecordDeletion for the undo step. Nothing is recorded here.
    deleters::DeleterOf(*target)->Delete(*this, *target);
}

void SketchView::ActivateEditMode(items::SketchEditMode mode) {
    if (_owner != nullptr) {
        _owner->Controller().ActivateEditMode(mode);
    }
}

void SketchView::DeleteItem(items::SketchItem& item) {
    // Only a selected item changes the selection: an unselected one (a routing preview's item, made
    // again at every step of a drag) must not make the selection's handles again under the dragged one.
    if (item.Selected) {
        // Done before the deletion, while the item can still be found through its pickable side.
        SetSelected(item, false);
    }
    item.DeleteItem();
    RequestResponsiveUpdate();
}

void SketchView::RecordDeletion(const deleters::RemovedSet& removed) {
    SaveChanges(ViewChanges(removed));
}

void SketchView::ShowHiddenItems(const std::vector<model::elements::ElementIdentifier>& modelObjects) {
    _hiddenObjects.ShowHiddenItems(modelObjects);
}

platform::IMessageBoxService* SketchView::MessageBoxes() const {
    return ViewServices() != nullptr ? ViewServices()->Boxes() : nullptr;
}

void SketchView::ClearSelection() {
    if (_owner != nullptr) {
        _owner->ClearSelection();
    }
}

std::string SketchView::Localize(std::string_view termKey) const {
    return shell::Localize(termKey);
}

std::optional<std::string> SketchView::CheckRestore(
    const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) const {
    if (Items == nullptr) {
        // An empty result means that the step can be restored. Without a restorer this holds only
        // for a step with neither entries nor deletions.
        return entries.empty() && deleted.empty()
                   ? std::nullopt
                   : std::optional<std::string>("The sketch \"" + DisplayName + "\" cannot build its items.");
    }
    return Items->CheckRestore(entries, deleted);
}

std::vector<undo::ElementIdentifier> SketchView::Restore(
    const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) {
    return Items == nullptr ? std::vector<undo::ElementIdentifier>{} : Items->Restore(entries, deleted);
}

void SketchView::UnRedo(bool undo) {
    // The whole selection is cleared, model objects included, before any item changes: the step
    // may delete or rebuild selected items, and neither the selection nor the handles should keep
    // pointing at the old ones.
    if (interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr) {
        selection->ClearSelection();
    }
    const undo::UnRedoResult result = undo ? UnReDoManager.Undo() : UnReDoManager.Redo();
    if (result.Error) {
        ShowError((undo ? "Undo failed: " : "Redo failed: ") + *result.Error);
    }
}

core::Routine SketchView::TakeScreenshot(std::function<void(std::vector<std::uint8_t>)> delivered) {
    auto* screenshots = ViewServices() != nullptr ? ViewServices()->ScreenshotService() : nullptr;
    // The service pictures what is in front, so a sketch behind another tab must not use it: its
    // file would get a picture of a different sketch.
    if (_owner == nullptr || _owner->Current() != this || screenshots == nullptr) {
        // Screenshot() gives the stored picture away, so it is used up here even when there is no
        // receiver. Without a stored picture, delivered is not called at all, and callers must not
        // wait for it.
        if (auto picture = Screenshot(); picture && delivered) {
            delivered(std::move(*picture));
        }
        co_return;
    }
    model::render::ScreenshotParameters parameters;
    parameters.Format = model::render::ScreenshotParameters::ImageFormat::Jpg;
    core::Routine shot = screenshots->TakeScreenshot(std::move(delivered), std::move(parameters));
    // The service's routine is yielded to whatever runs this one. The callback has been moved into
    // the service call by then and must not be used here any more.
    co_yield std::move(shot);
}

}  // namespace qzr::sketches
