/*
 * Turns sets stored as value to elements into a table of element to attribute values, for a chosen
 * list of names. Execute is a coroutine that handles one name at a time: it steps a set loader to
 * its end, then has a job merge the delivered set through AppendDictIdToAttributes, yielding while
 * it waits. The callback receives the table only after every valid name has been merged.
 */
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"

#include <memory>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::attributes {

FilteredAttributeLoader::FilteredAttributeLoader(std::vector<std::string> attributesToLoad,
                                                 AttributeSource source, Callback resultAction,
                                                 bool supplementChangeableAttributes)
    : _attributesToLoad(std::move(attributesToLoad)),
      _resultAction(std::move(resultAction)),
      _attributeSource(source),
      _supplementChangeableAttributes(supplementChangeableAttributes) {}

void FilteredAttributeLoader::AppendDictIdToAttributes(FilteredAttributes& result,
                                                       const std::string& attributeName,
                                                       const IAttributeValueMap& values) {
    std::size_t repeats = 0;
    values.ForEach([&](const AttributeValue& value, ElementListView elements) {
        for (const auto& element : elements) {
            auto& attributes = result.try_emplace(element).first->second;
            // try_emplace leaves an existing entry alone, so the value visited first wins. Repeats
            // are only counted here and reported in one warning after the walk.
            if (!attributes.try_emplace(attributeName, value).second) {
                ++repeats;
            }
        }
    });
    if (repeats > 0) {
        core::Logger().LogWarning("Attribute [" + attributeName + "]: " + std::to_string(repeats) +
                                  " element(s) listed under more than one value; the first value is kept");
    }
}

core::Routine FilteredAttributeLoader::Execute() {
    Running running(*this);
    auto result = std::make_shared<FilteredAttributes>();
    auto& keys = AttributeServices::Keys()[_attributeSource];
    const auto all = keys.AllAttributeKeysList();
    NameSet valid(all->begin(), all->end());
    if (_supplementChangeableAttributes) {
        for (auto& name : keys.ChangeableAttributeKeyList()) {
            valid.insert(std::move(name));
        }
    }
    for (const auto& name : _attributesToLoad) {
        if (!valid.contains(name)) {
            continue;
        }
        std::shared_ptr<IAttributeSet> set;
        auto loader = std::make_shared<AttributeSetLoader>(
            [&set](std::shared_ptr<IAttributeSet> delivered) { set = std::move(delivered); }, name,
            _attributeSource, _supplementChangeableAttributes);
        auto wait = RunJob(loader);
        while (wait.Step()) {
            co_yield nullptr;
        }
        if (!set) {
            // The loader has logged why.
            co_return;
        }
        // Starts as true and is cleared by the job's last statement, so a merge that throws leaves
        // it set.
        auto failed = std::make_shared<bool>(true);
        // The captures are copies, so the job keeps the table and the set alive by itself. The
        // table needs no lock because the next name's job starts only after this one is done.
        auto job = std::make_shared<core::VoidAsyncJob>([result, name, set, failed] {
            AppendDictIdToAttributes(*result, name, set->AttributeValueIds());
            *failed = false;
        });
        job->Start();
        while (!job->IsDone()) {
            co_yield nullptr;
        }
        if (*failed) {
            co_return;
        }
    }
    // Also reached when no name was valid; the callback then gets an empty table.
    if (_resultAction) {
        _resultAction(std::move(*result));
    }
}

}  // namespace qzr::attributes
