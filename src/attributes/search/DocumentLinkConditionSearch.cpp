#include "attributes/search/DocumentLinkConditionSearch.h"

#include <algorithm>
#include <limits>

#include "attributes/search/MultiSearchQuery.h"
#include "core/jobs/ExecutionController.h"

namespace qzr::attributes {

std::optional<std::string> DocumentLinkConditionSearch::ValidateQuery(const std::string& query,
                                                                      model::AttributeSource source) {
    std::optional<std::string> message;
    std::optional<std::vector<MultiSearchQuery::Condition>> conditions;
    if (MultiSearchQuery::IsQueryStringValid(query, source, {}, message, conditions)) {
        return std::nullopt;
    }
    return message.value_or("The Query is not in the correct Format!");
}

core::Routine DocumentLinkConditionSearch::Search(std::vector<std::string> conditions,
                                                  model::AttributeSource source, ResultCallback onResult) {
    // Results stop reaching the caller once this routine is gone, even if the query still runs.
    auto listening = std::make_shared<bool>(true);
    // All conditions of a file in one batch: each attribute they name is read and scanned once for the
    // whole file, not once for every few hundred lines.
    const auto batch = static_cast<std::int32_t>(std::clamp<std::size_t>(
        conditions.size(), MultiSearchQuery::BatchSize, std::numeric_limits<std::int32_t>::max()));
    auto query = std::make_shared<MultiSearchQuery>(
        conditions, source,
        [onResult, listening](MultiSearchQuery::Result result) {
            if (*listening && result.Index >= 0) {
                onResult(static_cast<std::size_t>(result.Index), std::move(result.Elements));
            }
        },
        false, batch);
    struct StopListening {
        std::shared_ptr<bool> Flag;
        std::shared_ptr<MultiSearchQuery> Query;
        ~StopListening() {
            *Flag = false;
            Query->SetAbort(true);
        }
    } stop{listening, query};
    core::ExecutionController::Instance()->EnqueueJob(query);
    while (!query->IsFinished()) {
        co_yield nullptr;
    }
}

}  // namespace qzr::attributes
