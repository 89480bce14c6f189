#pragma once

// Where a report gets what it knows of the elements: the search that narrows them by the definition's
// filter, their attribute values, and the custom attributes of the source. The attribute library answers
// in the program; a benchmark or a test may answer from memory.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "attributes/search/QueryServices.h"
#include "core/jobs/Routine.h"
#include "model/files/AttributeSource.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::output {

class IReportValueSource {
public:
    virtual ~IReportValueSource() = default;

    // Whether a query text can be searched for (an invalid one is logged).
    virtual bool IsQueryValid(const std::string& query, model::AttributeSource source) = 0;
    // Adds the elements the query finds to `found`; the caller runs the routine to its end before reading.
    virtual core::Routine Search(std::string query, model::AttributeSource source,
                                 std::shared_ptr<std::vector<model::elements::ElementIdentifier>> found) = 0;
    // The values of the keys (those that are no attribute of the source are passed over) for every element
    // that has any; `values` stays none when they could not be delivered.
    virtual core::Routine Load(std::vector<std::string> keys, model::AttributeSource source,
                               bool includeChangeableAttributes,
                               std::shared_ptr<std::optional<attributes::FilteredAttributes>> values) = 0;
    virtual std::vector<std::shared_ptr<attributes::ICustomAttribute>> CustomAttributes(
        model::AttributeSource source) = 0;
};

// The attribute library's search queries, filtered attribute loader and custom attribute stores.
class AttributeReportValueSource final : public IReportValueSource {
public:
    // The queries run over what `queries` gives when they are checked or run.
    explicit AttributeReportValueSource(std::function<attributes::QueryServices()> queries)
        : _queries(std::move(queries)) {}

    bool IsQueryValid(const std::string& query, model::AttributeSource source) override;
    core::Routine Search(std::string query, model::AttributeSource source,
                         std::shared_ptr<std::vector<model::elements::ElementIdentifier>> found) override;
    core::Routine Load(std::vector<std::string> keys, model::AttributeSource source,
                       bool includeChangeableAttributes,
                       std::shared_ptr<std::optional<attributes::FilteredAttributes>> values) override;
    std::vector<std::shared_ptr<attributes::ICustomAttribute>> CustomAttributes(
        model::AttributeSource source) override;

private:
    std::function<attributes::QueryServices()> _queries;
};

}  // namespace qzr::output
