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

// A path value split into its parts, one part per tree level. Each distinct part text is stored once and
// every element's parts are a run in one shared list of part numbers. Parts are numbered in the order
// they are first met. A large set is split on a few worker threads while it is being filled, each
// splitting a stretch of the values with a table of its own; the tables are merged once the filling
// finishes, into the numbers one thread splitting every value in turn gives. The workers end when the
// filling does, when it begins again and with the set.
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
    struct Run {
        std::int32_t Start = 0;
        std::int32_t Count = -1;  // 32-bit: outside data may hold any number of parts; -1: no value
    };

    // What only the filling needs (defined with the splitting).
    struct InitializationValues;

    const Run* RunOf(const ElementIdentifier& element) const;
    void SplitSerially(std::string_view path, const ElementList& elements);
    void MergeSplitChunks(bool wait);
    void StopWorkers();

    const model::elements::ElementStorage* _elementStorage;
    const unsigned _threads;
    // Model elements by number, other elements by identifier. Elements of one value and one separator
    // share their run.
    std::vector<Run> _threeDParts;
    std::unordered_map<ElementIdentifier, Run> _elementParts;
    std::vector<std::int32_t> _partIndexes;
    std::vector<std::string> _strings;
    std::unique_ptr<InitializationValues> _initializationValues;
};

}  // namespace qzr::attributes
