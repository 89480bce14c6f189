#pragma once

// The parts a clipping mode hides, which the load order leaves out. Each owner of a clipping mode holds
// one PartSet and registers it here; the load order, which may run on a worker, copies the union of all
// registered sets, each under its own lock. The registry keeps only weak references, so an owner that
// goes takes its set with it.

#include <memory>
#include <mutex>
#include <unordered_set>

#include "model/ids/ElementIdentifier.h"
#include "model/ids/PartIdentifier.h"

namespace qzr::model::meshes {

class ClippedPartSet {
public:
    using Parts = std::unordered_set<streaming::PartIdentifier>;

    // Replaces the parts, under the lock.
    void Assign(Parts parts);
    void Clear();
    // Copies under the lock.
    Parts CopyParts() const;
    // The element of every hidden part, each once.
    std::unordered_set<elements::ElementIdentifier> CopyElements() const;
    // Adds the set's parts to `into`, under the lock.
    void AddTo(Parts& into) const;
    bool Empty() const;

private:
    mutable std::mutex _mutex;
    Parts _parts;
};

class ClippedPartRegistry {
public:
    static void Register(const std::shared_ptr<ClippedPartSet>& set);
    // The union of every registered set that still exists; a new set the caller owns.
    static ClippedPartSet::Parts Copy();
};

}  // namespace qzr::model::meshes
