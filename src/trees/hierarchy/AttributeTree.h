#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/tree/AttributeTreeRepository.h"
#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "shared/collections/WrappedArray.h"
#include "shell/PagingList.h"
#include "trees/hierarchy/AttributeNodeRecursiveUpdater.h"
#include "trees/hierarchy/FolderOrder.h"

namespace qzr::attributes {
class AttributeKeyManager;
}
namespace qzr::model::elements {
class ElementStorage;
class MasterElementStorage;
}  // namespace qzr::model::elements

namespace qzr::trees {

using attributes::AttributeNodeIdentifier;
using attributes::AttributeNodeType;
using model::elements::ElementIdentifier;
using shell::CheckState;

// One folder of the hierarchy, as a plain record in the folder store.
struct AttributeFolderData {
    AttributeNodeIdentifier Identifier{0, AttributeNodeType::Folder};
    std::optional<AttributeNodeIdentifier> Parent;
    bool VisibleOnGui = false;
    std::int16_t Level = 0;
    std::int32_t DisplayNameIndex = 0;
    std::int32_t AttributeIndex = -1;
    std::int32_t SubAttributeIndex = -1;
    bool IsLoaded = false;
    bool IsLoading = false;
    bool IsExpanded = false;
    std::int32_t IndexWithinParentFolders = -1;
    std::int32_t ChildItemsCount = 0;
    std::int32_t ChildItemsStartIndex = -1;
    std::int32_t ChildFoldersCount = 0;
    std::int32_t ChildFoldersStartIndex = -1;
};

// One 3D element of the hierarchy, as a plain record in the element store. Record n is the model's
// element n and the element node n, so the record keeps neither identifier.
struct AttributeElementData {
    // The number of the folder that holds the element.
    std::int32_t ParentFolder = 0;
    std::int32_t IndexWithinParentItems = 0;
    std::int16_t Level = 0;
    bool VisibleOnGui = false;

    AttributeNodeIdentifier Parent() const { return {ParentFolder, AttributeNodeType::Folder}; }
    CheckState LastCheckState() const { return static_cast<CheckState>(_lastCheckState); }
    void SetLastCheckState(CheckState state) { _lastCheckState = static_cast<std::uint8_t>(state); }

private:
    std::uint8_t _lastCheckState = static_cast<std::uint8_t>(CheckState::Checked);
};
static_assert(sizeof(AttributeElementData) <= 12, "a large model keeps a record for each of its elements");

class AttributeTree;
class AttributeNode;
class AttributeFolderNode;
class AttributeElementNode;

// A folder of the tree as a value: its record number and the tree whose folder store holds the record.
// Every property reads or writes the record in place; a handle is good until the next rebuild.
class AttributeFolder {
public:
    AttributeFolder(std::int32_t storageIndex, AttributeTree& storage)
        : _storageIndex(storageIndex), _storage(&storage) {}

    AttributeNodeIdentifier Identifier() const { return Data().Identifier; }
    // The folder GUID (see AttributeTree::GetFolderGUID).
    core::Guid Uid() const;
    std::optional<AttributeNodeIdentifier> Parent() const { return Data().Parent; }
    std::int32_t Level() const { return Data().Level; }
    std::string DisplayName() const;
    std::int32_t AttributeIndex() const { return Data().AttributeIndex; }
    std::int32_t SubAttributeIndex() const { return Data().SubAttributeIndex; }
    std::int32_t IndexWithinParentFolders() const { return Data().IndexWithinParentFolders; }
    std::int32_t ChildCount() const { return Data().ChildFoldersCount + Data().ChildItemsCount; }
    AttributeNodeIdentifier GetChildNodeIdentifier(std::int32_t index, const AttributeTree& tree) const;
    bool GetVisibleOnGui() const { return Data().VisibleOnGui; }
    void SetVisibleOnGui(bool value) { Data().VisibleOnGui = value; }
    bool GetIsLoaded() const { return Data().IsLoaded; }
    void SetIsLoaded(bool value) { Data().IsLoaded = value; }
    bool GetIsLoading() const { return Data().IsLoading; }
    void SetIsLoading(bool value) { Data().IsLoading = value; }
    bool GetIsExpanded() const { return Data().IsExpanded; }
    void SetIsExpanded(bool value) { Data().IsExpanded = value; }
    std::int32_t GetChildItemsCount() const { return Data().ChildItemsCount; }
    std::int32_t GetChildItemsStartIndex() const { return Data().ChildItemsStartIndex; }
    std::int32_t GetChildFoldersCount() const { return Data().ChildFoldersCount; }
    std::int32_t GetChildFoldersStartIndex() const { return Data().ChildFoldersStartIndex; }
    static core::Guid GetFolderGUID(std::int32_t folderId);
    CheckState GetCheckState() const;
    void SetCheckState(CheckState state);

private:
    AttributeFolderData& Data() const;

    std::int32_t _storageIndex;
    AttributeTree* _storage;
};

// A 3D element of the tree as a value: its record number (which is also the element's id) and the tree.
class AttributeElement {
public:
    AttributeElement(std::int32_t storageIndex, AttributeTree& storage)
        : _storageIndex(storageIndex), _storage(&storage) {}

    AttributeNodeIdentifier Identifier() const { return {_storageIndex, AttributeNodeType::Element}; }
    std::string DisplayName() const;
    AttributeNodeIdentifier GetParent() const { return Data().Parent(); }
    bool GetVisibleOnGui() const { return Data().VisibleOnGui; }
    void SetVisibleOnGui(bool value) { Data().VisibleOnGui = value; }
    std::int32_t GetLevel() const { return Data().Level; }
    std::int32_t GetIndexWithinParentItems() const { return Data().IndexWithinParentItems; }
    CheckState GetLastCheckState() const { return Data().LastCheckState(); }
    void SetLastCheckState(CheckState state) { Data().SetLastCheckState(state); }
    // Checked when the element is shown, Unchecked when hidden.
    CheckState GetCheckState() const;
    model::elements::ElementIdentifier ElementIdentifier() const;

private:
    AttributeElementData& Data() const;

    std::int32_t _storageIndex;
    AttributeTree* _storage;
};

// What the views are told of one node in a synchronization: the node to read again.
struct AttributeNodeChangedEventArgs {
    std::shared_ptr<AttributeNode> Node;
};

// The model hierarchy: every 3D element of the loaded model grouped into folders, level by level, by
// the values of the active attribute keys. The root "3D" first holds every element; a folder is grouped
// by the next level only when it is loaded (the first time it is expanded), through the tree repository.
// Folders and elements are two flat arrays of records; the children of a folder are ranges of two
// shared identifier lists, and grouping a folder divides its element range in place, so the elements
// below any folder stay one contiguous range. Main thread only, except the workers of a load, which only
// read.
class AttributeTree final : public attributes::IAttributeTree,
                            public std::enable_shared_from_this<AttributeTree> {
public:
    // Takes the key repository of the default source from `keys` (none: the tree stays empty), the 3D
    // elements when their registry is announced, and reads the folders' values through `repository`
    // while it lives.
    AttributeTree(attributes::AttributeKeyManager* keys,
                  std::weak_ptr<attributes::AttributeTreeRepository> repository);
    ~AttributeTree() override;
    // Lets go of the key repository and the element registry, which go with the start-up that withdraws
    // the tree; a panel may keep the tree a little longer, but it reads nothing through it any more.
    void Detach();
    AttributeTree(const AttributeTree&) = delete;
    AttributeTree& operator=(const AttributeTree&) = delete;

    // Raised after every rebuild: identifiers and node objects taken before it are stale.
    core::Event<> OnReset;
    // A synchronization (SynchronizeWithGui): Begin, then Node for each changed node the views know, parents
    // before children, then End.
    core::Event<> OnGuiSynchronizationBegin;
    core::Event<const AttributeNodeChangedEventArgs&> OnGuiSynchronizationNode;
    core::Event<> OnGuiSynchronizationEnd;

    bool HasElements() const { return _master != nullptr; }
    // Counts the rebuilds: whatever was taken before a change of it is stale.
    std::uint64_t Generation() const { return _generation; }
    // Whether the tree has been built since the elements came.
    bool HasRoot() const { return _hasRoot; }
    // The root; rebuilds the tree first when there is none yet.
    AttributeNodeIdentifier Root();
    // The root's node object; rebuilds the tree first when there is none yet.
    std::shared_ptr<AttributeFolderNode> RootNode();
    void ForceInitializationOfRootNode();
    // Throws every folder away and starts again with every element below the root; raises OnReset.
    void ResetDefaultRootNode();
    // Whether the root's records, made on a worker once the elements came, are ready for the first
    // rebuild, which takes them over whole (a rebuild before then waits for them).
    bool RootRecordsReady() const { return _rootRecordsReady.load(std::memory_order_acquire); }

    // Handles on the records; the identifier must name a record of the kind asked for.
    AttributeFolder GetFolder(AttributeNodeIdentifier folder) const;
    AttributeElement GetElement(AttributeNodeIdentifier element) const;
    std::int32_t FolderCount() const { return _folders.Count; }
    std::int32_t ElementCount() const { return _elements.Count; }
    // A folder's name, "3D" for the root; an element's is "Object " and its GUID.
    std::string DisplayName(AttributeNodeIdentifier node) const;
    // Zero but for the last four bytes, which hold the id, most significant byte first.
    static core::Guid GetFolderGUID(std::int32_t folderId);
    // The folder GUID of a folder, the element's GUID of an element.
    core::Guid Uid(AttributeNodeIdentifier node) const;

    // The node object of a record: the same object as long as anyone holds it (the tree holds it weakly).
    std::shared_ptr<AttributeNode> GetAttributeNode(AttributeNodeIdentifier node);
    std::shared_ptr<AttributeFolderNode> GetFolderNode(AttributeNodeIdentifier folder);
    std::shared_ptr<AttributeElementNode> GetElementNode(AttributeNodeIdentifier element);
    // The node of an element GUID or a folder GUID, after building the tree when there is none; none for
    // any other GUID.
    std::shared_ptr<AttributeNode> GetAttributeNode(const core::Guid& uid);

    AttributeNodeIdentifier GetAttributeNodeIdentifier(const ElementIdentifier& element) const;
    // An element GUID of the 3D model or a folder GUID; nothing for any other.
    std::optional<AttributeNodeIdentifier> GetAttributeNodeIdentifier(const core::Guid& uid);
    AttributeNodeIdentifier GetChildFolder(std::int32_t index) const;
    AttributeNodeIdentifier GetChildItem(std::int32_t index) const;
    // The elements below a folder (at any depth), or the element itself.
    std::vector<ElementIdentifier> GetSubElements(AttributeNodeIdentifier node) const;

    // attributes::IAttributeTree
    attributes::IAttributeKeyRepository& AttributeKeyRepository() override { return *_keys; }
    attributes::AttributeSetCacheMap& AttributeSetCache() override { return _attributeSetCache; }
    std::int32_t ChildCount(AttributeNodeIdentifier folder) const override;
    AttributeNodeIdentifier GetChildNodeIdentifier(AttributeNodeIdentifier folder,
                                                   std::int32_t index) const override;
    ElementIdentifier GetElementIdentifier(AttributeNodeIdentifier element) const override;
    void ChildElements(AttributeNodeIdentifier folder,
                       std::vector<ElementIdentifier>& elements) const override;
    core::Routine CreateFolders(
        AttributeNodeIdentifier folder, const std::vector<std::string_view>& folderNameOfElement,
        std::int32_t attributeIndex, std::int32_t subAttributeIndex,
        std::shared_ptr<const attributes::CachedAttributeSortIndexSet> sortAttributeSet) override;

    // Groups a folder by the next level that gives it child folders (or leaves its elements as they are
    // when no level does). One step per frame; ends at once when the folder is loaded.
    core::Routine LoadChildren(AttributeNodeIdentifier folder);
    // Loads the folders down to the element, so that it ends up a direct child of a loaded folder; `path`
    // gets the folders from the root to that folder.
    core::Routine LoadPathTo(AttributeNodeIdentifier element,
                             std::shared_ptr<std::vector<AttributeNodeIdentifier>> path);
    // Stores whether the folder is expanded; a change is announced to the views.
    void SetIsExpanded(AttributeNodeIdentifier folder, bool value);

    // Checked when every element below is shown, Unchecked when none is, Mixed otherwise.
    CheckState GetCheckState(AttributeNodeIdentifier node);
    // Shows (Checked) or hides (Unchecked) the element or every element below the folder.
    void SetCheckState(AttributeNodeIdentifier node, CheckState state);

    // The nodes the views have been shown: the root and the children of expanded folders.
    bool NodeIsVisibleOnGui(AttributeNodeIdentifier node) const;
    void SetNodeIsVisibleOnGui(AttributeNodeIdentifier node, bool visible);
    // The node is told to the views at the next synchronization (once, however often it is registered).
    void RegisterNodeForSynchronization(AttributeNodeIdentifier node);
    // Whether the close of the update bracket has anything to tell the views.
    bool HasChangesWaiting() const { return !_nodesToSynchronize.empty() || _recursiveUpdater.HasWork(); }
    // The registered nodes the views know reach them (OnGuiSynchronizationBegin, Node, End); nothing is
    // raised when no node is registered.
    void SynchronizeWithGui();
    // Lower level first; at one level folders by name (ignoring case), then elements by GUID.
    static int NodePriorityCompare(const AttributeNode& a, const AttributeNode& b);
    // Brackets nest; the close of the outermost carries changed shown states up to the root and
    // synchronizes.
    void BeginUpdate() { ++_updateCalls; }
    void EndUpdate();
    bool IsUpdating() const { return _updateCalls > 0; }

    // What a commit keeps of the changes made during a transaction.
    enum class SaveFlags : std::uint32_t { None = 0, Color = 1, CheckState = 2 };
    // True when `value` has no flag outside `flags`.
    static bool IsInFlags(SaveFlags value, SaveFlags flags) {
        return (static_cast<std::uint32_t>(value) & ~static_cast<std::uint32_t>(flags)) == 0;
    }

    // Transactions around a temporary change of the elements' shown state: BackupStates keeps the
    // state of elements not kept yet; Rollback puts the kept states back, Commit keeps the changes the
    // flags name and puts the rest back.
    void BeginTransaction();
    void BackupStates(const std::vector<ElementIdentifier>& elements);
    void CommitTransaction(SaveFlags saveFlags = SaveFlags::CheckState);
    void RollbackTransaction();
    bool IsInTransaction() const { return _inTransaction; }

    // Adds the record of the next 3D element of the store below the root during a rebuild: the records
    // follow the store's order, so that record n is element n.
    void CreateNewElement(const ElementIdentifier& elementIdentifier, std::int32_t level,
                          AttributeNodeIdentifier parent, CheckState currentCheckState);

private:
    friend class AttributeFolder;
    friend class AttributeElement;
    friend class AttributeNodeRecursiveUpdater;

    struct ElementState {
        ElementIdentifier Element;
        bool Enabled = true;
    };

    AttributeFolderData& Folder(AttributeNodeIdentifier folder);
    AttributeElementData& Element(AttributeNodeIdentifier element);
    const AttributeFolderData& Folder(AttributeNodeIdentifier folder) const;
    const AttributeElementData& Element(AttributeNodeIdentifier element) const;
    // CreateNewElement under the store's lock, which the caller holds.
    void AppendElement(std::int32_t elementId, std::int32_t level, AttributeNodeIdentifier parent,
                       CheckState currentCheckState);
    AttributeFolderData& CreateNewFolder(std::int32_t level, std::optional<AttributeNodeIdentifier> parent,
                                         std::string displayName, std::int32_t attributeIndex,
                                         std::int32_t subAttributeIndex);
    // Drops the node objects the views have let go of (their slots of the element cache).
    void PruneElementNodes();
    // Makes the child folders of a grouped folder over its element range from `start`, in the given
    // order: `ordered` holds the elements' records, folder n those from `folderStarts[n]` to the next start.
    void MakeFolders(AttributeNodeIdentifier folder, std::int32_t start,
                     const std::vector<std::int32_t>& ordered, const std::vector<std::string>& folderNames,
                     const std::vector<std::size_t>& folderStarts, std::int32_t attributeIndex,
                     std::int32_t subAttributeIndex);
    // The root's element records and items: record n is element n below the root, at level 1, with its
    // element's shown state; item n names element n.
    struct RootRecords {
        shared::WrappedArray<AttributeElementData> Elements;
        std::vector<AttributeNodeIdentifier> Items;
    };
    // Writes the records of the first `count` elements of `storage` into `records`; false when `stop`
    // asked to stop first.
    static bool WriteRootRecords(const model::elements::ElementStorage& storage, std::int32_t count,
                                 RootRecords& records, const std::stop_token& stop);
    // Makes the root's records on the tree's worker, so that the first rebuild need not write them.
    void StartRootRecords();
    // The records the worker made, after waiting for it; none when there are none (any more).
    // `upToDate` tells whether they hold every element with its shown state of now (no element was shown
    // or hidden after the worker began to read them).
    std::unique_ptr<RootRecords> TakeRootRecords(bool& upToDate);
    void OnElementsArrived(model::elements::MasterElementStorage* master);
    void OnKeysChanged();
    void ReadAhead();
    bool Enabled(const ElementIdentifier& element) const;

    std::int32_t _updateCalls = 0;
    model::elements::MasterElementStorage* _master = nullptr;
    // Kept as long as the tree, which is subscribed to its 3D elements.
    std::shared_ptr<model::elements::MasterElementStorage> _masterOwner;
    // The workers of a load read the stores while the main thread may grow them for another folder:
    // growing (and the rebuild) holds this lock alone, the reads that workers make share it.
    mutable std::shared_mutex _storeMutex;
    attributes::IAttributeKeyRepository* _keys = nullptr;
    std::weak_ptr<attributes::AttributeTreeRepository> _repository;
    bool _hasRoot = false;
    std::unordered_map<core::Guid, AttributeNodeIdentifier> _folderUidNodeLookup;
    // The 3D elements the tree was given; element n has the element node n once the root is made.
    std::int32_t _elementCount = 0;
    shared::WrappedArray<AttributeElementData> _elements;
    shared::WrappedArray<AttributeFolderData> _folders;
    std::vector<std::string> _folderNames;
    // The range of `_childItems` that holds every element below each folder, at any depth.
    std::vector<std::pair<std::int32_t, std::int32_t>> _subtreeRanges;
    std::vector<AttributeNodeIdentifier> _childFolders;
    std::vector<AttributeNodeIdentifier> _childItems;
    attributes::AttributeSetCacheMap _attributeSetCache;
    // Folder check states worked out since the last change, per folder; empty when not known.
    std::vector<std::optional<CheckState>> _folderCheckStates;
    // One slot per folder record; element node objects by record, only for those made (a large model has
    // a million elements, of which the views hold a few).
    std::vector<std::weak_ptr<AttributeFolderNode>> _cachedFolderNodes;
    std::unordered_map<std::int32_t, std::weak_ptr<AttributeElementNode>> _cachedElementNodes;
    std::size_t _elementNodesPruneAt = 1024;
    std::unordered_set<AttributeNodeIdentifier> _nodesToSynchronize;
    AttributeNodeRecursiveUpdater _recursiveUpdater{*this};
    bool _inTransaction = false;
    std::vector<ElementState> _elementPropertiesBackup;
    // The room of the last folder grouped, kept for the next; none while a grouping holds it.
    std::shared_ptr<FolderOrderRoom> _spareGroupBuffers;
    std::unordered_map<std::int32_t, std::size_t> _backupIndex;
    std::uint64_t _propertyToken = 0;
    std::uint64_t _keysToken = 0;
    // Bumped by every rebuild; a load that outlives a rebuild stops touching the new records.
    std::uint64_t _generation = 0;
    core::Lifetime _lifetime;
    // What the worker made on the elements' arrival; it writes them, the main thread reads them once it
    // has joined it.
    std::unique_ptr<RootRecords> _rootRecords;
    std::atomic<bool> _rootRecordsReady{false};
    // Set (on whichever thread changes an element) when an element is shown or hidden after the worker
    // began to read the shown states: its records are then out of date.
    std::atomic<bool> _shownStatesChanged{false};
    // Joined when the tree lets go of its elements (Detach), before anything it reads goes.
    std::jthread _rootRecordsWorker;
};

}  // namespace qzr::trees
