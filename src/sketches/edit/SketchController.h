#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchItemType.h"

namespace qzr::shared::workbook {
class Excel;
}

namespace qzr::sketches::edit {

using SketchEditMode = items::SketchEditMode;
// The kind of item the cursor creates; None is no create mode.
using CreateType = items::SketchItemType;
inline constexpr CreateType kNoCreateType = CreateType::None;

// What the sketch controller drives around it: the open view's selection, the cursor, the message bus.
class ISketchControllerPorts {
public:
    virtual ~ISketchControllerPorts() = default;
    virtual void ClearSelection() = 0;
    // The cursor's ray into the scene; off while clicks go to the model's selection.
    virtual void SetCursorRaycasterEnabled(bool enabled) = 0;
    virtual void SetCursorEnabled(bool enabled) = 0;
    virtual void SetBackgroundCanvasVisible(bool visible) = 0;
    virtual void SetViewsVisible(bool visible) = 0;
    // The open view's selection handler builds the handles again for the mode.
    virtual void HandleSketchSelection() = 0;
    virtual void RequestResponsiveUpdate() = 0;
    virtual void SendCreateTypeChanged(CreateType type) = 0;
    virtual void SendEditModeChanged(SketchEditMode mode) = 0;
    // What the open view's selection allows; false without an open view.
    virtual bool MoveAllowed() const = 0;
    virtual bool ScaleAllowed() const = 0;
    virtual bool RotateAllowed() const = 0;
    // The program's selection as the items of the open view see it.
    virtual bool IsSelected(const items::SketchItem& item) const = 0;
    virtual void SelectExclusively(items::SketchItem& item) = 0;
    // The item now selected (null: none), for the property panel and the sketch tree.
    virtual void ItemSelectionChanged(items::SketchItem* item) = 0;
    virtual void DestroyHandles() = 0;
};

// The keys of the sketch workspace; each acts only while a sketch tab is the active tab.
enum class SketchHotkeyAction {
    Move,
    Scale,
    Rotate,
    Delete,
    Undo,
    Redo,
    Copy,
    Paste,
};

struct SketchHotkey {
    char Key = 0;  // 'M', 'S', 'R', 'Z', 'Y', 'C', 'V', or '\x7f' for Delete
    bool Ctrl = false;
    SketchHotkeyAction Action = SketchHotkeyAction::Move;
};

inline constexpr char kDeleteKey = '\x7f';

// The eight keys in the order they are registered.
const std::vector<SketchHotkey>& SketchHotkeys();
// The action of a key pressed with or without Ctrl, none for another key.
std::optional<SketchHotkeyAction> FindSketchHotkey(char key, bool ctrl);

// The edit mode, the create mode and sketch mode of the sketch workspace; the host of every view's items.
class SketchController final : public items::ISketchItemHost {
public:
    // Makes the workbook engine and installs it as the engine's global instance.
    explicit SketchController(ISketchControllerPorts& ports);
    ~SketchController() override;
    SketchController(const SketchController&) = delete;
    SketchController& operator=(const SketchController&) = delete;

    // The workbook engine through which the sketches' symbol and configuration workbooks are opened; the
    // global instance while the controller lives.
    const std::shared_ptr<shared::workbook::Excel> ExcelObject;

    bool IsSketchModeActive() const { return _sketchModeActive; }
    SketchEditMode EditMode() const override { return _editMode; }
    CreateType CursorType() const { return _cursorType; }
    // Counts the items created while the controller lives; the factories append it to names.
    std::int32_t CreateCounter = 1;

    void OnSketchMode(bool on);
    // Sets the mode without the checks of the user's choice: a message, handles rebuilt, a quick redraw.
    void SetEditMode(SketchEditMode mode);
    void ActivateCreateMode(CreateType type);
    void DeactivateCreateMode();
    void ActivateEditMode(SketchEditMode mode);
    // The user's choice: Move, Scale and Rotate only when the selection allows them. True when applied.
    bool OnUserChangedEditMode(SketchEditMode mode);

    // ISketchItemHost
    bool IsSelected(const items::SketchItem& item) const override { return _ports.IsSelected(item); }
    void ClearSelection() override { _ports.ClearSelection(); }
    void SelectExclusively(items::SketchItem& item) override { _ports.SelectExclusively(item); }
    void ItemSelectionChanged(items::SketchItem* item) override { _ports.ItemSelectionChanged(item); }
    void DestroyHandles() override { _ports.DestroyHandles(); }
    void RequestResponsiveUpdate() override { _ports.RequestResponsiveUpdate(); }

private:
    ISketchControllerPorts& _ports;
    bool _sketchModeActive = false;
    SketchEditMode _editMode = SketchEditMode::None;
    CreateType _cursorType = kNoCreateType;
};

}  // namespace qzr::sketches::edit
