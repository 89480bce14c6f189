#include "trees/hierarchy/FolderOrder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>
#include <unordered_map>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/collections/Slices.h"
#include "shared/collections/StringComparer.h"

namespace qzr::trees {

namespace {

constexpr std::string_view NullText = "NULL";

// The model element of an element record: the record's number is the element's id.
ElementIdentifier ElementOfRecord(std::int32_t record) {
    return ElementIdentifier(record, model::elements::ElementSource::ThreeD);
}

std::string_view NameAt(const std::vector<std::string_view>& names, std::size_t position) {
    if (position >= names.size() || names[position].empty()) {
        return NullText;
    }
    return names[position];
}

// The spellings one slice of a folder met, in the order it met them first, and the least sort index of
// each; once joined, the folder (by position in the folders' order) each spelling goes to, and the slice's
// count of elements per folder, which then becomes where its next element of each folder goes.
struct SliceSpellings {
    std::unordered_map<std::string_view, std::int32_t> SpellingOf;
    std::vector<std::string_view> Spellings;
    std::vector<std::int64_t> Rank;
    std::vector<std::int32_t> FolderOfSpelling;
    std::vector<std::size_t> Next;
};

// Finds the spelling of each element of one slice, by its exact bytes (cheap to hash), and the least sort
// index of each spelling.
void ReadSpellings(FolderOrderRoom& room, std::size_t from, std::size_t to,
                   const AttributeNodeIdentifier* items, const std::vector<std::string_view>& names,
                   const attributes::CachedAttributeSortIndexSet* sortSet, SliceSpellings& slice) {
    // The names of one value mostly view it at one place: a value met lately is known again by where it
    // lies, without hashing its text.
    struct Seen {
        const char* Data = nullptr;
        std::size_t Size = 0;
        std::int32_t Spelling = -1;
    };
    std::array<Seen, 64> seen{};
    for (std::size_t i = from; i < to; ++i) {
        const std::string_view name = NameAt(names, i);
        auto& known = seen[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % seen.size()];
        std::int32_t spelling = known.Spelling;
        if (spelling < 0 || name.data() != known.Data || name.size() != known.Size) {
            const auto [found, added] =
                slice.SpellingOf.try_emplace(name, static_cast<std::int32_t>(slice.Spellings.size()));
            if (added) {
                slice.Spellings.push_back(name);
                slice.Rank.push_back(INT64_MAX);
            }
            spelling = found->second;
            known = {name.data(), name.size(), spelling};
        }
        room.FolderOfElement[i] = spelling;
        const std::int32_t node = items[i]._id;
        room.Nodes[i] = node;
        std::int32_t index = 0;
        if (sortSet != nullptr && sortSet->TryGetIndexValue(ElementOfRecord(node), index)) {
            auto& rank = slice.Rank[static_cast<std::size_t>(spelling)];
            rank = std::min<std::int64_t>(rank, index);
        }
    }
}

}  // namespace

FolderOrder OrderByFolder(const std::vector<AttributeNodeIdentifier>& items, std::size_t start,
                          std::size_t count, std::shared_mutex& itemsMutex,
                          const std::vector<std::string_view>& names,
                          const attributes::CachedAttributeSortIndexSet* sortSet, FolderOrderRoom& room,
                          std::size_t minimumPerSlice) {
    room.Nodes.resize(count);
    room.FolderOfElement.resize(count);
    auto& folderOfElement = room.FolderOfElement;
    const shared::Slices slices(count, minimumPerSlice);
    std::vector<SliceSpellings> spellings(slices.Count());
    {
        // The items are read under the tree's lock, which its main thread takes alone to grow them.
        const std::shared_lock lock(itemsMutex);
        if (start + count > items.size()) {
            throw base::ArgumentOutOfRangeError("start");
        }
        const AttributeNodeIdentifier* folderItems = items.data() + start;
        slices.Run([&](std::size_t slice, std::size_t from, std::size_t to) {
            ReadSpellings(room, from, to, folderItems, names, sortSet, spellings[slice]);
        });
    }
    // The spellings that differ only in case are joined, slice after slice, so that folders come in the
    // order their first elements do.
    std::unordered_map<std::string_view, std::int32_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>
        groupOf;
    std::vector<std::string_view> groupNames;
    std::vector<std::int64_t> groupRank;
    for (auto& slice : spellings) {
        slice.FolderOfSpelling.resize(slice.Spellings.size());
        for (std::size_t k = 0; k < slice.Spellings.size(); ++k) {
            const auto [found, added] =
                groupOf.try_emplace(slice.Spellings[k], static_cast<std::int32_t>(groupNames.size()));
            if (added) {
                groupNames.push_back(slice.Spellings[k]);
                groupRank.push_back(INT64_MAX);
            }
            slice.FolderOfSpelling[k] = found->second;
            auto& rank = groupRank[static_cast<std::size_t>(found->second)];
            rank = std::min(rank, slice.Rank[k]);
        }
    }
    std::vector<std::int32_t> order(groupNames.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::int32_t>(i);
    }
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const auto rankA = groupRank[static_cast<std::size_t>(a)];
        const auto rankB = groupRank[static_cast<std::size_t>(b)];
        if (rankA != rankB) {
            return rankA < rankB;
        }
        return core::Utf8::CompareIgnoreCase(groupNames[static_cast<std::size_t>(a)],
                                             groupNames[static_cast<std::size_t>(b)]) < 0;
    });
    std::vector<std::int32_t> position(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        position[static_cast<std::size_t>(order[i])] = static_cast<std::int32_t>(i);
    }
    for (auto& slice : spellings) {
        for (auto& folder : slice.FolderOfSpelling) {
            folder = position[static_cast<std::size_t>(folder)];
        }
    }
    // Counting sort by the folder's position: each slice counts its elements per folder, and puts them
    // after those of the slices before it.
    slices.Run([&](std::size_t slice, std::size_t from, std::size_t to) {
        auto& own = spellings[slice];
        own.Next.assign(order.size(), 0);
        for (std::size_t i = from; i < to; ++i) {
            auto& folder = folderOfElement[i];
            folder = own.FolderOfSpelling[static_cast<std::size_t>(folder)];
            ++own.Next[static_cast<std::size_t>(folder)];
        }
    });
    FolderOrder result;
    result.Starts.assign(order.size() + 1, 0);
    for (std::size_t folder = 0, at = 0; folder < order.size(); ++folder) {
        result.Starts[folder] = at;
        for (auto& slice : spellings) {
            const std::size_t elements = slice.Next[folder];
            slice.Next[folder] = at;
            at += elements;
        }
    }
    result.Starts[order.size()] = count;
    auto& ordered = room.Ordered;
    ordered.resize(count);
    slices.Run([&](std::size_t slice, std::size_t from, std::size_t to) {
        auto& next = spellings[slice].Next;
        for (std::size_t i = from; i < to; ++i) {
            ordered[next[static_cast<std::size_t>(folderOfElement[i])]++] = room.Nodes[i];
        }
    });
    if (sortSet != nullptr) {
        // Elements without a sort index rank last.
        const auto keyOf = [sortSet](std::int32_t node) {
            std::int32_t index = 0;
            return sortSet->TryGetIndexValue(ElementOfRecord(node), index) ? std::int64_t{index} : INT64_MAX;
        };
        // The folders are sorted each on its own, a few at a time when there are many elements.
        const shared::Slices folders(order.size(), slices.Count() > 1 ? 1 : order.size() + 1);
        folders.Run([&](std::size_t, std::size_t from, std::size_t to) {
            for (std::size_t folder = from; folder < to; ++folder) {
                std::sort(ordered.begin() + static_cast<std::ptrdiff_t>(result.Starts[folder]),
                          ordered.begin() + static_cast<std::ptrdiff_t>(result.Starts[folder + 1]),
                          [&](std::int32_t a, std::int32_t b) { return keyOf(a) < keyOf(b); });
            }
        });
    }
    result.Names.reserve(order.size());
    for (const auto group : order) {
        const std::string_view name = groupNames[static_cast<std::size_t>(group)];
        result.Names.emplace_back(core::Utf8::EqualsIgnoreCase(name, NullText) ? NullText : name);
    }
    return result;
}

}  // namespace qzr::trees
