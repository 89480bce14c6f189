#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "core/services/ObjectPool.h"
#include "core/text/TypeName.h"

namespace qzr::core {

namespace detail {

template <typename T>
struct IsStandardCollection : std::false_type {};
template <typename... A>
struct IsStandardCollection<std::vector<A...>> : std::true_type {};
template <typename... A>
struct IsStandardCollection<std::deque<A...>> : std::true_type {};
template <typename... A>
struct IsStandardCollection<std::list<A...>> : std::true_type {};
template <typename... A>
struct IsStandardCollection<std::map<A...>> : std::true_type {};
template <typename... A>
struct IsStandardCollection<std::set<A...>> : std::true_type {};
template <typename... A>
struct IsStandardCollection<std::unordered_map<A...>> : std::true_type {};
template <typename... A>
struct IsStandardCollection<std::unordered_set<A...>> : std::true_type {};

}  // namespace detail

// Process-wide object pools, one per type. Standard collections (lists, maps, sets of any element
// type) get a pool on first use that hands them out empty; every other type needs RegisterObjectPool
// first. Safe from any thread.
class GlobalObjectPool {
public:
    // How many spare collections an implicitly made collection pool keeps.
    static constexpr std::size_t DefaultCollectionPoolSize = 32;

    // Fails with InvalidOperationError "Object pool for type <T> already registered" when T has a pool.
    template <typename T>
    static void RegisterObjectPool(std::size_t maximumPoolSize,
                                   typename ObjectPool<T>::ResetAction resetAction,
                                   typename ObjectPool<T>::CreateAction onetimeInitAction) {
        auto pool = std::make_shared<ObjectPool<T>>(maximumPoolSize, std::move(resetAction),
                                                    std::move(onetimeInitAction));
        if (!Add(typeid(T), std::move(pool))) {
            throw base::InvalidOperationError("Object pool for type " + TypeName<T>() + " already registered");
        }
    }

    template <typename T>
    static bool HasRegisteredPool() {
        return Find(typeid(T)) != nullptr;
    }

    // A spare object of T, or a new one. Fails with InvalidOperationError for a type without a pool
    // that is no standard collection.
    template <typename T>
    static T New() {
        return PoolOf<T>(true)->New();
    }

    // Gives an object back; false when it was dropped because the pool is full (or T has no pool).
    template <typename T>
    static bool Store(T object) {
        auto pool = PoolOf<T>(false);
        return pool != nullptr && pool->Store(std::move(object));
    }

    // Forgets every pool (tests start from nothing).
    static void Clear();

private:
    template <typename T>
    static std::shared_ptr<ObjectPool<T>> PoolOf(bool required) {
        if (auto found = Find(typeid(T))) {
            return std::static_pointer_cast<ObjectPool<T>>(found);
        }
        if constexpr (detail::IsStandardCollection<T>::value) {
            auto pool = std::make_shared<ObjectPool<T>>(
                DefaultCollectionPoolSize, [](T& collection) { collection.clear(); }, [] { return T{}; });
            // Another thread may have made the pool meanwhile: use whichever got in first.
            Add(typeid(T), pool);
            return std::static_pointer_cast<ObjectPool<T>>(Find(typeid(T)));
        } else {
            if (required) {
                throw base::InvalidOperationError("No object pool registered for type " + TypeName<T>());
            }
            return nullptr;
        }
    }

    // False when the type has a pool already.
    static bool Add(std::type_index type, std::shared_ptr<void> pool);
    static std::shared_ptr<void> Find(std::type_index type);
};

}  // namespace qzr::core
