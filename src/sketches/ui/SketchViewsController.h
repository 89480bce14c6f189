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
#include "sketches/undo/SketchUnRedoManager.h"

namespace qzr::engine {
class EngineView;
}

namespace qzr::shell {
struct TabChangedEventArgs;
struct TabClosedEventArgs;
}  // namespace qzr::shell

namespace qzr::sketches {

// The saved form of one entry of a sketch's history.
using SketchState = core::OrderedJson;

// One open sketch: its tab and its undo history of at most 50 change sets.
class SketchView : public undo::ISketchRestorer<SketchState> {
public:
    static constexpr int kMaxHistoryLength = 50;

    // An undo or redo clears `selection`, the 3D view's (none: nothing to clear).
    SketchView(core::Guid identifier, std::string displayName, interaction::Selection* selection);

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

    std::optional<std::string> CheckRestore(
        const std::vector<Entry>& entries,
        const std::vector<undo::ElementIdentifier>& deleted) const override;
    std::vector<undo::ElementIdentifier> Restore(
        const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) override;

private:
    void UnRedo(bool undo);

    interaction::SelectionHandle _selection;
};

class SketchHistories;

class SketchViewsController final : public engine::Component, public edit::ISketchControllerPorts {
public:
    // The sketches clear `selection`, the 3D view's, as they change (none: nothing to clear).
    explicit SketchViewsController(interaction::Selection* selection);
    ~SketchViewsController() override;

    const std::vector<std::shared_ptr<SketchView>>& OpenViews() const { return _views; }
    // The sketch in front, or none.
    SketchView* Current() const { return _current.get(); }
    std::shared_ptr<SketchView> Get(const core::Guid& identifier) const;
    edit::SketchController& Controller() { return _controller; }

    // Opens a new sketch "Sketch (n)" in a tab of its own and brings it to the front.
    SketchView& CreateView();

    // The sketch controller's view of the open sketch.
    void ClearSelection() override;
    void SetCursorRaycasterEnabled(bool) override {}
    void SetCursorEnabled(bool) override {}
    void SetBackgroundCanvasVisible(bool) override {}
    void SetViewsVisible(bool) override {}
    void HandleSketchSelection() override {}
    void RequestResponsiveUpdate() override {}
    void SendCreateTypeChanged(edit::CreateType) override {}
    void SendEditModeChanged(edit::SketchEditMode) override {}
    // No item can be moved, scaled or rotated while the program builds no item kinds.
    bool MoveAllowed() const override { return false; }
    bool ScaleAllowed() const override { return false; }
    bool RotateAllowed() const override { return false; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnTabChanged(const shell::TabChangedEventArgs& e);
    void OnTabClosed(const shell::TabClosedEventArgs& e);
    void RegisterHotkeys();

    interaction::SelectionHandle _selection;
    edit::SketchController _controller{*this};
    std::vector<std::shared_ptr<SketchView>> _views;
    std::shared_ptr<SketchView> _current;
    std::int32_t _newCounter = 1;
    std::shared_ptr<SketchHistories> _histories;
    std::vector<interaction::HotkeyController::HotkeyHandle> _hotkeys;
    bool _subscribed = false;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
};

// Makes the sketch workspace once the view's services are there; it clears `selection`, the 3D view's.
void InstallSketchViews(engine::EngineView& view, interaction::Selection& selection);

}  // namespace qzr::sketches
