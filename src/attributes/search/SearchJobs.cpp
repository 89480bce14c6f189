/*
 * Runs searches as routines that yield between steps, so that a search can be spread over time and
 * aborted. SearchQuery takes a finished configuration, while Search first parses the search text
 * into one; both drive RunSearchQuery, which builds a coordinator with a match worker for the
 * combine type and steps it. Search keeps the categories it passes on, since after the query it
 * may work out from them which elements no standard search found. That comparison runs in a job of
 * its own while the routine keeps yielding.
 */
#include "attributes/search/SearchJobs.h"

#include <unordered_set>

#include "attributes/search/MatchWorkers.h"
#include "attributes/search/SearchDownloadCoordinator.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::attributes {

namespace {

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

SearchQuery::SearchQuery(SearchServices services, std::vector<std::string> attributeKeys,
                         SearchConfiguration searchConfiguration, SearchCategoryCallback searchResultAction,
                         ProgressCallback progressChanged, AttributeSource attributeSource)
    : _services(std::move(services)),
      _searchResultAction(std::move(searchResultAction)),
      _progressChanged(std::move(progressChanged)),
      _attributeKeys(std::move(attributeKeys)),
      _attributeSource(attributeSource),
      _searchConfiguration(std::move(searchConfiguration)) {}

core::Routine SearchQuery::Execute() {
    Running running(*this);
    // Passing *this as the owner is what lets an abort of this object reach the coordinator.
    auto run = RunSearchQuery(_services, _searchConfiguration, _attributeKeys, _searchResultAction,
                              _progressChanged, _attributeSource, *this);
    while (run.Step()) {
        co_yield nullptr;
    }
}

namespace {

std::shared_ptr<SearchDownloadCoordinator> MakeCoordinator(const SearchServices& services,
                                                           const SearchConfiguration& configuration,
                                                           const std::vector<std::string>& attributeKeys,
                                                           SearchCategoryCallback found,
                                                           ProgressCallback progressChanged,
                                                           AttributeSource attributeSource) {
    auto coordinator = std::make_shared<SearchDownloadCoordinator>(services, std::move(progressChanged));
    switch (configuration.CombineType) {
        case SearchConfiguration::CombineTypes::Or:
            coordinator->Init(std::make_shared<AttributeSetRepositoryMatchWorker>(
                services, configuration, attributeKeys, std::move(found), attributeSource));
            break;
        case SearchConfiguration::CombineTypes::And:
            coordinator->Init(std::make_shared<CombinedSearchMatchWorker>(
                services, configuration, attributeKeys, std::move(found), attributeSource));
            break;
        default:
            throw base::ArgumentOutOfRangeError("CombineType");
    }
    return coordinator;
}

// One step of the coordinator; a failure is logged and ends its run, as the executor does with a job.
bool StepLogged(core::Routine& steps) {
    try {
        return steps.Step();
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
    } catch (...) {
        core::Logger().LogError("Unknown error in a step routine");
    }
    // A caught failure gives the same answer as a finished run, so the caller's loop ends without
    // telling the two apart.
    return false;
}

}  // namespace

// A coroutine keeps reference parameters as references: services, configuration, attributeKeys and
// owner must live until the routine ends, whereas the two callbacks are held by the routine
// itself.
core::Routine RunSearchQuery(const SearchServices& services, const SearchConfiguration& configuration,
                             const std::vector<std::string>& attributeKeys, SearchCategoryCallback found,
                             ProgressCallback progressChanged, AttributeSource attributeSource,
                             const core::IExecutable& owner) {
    // The coordinator's steps are this routine's: the search is one job of the executor, whose abort
    // reaches the coordinator at its next step. A search that cannot begin, or whose steps fail, ends
    // here; its caller goes on.
    std::shared_ptr<SearchDownloadCoordinator> coordinator;
    try {
        coordinator = MakeCoordinator(services, configuration, attributeKeys, std::move(found),
                                      std::move(progressChanged), attributeSource);
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        co_return;
    }
    // Declared after the coordinator, so the steps are destroyed before the object they run on.
    auto steps = coordinator->Execute();
    while (true) {
        // Asked before each step, so an abort set between two steps is handed on first; the
        // coordinator is then still stepped until it ends by itself.
        if (owner.Abort()) {
            coordinator->SetAbort(true);
        }
        if (!StepLogged(steps)) {
            co_return;
        }
        co_yield nullptr;
    }
}

// An empty progress callback is replaced by one that does nothing, so it can be called without a
// test; the finished callback is tested where it is called. Without a key manager the attribute
// list stays empty.
Search::Search(SearchServices services, std::string searchValue, SearchCategoryCallback searchResultAction,
               std::function<void()> finishedCallback, ProgressCallback progressChanged,
               AttributeSource attributeSource, bool includeUnmatchedCategory)
    : _services(std::move(services)),
      _searchValue(std::move(searchValue)),
      _searchResultAction(std::move(searchResultAction)),
      _finishedCallback(std::move(finishedCallback)),
      _progressChanged(progressChanged ? std::move(progressChanged) : [](std::int32_t) {}),
      _attributeSource(attributeSource),
      _searchType(SearchTypeOf(attributeSource)),
      _includeUnmatchedCategory(includeUnmatchedCategory) {
    if (auto* manager = _services.Keys()) {
        auto& keys = (*manager)[attributeSource];
        NameSet seen;
        const auto add = [&](const std::vector<std::string>& names) {
            for (const auto& name : names) {
                if (seen.insert(name).second) {
                    _attributesToSearch.push_back(name);
                }
            }
        };
        // The order of these calls sets the order of the list: priority keys come first, and a
        // name found in several lists keeps its first place. Lists A B, then B C, then A D give A
        // B C D.
        add(keys.PriorityAttributeKeys());
        add(keys.NonPriorityAttributeKeys());
        add(keys.ChangeableAttributeKeyList());
    }
}

// Gathers the elements of allElements that no collection other than a loose one has hit, in their
// given order, under a single value of a new category. Returns null when none is left, so no empty
// category is reported.
std::shared_ptr<SearchCategory> Search::GenerateUnmatchedCategory(
    const std::vector<std::shared_ptr<SearchCategory>>& categories,
    const std::vector<ElementIdentifier>& allElements, SearchTypes searchType, std::string name) {
    // Every standard collection counts, the sketch views' too: an element found in any of them is matched.
    ElementIdentifierSet matched;
    for (const auto& category : categories) {
        for (const auto& collection : category->SearchValueCollections.GetCollectionEntries()) {
            // A loose hit does not count as a match: an element found by loose search alone is
            // still listed as unmatched.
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
    // The sizes are unsigned and matched may hold elements missing from allElements, so the
    // difference is guarded: 10 elements with 4 matched reserve 6, while 3 with 5 matched reserve
    // 0 instead of wrapping round.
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

core::Routine Search::Execute() {
    Running running(*this);
    try {
        // Categories of an earlier run must not count as matches of this one.
        _reported.clear();
        auto& reported = _reported;
        auto* manager = _services.Keys();
        _searchConfiguration = SearchRunParser::ParseCommands(
            _searchValue, manager != nullptr ? &(*manager)[_attributeSource] : nullptr, _attributesToSearch,
            [this](const char* term) { ShowSearchRefusal(_services, term); });
        if (_searchConfiguration) {
            auto query = RunSearchQuery(
                _services, *_searchConfiguration, _attributesToSearch,
                [this](std::shared_ptr<SearchCategory> category) {
                    // The category is stored before it is passed on, since the move leaves this
                    // pointer empty.
                    _reported.push_back(category);
                    _searchResultAction(std::move(category));
                },
                _progressChanged, _attributeSource, *this);
            while (query.Step()) {
                co_yield nullptr;
            }
            // With nothing but loose clauses, GenerateUnmatchedCategory would skip their
            // collections and list all elements as unmatched, so at least one other clause is
            // required.
            const bool anyStandard = std::any_of(
                _searchConfiguration->SearchRuns.begin(), _searchConfiguration->SearchRuns.end(),
                [](const auto& run) {
                    return std::any_of(run.MatchClauses.begin(), run.MatchClauses.end(),
                                       [](const auto& c) { return c->GetSearchMode() != SearchMode::Loose; });
                });
            const auto* registry = _services.Elements();
            if (_includeUnmatchedCategory && _attributeSource == AttributeSource::Default &&
                _searchConfiguration->CombineType == SearchConfiguration::CombineTypes::Or && anyStandard &&
                registry != nullptr) {
                // The registry is read here, on the main thread; the worker only compares.
                std::vector<ElementIdentifier> all;
                for (const auto& element : registry->AllThreeDElements()) {
                    all.push_back(element);
                }
                std::shared_ptr<SearchCategory> unmatched;
                // The job borrows all, reported and unmatched from this routine's frame, so
                // unmatched is read once IsDone is true and reported is left alone until then. The
                // name is fetched here, when the lambda is made, not inside the job.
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
    // Kept outside the try block, so that a callback that throws here is not called a second time
    // by the handler, which calls it for a failed search before passing the error on.
    if (_finishedCallback) {
        _finishedCallback();
    }
}

}  // namespace qzr::attributes
