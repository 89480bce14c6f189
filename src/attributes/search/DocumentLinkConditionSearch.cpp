#include "attributes/search/DocumentLinkConditionSearch.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_map>

#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/MultiSearchQuery.h"
#include "attributes/search/SearchRunParser.h"
#include "attributes/sets/AttributeSet.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::attributes {

namespace {

// The conditions of many lines that each name one value of the same attribute ("Tag=P-101"), as colour
// and link files mostly hold: the attribute is read once, holding only those values, and each of its
// values is looked up once among the texts, instead of a query in evaluation for every line.
struct PlainValueGroup {
    std::string Attribute;
    // Each text once (any letter case), with the position of the first condition that names it, and the
    // positions of later ones that name it again. The texts are the value filter the attribute is read
    // with; they stay where they are as more are added, and the slots look them up in place.
    std::shared_ptr<AttributeValueFilter> Texts = std::make_shared<AttributeValueFilter>();
    std::vector<std::size_t> First;
    std::vector<std::pair<std::size_t, std::size_t>> Repeated;
    std::unordered_map<std::string_view, std::size_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> Slots;

    void Reserve(std::size_t count) {
        Slots.reserve(count);
        Texts->reserve(count);
    }
    void Add(std::string text, std::size_t position) {
        if (const auto found = Slots.find(text); found != Slots.end()) {
            Repeated.emplace_back(found->second, position);
            return;
        }
        const auto kept = Texts->insert(std::move(text)).first;
        Slots.emplace(*kept, First.size());
        First.push_back(position);
    }
};

// "Key=Value" with one condition whose value holds no pattern. A GUID condition ("uid=...") goes the
// general way, which finds its element without reading any attribute.
std::optional<std::pair<std::string, std::string>> PlainCondition(std::string_view query) {
    std::string key;
    std::string value;
    if (query.find_first_of("&%") != std::string::npos) {
        // Several conditions or escapes: as the query's parser reads them.
        auto pairs = shared::PredicateParser::ParseAttributes(query);
        if (pairs.size() != 1 || !pairs.front().second) {
            return std::nullopt;
        }
        key = std::move(pairs.front().first);
        value = std::move(*pairs.front().second);
    } else {
        // One piece without escapes, read in place the same way: the name before the first "=", trimmed,
        // the value up to a second one; a command is no condition.
        const std::size_t equals = query.find('=');
        if (equals == std::string::npos || equals == 0) {
            return std::nullopt;
        }
        key = core::Utf8::Trim(query.substr(0, equals));
        if (key.size() >= 4 && core::Utf8::EqualsIgnoreCase(std::string_view(key).substr(0, 4), "CMD!")) {
            return std::nullopt;
        }
        const std::size_t end = query.find('=', equals + 1);
        value = std::string(
            query.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1));
    }
    if (key.empty() || SearchRunParser::ContainsPatterns(value) || core::Utf8::EqualsIgnoreCase(key, "uid")) {
        return std::nullopt;
    }
    return std::make_pair(std::move(key), std::move(value));
}

// What the worker finds for a group: the elements of each text, in the order of the group's texts.
struct PlainValueMatch {
    std::shared_ptr<IAttributeSet> Set;
    std::vector<std::vector<ElementIdentifier>> Found;
    bool Failed = false;
    // Set once Found and Failed are final; the worker then frees what only it still uses.
    std::atomic<bool> Matched = false;
};

void MatchPlainValues(const PlainValueGroup& group, PlainValueMatch& match) {
    const auto& slots = group.Slots;
    match.Found.assign(group.First.size(), {});
    // A text that two values of the set match (they differ in letter case only) may name an element twice.
    std::vector<std::uint8_t> entries(group.First.size(), 0);
    // The missing values and the text "NULL" are two entries of the map; "=NULL" finds both.
    VisitEntries(match.Set->AttributeValueIds(), [&](const AttributeValue& value, ElementListView elements) {
        const auto found = slots.find(value ? std::string_view(*value) : std::string_view("NULL"));
        if (found == slots.end()) {
            return;
        }
        auto& hits = match.Found[found->second];
        hits.insert(hits.end(), elements.begin(), elements.end());
        entries[found->second] = static_cast<std::uint8_t>(std::min(2, entries[found->second] + 1));
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] > 1) {
            auto& hits = match.Found[i];
            std::sort(hits.begin(), hits.end());
            hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        }
    }
}

// Reports what a group's conditions found; an attribute that could not be read matches nothing.
void Report(const PlainValueGroup& group, PlainValueMatch& match,
            const model::ILinkConditionSearch::ResultCallback& onResult) {
    if (match.Failed || match.Found.size() != group.First.size()) {
        core::Logger().LogWarning("Query attribute " + group.Attribute +
                                  " could not be read; its conditions match nothing");
        match.Found.assign(group.First.size(), {});
    }
    // The lines that repeat a text get copies; the first gets the elements themselves.
    for (const auto& [slot, position] : group.Repeated) {
        onResult(position, match.Found[slot]);
    }
    for (std::size_t slot = 0; slot < group.First.size(); ++slot) {
        onResult(group.First[slot], std::move(match.Found[slot]));
    }
}

core::Routine SearchPlainValues(std::shared_ptr<PlainValueGroup> group, model::AttributeSource source,
                                const model::ILinkConditionSearch::ResultCallback& onResult) {
    auto match = std::make_shared<PlainValueMatch>();
    auto loader = std::make_shared<AttributeSetLoader>(
        [match](std::shared_ptr<IAttributeSet> delivered) { match->Set = std::move(delivered); },
        group->Attribute, source, true, false);
    loader->SetValueFilter(group->Texts);
    core::Routine waiting = RunJob(loader);
    while (waiting.Step()) {
        co_yield nullptr;
    }
    // The group's texts are then freed by the worker below, not here.
    loader.reset();
    if (match->Set) {
        auto job = std::make_shared<core::VoidAsyncJob>([group, match] {
            try {
                MatchPlainValues(*group, *match);
            } catch (const std::exception& error) {
                core::Logger().LogError("Query attribute " + group->Attribute +
                                        " could not be matched: " + error.what());
                match->Failed = true;
            }
            match->Matched.store(true, std::memory_order_release);
            // The set and the texts go here, off the main thread, while the main thread reports the
            // positions.
            match->Set.reset();
            group->Slots = {};
            group->Texts = {};
        });
        job->Start();
        while (!match->Matched.load(std::memory_order_acquire) && !job->IsDone()) {
            co_yield nullptr;
        }
        Report(*group, *match, onResult);
        while (!job->IsDone()) {
            co_yield nullptr;
        }
        co_return;
    }
    // An attribute that could not be read matches nothing.
    match->Failed = true;
    Report(*group, *match, onResult);
}

}  // namespace

std::optional<std::string> DocumentLinkConditionSearch::ValidateQuery(const std::string& query,
                                                                      model::AttributeSource source) {
    std::optional<std::string> message;
    std::optional<std::vector<MultiSearchQuery::Condition>> conditions;
    if (MultiSearchQuery::IsQueryStringValid(_queries().Keys, query, source, {}, message, conditions)) {
        return std::nullopt;
    }
    return message.value_or("The Query is not in the correct Format!");
}

std::vector<std::optional<std::string>> DocumentLinkConditionSearch::ValidateQueries(
    const std::vector<std::string_view>& queries, model::AttributeSource source) {
    std::vector<std::optional<std::string>> messages;
    messages.reserve(queries.size());
    // What the query's check said of a plain condition's attribute, by the attribute as written: its
    // answer depends on nothing else.
    std::unordered_map<std::string, std::optional<std::string>> byAttribute;
    for (const std::string_view query : queries) {
        auto plain = PlainCondition(query);
        if (!plain) {
            messages.push_back(ValidateQuery(std::string(query), source));
            continue;
        }
        auto known = byAttribute.find(plain->first);
        if (known == byAttribute.end()) {
            known =
                byAttribute.emplace(std::move(plain->first), ValidateQuery(std::string(query), source)).first;
        }
        messages.push_back(known->second);
    }
    return messages;
}

core::Routine DocumentLinkConditionSearch::Search(std::vector<std::string> conditions,
                                                  model::AttributeSource source, ResultCallback onResult) {
    // The plain conditions by attribute (any letter case), in the order their attributes first appear;
    // the others, with their positions, go to the multi-search query.
    std::vector<std::shared_ptr<PlainValueGroup>> groups;
    std::unordered_map<std::string, std::size_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> groupOf;
    std::vector<std::string> others;
    std::vector<std::size_t> otherPositions;
    for (std::size_t position = 0; position < conditions.size(); ++position) {
        auto plain = PlainCondition(conditions[position]);
        if (!plain) {
            others.push_back(std::move(conditions[position]));
            otherPositions.push_back(position);
            continue;
        }
        auto [at, added] = groupOf.try_emplace(plain->first, groups.size());
        if (added) {
            groups.push_back(std::make_shared<PlainValueGroup>());
            groups.back()->Attribute = plain->first;
            groups.back()->Reserve(conditions.size() - position);
        }
        groups[at->second]->Add(std::move(plain->second), position);
    }

    // Results stop reaching the caller once this routine is gone, even if the query still runs.
    auto listening = std::make_shared<bool>(true);
    std::shared_ptr<MultiSearchQuery> query;
    if (!others.empty()) {
        // All conditions of a file in one batch: each attribute they name is read and scanned once for the
        // whole file, not once for every few hundred lines.
        const auto batch = static_cast<std::int32_t>(std::clamp<std::size_t>(
            others.size(), MultiSearchQuery::BatchSize, std::numeric_limits<std::int32_t>::max()));
        query = std::make_shared<MultiSearchQuery>(
            _queries(), others, source,
            [onResult, listening, otherPositions](MultiSearchQuery::Result result) {
                if (*listening && result.Index >= 0 &&
                    static_cast<std::size_t>(result.Index) < otherPositions.size()) {
                    onResult(otherPositions[static_cast<std::size_t>(result.Index)],
                             std::move(result.Elements));
                }
            },
            false, batch);
    }
    struct StopListening {
        std::shared_ptr<bool> Flag;
        std::shared_ptr<MultiSearchQuery> Query;
        ~StopListening() {
            *Flag = false;
            if (Query) {
                Query->SetAbort(true);
            }
        }
    } stop{listening, query};
    if (query) {
        _executor.EnqueueJob(query);
    }
    for (const auto& group : groups) {
        core::Routine searching = SearchPlainValues(group, source, onResult);
        while (searching.Step()) {
            co_yield nullptr;
        }
    }
    while (query && !query->IsFinished()) {
        co_yield nullptr;
    }
}

}  // namespace qzr::attributes
