/*
 * Runs a search's clauses over attribute values and reports the hits as categories, in two ways.
 * AttributeSetRepositoryMatchWorker lets a reader push whole attribute sets through its handler,
 * which fills builders, stores finished collections under ResultsLock and queues the name;
 * DeliverFinishedResults later hands the queued categories to the callback.
 * CombinedSearchMatchWorker gathers values per element, matches them in a background job and keeps
 * the hits in builders until OnFinish. What comes from the key and changeable repositories is
 * copied beforehand on the main thread, since matching happens on others.
 */
#include "attributes/search/MatchWorkers.h"

#include <unordered_set>

#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::attributes {

// The SorviPid builder is made without the attribute name. An unknown source throws instead of
// giving null, so callers use the result unchecked.
std::unique_ptr<ISearchValueCollectionBuilder> MakeSearchValueCollectionBuilder(
    AttributeSource source, SearchMode mode, const std::string& name,
    const std::shared_ptr<const SearchCollectionContext>& context) {
    switch (source) {
        case AttributeSource::Default:
            return std::make_unique<DefaultSearchValueCollectionBuilder>(mode, name, context);
        case AttributeSource::SorviPid:
            return std::make_unique<SorviPidSearchValueCollectionBuilder>(mode, context);
        default:
            throw base::ArgumentOutOfRangeError("attributeSource");
    }
}

namespace {

// Null when the services have no key manager; callers test for it and go on without key
// information.
IAttributeKeyRepository* KeyRepository(const SearchServices& services, AttributeSource source) {
    auto* manager = services.Keys();
    return manager != nullptr ? &(*manager)[source] : nullptr;
}

}  // namespace

// The reader's calls for one provider, on the reader's worker thread.
class AttributeSetRepositoryMatchWorker::DeserializationHandler final : public model::IDeserializeHandler,
                                                                        public IParsedSetWalker {
public:
    // The worker is held by reference and must outlive the handler; the snapshot is shared by the
    // worker's handlers and only read.
    DeserializationHandler(AttributeSetRepositoryMatchWorker& worker,
                           std::shared_ptr<const ChangeableSnapshot> snapshot)
        : _worker(worker), _snapshot(std::move(snapshot)) {}

    // Opens a set: the runs gathered here stay current for the value calls that follow, until
    // HandleAttributeSetFinished clears them. With no run left the answer is false, and a finish
    // call for that name then does nothing.
    bool IsAttributeNameRequested(const std::string* name) override {
        _currentSearchRuns.clear();
        if (_worker.Abort || name == nullptr || !_worker.AttributesKeys.contains(*name)) {
            return false;
        }
        _acceptedValue = nullptr;
        for (const auto& run : _worker.Configuration.SearchRuns) {
            // A run skips the attribute only when all of its clauses exclude the name; if one of
            // two clauses excludes it, the run still takes part.
            const bool excluded =
                std::all_of(run.MatchClauses.begin(), run.MatchClauses.end(),
                            [&](const auto& c) { return c->ExcludedAttributes().contains(*name); });
            if (excluded) {
                // An excluded run still leaves an empty collection in its display mode under the
                // name.
                _worker.AddToResult(SearchValueCollection(run.ValueCollectionDisplayType), *name);
            } else {
                // Each run gets its own builder, so one value can be a hit in several runs without
                // their entries mixing.
                _currentSearchRuns.push_back(
                    {&run, MakeSearchValueCollectionBuilder(_worker.Source, run.ValueCollectionDisplayType,
                                                            *name, _worker._context)});
            }
        }
        return !_currentSearchRuns.empty();
    }

    // Asks every run, as each keeps its own entries, but within a run the first clause that
    // accepts settles it, since the terms are alternatives. The entry is created here, before the
    // elements arrive, and Accepted remembers it so that AddElements can skip the lookup.
    bool IsAttributeValueRequested(const std::string*, const std::string* value) override {
        _acceptedValue = nullptr;
        if (value == nullptr || _worker.Abort) {
            return false;
        }
        bool accepted = false;
        const std::string_view text(*value);
        for (auto& current : _currentSearchRuns) {
            // Reset for each value; otherwise a run that turns this one down would still point to
            // the entry of an earlier value and receive foreign elements.
            current.Accepted = nullptr;
            for (const auto& clause : current.Run->MatchClauses) {
                if (clause->Matches(text)) {
                    current.Accepted = &current.Builder->GetOrCreateSearchValueCollectionEntry(text);
                    accepted = true;
                    break;
                }
            }
        }
        if (accepted) {
            _acceptedValue = value;
            _acceptedText = text;
        }
        return accepted;
    }

    // The clauses of the set's runs, which only read their patterns: safe from the reader's helpers.
    bool MayRequestValue(const std::string*, const std::string_view* value) const override {
        if (value == nullptr) {
            return false;
        }
        // Puts the same question as IsAttributeValueRequested but creates no entries and touches
        // no Accepted pointer. Abort is not looked at, so a yes here can still be turned down
        // there. The run list must not change while helpers are reading it.
        for (const auto& current : _currentSearchRuns) {
            for (const auto& clause : current.Run->MatchClauses) {
                if (clause->Matches(*value)) {
                    return true;
                }
            }
        }
        return false;
    }

    void HandleAttributeValue(const std::string*, const std::string* value,
                              const std::vector<ElementIdentifier>& elements) override {
        AddElements(value, elements);
    }

    // Sends an already parsed set through the same two steps as a streamed one. A missing value
    // becomes a null pointer, which is turned down; otherwise the same pointer goes to both calls,
    // which lets AddElements recognise the value just accepted.
    void WalkParsedValues(const std::string& key, const AttributeValueDictionary& values) override {
        values.Visit([&](const AttributeValue& value, ElementListView elements) {
            const std::string* text = value ? &*value : nullptr;
            if (IsAttributeValueRequested(&key, text)) {
                AddElements(text, elements);
            }
        });
    }

    void AddElements(const std::string* value, ElementListView elements) {
        if (_worker.Abort || value == nullptr) {
            return;
        }
        // The elements of the value just accepted go to the entries found then; of any other value, to
        // the entries it has.
        const bool justAccepted = value == _acceptedValue && value->data() == _acceptedText.data() &&
                                  value->size() == _acceptedText.size();
        // A run that turned the value down has a null Accepted and goes through the lookup as
        // well; if it finds no entry there, the elements are dropped for that run.
        for (auto& current : _currentSearchRuns) {
            HitSet* hits = justAccepted && current.Accepted != nullptr
                               ? current.Accepted
                               : current.Builder->TryGetSearchValueCollectionEntry(*value);
            if (hits != nullptr) {
                hits->AddRange(elements);
            }
        }
        // The remembered entries serve one delivery only; further elements of the same value are
        // placed by lookup.
        _acceptedValue = nullptr;
    }

    // Closes the set in a fixed order: changeable values first, because they need the open
    // builders, then Finish for each run, and the name is queued last.
    void HandleAttributeSetFinished(const std::string* name) override {
        if (name == nullptr || _currentSearchRuns.empty()) {
            return;
        }
        if (_snapshot) {
            const auto changeable = _snapshot->Values.find(*name);
            if (changeable != _snapshot->Values.end()) {
                // Changeable values pass through the same clauses as the values read, so they join
                // the same entries or are turned down alike.
                for (const auto& [value, elements] : changeable->second) {
                    if (IsAttributeValueRequested(name, &value)) {
                        HandleAttributeValue(name, &value, elements);
                    }
                }
            }
        }
        _acceptedValue = nullptr;
        for (auto& [run, builder, accepted] : _currentSearchRuns) {
            auto collections = builder->Finish();
            // Two collections from one run mark the category, a single one does not; for SorviPid
            // even a single one does.
            const bool multiple = collections.size() > 1 || _worker.Source == AttributeSource::SorviPid;
            for (auto& collection : collections) {
                _worker.AddToResult(std::move(collection), *name);
            }
            if (multiple) {
                std::lock_guard lock(_worker.ResultsLock);
                // The category is missing when Finish gave no collection and nothing was stored
                // under the name before, so the flag is set only if it is found.
                if (const auto it = _worker.Results.find(*name); it != _worker.Results.end()) {
                    it->second->HasMultipleInnerCollections = true;
                }
            }
        }
        {
            // Queued only after every run's collections are stored, so DeliverFinishedResults
            // cannot pick up the name halfway through this set. ResultsLock is not held at this
            // point; the two locks are nested only there.
            std::lock_guard lock(_worker._pendingResultsLock);
            _worker._pendingResults.push_back(*name);
        }
        _currentSearchRuns.clear();
    }

    // Each set was already handed over when it finished, so nothing remains for the end.
    void HandleDeserializeFinished() override {}

private:
    AttributeSetRepositoryMatchWorker& _worker;
    std::shared_ptr<const ChangeableSnapshot> _snapshot;
    // One run's state for the current set. Run points into the worker's configuration, whose list
    // of runs must stay unchanged while a set is open.
    struct CurrentRun {
        const SearchRun* Run;
        std::unique_ptr<ISearchValueCollectionBuilder> Builder;
        // The entry of the value last asked for, when the run accepted it.
        HitSet* Accepted = nullptr;
    };
    std::vector<CurrentRun> _currentSearchRuns;
    // The value last accepted, until its elements come.
    const std::string* _acceptedValue = nullptr;
    // Only its address and length are compared, never its characters, so it may outlast the text
    // it was taken from.
    std::string_view _acceptedText;
};

// The context is captured from the member, not from the parameter, which has been moved from by
// then; this relies on _services being declared before _context.
AttributeSetRepositoryMatchWorker::AttributeSetRepositoryMatchWorker(
    SearchServices services, SearchConfiguration searchConfiguration, std::vector<std::string> attributeKeys,
    SearchCategoryCallback searchResultCallback, AttributeSource attributeSource)
    : AbstractMatchWorker(std::move(searchConfiguration), std::move(attributeKeys),
                          std::move(searchResultCallback), attributeSource),
      _services(std::move(services)),
      _context(SearchCollectionContext::Capture(_services)) {}

// Copies values and element lists so that reader threads need not touch the repositories. If a
// repository is missing, the snapshot is empty but not null, which keeps
// CreateDeserializationHandler from trying again.
void AttributeSetRepositoryMatchWorker::TakeSnapshot() {
    auto snapshot = std::make_shared<ChangeableSnapshot>();
    auto* keys = KeyRepository(_services, Source);
    const auto* changeable = _services.ChangeableAttributes();
    if (keys != nullptr && changeable != nullptr) {
        for (const auto& name : OrderedAttributeKeys) {
            const auto info = keys->GetAttributeKeyInfo(name);
            if (!info.IsModelAttribute || !info.IsChangeableAttribute) {
                continue;
            }
            const auto set = (*changeable)[Source].GetAttributeSet(name);
            if (!set) {
                continue;
            }
            auto& values = snapshot->Values[name];
            set->AttributeValueIds().ForEach([&](const AttributeValue& value, ElementListView elements) {
                if (value) {
                    values.emplace_back(*value, elements.ToList());
                }
            });
        }
    }
    _snapshot = std::move(snapshot);
}

std::shared_ptr<model::IDeserializeHandler>
AttributeSetRepositoryMatchWorker::CreateDeserializationHandler() {
    // Taken with the first handler and shared by later ones, so all of them see the changeable
    // values as they stood then.
    if (!_snapshot) {
        TakeSnapshot();
    }
    return std::make_shared<DeserializationHandler>(*this, _snapshot);
}

// Called from reader threads. The first collection for a name creates its category, and later ones
// are added to it, so several runs end up in one category.
void AttributeSetRepositoryMatchWorker::AddToResult(SearchValueCollection collection,
                                                    const std::string& name) {
    std::lock_guard lock(ResultsLock);
    if (const auto it = Results.find(name); it != Results.end()) {
        it->second->SearchValueCollections.Add(std::move(collection));
        return;
    }
    auto category = std::make_shared<SearchCategory>(name, std::move(collection), SearchType(), false);
    // The sort order is the index among the searched keys: with the keys Name and Width, Width
    // gets 1. A name not found there as spelled gets -1.
    const auto position = std::find(OrderedAttributeKeys.begin(), OrderedAttributeKeys.end(), name);
    category->SortOrder = position == OrderedAttributeKeys.end()
                              ? -1
                              : static_cast<std::int32_t>(position - OrderedAttributeKeys.begin());
    Results.emplace(name, std::move(category));
}

// The handler has already matched the data, so the download itself is not used. Finished results
// go out before the count drops, so that a count of zero means they were delivered.
core::Routine AttributeSetRepositoryMatchWorker::ProcessDownloadResult(std::shared_ptr<IDataProvider>) {
    DeliverFinishedResults();
    --RemainingDataProvidersToProcess;
    co_return;
}

// Collects the categories under the locks but calls back after releasing them, so a slow callback
// does not hold up the readers, and one that needs a lock itself does not block.
void AttributeSetRepositoryMatchWorker::DeliverFinishedResults() {
    std::vector<std::shared_ptr<SearchCategory>> complete;
    {
        // Any other code that needs both locks must take them in this order, or two threads could
        // wait for each other.
        std::lock_guard results(ResultsLock);
        std::lock_guard pending(_pendingResultsLock);
        while (!_pendingResults.empty()) {
            const std::string name = std::move(_pendingResults.front());
            _pendingResults.pop_front();
            const auto it = Results.find(name);
            if (it != Results.end() && it->second->SearchValueCollections.Count() > 0) {
                complete.push_back(it->second);
            }
        }
    }
    for (const auto& category : complete) {
        SearchResultCallback(category);
    }
}

CombinedSearchMatchWorker::CombinedSearchMatchWorker(SearchServices services,
                                                     SearchConfiguration searchConfiguration,
                                                     std::vector<std::string> attributeKeys,
                                                     SearchCategoryCallback searchResultCallback,
                                                     AttributeSource attributeSource)
    : AbstractMatchWorker(std::move(searchConfiguration), std::move(attributeKeys),
                          std::move(searchResultCallback), attributeSource),
      _services(std::move(services)),
      _context(SearchCollectionContext::Capture(_services)) {
    // Every searched key gets its slot now. The matching jobs test names against this map without
    // a lock, so no key may be added later. Keys that differ only in case share one slot.
    for (const auto& key : OrderedAttributeKeys) {
        if (!_results.contains(key)) {
            _results.insert({key, {}});
        }
    }
}

// Jobs work through a plain pointer to this worker, so they must be over before its members are
// destroyed.
CombinedSearchMatchWorker::~CombinedSearchMatchWorker() {
    _jobs.StopAndWait();
}

std::shared_ptr<model::IDeserializeHandler> CombinedSearchMatchWorker::CreateDeserializationHandler() {
    throw base::NotSupportedError("The combined search reads no attribute sets");
}

// Returns early with nothing when there is no custom store or no searched key is custom, which
// spares a repository query per element.
std::unordered_map<ElementIdentifier, AttributeValues> CombinedSearchMatchWorker::CustomValues(
    const ElementValues& elementValues) const {
    std::unordered_map<ElementIdentifier, AttributeValues> custom;
    auto* keys = KeyRepository(_services, Source);
    if (keys == nullptr || !keys->GetCustomAttributeStore()) {
        return custom;
    }
    const bool searchesCustom =
        std::any_of(OrderedAttributeKeys.begin(), OrderedAttributeKeys.end(),
                    [&](const std::string& key) { return keys->IsCustomAttribute(key); });
    if (!searchesCustom) {
        return custom;
    }
    for (const auto& [element, values] : elementValues) {
        AttributeValues extra;
        for (auto&& [name, value] : keys->GetCustomAttributes(element, *values)) {
            // The element's own value wins over a custom one of the same name: with its own Color
            // and custom Color and Size, only Size is added.
            if (!values->contains(name) && !extra.contains(name)) {
                extra.insert({name, value});
            }
        }
        // Elements without additions are left out, and FindMatches then uses their given values
        // without copying them.
        if (!extra.empty()) {
            custom.emplace(element, std::move(extra));
        }
    }
    return custom;
}

// Gathers the element values of either kind of download, matches them in a job and yields until it
// is done. A download of another kind or without values just lowers the count, so the search can
// still come to its end.
core::Routine CombinedSearchMatchWorker::ProcessDownloadResult(std::shared_ptr<IDataProvider> download) {
    ElementValues elementValues;
    std::shared_ptr<const model::AttributeLookupGroup> group;
    if (auto* changeable = dynamic_cast<ChangeableAttributeLookupGroupProvider*>(download.get())) {
        for (const auto& [element, values] : changeable->AttributeLookupGroup) {
            elementValues.emplace_back(element, &values);
        }
    } else if (auto* lookup = dynamic_cast<ILookupGroupDataProvider*>(download.get())) {
        group = lookup->LookupGroup();
        if (!group) {
            core::Logger().LogError("A search could not read all attributes: one lookup group is missing");
        } else {
            for (const auto& [element, values] : group->Elements()) {
                if (values) {
                    elementValues.emplace_back(element, values.get());
                }
            }
        }
    }
    if (!elementValues.empty()) {
        // Custom values come from the key repository, which only the main thread reads.
        auto custom = std::make_shared<std::unordered_map<ElementIdentifier, AttributeValues>>(
            CustomValues(elementValues));
        // The values are plain pointers into the download or its group, so the job holds both to
        // keep them alive.
        auto job = _jobs.Start([this, values = std::move(elementValues), custom, group, download] {
            FindMatches(values, *custom);
        });
        // Waits without blocking the calling thread. The count drops only after the job has ended,
        // which matters because OnFinish reads the builders without a lock.
        while (!job->IsDone()) {
            co_yield nullptr;
        }
    }
    --RemainingDataProvidersToProcess;
}

// Works on a job's thread. When Abort is set it stops before the next element, and hits already
// stored stay in the builders.
void CombinedSearchMatchWorker::FindMatches(
    const ElementValues& elementValues,
    const std::unordered_map<ElementIdentifier, AttributeValues>& customValues) {
    // Local to this call, so verdicts need no lock. Its value keys ignore case, so "STEEL" takes
    // over the verdict found for "Steel"; clauses must therefore not tell the two apart.
    MatchCache cache;
    for (const auto& run : Configuration.SearchRuns) {
        for (const auto& clause : run.MatchClauses) {
            cache[clause.get()];
        }
    }
    for (const auto& [element, given] : elementValues) {
        if (Abort) {
            return;
        }
        const auto custom = customValues.find(element);
        const AttributeValues* values = given;
        // A copy is made only for elements with custom values; the given map belongs to the
        // download and stays unchanged.
        AttributeValues joined;
        if (custom != customValues.end()) {
            joined = *given;
            for (const auto& [name, value] : custom->second) {
                joined.insert({name, value});
            }
            values = &joined;
        }
        for (const auto& run : Configuration.SearchRuns) {
            CheckElementForMatches(element, *values, run, cache);
        }
    }
}

// Gathers the hits of each clause first and stores them only when no clause came away empty. For
// "steel" and "200", an element with Material steel and Width 200 is entered under both
// attributes; without a 200 it is entered nowhere. The gathered pointers refer to the values
// passed in and hold for this call only.
bool CombinedSearchMatchWorker::CheckElementForMatches(const ElementIdentifier& element,
                                                       const AttributeValues& values, const SearchRun& run,
                                                       MatchCache& cache) {
    std::vector<std::vector<std::pair<const std::string*, const std::string*>>> hits(run.MatchClauses.size());
    for (std::size_t c = 0; c < run.MatchClauses.size(); ++c) {
        const auto& clause = *run.MatchClauses[c];
        auto& judged = cache[&clause];
        for (const auto& [name, value] : values) {
            if (!value || !_results.contains(name)) {
                continue;
            }
            // Many elements carry the same value, so each clause judges a value once per
            // FindMatches call.
            auto known = judged.find(*value);
            if (known == judged.end()) {
                known = judged.emplace(*value, clause.Matches(*value)).first;
            }
            if (known->second) {
                hits[c].emplace_back(&name, &*value);
            }
        }
        if (hits[c].empty()) {
            return false;
        }
    }
    // Only the storing is locked; matching runs outside the lock, so jobs do not wait for each
    // other's patterns.
    std::lock_guard lock(_resultsLock);
    for (const auto& clauseHits : hits) {
        for (const auto& [name, value] : clauseHits) {
            GetSearchValueCollectionBuilder(*name, run.ValueCollectionDisplayType)
                .GetOrCreateSearchValueCollectionEntry(*value)
                .Add(element);
        }
    }
    return true;
}

// The caller must hold _resultsLock and pass a name that is in _results, as the find is not
// checked. Runs with the same display mode share one builder, which is made with the spelling of
// the searched key, not that of the element's attribute.
ISearchValueCollectionBuilder& CombinedSearchMatchWorker::GetSearchValueCollectionBuilder(
    const std::string& name, SearchMode mode) {
    auto& [key, builders] = *_results.find(name);
    for (auto& builder : builders) {
        if (builder->UsedSearchMode() == mode) {
            return *builder;
        }
    }
    builders.push_back(MakeSearchValueCollectionBuilder(Source, mode, key, _context));
    return *builders.back();
}

// Builds one category per searched attribute from all of its builders. An attribute without hits
// has no merged ids and is not reported.
void CombinedSearchMatchWorker::OnFinish() {
    for (auto& [name, builders] : _results) {
        auto category = std::make_shared<SearchCategory>(name, std::nullopt, SearchType(), false);
        for (auto& builder : builders) {
            auto collections = builder->Finish();
            if (collections.size() > 1 || Source == AttributeSource::SorviPid) {
                category->HasMultipleInnerCollections = true;
            }
            category->SearchValueCollections.Add(std::move(collections));
        }
        if (!category->SearchValueCollections.GetMergedIds().empty()) {
            SearchResultCallback(category);
        }
    }
}

}  // namespace qzr::attributes
