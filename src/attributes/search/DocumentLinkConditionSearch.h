#pragma once

#include "model/files/DocumentLinkCache.h"

namespace qzr::attributes {

// The conditions of document links, validated and evaluated as query texts of the multi-search query.
class DocumentLinkConditionSearch final : public model::ILinkConditionSearch {
public:
    std::optional<std::string> ValidateQuery(const std::string& query,
                                             model::AttributeSource source) override;
    // A query of one plain condition is valid when its attribute is: each attribute is checked once.
    std::vector<std::optional<std::string>> ValidateQueries(const std::vector<std::string_view>& queries,
                                                            model::AttributeSource source) override;
    core::Routine Search(std::vector<std::string> conditions, model::AttributeSource source,
                         ResultCallback onResult) override;
};

}  // namespace qzr::attributes
