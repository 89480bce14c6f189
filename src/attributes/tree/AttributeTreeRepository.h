#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/sets/CachedAttributeSet.h"
#include "core/jobs/Routine.h"
#include "core/messages/Lifetime.h"
#include "core/services/ObjectPool.h"
#include "core/time/FrameUtils.h"
#include "model/elements/ElementStorage.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"

namespace qzr::core {
class ExecutionController;
}

namespace qzr::attributes {

enum class AttributeNodeType : std::uint8_t { Element = 0, Folder = 1 };

// One node of the model hierarchy tree: the index of its record in the folder or in the element store.
struct AttributeNodeIdentifier {
    std::int32_t _id = 0;
    AttributeNodeType NodeType = AttributeNodeType::Element;

    friend bool operator==(const AttributeNodeIdentifier&, const AttributeNodeIdentifier&) = default;
    explicit operator std::int32_t() const { return _id; }
    // "Folder 12", "Element 3".
    std::string ToString() const;
};

// The attribute sets loaded for the tree, by attribute name (any letter case).
using AttributeSetCacheMap = std::unordered_map<std::string, std::shared_ptr<ICachedAttributeSet>,
                                                shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

// What the tree repository reads of the model hierarchy tree and asks of it. The children of a folder are
// read from a worker while the folder is being loaded; the tree does not change that folder meanwhile.
class IAttributeTree {
public:
    virtual ~IAttributeTree() = default;
    // The keys whose active entries make the levels of the tree.
    virtual IAttributeKeyRepository& AttributeKeyRepository() = 0;
    virtual AttributeSetCacheMap& AttributeSetCache() = 0;
    virtual std::int32_t ChildCount(AttributeNodeIdentifier folder) const = 0;
    // Child number `index` of the folder: its child folders first, then its elements.
    virtual AttributeNodeIdentifier GetChildNodeIdentifier(AttributeNodeIdentifier folder,
                                                           std::int32_t index) const = 0;
    // The model element of an element node.
    virtual ElementIdentifier GetElementIdentifier(AttributeNodeIdentifier element) const = 0;
    // The model elements of the folder's element children, in their order, in place of what `elements`
    // held (its room is used again).
    virtual void ChildElements(AttributeNodeIdentifier folder,
                               std::vector<ElementIdentifier>& elements) const {
        elements.clear();
        const std::int32_t count = ChildCount(folder);
        for (std::int32_t i = 0; i < count; ++i) {
            const auto child = GetChildNodeIdentifier(folder, i);
            if (child.NodeType == AttributeNodeType::Element) {
                elements.push_back(GetElementIdentifier(child));
            }
        }
    }
    // Groups the folder's elements into child folders by the names (one per element child, in the order of
    // ChildElements; empty: none),
    // ordered by the sort set when there is one. Runs one step per frame. The names are views into the
    // level's attribute set, which stays until the routine ends.
    virtual core::Routine CreateFolders(
        AttributeNodeIdentifier folder, const std::vector<std::string_view>& folderNameOfElement,
        std::int32_t attributeIndex, std::int32_t subAttributeIndex,
        std::shared_ptr<const CachedAttributeSortIndexSet> sortAttributeSet) = 0;
};

// Loads the attribute values that one level of the model hierarchy tree is grouped by, on demand: the
// set of the level's attribute (and its sort companion) is read into the tree's cache once, the values of
// a folder's elements are collected on a worker, and the folder then makes its subfolders. Created at
// start-up; it takes the 3D element storage when the element registry is announced. Main thread only,
// except the collection of values.
class AttributeTreeRepository {
public:
    enum class Result : std::int32_t {
        AddedFolder = 0,
        NeedAnotherAttribute = 1,
        NeedAnotherSubAttribute = 2
    };
    using ResultAction = std::function<void(Result)>;

    // Fills one cache from the attribute set loader's stream.
    class AttributeSetHandler final : public model::IDeserializeHandler {
    public:
        explicit AttributeSetHandler(std::shared_ptr<ICachedAttributeSet> attributeSetCache)
            : _attributeSetCache(std::move(attributeSetCache)) {}
        bool IsAttributeNameRequested(const std::string* name) override;
        bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
        void HandleAttributeValue(const std::string* name, const std::string* value,
                                  const std::vector<ElementIdentifier>& elements) override;
        void HandleAttributeValueCount(const std::string*, std::size_t count) override {
            _attributeSetCache->ExpectValues(count);
        }
        model::IValueBatchReceiver* ValueBatches(const std::string*) override {
            return _attributeSetCache->ValueBatches();
        }
        void HandleAttributeSetFinished(const std::string*) override {}
        void HandleDeserializeFinished() override { _attributeSetCache->FinishInitialization(); }

    private:
        std::shared_ptr<ICachedAttributeSet> _attributeSetCache;
    };

    // The set reads run as jobs of `executor`, which outlives the repository. `frameUtils` tells when the
    // frame's time is up (none: the frame's own clock).
    explicit AttributeTreeRepository(core::ExecutionController& executor,
                                     const core::IFrameUtils* frameUtils = nullptr);

    // `attributeIndex` indexes the tree's active keys; `subAttributeIndex` is -1 for a whole value, else
    // the part of a path. The caller steps the routine once per frame; `resultAction` gets the outcome.
    core::Routine LoadAttribute(IAttributeTree& tree, std::int32_t attributeIndex,
                                std::int32_t subAttributeIndex, AttributeNodeIdentifier folderToLoad,
                                ResultAction resultAction);

    // Starts reading the sets of the tree's active keys (and their sort companions) that are neither in
    // its cache nor read or being read, each as a job of its own; a level that needs one of them later
    // takes it over instead of reading it again. Sets of keys no longer active are let go. Does nothing
    // until the element registry is there; a new registry lets go of every set read for the one before.
    void ReadAhead(IAttributeTree& tree);
    // Whether a set read ahead is still being read.
    bool IsReadingAhead() const;

    // Null until the element registry is there.
    const model::elements::ElementStorage* ElementStorage() const { return _elementStorage; }

private:
    // The value of each element of the folder being loaded, in the folder's order (empty: none), and the
    // values the set keeps no text for, one list per slice of the folder that found them. The array is
    // made for the whole model once and used again by every folder.
    struct NameSlots {
        std::vector<std::string_view> Names;
        // The folder's elements, read by the worker.
        std::vector<ElementIdentifier> Elements;
        std::vector<std::deque<std::string>> Owned;
    };
    using Names = std::shared_ptr<NameSlots>;

    class CacheRead;
    // The read of the set under way or done, or a new one.
    std::shared_ptr<CacheRead> StartCacheRead(IAttributeTree& tree, const std::string& name, bool sortSet);
    core::Routine LoadCache(IAttributeTree& tree, const std::string& name, bool sortSet);

    core::ExecutionController& _executor;
    const core::IFrameUtils* _frameUtils;
    // Owned by the element registry, which lives as long as the loaded model.
    const model::elements::ElementStorage* _elementStorage = nullptr;
    std::unique_ptr<core::ObjectPool<Names>> _folderNameForElementIdPool;
    // The number of model elements when the model came.
    std::size_t _folderNameForElementIdCount = 0;
    // Sets read or being read for the model's tree, by name (any letter case).
    std::unordered_map<std::string, std::shared_ptr<CacheRead>, shared::IgnoreCaseHash,
                       shared::IgnoreCaseEqual>
        _reads;
    core::Lifetime _lifetime;
};

}  // namespace qzr::attributes

template <>
struct std::hash<qzr::attributes::AttributeNodeIdentifier> {
    std::size_t operator()(const qzr::attributes::AttributeNodeIdentifier& id) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(id._id * 397) ^
                                        static_cast<std::uint32_t>(id.NodeType));
    }
};
