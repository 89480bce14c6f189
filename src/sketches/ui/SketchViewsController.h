#pragma once

// The 3D sketches of the main window: each sketch is a tab of its own with its own view and undo history.
// Opening sketch mode from the menu adds a tab "Sketch (n)"; while a sketch tab is in front sketch mode is
// on, the sketch keys act (M, S and R choose the edit mode, Delete, Ctrl+Z and Ctrl+Y) and the menu's
// sketch undo and redo buttons stand for that sketch's history.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJsonFwd.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/selection/Selection.h"
#include "math/types/Vector2.h"
#include "shell/TabInfo.h"
#include "sketches/catalogue/SketchCatalogueChoice.h"
#include "sketches/deleters/SketchItemDeleter.h"
#include "sketches/edit/CopyPasteBuffer.h"
#include "sketches/edit/SketchController.h"
#include "sketches/edit/SketchHiddenObjects.h"
#include "sketches/edit/SketchSelectionHandler.h"
#include "sketches/edit/SketchViewEnvironment.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/files/SketchPersistenceManager.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"
#include "sketches/ui/SketchExporter.h"
#include "sketches/undo/SketchUnRedoManager.h"

namespace qzr::engine {
class EngineView;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class RaycastManager;
}  // namespace qzr::interaction
namespace qzr::sketches::items {
class SketchItemsController;
}
namespace qzr::sketches::modifiers {
class SketchItemHandleDrawer;
}
namespace qzr::sketches::edit {
class ISketchBackgroundCanvas;
class SketchCursorController;
}  // namespace qzr::sketches::edit
namespace qzr::sketches::piping {
class PipingNode;
}
namespace qzr::sketches::sketchrouting {
class SketchRoutingSystemFacade;
}

namespace qzr::shell {
struct TabChangedEventArgs;
struct TabClosedEventArgs;
}  // namespace qzr::shell

namespace qzr::sketches {

// The saved form of one entry of a sketch's history: the item's record.
using SketchState = descriptors::BaseDescriptor;

class SketchViewsController;

// The model objects a sketch hides, as its history keeps them under the empty identifier; never written to
// sketch files, and it builds no item.
class SketchViewDescriptor final : public descriptors::BaseDescriptor {
public:
    explicit SketchViewDescriptor(std::vector<model::elements::ElementIdentifier> hidden)
        : HiddenObjects(std::move(hidden)) {}
    std::vector<model::elements::ElementIdentifier> HiddenObjects;

    std::shared_ptr<descriptors::BaseDescriptor> Copy() const override {
        return std::make_shared<SketchViewDescriptor>(*this);
    }
    void WriteJson(core::OrderedJson& /*out*/,
                   const core::JsonSerializerSettings& /*settings*/) const override {}
    items::SketchItem* CreateSketchItem(descriptors::ISketchItemCreator& /*creator*/) const override {
        return nullptr;
    }
};

class SketchView;

// The changes of one user action, recorded as one undo step of its sketch: the items made or changed, the
// items deleted, the routing systems whose state changed (each once) and the model objects the sketch
// hides after it. Each list is there only once something was put into it.
struct ViewChanges {
    ViewChanges() = default;
    // One item; a selection group stands for the items it holds.
    explicit ViewChanges(items::SketchItem& item);
    explicit ViewChanges(const std::vector<items::SketchItem*>& items) { AddItems(items); }
    explicit ViewChanges(const std::vector<undo::ElementIdentifier>& deleted) { AddDeletedItems(deleted); }
    explicit ViewChanges(sketchrouting::SketchRoutingSystem& routing) { AddRouting(routing); }
    // Each part when given; with a view, the view's hidden model objects.
    ViewChanges(const SketchView* view, const std::vector<items::SketchItem*>* items,
                const std::vector<undo::ElementIdentifier>* deleted,
                sketchrouting::SketchRoutingSystem* routing);

    std::optional<std::vector<items::SketchItem*>> ChangedItems;
    std::optional<std::vector<undo::ElementIdentifier>> DeletedItems;
    std::optional<std::vector<sketchrouting::SketchRoutingSystem*>> ChangedRouting;
    std::optional<std::vector<undo::ElementIdentifier>> HiddenObjects;

    void AddItems(const std::vector<items::SketchItem*>& items);
    void AddDeletedItems(const std::vector<undo::ElementIdentifier>& deleted);
    void AddRouting(sketchrouting::SketchRoutingSystem& system);
    // The view's hidden model objects as they are now.
    void AddViewChanges(const SketchView& view);
    void RemoveChangedItems(const std::function<bool(const items::SketchItem*)>& predicate);
};

// One open sketch: its tab, its scene object with the registry of its items, its selection handler and
// handles, and its undo history of at most 50 change sets.
class SketchView : public undo::ISketchRestorer<SketchState>,
                   public edit::ISelectionHandlerPorts,
                   public factories::ISketchFactoryHost,
                   public files::ISketchDocument,
                   public deleters::ISketchDeleteContext,
                   public sketchrouting::ISketchRoutingHost {
public:
    static constexpr int kMaxHistoryLength = 50;

    // Without a workspace (`owner` null) the view has a tab and a history only.
    SketchView(core::Guid identifier, std::string displayName, SketchViewsController* owner = nullptr);
    ~SketchView() override;
    SketchView(const SketchView&) = delete;
    SketchView& operator=(const SketchView&) = delete;

    core::Guid Identifier;
    std::string DisplayName;
    // A new name, told through PropertyChanged ("DisplayName") when it differs.
    void SetDisplayName(const std::string& name);
    // Raised with the name of a property of the view that changed.
    core::Event<const std::string&> PropertyChanged;
    shell::TabInfo GetTabInfo() const;

    undo::SnapshotManager<SketchState> ViewSnapshotManager{kMaxHistoryLength};
    undo::SketchUnRedoManager<SketchState> UnReDoManager{ViewSnapshotManager, *this};
    // Builds the sketch's items from stored states: the view's own item factories, unless replaced;
    // none: the view cannot build items.
    undo::ISketchRestorer<SketchState>* Items = nullptr;
    // The catalogue item to create next (its index line), or "EMPTY".
    std::string CustomItemToLoadPath = catalogue::kNoItemToLoad;
    void ResetModelPath() { CustomItemToLoadPath = catalogue::kNoItemToLoad; }
    // The item factories of the view; null without a workspace.
    factories::SketchItemFactory* Factories() const { return _factories.get(); }
    // The view's routing systems (its pipes); null without a workspace.
    sketchrouting::SketchRoutingSystemFacade* Routing() const { return _routing.get(); }
    // The create-mode click: the type's default item at the point (scene axes), selected and recorded as
    // one undo step. An error is shown; none when nothing was made.
    items::SketchItem* CreateItemFromMenu(items::SketchItemType type, const math::types::Vector3& position);

    // Clears the selection, takes the step and says why when it could not be restored.
    void OnUndoButtonClick() { UnRedo(true); }
    void OnRedoButtonClick() { UnRedo(false); }
    // Deletes the selection through its deleter (the selected item's, or the selection group's when several
    // are selected), which asks first; without a selected sketch item, says that one must be selected.
    void DeleteCurrentSelection();

    // deleters::ISketchDeleteContext (its EditMode is the factories' one)
    void ActivateEditMode(items::SketchEditMode mode) override;
    void DeleteItem(items::SketchItem& item) override;
    void RecordDeletion(const deleters::RemovedSet& removed) override;
    void ShowHiddenItems(const std::vector<model::elements::ElementIdentifier>& modelObjects) override;
    platform::IMessageBoxService* MessageBoxes() const override;
    void ClearSelection() override;
    std::string Localize(std::string_view termKey) const override;

    // The view's scene object, under which its items live; null without a workspace.
    engine::SceneObject* SceneObject() const { return _object; }
    items::SketchItemsController* ItemsController() const { return _items; }
    edit::SketchSelectionHandler SelectionHandler{*this};
    modifiers::SketchItemHandleDrawer* HandleDrawer() const { return _drawer.get(); }
    edit::SketchViewEnvironment* Environment() const { return _environment.get(); }
    bool MoveAllowed() const { return SelectionHandler.SelectionCanMove(); }
    bool ScaleAllowed() const { return SelectionHandler.SelectionCanScale(); }
    bool RotateAllowed() const { return SelectionHandler.SelectionCanRotate(); }
    // The model objects this sketch hides: off while the sketch is in front, back when it goes behind.
    edit::SketchHiddenObjects& HiddenObjects() { return _hiddenObjects; }
    // The selected model objects join the hidden set, as one undo step.
    void HideSelectedItems();
    // The model objects that custom items of the sketch stand in for (unless an item shows its source).
    std::vector<model::elements::ElementIdentifier> ConvertedItemUids() const;
    // The hidden model objects and those the custom items stand in for: shown half transparent or off
    // (`visible`), or with `reset` back as they were.
    void ChangeHiddenItemVisibility(bool visible, bool reset);
    // A search's hits: the sketch's tab comes to the front and those hits that are its items are selected
    // alone, the camera fitted to them when `fit`. Hits in several sketches are logged; only this one's
    // are selected.
    void OpenAndSelect(const std::vector<model::elements::ElementIdentifier>& hits, bool fit);
    // The selected model pipes and fittings become a route of the sketch's piping system and are hidden,
    // as one undo step; objects that are neither stay as they are. Their attributes are read first (a
    // pipe's run makes its group), and the plain joints the conversion leaves inside one run are taken out.
    // False when no model object is selected.
    bool ConvertSelectionToPipes();

    // The tab came to the front or went behind another; StatusChanged tells which (true: in front).
    void Activate();
    void Deactivate();
    core::Event<bool> StatusChanged;
    // The cursor's mark is hidden and the sketch items leave the selection; model objects stay selected.
    void CleanView();
    // Records one undo step for a change of the item, a selection group's for each of its items (nothing
    // while the view cannot save item states).
    void RecordChange(items::SketchItem& item);
    // One undo step for the items together.
    void RecordChanges(const std::vector<items::SketchItem*>& changed);
    // One undo step for all of a user action's changes; nothing when they hold nothing to keep.
    void SaveChanges(const ViewChanges& changes);
    // Makes an item of this sketch from a record without recording it (pastes): the view's item factories.
    std::function<items::SketchItem*(const descriptors::BaseDescriptor&)> CreateFromRecord;
    // The state of an item as the history keeps it: its record, unless replaced.
    std::function<std::shared_ptr<const SketchState>(items::SketchItem&)> ItemState;

    // edit::ISelectionHandlerPorts
    std::vector<items::SketchItem*> SelectedSketchItems() const override;
    void SetSelected(items::SketchItem& item, bool selected) override;
    items::SketchSelectionContainer* CreateSelectionContainer() override;
    void DestroyHandles() override;
    void CreateHandles(items::SketchItem& target) override;
    void ClearCurrentPositioner() override;

    // factories::ISketchFactoryHost
    engine::SceneObject* CurrentViewObject() override { return _object; }
    catalogue::ISketchCatalogueChoice* Catalogue() const override;
    items::SketchItemsController* CurrentItems() override { return _items; }
    std::int32_t NextCreateCounter() override;
    items::SketchEditMode EditMode() const override;
    void SetEditMode(items::SketchEditMode mode) override;
    void SelectExclusive(items::SketchItem& item) override;
    void SaveCreated(items::SketchItem& item) override { RecordChange(item); }
    void ItemAdded(items::SketchItem& item) override;
    void RequestResponsiveUpdate() override;
    items::SketchRenderServices RenderServices() const override;
    modifiers::IModifierEnvironment* ModifierEnvironment() override;
    const shared::SerializationContainer* LoadingSketch() const override;
    std::optional<std::filesystem::path> LastLoadedSketchPath() const override;
    core::Routine ModelObjectMeshes(
        std::vector<core::Guid> objects,
        std::function<void(std::optional<std::vector<importing::ColoredMesh>>)> result) override;
    core::Routine ModelObjectObjText(
        std::vector<model::elements::ElementIdentifier> objects,
        std::function<void(std::optional<factories::ModelObjText>)> result) override;
    std::vector<model::elements::ElementIdentifier> ModelObjectIdentifiers(
        const std::vector<core::Guid>& objects) const override;
    // The selected model objects in selection order that the sketch can take: enabled (not hidden) and
    // not cut away by the clipping volume, each once.
    std::vector<model::elements::ElementIdentifier> GetSelectedIds() const;
    // The answer to the reference-or-copy question: copy (Result) or refer, or the user cancelled (Abort).
    struct MessageBoxResult {
        bool Result = false;
        bool Abort = false;
    };
    // Asks whether an item made of model objects refers to them or copies them; `answer` hears once.
    static void ShouldCopy(std::function<void(MessageBoxResult)> answer);
    // The selected model objects become one imported item standing for them, at the centre of their
    // bounds: asked first whether it refers to them or copies them (nothing is made on a cancel); then
    // one undo step. `showSource`: the objects stay shown beside the item. False when no model object is
    // selected.
    bool CloneThreeDElement(bool showSource);
    // The program's sketch element storage, where the view's items are registered, and the view in it.
    model::elements::SketchElementStorage* ElementStorage() override;
    model::elements::ISketchViewElement* CurrentViewElement() override { return _viewElement.get(); }
    items::SketchItem* HoveredSketchItem() const override;
    void DeactivateCreateMode() override;
    void LoadSystemSnapshot(const descriptors::SketchSystemSnapshot& snapshot) override;

    // sketchrouting::ISketchRoutingHost
    items::SketchItemsController* RoutingItems() override { return _items; }
    factories::SketchItemFactory* RoutingFactories() override { return _factories.get(); }
    void DeleteRoutingItem(items::SketchItem& item) override { DeleteItem(item); }
    void ShowSelectionBox() override { SelectionHandler.HandleSketchSelection(); }
    model::elements::ElementIdentifier RegisterSystem(const core::Guid& uid) override;
    // One undo step holding the system's snapshot; nothing when the history holds that state already.
    void RecordRouting(sketchrouting::SketchRoutingSystem& system) override;
    void RequestRoutingRedraw() override { RequestResponsiveUpdate(); }
    items::SketchItem* HoveredRoutingItem() const override { return HoveredSketchItem(); }
    void SelectRoutingItem(items::SketchItem& item) override { SelectExclusive(item); }
    std::shared_ptr<catalogue::SymbolDesignerDefinition> SymbolDefinition(
        const std::string& path) const override;

    std::optional<std::string> CheckRestore(
        const std::vector<Entry>& entries,
        const std::vector<undo::ElementIdentifier>& deleted) const override;
    std::vector<undo::ElementIdentifier> Restore(
        const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) override;
    std::optional<undo::ElementIdentifier> ElementIdentifierOf(const core::Guid& objectId) const override;

    // files::ISketchDocument: what the sketch files read and change of the sketch.
    core::Guid SketchIdentifier() const override { return Identifier; }
    void SetSketchIdentifier(const core::Guid& identifier) override { Identifier = identifier; }
    std::string SketchName() const override { return DisplayName; }
    items::SketchItemsController* SketchItems() const override { return _items; }
    std::int32_t CreateCounter() const override;
    void SetCreateCounter(std::int32_t counter) override;
    // The model objects the sketch hides, by GUID (those the model knows).
    std::vector<core::Guid> HiddenObjectUids() const override;
    void HideObjects(const std::vector<core::Guid>& uids) override;
    // The picture of the view taken for the save under way (JPEG), handed over once; none without one.
    std::optional<std::vector<std::uint8_t>> Screenshot() override {
        return std::exchange(_preview, std::nullopt);
    }
    void SetPreview(std::vector<std::uint8_t> jpeg) { _preview = std::move(jpeg); }
    // A JPEG of the 3D view through the screenshot service while this sketch is in front (the picture a
    // sketch file keeps); else the picture handed over with SetPreview, if any.
    core::Routine TakeScreenshot(std::function<void(std::vector<std::uint8_t>)> delivered) override;
    void ClearDirty() override { UnReDoManager.ClearDirty(); }
    items::SketchItem* CreateSketchItem(const descriptors::BaseDescriptor& descriptor) override;
    void DeleteInternal(items::SketchItem& item) override;
    void LoadPipingSnapshot(const descriptors::SketchSystemSnapshot& snapshot,
                            const math::types::Vector3& origin) override;
    void RecordLoadedItems(const std::vector<items::SketchItem*>& loaded) override;
    descriptors::DescriptorList RoutingSnapshots() override;

private:
    // The pipe conversion of the model objects once their attributes are read (ConvertSelectionToPipes).
    static core::Routine ConvertToPipes(std::weak_ptr<SketchView> self,
                                        std::vector<model::elements::ElementIdentifier> ids);
    std::size_t ConvertWithAttributes(const std::vector<model::elements::ElementIdentifier>& ids,
                                      const attributes::LookupResult& attributes);
    std::optional<std::vector<std::uint8_t>> _preview;
    void UnRedo(bool undo);

    SketchViewsController* _owner;
    std::unique_ptr<edit::IModelObjects> _modelObjects;
    edit::SketchHiddenObjects _hiddenObjects;
    // The model objects custom items stood in for when the sketch last switched them.
    std::vector<model::elements::ElementIdentifier> _convertedSwitched;
    engine::SceneObject* _object = nullptr;
    items::SketchItemsController* _items = nullptr;
    std::unique_ptr<edit::SketchViewEnvironment> _environment;
    std::unique_ptr<modifiers::SketchItemHandleDrawer> _drawer;
    std::unique_ptr<model::elements::ISketchViewElement> _viewElement;
    std::unique_ptr<factories::SketchItemFactory> _factories;
    std::unique_ptr<sketchrouting::SketchRoutingSystemFacade> _routing;
    std::unique_ptr<undo::ISketchRestorer<SketchState>> _ownItems;
};

class SketchHistories;

// The sketch workspace: the open sketches, the sketch controller and the 3D cursor.
class SketchViewsController final : public engine::Component,
                                    public edit::ISketchControllerPorts,
                                    public files::ISketchWorkspace {
public:
    // `raycasts` and `camera` outlive the controller; `rendering` gives what items and handles are drawn
    // with (nothing drawn without it). The sketches' items are selected in `selection`, the 3D view's
    // (none: nothing is selected).
    SketchViewsController(interaction::RaycastManager* raycasts = nullptr,
                          interaction::IMainCameraInterface* camera = nullptr,
                          std::function<items::SketchRenderServices()> rendering = {},
                          interaction::Selection* selection = nullptr);
    ~SketchViewsController() override;

    const std::vector<std::shared_ptr<SketchView>>& OpenViews() const { return _views; }
    // The sketch in front, or none.
    SketchView* Current() const { return _current.get(); }
    std::shared_ptr<SketchView> Get(const core::Guid& identifier) const;
    edit::SketchController& Controller() { return _controller; }
    // Copies the selected items of the sketch in front; pastes them into the sketch in front at the
    // cursor (the group's bottom on it) or raised in place.
    void Copy();
    void Paste(bool useCursorPosition);
    const edit::CopyPasteBuffer& CopyBuffer() const { return _copyPasteBuffer; }
    edit::SketchCursorController* CursorController() const { return _cursor; }
    // The sketch item catalogue of the sketch panel, while it is there.
    catalogue::ISketchCatalogueChoice* CatalogueChoice() const { return _catalogueChoice; }
    void SetCatalogueChoice(catalogue::ISketchCatalogueChoice* choice) { _catalogueChoice = choice; }
    items::SketchRenderServices Rendering() const {
        return _rendering ? _rendering() : items::SketchRenderServices{};
    }
    // The selection the sketches select in, while it is there.
    interaction::Selection* Selection() const { return _selection.Get(); }
    // What fits the camera to a sketch's items (a search's hits), while it is there.
    interaction::CameraFittingController* Fitting() const { return _fitting.Get(); }
    void SetFitting(interaction::CameraFittingController* fitting);

    // Opens a new sketch "Sketch (n)" in a tab of its own and brings it to the front.
    SketchView& CreateView();
    // The n the next new sketch is named with: 1 at first, one more for every new sketch, never reused.
    std::int32_t NewCounter() const { return _newCounter; }
    // The same with a given name and identifier (empty: the usual ones).
    SketchView& CreateView(const std::string& name, const core::Guid& identifier);

    // Saves the sketch in front to the path, or without one to a file the user chooses (a sketch file, or
    // "dgn" and "qzrc" for the exports); the save runs frame by frame.
    void StartSaveSketch(const std::optional<std::string>& path = std::nullopt);
    // Opens a sketch file the user chooses ("json" or "qzrsk") in a new sketch; without a file chooser
    // nothing happens.
    void ReadJsonViaFileOpenDialog();
    // Opens a sketch container (a closed sketch of the object tree) in a new sketch, frame by frame; the
    // callback hears the sketch made, none when the load failed. The load stops when the controller goes.
    void StartLoadContainer(std::shared_ptr<const shared::SerializationContainer> container,
                            std::function<void(SketchView*)> loaded);
    // The sketch menu's Export.
    SketchExporter& Exporter() { return _exporter; }
    // Imports an OBJ file the user chooses as an item at the model point under the centre of the view,
    // selected and recorded as one undo step.
    void ImportObjFile();
    // Asks for an OBJ file; the chosen one becomes an item at the point (a cancel makes nothing).
    void ChoosePath(const math::types::Vector3& position);
    items::SketchItem* ImportObj(const std::string& path, const math::types::Vector3& position);
    // The same for an OBJ file a remote browser client uploaded: its text, named by its file name.
    items::SketchItem* ImportUploadedObj(const std::string& fileName, std::string objText,
                                         const math::types::Vector3& position);
    files::SketchPersistenceManager* Persistence() const { return _persistence.get(); }
    // Where the meshes of model objects come from (the program's object export); none leaves converted
    // items without meshes.
    using ModelMeshSource = std::function<core::Routine(
        std::vector<core::Guid>, std::function<void(std::optional<std::vector<importing::ColoredMesh>>)>)>;
    ModelMeshSource ModelMeshes;
    // Where the OBJ text of model objects comes from (the program's object export); none leaves the older
    // converted records without meshes.
    using ModelObjTextSource =
        std::function<core::Routine(std::vector<model::elements::ElementIdentifier>,
                                    std::function<void(std::optional<factories::ModelObjText>)>)>;
    ModelObjTextSource ModelObjText;
    // Raised with a new sketch before its tab is added, and with a sketch whose tab closes before the view
    // goes.
    core::Event<SketchView&> SketchCreated;
    core::Event<SketchView&> SketchRemoved;
    // A sketch made here and not from the project's object tree (a new sketch of the menu, a sketch file
    // opened) joins the project through it; none: it stays outside.
    std::function<void(const std::shared_ptr<SketchView>&)> JoinProject;
    void SketchFileOpened(files::ISketchDocument& sketch) override;
    // Makes each new sketch's repository of changeable attributes, known to the reports; none: the sketches'
    // items have no attributes there.
    std::function<std::shared_ptr<attributes::ChangeableAttributeRepository>()> MakeAttributeRepository;

    // files::ISketchWorkspace: the sketch tabs and the camera as the sketch files see them.
    files::ISketchDocument* CurrentSketch() override { return _current.get(); }
    files::ISketchDocument& CreateNewSketch(const std::string& name, const core::Guid& identifier) override {
        return CreateView(name, identifier);
    }
    // Renames the view's tab; the view takes the name only when the tab bar accepts it (a name another tab
    // has is refused there). True when renamed.
    bool RenameTab(SketchView& view, const std::string& newName);
    files::SketchCamera Camera() const override;
    void SetCamera(const files::SketchCamera& camera, bool sceneEulerAngles) override;
    bool IsOpen(const files::ISketchDocument& sketch) const override;
    // Through the catalogue's workbook cache; at once without a catalogue.
    void ReadSymbolWorkbook(const std::string& path, std::function<void()> done) override;
    // The sketch tab's create command: an item of the type at the model point under the centre of the
    // view (10 m ahead when the view shows nothing there). Nothing without a sketch in front.
    items::SketchItem* CreateItemAtViewCentre(items::SketchItemType type);

    // A create kind dragged from the sketch panel over the 3D view: a half-transparent preview of the kind
    // follows the pointer (screen pixels from the bottom left) with its lowest point on the cursor; the
    // drop makes the item there as a click in create mode does; a cancel ends create mode. Begin answers
    // false when no preview can be made (no sketch in front, a kind without a factory).
    bool BeginDragPreview(items::SketchItemType type);
    void MoveDragPreview(const math::types::Vector2& position);
    void DropDragPreview(const math::types::Vector2& position);
    void CancelDragPreview();
    // The preview while a drag runs, else null.
    items::SketchItem* DragPreview() const;

    // The sketch controller's view of the open sketch.
    void ClearSelection() override;
    void SetCursorRaycasterEnabled(bool enabled) override;
    void SetCursorEnabled(bool enabled) override;
    void SetBackgroundCanvasVisible(bool visible) override;
    // The create layer over the 3D view (the window's); none: create mode shows no layer.
    void SetBackgroundCanvas(std::unique_ptr<edit::ISketchBackgroundCanvas> canvas);
    void SetViewsVisible(bool visible) override;
    void HandleSketchSelection() override;
    void RequestResponsiveUpdate() override;
    void SendCreateTypeChanged(edit::CreateType type) override;
    void SendEditModeChanged(edit::SketchEditMode mode) override;
    bool MoveAllowed() const override { return _current && _current->MoveAllowed(); }
    bool ScaleAllowed() const override { return _current && _current->ScaleAllowed(); }
    bool RotateAllowed() const override { return _current && _current->RotateAllowed(); }
    bool IsSelected(const items::SketchItem& item) const override;
    void SelectExclusively(items::SketchItem& item) override;
    void ItemSelectionChanged(items::SketchItem* item) override;
    void DestroyHandles() override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Selects and records the item `create` makes; its failure is shown to the user.
    items::SketchItem* PlaceImportedObj(const std::function<items::SketchItem*()>& create);
    friend class SketchExporter;
    // The model point under the centre of the view (10 m ahead when the view shows nothing there).
    math::types::Vector3 ViewCentrePoint() const;
    // The save dialog (with the sketch file among its types, or only the exports) and the save.
    void SaveWithChooser(bool qzrskAvailable);
    // A sketch file's save waits for the picture of the view the file keeps as its preview; an export
    // needs none.
    core::Routine SaveWithPreview(std::weak_ptr<SketchView> view, std::string path,
                                  std::function<void(bool)> finished = {});
    // The cursor's place under the pointer, the preview kept out of the hit.
    math::types::Vector3 PreviewHover(const math::types::Vector2& position);
    void DeleteDragPreview();
    void OnTabChanged(const shell::TabChangedEventArgs& e);
    void OnTabClosed(const shell::TabClosedEventArgs& e);
    void RegisterHotkeys();
    // Sketch mode goes on and off through the message bus, so that the menu and the other panels follow
    // it; the controller hears it there as well.
    void ListenToSketchMode();
    void SendSketchMode(bool on);

    interaction::RaycastManager* _raycasts;
    interaction::IMainCameraInterface* _camera;
    std::function<items::SketchRenderServices()> _rendering;
    interaction::SelectionHandle _selection;
    engine::Ref<interaction::CameraFittingController> _fitting;
    edit::SketchController _controller{*this};
    std::unique_ptr<files::SketchPersistenceManager> _persistence;
    // The sketch loads and saves under way (saves waiting for their pictures among them), stopped when
    // the controller goes.
    std::vector<core::RoutineHandle> _saves;
    SketchExporter _exporter{*this};
    edit::CopyPasteBuffer _copyPasteBuffer;
    edit::SketchCursorController* _cursor = nullptr;
    std::unique_ptr<edit::ISketchBackgroundCanvas> _backgroundCanvas;
    catalogue::ISketchCatalogueChoice* _catalogueChoice = nullptr;
    items::SketchItem* _preview = nullptr;
    core::OwnerToken _previewAlive;
    items::SketchItemType _previewType = items::SketchItemType::None;
    math::types::Vector3 _previewOffset;
    interaction::SelectionSubscription _selectionChanges;
    std::vector<std::shared_ptr<SketchView>> _views;
    std::shared_ptr<SketchView> _current;
    std::int32_t _newCounter = 1;
    std::shared_ptr<SketchHistories> _histories;
    std::vector<interaction::HotkeyController::HotkeyHandle> _hotkeys;
    bool _subscribed = false;
    bool _listensToSketchMode = false;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
};

// Makes the sketch workspace once the view's services are there. `camera` outlives the view; `rendering`
// gives the mesh cache and materials of the open package's sketch items; the items are selected in
// `selection`, the 3D view's.
// `fitting` (may be null) fits the camera to the items a search picks in a sketch; `modelMeshes` gives the
// meshes of model objects made into sketch items, `modelObjText` their OBJ text.
void InstallSketchViews(engine::EngineView& view, interaction::IMainCameraInterface* camera,
                        std::function<items::SketchRenderServices()> rendering,
                        interaction::Selection& selection,
                        interaction::CameraFittingController* fitting = nullptr,
                        SketchViewsController::ModelMeshSource modelMeshes = {},
                        SketchViewsController::ModelObjTextSource modelObjText = {});

}  // namespace qzr::sketches
