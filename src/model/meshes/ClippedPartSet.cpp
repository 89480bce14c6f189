/*
 * Holds the parts hidden by each clipping mode and merges them for the load order. Writers swap in
 * a whole new snapshot, and readers take a shared pointer to the current one, so the set's lock
 * covers a pointer and not the walk over the parts. The registry collects the living sets under
 * its own lock and asks them for their snapshots after releasing it, so the two kinds of lock are
 * not held together.
 */
#include "model/meshes/ClippedPartSet.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qzr::model::meshes {

void ClippedPartSet::Assign(Parts parts) {
    auto snapshot = std::make_shared<const Parts>(std::move(parts));
    // Declared ahead of the guard because locals are destroyed in reverse order. A reader that
    // still shares the old snapshot keeps it alive beyond this call.
    std::shared_ptr<const Parts> before;
    std::lock_guard lock(_mutex);
    // The old snapshot is freed after the lock is given back.
    before = std::exchange(_parts, std::move(snapshot));
}

// Puts an empty set in place, not a null pointer, which lets the readers dereference the snapshot
// unchecked.
void ClippedPartSet::Clear() {
    Assign({});
}

ClippedPartSet::Parts ClippedPartSet::CopyParts() const {
    return *Snapshot();
}

std::shared_ptr<const ClippedPartSet::Parts> ClippedPartSet::Snapshot() const {
    std::lock_guard lock(_mutex);
    return _parts;
}

std::unordered_set<elements::ElementIdentifier> ClippedPartSet::CopyElements() const {
    const auto parts = Snapshot();
    std::unordered_set<elements::ElementIdentifier> elements;
    for (const streaming::PartIdentifier& part : *parts) {
        elements.insert(part.ElementIdentifier);
    }
    return elements;
}

void ClippedPartSet::AddTo(Parts& into) const {
    const auto parts = Snapshot();
    into.insert(parts->begin(), parts->end());
}

bool ClippedPartSet::Empty() const {
    return Snapshot()->empty();
}

namespace {

// A static inside a function is made at first use, so a set can be registered even while other
// statics are being initialised.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The caller must hold RegistryMutex for as long as it uses the list.
std::vector<std::weak_ptr<ClippedPartSet>>& Registry() {
    static std::vector<std::weak_ptr<ClippedPartSet>> sets;
    return sets;
}

}  // namespace

void ClippedPartRegistry::Register(const std::shared_ptr<ClippedPartSet>& set) {
    std::lock_guard lock(RegistryMutex());
    auto& sets = Registry();
    // Dead entries are dropped here and skipped elsewhere, so the list shrinks only when a new set
    // registers.
    std::erase_if(sets, [](const std::weak_ptr<ClippedPartSet>& known) { return known.expired(); });
    sets.push_back(set);
}

namespace {

std::vector<std::shared_ptr<ClippedPartSet>> AliveSets() {
    std::vector<std::shared_ptr<ClippedPartSet>> alive;
    std::lock_guard lock(RegistryMutex());
    for (const auto& known : Registry()) {
        // lock() gives a strong pointer or null in one step, so an owner that goes now cannot
        // destroy the set while it is being read.
        if (auto set = known.lock()) {
            alive.push_back(std::move(set));
        }
    }
    return alive;
}

}  // namespace

ClippedPartSet::Parts ClippedPartRegistry::Copy() {
    return *Shared();
}

std::shared_ptr<const ClippedPartSet::Parts> ClippedPartRegistry::Shared() {
    std::vector<std::shared_ptr<const ClippedPartSet::Parts>> holding;
    for (const auto& set : AliveSets()) {
        if (auto parts = set->Snapshot(); !parts->empty()) {
            holding.push_back(std::move(parts));
        }
    }
    if (holding.empty()) {
        return std::make_shared<const ClippedPartSet::Parts>();
    }
    // Three sets holding 0, 5 and 0 parts end here with the second one's own snapshot; with 0, 5
    // and 3 a new union is built below.
    if (holding.size() == 1) {
        return holding.front();
    }
    auto parts = std::make_shared<ClippedPartSet::Parts>();
    for (const auto& each : holding) {
        parts->insert(each->begin(), each->end());
    }
    return parts;
}

}  // namespace qzr::model::meshes
