#include "sketches/ui/SketchViewsController.h"

#include "model/render/IScreenshotService.h"
#include "shell/ILoadingScreen.h"

#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchAttributesInstaller.h"
#include "sketches/ui/SketchProjectInstaller.h"
#include "sketches/ui/SketchTexts.h"
#include "sketches/ui/SketchTreeView.h"

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <span>

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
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
#include "interaction/clipping/ClippingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/ViewRaycast.h"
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
#include "shell/MenuCommands.h"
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
#include "sketches/importing/CustomObjects.h"
#include "sketches/files/SketchExport.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemModifier.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/routing/RoutingSystemManager.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/sketchrouting/PipeConversion.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches {

using interaction::UIID;
using shell::TabViewType;

namespace {

constexpr const char* kSelectToDelete =
    "ControllerScripts/Sketches/SketchView/TXT_SelectSketchObjectToBeDeleted";

// The program's sketch element storage, where every view registers its items; none without one.
model::elements::SketchElementStorage* ProgramSketchStorage() {
    auto* registry = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    return registry != nullptr
               ? dynamic_cast<model::elements::SketchElementStorage*>(registry->GetSketchElementStorage())
               : nullptr;
}

void Redraw() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

template <typename T>
void Send(core::MessageType type, const T& value) {
    if (auto* bus = core::InstanceLocator::Resolve<core::MessageManager>()) {
        bus->Send(type, value);
    }
}

void ShowError(const std::string& text) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

// One sketch's history as the menu's undo and redo buttons see it.
class SketchHistory final : public shell::UndoRedoManager {
public:
    explicit SketchHistory(std::weak_ptr<SketchView> view) : _view(std::move(view)) {}

    bool CanUndo() const override {
        const auto view = _view.lock();
        return view && view->UnReDoManager.CanUndo();
    }
    bool CanRedo() const override {
        const auto view = _view.lock();
        return view && view->UnReDoManager.CanRedo();
    }
    void Undo() override {
        if (const auto view = _view.lock()) {
            view->OnUndoButtonClick();
        }
    }
    void Redo() override {
        if (const auto view = _view.lock()) {
            view->OnRedoButtonClick();
        }
    }

private:
    std::weak_ptr<SketchView> _view;
};

}  // namespace

// Where the menu's sketch undo and redo buttons find the history of the sketch in front.
class SketchHistories final : public shell::ISketchUndoRedoHistories {
public:
    explicit SketchHistories(SketchViewsController& views) : _views(views) {}

    std::shared_ptr<shell::UndoRedoManager> Current() override { return Of(_views.Current()); }
    std::shared_ptr<shell::UndoRedoManager> OfTab(const shell::TabInfo& tab) override {
        if (tab.TabViewType != TabViewType::Sketch || !tab.Identifier) {
            return nullptr;
        }
        const auto view = _views.Get(*tab.Identifier);
        return Of(view.get());
    }

    void Forget(const SketchView* view) {
        std::erase_if(_adapters, [&](const auto& a) { return a.first == view; });
    }

private:
    std::shared_ptr<shell::UndoRedoManager> Of(SketchView* view) {
        if (view == nullptr) {
            return nullptr;
        }
        for (const auto& [owner, adapter] : _adapters) {
            if (owner == view) {
                return adapter;
            }
        }
        auto adapter = std::make_shared<SketchHistory>(_views.Get(view->Identifier));
        view->UnReDoManager.ButtonsChanged = [weak = std::weak_ptr<shell::UndoRedoManager>(adapter)] {
            if (auto buttons = weak.lock()) {
                buttons->ValidateButtons();
            }
        };
        _adapters.emplace_back(view, adapter);
        return adapter;
    }

    SketchViewsController& _views;
    std::vector<std::pair<const SketchView*, std::shared_ptr<shell::UndoRedoManager>>> _adapters;
};

// --- The items of a view built again from their records ---------------------------------------------

class SketchViewItems final : public undo::ISketchRestorer<SketchState> {
public:
    explicit SketchViewItems(SketchView& view) : _view(view) {}

    std::optional<std::string> CheckRestore(const std::vector<Entry>& entries,
                                            const std::vector<undo::ElementIdentifier>&) const override {
        factories::SketchItemFactory* factories = _view.Factories();
        for (const Entry& entry : entries) {
            if (entry.Id == undo::ElementIdentifier() &&
                dynamic_cast<const SketchViewDescriptor*>(entry.Data.get()) != nullptr) {
                continue;
            }
            // A routing system's state is loaded into the view's system of its kind.
            if (dynamic_cast<const descriptors::SketchSystemSnapshot*>(entry.Data.get()) != nullptr &&
                _view.Routing() != nullptr) {
                continue;
            }
            if (factories == nullptr || !entry.Data) {
                return "The sketch \"" + _view.DisplayName + "\" cannot build its items.";
            }
            const SketchItemType type = DeprecatedSketchItems::CheckDescriptor(
                                            std::const_pointer_cast<descriptors::BaseDescriptor>(entry.Data))
                                            ->Type;
            if (!factories->HasFactory(type)) {
                return "No factory found for " + items::ToString(type);
            }
        }
        return std::nullopt;
    }

    std::vector<undo::ElementIdentifier> Restore(
        const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) override {
        std::vector<undo::ElementIdentifier> built;
        items::SketchItemsController* items = _view.ItemsController();
        factories::SketchItemFactory* factories = _view.Factories();
        if (items == nullptr || factories == nullptr) {
            return built;
        }
        std::unordered_set<undo::ElementIdentifier> gone(deleted.begin(), deleted.end());
        // The items a restored container holds are built again inside it, wherever they are now.
        std::unordered_set<core::Guid> goneInside;
        for (const Entry& entry : entries) {
            gone.insert(entry.Id);
            if (entry.Data) {
                for (const core::Guid& uid : undo::ContainedObjectIds(*entry.Data)) {
                    goneInside.insert(uid);
                }
            }
        }
        // The view's hidden model objects: as recorded, or none when the step goes back before any.
        if (std::find(deleted.begin(), deleted.end(), undo::ElementIdentifier()) != deleted.end()) {
            _view.HiddenObjects().RestoreTo({});
        }
        gone.erase(undo::ElementIdentifier());
        const auto batch = items->BeginItemsUpdate();
        // A routing system the step goes back before: empty again.
        if (auto* routing = _view.Routing()) {
            for (const auto& id : deleted) {
                if (auto* system = routing->SystemOf(id)) {
                    system->Clear();
                }
            }
        }
        std::vector<items::SketchItem*> doomed;
        for (items::SketchItem* item : items->Items()) {
            if (gone.contains(item->ElementId) ||
                (!item->Uid.IsEmpty() && goneInside.contains(item->Uid))) {
                doomed.push_back(item);
            }
        }
        for (items::SketchItem* item : doomed) {
            if (!item->Deleted() && item->ItemsController() == items) {
                item->DeleteItem();
            }
        }
        std::vector<std::pair<items::SketchItem*, const Entry*>> rebuilt;
        for (const Entry& entry : entries) {
            if (const auto* hidden = dynamic_cast<const SketchViewDescriptor*>(entry.Data.get())) {
                _view.HiddenObjects().RestoreTo(hidden->HiddenObjects);
                continue;
            }
            const auto record = DeprecatedSketchItems::CheckDescriptor(
                std::const_pointer_cast<descriptors::BaseDescriptor>(entry.Data));
            items::SketchItem* item = factories->CreateSketchItem(*record);
            if (item == nullptr) {
                continue;
            }
            rebuilt.emplace_back(item, &entry);
            built.push_back(item->ElementId);
        }
        CorrectContainers(*items, rebuilt);
        return built;
    }

private:
    // Each item built again goes into the container its entry names, once every item of the step is
    // built, so that a container restored in the same step takes its items whatever their order.
    static void CorrectContainers(items::SketchItemsController& items,
                                  const std::vector<std::pair<items::SketchItem*, const Entry*>>& rebuilt) {
        for (const auto& [item, entry] : rebuilt) {
            if (!entry->ContainerId || item->Deleted()) {
                continue;
            }
            if (item->Container() != nullptr && item->Container()->ElementId == *entry->ContainerId) {
                continue;
            }
            auto* container = dynamic_cast<items::SketchItemContainer*>(items.FindItem(
                [&](const items::SketchItem& i) { return i.ElementId == *entry->ContainerId; }));
            if (container != nullptr && container != item) {
                container->Add(*item);
            }
        }
    }

    using SketchItemType = items::SketchItemType;
    using DeprecatedSketchItems = descriptors::DeprecatedSketchItems;
    SketchView& _view;
};

// The view as the sketch element storage knows it: the sketch its items belong to.
class SketchViewElement final : public model::elements::ISketchViewElement {
public:
    explicit SketchViewElement(SketchView& view) : _view(view) {}
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    std::string DisplayName() const override { return _view.DisplayName; }
    void OpenAndSelect(const std::vector<model::elements::ElementIdentifier>& hits, bool fit) override {
        _view.OpenAndSelect(hits, fit);
    }

private:
    SketchView& _view;
    core::Lifetime _lifetime;
};

// --- The model objects of the loaded package, as a sketch hides them -------------------------------

class ThreeDModelObjects final : public edit::IModelObjects {
public:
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
    static model::elements::ElementStorage* Storage(const undo::ElementIdentifier& id) {
        if (id.Source != model::elements::ElementSource::ThreeD) {
            return nullptr;
        }
        auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
        if (master == nullptr) {
            return nullptr;
        }
        model::elements::ElementStorage& storage = master->GetThreeDElementStorage();
        return id.Id() >= 0 && id.Id() < storage.ElementsCount() ? &storage : nullptr;
    }
};

// --- ViewChanges -----------------------------------------------------------------------------------

ViewChanges::ViewChanges(items::SketchItem& item) {
    // A selection group stands for its items, less those that are gone, that are never saved or that lie
    // under an object kept out of the history.
    if (const auto* group = dynamic_cast<const items::SketchSelectionContainer*>(&item)) {
        std::vector<items::SketchItem*> members;
        for (items::SketchItem* member : group->GetContainedItems()) {
            if (member != nullptr && !member->Deleted() &&
                dynamic_cast<const items::INonSeriazableSketchItem*>(member) == nullptr &&
                !items::IsExcludedFromSerialisation(*member)) {
                members.push_back(member);
            }
        }
        AddItems(members);
    } else {
        AddItems({&item});
    }
}

ViewChanges::ViewChanges(const SketchView* view, const std::vector<items::SketchItem*>* items,
                         const std::vector<undo::ElementIdentifier>* deleted,
                         sketchrouting::SketchRoutingSystem* routing) {
    if (items != nullptr) {
        AddItems(*items);
    }
    if (deleted != nullptr) {
        AddDeletedItems(*deleted);
    }
    if (routing != nullptr) {
        AddRouting(*routing);
    }
    if (view != nullptr) {
        AddViewChanges(*view);
    }
}

void ViewChanges::AddItems(const std::vector<items::SketchItem*>& items) {
    if (!ChangedItems) {
        ChangedItems.emplace();
    }
    ChangedItems->insert(ChangedItems->end(), items.begin(), items.end());
}

void ViewChanges::AddDeletedItems(const std::vector<undo::ElementIdentifier>& deleted) {
    if (!DeletedItems) {
        DeletedItems.emplace();
    }
    DeletedItems->insert(DeletedItems->end(), deleted.begin(), deleted.end());
}

void ViewChanges::AddRouting(sketchrouting::SketchRoutingSystem& system) {
    if (!ChangedRouting) {
        ChangedRouting.emplace();
    }
    if (std::find(ChangedRouting->begin(), ChangedRouting->end(), &system) == ChangedRouting->end()) {
        ChangedRouting->push_back(&system);
    }
}

void ViewChanges::AddViewChanges(const SketchView& view) {
    HiddenObjects = const_cast<SketchView&>(view).HiddenObjects().HiddenList();
}

void ViewChanges::RemoveChangedItems(const std::function<bool(const items::SketchItem*)>& predicate) {
    if (ChangedItems) {
        std::erase_if(*ChangedItems, predicate);
    }
}

// --- SketchView ------------------------------------------------------------------------------------

SketchView::SketchView(core::Guid identifier, std::string displayName, SketchViewsController* owner)
    : Identifier(identifier),
      DisplayName(std::move(displayName)),
      _owner(owner),
      _modelObjects(std::make_unique<ThreeDModelObjects>()),
      _hiddenObjects(*_modelObjects) {
    ItemState = [](items::SketchItem& item) -> std::shared_ptr<const SketchState> {
        return item.Serialize();
    };
    if (owner == nullptr) {
        return;
    }
    engine::SceneObject& parent = owner->sceneObject();
    _object = parent.ownerScene().CreateObject(DisplayName, &parent);
    _items = _object->AddComponent<items::SketchItemsController>();
    _items->setHost(&owner->Controller());
    if (owner->MakeAttributeRepository) {
        _items->setAttributeRepository(owner->MakeAttributeRepository());
    }
    if (edit::SketchCursorController* cursor = owner->CursorController()) {
        _environment = std::make_unique<edit::SketchViewEnvironment>(*cursor);
        _environment->Redraw = Redraw;
        _environment->Record = [this](items::SketchItem& item) { RecordChange(item); };
        _environment->Rehandle = [this](items::SketchItem& item) {
            DestroyHandles();
            if (!item.Deleted()) {
                SelectionHandler.CreateNewHandles(&item);
            }
        };
        _environment->Reselect = [this] { SelectionHandler.HandleSketchSelection(); };
        _environment->FirstSelected = [this]() -> items::SketchItem* {
            const std::vector<items::SketchItem*> selected = SelectedSketchItems();
            return selected.empty() ? nullptr : selected.front();
        };
        _drawer =
            std::make_unique<modifiers::SketchItemHandleDrawer>(*_object, owner->Rendering(), *_environment);
        _environment->Drawer = _drawer.get();
    }
    _viewElement = std::make_unique<SketchViewElement>(*this);
    _factories = std::make_unique<factories::SketchItemFactory>(*this);
    // The routing systems come from the run's manager, each asked when its first run is made.
    _routing = std::make_unique<sketchrouting::SketchRoutingSystemFacade>(
        *this,
        [](sketchrouting::SketchRoutingSystemFacade::Discipline kind)
            -> std::shared_ptr<routing::BaseRoutingSystem> {
            auto* manager = core::InstanceLocator::Resolve<routing::RoutingSystemManager>();
            return manager != nullptr ? manager->CreateSystem(
                                            static_cast<routing::RoutingSystemManager::RoutingSystem>(kind))
                                      : nullptr;
        },
        [](const routing::BaseRoutingSystem& system) {
            if (auto* manager = core::InstanceLocator::Resolve<routing::RoutingSystemManager>()) {
                manager->DeleteSystem(&system);
            }
        });
    sketchrouting::RegisterRoutingFactories(*_factories, *_routing);
    _ownItems = std::make_unique<SketchViewItems>(*this);
    CreateFromRecord = [this](const descriptors::BaseDescriptor& record) {
        return _factories->CreateSketchItem(record);
    };
    Items = _ownItems.get();
}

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
    ViewChanges changes;
    changes.AddViewChanges(*this);
    SaveChanges(changes);
    Redraw();
}

bool SketchView::ConvertSelectionToPipes() {
    std::vector<undo::ElementIdentifier> selected = GetSelectedIds();
    if (selected.empty() || !_routing || _owner == nullptr) {
        return false;
    }
    std::weak_ptr<SketchView> self;
    for (const std::shared_ptr<SketchView>& open : _owner->OpenViews()) {
        if (open.get() == this) {
            self = open;
        }
    }
    core::ExecutionController::StartRoutine(ConvertToPipes(std::move(self), std::move(selected)));
    return true;
}

core::Routine SketchView::ConvertToPipes(std::weak_ptr<SketchView> self,
                                         std::vector<model::elements::ElementIdentifier> ids) {
    attributes::LookupResult values;
    core::Routine read = edit::ReadAttributesRoutine(
        ids, [into = &values](attributes::LookupResult found) { *into = std::move(found); });
    co_yield std::move(read);
    if (const std::shared_ptr<SketchView> view = self.lock()) {
        view->ConvertWithAttributes(ids, values);
    }
}

std::size_t SketchView::ConvertWithAttributes(const std::vector<model::elements::ElementIdentifier>& selected,
                                              const attributes::LookupResult& attributes) {
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    if (master == nullptr || meshes == nullptr || !_routing) {
        return 0;
    }
    sketchrouting::ObjectAttributes objectAttributes;
    for (const auto& [element, table] : attributes) {
        auto& row = objectAttributes[element];
        for (const auto& [name, value] : table) {
            if (value) {
                row[name] = *value;
            }
        }
    }
    model::elements::ElementStorage& storage = master->GetThreeDElementStorage();
    // The shapes of every loaded part of the object; none for an object outside the model.
    const auto shapes = [&](const undo::ElementIdentifier& id)
        -> std::optional<std::vector<std::shared_ptr<const math::ShapeDefinition>>> {
        std::vector<std::shared_ptr<const math::ShapeDefinition>> found;
        try {
            const model::elements::ElementProperties properties = storage.GetElementProperties(id);
            for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
                const auto loaded =
                    meshes->GetShapeDefinitions(properties.GetPartInfo(part).PartIdentifier());
                if (!loaded) {
                    continue;
                }
                for (const auto& shape : *loaded) {
                    found.push_back(shape.ShapeDefinition);
                }
            }
        } catch (const std::exception& error) {
            core::Logger().LogWarning("A selected object cannot be converted into pipes: " +
                                      std::string(error.what()));
            return std::nullopt;
        }
        return found;
    };
    sketchrouting::SketchPipingSystem& piping = _routing->Piping();
    piping.BeginEdit();
    sketchrouting::Selection2PipesConverter converter(piping.Piping(), shapes);
    const auto [changes, converted] = converter.Convert(selected, objectAttributes);
    if (!changes.IsValid()) {
        return 0;
    }
    const auto batch = _items != nullptr ? _items->BeginItemsUpdate() : core::CollectionUpdater({}, {});
    const auto info = piping.ApplyChanges(changes, false);
    if (!piping.CheckSystem(info.get())) {
        return 0;
    }
    // The straight pieces the conversion split at plain joints of one run become one pipe again.
    std::vector<piping::PipingNode*> transitNodes;
    std::unordered_set<const piping::PipingNode*> seen;
    for (const auto& operation : changes.Operations()) {
        auto* node = dynamic_cast<piping::PipingNode*>(operation.Element.get());
        if (node != nullptr && operation.Type != routing::RoutingOperationType::Deleted && seen.insert(node).second &&
            node->NodeType() == piping::PipingNodeType::Transit) {
            transitNodes.push_back(node);
        }
    }
    if (const auto joined = sketchrouting::Selection2PipesConverter::RemoveCreatedTransitNodes(transitNodes,
                                                                                           piping.Container());
        joined.IsValid()) {
        piping.ApplyChanges(joined, false);
    }
    _hiddenObjects.HideItems(converted);
    std::vector<Entry> entries;
    if (auto snapshot = piping.GetSnapshot()) {
        entries.push_back(Entry{std::nullopt, std::move(snapshot), piping.Id()});
    }
    entries.push_back(Entry{std::nullopt,
                            std::make_shared<const SketchViewDescriptor>(_hiddenObjects.HiddenList()),
                            undo::ElementIdentifier()});
    UnReDoManager.SaveChanges(std::move(entries), {}, false);
    Redraw();
    return converted.size();
}

void SketchView::OpenAndSelect(const std::vector<model::elements::ElementIdentifier>& hits, bool fit) {
    if (_owner == nullptr || _items == nullptr) {
        return;
    }
    auto* registry = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    auto* sketches = registry != nullptr ? dynamic_cast<model::elements::SketchElementStorage*>(
                                               registry->GetSketchElementStorage())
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
    auto select = [weak = std::weak_ptr<SketchView>(_owner->Get(Identifier)), own = std::move(own),
                   fit](bool shown) {
        const std::shared_ptr<SketchView> view = weak.lock();
        if (!shown || !view || own.empty() || view->_items == nullptr) {
            return;
        }
        std::vector<items::SketchItem*> chosen;
        for (items::SketchItem* item : view->_items->Items()) {
            if (item != nullptr && !item->Deleted() && item->ElementId.Source == model::elements::ElementSource::Sketch &&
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
    if (auto* tabs = shell::TabButtonController::Instance()) {
        tabs->SwitchTo(GetTabInfo(), std::move(select));
    } else {
        select(_owner->Current() == this);
    }
}

std::vector<model::elements::ElementIdentifier> SketchView::ConvertedItemUids() const {
    std::vector<model::elements::ElementIdentifier> converted;
    if (_items == nullptr) {
        return converted;
    }
    for (const items::SketchItem* item : _items->Items()) {
        const auto* custom = dynamic_cast<const items::SketchCustomOBJ*>(item);
        if (custom != nullptr && !custom->Deleted() && !custom->ShowSourceObject) {
            converted.insert(converted.end(), custom->SelectedElements.begin(), custom->SelectedElements.end());
        }
    }
    return converted;
}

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

void SketchView::Activate() {
    SelectionHandler.SubscribeSelection();
    ChangeHiddenItemVisibility(false, false);
    if (auto* store = core::GuiStateHandler::Instance()) {
        store->Set(core::ConfigKey::FlightMode, std::string("orbit"));
    }
    if (_object != nullptr) {
        _object->SetActive(true);
    }
    StatusChanged.Invoke(true);
}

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
    for (items::SketchItem* item : SelectedSketchItems()) {
        SetSelected(*item, false);
    }
}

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
            continue;
        }
        items::SketchItem* item = items::PickedItem(selectable);
        if (item != nullptr && item->ItemsController() == _items && !item->Deleted()) {
            selected.push_back(item);
        }
    }
    // The selection keeps no order; the items' identities give one that does not change between calls.
    std::sort(selected.begin(), selected.end(), [](const items::SketchItem* a, const items::SketchItem* b) {
        return a->ElementId.Id() < b->ElementId.Id();
    });
    return selected;
}

void SketchView::SetSelected(items::SketchItem& item, bool selected) {
    if (interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr) {
        selection->SetSelection(&items::MakePickable(item), selected ? interaction::SelectOperation::Add
                                                                     : interaction::SelectOperation::Remove);
    }
}

items::SketchSelectionContainer* SketchView::CreateSelectionContainer() {
    if (_object == nullptr) {
        return nullptr;
    }
    items::SketchItemKit kit(_owner->Rendering(), _items);
    items::SketchSelectionContainer* container = kit.CreateSelectionContainer(_object);
    container->sceneObject().setName("SketchSelectionContainer");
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
    std::vector<items::SketchItem*> recorded;
    std::vector<items::SketchItem*> lockedContainers;
    for (items::SketchItem* member : changed) {
        if (member == nullptr || member->Deleted() ||
            dynamic_cast<const items::INonSeriazableSketchItem*>(member) != nullptr ||
            items::IsExcludedFromSerialisation(*member)) {
            continue;
        }
        // Routing items stand for their systems, below.
        items::SketchItemContainer* container = member->RoutingElement() ? nullptr : member->Container();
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

void SketchView::SaveChanges(const ViewChanges& changes) {
    std::vector<Entry> entries;
    std::vector<sketchrouting::SketchRoutingSystem*> systems;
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
                addSystem(system);
                continue;
            }
            if (member->RoutingElement()) {
                continue;
            }
            std::shared_ptr<const SketchState> state = ItemState(*member);
            if (!state) {
                continue;
            }
            std::optional<undo::ElementIdentifier> container;
            if (member->Container() != nullptr &&
                dynamic_cast<items::SketchSelectionContainer*>(member->Container()) == nullptr) {
                container = member->Container()->ElementId;
            }
            entries.push_back(Entry{container, std::move(state), member->ElementId});
        }
    }
    if (changes.HiddenObjects) {
        entries.push_back(Entry{std::nullopt, std::make_shared<const SketchViewDescriptor>(*changes.HiddenObjects),
                                undo::ElementIdentifier()});
    }
    const std::vector<undo::ElementIdentifier> deleted =
        changes.DeletedItems ? *changes.DeletedItems : std::vector<undo::ElementIdentifier>();
    // A step of one routing system alone is kept only when the system changed since the last one.
    if (entries.empty() && deleted.empty() && systems.size() == 1) {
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
    const auto* current = ViewSnapshotManager.CurrentState(system.Id());
    const auto* recorded = current != nullptr
                               ? dynamic_cast<const descriptors::SketchSystemSnapshot*>(current->Data.get())
                               : nullptr;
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
    return _owner != nullptr && _owner->CursorController() != nullptr ? _owner->CursorController()->HoveredItem() : nullptr;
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
    return persistence != nullptr && persistence->IsLoading() ? persistence->CurrentLoadingSketch() : nullptr;
}

std::optional<std::filesystem::path> SketchView::LastLoadedSketchPath() const {
    auto* persistence = _owner != nullptr ? _owner->Persistence() : nullptr;
    return persistence != nullptr ? persistence->LastLoadedPath() : std::nullopt;
}

std::vector<core::Guid> SketchView::HiddenObjectUids() const {
    std::vector<core::Guid> uids;
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (master == nullptr) {
        return uids;
    }
    for (const auto& id : _hiddenObjects.HiddenList()) {
        if (id.Source == model::elements::ElementSource::ThreeD) {
            uids.push_back(master->GetUid(id));
        }
    }
    return uids;
}

void SketchView::HideObjects(const std::vector<core::Guid>& uids) {
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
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

std::int32_t SketchView::CreateCounter() const {
    return _owner != nullptr ? _owner->Controller().CreateCounter : 0;
}

void SketchView::SetCreateCounter(std::int32_t counter) {
    if (_owner != nullptr) {
        _owner->Controller().CreateCounter = counter;
    }
}

core::Routine SketchView::ModelObjectMeshes(
    std::vector<core::Guid> objects,
    std::function<void(std::optional<std::vector<importing::ColoredMesh>>)> result) {
    if (_owner != nullptr && _owner->ModelMeshes) {
        return _owner->ModelMeshes(std::move(objects), std::move(result));
    }
    return factories::ISketchFactoryHost::ModelObjectMeshes(std::move(objects), std::move(result));
}

core::Routine SketchView::ModelObjectObjText(std::vector<model::elements::ElementIdentifier> objects,
                                            std::function<void(std::optional<factories::ModelObjText>)> result) {
    if (_owner != nullptr && _owner->ModelObjText) {
        return _owner->ModelObjText(std::move(objects), std::move(result));
    }
    return factories::ISketchFactoryHost::ModelObjectObjText(std::move(objects), std::move(result));
}

std::vector<model::elements::ElementIdentifier> SketchView::ModelObjectIdentifiers(
    const std::vector<core::Guid>& objects) const {
    std::vector<model::elements::ElementIdentifier> found;
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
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
core::Routine NameAndCreateCustomObject(std::weak_ptr<SketchView> self, descriptors::CustomObjDescriptor descriptor,
                                        std::vector<model::elements::ElementIdentifier> ids) {
    if (!ids.empty()) {
        attributes::LookupResult values;
        core::Routine read = edit::ReadAttributesCoroutine(
            ids, true, [into = &values](attributes::LookupResult found) { *into = std::move(found); });
        co_yield std::move(read);
        std::vector<std::optional<std::string>> names;
        for (const auto& [element, table] : values) {
            const auto name = table.find("Name");
            names.push_back(name != table.end() ? name->second : std::nullopt);
        }
        if (auto name = importing::MostFrequentName(names)) {
            descriptor.Name = std::move(*name);
        }
    }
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

std::vector<model::elements::ElementIdentifier> SketchView::GetSelectedIds() const {
    const interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr;
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    std::vector<model::elements::ElementIdentifier> ids;
    if (selection == nullptr || master == nullptr) {
        return ids;
    }
    const auto clipped = interaction::clipping::ClippingController::Instance().GetClippedObjectIdsCopy();
    for (const undo::ElementIdentifier& id : selection->SelectedObjects()) {
        if (id.Source == model::elements::ElementSource::ThreeD && master->GetEnabled(id) &&
            !clipped.contains(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

void SketchView::ShouldCopy(std::function<void(MessageBoxResult)> answer) {
    auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
    if (boxes == nullptr) {
        answer(MessageBoxResult{false, false});
        return;
    }
    boxes->ShowChoice(shell::Localize("LeftMenu/SketchMode/TXT_MessageReferenceOrCopy"),
                      shell::Localize("LeftMenu/SketchMode/TXT_TitleReferenceOrCopy"),
                      {shell::Localize("LeftMenu/SketchMode/TXT_Reference"), shell::Localize("LeftMenu/SketchMode/TT_Copy"),
                       shell::Localize("ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_Cancel")},
                      -1, 2, [answer = std::move(answer)](int button) {
                          answer(MessageBoxResult{button == 1, button != 0 && button != 1});
                      });
}

bool SketchView::CloneThreeDElement(bool showSource) {
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    const std::vector<model::elements::ElementIdentifier> ids = GetSelectedIds();
    if (master == nullptr || ids.empty()) {
        return false;
    }
    std::optional<math::types::Bounds> bounds;
    std::vector<core::Guid> uids;
    for (const model::elements::ElementIdentifier& id : ids) {
        const math::types::Bounds box = master->GetBounds(id);
        if (bounds) {
            bounds->Encapsulate(box);
        } else {
            bounds = box;
        }
        uids.push_back(master->GetUid(id));
    }
    std::weak_ptr<SketchView> self;
    for (const std::shared_ptr<SketchView>& open : _owner->OpenViews()) {
        if (open.get() == this) {
            self = open;
        }
    }
    const math::types::Vector3 centre = bounds->center;
    ShouldCopy([self, uids, centre, ids, showSource](MessageBoxResult answer) {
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
        core::ExecutionController::StartRoutine(NameAndCreateCustomObject(self, std::move(descriptor), ids));
    });
    return true;
}

items::SketchItem* SketchView::CreateSketchItem(const descriptors::BaseDescriptor& descriptor) {
    if (!CreateFromRecord) {
        core::Logger().LogWarning("The sketch \"" + DisplayName + "\" builds no items: \"" + descriptor.Name +
                                  "\" is left out");
        return nullptr;
    }
    return CreateFromRecord(descriptor);
}

void SketchView::DeleteInternal(items::SketchItem& item) {
    item.DeleteItem();
}

void SketchView::RecordLoadedItems(const std::vector<items::SketchItem*>& loaded) {
    std::vector<Entry> states;
    for (items::SketchItem* item : loaded) {
        if (auto state = ItemState ? ItemState(*item) : nullptr) {
            states.push_back(Entry{std::nullopt, std::move(state), item->ElementId});
        }
    }
    // The loaded routes and hidden model objects belong to the state an undo goes back to.
    if (_routing) {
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
    states.push_back(Entry{std::nullopt,
                           std::make_shared<const SketchViewDescriptor>(_hiddenObjects.HiddenList()),
                           undo::ElementIdentifier()});
    UnReDoManager.SaveChanges(std::move(states), {}, true);
    // A sketch as its file holds it has no changes to save.
    UnReDoManager.ClearDirty();
}

std::int32_t SketchView::NextCreateCounter() {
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
    return ProgramSketchStorage();
}

std::optional<undo::ElementIdentifier> SketchView::ElementIdentifierOf(const core::Guid& objectId) const {
    if (objectId.IsEmpty()) {
        return std::nullopt;
    }
    if (auto* storage = ProgramSketchStorage()) {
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
    DisplayName = name;
    PropertyChanged.Invoke(std::string("DisplayName"));
}

shell::TabInfo SketchView::GetTabInfo() const {
    return shell::TabInfo(TabViewType::Sketch, Identifier, DisplayName);
}

void SketchView::DeleteCurrentSelection() {
    const auto selected = SelectedSketchItems();
    items::SketchItem* target = nullptr;
    if (auto* group = SelectionHandler.SelectionContainer();
        group != nullptr && !group->ContainedItems().empty()) {
        target = group;
    } else if (!selected.empty()) {
        target = selected.front();
    }
    if (target == nullptr) {
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(shell::Localize(kSelectToDelete), "", {});
        }
        return;
    }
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
    return core::InstanceLocator::Resolve<platform::IMessageBoxService>();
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
    if (interaction::Selection* selection = _owner != nullptr ? _owner->Selection() : nullptr) {
        selection->ClearSelection();
    }
    const undo::UnRedoResult result = undo ? UnReDoManager.Undo() : UnReDoManager.Redo();
    if (result.Error) {
        ShowError((undo ? "Undo failed: " : "Redo failed: ") + *result.Error);
    }
}

// --- SketchViewsController -------------------------------------------------------------------------

SketchViewsController::SketchViewsController(interaction::RaycastManager* raycasts,
                                             interaction::IMainCameraInterface* camera,
                                             std::function<items::SketchRenderServices()> rendering,
                                             interaction::Selection* selection)
    : _raycasts(raycasts), _camera(camera), _rendering(std::move(rendering)), _selection(selection) {}

SketchViewsController::~SketchViewsController() = default;

void SketchViewsController::SetFitting(interaction::CameraFittingController* fitting) {
    _fitting = fitting;
}

std::shared_ptr<SketchView> SketchViewsController::Get(const core::Guid& identifier) const {
    for (const auto& view : _views) {
        if (view->Identifier == identifier) {
            return view;
        }
    }
    return nullptr;
}

SketchView& SketchViewsController::CreateView() {
    return CreateView("", core::Guid());
}

SketchView& SketchViewsController::CreateView(const std::string& name, const core::Guid& identifier) {
    // A second tab of a sketch already open gets an identifier of its own: a tab stands for one sketch. It
    // gets a new sketch's name too, so that the two tabs can be told apart.
    const bool taken = !identifier.IsEmpty() && Get(identifier) != nullptr;
    const bool named = !name.empty() && !taken;
    auto view =
        std::make_shared<SketchView>(identifier.IsEmpty() || taken ? core::Guid::NewGuid() : identifier,
                                     named ? name : "Sketch (" + std::to_string(NewCounter()) + ")", this);
    if (view->SceneObject() != nullptr) {
        // Shown once its tab is in front.
        view->SceneObject()->SetActive(false);
    }
    if (!named) {
        ++_newCounter;
    }
    _views.push_back(view);
    SketchCreated.Invoke(*view);
    if (auto* tabs = shell::TabButtonController::Instance()) {
        tabs->AddTab(view->GetTabInfo(), true, true);
    }
    return *view;
}

void SketchViewsController::SketchFileOpened(files::ISketchDocument& sketch) {
    for (const std::shared_ptr<SketchView>& view : _views) {
        if (static_cast<files::ISketchDocument*>(view.get()) == &sketch && JoinProject) {
            JoinProject(view);
            return;
        }
    }
}

bool SketchViewsController::RenameTab(SketchView& view, const std::string& newName) {
    auto* tabs = shell::TabButtonController::Instance();
    if (tabs == nullptr || !tabs->ChangeTabName(view.GetTabInfo(), newName)) {
        return false;
    }
    view.SetDisplayName(newName);
    return true;
}

namespace {

// Another file dialog that is open keeps the user's attention.
template <typename Show>
void WithFileChooser(const Show& show) {
    if (auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>()) {
        try {
            show(*files);
        } catch (const base::InvalidOperationError& error) {
            core::Logger().LogWarning(error.what());
        }
    }
}

}  // namespace

void SketchViewsController::StartSaveSketch(const std::optional<std::string>& path) {
    if (!path) {
        SaveWithChooser(true);
        return;
    }
    if (!_current || !_persistence) {
        core::Logger().LogError("No sketch selected");
        return;
    }
    _saves.push_back(core::ExecutionController::StartRoutine(SaveWithPreview(_current, *path)));
}

void SketchViewsController::SaveWithChooser(bool qzrskAvailable) {
    if (!_current || !_persistence) {
        core::Logger().LogError("No sketch selected");
        return;
    }
    if (!_persistence->CanSave(*_current)) {
        return;
    }
    const std::weak_ptr<SketchView> view = _current;
    const std::optional<std::string> suggested =
        qzrskAvailable ? std::optional<std::string>(_current->DisplayName) : std::nullopt;
    WithFileChooser([&](shell::FileChooserManager& files) {
        files.ShowWithClientRoute(
            shell::OpenSaveEnum::Save, files::SketchPersistenceManager::SaveExtensions(qzrskAvailable),
            shell::FileChooserManager::StringCallback([this, view](const std::string& path) {
                _saves.push_back(core::ExecutionController::StartRoutine(SaveWithPreview(view, path)));
            }),
            // A browser client in control: the sketch is saved into a temporary file that then goes to it.
            shell::FileChooserManager::PathCallback([this, view](const platform::RequestPath& target) {
                if (auto folder = shell::ClientFileFolder::For(target)) {
                    const std::string path = folder->Path();
                    _saves.push_back(core::ExecutionController::StartRoutine(
                        SaveWithPreview(view, path, [folder = *folder](bool saved) {
                            if (saved) {
                                folder.SendToClient();
                            }
                        })));
                }
            }),
            {}, suggested);
    });
}

core::Routine SketchViewsController::SaveWithPreview(std::weak_ptr<SketchView> view, std::string path,
                                                     std::function<void(bool)> finished) {
    // The save checks after each frame that the sketch is still open; this routine keeps no hold on it.
    SketchView* saved = view.lock().get();
    if (saved == nullptr || !_persistence) {
        co_return;
    }
    core::Routine save = _persistence->SaveSketchSteps(*saved, std::move(path), {}, std::move(finished));
    co_yield std::move(save);
}

core::Routine SketchView::TakeScreenshot(std::function<void(std::vector<std::uint8_t>)> delivered) {
    auto* screenshots = core::InstanceLocator::Resolve<model::render::IScreenshotService>();
    if (_owner == nullptr || _owner->Current() != this || screenshots == nullptr) {
        if (auto picture = Screenshot(); picture && delivered) {
            delivered(std::move(*picture));
        }
        co_return;
    }
    model::render::ScreenshotParameters parameters;
    parameters.Format = model::render::ScreenshotParameters::ImageFormat::Jpg;
    core::Routine shot = screenshots->TakeScreenshot(std::move(delivered), std::move(parameters));
    co_yield std::move(shot);
}

bool SketchViewsController::IsOpen(const files::ISketchDocument& sketch) const {
    return std::any_of(_views.begin(), _views.end(), [&sketch](const std::shared_ptr<SketchView>& view) {
        return static_cast<const files::ISketchDocument*>(view.get()) == &sketch;
    });
}

void SketchViewsController::ReadSymbolWorkbook(const std::string& path, std::function<void()> done) {
    if (_catalogueChoice == nullptr) {
        done();
        return;
    }
    _catalogueChoice->ReadDefinition(path, std::move(done));
}

void SketchViewsController::ReadJsonViaFileOpenDialog() {
    if (!_persistence) {
        return;
    }
    WithFileChooser([&](shell::FileChooserManager& files) {
        files.ShowWithClientRoute(
            shell::OpenSaveEnum::Open, files::SketchPersistenceManager::OpenExtensions(),
            shell::FileChooserManager::StringCallback([this](const std::string& path) {
                if (_persistence) {
                    _saves.push_back(
                        core::ExecutionController::StartRoutine(_persistence->LoadSketchSteps(path, std::nullopt)));
                }
            }),
            // A browser client's upload is read from a temporary file that lasts as long as the load.
            shell::FileChooserManager::PathCallback([this](const platform::RequestPath& upload) {
                auto folder = shell::ClientFileFolder::For(upload);
                if (!_persistence || !folder || !folder->HoldUpload()) {
                    return;
                }
                _saves.push_back(core::ExecutionController::StartRoutine(_persistence->LoadSketchSteps(
                    folder->Path(), std::nullopt, [kept = *folder](bool) { (void)kept; })));
            }));
    });
}

void SketchViewsController::StartLoadContainer(std::shared_ptr<const shared::SerializationContainer> container,
                                              std::function<void(SketchView*)> loaded) {
    if (!_persistence) {
        if (loaded) {
            loaded(nullptr);
        }
        return;
    }
    _saves.push_back(core::ExecutionController::StartRoutine(_persistence->LoadSketchSteps(
        std::move(container), nullptr, [loaded = std::move(loaded)](std::optional<files::SuccessObject> result) {
            if (loaded) {
                loaded(result && result->Success ? dynamic_cast<SketchView*>(result->Target) : nullptr);
            }
        })));
}

files::SketchCamera SketchViewsController::Camera() const {
    files::SketchCamera camera;
    if (_camera != nullptr) {
        camera.Position = math::Extensions::ToLargeEngineeringCoordinates(_camera->Position());
        camera.Target = math::Extensions::ToLargeEngineeringCoordinates(_camera->Target());
        camera.EulerRotation =
            math::Extensions::ToEngineeringCameraRotation(_camera->Rotation().eulerAngles());
    }
    return camera;
}

void SketchViewsController::SetCamera(const files::SketchCamera& camera, bool sceneEulerAngles) {
    if (_camera == nullptr) {
        return;
    }
    _camera->SetPosition(math::Extensions::ToSmallSceneCoordinates(camera.Position));
    const auto& r = camera.EulerRotation;
    const auto euler =
        sceneEulerAngles
            ? math::types::Vector3(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Z))
            : math::Extensions::ToSceneCameraRotation(r);
    _camera->SetRotation(math::types::Quaternion::Euler(euler));
    _camera->SetTarget(math::Extensions::ToSmallSceneCoordinates(camera.Target));
}

items::SketchItem* SketchViewsController::CreateItemAtViewCentre(items::SketchItemType type) {
    if (!_current) {
        return nullptr;
    }
    return _current->CreateItemFromMenu(type, ViewCentrePoint());
}

bool SketchViewsController::BeginDragPreview(items::SketchItemType type) {
    DeleteDragPreview();
    factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
    if (factories == nullptr || _cursor == nullptr || !factories->HasFactory(type)) {
        return false;
    }
    _controller.ActivateCreateMode(type);
    items::SketchItem* made = nullptr;
    try {
        made = _cursor->CreatePreviewItem(math::types::Vector3::zero);
    } catch (const std::exception& e) {
        core::Logger().LogWarning("No preview of the sketch item: " + std::string(e.what()));
    }
    if (made == nullptr) {
        _controller.DeactivateCreateMode();
        return false;
    }
    // A look at what the drop makes, never a step of the sketch's history.
    made->sceneObject().AddComponent<items::ChildSerialisationExcluder>();
    _preview = made;
    _previewAlive = made->LifetimeToken();
    _previewType = type;
    std::vector<items::SketchItem*> tinted;
    if (const auto* container = dynamic_cast<const items::SketchItemContainer*>(made)) {
        tinted = container->GetContainedItems();
    } else {
        tinted.push_back(made);
    }
    for (items::SketchItem* item : tinted) {
        math::types::Color colour = item->GetColor();
        colour.a = 0.5F;
        item->ChangeColor(colour, false, false);
    }
    // The item's lowest point stands on the cursor.
    const math::types::Bounds bounds = edit::CalculateTotalBounds(made->sceneObject());
    const float position = made->transform().position().y;
    _previewOffset = math::types::Vector3(0.0F, bounds.extents.y - (bounds.center.y - position), 0.0F);
    return true;
}

items::SketchItem* SketchViewsController::DragPreview() const {
    return _preview != nullptr && !_previewAlive.expired() ? _preview : nullptr;
}

math::types::Vector3 SketchViewsController::PreviewHover(const math::types::Vector2& position) {
    engine::SceneObject* object = DragPreview() != nullptr ? &_preview->sceneObject() : nullptr;
    if (object != nullptr) {
        object->SetActive(false);
    }
    _cursor->ShowCursor(position);
    const math::types::Vector3 at = _cursor->CursorPosition();
    if (object != nullptr) {
        object->SetActive(true);
    }
    return at;
}

void SketchViewsController::MoveDragPreview(const math::types::Vector2& position) {
    if (DragPreview() == nullptr || _cursor == nullptr) {
        return;
    }
    _preview->transform().setPosition(PreviewHover(position) + _previewOffset);
    Redraw();
}

void SketchViewsController::DropDragPreview(const math::types::Vector2& position) {
    if (DragPreview() == nullptr || _cursor == nullptr) {
        return;
    }
    // The cursor stands where the pointer is, the preview kept out of the hit.
    PreviewHover(position);
    DeleteDragPreview();
    if (_cursor->CreateType() == _previewType) {
        // As with a click: one item, unless Ctrl is held for more.
        _cursor->CreateItemFromDrag();
    } else {
        _controller.DeactivateCreateMode();
    }
    Redraw();
}

void SketchViewsController::CancelDragPreview() {
    if (DragPreview() == nullptr) {
        return;
    }
    DeleteDragPreview();
    _controller.DeactivateCreateMode();
    Redraw();
}

void SketchViewsController::DeleteDragPreview() {
    if (items::SketchItem* preview = DragPreview()) {
        preview->DeleteItem();
    }
    _preview = nullptr;
    _previewAlive.reset();
}

math::types::Vector3 SketchViewsController::ViewCentrePoint() const {
    const engine::Camera* camera = _cursor != nullptr ? _cursor->SceneCamera() : nullptr;
    if (camera == nullptr) {
        camera = engine::Camera::main();
    }
    math::types::Vector3 point;
    if (camera != nullptr) {
        const math::types::Ray ray = camera->ViewportPointToRay(math::types::Vector3(0.5F, 0.5F, 0.0F));
        interaction::IViewRaycaster* raycaster =
            _raycasts != nullptr ? &_raycasts->ViewRaycaster() : interaction::ResolveViewRaycaster();
        const auto hit = raycaster != nullptr ? raycaster->Raycast(ray) : std::nullopt;
        point = hit ? hit->location : ray.origin() + ray.direction() * 10.0F;
    }
    return point;
}

void SketchViewsController::ImportObjFile() {
    if (_current) {
        ChoosePath(ViewCentrePoint());
    }
}

void SketchViewsController::ChoosePath(const math::types::Vector3& position) {
    WithFileChooser([&](shell::FileChooserManager& files) {
        // A remote browser client's upload is read from its bytes: the instance's disk is not the client's.
        files.ShowWithClientRoute(
            shell::OpenSaveEnum::Open, "obj",
            [this, position](const std::string& path) { ImportObj(path, position); },
            [this, position](const platform::RequestPath& upload) {
                const auto bytes = shell::ClientUploadBytes(upload);
                ImportUploadedObj(shell::ChosenFileName(upload), std::string(bytes.begin(), bytes.end()),
                                  position);
            });
    });
}

items::SketchItem* SketchViewsController::ImportObj(const std::string& path, const math::types::Vector3& position) {
    factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
    if (factories == nullptr) {
        return nullptr;
    }
    const auto record = factories::CustomObjFactory::DialogDescriptor(position, path);
    return PlaceImportedObj([&] { return factories->CreateSketchItem(record); });
}

items::SketchItem* SketchViewsController::ImportUploadedObj(const std::string& fileName, std::string objText,
                                                            const math::types::Vector3& position) {
    factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
    if (factories == nullptr || !factories->HasFactory(items::SketchItemType::CustomObj)) {
        return nullptr;
    }
    auto* objects =
        dynamic_cast<factories::CustomObjFactory*>(&factories->GetFactory(items::SketchItemType::CustomObj));
    if (objects == nullptr) {
        return nullptr;
    }
    return PlaceImportedObj([&] { return objects->CreateFromUpload(position, fileName, std::move(objText)); });
}

items::SketchItem* SketchViewsController::PlaceImportedObj(const std::function<items::SketchItem*()>& create) {
    try {
        items::SketchItem* item = create();
        if (item != nullptr) {
            _current->SelectExclusive(*item);
            _current->RecordChange(*item);
        }
        return item;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return nullptr;
    }
}

void SketchViewsController::Copy() {
    if (!_current) {
        return;
    }
    std::vector<items::SketchItem*> selected;
    for (items::SketchItem* item : _current->SelectedSketchItems()) {
        if (item != _current->SelectionHandler.SelectionContainer()) {
            selected.push_back(item);
        }
    }
    _copyPasteBuffer.Copy(selected);
}

void SketchViewsController::Paste(bool useCursorPosition) {
    if (!_current || !_current->CreateFromRecord) {
        return;
    }
    const math::types::Vector3 at =
        useCursorPosition && _cursor != nullptr ? _cursor->CursorPosition() : math::types::Vector3::zero;
    SketchView& view = *_current;
    _copyPasteBuffer.Paste(
        at, useCursorPosition,
        [&view](const descriptors::BaseDescriptor& record) { return view.CreateFromRecord(record); },
        [&view](const std::vector<items::SketchItem*>& made) { view.RecordChanges(made); });
    Redraw();
}

void SketchViewsController::ClearSelection() {
    if (interaction::Selection* selection = Selection()) {
        selection->ClearSelection();
    }
}

void SketchViewsController::SetCursorRaycasterEnabled(bool /*enabled*/) {
    // The cursor takes no clicks from the model's selection: a click selects whatever the cursor shows.
}

void SketchViewsController::SetCursorEnabled(bool enabled) {
    if (_cursor == nullptr) {
        return;
    }
    _cursor->setEnabled(enabled);
    if (!enabled) {
        _cursor->ResetCreateCursor();
    }
    // The 3D view is shared with the other tabs: the create layer shows only in a sketch tab.
    SetBackgroundCanvasVisible(enabled && _cursor->CreateType() != items::SketchItemType::None);
}

void SketchViewsController::SetBackgroundCanvasVisible(bool visible) {
    if (_cursor != nullptr && _cursor->SketchBackgroundCanvas != nullptr) {
        _cursor->SketchBackgroundCanvas->SetActive(visible);
    }
}

void SketchViewsController::SetBackgroundCanvas(std::unique_ptr<edit::ISketchBackgroundCanvas> canvas) {
    _backgroundCanvas = std::move(canvas);
    if (_cursor != nullptr) {
        _cursor->SketchBackgroundCanvas = _backgroundCanvas.get();
    }
}

void SketchViewsController::SetViewsVisible(bool visible) {
    if (_current && _current->SceneObject() != nullptr) {
        _current->SceneObject()->SetActive(visible);
    }
}

void SketchViewsController::HandleSketchSelection() {
    if (_current) {
        _current->SelectionHandler.HandleSketchSelection();
    }
}

void SketchViewsController::RequestResponsiveUpdate() {
    Redraw();
}

void SketchViewsController::SendCreateTypeChanged(edit::CreateType type) {
    if (_cursor != nullptr) {
        _cursor->SetCreateType(type);
    }
    Send(core::MessageType::SketchModeCreateType, static_cast<std::int32_t>(type));
}

void SketchViewsController::SendEditModeChanged(edit::SketchEditMode mode) {
    Send(core::MessageType::SketchEditModeChange, static_cast<std::int32_t>(mode));
}

bool SketchViewsController::IsSelected(const items::SketchItem& item) const {
    const auto* target = item.GetComponent<items::SketchItemPickTarget>();
    const interaction::Selection* selection = Selection();
    return target != nullptr && selection != nullptr &&
           selection->SelectedElements().contains(const_cast<items::SketchItemPickTarget*>(target));
}

void SketchViewsController::SelectExclusively(items::SketchItem& item) {
    if (interaction::Selection* selection = Selection()) {
        selection->SetSelection(&items::MakePickable(item), interaction::SelectOperation::Exclusive);
    }
}

namespace {
// The selected item as the sketch selection message names it; it answers while the item is there.
class SelectedSketchItem final : public shell::ISketchItem {
public:
    explicit SelectedSketchItem(items::SketchItem& item) : _item(&item), _alive(item.LifetimeToken()) {}
    math::types::Color GetColor() const override {
        return _alive.expired() ? math::types::Color(1, 1, 1, 1) : _item->GetColor();
    }

private:
    items::SketchItem* _item;
    core::OwnerToken _alive;
};
}  // namespace

void SketchViewsController::ItemSelectionChanged(items::SketchItem* item) {
    // The colour panel and the edit-mode toggles follow the item selected now (none: no item is).
    Send(core::MessageType::SketchItemSelectionChange,
         shell::SketchItemSelectionChangeData{item != nullptr ? std::make_shared<SelectedSketchItem>(*item)
                                                          : nullptr});
    Redraw();
}

void SketchViewsController::DestroyHandles() {
    if (_current) {
        _current->DestroyHandles();
    }
}

void SketchViewsController::Start() {
    _cursor = sceneObject().AddComponent<edit::SketchCursorController>(_raycasts, _camera);
    _cursor->Redraw = Redraw;
    // The cursor object: a small square on the surface under the mouse (its image), drawn like the items.
    _cursor->CreateCursorTemplate = [this](engine::SceneObject& parent) -> engine::SceneObject* {
        const items::SketchRenderServices rendering = Rendering();
        if (rendering.MeshCache == nullptr) {
            return nullptr;
        }
        engine::Scene& scene = parent.ownerScene();
        engine::SceneObject* cursor = scene.CreateObject("SketchCursor", &parent);
        scene.CreateObject("CursorRect", cursor);
        engine::SceneObject* image = scene.CreateObject("CursorImage", cursor);
        image->AddComponent<engine::MeshFilter>();
        image->AddComponent<engine::MeshRenderer>();
        auto* solid = image->AddComponent<items::BoxRenderInformation>();
        solid->Pickable = false;
        solid->setServices(rendering);
        // A unit square across the cursor's forward axis, centred on it (the box runs along x from its origin).
        solid->InitialShapeDefinition = std::make_shared<math::BoxShapeDefinition>(
            0, 1.0, 0.02, 1.0, math::Vector3D(), math::Vector3D(-0.5, 0, 0));
        solid->Initialize();
        cursor->AddComponent<edit::SketchCursorColorizer>()->cursorImage = solid;
        return cursor;
    };
    _cursor->EndCreateMode = [this] { _controller.DeactivateCreateMode(); };
    // A create click makes the chosen kind's item through the factories of the sketch in front.
    _cursor->CreateItem = [this](items::SketchItemType type, const math::types::Vector3& position) {
        if (!_current) {
            return;
        }
        // A custom object without a chosen file asks for one first; the chosen file is placed there.
        if (type == items::SketchItemType::CustomObj &&
            _current->CustomItemToLoadPath == catalogue::kNoItemToLoad) {
            ChoosePath(position);
            return;
        }
        _current->CreateItemFromMenu(type, position);
    };
    // A preview is made from the kind's default record but never listed: no selection, no undo step, no
    // file.
    _cursor->CreatePreview = [this](items::SketchItemType type, const math::types::Vector3& position) {
        factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
        return factories != nullptr && factories->HasFactory(type)
                   ? factories->GetFactory(type).CreateStandardItem(position, type)
                   : nullptr;
    };
    _cursor->CanCreate = [this](items::SketchItemType type, const interaction::ObjectInfo& hovered) {
        factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
        return factories != nullptr && factories->HasFactory(type) &&
               factories->GetFactory(type).CanCreate(type, items::PickedItem(hovered.LiveSketchObject()));
    };
    _cursor->SketchBackgroundCanvas = _backgroundCanvas.get();
    _cursor->setEnabled(false);
    if (interaction::Selection* selection = Selection()) {
        _selectionChanges = selection->SubscribeElementSelectionChanged(
            [this](const interaction::ElementSelectionChangedEventArgs&) {
                if (_current) {
                    _current->SelectionHandler.OnSelectionChanged();
                }
            });
    }
    core::InstanceLocator::RegisterInstance<SketchViewsController>(this, true);
    shell::MenuCommands::Set(UIID::OpenSketchMode, [this] {
        const core::Guid made = CreateView().Identifier;
        if (JoinProject) {
            JoinProject(Get(made));
        }
    });
    auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
    _persistence = std::make_unique<files::SketchPersistenceManager>(
        *this, boxes,
        std::make_shared<files::QzrcExporter>(std::make_shared<files::ExternalFrameworkShapeExportHost>(),
                                              boxes),
        [](std::string_view term) { return shell::Localize(term); },
        files::SketchLoadingScreen{
            [](const std::string& text) {
                if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
                    screen->SetText(text);
                }
            },
            [](float share) {
                if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
                    screen->SetProgress(share);
                }
            },
            [](bool shown) {
                if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
                    screen->SetEnabled(shown);
                }
            },
            [](const std::string& text) -> std::function<void()> {
                auto message = shell::Statusbar::Register(text, std::nullopt, false, true);
                return [message] { message->Dispose(); };
            }});
    SketchObject::RegisterObjectType();
    shell::MenuCommands::Set(UIID::SaveSketch, [this] { StartSaveSketch(); });
    shell::MenuCommands::Set(UIID::LoadSketch, [this] { ReadJsonViaFileOpenDialog(); });
    shell::MenuCommands::Set(UIID::SketchExport, [this] { _exporter.ExportSketch(); });
    shell::MenuCommands::Set(UIID::Delete, [this] {
        if (_current) {
            _current->DeleteCurrentSelection();
        }
    });
    _histories = std::make_shared<SketchHistories>(*this);
    shell::RegisterUndoRedoHistories<shell::ISketchUndoRedoHistories>(_histories, UIID::SketchUndo,
                                                                      UIID::SketchRedo);
    RegisterHotkeys();
}

void SketchViewsController::RegisterHotkeys() {
    auto* hotkeys = core::InstanceLocator::Resolve<interaction::HotkeyController>();
    if (hotkeys == nullptr) {
        return;
    }
    const std::vector<TabViewType> inSketches{TabViewType::Sketch};
    for (const edit::SketchHotkey& key : edit::SketchHotkeys()) {
        const auto code = static_cast<engine::KeyCode>(
            key.Key == edit::kDeleteKey ? 127 : std::tolower(static_cast<unsigned char>(key.Key)));
        switch (key.Action) {
            case edit::SketchHotkeyAction::Move:
            case edit::SketchHotkeyAction::Scale:
            case edit::SketchHotkeyAction::Rotate: {
                const auto mode = key.Action == edit::SketchHotkeyAction::Move ? edit::SketchEditMode::Move
                                  : key.Action == edit::SketchHotkeyAction::Scale
                                      ? edit::SketchEditMode::Scale
                                      : edit::SketchEditMode::Rotate;
                _hotkeys.push_back(hotkeys->Register(
                    [this, mode] { _controller.OnUserChangedEditMode(mode); }, code, inSketches, key.Ctrl));
                break;
            }
            case edit::SketchHotkeyAction::Delete:
                _hotkeys.push_back(hotkeys->Register(UIID::Delete, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Undo:
                _hotkeys.push_back(hotkeys->Register(UIID::SketchUndo, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Redo:
                _hotkeys.push_back(hotkeys->Register(UIID::SketchRedo, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Copy:
                _hotkeys.push_back(hotkeys->Register([this] { Copy(); }, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Paste:
                _hotkeys.push_back(hotkeys->Register([this] { Paste(true); }, code, inSketches, key.Ctrl));
                break;
        }
    }
}

void SketchViewsController::ListenToSketchMode() {
    auto* bus = core::InstanceLocator::Resolve<core::MessageManager>();
    if (_listensToSketchMode || bus == nullptr) {
        return;
    }
    _listensToSketchMode = true;
    bus->Register<bool>(core::MessageType::SketchMode, lifetimeToken(),
                        core::CallbackKey{this, "SketchViewsController::OnSketchMode"},
                        [this](const bool& on, const core::MessageInfo&) { _controller.OnSketchMode(on); });
}

void SketchViewsController::SendSketchMode(bool on) {
    ListenToSketchMode();
    if (auto* bus = core::InstanceLocator::Resolve<core::MessageManager>(); bus != nullptr) {
        bus->Send(core::MessageType::SketchMode, on);
    } else {
        _controller.OnSketchMode(on);
    }
}

void SketchViewsController::Update() {
    ListenToSketchMode();
    if (_current && _current->HandleDrawer() != nullptr && _cursor != nullptr) {
        if (const engine::Camera* camera = _cursor->SceneCamera()) {
            _current->HandleDrawer()->UpdateBackFaceCulling(camera->transform().position());
        }
    }
    if (_subscribed) {
        return;
    }
    if (auto* tabs = shell::TabButtonController::Instance()) {
        _changedToken =
            tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& e) { OnTabChanged(e); });
        _closedToken =
            tabs->OnTabClosed.Subscribe([this](const shell::TabClosedEventArgs& e) { OnTabClosed(e); });
        _subscribed = true;
    }
}

void SketchViewsController::OnTabChanged(const shell::TabChangedEventArgs& e) {
    std::shared_ptr<SketchView> shown;
    if (e.NewValue != nullptr && e.NewValue->TabIdentifier.TabViewType == TabViewType::Sketch &&
        e.NewValue->TabIdentifier.Identifier) {
        shown = Get(*e.NewValue->TabIdentifier.Identifier);
    }
    if (shown == _current) {
        return;
    }
    // From one sketch to another sketch mode stays on; it goes off only when the new tab shows none.
    if (_current) {
        _current->Deactivate();
        if (!shown) {
            SendSketchMode(false);
        }
    }
    _current = shown;
    if (_current) {
        SendSketchMode(true);
        _current->Activate();
    }
    shell::MenuCommands::OnCommandsChanged().Invoke(UIID::SketchUndo);
    shell::MenuCommands::OnCommandsChanged().Invoke(UIID::SketchRedo);
}

void SketchViewsController::OnTabClosed(const shell::TabClosedEventArgs& e) {
    if (e.Tab == nullptr || e.Tab->TabIdentifier.TabViewType != TabViewType::Sketch ||
        !e.Tab->TabIdentifier.Identifier) {
        return;
    }
    const auto view = Get(*e.Tab->TabIdentifier.Identifier);
    if (!view) {
        return;
    }
    if (view == _current) {
        _current->Deactivate();
        SendSketchMode(false);
        _current.reset();
    }
    SketchRemoved.Invoke(*view);
    _histories->Forget(view.get());
    std::erase(_views, view);
}

void SketchViewsController::OnDestroy() {
    for (const core::RoutineHandle& save : _saves) {
        core::ExecutionController::StopRoutine(save);
    }
    _saves.clear();
    _selectionChanges.Reset();
    if (_backgroundCanvas) {
        _backgroundCanvas->SetActive(false);
    }
    if (auto* bus = core::InstanceLocator::Resolve<core::MessageManager>()) {
        // The controller, going, hears no more of sketch mode.
        bus->Unregister(core::MessageType::SketchMode,
                        core::CallbackKey{this, "SketchViewsController::OnSketchMode"});
        if (_current) {
            // The workspace goes with a sketch in front (the model closes): the menu and the panels leave
            // sketch mode with it.
            bus->Send(core::MessageType::SketchMode, false);
        }
    }
    _current.reset();
    _views.clear();
    if (auto* hotkeys = core::InstanceLocator::Resolve<interaction::HotkeyController>()) {
        for (const auto& hotkey : _hotkeys) {
            hotkeys->DeRegister(hotkey);
        }
    }
    _hotkeys.clear();
    if (_subscribed) {
        if (auto* tabs = shell::TabButtonController::Instance()) {
            tabs->OnTabChanged.Unsubscribe(_changedToken);
            tabs->OnTabClosed.Unsubscribe(_closedToken);
        }
    }
    if (_histories) {
        shell::UnregisterUndoRedoHistories<shell::ISketchUndoRedoHistories>(
            _histories.get(), UIID::SketchUndo, UIID::SketchRedo);
    }
    shell::MenuCommands::Remove(UIID::OpenSketchMode);
    SketchObject::UnregisterObjectType();
    shell::MenuCommands::Remove(UIID::SaveSketch);
    shell::MenuCommands::Remove(UIID::LoadSketch);
    shell::MenuCommands::Remove(UIID::SketchExport);
    shell::MenuCommands::Remove(UIID::Delete);
    core::InstanceLocator::UnregisterInstance<SketchViewsController>(this);
}

namespace {

struct CreateCommand {
    items::SketchItemType Type;
    const char* Term;
    // Placed by the next click in the view, where the kind may go (a fitting on a pipe); otherwise at the
    // centre of the view at once.
    bool ByClick = false;
};

const CreateCommand kItemCommands[] = {
    {items::SketchItemType::Cube, "Sketches/Panel/TT_Cube"},
    {items::SketchItemType::Slab, "Sketches/Panel/TT_Slab"},
    {items::SketchItemType::GroundPlate, "Sketches/Panel/TT_GroundPlate"},
    {items::SketchItemType::EquipmentHorizontal, "Sketches/Panel/TT_EquipmentHorizontal"},
    {items::SketchItemType::EquipmentVertical, "Sketches/Panel/TT_EquipmentVertical"},
    {items::SketchItemType::Sphere, "Sketches/Panel/TT_Sphere"},
    {items::SketchItemType::Column, "Sketches/Panel/TT_Column"},
    {items::SketchItemType::Brace, "Sketches/Panel/TT_Brace"},
    {items::SketchItemType::Platform, "Sketches/Panel/TT_Platform"},
};
// The routes: a new pipe, duct or tray at the centre of the view, and the fittings clicked onto a pipe.
const CreateCommand kRouteCommands[] = {
    {items::SketchItemType::PipingNode, "Sketches/Panel/TT_Pipe"},
    {items::SketchItemType::HvacNode, "Sketches/Panel/TT_HvacDuct"},
    {items::SketchItemType::CablewaysNode, "Sketches/Panel/TT_CableTray"},
    {items::SketchItemType::Valve, "Sketches/Panel/TT_Valve", true},
    {items::SketchItemType::BallValve, "Sketches/Panel/TT_BallValve", true},
    {items::SketchItemType::Flange, "Sketches/Panel/TT_Flange", true},
    {items::SketchItemType::PipeReducer, "Sketches/Panel/TT_Reducer", true},
    {items::SketchItemType::Filter, "Sketches/Panel/TT_Filter", true},
};

// A tool bar of the sketch tab's create commands, shown while a sketch is in front; with `breakBefore` on
// a row of its own.
QToolBar* AddCreateCommands(engine::EngineView& view, const char* titleTerm, const char* name,
                            std::span<const CreateCommand> commands, bool breakBefore) {
    auto* window = qobject_cast<QMainWindow*>(view.window());
    auto* bar = new QToolBar(window != nullptr ? static_cast<QWidget*>(window) : &view);
    bar->setObjectName(name);
    BindSketchTitle(bar, titleTerm);
    for (const CreateCommand& command : commands) {
        QAction* action = bar->addAction(QString());
        action->setObjectName(QString::fromStdString("SketchCreate" + items::ToString(command.Type)));
        BindSketchTexts(action, command.Term,
                        command.ByClick ? "Sketches/Panel/TXT_CreateOnNextPipe"
                                        : "Sketches/Panel/TXT_CreateAtViewCentre");
        QObject::connect(action, &QAction::triggered, bar, [type = command.Type, byClick = command.ByClick] {
            if (auto* views = core::InstanceLocator::Resolve<SketchViewsController>()) {
                if (byClick) {
                    views->Controller().ActivateCreateMode(type);
                } else {
                    views->CreateItemAtViewCentre(type);
                }
            }
        });
        if (QWidget* button = bar->widgetForAction(action)) {
            button->setObjectName(action->objectName());
        }
    }
    if (window != nullptr) {
        if (breakBefore) {
            window->addToolBarBreak(Qt::TopToolBarArea);
        }
        window->addToolBar(Qt::TopToolBarArea, bar);
    }
    bar->setVisible(false);
    return bar;
}

// The route commands, on a row of their own, and the conversion of the selected model pipes and fittings
// into sketch pipes.
QToolBar* AddRouteCommands(engine::EngineView& view) {
    QToolBar* bar = AddCreateCommands(view, "Sketches/Panel/TXT_RoutesToolBar", "SketchRoutesToolBar", kRouteCommands, true);
    QAction* convert = bar->addAction(QString());
    convert->setObjectName("SketchConvertToPipes");
    BindSketchTexts(convert, "Sketches/Panel/TT_ConvertToPipes", "Sketches/Panel/TXT_ConvertToPipesHint");
    QObject::connect(convert, &QAction::triggered, bar, [] {
        auto* views = core::InstanceLocator::Resolve<SketchViewsController>();
        if (views != nullptr && views->Current() != nullptr) {
            views->Current()->ConvertSelectionToPipes();
        }
    });
    if (QWidget* button = bar->widgetForAction(convert)) {
        button->setObjectName(convert->objectName());
    }
    return bar;
}

// The sketch's file commands, in a tool bar of their own below the create commands: saved, opened,
// exported, and an OBJ file imported.
QToolBar* AddFileCommands(engine::EngineView& view) {
    auto* window = qobject_cast<QMainWindow*>(view.window());
    auto* bar = new QToolBar(window != nullptr ? static_cast<QWidget*>(window) : &view);
    bar->setObjectName("SketchFileToolBar");
    BindSketchTitle(bar, "Sketches/Panel/TXT_FileToolBar");
    static const struct {
        interaction::UIID Id;
        const char* Term;
        const char* Tip;
    } fileCommands[] = {
        {interaction::UIID::SaveSketch, "Sketches/Panel/TT_SaveSketch", "LeftMenu/SketchMode/TT_SaveSketch"},
        {interaction::UIID::LoadSketch, "Sketches/Panel/TT_OpenSketch", "LeftMenu/SketchMode/TT_LoadSketch"},
        {interaction::UIID::SketchExport, "Sketches/Panel/TT_ExportSketch", "LeftMenu/SketchMode/TT_ExportDGN"},
    };
    for (const auto& command : fileCommands) {
        QAction* action = bar->addAction(QString());
        action->setObjectName(QString::fromStdString(shell::UiidName(command.Id)));
        BindSketchTexts(action, command.Term, command.Tip);
        QObject::connect(action, &QAction::triggered, bar,
                         [id = command.Id] { shell::MenuCommands::Execute(id); });
        if (QWidget* button = bar->widgetForAction(action)) {
            button->setObjectName(action->objectName());
        }
    }
    // An OBJ file the user picks, imported at the centre of the view.
    QAction* import = bar->addAction(QString());
    import->setObjectName("SketchImportObj");
    BindSketchTexts(import, "Sketches/Panel/TT_ImportObj", "Sketches/Panel/TXT_ImportObjHint");
    QObject::connect(import, &QAction::triggered, bar, [] {
        if (auto* views = core::InstanceLocator::Resolve<SketchViewsController>()) {
            views->ImportObjFile();
        }
    });
    if (QWidget* button = bar->widgetForAction(import)) {
        button->setObjectName(import->objectName());
    }
    if (window != nullptr) {
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, bar);
    }
    bar->setVisible(false);
    return bar;
}
}  // namespace

namespace {
// The create layer as the 3D view shows it: a cross pointer over the view while create mode is on.
class ViewCreatePointer final : public edit::ISketchBackgroundCanvas {
public:
    explicit ViewCreatePointer(QWidget& view) : _view(&view) {}
    void SetActive(bool shown) override {
        _shown = shown;
        if (_view.isNull()) {
            return;
        }
        if (shown) {
            _view->setCursor(Qt::CrossCursor);
        } else if (_view->cursor().shape() == Qt::CrossCursor) {
            _view->unsetCursor();
        }
    }
    bool ActiveSelf() const override { return _shown; }

private:
    QPointer<QWidget> _view;
    bool _shown = false;
};
}  // namespace

void InstallSketchViews(engine::EngineView& view, interaction::IMainCameraInterface* camera,
                        std::function<items::SketchRenderServices()> rendering,
                        interaction::Selection& selection, interaction::CameraFittingController* fitting,
                        SketchViewsController::ModelMeshSource modelMeshes,
                        SketchViewsController::ModelObjTextSource modelObjText) {
    auto created = std::make_shared<bool>(false);
    engine::Ref<interaction::CameraFittingController> fitter(fitting);
    QPointer<QToolBar> bar =
        AddCreateCommands(view, "Sketches/Panel/TXT_ItemsToolBar", "SketchItemsToolBar", kItemCommands, false);
    QPointer<QToolBar> fileBar = AddFileCommands(view);
    QPointer<QToolBar> routeBar = AddRouteCommands(view);
    QObject::connect(
        &view, &engine::EngineView::frameFinished, &view,
        // The view is the connection's context: the lambda runs only while it lives.
        [created, camera, bar, fileBar, routeBar, fitter, viewWidget = &view, rendering = std::move(rendering),
         selection = interaction::SelectionHandle(&selection), modelMeshes = std::move(modelMeshes),
         modelObjText = std::move(modelObjText)] {
            if (!*created && core::InstanceLocator::Resolve<interaction::HotkeyController>() != nullptr) {
                *created = true;
                auto* views = engine::SceneObject::Create("SketchViewsController")
                                  ->AddComponent<SketchViewsController>(
                                      core::InstanceLocator::Resolve<interaction::RaycastManager>(), camera,
                                      rendering, selection.Get());
                views->SetFitting(fitter.Get());
                views->SetBackgroundCanvas(std::make_unique<ViewCreatePointer>(*viewWidget));
                views->ModelMeshes = modelMeshes;
                views->ModelObjText = modelObjText;
                views->JoinProject = SketchProjectJoin();
                views->MakeAttributeRepository = SketchAttributeRepositories();
            }
            const auto* views = core::InstanceLocator::Resolve<SketchViewsController>();
            const bool inFront = views != nullptr && views->Current() != nullptr;
            for (QToolBar* shown : {bar.data(), fileBar.data(), routeBar.data()}) {
                if (shown != nullptr && shown->isVisible() != inFront) {
                    shown->setVisible(inFront);
                }
            }
        });
}

}  // namespace qzr::sketches
