#pragma once

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "attributes/sets/CachedAttributeSet.h"
#include "attributes/tree/AttributeTreeRepository.h"

namespace qzr::trees {

using attributes::AttributeNodeIdentifier;
using model::elements::ElementIdentifier;

// The folders a folder's elements go to, in order: their names and where each one's elements start in the
// ordered elements (one start more, the end).
struct FolderOrder {
    std::vector<std::string> Names;
    std::vector<std::size_t> Starts;
};

// The room the ordering works in, one number of each kind per element, kept for the next folder: the
// elements' records as read, the spelling of each one's name and then its folder's position, and the
// records in their folders' order.
struct FolderOrderRoom {
    std::vector<std::int32_t> Nodes;
    std::vector<std::int32_t> FolderOfElement;
    std::vector<std::int32_t> Ordered;
};

// Orders the `count` elements of a folder (the tree's `items` from `start`, read under `itemsMutex`, with
// one name per element) by the folders they go to; `room.Ordered` gets their records in that order.
// Names are compared ordinally ignoring case, so names of one spelling but another case share a folder,
// named by the spelling met first; without a value, or with "NULL" in any case, the folder is "NULL".
// With a sort companion a folder ranks by the least sort index among its elements, and names without
// any sort index rank after every ranked one, among themselves by name; within a folder elements with a
// sort index come first, by it. The work is linear in the elements plus the sort of the distinct names.
// A folder of many elements is worked on in slices of at least `minimumPerSlice` on a few threads, with
// the order one pass gives. The names and the sort set are only read, and nothing of the tree but the
// items is touched, since its main thread may grow it meanwhile.
FolderOrder OrderByFolder(const std::vector<AttributeNodeIdentifier>& items, std::size_t start,
                          std::size_t count, std::shared_mutex& itemsMutex,
                          const std::vector<std::string_view>& names,
                          const attributes::CachedAttributeSortIndexSet* sortSet, FolderOrderRoom& room,
                          std::size_t minimumPerSlice);

}  // namespace qzr::trees
