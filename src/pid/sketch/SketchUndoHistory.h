#pragma once

// The undo history of the sketch on one open sheet: every step is the full state of each item it touched
// (or that the item was gone), never a difference. Items are keyed by their element identifier.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::pid::sketch {

using model::elements::ElementIdentifier;

// A list with a current entry: -1 before the first one.
template <typename T>
class ListWithPosition {
public:
    int CurrentPosition() const { return _position; }
    int Count() const { return static_cast<int>(_entries.size()); }
    const T* Current() const {
        return _position < 0 ? nullptr : &_entries[static_cast<std::size_t>(_position)];
    }
    const T* First() const { return _entries.empty() ? nullptr : &_entries.front(); }
    T* First() { return _entries.empty() ? nullptr : &_entries.front(); }
    const std::vector<T>& Entries() const { return _entries; }

    // Drops every entry after the current one (all of them at -1).
    void ClearAfterCurrent() { _entries.resize(static_cast<std::size_t>(_position + 1)); }
    void AddAndMove(T entry) {
        _entries.push_back(std::move(entry));
        _position = Count() - 1;
    }
    const T* Forward() {
        if (_position >= Count() - 1) {
            throw base::InvalidOperationError("ListWithPosition: forward for the last element!");
        }
        ++_position;
        return Current();
    }
    const T* Backward() {
        if (_position < 0) {
            throw base::InvalidOperationError("ListWithPosition: Backward for the first element !");
        }
        --_position;
        return Current();
    }
    void RemoveFirst(int count) {
        const int removed = std::min(count, Count());
        if (removed <= 0) {
            return;
        }
        _entries.erase(_entries.begin(), _entries.begin() + removed);
        _position -= removed;
    }

private:
    std::vector<T> _entries;
    int _position = -1;
};

// The change-set numbers of every view's history come from one counter: the first is 1, then they grow.
std::int32_t NextChangeSetId();

// The recorded state of one item; `Data` is the item's full saved form, none while the item does not exist.
template <typename Data>
struct ExtendedDescriptor {
    ElementIdentifier Id;
    Data Value{};
    std::optional<ElementIdentifier> ContainerId;
};

template <typename Data>
class SnapshotManager {
public:
    using Descriptor = ExtendedDescriptor<Data>;

    struct ItemSnapShot {
        std::int32_t ChangeSetId = 0;
        std::optional<Descriptor> Value;
    };
    struct ChangeSet {
        std::int32_t Id = 0;
        std::vector<ElementIdentifier> Items;
    };
    // What the sheet becomes after one step: the states to restore and the items that must go.
    struct Step {
        std::vector<Descriptor> Restore;
        std::vector<ElementIdentifier> Delete;
    };

    explicit SnapshotManager(int maxHistory) : _maxHistoryLength(maxHistory) {}

    int MaxHistoryLength() const { return _maxHistoryLength; }
    int CurrentChangeset() const { return _changeSets.CurrentPosition(); }
    int ChangeSetCount() const { return _changeSets.Count(); }
    bool CanUndo() const { return CurrentChangeset() >= 0; }
    bool CanRedo() const { return CurrentChangeset() < ChangeSetCount() - 1; }
    const ListWithPosition<ItemSnapShot>* History(const ElementIdentifier& id) const {
        const auto found = _snapshots.find(id);
        return found == _snapshots.end() ? nullptr : &found->second;
    }

    // Records one step: the states (in order) and the identifiers of items that are gone. Entries of the
    // empty identifier are skipped; a step with nothing in it is not recorded and keeps the redo steps.
    // Two states of one identifier can't be recorded: that fails before anything is stored.
    void SaveSnapshotData(const std::vector<Descriptor>& data,
                          const std::vector<ElementIdentifier>& deletedObjects) {
        std::unordered_set<ElementIdentifier> seen;
        for (const Descriptor& entry : data) {
            if (entry.Id != ElementIdentifier::Empty && !seen.insert(entry.Id).second) {
                throw base::ArgumentError("Two sketch items share the element identifier " +
                                          std::to_string(entry.Id.Id()));
            }
        }
        bool any = !deletedObjects.empty();
        for (const Descriptor& entry : data) {
            any = any || entry.Id != ElementIdentifier::Empty;
        }
        if (!any) {
            return;
        }
        ChangeSet changeSet{NextChangeSetId(), {}};
        for (const Descriptor& entry : data) {
            if (entry.Id == ElementIdentifier::Empty) {
                continue;
            }
            AddToList(entry.Id, entry, changeSet.Id);
            changeSet.Items.push_back(entry.Id);
        }
        for (const ElementIdentifier& id : deletedObjects) {
            AddToList(id, std::nullopt, changeSet.Id);
            changeSet.Items.push_back(id);
        }
        _changeSets.ClearAfterCurrent();
        _changeSets.AddAndMove(std::move(changeSet));
        if (ChangeSetCount() > _maxHistoryLength) {
            ClearFirstChangeset();
        }
    }

    // Moves the history one step back (undo) or forward and says what the sheet has to become.
    Step GetSnapshotData(bool undo) {
        const ChangeSet* changeSet = nullptr;
        if (undo) {
            changeSet = _changeSets.Current();
            _changeSets.Backward();
        } else {
            changeSet = _changeSets.Forward();
        }
        Step step;
        for (const ElementIdentifier& id : changeSet->Items) {
            auto& list = _snapshots[id];
            const ItemSnapShot* state = undo ? list.Backward() : list.Forward();
            if (state != nullptr && state->Value) {
                step.Restore.push_back(*state->Value);
            } else {
                step.Delete.push_back(id);
            }
        }
        return step;
    }

    // Drops the oldest step; the states it recorded become their items' starting states.
    void ClearFirstChangeset() {
        const ChangeSet* oldest = _changeSets.First();
        if (oldest == nullptr) {
            return;
        }
        for (const ElementIdentifier& id : oldest->Items) {
            auto found = _snapshots.find(id);
            if (found != _snapshots.end() && found->second.First() != nullptr &&
                found->second.First()->ChangeSetId < oldest->Id) {
                found->second.RemoveFirst(1);
            }
        }
        _changeSets.RemoveFirst(1);
    }

    void ClearAllChangeset() {
        while (ChangeSetCount() >= 1) {
            ClearFirstChangeset();
        }
    }

private:
    void AddToList(const ElementIdentifier& id, std::optional<Descriptor> item,
                   std::int32_t changeSetNumber) {
        auto& list = _snapshots[id];
        list.ClearAfterCurrent();
        list.AddAndMove(ItemSnapShot{changeSetNumber, std::move(item)});
    }

    int _maxHistoryLength;
    std::unordered_map<ElementIdentifier, ListWithPosition<ItemSnapShot>> _snapshots;
    ListWithPosition<ChangeSet> _changeSets;
};

}  // namespace qzr::pid::sketch
