/*
 * Holds the edit mode, the create type and the sketch mode flag, and tells the ports about changes
 * in a fixed order. A user's choice enters through OnUserChangedEditMode, which asks the ports for
 * permission, then passes through ActivateEditMode to SetEditMode. Edit and create mode exclude
 * each other in one direction here: activating an edit mode resets the create type. The hotkey
 * table is independent of that state.
 */
#include "sketches/edit/SketchController.h"

#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"

namespace qzr::sketches::edit {

const std::vector<SketchHotkey>& SketchHotkeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const std::vector<SketchHotkey> keys{
        {'M', false, SketchHotkeyAction::Move},   {'S', false, SketchHotkeyAction::Scale},
        {'R', false, SketchHotkeyAction::Rotate}, {kDeleteKey, false, SketchHotkeyAction::Delete},
        {'Z', true, SketchHotkeyAction::Undo},    {'Y', true, SketchHotkeyAction::Redo},
        {'C', true, SketchHotkeyAction::Copy},    {'V', true, SketchHotkeyAction::Paste},
    };
    return keys;
}

// Both the character and the Ctrl state must match exactly: 'Z' with Ctrl gives Undo, 'Z' without
// it gives nothing. Letters are stored as capitals, so a lower-case 'z' finds no entry.
std::optional<SketchHotkeyAction> FindSketchHotkey(char key, bool ctrl) {
    for (const SketchHotkey& hotkey : SketchHotkeys()) {
        if (hotkey.Key == key && hotkey.Ctrl == ctrl) {
            return hotkey.Action;
        }
    }
    return std::nullopt;
}

SketchController::SketchController(ISketchControllerPorts& ports)
    : ExcelObject(std::make_shared<shared::workbook::Excel>(std::make_shared<shared::SpreadsheetExcelProvider>())),
      _ports(ports) {
    shared::workbook::Excel::SetGlobalExcel(ExcelObject);
}

SketchController::~SketchController() {
    // Another controller may have installed its own meanwhile: only this one's leaves.
    shared::workbook::Excel::ResetGlobalExcel(ExcelObject);
}

void SketchController::OnSketchMode(bool on) {
    _sketchModeActive = on;
    _ports.SetCursorEnabled(on);
    _ports.SetViewsVisible(on);
}

void SketchController::SetEditMode(SketchEditMode mode) {
    if (mode == _editMode) {
        return;
    }
    _editMode = mode;
    _ports.SendEditModeChanged(mode);
    _ports.HandleSketchSelection();
    _ports.RequestResponsiveUpdate();
}

// The message goes out only when the type changes, but the selection is cleared and the canvas set
// on every call. Passing kNoCreateType hides the canvas.
void SketchController::ActivateCreateMode(CreateType type) {
    _ports.ClearSelection();
    if (type != _cursorType) {
        _cursorType = type;
        _ports.SendCreateTypeChanged(type);
    }
    _ports.SetBackgroundCanvasVisible(type != kNoCreateType);
}

void SketchController::DeactivateCreateMode() {
    if (_cursorType != kNoCreateType) {
        _cursorType = kNoCreateType;
        _ports.SendCreateTypeChanged(kNoCreateType);
    }
    _ports.SetBackgroundCanvasVisible(false);
}

void SketchController::ActivateEditMode(SketchEditMode mode) {
    // Must run before SetEditMode overwrites _editMode, since the old mode decides whether Select
    // is being left.
    if (_editMode == SketchEditMode::Select && mode != SketchEditMode::Select) {
        _ports.ClearSelection();
        _ports.SetCursorRaycasterEnabled(true);
    }
    SetEditMode(mode);
    _cursorType = kNoCreateType;
    _ports.SendCreateTypeChanged(kNoCreateType);
    if (mode == SketchEditMode::Select) {
        _ports.SendCreateTypeChanged(kNoCreateType);
        _ports.ClearSelection();
        _ports.SetCursorRaycasterEnabled(false);
    }
}

// A refused choice returns false before any state changes or any message is sent. None and Select
// need no permission.
bool SketchController::OnUserChangedEditMode(SketchEditMode mode) {
    const bool allowed = (mode == SketchEditMode::Rotate && _ports.RotateAllowed()) ||
                         (mode == SketchEditMode::Scale && _ports.ScaleAllowed()) ||
                         (mode == SketchEditMode::Move && _ports.MoveAllowed()) ||
                         mode == SketchEditMode::None || mode == SketchEditMode::Select;
    if (allowed) {
        ActivateEditMode(mode);
    }
    return allowed;
}

}  // namespace qzr::sketches::edit
