#include "trees/hierarchy/AttributeTree.h"

#include <algorithm>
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

namespace qzr::trees {

namespace {

constexpr std::string_view NullText = "NULL";
constexpr std::string_view RootName = "3D";

int CompareNames(std::string_view a, std::string_view b) {
    return core::Utf8::CompareIgnoreCase(a, b);
}

// Orders the element range of a folder by the names its elements are grouped by and, with a sort
// companion, by the least sort index of each name and then by each element's own. Names that carry no
// sort index at all rank after every ranked one, among themselves by name.
class ChildItemComparer {
public:
    using Entry = std::pair<AttributeNodeIdentifier, ElementIdentifier>;

    ChildItemComparer(const std::vector<std::string>& names,
                      std::shared_ptr<const attributes::CachedAttributeSortIndexSet> sortSet,
                      const std::vector<Entry>& elements)
        : _folderNameForElementId(names), _cachedSortingAttributeSet(std::move(sortSet)) {
        if (!_cachedSortingAttributeSet) {
            return;
        }
        for (const auto& [node, element] : elements) {
            std::int32_t index = 0;
            if (!_cachedSortingAttributeSet->TryGetIndexValue(element, index)) {
                continue;
            }
            auto [entry, added] = _folderToIndexMapping.try_emplace(std::string(NameOf(element)), index);
            if (!added) {
                entry->second = std::min(entry->second, index);
            }
        }
    }

    std::string_view NameOf(const ElementIdentifier& element) const {
        const auto id = static_cast<std::size_t>(element.Id());
        if (id >= _folderNameForElementId.size() || _folderNameForElementId[id].empty()) {
            return NullText;
        }
        return _folderNameForElementId[id];
    }

    // Reads only the names and the sort set, never the tree, which the main thread may grow meanwhile.
    bool operator()(const Entry& a, const Entry& b) const { return Compare(a.second, b.second) < 0; }

private:
    int Compare(const ElementIdentifier& a, const ElementIdentifier& b) const {
        const std::string_view nameA = NameOf(a);
        const std::string_view nameB = NameOf(b);
        const int byName = CompareNames(nameA, nameB);
        if (!_cachedSortingAttributeSet) {
            return byName;
        }
        if (byName == 0) {
            std::int32_t indexA = 0;
            std::int32_t indexB = 0;
            const bool hasA = _cachedSortingAttributeSet->TryGetIndexValue(a, indexA);
            const bool hasB = _cachedSortingAttributeSet->TryGetIndexValue(b, indexB);
            if (hasA && hasB) {
                return indexA < indexB ? -1 : (indexA > indexB ? 1 : 0);
            }
            if (hasA != hasB) {
                return hasA ? -1 : 1;
            }
            return 0;
        }
        const std::int32_t rankA = Rank(nameA);
        const std::int32_t rankB = Rank(nameB);
        if (rankA != rankB) {
            return rankA < rankB ? -1 : 1;
        }
        return byName;
    }

    std::int32_t Rank(std::string_view name) const {
        // The map is keyed exactly; a name of another letter case shares the first spelling's folder.
        const auto found = _folderToIndexMapping.find(std::string(name));
        if (found != _folderToIndexMapping.end()) {
            return found->second;
        }
        for (const auto& [key, rank] : _folderToIndexMapping) {
            if (CompareNames(key, name) == 0) {
                return rank;
            }
        }
        return INT32_MAX;
    }

    const std::vector<std::string>& _folderNameForElementId;
    std::shared_ptr<const attributes::CachedAttributeSortIndexSet> _cachedSortingAttributeSet;
    std::unordered_map<std::string, std::int32_t> _folderToIndexMapping;
};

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
    _lifetime.End();
    if (_keys != nullptr) {
        _keys->AttributeKeysChanged.Unsubscribe(_keysToken);
    }
    if (_master != nullptr) {
        _master->GetThreeDElementStorage().OnElementPropertyChanged.Unsubscribe(_propertyToken);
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
}

void AttributeTree::OnKeysChanged() {
    const auto active = _keys->ActiveAttributeKeys();
    std::erase_if(_attributeSetCache, [&](const auto& entry) {
        return std::find(active->begin(), active->end(), entry.first) == active->end();
    });
    if (_master != nullptr) {
        ResetDefaultRootNode();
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
    for (std::int32_t id = 0; id < count; ++id) {
        const bool enabled = storage.GetEnabled(id);
        CreateNewElement(ElementIdentifier(id, model::elements::ElementSource::ThreeD), 1,
                         {0, AttributeNodeType::Folder},
                         enabled ? CheckState::Checked : CheckState::Unchecked);
    }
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

void AttributeTree::CreateNewElement(const ElementIdentifier& element, std::int32_t level,
                                     AttributeNodeIdentifier parent, CheckState state) {
    auto& folder = Folder(parent);
    if (folder.ChildItemsStartIndex != 0) {
        throw base::ArgumentOutOfRangeError("parent");
    }
    AttributeElementData data;
    data.ElementIdentifier = element;
    data.Identifier = {static_cast<std::int32_t>(_elements.size()), AttributeNodeType::Element};
    data.Parent = parent;
    data.Level = static_cast<std::int16_t>(level);
    data.DisplayNameIndex = data.Identifier._id;
    data.IndexWithinParentItems = static_cast<std::int32_t>(_childItems.size());
    data.LastCheckState = state;
    _elements.push_back(data);
    _elementNodeLookup[static_cast<std::size_t>(element.Id())] = data.Identifier;
    _childItems.push_back(data.Identifier);
    ++folder.ChildItemsCount;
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

core::Routine AttributeTree::CreateFolders(
    AttributeNodeIdentifier folder, const std::vector<std::string>& folderNameForElementId,
    std::int32_t attributeIndex, std::int32_t subAttributeIndex,
    std::shared_ptr<const attributes::CachedAttributeSortIndexSet> sortAttributeSet) {
    const std::uint64_t generation = _generation;
    const std::int32_t start = Folder(folder).ChildItemsStartIndex;
    const std::int32_t count = Folder(folder).ChildItemsCount;
    if (start < 0 || count == 0) {
        co_return;
    }
    auto sorted = std::make_shared<std::vector<ChildItemComparer::Entry>>();
    sorted->reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = start; i < start + count; ++i) {
        const auto node = _childItems[static_cast<std::size_t>(i)];
        sorted->emplace_back(node, _elements[static_cast<std::size_t>(node._id)].ElementIdentifier);
    }
    auto comparer = std::make_shared<ChildItemComparer>(folderNameForElementId, sortAttributeSet, *sorted);
    {
        auto job = std::make_shared<core::VoidAsyncJob>([sorted, comparer] {
            try {
                std::sort(sorted->begin(), sorted->end(), std::cref(*comparer));
            } catch (const std::exception& error) {
                core::Logger().LogError(std::string("The folder cannot be sorted: ") + error.what());
            }
        });
        // The job reads the comparer and the names, which this routine holds until the job is done.
        struct Wait {
            std::shared_ptr<core::VoidAsyncJob> Job;
            ~Wait() { Job->WaitUntilDone(); }
        } wait{job};
        job->Start();
        while (!job->IsDone()) {
            co_yield nullptr;
        }
    }
    if (generation != _generation) {
        co_return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        _childItems[static_cast<std::size_t>(start + i)] = (*sorted)[static_cast<std::size_t>(i)].first;
    }

    const std::int32_t level = Folder(folder).Level + 1;
    std::optional<AttributeNodeIdentifier> current;
    std::string currentName;
    for (std::int32_t position = start; position < start + count; ++position) {
        auto& element = Element(_childItems[static_cast<std::size_t>(position)]);
        const std::string_view name = comparer->NameOf(element.ElementIdentifier);
        if (!current || CompareNames(name, currentName) != 0) {
            if (current) {
                const auto& done = Folder(*current);
                _subtreeRanges[static_cast<std::size_t>(current->_id)] = {done.ChildItemsStartIndex,
                                                                          done.ChildItemsCount};
            }
            currentName = std::string(name);
            auto& created = CreateNewFolder(level, folder, currentName, attributeIndex, subAttributeIndex);
            created.ChildItemsStartIndex = position;
            current = created.Identifier;
        }
        auto& target = Folder(*current);
        element.Parent = *current;
        element.Level = static_cast<std::int16_t>(target.Level + 1);
        element.IndexWithinParentItems = target.ChildItemsCount++;
    }
    if (current) {
        const auto& done = Folder(*current);
        _subtreeRanges[static_cast<std::size_t>(current->_id)] = {done.ChildItemsStartIndex,
                                                                  done.ChildItemsCount};
    }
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
