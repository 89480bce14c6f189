/*
 * Hands out identifiers from an atomic counter; fetch_add returns the old value, hence the + 1.
 */
#include "core/ids/CacheEntry.h"

#include <atomic>

namespace qzr::core {
namespace {

std::atomic<std::uint64_t> gLastCacheEntry{0};

}  // namespace

CacheEntry CacheEntry::Generate() {
    return CacheEntry(gLastCacheEntry.fetch_add(1, std::memory_order_relaxed) + 1);
}

}  // namespace qzr::core
