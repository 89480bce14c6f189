#include "attributes/search/SearchJobs.h"

#include <unordered_set>

#include "attributes/search/MatchWorkers.h"
#include "attributes/search/SearchDownloadCoordinator.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::attributes {

namespace {

core::ExecutionController& Executor() {
    auto* executor = core::ExecutionController::Instance();
    if (executor == nullptr) {
        throw base::InvalidOperationError("No job executor is running");
    }
    return *executor;
}

SearchTypes SearchTypeOf(AttributeSource source) {
    switch (source) {
        case AttributeSource::Default:
            return SearchTypes::Default;
        case AttributeSource::SorviPid:
            return SearchTypes::SorviPid;
        default:
            return SearchTypes::None;
    }
}

}  // namespace

SearchQuery::SearchQuery(std::vector<std::string> attributeKeys, SearchConfiguration searchConfiguration,
                         SearchCategoryCallback searchResultAction, ProgressCallback progressChanged,
                         AttributeSource attributeSource)
    : _searchResultAction(std::move(searchResultAction)),
      _progressChanged(std::move(progressChanged)),
      _attributeKeys(std::move(attributeKeys)),
      _attributeSource(attributeSource),
      _searchConfiguration(std::move(searchConfiguration)) {}

core::Routine SearchQuery::Execute() {
    Running running(*this);
    auto coordinator = std::make_shared<SearchDownloadCoordinator>(_progressChanged);
    switch (_searchConfiguration.CombineType) {
        case SearchConfiguration::CombineTypes::Or:
            coordinator->Init(std::make_shared<AttributeSetRepositoryMatchWorker>(
                _searchConfiguration, _attributeKeys, _searchResultAction, _attributeSource));
            break;
        case SearchConfiguration::CombineTypes::And:
            coordinator->Init(std::make_shared<CombinedSearchMatchWorker>(
                _searchConfiguration, _attributeKeys, _searchResultAction, _attributeSource));
            break;
        default:
            throw base::ArgumentOutOfRangeError("CombineType");
    }
    Executor().EnqueueJob(coordinator);
    while (!coordinator->IsFinished()) {
        if (Abort()) {
            coordinator->SetAbort(true);
        }
        co_yield nullptr;
    }
}

Search::Search(std::string searchValue, SearchCategoryCallback searchResultAction,
               std::function<void()> finishedCallback, ProgressCallback progressChanged,
               AttributeSource attributeSource, bool includeUnmatchedCategory)
    : _searchValue(std::move(searchValue)),
      _searchResultAction(std::move(searchResultAction)),
      _finishedCallback(std::move(finishedCallback)),
      _progressChanged(progressChanged ? std::move(progressChanged) : [](std::int32_t) {}),
      _attributeSource(attributeSource),
      _searchType(SearchTypeOf(attributeSource)),
      _includeUnmatchedCategory(includeUnmatchedCategory) {
    if (auto* manager = core::InstanceLocator::Resolve<AttributeKeyManager>()) {
        auto& keys = (*manager)[attributeSource];
        NameSet seen;
        const auto add = [&](const std::vector<std::string>& names) {
            for (const auto& name : names) {
                if (seen.insert(name).second) {
                    _attributesToSearch.push_back(name);
                }
            }
        };
        add(keys.PriorityAttributeKeys());
        add(keys.NonPriorityAttributeKeys());
        add(keys.ChangeableAttributeKeyList());
    }
}

std::shared_ptr<SearchCategory> Search::GenerateUnmatchedCategory(
    const std::vector<std::shared_ptr<SearchCategory>>& categories,
    const std::vector<ElementIdentifier>& allElements, SearchTypes searchType, std::string name) {
    // Every standard collection counts, the sketch views' too: an element found in any of them is matched.
    ElementIdentifierSet matched;
    for (const auto& category : categories) {
        for (const auto& collection : category->SearchValueCollections.GetCollectionEntries()) {
            if (collection.UsedSearchMode() == SearchMode::Loose) {
                continue;
            }
            for (const auto& [value, hits] : collection.Values()) {
                matched.Reserve(matched.size() + hits.size());
                for (const auto& element : hits) {
                    matched.Insert(element);
                }
            }
        }
    }
    std::vector<ElementIdentifier> rest;
    rest.reserve(allElements.size() > matched.size() ? allElements.size() - matched.size() : 0);
    for (const auto& element : allElements) {
        if (!matched.Contains(element)) {
            rest.push_back(element);
        }
    }
    if (rest.empty()) {
        return nullptr;
    }
    // Elements in ascending order, as the registry lists them, are taken as they are; any other order is
    // checked element by element.
    SearchValueCollection unmatched(SearchMode::UseWildcards);
    unmatched["NULL"].AddRange(rest);
    return std::make_shared<SearchCategory>(std::move(name), std::move(unmatched), -1, searchType, true);
}

void Search::HandleLoadedCategory(std::shared_ptr<SearchCategory> category) {
    _reported.push_back(category);
    _searchResultAction(std::move(category));
}

core::Routine Search::Execute() {
    Running running(*this);
    try {
        _reported.clear();
        auto& reported = _reported;
        _searchConfiguration =
            SearchRunParser::ParseCommands(_searchValue, _attributeSource, _attributesToSearch);
        if (_searchConfiguration) {
            auto query = std::make_shared<SearchQuery>(
                _attributesToSearch, *_searchConfiguration,
                [this](std::shared_ptr<SearchCategory> category) {
                    HandleLoadedCategory(std::move(category));
                },
                _progressChanged, _attributeSource);
            Executor().EnqueueJob(query);
            while (!query->IsFinished()) {
                if (Abort()) {
                    query->SetAbort(true);
                }
                co_yield nullptr;
            }
            const bool anyStandard = std::any_of(
                _searchConfiguration->SearchRuns.begin(), _searchConfiguration->SearchRuns.end(),
                [](const auto& run) {
                    return std::any_of(run.MatchClauses.begin(), run.MatchClauses.end(),
                                       [](const auto& c) { return c->GetSearchMode() != SearchMode::Loose; });
                });
            const auto* registry = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
            if (_includeUnmatchedCategory && _attributeSource == AttributeSource::Default &&
                _searchConfiguration->CombineType == SearchConfiguration::CombineTypes::Or && anyStandard &&
                registry != nullptr) {
                // The registry is read here, on the main thread; the worker only compares.
                std::vector<ElementIdentifier> all;
                for (const auto& element : registry->AllThreeDElements()) {
                    all.push_back(element);
                }
                std::shared_ptr<SearchCategory> unmatched;
                auto job = std::make_shared<core::VoidAsyncJob>([&, name = SearchCategory::Unmatched()] {
                    unmatched = GenerateUnmatchedCategory(reported, all, _searchType, name);
                });
                job->Start();
                while (!job->IsDone()) {
                    co_yield nullptr;
                }
                if (unmatched) {
                    reported.push_back(unmatched);
                    _searchResultAction(unmatched);
                }
            }
        }
    } catch (...) {
        if (_finishedCallback) {
            _finishedCallback();
        }
        throw;
    }
    if (_finishedCallback) {
        _finishedCallback();
    }
}

}  // namespace qzr::attributes
