#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "attributes/search/AbstractMatchWorker.h"
#include "attributes/search/SearchServices.h"
#include "core/collections/OrderedMap.h"
#include "core/jobs/JobScope.h"

namespace qzr::attributes {

// Matches attribute by attribute (terms joined by "|"): the attribute sets of the searched keys stream
// through its handler on the readers' threads, and each attribute's category is reported once read.
class AttributeSetRepositoryMatchWorker final : public AbstractMatchWorker {
public:
    // Made on the main thread; the keys, changeable values and elements are those of `services`.
    AttributeSetRepositoryMatchWorker(SearchServices services, SearchConfiguration searchConfiguration,
                                      std::vector<std::string> attributeKeys,
                                      SearchCategoryCallback searchResultCallback,
                                      AttributeSource attributeSource);

    core::Routine ProcessDownloadResult(std::shared_ptr<IDataProvider> download) override;
    // An attribute's category is complete once its set was read: it goes out then, not when the whole
    // file it stands in is read.
    void DeliverFinishedResults() override;
    void OnFinish() override {}
    // Made on the main thread: the handler keeps what it needs of the key and changeable repositories.
    std::shared_ptr<model::IDeserializeHandler> CreateDeserializationHandler() override;

    class DeserializationHandler;

private:
    // The changeable values of the searched keys that are model attributes too, taken on the main thread.
    struct ChangeableSnapshot {
        std::unordered_map<std::string, std::vector<std::pair<std::string, ElementList>>,
                           shared::IgnoreCaseHash, shared::IgnoreCaseEqual>
            Values;
    };
    void AddToResult(SearchValueCollection collection, const std::string& name);
    void TakeSnapshot();

    SearchServices _services;
    std::shared_ptr<const ChangeableSnapshot> _snapshot;
    std::shared_ptr<const SearchCollectionContext> _context;
    std::deque<std::string> _pendingResults;
    std::mutex _pendingResultsLock;
};

// Matches element by element (terms joined by "&"): an element is a hit of a run when each clause accepts
// one of its searched values; all categories are reported at the end.
class CombinedSearchMatchWorker final : public AbstractMatchWorker {
public:
    // Made on the main thread: the builders the matching threads make use what is taken of `services`
    // now.
    CombinedSearchMatchWorker(SearchServices services, SearchConfiguration searchConfiguration,
                              std::vector<std::string> attributeKeys,
                              SearchCategoryCallback searchResultCallback, AttributeSource attributeSource);
    // A matching job still queued never runs; a running one ends first.
    ~CombinedSearchMatchWorker() override;

    core::Routine ProcessDownloadResult(std::shared_ptr<IDataProvider> download) override;
    void OnFinish() override;
    std::shared_ptr<model::IDeserializeHandler> CreateDeserializationHandler() override;

    // Element values as the lookup groups give them: name (any case) to value.
    using ElementValues = std::vector<std::pair<ElementIdentifier, const AttributeValues*>>;
    void FindMatches(const ElementValues& elementValues,
                     const std::unordered_map<ElementIdentifier, AttributeValues>& customValues);

private:
    using MatchCache =
        std::unordered_map<const MatchClause*, std::unordered_map<std::string, bool, shared::IgnoreCaseHash,
                                                                  shared::IgnoreCaseEqual>>;
    bool CheckElementForMatches(const ElementIdentifier& element, const AttributeValues& values,
                                const SearchRun& run, MatchCache& cache);
    ISearchValueCollectionBuilder& GetSearchValueCollectionBuilder(const std::string& name, SearchMode mode);
    // The custom values of the elements, worked out on the main thread.
    std::unordered_map<ElementIdentifier, AttributeValues> CustomValues(
        const ElementValues& elementValues) const;

    core::OrderedMap<std::string, std::vector<std::shared_ptr<ISearchValueCollectionBuilder>>,
                     shared::IgnoreCaseHash, shared::IgnoreCaseEqual>
        _results;
    std::mutex _resultsLock;
    SearchServices _services;
    std::shared_ptr<const SearchCollectionContext> _context;
    core::JobScope _jobs;
};

std::unique_ptr<ISearchValueCollectionBuilder> MakeSearchValueCollectionBuilder(
    AttributeSource source, SearchMode mode, const std::string& name,
    const std::shared_ptr<const SearchCollectionContext>& context);

}  // namespace qzr::attributes
