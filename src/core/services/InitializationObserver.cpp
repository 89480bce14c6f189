#include "core/services/InitializationObserver.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/logging/IDebugLogger.h"

namespace qzr::core {
namespace {

struct Waiting {
    std::function<void(void*)> callback;
    OwnerToken owner;
    std::type_index type;
    bool done = false;  // delivered, removed or cleared; guarded by State::mutex
};

struct State {
    std::mutex mutex;
    std::unordered_map<std::type_index, void*> announced;
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<Waiting>>> waiting;
    // Callbacks that a Notify in progress has taken but not yet called: a callback that removes another
    // one's observation, or clears the observer, must still stop it.
    std::vector<std::shared_ptr<Waiting>> delivering;
};

State& TheState() {
    static State state;
    return state;
}

bool SameOwner(const OwnerToken& a, const OwnerToken& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool HasOwner(const OwnerToken& token) {
    return !SameOwner(token, OwnerToken{});
}

}  // namespace

void InitializationObserver::ObserveErased(std::type_index type, ErasedCallback callback, OwnerToken owner) {
    State& state = TheState();
    void* instance = nullptr;
    {
        std::lock_guard lock(state.mutex);
        const auto found = state.announced.find(type);
        if (found == state.announced.end()) {
            state.waiting[type].push_back(
                std::make_shared<Waiting>(Waiting{std::move(callback), std::move(owner), type}));
            return;
        }
        instance = found->second;
    }
    if (OwnerAlive(owner)) {
        callback(instance);
    }
}

void InitializationObserver::NotifyErased(std::type_index type, void* instance) {
    if (instance == nullptr) {
        return;
    }
    State& state = TheState();
    std::vector<std::shared_ptr<Waiting>> batch;
    {
        std::lock_guard lock(state.mutex);
        if (!state.announced.emplace(type, instance).second) {
            return;  // only the first announcement of a type counts
        }
        const auto found = state.waiting.find(type);
        if (found == state.waiting.end()) {
            return;
        }
        batch = std::move(found->second);
        state.waiting.erase(found);
        state.delivering.insert(state.delivering.end(), batch.begin(), batch.end());
    }

    for (const auto& entry : batch) {
        {
            std::lock_guard lock(state.mutex);
            if (entry->done) {
                continue;
            }
            entry->done = true;
        }
        if (!OwnerAlive(entry->owner)) {
            continue;
        }
        try {
            entry->callback(instance);
        } catch (const std::exception& error) {
            Logger().LogWarning(std::string("Can't send Initialization Event:") + error.what());
        } catch (...) {
            Logger().LogWarning("Can't send Initialization Event:unknown error");
        }
    }

    std::lock_guard lock(state.mutex);
    std::erase_if(state.delivering, [&batch](const std::shared_ptr<Waiting>& entry) {
        return std::find(batch.begin(), batch.end(), entry) != batch.end();
    });
}

void InitializationObserver::RemoveObserveErased(std::type_index type, const OwnerToken& owner,
                                                 bool allTypes) {
    // Callbacks kept without an owner belong to nobody in particular; an empty token must not drop them.
    if (!HasOwner(owner)) {
        return;
    }
    State& state = TheState();
    std::vector<std::shared_ptr<Waiting>> dropped;  // callbacks are destroyed outside the lock
    std::lock_guard lock(state.mutex);
    const auto matches = [&](const std::shared_ptr<Waiting>& entry) {
        return (allTypes || entry->type == type) && SameOwner(entry->owner, owner);
    };
    for (auto it = state.waiting.begin(); it != state.waiting.end();) {
        auto& entries = it->second;
        const auto kept = std::stable_partition(entries.begin(), entries.end(),
                                                [&](const auto& entry) { return !matches(entry); });
        dropped.insert(dropped.end(), kept, entries.end());
        entries.erase(kept, entries.end());
        it = entries.empty() ? state.waiting.erase(it) : std::next(it);
    }
    for (const auto& entry : state.delivering) {
        if (matches(entry)) {
            entry->done = true;
        }
    }
}

void InitializationObserver::ForgetAnnouncementErased(std::type_index type, const void* instance) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const auto found = state.announced.find(type);
    if (found != state.announced.end() && found->second == instance) {
        state.announced.erase(found);
    }
}

void InitializationObserver::Clear(const std::unordered_set<std::type_index>& keepAnnounced) {
    State& state = TheState();
    std::vector<std::shared_ptr<Waiting>> dropped;  // callbacks are destroyed outside the lock
    std::lock_guard lock(state.mutex);
    for (auto& [type, entries] : state.waiting) {
        dropped.insert(dropped.end(), entries.begin(), entries.end());
    }
    state.waiting.clear();
    for (const auto& entry : state.delivering) {
        entry->done = true;
    }
    std::erase_if(state.announced,
                  [&keepAnnounced](const auto& item) { return !keepAnnounced.contains(item.first); });
}

}  // namespace qzr::core
