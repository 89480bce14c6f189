/*
 * Resolves attribute queries to element ids, letting many queries share the reading of each
 * attribute. A query becomes a job with its parsed conditions and a running result; jobs wait in a
 * queue and enter the active batch as places come free. Execute handles one attribute per round:
 * it gathers the active queries' conditions on it, obtains the attribute's set, merges the hits on
 * a worker and then drops those conditions. A job without conditions left is reported through the
 * callback, so results arrive in order of completion and carry an index. The routine waits by
 * yielding and leaves the jobs alone while a merge is running.
 */
#include "attributes/search/MultiSearchQuery.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/query/SelectionAttributeSet.h"
#include "attributes/search/SearchRunParser.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "model/elements/MasterElementStorage.h"
#include "shared/text/SearchRegex.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::attributes {

using shared::SearchRegex;

namespace {

using ElementSet = ElementBits;
using JobList = MultiSearchQuery::JobList;
using QueryJob = MultiSearchQuery::QueryJob;

// A job with two conditions on the same text is listed twice. Merging the same hits twice changes
// nothing, for a union as for an intersection.
template <typename Map, typename Key>
void AddJobToList(Map& dictionary, const Key& key, const std::shared_ptr<MultiSearchQuery::QueryJob>& job) {
    dictionary[key].push_back(job);
}

bool Contains(const std::vector<std::string>& list, std::string_view text, bool ignoreCase) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& entry) {
        return ignoreCase ? core::Utf8::EqualsIgnoreCase(entry, text) : entry == text;
    });
}

}  // namespace

// Parses the query once into conditions, kept in query order, and a sorted list of attribute names
// that serves the ordering of jobs and the choice of sets to read. Names are compared exactly
// here, so "Type" and "type" both stay in the list.
MultiSearchQuery::QueryJob::QueryJob(std::string query, std::int32_t index)
    : _query(std::move(query)), _index(index) {
    for (auto& [key, value] : shared::PredicateParser::ParseAttributes(_query)) {
        if (!Contains(_allConditionAttributes, key, false)) {
            // The name is copied here because the next step moves it into the condition.
            _allConditionAttributes.push_back(key);
        }
        _pendingConditions.emplace_back(std::move(key), std::move(value));
    }
    std::stable_sort(
        _allConditionAttributes.begin(), _allConditionAttributes.end(),
        [](const std::string& a, const std::string& b) { return core::Utf8::CompareIgnoreCase(a, b) < 0; });
}

// A job that never merged anything, such as one whose query holds no conditions, gives an empty
// list.
std::vector<ElementIdentifier> MultiSearchQuery::QueryJob::Elements() const {
    return _result ? _result->Elements() : std::vector<ElementIdentifier>{};
}

// The first result is taken as it is; intersecting with an empty start would lose everything. With
// {1, 2} followed by {2, 3}, append gives {1, 2, 3} and otherwise {2} remains.
void MultiSearchQuery::QueryJob::MergeTemporaryResult(const ElementSet& elements, bool append) {
    if (!_result) {
        _result = elements;
    } else if (append) {
        _result->UniteWith(elements);
    } else {
        _result->IntersectWith(elements);
    }
}

// Merging nothing empties an intersection for good, while a union keeps what its other conditions
// found.
void MultiSearchQuery::QueryJob::FailCondition(bool append) {
    MergeTemporaryResult({}, append);
}

// Ignores case as GatherConditions does, so exactly the conditions that were gathered for the
// attribute are removed, in whatever spelling.
void MultiSearchQuery::QueryJob::RemoveConditionByAttribute(std::string_view attribute) {
    std::erase_if(_pendingConditions, [&](const Condition& condition) {
        return core::Utf8::EqualsIgnoreCase(condition.first, attribute);
    });
}

const std::string* MultiSearchQuery::QueryJobPriorityComparer::GetElementAt(
    std::size_t index, const std::vector<std::string>& list) {
    return index < list.size() ? &list[index] : nullptr;
}

// Compares the sorted name lists entry by entry, and a list that is the beginning of another comes
// first: {"Name"} before {"Name", "Type"}. Queries on the same attributes thus become neighbours,
// tend to be active together and can share one reading of a set.
int MultiSearchQuery::QueryJobPriorityComparer::Compare(const QueryJob& x, const QueryJob& y) const {
    const auto& a = x.AllConditionAttributes();
    const auto& b = y.AllConditionAttributes();
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string* left = GetElementAt(i, a);
        const std::string* right = GetElementAt(i, b);
        if (left == nullptr || right == nullptr) {
            return left == right ? 0 : (left == nullptr ? -1 : 1);
        }
        if (const int order = core::Utf8::CompareIgnoreCase(*left, *right); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return 0;
}

// Missing services are allowed. Without Elements there is no storage to look up uids in, and
// without Keys there is no repository to check attribute names against.
MultiSearchQuery::MultiSearchQuery(const QueryServices& services, AttributeSource attributeSource,
                                   std::function<void(Result)> callback, bool append)
    : _callback(std::move(callback)),
      _append(append),
      _attributeSource(attributeSource),
      _services(services) {
    if (services.Elements != nullptr) {
        _elementStorage = &services.Elements->GetThreeDElementStorage();
    }
    if (services.Keys != nullptr) {
        _attributeKeyRepository = &(*services.Keys)[attributeSource];
    }
}

// Runs a single query with index 0 and hands on only the elements of its result. Of the
// constructors here, this is the one that enables special attributes.
MultiSearchQuery::MultiSearchQuery(const QueryServices& services, std::string query,
                                   AttributeSource attributeSource,
                                   std::function<void(std::vector<ElementIdentifier>)> callback,
                                   const std::vector<std::string>& enabledSpecialAttributes, bool append,
                                   bool isCustomAttributeInitialization)
    : MultiSearchQuery(
          services, attributeSource,
          [callback = std::move(callback)](Result result) { callback(std::move(result.Elements)); }, append) {
    _enabledSpecialAttributes.insert(enabledSpecialAttributes.begin(), enabledSpecialAttributes.end());
    _isCustomAttributeInitialization = isCustomAttributeInitialization;
    _pendingQueries.push_back(std::make_shared<QueryJob>(std::move(query), 0));
}

MultiSearchQuery::MultiSearchQuery(const QueryServices& services, const std::vector<std::string>& queries,
                                   AttributeSource attributeSource, std::function<void(Result)> callback,
                                   bool append, std::int32_t batchSize)
    : MultiSearchQuery(services, attributeSource, std::move(callback), append) {
    // A batch of 0 would never admit a job, and Execute would loop without end while queries are
    // pending.
    _batchSize = std::max<std::int32_t>(1, batchSize);
    std::vector<std::shared_ptr<QueryJob>> jobs;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // The index is taken before sorting, so it still tells the caller which of its queries a
        // result belongs to.
        jobs.push_back(std::make_shared<QueryJob>(queries[i], static_cast<std::int32_t>(i)));
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& x, const auto& y) {
        return QueryJobPriorityComparer{}.Compare(*x, *y) < 0;
    });
    _pendingQueries.assign(jobs.begin(), jobs.end());
}

// The attribute's name may be written in any case, but it has to be enabled under the exact key. A
// real or changeable attribute of exactly that name takes precedence and is read like any other.
bool MultiSearchQuery::IsSpecialSelectionAttribute(const std::string& attribute) const {
    if (!core::Utf8::EqualsIgnoreCase(attribute, SelectionAttributeKey) ||
        !_enabledSpecialAttributes.contains(SelectionAttributeKey)) {
        return false;
    }
    if (_attributeKeyRepository == nullptr) {
        return true;
    }
    const auto all = _attributeKeyRepository->AllAttributeKeysList();
    return !(all && Contains(*all, SelectionAttributeKey, false)) &&
           !Contains(_attributeKeyRepository->ChangeableAttributeKeyList(), SelectionAttributeKey, false);
}

namespace {

// The elements of each text's value, gathered in one look at every value of the map.
template <typename Set>
std::unordered_map<std::string, Set> GatherValueHits(const IAttributeValueMap& values,
                                                     const std::vector<std::string>& texts) {
    // The texts are looked up in place; both tables are made at their full size at once.
    std::unordered_map<std::string_view, std::size_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> index;
    // The index holds views into texts, so that list must not change while the index is in use. Of
    // texts that differ only in case the first is kept, and hits are filed under its spelling: for
    // "Pump" and "PUMP" the entry is "Pump".
    index.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        index.try_emplace(texts[i], i);
    }
    std::unordered_map<std::string, Set> hits;
    if (index.empty()) {
        return hits;
    }
    hits.reserve(index.size());
    // Every value is looked at: the missing values and the text "NULL" are two entries of the map.
    VisitEntries(values, [&](const AttributeValue& value, ElementListView elements) {
        // A missing value is looked up as "NULL", so a query for that text finds the elements
        // without a value as well as those whose value is the text.
        const auto found = index.find(value ? std::string_view(*value) : std::string_view("NULL"));
        if (found != index.end()) {
            // Values that differ only in case add to the same entry. A text that no value matches
            // gets no entry, which callers have to treat as no hits.
            auto& hit = hits[texts[found->second]];
            if constexpr (std::is_same_v<Set, ElementBits>) {
                hit.Insert(elements.begin(), elements.end());
            } else {
                hit.insert(elements.begin(), elements.end());
            }
        }
    });
    return hits;
}

}  // namespace

// Collects what one pattern finds over all values before it is merged. Merging value by value
// would intersect the values of one condition with each other: "P*" matching "P1" on element 1 and
// "P2" on element 2 would end up empty.
struct MultiSearchQuery::TemporaryConditionResult {
    std::shared_ptr<MultiSearchQuery::QueryJob> QueryJob;
    ElementBits Result;
};

namespace {

// The conditions of the active queries on one attribute, and what the merge makes of them. The loader and
// the merge job share it with the query's routine, which may be abandoned while they run.
struct AttributeMatch {
    // Elements already found through their uid, with the jobs that asked for them; these need no
    // set.
    std::unordered_map<ElementIdentifier, JobList> uidSearches;
    std::vector<std::pair<std::shared_ptr<const SearchRegex>, MultiSearchQuery::TemporaryConditionResult>>
        regexSearches;
    // Keyed without regard to case, so queries for "pump" and "PUMP" share one lookup.
    std::unordered_map<std::string, JobList, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> normalSearches;
    // Jobs with a condition that names no value.
    JobList withoutValue;
    // Stays null when nothing has to be read and also when reading failed; the routine tells the
    // two apart.
    std::shared_ptr<IAttributeSet> set;
    // Written by the merge job and read by the routine once that job is done.
    bool failed = false;
};

// The conditions of the active queries on one attribute, sorted by how they are matched.
std::shared_ptr<AttributeMatch> GatherConditions(const MultiSearchQuery& query,
                                                 model::elements::ElementStorage* elementStorage,
                                                 const std::string& attribute, const JobList& active) {
    const auto shared = std::make_shared<AttributeMatch>();
    auto& uidSearches = shared->uidSearches;
    auto& regexSearches = shared->regexSearches;
    auto& normalSearches = shared->normalSearches;
    auto& withoutValue = shared->withoutValue;
    for (const auto& job : active) {
        for (const auto& condition : job->PendingConditions()) {
            if (!core::Utf8::EqualsIgnoreCase(condition.first, attribute)) {
                continue;
            }
            core::Guid guid;
            ElementIdentifier element;
            // The uid shortcut comes first and needs the element to be in the storage. A uid that
            // is not found there goes on to the branches below and is matched as an ordinary
            // value.
            if (query.CanUseUidOptimization(condition, guid) && elementStorage != nullptr &&
                elementStorage->TryGetElementStorageIdentifier(guid, element)) {
                AddJobToList(uidSearches, element, job);
            } else if (!condition.second) {
                // A condition without "=" names no value: it matches nothing.
                withoutValue.push_back(job);
            } else if (!SearchRunParser::ContainsPatterns(*condition.second)) {
                AddJobToList(normalSearches, *condition.second, job);
            } else {
                // Each pattern condition gets its own expression and its own result, even if two
                // queries use the same pattern.
                regexSearches.emplace_back(
                    std::make_shared<const SearchRegex>(
                        SearchRunParser::ConvertSearchKeyToValidRegex(*condition.second, true)),
                    MultiSearchQuery::TemporaryConditionResult{job, ElementSet{}});
            }
        }
    }
    return shared;
}

// Merges into each query what its conditions on the attribute find: on a worker, with the set read.
void MatchConditions(AttributeMatch& match, const std::string& attribute, bool append) {
    // The names are bound by position, so their order has to follow the order of the members in
    // AttributeMatch. The binding is by reference: setting mergeFailed sets match.failed.
    auto& [uidSearches, regexSearches, normalSearches, withoutValue, set, mergeFailed] = match;
    try {
        for (const auto& [element, jobs] : uidSearches) {
            for (const auto& job : jobs) {
                ElementSet one;
                one.Insert(element);
                job->MergeTemporaryResult(one, append);
            }
        }
        for (const auto& job : withoutValue) {
            job->MergeTemporaryResult({}, append);
        }
        // The uid conditions and those without a value are settled by now. If a set was needed but
        // could not be read, FailConditions settles the rest.
        if (!set) {
            return;
        }
        if (!regexSearches.empty()) {
            VisitEntries(set->AttributeValueIds(),
                         [&](const AttributeValue& value, ElementListView elements) {
                             // Elements without a value never match a pattern, whereas the plain
                             // text "NULL" does find them.
                             if (!value) {
                                 return;
                             }
                             for (auto& [regex, gathered] : regexSearches) {
                                 if (regex->IsMatch(*value)) {
                                     gathered.Result.Insert(elements.begin(), elements.end());
                                 }
                             }
                         });
        }
        std::vector<std::string> texts;
        for (const auto& [text, jobs] : normalSearches) {
            texts.push_back(text);
        }
        const auto normalHits = GatherValueHits<ElementSet>(set->AttributeValueIds(), texts);
        for (auto& [regex, gathered] : regexSearches) {
            gathered.QueryJob->MergeTemporaryResult(gathered.Result, append);
        }
        // A text without hits still merges an empty set. Skipping it would leave an intersection
        // as wide as the other conditions made it.
        for (const auto& [value, jobs] : normalSearches) {
            const auto hits = normalHits.find(value);
            for (const auto& job : jobs) {
                job->MergeTemporaryResult(hits != normalHits.end() ? hits->second : ElementSet{}, append);
            }
        }
    } catch (const std::exception& error) {
        // The error is logged and kept as a flag, so the routine can fail the conditions after the
        // job has ended instead of receiving an exception from it.
        core::Logger().LogError("Query attribute " + attribute + " could not be matched: " + error.what());
        mergeFailed = true;
    }
}

// An attribute that could not be read never widens a query: its conditions match nothing.
void FailConditions(const AttributeMatch& match, const std::string& attribute, bool append) {
    core::Logger().LogWarning("Query attribute " + attribute +
                              " could not be read; its conditions match nothing");
    // Uid conditions and those without a value are left out, since they do not depend on the set
    // that was read.
    for (const auto& [regex, gathered] : match.regexSearches) {
        gathered.QueryJob->FailCondition(append);
    }
    for (const auto& [value, jobs] : match.normalSearches) {
        for (const auto& job : jobs) {
            job->FailCondition(append);
        }
    }
}

}  // namespace

// Gives the same lookup to callers that want ordinary sets of ids. Texts without hits are absent
// from the result.
std::unordered_map<std::string, std::unordered_set<ElementIdentifier>> MultiSearchQuery::FindValueHits(
    const IAttributeValueMap& values, const std::vector<std::string>& texts) {
    return GatherValueHits<std::unordered_set<ElementIdentifier>>(values, texts);
}

// Applies only to the default source and to a value that parses as a whole GUID; anything else has
// to be matched against the set. The guid is written only when the answer is true.
bool MultiSearchQuery::CanUseUidOptimization(const Condition& condition, core::Guid& guid) const {
    if (!core::Utf8::EqualsIgnoreCase(condition.first, "uid") || !condition.second ||
        _attributeSource != AttributeSource::Default) {
        return false;
    }
    const auto parsed = core::Guid::TryParse(*condition.second);
    if (!parsed) {
        return false;
    }
    guid = *parsed;
    return true;
}

// Fills the batch from the front of the queue and notes the attributes the new jobs need, in order
// of first request. A name still waiting is not added again. Execute removes a name when its turn
// comes, so a job that joins later can request the same attribute anew.
void MultiSearchQuery::EnqueueNewJobs(JobList& activeQueries, NameSet& requiredAttributes,
                                      std::vector<std::string>& requiredOrder) {
    while (activeQueries.size() < static_cast<std::size_t>(_batchSize) && !_pendingQueries.empty()) {
        auto job = std::move(_pendingQueries.front());
        _pendingQueries.pop_front();
        for (const auto& attribute : job->AllConditionAttributes()) {
            if (requiredAttributes.insert(attribute).second) {
                requiredOrder.push_back(attribute);
            }
        }
        activeQueries.push_back(std::move(job));
    }
    _maxActive = std::max(_maxActive, activeQueries.size());
}

// Jobs may have joined since the read was started, so its filter can be too narrow. A read limited
// to "A" does not serve a round that also asks for "B", nor one with a pattern. An unfiltered set
// serves every condition, and a read that delivered nothing serves none.
bool MultiSearchQuery::SetRead::Covers(
    const std::unordered_map<std::string, JobList, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>& texts,
    bool byPattern) const {
    if (*Delivered == nullptr) {
        return false;
    }
    if (!Filter) {
        return true;
    }
    return !byPattern && std::all_of(texts.begin(), texts.end(),
                                     [&](const auto& entry) { return Filter->contains(entry.first); });
}

// There are three answers: no value at all means nothing has to be read, a null filter means the
// whole set, and otherwise the filter lists the texts wanted. Conditions settled by uid or lacking
// a value are skipped, in line with GatherConditions.
std::optional<std::shared_ptr<const AttributeValueFilter>> MultiSearchQuery::ValuesToRead(
    const JobList& active, const std::string& attribute) const {
    auto texts = std::make_shared<AttributeValueFilter>();
    bool byPattern = false;
    for (const auto& job : active) {
        for (const auto& condition : job->PendingConditions()) {
            core::Guid guid;
            ElementIdentifier element;
            if (!core::Utf8::EqualsIgnoreCase(condition.first, attribute) || !condition.second ||
                (CanUseUidOptimization(condition, guid) && _elementStorage != nullptr &&
                 _elementStorage->TryGetElementStorageIdentifier(guid, element))) {
                continue;
            }
            if (SearchRunParser::ContainsPatterns(*condition.second)) {
                byPattern = true;
            } else {
                texts->insert(*condition.second);
            }
        }
    }
    if (byPattern) {
        return std::shared_ptr<const AttributeValueFilter>();
    }
    if (texts->empty()) {
        return std::nullopt;
    }
    return texts;
}

void MultiSearchQuery::StartReadsAhead(const JobList& active, const std::vector<std::string>& requiredOrder,
                                       SetReads& reads) const {
    // Counts the reads held in the map, finished or not. A place comes free only when Execute
    // takes a read over.
    constexpr std::size_t MostAtOnce = 4;
    auto* manager = _services.Keys;
    if (manager == nullptr || !AttributeServices::ModelFinishedLoading()) {
        return;
    }
    for (const auto& name : requiredOrder) {
        if (reads.size() >= MostAtOnce) {
            return;
        }
        // Only the package's own files: the other sets are in memory already.
        const auto info = (*manager)[_attributeSource].GetAttributeKeyInfo(name);
        if (reads.contains(name) || IsSpecialSelectionAttribute(name) || !info.IsModelAttribute ||
            info.IsCustomAttribute || info.IsChangeableAttribute ||
            HasChangeableValues(_attributeSource, name) ||
            manager->ParsedSets().Find(_attributeSource, name)) {
            continue;
        }
        // A set matched by pattern is read whole (and kept among the parsed sets); one of plain values
        // holds those values only.
        auto values = ValuesToRead(active, name);
        if (!values) {
            continue;
        }
        // The loader's callback writes through a shared slot, so the delivery still arrives after
        // the record has been moved into the map and out again.
        SetRead read{nullptr, *values, std::make_shared<std::shared_ptr<IAttributeSet>>()};
        read.Loader = std::make_shared<AttributeSetLoader>(
            [delivered = read.Delivered](std::shared_ptr<IAttributeSet> set) { *delivered = std::move(set); },
            name, _attributeSource, true, _isCustomAttributeInitialization);
        if (read.Filter) {
            read.Loader->SetValueFilter(read.Filter);
        }
        // On the executor this query runs on; without one nothing is read ahead.
        if (!core::ExecutionController::Post(read.Loader)) {
            return;
        }
        reads.emplace(name, std::move(read));
    }
}

core::Routine MultiSearchQuery::Execute() {
    Running running(*this);
    JobList active;
    NameSet required;
    std::vector<std::string> requiredOrder;
    // The package's sets the active queries need are read side by side on the executor's workers, a few
    // at a time, the one whose turn it is among them; each is taken over when its turn comes. Those not
    // read to their end when the query ends are given up.
    SetReads readAhead;
    // Runs however the routine ends, also when it is destroyed while waiting. It is declared after
    // the map it refers to and is therefore destroyed before it.
    struct GiveUpReadsAhead {
        SetReads& Reads;
        ~GiveUpReadsAhead() {
            for (auto& [name, read] : Reads) {
                if (!read.Loader->IsFinished()) {
                    read.Loader->SetAbort(true);
                }
            }
        }
    } giveUpReadsAhead{readAhead};
    while (!_pendingQueries.empty() || !active.empty()) {
        // Refilled at the start of each round, so places freed by reported queries are taken at
        // once.
        EnqueueNewJobs(active, required, requiredOrder);
        if (!requiredOrder.empty()) {
            // Called before the front name is removed, so the attribute of this round can be read
            // by a worker too.
            StartReadsAhead(active, requiredOrder, readAhead);
            const std::string attribute = requiredOrder.front();
            requiredOrder.erase(requiredOrder.begin());
            // Removed now so that queries joining in later rounds can ask for this attribute
            // again.
            required.erase(attribute);
            std::optional<SetRead> ahead;
            if (const auto found = readAhead.find(attribute); found != readAhead.end()) {
                ahead = std::move(found->second);
                readAhead.erase(found);
                while (!ahead->Loader->IsFinished()) {
                    co_yield nullptr;
                }
            }

            const auto shared = GatherConditions(*this, _elementStorage, attribute, active);
            const auto& regexSearches = shared->regexSearches;
            const auto& normalSearches = shared->normalSearches;

            bool loadFailed = false;
            // A round with only uid conditions or conditions without a value reads no set, but
            // still goes through the merge below.
            if (!regexSearches.empty() || !normalSearches.empty()) {
                if (IsSpecialSelectionAttribute(attribute)) {
                    shared->set = std::make_shared<SelectionAttributeSet>(
                        _attributeSource, _services.Selection, _services.Drawings,
                        SelectionAttributeSet::StorageOf(_attributeSource, _services.Elements));
                } else if (ahead && ahead->Covers(normalSearches, !regexSearches.empty())) {
                    shared->set = *ahead->Delivered;
                } else {
                    // Reached when no read was started ahead, or when it delivered nothing or too
                    // little. The callback holds the shared state itself, so a late delivery does
                    // not touch the routine's frame.
                    auto loader = std::make_shared<AttributeSetLoader>(
                        [shared](std::shared_ptr<IAttributeSet> delivered) {
                            shared->set = std::move(delivered);
                        },
                        attribute, _attributeSource, true, _isCustomAttributeInitialization);
                    // Plain values only: the set needs to hold no other values than those.
                    if (regexSearches.empty()) {
                        auto wanted = std::make_shared<AttributeValueFilter>();
                        wanted->reserve(normalSearches.size());
                        for (const auto& [text, jobs] : normalSearches) {
                            wanted->insert(text);
                        }
                        loader->SetValueFilter(std::move(wanted));
                    }
                    auto wait = RunJob(loader);
                    while (wait.Step()) {
                        co_yield nullptr;
                    }
                    loadFailed = shared->set == nullptr;
                }
            }

            const bool append = _append;
            // Captures copies and the shared state but not the query, so the job has what it needs
            // even if the routine is abandoned.
            auto merge = std::make_shared<core::VoidAsyncJob>(
                [shared, attribute, append] { MatchConditions(*shared, attribute, append); });
            merge->Start();
            while (!merge->IsDone()) {
                co_yield nullptr;
            }

            // Done only after the merge job has ended, so two threads never change the same job's
            // result.
            if (loadFailed || shared->failed) {
                FailConditions(*shared, attribute, append);
            }
            // Follows the merge for every active job, failed or not. A condition left behind would
            // keep its query from ever completing, since the attribute's turn is over.
            for (const auto& job : active) {
                job->RemoveConditionByAttribute(attribute);
            }
        }
        // Report the queries that are complete.
        JobList finished;
        // Finished jobs leave the batch before any callback runs. A query that parsed to no
        // conditions is reported here in the round it joined, with no elements.
        std::erase_if(active, [&](const std::shared_ptr<QueryJob>& job) {
            if (job->HasPendingConditions()) {
                return false;
            }
            finished.push_back(job);
            return true;
        });
        for (const auto& job : finished) {
            _callback(Result{job->Query(), job->Elements(), job->Index()});
        }
    }
}

// The parsed conditions are handed out for any query that is not empty, also when an unknown
// attribute makes it invalid. The message is set on failure and cleared on success.
bool MultiSearchQuery::IsQueryStringValid(const AttributeKeyManager* keys, const std::string& query,
                                          AttributeSource attributeSource,
                                          const std::vector<std::string>& enabledSpecialAttributes,
                                          std::optional<std::string>& message,
                                          std::optional<std::vector<Condition>>& keyValues) {
    keyValues.reset();
    if (query.empty()) {
        message = "The Query is empty!";
        return false;
    }
    std::vector<std::string> allowed(enabledSpecialAttributes);
    // The uid is accepted for every source, even without a key manager. With no manager, only it
    // and the enabled special attributes are known.
    allowed.emplace_back("uid");
    keyValues = shared::PredicateParser::ParseAttributes(query);
    IAttributeKeyRepository* repository = keys != nullptr ? &(*keys)[attributeSource] : nullptr;
    const auto all = repository != nullptr ? repository->AllAttributeKeysList() : nullptr;
    const auto changeable =
        repository != nullptr ? repository->ChangeableAttributeKeyList() : std::vector<std::string>{};
    for (const auto& [key, value] : *keyValues) {
        if (Contains(allowed, key, true) || (all && Contains(*all, key, true)) ||
            Contains(changeable, key, true)) {
            continue;
        }
        if (!key.empty()) {
            message = core::Format("Unknown Attribute '{0}'", key);
            return false;
        }
        break;
    }
    message.reset();
    return true;
}

// For callers that need only the answer: the reason goes to the log as a warning and the parsed
// conditions are discarded.
bool MultiSearchQuery::IsQueryValid(const AttributeKeyManager* keys, const std::string& query,
                                    AttributeSource attributeSource,
                                    const std::vector<std::string>& enabledSpecialAttributes) {
    std::optional<std::string> message;
    std::optional<std::vector<Condition>> keyValues;
    if (IsQueryStringValid(keys, query, attributeSource, enabledSpecialAttributes, message, keyValues)) {
        return true;
    }
    core::Logger().LogWarning("Query invalid (" + query + "): " + message.value_or(""));
    return false;
}

}  // namespace qzr::attributes
