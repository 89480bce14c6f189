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
#include "shared/collections/Slices.h"
#include "trees/hierarchy/FolderOrder.h"

namespace qzr::trees {

namespace {

constexpr std::string_view RootName = "3D";
// Folders of at most this many elements are ordered on the main thread, within about a millisecond.
constexpr std::int32_t InlineFolderSize = 16 * 1024;
// A large folder is grouped in slices of at least this many elements, one per thread.
constexpr std::size_t SliceSize = 64 * 1024;

// The model element of an element record: the record's number is the element's id (see
// ResetDefaultRootNode).
ElementIdentifier ElementOfRecord(std::int32_t record) {
    return ElementIdentifier(record, model::elements::ElementSource::ThreeD);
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
    _elementCount = static_cast<std::int32_t>(count);
    _elements.reserve(count);
    _childItems.reserve(count);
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
        data.ParentFolder = 0;
        data.Level = 1;
        data.IndexWithinParentItems = id;
        data.SetLastCheckState(storage.GetEnabled(id) ? CheckState::Checked : CheckState::Unchecked);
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
    GetElement(node);
    return _master->GetThreeDElementStorage().GetUid(node._id);
}

AttributeNodeIdentifier AttributeTree::GetAttributeNodeIdentifier(const ElementIdentifier& element) const {
    if (element.Id() < 0 || element.Id() >= _elementCount) {
        throw base::ArgumentOutOfRangeError("elementIdentifier");
    }
    return {element.Id(), AttributeNodeType::Element};
}

std::optional<AttributeNodeIdentifier> AttributeTree::GetAttributeNodeIdentifier(const core::Guid& uid) {
    if (_master == nullptr) {
        return std::nullopt;
    }
    ForceInitializationOfRootNode();
    ElementIdentifier element;
    if (_master->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, element)) {
        if (element.Id() < 0 || element.Id() >= _elementCount) {
            return std::nullopt;
        }
        return AttributeNodeIdentifier{element.Id(), AttributeNodeType::Element};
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
    GetElement(element);
    return ElementOfRecord(element._id);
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
        result.push_back(ElementOfRecord(_childItems[static_cast<std::size_t>(i)]._id));
    }
    return result;
}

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
            auto& element = _elements[static_cast<std::size_t>(node)];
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
        if (Enabled(ElementOfRecord(_childItems[static_cast<std::size_t>(i)]._id))) {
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
        Element({element.Id(), AttributeNodeType::Element}).SetLastCheckState(state);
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
