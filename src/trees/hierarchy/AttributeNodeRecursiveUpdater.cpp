/*
 * Turns single element changes into one ordered set of nodes for the views to refresh. Changes are
 * noted from any thread under the mutex; Update takes them over on the main thread and climbs from
 * elements to folders to the root, registering nodes with the tree. The two folder sets are
 * touched without the lock, so only the noted list may be used off the main thread.
 */
#include "trees/hierarchy/AttributeNodeRecursiveUpdater.h"

#include <algorithm>

#include "trees/hierarchy/AttributeTree.h"

namespace qzr::trees {

// Check states travel up: an element whose state differs from the one last told notes its folder, a
// folder its parent, one level a pass.

void AttributeNodeRecursiveUpdater::OnElementPropertyChanged(AttributeNodeIdentifier element) {
    if (element._id < 0) {
        return;
    }
    const std::scoped_lock lock(_mutex);
    const auto id = static_cast<std::size_t>(element._id);
    // The flags grow to the highest id seen: noting element 9 first gives ten flags, of which only
    // the last is then set.
    if (id >= _noted.size()) {
        _noted.resize(id + 1);
    }
    if (!_noted[id]) {
        _noted[id] = true;
        _changedElements.push_back(element._id);
    }
}

bool AttributeNodeRecursiveUpdater::HasWork() const {
    const std::scoped_lock lock(_mutex);
    return !_changedElements.empty() || !_checkStateNodesToUpdate.empty();
}

void AttributeNodeRecursiveUpdater::Clear() {
    {
        const std::scoped_lock lock(_mutex);
        _changedElements.clear();
        _noted.clear();
    }
    _checkStateNodesToUpdate.clear();
    _previousCheckStateNodesToUpdate.clear();
}

void AttributeNodeRecursiveUpdater::Update() {
    std::vector<std::int32_t> elements;
    {
        const std::scoped_lock lock(_mutex);
        elements.swap(_changedElements);
        // The flags fall under the same lock as the swap, so a change arriving later is noted
        // afresh and waits for the next Update.
        for (const std::int32_t id : elements) {
            _noted[static_cast<std::size_t>(id)] = false;
        }
    }
    if (!_tree.HasRoot() || !_tree.HasElements()) {
        // No records yet (the first rebuild reads every element's state), or the elements are gone.
        return;
    }
    // The folders' cached states may count the changed elements, so they are dropped and counted
    // again when asked for.
    if (!elements.empty()) {
        std::fill(_tree._folderCheckStates.begin(), _tree._folderCheckStates.end(), std::nullopt);
    }
    // The first pass, over the elements noted.
    for (const std::int32_t id : elements) {
        if (id < _tree.ElementCount()) {
            CheckNodeCheckStateForUpdate({id, AttributeNodeType::Element});
        }
    }
    while (!_checkStateNodesToUpdate.empty()) {
        // Checking a node inserts its parent into the set, so the pass must walk a separate one.
        // With elements 3 and 7 in folder 2 below root 0, the passes see folder 2 once, then 0,
        // then end, as the root has no parent.
        std::swap(_checkStateNodesToUpdate, _previousCheckStateNodesToUpdate);
        for (const auto& node : _previousCheckStateNodesToUpdate) {
            CheckNodeCheckStateForUpdate(node);
        }
        _previousCheckStateNodesToUpdate.clear();
    }
}

void AttributeNodeRecursiveUpdater::CheckNodeCheckStateForUpdate(AttributeNodeIdentifier node) {
    switch (node.NodeType) {
        case AttributeNodeType::Element: {
            auto& element = _tree.Element(node);
            const CheckState state = _tree.GetCheckState(node);
            if (state == element.LastCheckState()) {
                return;
            }
            element.SetLastCheckState(state);
            // The folder is noted even if its own state turns out the same.
            _checkStateNodesToUpdate.insert(element.Parent());
            _tree.RegisterNodeForSynchronization(node);
            return;
        }
        case AttributeNodeType::Folder: {
            if (const auto parent = _tree.Folder(node).Parent) {
                _checkStateNodesToUpdate.insert(*parent);
            }
            _tree.RegisterNodeForSynchronization(node);
            return;
        }
    }
    _tree.RegisterNodeForSynchronization(node);
}

}  // namespace qzr::trees
