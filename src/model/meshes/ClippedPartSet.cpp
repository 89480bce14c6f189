#include "model/meshes/ClippedPartSet.h"

#include <algorithm>
#include <vector>

namespace qzr::model::meshes {

void ClippedPartSet::Assign(Parts parts) {
    std::lock_guard lock(_mutex);
    _parts = std::move(parts);
}

void ClippedPartSet::Clear() {
    std::lock_guard lock(_mutex);
    _parts.clear();
}

ClippedPartSet::Parts ClippedPartSet::CopyParts() const {
    std::lock_guard lock(_mutex);
    return _parts;
}

std::unordered_set<elements::ElementIdentifier> ClippedPartSet::CopyElements() const {
    std::lock_guard lock(_mutex);
    std::unordered_set<elements::ElementIdentifier> elements;
    for (const streaming::PartIdentifier& part : _parts) {
        elements.insert(part.ElementIdentifier);
    }
    return elements;
}

void ClippedPartSet::AddTo(Parts& into) const {
    std::lock_guard lock(_mutex);
    into.insert(_parts.begin(), _parts.end());
}

bool ClippedPartSet::Empty() const {
    std::lock_guard lock(_mutex);
    return _parts.empty();
}

namespace {

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::weak_ptr<ClippedPartSet>>& Registry() {
    static std::vector<std::weak_ptr<ClippedPartSet>> sets;
    return sets;
}

}  // namespace

void ClippedPartRegistry::Register(const std::shared_ptr<ClippedPartSet>& set) {
    std::lock_guard lock(RegistryMutex());
    auto& sets = Registry();
    std::erase_if(sets, [](const std::weak_ptr<ClippedPartSet>& known) { return known.expired(); });
    sets.push_back(set);
}

ClippedPartSet::Parts ClippedPartRegistry::Copy() {
    std::vector<std::shared_ptr<ClippedPartSet>> alive;
    {
        std::lock_guard lock(RegistryMutex());
        for (const auto& known : Registry()) {
            if (auto set = known.lock()) {
                alive.push_back(std::move(set));
            }
        }
    }
    ClippedPartSet::Parts parts;
    for (const auto& set : alive) {
        set->AddTo(parts);
    }
    return parts;
}

}  // namespace qzr::model::meshes
