#pragma once

#include <cstdint>
#include <string>

#include "core/json/OrderedJsonFwd.h"

namespace qzr::shared::ApiModel {

// Where a custom attribute takes its value from: a source attribute of the elements that match the
// filter, or the default value.
struct CustomAttributeSourceDefinition {
    std::int32_t Id = 0;
    std::string SourceAttribute;
    std::string Filter;
    std::string DefaultValue;

    friend bool operator==(const CustomAttributeSourceDefinition&,
                           const CustomAttributeSourceDefinition&) = default;
};

void from_json(const core::OrderedJson& json, CustomAttributeSourceDefinition& value);
void to_json(core::OrderedJson& json, const CustomAttributeSourceDefinition& value);

}  // namespace qzr::shared::ApiModel
