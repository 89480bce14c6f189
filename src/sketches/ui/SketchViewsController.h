#pragma once

// The 3D sketches of the main window: each sketch is a tab of its own with its own view and undo history.
// Opening sketch mode from the menu adds a tab "Sketch (n)"; while a sketch tab is in front sketch mode is
// on, the sketch keys act (M, S and R choose the edit mode, Delete, Ctrl+Z and Ctrl+Y) and the menu's
// sketch undo and redo buttons stand for that sketch's history.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "engine/scene/Component.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/selection/Selection.h"
#include "shell/TabInfo.h"
#include "sketches/edit/SketchController.h"
#include "sketches/edit/SketchSelectionHandler.h"
#include "sketches/edit/SketchViewEnvironment.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/undo/SketchUnRedoManager.h"

namespace qzr::engine {
class EngineView;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::interaction {
class IMainCameraInterface;
class RaycastManager;
}  // namespace qzr::interaction
namespace qzr::sketches::items {
class SketchItemsController;
}
namespace qzr::sketches::modifiers {
class SketchHandleDrawer;
}
namespace qzr::sketches::edit {
class SketchCursorController;
}

namespace qzr::shell {
struct TabChangedEventArgs;
struct TabClosedEventArgs;
}  // namespace qzr::shell

namespace qzr::sketches {

// The saved form of one entry of a sketch's history.
using SketchState = core::OrderedJson;

class SketchViewsController;

// One open sketch: its tab, its scene object with the registry of its items, its selection handler and
// handles, and its undo history of at most 50 change sets.
class SketchView : public undo::ISketchRestorer<SketchState>, public edit::ISelectionHandlerPorts {
public:
    static constexpr int kMaxHistoryLength = 50;

    // Without a workspace (`owner` null) the view has a tab and a history only.
    SketchView(core::Guid identifier, std::string displayName, SketchViewsController* owner = nullptr);
    ~SketchView() override;
    SketchView(const SketchView&) = delete;
    SketchView& operator=(const SketchView&) = delete;

    core::Guid Identifier;
    std::string DisplayName;
    shell::TabInfo GetTabInfo() const;

    undo::SnapshotManager<SketchState> ViewSnapshotManager{kMaxHistoryLength};
    undo::SketchUnRedoManager<SketchState> UnReDoManager{ViewSnapshotManager, *this};
    // Builds the sketch's items from stored states; none while the program builds no item kinds.
    undo::ISketchRestorer<SketchState>* Items = nullptr;

    // Clears the selection, takes the step and says why when it could not be restored.
    void OnUndoButtonClick() { UnRedo(true); }
    void OnRedoButtonClick() { UnRedo(false); }
    // Without a selected sketch item, says that one must be selected first.
    void DeleteCurrentSelection();

    // The view's scene object, under which its items live; null without a workspace.
    engine::SceneObject* SceneObject() const { return _object; }
    items::SketchItemsController* ItemsController() const { return _items; }
    edit::SketchSelectionHandler SelectionHandler{*this};
    modifiers::SketchHandleDrawer* HandleDrawer() const { return _drawer.get(); }
    edit::SketchViewEnvironment* Environment() const { return _environment.get(); }
    bool MoveAllowed() const { return SelectionHandler.SelectionCanMove(); }
    bool ScaleAllowed() const { return SelectionHandler.SelectionCanScale(); }
    bool RotateAllowed() const { return SelectionHandler.SelectionCanRotate(); }
    // The tab came to the front or went behind another.
    void Activate();
    void Deactivate();
    // The cursor's mark is hidden and the sketch items leave the selection; model objects stay selected.
    void CleanView();
    // Records one undo step for a change of the item (nothing while the view cannot save item states).
    void RecordChange(items::SketchItem& item);
    // The state of an item as the history keeps it; unset while the program saves no item states.
    std::function<std::optional<SketchState>(items::SketchItem&)> ItemState;

    // edit::ISelectionHandlerPorts
    std::vector<items::SketchItem*> SelectedSketchItems() const override;
    void SetSelected(items::SketchItem& item, bool selected) override;
    items::SketchSelectionContainer* CreateSelectionContainer() override;
    void DestroyHandles() override;
    void CreateHandles(items::SketchItem& target) override;
    void ClearCurrentPositioner() override;

    std::optional<std::string> CheckRestore(
        const std::vector<Entry>& entries,
        const std::vector<undo::ElementIdentifier>& deleted) const override;
    std::vector<undo::ElementIdentifier> Restore(
        const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) override;

private:
    void UnRedo(bool undo);

    SketchViewsController* _owner;
    engine::SceneObject* _object = nullptr;
    items::SketchItemsController* _items = nullptr;
    std::unique_ptr<edit::SketchViewEnvironment> _environment;
    std::unique_ptr<modifiers::SketchHandleDrawer> _drawer;
};

class SketchHistories;

// The sketch workspace: the open sketches, the sketch controller and the 3D cursor.
class SketchViewsController final : public engine::Component, public edit::ISketchControllerPorts {
public:
    // `raycasts` and `camera` outlive the controller; `rendering` gives what items and handles are drawn
    // with (nothing drawn without it).
    SketchViewsController(interaction::RaycastManager* raycasts = nullptr,
                          interaction::IMainCameraInterface* camera = nullptr,
                          std::function<items::SketchRenderServices()> rendering = {});
    ~SketchViewsController() override;

    const std::vector<std::shared_ptr<SketchView>>& OpenViews() const { return _views; }
    // The sketch in front, or none.
    SketchView* Current() const { return _current.get(); }
    std::shared_ptr<SketchView> Get(const core::Guid& identifier) const;
    edit::SketchController& Controller() { return _controller; }
    edit::SketchCursorController* Cursor() const { return _cursor; }
    items::SketchRenderServices Rendering() const {
        return _rendering ? _rendering() : items::SketchRenderServices{};
    }

    // Opens a new sketch "Sketch (n)" in a tab of its own and brings it to the front.
    SketchView& CreateView();

    // The sketch controller's view of the open sketch.
    void ClearSelection() override;
    void SetCursorRaycasterEnabled(bool enabled) override;
    void SetCursorEnabled(bool enabled) override;
    void SetBackgroundCanvasVisible(bool) override {}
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
    void OnTabChanged(const shell::TabChangedEventArgs& e);
    void OnTabClosed(const shell::TabClosedEventArgs& e);
    void RegisterHotkeys();

    interaction::RaycastManager* _raycasts;
    interaction::IMainCameraInterface* _camera;
    std::function<items::SketchRenderServices()> _rendering;
    edit::SketchController _controller{*this};
    edit::SketchCursorController* _cursor = nullptr;
    interaction::SelectionSubscription _selectionChanges;
    std::vector<std::shared_ptr<SketchView>> _views;
    std::shared_ptr<SketchView> _current;
    std::int32_t _newCounter = 1;
    std::shared_ptr<SketchHistories> _histories;
    std::vector<interaction::HotkeyController::HotkeyHandle> _hotkeys;
    bool _subscribed = false;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
};

// Makes the sketch workspace once the view's services are there. `camera` outlives the view; `rendering`
// gives the mesh cache and materials of the open package's sketch items.
void InstallSketchViews(engine::EngineView& view, interaction::IMainCameraInterface* camera,
                        std::function<items::SketchRenderServices()> rendering);

}  // namespace qzr::sketches
