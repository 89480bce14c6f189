#pragma once

#include <functional>
#include <utility>

#include "attributes/search/QueryServices.h"
#include "model/files/DocumentLinkCache.h"

namespace qzr::core {
class ExecutionController;
}

namespace qzr::attributes {

// The conditions of document links, validated and evaluated as query texts of the multi-search query.
class DocumentLinkConditionSearch final : public model::ILinkConditionSearch {
public:
    // The queries run as jobs of `executor`, which outlives the search, over what `queries` gives when a
    // condition is checked or searched.
    DocumentLinkConditionSearch(core::ExecutionController& executor, std::function<QueryServices()> queries)
        : _executor(executor), _queries(std::move(queries)) {}

    std::optional<std::string> ValidateQuery(const std::string& query,
                                             model::AttributeSource source) override;
    // A query of one plain condition is valid when its attribute is: each attribute is checked once.
    std::vector<std::optional<std::string>> ValidateQueries(const std::vector<std::string_view>& queries,
                                                            model::AttributeSource source) override;
    core::Routine Search(std::vector<std::string> conditions, model::AttributeSource source,
                         ResultCallback onResult) override;

private:
    core::ExecutionController& _executor;
    std::function<QueryServices()> _queries;
};

}  // namespace qzr::attributes
