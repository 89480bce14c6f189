#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ids/ElementIdentifier.h"
#include "pid/sketch/SketchUndoHistory.h"

namespace qzr::sketches::undo {

using ElementIdentifier = model::elements::ElementIdentifier;

// One stored state of one entry of a sketch: an item, a routing system, or the view's hidden model objects
// (under the empty identifier). The data is shared, never changed once stored.
template <typename Descriptor>
struct ExtendedDescriptor {
    std::optional<ElementIdentifier> ContainerId;
    std::shared_ptr<const Descriptor> Data;
    ElementIdentifier Id;
};

struct ChangeSet {
    std::int32_t Id = 0;
    std::vector<ElementIdentifier> Ids;
};

template <typename Descriptor>
struct ItemSnapShot {
    std::int32_t ChangeSetId = 0;
    // None: the entry does not exist in that state.
    std::optional<ExtendedDescriptor<Descriptor>> Data;
};

// The undo history of one sketch view: each entry's states, oldest first, with its state in force as
// position, and the change sets recorded together, of which at most MaxHistoryLength are kept. A change set
// holds only the identifiers of its entries; each state lives once, in its entry's list.
template <typename Descriptor>
class SnapshotManager {
public:
    using Entry = ExtendedDescriptor<Descriptor>;

    explicit SnapshotManager(int maxHistoryLength) : _maxHistoryLength(maxHistoryLength) {}

    int MaxHistoryLength() const { return _maxHistoryLength; }
    int CurrentChangeset() const { return _changeSets.CurrentPosition(); }
    int ChangeSetCount() const { return _changeSets.Count(); }
    bool CanUndo() const { return CurrentChangeset() >= 0; }
    bool CanRedo() const { return CurrentChangeset() < ChangeSetCount() - 1; }
    // The id of the change set in force, 0 when every change set is undone.
    std::int32_t CurrentChangeSetId() const {
        const ChangeSet* current = _changeSets.Current();
        return current == nullptr ? 0 : current->Id;
    }
    std::size_t EntryCount() const { return _snapshots.size(); }

    // Records the states of one user action: the entries in the given order, then the deletions. An action
    // that records nothing stores no change set. With initData into an empty history, the states become base
    // states only and nothing can be undone.
    void SaveSnapshotData(std::vector<Entry> data, const std::vector<ElementIdentifier>& deleted,
                          bool initData) {
        // Ids come from the counter every sketch history of the application shares: they grow with the order
        // of recording, across views, and only serve to compare ages.
        ChangeSet changeSet{pid::sketch::NextChangeSetId(), {}};
        changeSet.Ids.reserve(data.size() + deleted.size());
        for (Entry& entry : data) {
            const ElementIdentifier id = entry.Id;
            AddToList(id, std::move(entry), changeSet.Id);
            changeSet.Ids.push_back(id);
        }
        for (const ElementIdentifier& id : deleted) {
            AddToList(id, std::nullopt, changeSet.Id);
            changeSet.Ids.push_back(id);
        }
        if (changeSet.Ids.empty()) {
            return;
        }
        _changeSets.ClearAfterCurrent();
        if (initData && _changeSets.Count() == 0) {
            return;
        }
        _changeSets.AddAndMove(std::move(changeSet));
        if (_changeSets.Count() > _maxHistoryLength) {
            ClearFirstChangeset();
        }
    }

    // What one step restores: the states to build and, in itemsToDelete, the entries that do not exist in
    // the restored state. Only called while CanUndo (undo) or CanRedo (redo) holds.
    std::vector<Entry> GetSnapshotData(bool undo, std::vector<ElementIdentifier>& itemsToDelete) {
        const ChangeSet* changeSet = nullptr;
        if (undo) {
            changeSet = _changeSets.Current();
            _changeSets.Backward();
        } else {
            changeSet = _changeSets.Forward();
        }
        std::vector<Entry> result;
        for (const ElementIdentifier& id : changeSet->Ids) {
            auto& list = _snapshots.at(id);
            const ItemSnapShot<Descriptor>* snapshot = undo ? list.Backward() : list.Forward();
            if (snapshot != nullptr && snapshot->Data) {
                result.push_back(*snapshot->Data);
            } else {
                itemsToDelete.push_back(id);
            }
        }
        return result;
    }

    // Takes back a step that could not be restored: the history and the entries return to where they were
    // before GetSnapshotData(undo, ...).
    void RevertStep(bool undo) {
        const ChangeSet* changeSet = undo ? _changeSets.Forward() : _changeSets.Current();
        for (const ElementIdentifier& id : changeSet->Ids) {
            auto& list = _snapshots.at(id);
            if (undo) {
                list.Forward();
            } else {
                list.Backward();
            }
        }
        if (!undo) {
            _changeSets.Backward();
        }
    }

    // The state in force of an entry; none when it has none or does not exist in it.
    const Entry* CurrentState(const ElementIdentifier& id) const {
        auto found = _snapshots.find(id);
        if (found == _snapshots.end() || found->second.Current() == nullptr ||
            !found->second.Current()->Data) {
            return nullptr;
        }
        return &*found->second.Current()->Data;
    }

private:
    void AddToList(const ElementIdentifier& id, std::optional<Entry> data, std::int32_t changeSetId) {
        auto& list = _snapshots[id];
        list.ClearAfterCurrent();
        list.AddAndMove(ItemSnapShot<Descriptor>{changeSetId, std::move(data)});
    }

    // Drops the oldest change set; the states it recorded become the base states of their entries.
    void ClearFirstChangeset() {
        const ChangeSet oldest = *_changeSets.First();
        for (const ElementIdentifier& id : oldest.Ids) {
            auto& list = _snapshots.at(id);
            if (list.First() != nullptr && list.First()->ChangeSetId < oldest.Id) {
                list.RemoveFirst(1);
            }
        }
        _changeSets.RemoveFirst(1);
    }

    int _maxHistoryLength;
    std::unordered_map<ElementIdentifier, pid::sketch::ListWithPosition<ItemSnapShot<Descriptor>>> _snapshots;
    pid::sketch::ListWithPosition<ChangeSet> _changeSets;
};

}  // namespace qzr::sketches::undo
