#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sketches/undo/ContainerEntries.h"
#include "sketches/undo/SnapshotManager.h"

namespace qzr::sketches::undo {

// Builds a sketch's items again from stored states; the sketch view implements it.
template <typename Descriptor>
class ISketchRestorer {
public:
    using Entry = ExtendedDescriptor<Descriptor>;
    virtual ~ISketchRestorer() = default;
    // Why these states cannot be built, or nothing when they can. Changes nothing.
    virtual std::optional<std::string> CheckRestore(const std::vector<Entry>& entries,
                                                    const std::vector<ElementIdentifier>& deleted) const = 0;
    // Deletes the items of the entries and of the deleted identifiers, then builds the entries again in
    // order, with their identifiers, each in its container. The empty identifier among the deleted ones
    // means the view hides no model objects. Returns the identifiers of the items built.
    virtual std::vector<ElementIdentifier> Restore(const std::vector<Entry>& entries,
                                                   const std::vector<ElementIdentifier>& deleted) = 0;
    // The identifier the sketch registered for an item's GUID; none when it has none.
    virtual std::optional<ElementIdentifier> ElementIdentifierOf(const core::Guid& /*objectId*/) const {
        return std::nullopt;
    }
};

// The outcome of one undo or redo.
struct UnRedoResult {
    // The items built again by the step; empty when there was nothing to do or the step failed.
    std::vector<ElementIdentifier> Recreated;
    // Why the step could not be restored; the sketch and its history are then as they were.
    std::optional<std::string> Error;
};

// Turns one user action into a stored change set of a view, and a stored change set back into items.
template <typename Descriptor>
class SketchUnRedoManager {
public:
    using Entry = ExtendedDescriptor<Descriptor>;

    SketchUnRedoManager(SnapshotManager<Descriptor>& snapshots, ISketchRestorer<Descriptor>& restorer)
        : _snapshots(snapshots), _restorer(restorer) {}

    // Records one user action: the states after it of the changed entries (the first state of an
    // identifier given twice counts) and the deleted identifiers. Each item of an unlocked container is
    // recorded as an entry of its own. Marks the view as changed even when nothing is left to record.
    void SaveChanges(std::vector<Entry> changed, const std::vector<ElementIdentifier>& deleted,
                     bool initData) {
        std::vector<Entry> distinct;
        distinct.reserve(changed.size());
        std::unordered_set<ElementIdentifier> seen;
        for (Entry& entry : changed) {
            if (seen.insert(entry.Id).second) {
                distinct.push_back(std::move(entry));
            }
        }
        if constexpr (std::is_same_v<Descriptor, descriptors::BaseDescriptor>) {
            DecomposeContainers(distinct, [this](const core::Guid& objectId) {
                return _restorer.ElementIdentifierOf(objectId);
            });
        }
        _dirty = true;
        _snapshots.SaveSnapshotData(std::move(distinct), deleted, initData);
        ValidateButtons();
    }

    bool CanUndo() const { return _snapshots.CanUndo(); }
    bool CanRedo() const { return _snapshots.CanRedo(); }
    UnRedoResult Undo() { return Step(true); }
    UnRedoResult Redo() { return Step(false); }

    bool IsDirty() const { return _dirty; }
    void ClearDirty() { _dirty = false; }

    // Told after every change of what can be undone or redone: the toolbar's buttons follow it.
    std::function<void()> ButtonsChanged;

    void ValidateButtons() const {
        if (ButtonsChanged) {
            ButtonsChanged();
        }
    }

private:
    UnRedoResult Step(bool undo) {
        UnRedoResult result;
        if (undo ? !CanUndo() : !CanRedo()) {
            return result;
        }
        std::vector<ElementIdentifier> deleted;
        std::vector<Entry> entries = _snapshots.GetSnapshotData(undo, deleted);
        // The items of a container restored in the same step are built inside it.
        if constexpr (std::is_same_v<Descriptor, descriptors::BaseDescriptor>) {
            entries = ComposeContainers(entries);
        }
        if (auto error = _restorer.CheckRestore(entries, deleted)) {
            _snapshots.RevertStep(undo);
            result.Error = std::move(error);
            ValidateButtons();
            return result;
        }
        result.Recreated = _restorer.Restore(entries, deleted);
        ValidateButtons();
        return result;
    }

    SnapshotManager<Descriptor>& _snapshots;
    ISketchRestorer<Descriptor>& _restorer;
    bool _dirty = false;
};

}  // namespace qzr::sketches::undo
