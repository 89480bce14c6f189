#include "core/services/InstanceLocator.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/TypeName.h"

namespace qzr::core {
namespace {

struct Entry {
    std::shared_ptr<void> instance;  // owning, or an alias with no owner for plain-pointer registrations
    std::uint64_t order = 0;
};

struct State {
    std::shared_mutex mutex;
    std::unordered_map<std::type_index, Entry> entries;
    std::unordered_set<std::type_index> longLived;
    std::uint64_t nextOrder = 0;
};

// Never destroyed: services still registered when the process ends are not torn down after the statics
// they use (events, pools, other registries) have already gone, in whatever order the exit runs.
State& TheState() {
    static State* state = new State;
    return *state;
}

}  // namespace

void InstanceLocator::Add(std::type_index type, std::shared_ptr<void> instance) {
    if (instance.get() == nullptr) {
        throw base::ArgumentNullError("Value cannot be null. (Parameter 'instance')");
    }
    State& state = TheState();
    std::unique_lock lock(state.mutex);
    if (state.entries.contains(type)) {
        lock.unlock();
        // The rejected instance is released as the error leaves, outside the lock.
        throw base::ArgumentError("An item with the same key has already been added. Key: " + TypeName(type));
    }
    state.entries.emplace(type, Entry{std::move(instance), ++state.nextOrder});
}

void* InstanceLocator::Find(std::type_index type) {
    State& state = TheState();
    std::shared_lock lock(state.mutex);
    const auto found = state.entries.find(type);
    return found == state.entries.end() ? nullptr : found->second.instance.get();
}

bool InstanceLocator::Remove(std::type_index type, const void* instance) {
    State& state = TheState();
    std::shared_ptr<void> removed;  // destroyed after the lock is released
    {
        std::unique_lock lock(state.mutex);
        const auto found = state.entries.find(type);
        if (found == state.entries.end()) {
            return false;
        }
        if (found->second.instance.get() != instance) {
            lock.unlock();
            Logger().LogWarning("UnregisterInstance ignored: another instance is registered under " +
                                TypeName(type));
            return false;
        }
        removed = std::move(found->second.instance);
        state.entries.erase(found);
    }
    return true;
}

void InstanceLocator::MarkLongLived(std::type_index type) {
    State& state = TheState();
    std::unique_lock lock(state.mutex);
    state.longLived.insert(type);
}

void InstanceLocator::ClearAll() {
    State& state = TheState();
    std::vector<Entry> removed;
    std::unordered_set<std::type_index> kept;
    {
        std::unique_lock lock(state.mutex);
        for (auto it = state.entries.begin(); it != state.entries.end();) {
            if (state.longLived.contains(it->first)) {
                kept.insert(it->first);
                ++it;
            } else {
                removed.push_back(std::move(it->second));
                it = state.entries.erase(it);
            }
        }
    }
    // Nobody may be handed a service that is about to go; the kept services stay announced, or a
    // component created for the next model would wait for them for ever.
    InitializationObserver::Clear(kept);

    // Services made later usually depend on earlier ones, so the newest goes first.
    std::sort(removed.begin(), removed.end(),
              [](const Entry& a, const Entry& b) { return a.order > b.order; });
    for (Entry& entry : removed) {
        entry.instance.reset();
    }
}

}  // namespace qzr::core
