// The model hierarchy's folders grouped on demand: a folder's elements ordered by the folders of the next
// level (a large folder on a few threads) and the folders made from that order.

#include <algorithm>

#include "core/jobs/AsyncJob.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "shared/collections/Slices.h"
#include "trees/hierarchy/AttributeNode.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/hierarchy/FolderOrder.h"

namespace qzr::trees {

namespace {

// Folders of at most this many elements are ordered on the main thread, within about a millisecond.
constexpr std::int32_t InlineFolderSize = 16 * 1024;
// A large folder is grouped in slices of at least this many elements, one per thread.
constexpr std::size_t SliceSize = 64 * 1024;

}  // namespace

void AttributeTree::MakeFolders(AttributeNodeIdentifier folder, std::int32_t start,
                                const std::vector<std::int32_t>& ordered,
                                const std::vector<std::string>& folderNames,
                                const std::vector<std::size_t>& folderStarts, std::int32_t attributeIndex,
                                std::int32_t subAttributeIndex) {
    // Outside the routine, whose locals would live in its frame in memory.
    const std::int32_t level = Folder(folder).Level + 1;
    // The folders first, then their elements: those of one folder are neighbours, from its start on.
    std::vector<AttributeNodeIdentifier> made(folderNames.size());
    for (std::size_t group = 0; group < folderNames.size(); ++group) {
        auto& target = CreateNewFolder(level, folder, folderNames[group], attributeIndex, subAttributeIndex);
        const auto first = static_cast<std::int32_t>(folderStarts[group]);
        const auto count = static_cast<std::int32_t>(folderStarts[group + 1] - folderStarts[group]);
        target.ChildItemsStartIndex = start + first;
        target.ChildItemsCount = count;
        made[group] = target.Identifier;
        _subtreeRanges[static_cast<std::size_t>(target.Identifier._id)] = {start + first, count};
    }
    const auto elementLevel = static_cast<std::int16_t>(level + 1);
    auto* items = _childItems.data() + start;
    // The elements are this folder's own, read from its item range above; each slice writes records of
    // its own.
    shared::Slices(ordered.size(), SliceSize).Run([&](std::size_t, std::size_t from, std::size_t to) {
        std::size_t group = static_cast<std::size_t>(
            std::upper_bound(folderStarts.begin(), folderStarts.end(), from) - folderStarts.begin() - 1);
        for (std::size_t i = from; i < to; ++i) {
            while (i >= folderStarts[group + 1]) {
                ++group;
            }
            const std::int32_t node = ordered[i];
            items[i] = {node, AttributeNodeType::Element};
            auto& element = _elements.Data()[node];
            element.ParentFolder = made[group]._id;
            element.Level = elementLevel;
            element.IndexWithinParentItems = static_cast<std::int32_t>(i - folderStarts[group]);
        }
    });
}

core::Routine AttributeTree::CreateFolders(
    AttributeNodeIdentifier folder, const std::vector<std::string_view>& folderNameOfElement,
    std::int32_t attributeIndex, std::int32_t subAttributeIndex,
    std::shared_ptr<const attributes::CachedAttributeSortIndexSet> sortAttributeSet) {
    const std::uint64_t generation = _generation;
    const std::int32_t start = Folder(folder).ChildItemsStartIndex;
    const std::int32_t count = Folder(folder).ChildItemsCount;
    if (start < 0 || count == 0) {
        co_return;
    }
    // The room of the last grouping is used again: large arrays fresh from the system cost a page fault
    // per page on first touch.
    std::shared_ptr<FolderOrderRoom> buffers;
    if (_spareGroupBuffers) {
        buffers = std::move(_spareGroupBuffers);
    } else {
        buffers = std::make_shared<FolderOrderRoom>();
    }
    struct GiveBack {
        AttributeTree& Tree;
        std::shared_ptr<FolderOrderRoom>& Buffers;
        ~GiveBack() { Tree._spareGroupBuffers = std::move(Buffers); }
    } giveBack{*this, buffers};
    auto folders = std::make_shared<FolderOrder>();
    {
        // The job reads the folder's element range, which the main thread leaves alone while the folder
        // loads (a rebuild waits for the read through the lock), the names, which the caller holds until
        // this routine ends, and the sort set.
        auto job = std::make_shared<core::VoidAsyncJob>([this, start, count, buffers, folders,
                                                         &folderNameOfElement, sortAttributeSet] {
            *folders =
                OrderByFolder(_childItems, static_cast<std::size_t>(start), static_cast<std::size_t>(count),
                              _storeMutex, folderNameOfElement, sortAttributeSet.get(), *buffers, SliceSize);
        });
        struct Wait {
            std::shared_ptr<core::VoidAsyncJob> Job;
            ~Wait() { Job->WaitUntilDone(); }
        } wait{job};
        // A small folder is ordered at once: a worker would cost this frame and the next more than it saves.
        if (count <= InlineFolderSize) {
            job->RunOnThisThread();
        } else {
            job->Start();
        }
        while (!job->IsDone()) {
            co_yield nullptr;
        }
    }
    if (generation != _generation) {
        co_return;
    }

    MakeFolders(folder, start, buffers->Ordered, folders->Names, folders->Starts, attributeIndex,
                subAttributeIndex);
    auto& grouped = Folder(folder);
    grouped.ChildItemsStartIndex = -1;
    grouped.ChildItemsCount = 0;
}

core::Routine AttributeTree::LoadChildren(AttributeNodeIdentifier folder) {
    const std::uint64_t generation = _generation;
    if (Folder(folder).IsLoaded) {
        co_return;
    }
    while (Folder(folder).IsLoading) {
        co_yield nullptr;
        if (generation != _generation) {
            co_return;
        }
        if (Folder(folder).IsLoaded) {
            co_return;
        }
    }
    Folder(folder).IsLoading = true;
    // Cleared on every road out, also when the routine is given up; not after a rebuild, whose records
    // are not this load's.
    struct ClearLoading {
        AttributeTree& Tree;
        AttributeNodeIdentifier Folder;
        std::uint64_t Generation;
        ~ClearLoading() {
            if (Tree._generation == Generation) {
                Tree.Folder(Folder).IsLoading = false;
            }
        }
    } clear{*this, folder, generation};
    const std::shared_ptr<attributes::AttributeTreeRepository> repository = _repository.lock();
    if (repository == nullptr) {
        throw base::InvalidOperationError("The model hierarchy's values cannot be read");
    }
    std::int32_t attributeIndex = Folder(folder).AttributeIndex;
    std::int32_t subAttributeIndex = Folder(folder).SubAttributeIndex;
    if (subAttributeIndex == -1) {
        ++attributeIndex;
    } else {
        ++subAttributeIndex;
    }
    while (true) {
        const auto active = _keys != nullptr ? _keys->ActiveAttributeKeys() : nullptr;
        if (!active || attributeIndex >= static_cast<std::int32_t>(active->size())) {
            Folder(folder).IsLoaded = true;
            co_return;
        }
        std::optional<attributes::AttributeTreeRepository::Result> result;
        auto load = repository->LoadAttribute(*this, attributeIndex, subAttributeIndex, folder,
                                              [&result](auto outcome) { result = outcome; });
        while (load.Step()) {
            co_yield nullptr;
            if (generation != _generation) {
                co_return;
            }
        }
        using Result = attributes::AttributeTreeRepository::Result;
        if (!result || *result == Result::AddedFolder) {
            Folder(folder).IsLoaded = true;
            co_return;
        }
        if (*result == Result::NeedAnotherAttribute) {
            ++attributeIndex;
            subAttributeIndex = -1;
        } else {
            // A path key counts its first segment as 0.
            subAttributeIndex = std::max(subAttributeIndex, 0) + 1;
        }
    }
}

core::Routine AttributeTree::LoadPathTo(AttributeNodeIdentifier element,
                                        std::shared_ptr<std::vector<AttributeNodeIdentifier>> path) {
    const std::uint64_t generation = _generation;
    while (true) {
        const AttributeNodeIdentifier parent = Element(element).Parent();
        if (Folder(parent).IsLoaded) {
            break;
        }
        auto load = LoadChildren(parent);
        while (load.Step()) {
            co_yield nullptr;
            if (generation != _generation) {
                co_return;
            }
        }
        if (!Folder(parent).IsLoaded) {
            break;
        }
    }
    path->clear();
    std::optional<AttributeNodeIdentifier> folder = Element(element).Parent();
    while (folder) {
        path->push_back(*folder);
        folder = Folder(*folder).Parent;
    }
    std::reverse(path->begin(), path->end());
}

}  // namespace qzr::trees
