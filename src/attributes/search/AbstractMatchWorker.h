#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "attributes/search/IDataProvider.h"
#include "attributes/search/SearchCategory.h"
#include "attributes/search/SearchRunParser.h"
#include "core/jobs/Routine.h"

namespace qzr::attributes {

using SearchCategoryCallback = std::function<void(std::shared_ptr<SearchCategory>)>;

// Turns the pieces a search download fetches into hits, reported as categories on the main thread.
class AbstractMatchWorker {
public:
    AbstractMatchWorker(SearchConfiguration searchConfiguration, std::vector<std::string> attributeKeys,
                        SearchCategoryCallback searchResultCallback, AttributeSource attributeSource);
    virtual ~AbstractMatchWorker() = default;

    SearchTypes SearchType() const;
    virtual bool IsReady() const { return RemainingDataProvidersToProcess == 0; }
    // Only with the lock of Results held while other threads may add.
    virtual const std::unordered_map<std::string, std::shared_ptr<SearchCategory>, shared::IgnoreCaseHash,
                                     shared::IgnoreCaseEqual>&
    GetResult() const {
        return Results;
    }
    // Processes one finished provider, stepped once per frame on the main thread.
    virtual core::Routine ProcessDownloadResult(std::shared_ptr<IDataProvider> download) = 0;
    // Reports the categories that are complete although their provider is still being read; called on
    // the main thread at every step of the search.
    virtual void DeliverFinishedResults() {}
    // Once, after the last provider was processed or after an abort when nothing is active.
    virtual void OnFinish() = 0;
    virtual std::shared_ptr<model::IDeserializeHandler> CreateDeserializationHandler() = 0;

    NameSet AttributesKeys;
    std::vector<std::string> OrderedAttributeKeys;
    SearchConfiguration Configuration;
    std::unordered_map<std::string, std::shared_ptr<SearchCategory>, shared::IgnoreCaseHash,
                       shared::IgnoreCaseEqual>
        Results;
    std::mutex ResultsLock;
    SearchCategoryCallback SearchResultCallback;
    std::atomic<std::int32_t> RemainingDataProvidersToProcess{0};
    std::atomic<bool> Abort{false};
    AttributeSource Source;
};

}  // namespace qzr::attributes
