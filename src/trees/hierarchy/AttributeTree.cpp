/*
 * Keeps the model hierarchy as flat arrays of folder and element records addressed by index, and
 * hands out node objects over them on demand. When the elements arrive, a worker writes the
 * records below the root ahead of time, and the first rebuild takes them over or writes them
 * again. A folder's children and its whole subtree are ranges into shared lists, guarded by the
 * store mutex where other threads may read. Shown states live in the element storage; folder
 * states are counted from it and cached. Changed nodes gather in a set until the outermost
 * EndUpdate announces them.
 */
#include "trees/hierarchy/AttributeTree.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "trees/hierarchy/AttributeNode.h"
#include "trees/hierarchy/FolderOrder.h"

namespace qzr::trees {

namespace {

constexpr std::string_view RootName = "3D";

// The model element of an element record: the record's number is the element's id (see
// ResetDefaultRootNode).
ElementIdentifier ElementOfRecord(std::int32_t record) {
    return ElementIdentifier(record, model::elements::ElementSource::ThreeD);
}

}  // namespace

AttributeTree::AttributeTree(attributes::AttributeKeyManager* keys,
                             std::weak_ptr<attributes::AttributeTreeRepository> repository)
    : _repository(std::move(repository)) {
    // Without a key manager there is nothing to subscribe to, and ReadAhead returns without work
    // because it checks the same pointer.
    if (keys != nullptr) {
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

// The pointers are nulled and the worker is joined here, so a second call, such as the
// destructor's after an explicit one, unsubscribes nothing twice.
void AttributeTree::Detach() {
    _lifetime.End();
    if (_rootRecordsWorker.joinable()) {
        _rootRecordsWorker.request_stop();
        // The worker assigns the root records itself, so they can be reset only after it has
        // ended.
        _rootRecordsWorker.join();
    }
    _rootRecords.reset();
    _rootRecordsReady.store(false, std::memory_order_release);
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
    // Shared ownership keeps the element storage alive for the worker, which takes its own copy of
    // this pointer.
    _masterOwner = master->shared_from_this();
    auto& storage = master->GetThreeDElementStorage();
    const auto count = static_cast<std::size_t>(storage.ElementsCount());
    _elementCount = static_cast<std::int32_t>(count);
    // Raised on the thread that changed the element; the views hear of it at the next close of the update
    // bracket.
    _propertyToken = storage.OnElementPropertyChanged.Subscribe(
        [this](model::elements::ElementProperties element,
               model::elements::ElementPropertyChangedEventArgs args) {
            // Other properties do not touch a check state. For this one the flag marks the
            // worker's records as out of date, and the updater notes the element for the views.
            if (args.PropertyName == model::elements::ElementPropertyName::Enabled) {
                _shownStatesChanged.store(true, std::memory_order_release);
                _recursiveUpdater.OnElementPropertyChanged({element.Id().Id(), AttributeNodeType::Element});
            }
        });
    StartRootRecords();
    ReadAhead();
}

bool AttributeTree::WriteRootRecords(const model::elements::ElementStorage& storage, std::int32_t count,
                                     RootRecords& records, const std::stop_token& stop) {
    // Every element below the root, element n as record n, in one pass: a record's number is its model
    // element's id for as long as the records live, which lets a load read the ids without the records.
    // The records are written in place (each is what AppendElement would add to an empty root).
    records.Elements.EnsureCapacity(count);
    records.Items.clear();
    records.Items.reserve(static_cast<std::size_t>(std::max(count, 0)));
    AttributeElementData data;
    data.ParentFolder = 0;
    data.Level = 1;
    AttributeElementData* elements = records.Elements.Data();
    constexpr std::int32_t StopCheckEvery = 1 << 16;
    for (std::int32_t id = 0; id < count; ++id) {
        // The stop request is looked at for ids 0, 65536, 131072 and so on, which keeps the check
        // out of the cost of each record while Detach still waits only briefly.
        if (id % StopCheckEvery == 0 && stop.stop_requested()) {
            return false;
        }
        data.IndexWithinParentItems = id;
        // The state last told starts as the current one, so the updater finds no difference until
        // the element really changes after this read.
        data.SetLastCheckState(storage.GetEnabled(id) ? CheckState::Checked : CheckState::Unchecked);
        elements[id] = data;
        records.Items.push_back({id, AttributeNodeType::Element});
    }
    // The count is set only after the last record is written, since writing through the pointer
    // does not move it. A stopped pass returns before this line, and its records are thrown away
    // by the worker.
    records.Elements.Count = std::max(count, 0);
    return true;
}

void AttributeTree::StartRootRecords() {
    // An earlier worker would write the same member, so it is stopped and joined before the member
    // is reset and a new one starts.
    if (_rootRecordsWorker.joinable()) {
        _rootRecordsWorker.request_stop();
        _rootRecordsWorker.join();
    }
    _rootRecords.reset();
    _rootRecordsReady.store(false, std::memory_order_release);
    // The flag is cleared before the worker reads any state. A change made while it is reading
    // sets the flag again, and TakeRootRecords then reports the records as out of date.
    _shownStatesChanged.store(false, std::memory_order_release);
    // At ten million elements the records are some 200 MB, whose first writes alone would hold a frame.
    _rootRecordsWorker =
        std::jthread([this, owner = _masterOwner, count = _elementCount](const std::stop_token& stop) {
            auto records = std::make_unique<RootRecords>();
            if (!WriteRootRecords(owner->GetThreeDElementStorage(), count, *records, stop)) {
                return;
            }
            // The pointer is set before the release store, so a thread that reads the flag as true
            // with acquire order also sees the finished records.
            _rootRecords = std::move(records);
            _rootRecordsReady.store(true, std::memory_order_release);
        });
}

// Waits for the worker without asking it to stop, so the work already done is not lost. The
// records are moved out: the next rebuild gets null and upToDate false unless a new worker has
// run. Records that are out of date are still returned, as the caller can overwrite them in place.
std::unique_ptr<AttributeTree::RootRecords> AttributeTree::TakeRootRecords(bool& upToDate) {
    if (_rootRecordsWorker.joinable()) {
        _rootRecordsWorker.join();
    }
    _rootRecordsReady.store(false, std::memory_order_release);
    upToDate = _rootRecords != nullptr && _rootRecords->Elements.Count == _elementCount &&
               !_shownStatesChanged.load(std::memory_order_acquire);
    return std::move(_rootRecords);
}

// Sets of keys that are no longer active are dropped while the others stay cached. With the
// elements loaded, the hierarchy is then rebuilt to the bare root, so node identifiers of folders
// made before do not carry over.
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
    if (const std::shared_ptr<attributes::AttributeTreeRepository> repository = _repository.lock();
        repository != nullptr && _keys != nullptr && _master != nullptr) {
        repository->ReadAhead(*this);
    }
}

AttributeNodeIdentifier AttributeTree::Root() {
    ForceInitializationOfRootNode();
    return {0, AttributeNodeType::Folder};
}

std::shared_ptr<AttributeFolderNode> AttributeTree::RootNode() {
    return GetFolderNode(Root());
}

// The root is built at the first request for it, not when the elements arrive; later calls cost
// only the check of the flag.
void AttributeTree::ForceInitializationOfRootNode() {
    if (!_hasRoot) {
        ResetDefaultRootNode();
    }
}

// Replaces all records by a single root folder that holds every element directly. It throws before
// changing anything if the elements are not loaded. Folders below the root are not made here.
void AttributeTree::ResetDefaultRootNode() {
    if (_master == nullptr) {
        throw base::InvalidOperationError("The elements of the model are not loaded");
    }
    ++_generation;
    {
        // The lock ends with this block because CreateNewFolder below takes the same mutex, which
        // a thread must not lock twice.
        const std::unique_lock lock(_storeMutex);
        _folderUidNodeLookup.clear();
        _elements.Clear();
        _folders.Clear();
        _folderNames.clear();
        _subtreeRanges.clear();
        _childFolders.clear();
        _childItems.clear();
        _folderCheckStates.clear();
        _cachedFolderNodes.clear();
        _cachedElementNodes.clear();
        _elementNodesPruneAt = 1024;
    }
    _nodesToSynchronize.clear();
    _recursiveUpdater.Clear();
    const AttributeNodeIdentifier rootId{0, AttributeNodeType::Folder};
    auto& root = CreateNewFolder(0, std::nullopt, std::string(RootName), -1, -1);
    // A start of 0 marks the root as the owner of the head of the item list. AppendElement accepts
    // only such a folder, and ChildElements reads a negative start as no items.
    root.ChildItemsStartIndex = 0;
    _hasRoot = true;
    // SynchronizeWithGui skips nodes that are not visible, so without this the registration on the
    // next line would announce nothing.
    SetNodeIsVisibleOnGui(rootId, true);
    RegisterNodeForSynchronization(rootId);
    const auto& storage = _master->GetThreeDElementStorage();
    const std::int32_t count = storage.ElementsCount();
    // The first rebuild takes over the records the worker made when the elements came, swapped in whole
    // (readers see the empty stores or the whole root); a later one, or one after an element was shown
    // or hidden meanwhile, writes them again in place.
    bool upToDate = false;
    // The wait for the worker comes before the lock, so readers are not held up by it.
    std::unique_ptr<RootRecords> made = TakeRootRecords(upToDate);
    std::unique_lock lock(_storeMutex);
    if (made != nullptr) {
        std::swap(_elements, made->Elements);
        std::swap(_childItems, made->Items);
    }
    if (!upToDate || _elements.Count != count) {
        // The stores are moved into a temporary record set, written in one pass and moved back.
        // This also covers the case where no worker records were left to take, and then fills the
        // cleared stores.
        RootRecords records{std::move(_elements), std::move(_childItems)};
        WriteRootRecords(storage, count, records, {});
        _elements = std::move(records.Elements);
        _childItems = std::move(records.Items);
    }
    Folder(rootId).ChildItemsCount = _elements.Count;
    // A range is a start and a count in the item list: five elements give the root {0, 5}, that is
    // items 0 to 4.
    _subtreeRanges[0] = {0, count};
    // The lock is released before the reset is raised, as a handler that reads children through
    // ChildCount takes the same mutex.
    lock.unlock();
    OnReset();
}

void AttributeTree::CreateNewElement(const ElementIdentifier& elementIdentifier, std::int32_t level,
                                     AttributeNodeIdentifier parent, CheckState currentCheckState) {
    // AppendElement takes no lock itself, so the record, the item and the root's range change
    // together under this one. With five elements present the range goes from {0, 5} to {0, 6}.
    const std::unique_lock lock(_storeMutex);
    AppendElement(elementIdentifier.Id(), level, parent, currentCheckState);
    auto& range = _subtreeRanges[0];
    range = {0, range.second + 1};
}

void AttributeTree::AppendElement(std::int32_t elementId, std::int32_t level, AttributeNodeIdentifier parent,
                                  CheckState currentCheckState) {
    auto& folder = Folder(parent);
    // Only the root, whose elements start the item list, takes elements one by one; and record n is
    // element n.
    if (folder.ChildItemsStartIndex != 0 || elementId != _elements.Count ||
        folder.ChildItemsCount != static_cast<std::int32_t>(_childItems.size())) {
        throw base::ArgumentOutOfRangeError("parent");
    }
    AttributeElementData data;
    data.ParentFolder = parent._id;
    data.Level = static_cast<std::int16_t>(level);
    // The position is the list's size before the push, which equals the folder's item count by the
    // check above.
    data.IndexWithinParentItems = static_cast<std::int32_t>(_childItems.size());
    data.SetLastCheckState(currentCheckState);
    _elements.Add(data);
    _childItems.push_back({elementId, AttributeNodeType::Element});
    ++folder.ChildItemsCount;
}

// The child folders of one parent must lie side by side in the shared list, as a parent keeps only
// a start and a count. All children of one parent are therefore made before those of another. If
// the list holds four entries, the first child fixes the start at 4 and gets position 0, the
// second lands at 5 with position 1.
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
    // The folder's number is its index in the record store, taken before the record is added.
    data.Identifier = {_folders.Count, AttributeNodeType::Folder};
    data.Parent = parent;
    data.Level = static_cast<std::int16_t>(level);
    data.DisplayNameIndex = static_cast<std::int32_t>(_folderNames.size());
    data.AttributeIndex = attributeIndex;
    data.SubAttributeIndex = subAttributeIndex;
    data.IndexWithinParentFolders = position;
    {
        const std::unique_lock lock(_storeMutex);
        _folderNames.push_back(std::move(displayName));
        _folders.Add(data);
        // These lists run parallel to the folder records and are indexed by folder number, so each
        // gains one slot per folder. The empty range is a placeholder until the folder's items are
        // known.
        _subtreeRanges.emplace_back(0, 0);
        _folderCheckStates.emplace_back();
        _cachedFolderNodes.emplace_back();
        if (parent) {
            _childFolders.push_back(data.Identifier);
        }
    }
    _folderUidNodeLookup[GetFolderGUID(data.Identifier._id)] = data.Identifier;
    return _folders.Data()[_folders.Count - 1];
}

AttributeFolderData& AttributeTree::Folder(AttributeNodeIdentifier folder) {
    // The type is checked along with the range because folders and elements are both numbered from
    // 0: folder 3 and element 3 are different nodes.
    if (folder.NodeType != AttributeNodeType::Folder || folder._id < 0 || folder._id >= _folders.Count) {
        throw base::ArgumentOutOfRangeError("folder");
    }
    return _folders.Data()[folder._id];
}

AttributeElementData& AttributeTree::Element(AttributeNodeIdentifier element) {
    if (element.NodeType != AttributeNodeType::Element || element._id < 0 || element._id >= _elements.Count) {
        throw base::ArgumentOutOfRangeError("element");
    }
    return _elements.Data()[element._id];
}

const AttributeFolderData& AttributeTree::Folder(AttributeNodeIdentifier folder) const {
    return const_cast<AttributeTree*>(this)->Folder(folder);
}

const AttributeElementData& AttributeTree::Element(AttributeNodeIdentifier element) const {
    return const_cast<AttributeTree*>(this)->Element(element);
}

AttributeFolder AttributeTree::GetFolder(AttributeNodeIdentifier folder) const {
    // Called only for its check, so a handle is never made for a number without a record;
    // GetElement does the same.
    Folder(folder);
    return {folder._id, const_cast<AttributeTree&>(*this)};
}

AttributeElement AttributeTree::GetElement(AttributeNodeIdentifier element) const {
    Element(element);
    return {element._id, const_cast<AttributeTree&>(*this)};
}

std::string AttributeTree::DisplayName(AttributeNodeIdentifier node) const {
    if (node.NodeType == AttributeNodeType::Folder) {
        return _folderNames[static_cast<std::size_t>(Folder(node).DisplayNameIndex)];
    }
    return "Object " + Uid(node).ToString();
}

// Writes the folder number into the last four bytes, highest byte first, and leaves the rest zero.
// Folder 258 gives 1 in byte 14 and 2 in byte 15. The same number gives the same GUID after each
// rebuild, whatever folder then bears it.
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
        return GetFolderGUID(Folder(node).Identifier._id);
    }
    // Throws for a number without a record before the storage is asked.
    Element(node);
    return _master->GetThreeDElementStorage().GetUid(node._id);
}

AttributeNodeIdentifier AttributeTree::GetAttributeNodeIdentifier(const ElementIdentifier& element) const {
    // Compared with the number of model elements, not of records, so the answer does not depend on
    // the root having been built.
    if (element.Id() < 0 || element.Id() >= _elementCount) {
        throw base::ArgumentOutOfRangeError("elementIdentifier");
    }
    return {element.Id(), AttributeNodeType::Element};
}

// Looks for an element first and for a folder second, and gives nothing for an unknown GUID
// instead of throwing. The root is built beforehand because the folder lookup is empty until then.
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

// Takes no lock, as GetChildNodeIdentifier calls it with the mutex already held; the same goes for
// GetChildItem.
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
    const auto& data = Folder(folder);
    return data.ChildFoldersCount + data.ChildItemsCount;
}

AttributeNodeIdentifier AttributeTree::GetChildNodeIdentifier(AttributeNodeIdentifier folder,
                                                              std::int32_t index) const {
    const std::shared_lock lock(_storeMutex);
    const auto& data = Folder(folder);
    if (index < 0 || index >= data.ChildFoldersCount + data.ChildItemsCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    if (index < data.ChildFoldersCount) {
        return GetChildFolder(data.ChildFoldersStartIndex + index);
    }
    // Child folders come first, so their count is taken off the index. With two folders starting
    // at 4 and items starting at 10, index 1 reads folder entry 5 and index 3 reads item entry 11.
    return GetChildItem(data.ChildItemsStartIndex + index - data.ChildFoldersCount);
}

ElementIdentifier AttributeTree::GetElementIdentifier(AttributeNodeIdentifier element) const {
    // This method locks the mutex itself, so it must not be called by code that already holds it.
    // That holds for GetCheckState of an element too, which comes through here.
    const std::shared_lock lock(_storeMutex);
    Element(element);
    return ElementOfRecord(element._id);
}

void AttributeTree::ChildElements(AttributeNodeIdentifier folder,
                                  std::vector<ElementIdentifier>& elements) const {
    const std::shared_lock lock(_storeMutex);
    const auto& data = Folder(folder);
    // The caller's vector is emptied before the check for items, so a folder without any leaves no
    // elements of an earlier call in it.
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
    Folder(node);
    // Every element sits in exactly one range, so the folder's range lists each of them once.
    const auto [start, count] = _subtreeRanges[static_cast<std::size_t>(node._id)];
    std::vector<ElementIdentifier> result;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = start; i < start + count; ++i) {
        result.push_back(ElementOfRecord(_childItems[static_cast<std::size_t>(i)]._id));
    }
    return result;
}

void AttributeTree::SetIsExpanded(AttributeNodeIdentifier folder, bool value) {
    auto& data = Folder(folder);
    // Setting the value it already has registers nothing, so the views hear only of real changes.
    if (data.IsExpanded != value) {
        data.IsExpanded = value;
        RegisterNodeForSynchronization(folder);
    }
}

bool AttributeTree::Enabled(const ElementIdentifier& element) const {
    return _master->GetThreeDElementStorage().GetEnabled(element.Id());
}

// An element's state is read from the storage each time. A folder's is counted once over its whole
// range and kept until the cached states are dropped, which each change of shown states must bring
// about.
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
    // Of three elements, three shown give Checked, none gives Unchecked, one or two give Mixed. An
    // empty range gives Checked, because 0 equals 0 in the first test.
    known = shown == count ? CheckState::Checked : (shown == 0 ? CheckState::Unchecked : CheckState::Mixed);
    return *known;
}

void AttributeTree::SetCheckState(AttributeNodeIdentifier node, CheckState state) {
    // Mixed describes a folder but names no state to give its elements, so it changes nothing.
    if (state == CheckState::Mixed) {
        return;
    }
    const bool enabled = state == CheckState::Checked;
    const auto elements = GetSubElements(node);
    if (_inTransaction) {
        // The states are saved before the loop changes them; afterwards the old values could not
        // be read any more.
        BackupStates(elements);
    }
    // The registry tells the tree of each change, and the close of the update bracket carries it up.
    for (const auto& element : elements) {
        // Elements already in the wanted state are left alone, so no change is raised for them.
        if (Enabled(element) != enabled) {
            _master->SetEnabled(element, enabled);
        }
    }
    // Dropped at once and not only at the close of the bracket, so a folder asked in between is
    // counted anew.
    std::fill(_folderCheckStates.begin(), _folderCheckStates.end(), std::nullopt);
}

bool AttributeTree::NodeIsVisibleOnGui(AttributeNodeIdentifier node) const {
    switch (node.NodeType) {
        case AttributeNodeType::Folder:
            return Folder(node).VisibleOnGui;
        case AttributeNodeType::Element:
            return Element(node).VisibleOnGui;
    }
    throw base::ArgumentOutOfRangeError("nodeIdentifier");
}

void AttributeTree::SetNodeIsVisibleOnGui(AttributeNodeIdentifier node, bool visible) {
    switch (node.NodeType) {
        case AttributeNodeType::Folder:
            Folder(node).VisibleOnGui = visible;
            return;
        case AttributeNodeType::Element:
            Element(node).VisibleOnGui = visible;
            return;
    }
    throw base::ArgumentOutOfRangeError("nodeIdentifier");
}

void AttributeTree::RegisterNodeForSynchronization(AttributeNodeIdentifier node) {
    _nodesToSynchronize.insert(node);
}

// Orders by level, then folders before elements, then by name or GUID, so a parent is announced
// before anything below it. A folder at level 1 precedes an element at level 1, which precedes a
// folder at level 2. Sibling names that differ only in case compare as equal.
int AttributeTree::NodePriorityCompare(const AttributeNode& a, const AttributeNode& b) {
    if (a.Level() != b.Level()) {
        return a.Level() < b.Level() ? -1 : 1;
    }
    const auto typeA = a.NodeIdentifier().NodeType;
    const auto typeB = b.NodeIdentifier().NodeType;
    if (typeA != typeB) {
        return typeA == AttributeNodeType::Folder ? -1 : 1;
    }
    if (typeA == AttributeNodeType::Folder) {
        const int order = core::Utf8::CompareIgnoreCase(a.DisplayName(), b.DisplayName());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // The lower-case text forms compare as the GUIDs' fields do, as unsigned numbers in text order.
    const int order = a.Id().ToString().compare(b.Id().ToString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void AttributeTree::SynchronizeWithGui() {
    if (_nodesToSynchronize.empty()) {
        return;
    }
    OnGuiSynchronizationBegin();
    // Node objects are made only if someone listens; the begin and end events are raised either
    // way.
    if (!OnGuiSynchronizationNode.Empty()) {
        std::vector<std::shared_ptr<AttributeNode>> nodes;
        nodes.reserve(_nodesToSynchronize.size());
        for (const auto& node : _nodesToSynchronize) {
            // A node no view shows is passed over and not kept for a later round, as the set is
            // cleared below.
            if (NodeIsVisibleOnGui(node)) {
                nodes.push_back(GetAttributeNode(node));
            }
        }
        // The vector owns the node objects, so each lives until all events of this round are
        // raised.
        std::sort(nodes.begin(), nodes.end(),
                  [](const auto& a, const auto& b) { return NodePriorityCompare(*a, *b) < 0; });
        for (const auto& node : nodes) {
            OnGuiSynchronizationNode(AttributeNodeChangedEventArgs{node});
        }
    }
    _nodesToSynchronize.clear();
    OnGuiSynchronizationEnd();
}

void AttributeTree::EndUpdate() {
    // A call without an open bracket is ignored, so the counter cannot fall below zero.
    if (_updateCalls <= 0) {
        return;
    }
    if (_updateCalls == 1) {
        // Still inside the bracket, so that what the views do on the events opens no second close.
        _recursiveUpdater.Update();
        SynchronizeWithGui();
    }
    --_updateCalls;
}

std::shared_ptr<AttributeNode> AttributeTree::GetAttributeNode(AttributeNodeIdentifier node) {
    switch (node.NodeType) {
        case AttributeNodeType::Folder:
            return GetFolderNode(node);
        case AttributeNodeType::Element:
            return GetElementNode(node);
    }
    throw base::ArgumentOutOfRangeError("nodeIdentifier");
}

std::shared_ptr<AttributeFolderNode> AttributeTree::GetFolderNode(AttributeNodeIdentifier folder) {
    Folder(folder);
    // The slot holds a weak pointer, so the tree does not keep the object alive. Once the last
    // holder lets go, the next request makes a new one.
    auto& slot = _cachedFolderNodes[static_cast<std::size_t>(folder._id)];
    if (auto node = slot.lock()) {
        return node;
    }
    auto node = std::make_shared<AttributeFolderNode>(*this, AttributeFolder(folder._id, *this));
    slot = node;
    return node;
}

std::shared_ptr<AttributeElementNode> AttributeTree::GetElementNode(AttributeNodeIdentifier element) {
    Element(element);
    auto& slot = _cachedElementNodes[element._id];
    if (auto node = slot.lock()) {
        return node;
    }
    auto node = std::make_shared<AttributeElementNode>(*this, AttributeElement(element._id, *this));
    slot = node;
    // Pruning waits until the slot is filled: the new entry survives because the local pointer
    // still holds its object.
    if (_cachedElementNodes.size() >= _elementNodesPruneAt) {
        PruneElementNodes();
    }
    return node;
}

// Removes the entries whose objects are gone and sets the size for the next pass to twice what is
// left, at least 1024. With 300 left it stays 1024, with 1500 it becomes 3000, so the passes stay
// rare as the map grows.
void AttributeTree::PruneElementNodes() {
    std::erase_if(_cachedElementNodes, [](const auto& entry) { return entry.second.expired(); });
    _elementNodesPruneAt = std::max<std::size_t>(1024, _cachedElementNodes.size() * 2);
}

std::shared_ptr<AttributeNode> AttributeTree::GetAttributeNode(const core::Guid& uid) {
    const auto node = GetAttributeNodeIdentifier(uid);
    // An unknown GUID gives a null pointer here, whereas the overload for identifiers throws.
    if (!node) {
        return nullptr;
    }
    return GetAttributeNode(*node);
}

void AttributeTree::BeginTransaction() {
    // Transactions do not nest: a second begin would discard the states saved by the first.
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
        // Only the first state of an element in a transaction is saved. If element 5 is shown,
        // then hidden and then shown again, the backup still holds the state from before the
        // transaction.
        if (_backupIndex.try_emplace(element.Id(), _elementPropertiesBackup.size()).second) {
            _elementPropertiesBackup.push_back({element, Enabled(element)});
        }
    }
}

// Keeps the changed check states if the flags include CheckState, and otherwise sets each saved
// element back to its first state. Either way the transaction is closed and the backup emptied;
// with none open, nothing is restored.
void AttributeTree::CommitTransaction(SaveFlags saveFlags) {
    if (_inTransaction && _master != nullptr && !IsInFlags(SaveFlags::CheckState, saveFlags)) {
        // Each change reaches the views through the registry at the next close of the update bracket.
        for (const auto& state : _elementPropertiesBackup) {
            // Elements that have returned to their saved state by themselves are skipped and raise
            // no change.
            if (Enabled(state.Element) != state.Enabled) {
                _master->SetEnabled(state.Element, state.Enabled);
            }
        }
        std::fill(_folderCheckStates.begin(), _folderCheckStates.end(), std::nullopt);
    }
    _inTransaction = false;
    _elementPropertiesBackup.clear();
    _backupIndex.clear();
}

void AttributeTree::RollbackTransaction() {
    // A commit that saves nothing takes the restoring branch, which is exactly a rollback.
    CommitTransaction(SaveFlags::None);
}

// The handles read and write the records of their tree in place.

AttributeFolderData& AttributeFolder::Data() const {
    // The index is used without the range check of AttributeTree::Folder, so a handle must not be
    // used past the next rebuild.
    return _storage->_folders.Data()[_storageIndex];
}

core::Guid AttributeFolder::Uid() const {
    return GetFolderGUID(_storageIndex);
}

std::string AttributeFolder::DisplayName() const {
    return _storage->_folderNames[static_cast<std::size_t>(Data().DisplayNameIndex)];
}

AttributeNodeIdentifier AttributeFolder::GetChildNodeIdentifier(std::int32_t index,
                                                                const AttributeTree& tree) const {
    return tree.GetChildNodeIdentifier(Identifier(), index);
}

core::Guid AttributeFolder::GetFolderGUID(std::int32_t folderId) {
    return AttributeTree::GetFolderGUID(folderId);
}

CheckState AttributeFolder::GetCheckState() const {
    return _storage->GetCheckState(Identifier());
}

void AttributeFolder::SetCheckState(CheckState state) {
    // Anything but Checked hides the elements here, so Mixed acts as Unchecked, while the tree's
    // own SetCheckState ignores Mixed.
    _storage->SetCheckState(Identifier(),
                            state == CheckState::Checked ? CheckState::Checked : CheckState::Unchecked);
}

AttributeElementData& AttributeElement::Data() const {
    // The reference points into the record store, so it should be used at once and not kept across
    // a rebuild.
    return _storage->_elements.Data()[_storageIndex];
}

std::string AttributeElement::DisplayName() const {
    return _storage->DisplayName(Identifier());
}

CheckState AttributeElement::GetCheckState() const {
    return _storage->GetCheckState(Identifier());
}

model::elements::ElementIdentifier AttributeElement::ElementIdentifier() const {
    // Worked out from the record number alone, without reading the records or taking the lock.
    return ElementOfRecord(_storageIndex);
}

}  // namespace qzr::trees
