#include "attributes/search/DocumentLinkConditionSearch.h"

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
    auto query = std::make_shared<MultiSearchQuery>(
        conditions, source,
        [onResult, listening](MultiSearchQuery::Result result) {
            if (*listening && result.Index >= 0) {
                onResult(static_cast<std::size_t>(result.Index), std::move(result.Elements));
            }
        },
        false);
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
