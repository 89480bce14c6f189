#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/OrderedJsonFwd.h"

namespace qzr::shared::ApiModel {

// One change of a custom attribute value.
struct ChangeSetLine {
    std::int32_t Id = 0;
    std::string SourceValue;
    std::string CustomValue;
    std::string User;
    std::string Timestamp;  // in Constants::ChangeSetTimeStampFormat
    bool IsSessionChange = false;

    friend bool operator==(const ChangeSetLine&, const ChangeSetLine&) = default;
};

struct ChangeSet {
    std::vector<ChangeSetLine> Changes;

    friend bool operator==(const ChangeSet&, const ChangeSet&) = default;
};

void from_json(const core::OrderedJson& json, ChangeSetLine& value);
void to_json(core::OrderedJson& json, const ChangeSetLine& value);
void from_json(const core::OrderedJson& json, ChangeSet& value);
void to_json(core::OrderedJson& json, const ChangeSet& value);

}  // namespace qzr::shared::ApiModel
