#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

void from_json(const nlohmann::ordered_json& json, ChangeSetLine& value);
void to_json(nlohmann::ordered_json& json, const ChangeSetLine& value);
void from_json(const nlohmann::ordered_json& json, ChangeSet& value);
void to_json(nlohmann::ordered_json& json, const ChangeSet& value);

}  // namespace qzr::shared::ApiModel
