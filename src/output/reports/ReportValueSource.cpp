/*
 * Answers a report's questions from the attribute library. Search and Load each wrap a library job
 * in a routine: the job's callback writes into the caller's shared result, and the routine yields
 * RunJob so that the job runs as part of the caller's steps.
 */
#include "output/reports/ReportValueSource.h"

#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/MultiSearchQuery.h"

namespace qzr::output {

bool AttributeReportValueSource::IsQueryValid(const std::string& query, model::AttributeSource source) {
    return attributes::MultiSearchQuery::IsQueryValid(_queries().Keys, query, source, {});
}

core::Routine AttributeReportValueSource::Search(
    std::string query, model::AttributeSource source,
    std::shared_ptr<std::vector<model::elements::ElementIdentifier>> found) {
    // The callback holds its own reference to `found`, so the vector lives as long as the job
    // does. Hits are appended, and what the caller already had in the vector stays.
    auto job = std::make_shared<attributes::MultiSearchQuery>(
        _queries(), std::move(query), source,
        [found](std::vector<model::elements::ElementIdentifier> elements) {
            found->insert(found->end(), elements.begin(), elements.end());
        },
        std::vector<std::string>{}, false, false);
    co_yield attributes::RunJob(job);
}

core::Routine AttributeReportValueSource::Load(
    std::vector<std::string> keys, model::AttributeSource source, bool includeChangeableAttributes,
    std::shared_ptr<std::optional<attributes::FilteredAttributes>> values) {
    // Only the callback assigns `values`, so a job that ends without calling it leaves them none,
    // which is how the caller recognises a failed load.
    auto job = std::make_shared<attributes::FilteredAttributeLoader>(
        std::move(keys), source,
        [values](attributes::FilteredAttributes delivered) { *values = std::move(delivered); },
        includeChangeableAttributes);
    co_yield attributes::RunJob(job);
}

std::vector<std::shared_ptr<attributes::ICustomAttribute>> AttributeReportValueSource::CustomAttributes(
    model::AttributeSource source) {
    // A source may have no custom attribute store; it then counts as having no custom attributes.
    const auto& store = attributes::AttributeServices::Keys()[source].GetCustomAttributeStore();
    return store ? store->GetCustomAttributes()
                 : std::vector<std::shared_ptr<attributes::ICustomAttribute>>{};
}

}  // namespace qzr::output
