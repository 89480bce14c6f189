#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "attributes/sets/CachedAttributeSet.h"
#include "model/elements/ElementStorage.h"

namespace qzr::attributes {

// A path value split into its parts, one part per tree level. Each distinct part text is stored once, and
// the paths are a tree of nodes, each a part number and the node of the path before it: paths come
// sorted, so a path shares the nodes of the first parts it has in common with the path before it, and an
// element keeps the node of its last part. Parts are numbered in the order they are first met. A large set is
// split on a few worker threads while it is being filled, each splitting a stretch of the values with a table
// of its own; the tables are merged once the filling finishes, into the numbers one thread splitting every
// value in turn gives. The workers end when the filling does, when it begins again and with the set.
class CachedSplittedPathAttributeSet final : public ICachedAttributeSet {
public:
    // Elements of the 3D storage take their own path separator from it; without a storage (or for other
    // elements) the fallback separators apply. With fewer than two threads every value is split as it
    // is added, on the filling thread.
    explicit CachedSplittedPathAttributeSet(const model::elements::ElementStorage* elementStorage,
                                            unsigned threads = DefaultThreads());
    ~CachedSplittedPathAttributeSet() override;
    CachedSplittedPathAttributeSet(const CachedSplittedPathAttributeSet&) = delete;
    CachedSplittedPathAttributeSet& operator=(const CachedSplittedPathAttributeSet&) = delete;

    // Half the cores, at most four.
    static unsigned DefaultThreads();

    bool TryGetValue(const ElementIdentifier& element, std::int32_t subAttributeIndex,
                     std::string& value) const override;
    const std::string* FindValue(const ElementIdentifier& element,
                                 std::int32_t subAttributeIndex) const override;
    void BeginInitialization(const std::string& attributeName) override;
    void AddValue(const AttributeValue& value, const ElementList& elements) override;
    void AddValueText(const std::string* value, const ElementList& elements) override;
    void FinishInitialization() override;
    void ExpectValues(std::size_t count) override;
    // Each batch is split on the thread that hands it.
    model::IValueBatchReceiver* ValueBatches() override;

    // The part count of the element (0 when unknown).
    std::int32_t PartCount(const ElementIdentifier& element) const;

private:
    // A path's last part and the node of the path before it (-1 for a path of one part).
    struct Node {
        std::int32_t Parent = -1;
        std::int32_t Part = 0;
    };
    // A node's part count up to this: larger counts are counted along the parents.
    static constexpr std::uint8_t CountedDepth = 255;

    // What only the filling needs (defined with the splitting).
    struct InitializationValues;

    // The node of the element's path; -1 when it has no value.
    std::int32_t NodeOf(const ElementIdentifier& element) const;
    std::int32_t DepthOf(std::int32_t node) const;
    void ReserveNodes(std::size_t paths);
    void SplitSerially(std::string_view path, const ElementList& elements);
    void MergeSplitChunks(bool wait);
    void StopWorkers();

    const model::elements::ElementStorage* _elementStorage;
    const unsigned _threads;
    // The node of each element's path: model elements by number (-1: no value), other elements by
    // identifier.
    std::vector<std::int32_t> _threeDNodes;
    std::unordered_map<ElementIdentifier, std::int32_t> _elementNodes;
    // The paths' nodes, each after its parent, with the part count of each (up to CountedDepth).
    std::vector<Node> _nodes;
    std::vector<std::uint8_t> _depths;
    std::vector<std::string> _strings;
    std::unique_ptr<InitializationValues> _initializationValues;
};

}  // namespace qzr::attributes
