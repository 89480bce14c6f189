#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "attributes/tree/AttributeTreeRepository.h"

namespace qzr::trees {

using attributes::AttributeNodeIdentifier;

class AttributeTree;

// Carries changes of the elements' shown state up towards the root. Each changed element is noted; at
// the close of the tree's outermost update bracket, Update looks at the noted nodes level by level: an
// element whose check state differs from the one last told registers itself and notes its folder, a
// folder registers itself and notes its parent. The sets merge the parents many elements share, so each
// folder from a changed element up to the root is told to the views once; an element hidden and shown
// again before Update causes nothing.
class AttributeNodeRecursiveUpdater {
public:
    explicit AttributeNodeRecursiveUpdater(AttributeTree& tree) : _tree(tree) {}

    // Notes an element whose shown state changed; from any thread (the registry raises its changes on
    // the thread that made them).
    void OnElementPropertyChanged(AttributeNodeIdentifier element);
    // Main thread.
    void Update();
    void CheckNodeCheckStateForUpdate(AttributeNodeIdentifier node);
    // Whether anything was noted that Update has not looked at yet.
    bool HasWork() const;
    // Forgets what was noted (the records are gone with a rebuild).
    void Clear();

private:
    AttributeTree& _tree;
    // The elements noted since the last Update, each once (`_noted` by element id), filled from any thread.
    mutable std::mutex _mutex;
    std::vector<std::int32_t> _changedElements;
    std::vector<bool> _noted;
    std::unordered_set<AttributeNodeIdentifier> _checkStateNodesToUpdate;
    std::unordered_set<AttributeNodeIdentifier> _previousCheckStateNodesToUpdate;
};

}  // namespace qzr::trees
