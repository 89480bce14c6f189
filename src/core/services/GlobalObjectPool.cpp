#include "core/services/GlobalObjectPool.h"

#include <mutex>

namespace qzr::core {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> pools;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

bool GlobalObjectPool::Add(std::type_index type, std::shared_ptr<void> pool) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.pools.emplace(type, std::move(pool)).second;
}

std::shared_ptr<void> GlobalObjectPool::Find(std::type_index type) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.pools.find(type);
    return found == registry.pools.end() ? nullptr : found->second;
}

void GlobalObjectPool::Clear() {
    std::unordered_map<std::type_index, std::shared_ptr<void>> pools;
    auto& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        pools.swap(registry.pools);
    }
}

}  // namespace qzr::core
