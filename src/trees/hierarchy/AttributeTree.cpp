#include "trees/hierarchy/AttributeTree.h"

#include <algorithm>
#include <array>
#include <climits>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "shared/collections/StringComparer.h"

namespace qzr::trees {

namespace {

constexpr std::string_view NullText = "NULL";
constexpr std::string_view RootName = "3D";
// Folders of at most this many elements are ordered on the main thread, within about a millisecond.
constexpr std::int32_t InlineFolderSize = 16 * 1024;

int CompareNames(std::string_view a, std::string_view b) {
    return core::Utf8::CompareIgnoreCase(a, b);
}

// The model element of an element record: the record's number is the element's id (see
// ResetDefaultRootNode).
ElementIdentifier ElementOfRecord(std::int32_t record) {
    return ElementIdentifier(record, model::elements::ElementSource::ThreeD);
}

std::string_view NameOf(const std::vector<std::string_view>& names, std::int32_t element) {
    const auto id = static_cast<std::size_t>(element);
    if (element < 0 || id >= names.size() || names[id].empty()) {
        return NullText;
    }
    return names[id];
}

// Orders the elements of a folder by the folders they go to and returns the folders' names in order.
// Names are compared ordinally ignoring case, so names of one spelling but another case share a folder;
// without a value, or with "NULL" in any case, the folder is "NULL". With a sort companion a folder ranks
// by the least sort index among its elements, and names without any sort index rank after every ranked
// one, among themselves by name; within a folder elements with a sort index come first, by it. The work
// is linear in the elements plus the sort of the distinct names: the names array and the sort set are
// only read, and the tree is not touched at all, since its main thread may grow it meanwhile.
std::vector<std::string> OrderByFolder(std::vector<GroupEntry>& entries, std::vector<GroupEntry>& scratch,
                                       const std::vector<std::string_view>& names,
                                       const attributes::CachedAttributeSortIndexSet* sortSet) {
    // Spellings first, by their exact bytes (cheap to hash), then the spellings that differ only in case
    // are joined, once per spelling.
    std::unordered_map<std::string_view, std::int32_t> spellingOf;
    std::vector<std::int32_t> groupOfSpelling;
    std::unordered_map<std::string_view, std::int32_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>
        groupOf;
    std::vector<std::string_view> groupNames;
    std::vector<std::int64_t> groupRank;
    // The names of one value mostly view it at one place: a value met lately is known again by where it
    // lies, without hashing its text.
    struct Seen {
        const char* Data = nullptr;
        std::size_t Size = 0;
        std::int32_t Group = -1;
    };
    std::array<Seen, 64> seen{};
    for (auto& entry : entries) {
        const std::string_view name = NameOf(names, entry.Node);
        auto& known = seen[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % seen.size()];
        if (known.Group >= 0 && name.data() == known.Data && name.size() == known.Size) {
            entry.Group = known.Group;
        } else {
            const auto [spelling, newSpelling] =
                spellingOf.try_emplace(name, static_cast<std::int32_t>(groupOfSpelling.size()));
            if (newSpelling) {
                const auto [found, added] =
                    groupOf.try_emplace(name, static_cast<std::int32_t>(groupNames.size()));
                if (added) {
                    groupNames.push_back(name);
                    groupRank.push_back(INT64_MAX);
                }
                groupOfSpelling.push_back(found->second);
            }
            entry.Group = groupOfSpelling[static_cast<std::size_t>(spelling->second)];
            known = {name.data(), name.size(), entry.Group};
        }
        std::int32_t index = 0;
        if (sortSet != nullptr && sortSet->TryGetIndexValue(ElementOfRecord(entry.Node), index)) {
            entry.SortIndex = index;
            auto& rank = groupRank[static_cast<std::size_t>(entry.Group)];
            rank = std::min<std::int64_t>(rank, index);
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
        return CompareNames(groupNames[static_cast<std::size_t>(a)],
                            groupNames[static_cast<std::size_t>(b)]) < 0;
    });
    std::vector<std::int32_t> position(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        position[static_cast<std::size_t>(order[i])] = static_cast<std::int32_t>(i);
    }
    // Counting sort by the folder's position.
    std::vector<std::size_t> next(order.size() + 1, 0);
    for (auto& entry : entries) {
        entry.Group = position[static_cast<std::size_t>(entry.Group)];
        ++next[static_cast<std::size_t>(entry.Group) + 1];
    }
    for (std::size_t i = 1; i < next.size(); ++i) {
        next[i] += next[i - 1];
    }
    const std::vector<std::size_t> starts = next;
    auto& ordered = scratch;
    ordered.resize(entries.size());
    for (const auto& entry : entries) {
        ordered[next[static_cast<std::size_t>(entry.Group)]++] = entry;
    }
    if (sortSet != nullptr) {
        for (std::size_t group = 0; group < order.size(); ++group) {
            std::sort(ordered.begin() + static_cast<std::ptrdiff_t>(starts[group]),
                      ordered.begin() + static_cast<std::ptrdiff_t>(starts[group + 1]),
                      [](const GroupEntry& a, const GroupEntry& b) { return a.SortIndex < b.SortIndex; });
        }
    }
    entries.swap(ordered);
    std::vector<std::string> folderNames;
    folderNames.reserve(order.size());
    for (const auto group : order) {
        const std::string_view name = groupNames[static_cast<std::size_t>(group)];
        folderNames.emplace_back(core::Utf8::EqualsIgnoreCase(name, NullText) ? NullText : name);
    }
    return folderNames;
}

}  // namespace

AttributeTree::AttributeTree() {
    if (auto* keys = core::InstanceLocator::Resolve<attributes::AttributeKeyManager>()) {
        _keys = &(*keys)[attributes::AttributeSource::Default];
        _keysToken = _keys->AttributeKeysChanged.Subscribe(
            [this](attributes::IAttributeKeyRepository&) { OnKeysChanged(); });
    }
    core::InitializationObserver::Observe<model::elements::MasterElementStorage>(
        [this](model::elements::MasterElementStorage* master) { OnElementsArrived(master); },
        _lifetime.Token());
}

AttributeTree::~AttributeTree() {
    Detach();
}

void AttributeTree::Detach() {
    _lifetime.End();
    if (_keys != nullptr) {
        _keys->AttributeKeysChanged.Unsubscribe(_keysToken);
        _keys = nullptr;
    }
    if (_master != nullptr) {
        _master->GetThreeDElementStorage().OnElementPropertyChanged.Unsubscribe(_propertyToken);
        _master = nullptr;
    }
}

void AttributeTree::OnElementsArrived(model::elements::MasterElementStorage* master) {
    _master = master;
    _masterOwner = master->shared_from_this();
    auto& storage = master->GetThreeDElementStorage();
    const auto count = static_cast<std::size_t>(storage.ElementsCount());
    _elements.reserve(count);
    _childItems.reserve(count);
    _elementNodeLookup.assign(count, AttributeNodeIdentifier{0, AttributeNodeType::Element});
    // Raised on the thread that changed the element; the views hear of it on the next frame.
    _propertyToken = storage.OnElementPropertyChanged.Subscribe(
        [this](model::elements::ElementProperties, model::elements::ElementPropertyChangedEventArgs args) {
            if (args.PropertyName == model::elements::ElementPropertyName::Enabled) {
                _elementsChanged.store(true, std::memory_order_relaxed);
            }
        });
    ReadAhead();
}

void AttributeTree::OnKeysChanged() {
    const auto active = _keys->ActiveAttributeKeys();
    std::erase_if(_attributeSetCache, [&](const auto& entry) {
        return std::find(active->begin(), active->end(), entry.first) == active->end();
    });
    if (_master != nullptr) {
        ResetDefaultRootNode();
        ReadAhead();
    }
}

void AttributeTree::ReadAhead() {
    // The levels' sets are read while the user has not asked for a level yet; the first folder that
    // needs one takes it over. The tree's own laziness stays: no folder is made before it is expanded.
    if (auto* repository = core::InstanceLocator::Resolve<attributes::AttributeTreeRepository>();
        repository != nullptr && _keys != nullptr && _master != nullptr) {
        repository->ReadAhead(*this);
    }
}

AttributeNodeIdentifier AttributeTree::Root() {
    ForceInitializationOfRootNode();
    return {0, AttributeNodeType::Folder};
}

void AttributeTree::ForceInitializationOfRootNode() {
    if (!_hasRoot) {
        ResetDefaultRootNode();
    }
}

void AttributeTree::ResetDefaultRootNode() {
    if (_master == nullptr) {
        throw base::InvalidOperationError("The elements of the model are not loaded");
    }
    ++_generation;
    {
        const std::unique_lock lock(_storeMutex);
        _folderUidNodeLookup.clear();
        _elements.clear();
        _folders.clear();
        _folderNames.clear();
        _subtreeRanges.clear();
        _childFolders.clear();
        _childItems.clear();
        _folderCheckStates.clear();
    }
    auto& root = CreateNewFolder(0, std::nullopt, std::string(RootName), -1, -1);
    root.ChildItemsStartIndex = 0;
    root.VisibleOnGui = true;
    _hasRoot = true;
    std::fill(_elementNodeLookup.begin(), _elementNodeLookup.end(),
              AttributeNodeIdentifier{0, AttributeNodeType::Element});
    const auto& storage = _master->GetThreeDElementStorage();
    const std::int32_t count = storage.ElementsCount();
    std::unique_lock lock(_storeMutex);
    // Every element below the root, element n as record n, in one pass: a record's number is its model
    // element's id for as long as the records live, which lets a load read the ids without the records.
    _elements.resize(static_cast<std::size_t>(count));
    _childItems.resize(static_cast<std::size_t>(count));
    for (std::int32_t id = 0; id < count; ++id) {
        const AttributeNodeIdentifier node{id, AttributeNodeType::Element};
        auto& data = _elements[static_cast<std::size_t>(id)];
        data = AttributeElementData{};
        data.ElementIdentifier = ElementOfRecord(id);
        data.Identifier = node;
        data.Parent = {0, AttributeNodeType::Folder};
        data.Level = 1;
        data.DisplayNameIndex = id;
        data.IndexWithinParentItems = id;
        data.LastCheckState = storage.GetEnabled(id) ? CheckState::Checked : CheckState::Unchecked;
        _elementNodeLookup[static_cast<std::size_t>(id)] = node;
        _childItems[static_cast<std::size_t>(id)] = node;
    }
    Folder({0, AttributeNodeType::Folder}).ChildItemsCount = count;
    _subtreeRanges[0] = {0, count};
    lock.unlock();
    OnReset();
}

AttributeFolderData& AttributeTree::CreateNewFolder(std::int32_t level,
                                                    std::optional<AttributeNodeIdentifier> parent,
                                                    std::string displayName, std::int32_t attributeIndex,
                                                    std::int32_t subAttributeIndex) {
    std::int32_t position = -1;
    if (parent) {
        auto& parentFolder = Folder(*parent);
        if (parentFolder.ChildFoldersStartIndex == -1) {
            parentFolder.ChildFoldersStartIndex = static_cast<std::int32_t>(_childFolders.size());
            parentFolder.ChildFoldersCount = 0;
        }
        position = parentFolder.ChildFoldersCount++;
    }
    AttributeFolderData data;
    data.Identifier = {static_cast<std::int32_t>(_folders.size()), AttributeNodeType::Folder};
    data.Parent = parent;
    data.Level = static_cast<std::int16_t>(level);
    data.DisplayNameIndex = static_cast<std::int32_t>(_folderNames.size());
    data.AttributeIndex = attributeIndex;
    data.SubAttributeIndex = subAttributeIndex;
    data.IndexWithinParentFolders = position;
    {
        const std::unique_lock lock(_storeMutex);
        _folderNames.push_back(std::move(displayName));
        _folders.push_back(data);
        _subtreeRanges.emplace_back(0, 0);
        _folderCheckStates.emplace_back();
        if (parent) {
            _childFolders.push_back(data.Identifier);
        }
    }
    _folderUidNodeLookup[GetFolderGUID(data.Identifier._id)] = data.Identifier;
    return _folders.back();
}

AttributeFolderData& AttributeTree::Folder(AttributeNodeIdentifier folder) {
    if (folder.NodeType != AttributeNodeType::Folder || folder._id < 0 ||
        static_cast<std::size_t>(folder._id) >= _folders.size()) {
        throw base::ArgumentOutOfRangeError("folder");
    }
    return _folders[static_cast<std::size_t>(folder._id)];
}

AttributeElementData& AttributeTree::Element(AttributeNodeIdentifier element) {
    if (element.NodeType != AttributeNodeType::Element || element._id < 0 ||
        static_cast<std::size_t>(element._id) >= _elements.size()) {
        throw base::ArgumentOutOfRangeError("element");
    }
    return _elements[static_cast<std::size_t>(element._id)];
}

const AttributeFolderData& AttributeTree::GetFolder(AttributeNodeIdentifier folder) const {
    return const_cast<AttributeTree*>(this)->Folder(folder);
}

const AttributeElementData& AttributeTree::GetElement(AttributeNodeIdentifier element) const {
    return const_cast<AttributeTree*>(this)->Element(element);
}

std::string AttributeTree::DisplayName(AttributeNodeIdentifier node) const {
    if (node.NodeType == AttributeNodeType::Folder) {
        return _folderNames[static_cast<std::size_t>(GetFolder(node).DisplayNameIndex)];
    }
    return "Object " + Uid(node).ToString();
}

core::Guid AttributeTree::GetFolderGUID(std::int32_t folderId) {
    core::Guid::Bytes bytes{};
    const auto id = static_cast<std::uint32_t>(folderId);
    bytes[12] = static_cast<std::uint8_t>(id >> 24);
    bytes[13] = static_cast<std::uint8_t>(id >> 16);
    bytes[14] = static_cast<std::uint8_t>(id >> 8);
    bytes[15] = static_cast<std::uint8_t>(id);
    return core::Guid(bytes);
}

core::Guid AttributeTree::Uid(AttributeNodeIdentifier node) const {
    if (node.NodeType == AttributeNodeType::Folder) {
        return GetFolderGUID(GetFolder(node).Identifier._id);
    }
    return _master->GetThreeDElementStorage().GetUid(GetElement(node).ElementIdentifier.Id());
}

AttributeNodeIdentifier AttributeTree::GetAttributeNodeIdentifier(const ElementIdentifier& element) const {
    const auto id = static_cast<std::size_t>(element.Id());
    if (element.Id() < 0 || id >= _elementNodeLookup.size()) {
        throw base::ArgumentOutOfRangeError("elementIdentifier");
    }
    return _elementNodeLookup[id];
}

std::optional<AttributeNodeIdentifier> AttributeTree::GetAttributeNodeIdentifier(const core::Guid& uid) {
    if (_master == nullptr) {
        return std::nullopt;
    }
    ForceInitializationOfRootNode();
    ElementIdentifier element;
    if (_master->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, element)) {
        const auto id = static_cast<std::size_t>(element.Id());
        if (element.Id() < 0 || id >= _elementNodeLookup.size()) {
            return std::nullopt;
        }
        return _elementNodeLookup[id];
    }
    const auto found = _folderUidNodeLookup.find(uid);
    if (found != _folderUidNodeLookup.end()) {
        return found->second;
    }
    return std::nullopt;
}

AttributeNodeIdentifier AttributeTree::GetChildFolder(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _childFolders.size()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _childFolders[static_cast<std::size_t>(index)];
}

AttributeNodeIdentifier AttributeTree::GetChildItem(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _childItems.size()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _childItems[static_cast<std::size_t>(index)];
}

std::int32_t AttributeTree::ChildCount(AttributeNodeIdentifier folder) const {
    const std::shared_lock lock(_storeMutex);
    const auto& data = GetFolder(folder);
    return data.ChildFoldersCount + data.ChildItemsCount;
}

AttributeNodeIdentifier AttributeTree::GetChildNodeIdentifier(AttributeNodeIdentifier folder,
                                                              std::int32_t index) const {
    const std::shared_lock lock(_storeMutex);
    const auto& data = GetFolder(folder);
    if (index < 0 || index >= data.ChildFoldersCount + data.ChildItemsCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    if (index < data.ChildFoldersCount) {
        return GetChildFolder(data.ChildFoldersStartIndex + index);
    }
    return GetChildItem(data.ChildItemsStartIndex + index - data.ChildFoldersCount);
}

ElementIdentifier AttributeTree::GetElementIdentifier(AttributeNodeIdentifier element) const {
    const std::shared_lock lock(_storeMutex);
    return GetElement(element).ElementIdentifier;
}

void AttributeTree::ChildElements(AttributeNodeIdentifier folder,
                                  std::vector<ElementIdentifier>& elements) const {
    const std::shared_lock lock(_storeMutex);
    const auto& data = GetFolder(folder);
    elements.clear();
    if (data.ChildItemsStartIndex < 0) {
        return;
    }
    elements.resize(static_cast<std::size_t>(data.ChildItemsCount));
    const auto* items = _childItems.data() + data.ChildItemsStartIndex;
    for (std::int32_t i = 0; i < data.ChildItemsCount; ++i) {
        elements[static_cast<std::size_t>(i)] = ElementOfRecord(items[i]._id);
    }
}

std::vector<ElementIdentifier> AttributeTree::GetSubElements(AttributeNodeIdentifier node) const {
    if (node.NodeType == AttributeNodeType::Element) {
        return {GetElementIdentifier(node)};
    }
    GetFolder(node);
    // Every element sits in exactly one range, so the folder's range lists each of them once.
    const auto [start, count] = _subtreeRanges[static_cast<std::size_t>(node._id)];
    std::vector<ElementIdentifier> result;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = start; i < start + count; ++i) {
        result.push_back(GetElement(_childItems[static_cast<std::size_t>(i)]).ElementIdentifier);
    }
    return result;
}

void AttributeTree::MakeFolders(AttributeNodeIdentifier folder, std::int32_t start,
                                const std::vector<GroupEntry>& entries,
                                const std::vector<std::string>& folderNames, std::int32_t attributeIndex,
                                std::int32_t subAttributeIndex) {
    // Outside the routine, whose locals would live in its frame in memory.
    const auto count = static_cast<std::int32_t>(entries.size());
    const std::int32_t level = Folder(folder).Level + 1;
    // Folder by folder: the entries of one folder are neighbours.
    for (std::int32_t first = 0; first < count;) {
        const std::int32_t group = entries[static_cast<std::size_t>(first)].Group;
        std::int32_t end = first + 1;
        while (end < count && entries[static_cast<std::size_t>(end)].Group == group) {
            ++end;
        }
        auto& target = CreateNewFolder(level, folder, folderNames[static_cast<std::size_t>(group)],
                                       attributeIndex, subAttributeIndex);
        target.ChildItemsStartIndex = start + first;
        target.ChildItemsCount = end - first;
        const AttributeNodeIdentifier parent = target.Identifier;
        const auto elementLevel = static_cast<std::int16_t>(level + 1);
        _subtreeRanges[static_cast<std::size_t>(parent._id)] = {start + first, end - first};
        auto* items = _childItems.data() + start;
        for (std::int32_t i = first; i < end; ++i) {
            const std::int32_t node = entries[static_cast<std::size_t>(i)].Node;
            items[i] = {node, AttributeNodeType::Element};
            // The entries are this folder's own elements, read from its item range above.
            auto& element = _elements[static_cast<std::size_t>(node)];
            element.Parent = parent;
            element.Level = elementLevel;
            element.IndexWithinParentItems = i - first;
        }
        first = end;
    }
}

core::Routine AttributeTree::CreateFolders(
    AttributeNodeIdentifier folder, const std::vector<std::string_view>& folderNameForElementId,
    std::int32_t attributeIndex, std::int32_t subAttributeIndex,
    std::shared_ptr<const attributes::CachedAttributeSortIndexSet> sortAttributeSet) {
    const std::uint64_t generation = _generation;
    const std::int32_t start = Folder(folder).ChildItemsStartIndex;
    const std::int32_t count = Folder(folder).ChildItemsCount;
    if (start < 0 || count == 0) {
        co_return;
    }
    // The entries and the ordering's scratch of the last grouping are used again: large arrays fresh from
    // the system cost a page fault per page on first touch.
    std::shared_ptr<GroupBuffers> buffers;
    if (_spareGroupBuffers) {
        buffers = std::move(_spareGroupBuffers);
    } else {
        buffers = std::make_shared<GroupBuffers>();
    }
    struct GiveBack {
        AttributeTree& Tree;
        std::shared_ptr<GroupBuffers>& Buffers;
        ~GiveBack() { Tree._spareGroupBuffers = std::move(Buffers); }
    } giveBack{*this, buffers};
    auto folderNames = std::make_shared<std::vector<std::string>>();
    {
        // The job reads the folder's element range, which the main thread leaves alone while the folder
        // loads (a rebuild waits for the read through the lock), the names, which the caller holds until
        // this routine ends, and the sort set.
        auto job = std::make_shared<core::VoidAsyncJob>(
            [this, start, count, buffers, folderNames, &folderNameForElementId, sortAttributeSet] {
                auto& entries = buffers->Entries;
                {
                    const std::shared_lock lock(_storeMutex);
                    entries.resize(static_cast<std::size_t>(count));
                    const auto* items = _childItems.data() + start;
                    for (std::int32_t i = 0; i < count; ++i) {
                        entries[static_cast<std::size_t>(i)] = {items[i]._id};
                    }
                }
                *folderNames =
                    OrderByFolder(entries, buffers->Scratch, folderNameForElementId, sortAttributeSet.get());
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

    MakeFolders(folder, start, buffers->Entries, *folderNames, attributeIndex, subAttributeIndex);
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
    auto* repository = core::InstanceLocator::Resolve<attributes::AttributeTreeRepository>();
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
        const AttributeNodeIdentifier parent = Element(element).Parent;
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
    std::optional<AttributeNodeIdentifier> folder = Element(element).Parent;
    while (folder) {
        path->push_back(*folder);
        folder = Folder(*folder).Parent;
    }
    std::reverse(path->begin(), path->end());
}

void AttributeTree::SetIsExpanded(AttributeNodeIdentifier folder, bool value) {
    Folder(folder).IsExpanded = value;
}

bool AttributeTree::Enabled(const ElementIdentifier& element) const {
    return _master->GetThreeDElementStorage().GetEnabled(element.Id());
}

CheckState AttributeTree::GetCheckState(AttributeNodeIdentifier node) {
    if (node.NodeType == AttributeNodeType::Element) {
        return Enabled(GetElementIdentifier(node)) ? CheckState::Checked : CheckState::Unchecked;
    }
    auto& known = _folderCheckStates[static_cast<std::size_t>(Folder(node).Identifier._id)];
    if (known) {
        return *known;
    }
    const auto [start, count] = _subtreeRanges[static_cast<std::size_t>(node._id)];
    std::int32_t shown = 0;
    for (std::int32_t i = start; i < start + count; ++i) {
        if (Enabled(_elements[static_cast<std::size_t>(_childItems[static_cast<std::size_t>(i)]._id)]
                        .ElementIdentifier)) {
            ++shown;
        }
    }
    known = shown == count ? CheckState::Checked : (shown == 0 ? CheckState::Unchecked : CheckState::Mixed);
    return *known;
}

void AttributeTree::SetCheckState(AttributeNodeIdentifier node, CheckState state) {
    if (state == CheckState::Mixed) {
        return;
    }
    const bool enabled = state == CheckState::Checked;
    const auto elements = GetSubElements(node);
    if (_inTransaction) {
        BackupStates(elements);
    }
    for (const auto& element : elements) {
        if (Enabled(element) != enabled) {
            _master->SetEnabled(element, enabled);
        }
        Element(_elementNodeLookup[static_cast<std::size_t>(element.Id())]).LastCheckState = state;
    }
    std::fill(_folderCheckStates.begin(), _folderCheckStates.end(), std::nullopt);
    _elementsChanged.store(true, std::memory_order_relaxed);
}

void AttributeTree::SynchronizeWithGui() {
    if (IsUpdating() || !_elementsChanged.exchange(false, std::memory_order_relaxed)) {
        return;
    }
    std::fill(_folderCheckStates.begin(), _folderCheckStates.end(), std::nullopt);
    OnGuiSynchronizationEnd();
}

void AttributeTree::EndUpdate() {
    if (_updateCalls > 0 && --_updateCalls == 0) {
        SynchronizeWithGui();
    }
}

void AttributeTree::BeginTransaction() {
    if (_inTransaction) {
        throw base::InvalidOperationError("A transaction of the model hierarchy is open already");
    }
    _inTransaction = true;
    _elementPropertiesBackup.clear();
    _backupIndex.clear();
}

void AttributeTree::BackupStates(const std::vector<ElementIdentifier>& elements) {
    if (!_inTransaction || _master == nullptr) {
        return;
    }
    for (const auto& element : elements) {
        if (_backupIndex.try_emplace(element.Id(), _elementPropertiesBackup.size()).second) {
            _elementPropertiesBackup.push_back({element, Enabled(element)});
        }
    }
}

void AttributeTree::CommitTransaction() {
    _inTransaction = false;
    _elementPropertiesBackup.clear();
    _backupIndex.clear();
}

void AttributeTree::RollbackTransaction() {
    if (!_inTransaction) {
        return;
    }
    BeginUpdate();
    for (const auto& state : _elementPropertiesBackup) {
        if (Enabled(state.Element) != state.Enabled) {
            _master->SetEnabled(state.Element, state.Enabled);
        }
    }
    _elementsChanged.store(true, std::memory_order_relaxed);
    CommitTransaction();
    EndUpdate();
}

}  // namespace qzr::trees
