#pragma once

// The parts a clipping mode hides, which the load order leaves out. Each owner of a clipping mode holds
// one PartSet and registers it here. A set's parts are an unchanging snapshot, replaced whole: the load
// order, which runs on a worker at every camera move, shares the snapshot under a short lock instead of
// copying a million parts each time. The registry keeps only weak references, so an owner that goes
// takes its set with it.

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
    // The parts as they are now; never null, and never changed afterwards.
    std::shared_ptr<const Parts> Snapshot() const;
    // The element of every hidden part, each once.
    std::unordered_set<elements::ElementIdentifier> CopyElements() const;
    // Adds the set's parts to `into`, under the lock.
    void AddTo(Parts& into) const;
    bool Empty() const;

private:
    mutable std::mutex _mutex;
    std::shared_ptr<const Parts> _parts = std::make_shared<const Parts>();
};

class ClippedPartRegistry {
public:
    static void Register(const std::shared_ptr<ClippedPartSet>& set);
    // The union of every registered set that still exists; a new set the caller owns.
    static ClippedPartSet::Parts Copy();
    // The same union, shared: while at most one set holds parts, that set's snapshot without a copy.
    static std::shared_ptr<const ClippedPartSet::Parts> Shared();
};

}  // namespace qzr::model::meshes
