#pragma once

// The package tree the package fuzz targets start from: folders, packages and every kind of condition,
// a group nested in a group, as people make them.

#include <cstdlib>
#include <string_view>

#include "packages/PackageJson.h"

namespace qzr::packages::fuzzing {

inline constexpr std::string_view kSampleJson =
    R"({"SubFolders":{"Area 1":{"SubFolders":{"Empty":{}},"Packages":{"Cooling Pumps":{"Conditions":[)"
    R"({"Type":"Attribute","Parameters":["Service","==","Cooling \"Water\""]},)"
    R"({"Type":"Volume","Consolidation":"And","Parameters":["Includes",0,0,0,10,10,5]},)"
    R"({"Type":"SorviVolume","Consolidation":"Or","Parameters":[2.5],)"
    R"("SubConditions":[{"Type":"Attribute","Parameters":["Kind","like","P*"]}]}]}}}},)"
    R"("Packages":{"Nested":{"Conditions":[{"Type":"Group","SubConditions":[{"Type":"Group",)"
    R"("SubConditions":[{"Type":"Attribute","Parameters":["Tag","not like","X*"]}]}]}]}}})";

// The sample read; its root folder holds the tree. A sample that no longer reads stops the target.
inline LoadingResult SampleTree() {
    LoadingResult result = JsonLoader().ParseRawJson(kSampleJson);
    if (!result.HasContent()) {
        std::abort();
    }
    return result;
}

}  // namespace qzr::packages::fuzzing
