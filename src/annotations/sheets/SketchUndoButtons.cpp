/*
 * Gives the undo and redo buttons one adapter for the sketch history of each sheet they ask about.
 * The buttons call Current or OfTab, both of which end in Of, where the adapter is found or made
 * and hooked to the history's change notice. The adapter answers CanUndo and CanRedo from the
 * history but takes the step through the sheet's controller.
 */
#include "annotations/sheets/SketchUndoButtons.h"

#include "pid/sketch/SketchEditing.h"
#include "shell/CommandTable.h"

namespace qzr::annotations {

using pid::sketch::SketchController;

namespace {

// Holds the history weakly, so an adapter does not keep a closed sheet's history alive; once it is
// gone, both questions answer no.
class SheetHistory final : public shell::UndoRedoManager {
public:
    explicit SheetHistory(std::weak_ptr<SketchController::UndoManager> history)
        : _history(std::move(history)) {}

    bool CanUndo() const override {
        const auto history = _history.lock();
        return history && history->CanUndo();
    }
    bool CanRedo() const override {
        const auto history = _history.lock();
        return history && history->CanRedo();
    }
    // The step is taken on the sheet in front, as its controller does it.
    void Undo() override { Step(true); }
    void Redo() override { Step(false); }

private:
    void Step(bool undo) {
        // Buttons can still be bound to the history of a sheet that is no longer in front. The
        // comparison keeps them from undoing a step on another sheet.
        if (SketchController* controller = SketchController::Current();
            controller != nullptr && controller->UnReDoManager() == _history.lock()) {
            controller->UnRedo(undo);
        }
    }

    std::weak_ptr<SketchController::UndoManager> _history;
};

}  // namespace

std::shared_ptr<shell::UndoRedoManager> PidSketchUndoRedoHistories::Of(SketchController* controller) {
    // Must come before the lookup: the keys are plain addresses, and a new history may be placed
    // where a dead one was and would then find the dead one's adapter.
    std::erase_if(_adapters, [](const auto& entry) { return entry.second.first.expired(); });
    if (controller == nullptr) {
        return nullptr;
    }
    const auto& history = controller->UnReDoManager();
    auto found = _adapters.find(history.get());
    if (found == _adapters.end()) {
        auto adapter = std::make_shared<SheetHistory>(history);
        // The history gets only a weak reference to the adapter; the map entry is what keeps the
        // adapter alive between calls, so repeated requests return the same object.
        history->Changed = [weak = std::weak_ptr<shell::UndoRedoManager>(adapter)] {
            if (auto buttons = weak.lock()) {
                buttons->ValidateButtons();
            }
        };
        found = _adapters.emplace(history.get(), std::make_pair(std::weak_ptr<void>(history), adapter)).first;
    }
    return found->second.second;
}

std::shared_ptr<shell::UndoRedoManager> PidSketchUndoRedoHistories::Current() {
    return Of(SketchController::Current());
}

std::shared_ptr<shell::UndoRedoManager> PidSketchUndoRedoHistories::OfTab(const shell::TabInfo&) {
    return Current();
}

std::shared_ptr<PidSketchUndoRedoHistories> PidSketchUndoRedoHistories::Install(
    shell::CommandTable& commands) {
    auto histories = std::make_shared<PidSketchUndoRedoHistories>();
    histories->_commands = &commands;
    // Undo and redo are separate commands, so a sheet change is announced once for each.
    histories->_sheetChanged = core::ScopedSubscription<const pid::PidTab&, const pid::PidTab&>(
        pid::SorviPidTabController::OnPidChanged(), [&commands](const pid::PidTab&, const pid::PidTab&) {
            commands.OnCommandsChanged().Invoke(interaction::UIID::SketchItemUndo);
            commands.OnCommandsChanged().Invoke(interaction::UIID::SketchItemRedo);
        });
    shell::RegisterUndoRedoHistories<shell::IPidSketchUndoRedoHistories>(
        histories, interaction::UIID::SketchItemUndo, interaction::UIID::SketchItemRedo, commands);
    return histories;
}

// Needs an object made by Install, since only Install sets _commands, which is dereferenced here.
void PidSketchUndoRedoHistories::Uninstall(const PidSketchUndoRedoHistories* histories) {
    shell::UnregisterUndoRedoHistories<shell::IPidSketchUndoRedoHistories>(
        histories, interaction::UIID::SketchItemUndo, interaction::UIID::SketchItemRedo,
        *histories->_commands);
}

}  // namespace qzr::annotations
