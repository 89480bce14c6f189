#pragma once

// Undo and redo of the sketch on one open sheet: records the items' saved forms after each edit and puts
// the sheet back into the state of a step. What a step does to the sheet is the editing controller's
// (`Apply`), asked at that moment, so that it always reaches the sheet in front.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pid/sketch/SketchUndoHistory.h"

namespace qzr::pid::sketch {

template <typename Data>
class SketchUnRedoManager {
public:
    using History = SnapshotManager<Data>;
    using Descriptor = typename History::Descriptor;
    using Step = typename History::Step;
    using Apply = std::function<void(const Step&)>;

    static constexpr int DefaultHistoryLength = 50;

    explicit SketchUnRedoManager(Apply apply, int maxHistory = DefaultHistoryLength)
        : _history(maxHistory), _apply(std::move(apply)) {}

    const History& Snapshots() const { return _history; }
    bool CanUndo() const { return _history.CanUndo(); }
    bool CanRedo() const { return _history.CanRedo(); }

    // Called after every change of what the buttons show (the menu's buttons listen here).
    std::function<void()> Changed;

    // The recorded state of one item: its element identifier and its saved form, in no container.
    template <typename Item>
    static Descriptor SerializeItem(const Item& item) {
        return Descriptor{item.ElementId, item.Serialize(), std::nullopt};
    }

    // One step: the items' states after an edit and the identifiers of the items it deleted.
    void AddModify(const std::vector<Descriptor>& items, const std::vector<ElementIdentifier>& deletedItems) {
        _history.SaveSnapshotData(items, deletedItems);
        ValidateButtons();
    }
    // One step of the items' states alone, as they are when a drawing or a drag of several items ends;
    // the states are taken as given, in order.
    void AddInitialModify(const std::vector<Descriptor>& items) {
        _history.SaveSnapshotData(items, {});
        ValidateButtons();
    }
    void Undo() { Move(true); }
    void Redo() { Move(false); }
    // Forgets every step; the items' latest states stay their starting states.
    void ClearAllChangeset() {
        _history.ClearAllChangeset();
        ValidateButtons();
    }
    void ValidateButtons() const {
        if (Changed) {
            Changed();
        }
    }

private:
    void Move(bool undo) {
        if (undo ? !CanUndo() : !CanRedo()) {
            return;
        }
        const auto step = _history.GetSnapshotData(undo);
        if (_apply) {
            _apply(step);
        }
        ValidateButtons();
    }

    History _history;
    Apply _apply;
};

}  // namespace qzr::pid::sketch
