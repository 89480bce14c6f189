#pragma once

// One open 3D sketch of the main window: its tab, its items, its selection and handles, and its own undo
// history.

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
#include "sketches/ui/SketchViewDescriptor.h"
#include "sketches/ui/ViewChanges.h"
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
namespace qzr::math {
class ShapeDefinition;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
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

class SketchViewsController;
struct SketchViewServices;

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
    // Whether the pipe converter takes the model object for a pipe (a fitting placed over it converts it).
    bool CanConvertModelPipe(const model::elements::ElementIdentifier& object);
    // The model pipe becomes a sketch pipe and is hidden, as one undo step of the whole view; the item of
    // the first new pipe, or none when it cannot be converted.
    items::SketchItem* ConvertModelPipe(const model::elements::ElementIdentifier& object);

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
    // Asks in `boxes` whether an item made of model objects refers to them or copies them; `answer` hears
    // once (without boxes at once: refer).
    static void ShouldCopy(platform::IMessageBoxService* boxes, std::function<void(MessageBoxResult)> answer);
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
    // The loaded model's objects, while there are any (none without a workspace).
    model::elements::MasterElementStorage* ModelElements() const;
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
    static core::Routine ConvertToPipes(core::ExecutionController* jobs, std::weak_ptr<SketchView> self,
                                        std::vector<model::elements::ElementIdentifier> ids);
    std::size_t ConvertWithAttributes(const std::vector<model::elements::ElementIdentifier>& ids,
                                      const attributes::LookupResult& attributes);
    // The conversion itself: the number of converted objects and the item of the first new pipe.
    std::pair<std::size_t, items::SketchItem*> ConvertObjects(
        const std::vector<model::elements::ElementIdentifier>& ids,
        const attributes::LookupResult& attributes);
    // The shapes of a model object's loaded parts, for the pipe converter; none without the model.
    std::function<std::optional<std::vector<std::shared_ptr<const math::ShapeDefinition>>>(
        const model::elements::ElementIdentifier&)>
    ModelObjectShapes() const;
    // The last model object asked of CanConvertModelPipe and the answer (asked on every hover).
    std::optional<std::pair<model::elements::ElementIdentifier, bool>> _convertible;
    std::optional<std::vector<std::uint8_t>> _preview;
    // The workspace's services; none without a workspace.
    const SketchViewServices* ViewServices() const;
    void ShowError(const std::string& text) const;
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

}  // namespace qzr::sketches
