#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "attributes/keys_and_sets/AttributeJob.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/ElementBits.h"
#include "attributes/search/QueryServices.h"
#include "model/elements/ElementStorage.h"

namespace qzr::attributes {

class IAttributeValueMap;

// Finds the elements whose attributes satisfy query texts such as "Name=P-101&Type=Pump", many texts at
// once: every attribute the active queries name is loaded once and matched once for all of them.
class MultiSearchQuery final : public AttributeJob {
public:
    static constexpr std::string_view SelectionAttributeKey = "QZRSelected";
    static constexpr std::int32_t BatchSize = 500;

    struct Result {
        std::string Query;
        std::vector<ElementIdentifier> Elements;
        std::int32_t Index = 0;
    };

    using Condition = std::pair<std::string, std::optional<std::string>>;

    // One query in evaluation.
    class QueryJob {
    public:
        QueryJob(std::string query, std::int32_t index);

        const std::string& Query() const { return _query; }
        std::int32_t Index() const { return _index; }
        void SetIndex(std::int32_t index) { _index = index; }
        const std::vector<Condition>& PendingConditions() const { return _pendingConditions; }
        const std::vector<std::string>& AllConditionAttributes() const { return _allConditionAttributes; }
        bool HasPendingConditions() const { return !_pendingConditions.empty(); }
        std::vector<ElementIdentifier> Elements() const;
        void MergeTemporaryResult(const ElementBits& elements, bool append);
        void RemoveConditionByAttribute(std::string_view attribute);
        // A condition whose attribute could not be read: the query can no longer be answered in full, so
        // an intersection finds nothing (a union keeps what the other conditions find).
        void FailCondition(bool append);

    private:
        std::optional<ElementBits> _result;
        std::vector<Condition> _pendingConditions;
        std::vector<std::string> _allConditionAttributes;
        std::string _query;
        std::int32_t _index = 0;
    };

    // The elements one wildcard condition gathers over all matching values, before they are merged into
    // its query.
    struct TemporaryConditionResult;

    struct QueryJobPriorityComparer {
        int Compare(const QueryJob& x, const QueryJob& y) const;
        static const std::string* GetElementAt(std::size_t index, const std::vector<std::string>& list);
    };

    // One query; the callback gets its elements. The keys, elements and selections of `services` outlive
    // the job.
    MultiSearchQuery(const QueryServices& services, std::string query, AttributeSource attributeSource,
                     std::function<void(std::vector<ElementIdentifier>)> callback,
                     const std::vector<std::string>& enabledSpecialAttributes, bool append,
                     bool isCustomAttributeInitialization);
    // Many queries; the callback gets one result per query, with its position in `queries`. At most
    // `batchSize` queries are evaluated together; each batch reads the attributes its queries name once.
    MultiSearchQuery(const QueryServices& services, const std::vector<std::string>& queries,
                     AttributeSource attributeSource, std::function<void(Result)> callback, bool append,
                     std::int32_t batchSize = BatchSize);

    core::Routine Execute() override;

    // A condition's attribute is known when `keys` (none: no attribute is) know it for the source, or it
    // is "uid" or one of `enabledSpecialAttributes`.
    static bool IsQueryStringValid(const AttributeKeyManager* keys, const std::string& query,
                                   AttributeSource attributeSource,
                                   const std::vector<std::string>& enabledSpecialAttributes,
                                   std::optional<std::string>& message,
                                   std::optional<std::vector<Condition>>& keyValues);
    static bool IsQueryValid(const AttributeKeyManager* keys, const std::string& query,
                             AttributeSource attributeSource,
                             const std::vector<std::string>& enabledSpecialAttributes);

    bool IsSpecialSelectionAttribute(const std::string& attribute) const;
    bool CanUseUidOptimization(const Condition& condition, core::Guid& guid) const;

    // The elements whose value equals each of the texts, ignoring case; a missing value counts as the
    // text "NULL", so "=NULL" finds the elements without a value and those with the text "NULL" alike.
    // The result holds the texts as given, those without hits left out.
    static std::unordered_map<std::string, std::unordered_set<ElementIdentifier>> FindValueHits(
        const IAttributeValueMap& values, const std::vector<std::string>& texts);

    // How many queries were active at most at one time.
    std::size_t MaxActiveQueries() const { return _maxActive; }

    using JobList = std::vector<std::shared_ptr<QueryJob>>;

private:
    // One set read ahead: a plain one holds only the values of `Filter`.
    struct SetRead {
        std::shared_ptr<AttributeSetLoader> Loader;
        std::shared_ptr<const AttributeValueFilter> Filter;
        std::shared_ptr<std::shared_ptr<IAttributeSet>> Delivered;
        // Whether the set read serves the conditions of its turn: a whole one always, one of plain
        // values when they are all among those it holds.
        bool Covers(const std::unordered_map<std::string, JobList, shared::IgnoreCaseHash,
                                             shared::IgnoreCaseEqual>& texts,
                    bool byPattern) const;
    };
    using SetReads =
        std::unordered_map<std::string, SetRead, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

    MultiSearchQuery(const QueryServices& services, AttributeSource attributeSource,
                     std::function<void(Result)> callback, bool append);

    // The values a read of the attribute's set must hold for the active queries: none when it needs no
    // set, null when it needs the whole set (a pattern condition).
    std::optional<std::shared_ptr<const AttributeValueFilter>> ValuesToRead(
        const JobList& active, const std::string& attribute) const;
    // Starts reading the sets of the next attributes in turn, up to a few at a time.
    void StartReadsAhead(const JobList& active, const std::vector<std::string>& requiredOrder,
                         SetReads& reads) const;

    void EnqueueNewJobs(std::vector<std::shared_ptr<QueryJob>>& activeQueries, NameSet& requiredAttributes,
                        std::vector<std::string>& requiredOrder);

    std::function<void(Result)> _callback;
    std::deque<std::shared_ptr<QueryJob>> _pendingQueries;
    bool _append = false;
    bool _isCustomAttributeInitialization = false;
    AttributeSource _attributeSource;
    NameSet _enabledSpecialAttributes;
    std::int32_t _batchSize = BatchSize;
    QueryServices _services;
    model::elements::ElementStorage* _elementStorage = nullptr;
    IAttributeKeyRepository* _attributeKeyRepository = nullptr;
    std::size_t _maxActive = 0;
};

}  // namespace qzr::attributes
