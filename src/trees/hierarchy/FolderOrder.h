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

// Orders the `count` elements of a folder (its element range `items`, read under `itemsMutex`, with one
// name per element) by the folders they go to; `ordered` gets their records in that order, and
// `folderOfElement` is the room the work needs, one number per element. Names are compared ordinally
// ignoring case, so names of one spelling but another case share a folder, named by the spelling met
// first; without a value, or with "NULL" in any case, the folder is "NULL". With a sort companion a
// folder ranks by the least sort index among its elements, and names without any sort index rank after
// every ranked one, among themselves by name; within a folder elements with a sort index come first, by
// it. The work is linear in the elements plus the sort of the distinct names. A folder of many elements
// is worked on in slices of at least `minimumPerSlice` on a few threads, with the order one pass gives.
// The names and the sort set are only read, and nothing of the tree but the items is touched, since its
// main thread may grow it meanwhile.
FolderOrder OrderByFolder(std::size_t count, std::vector<std::int32_t>& folderOfElement,
                          std::vector<std::int32_t>& ordered, const AttributeNodeIdentifier* items,
                          std::shared_mutex& itemsMutex, const std::vector<std::string_view>& names,
                          const attributes::CachedAttributeSortIndexSet* sortSet,
                          std::size_t minimumPerSlice);

}  // namespace qzr::trees
