#pragma once

// The merges a changeset left undecided: every source value of a changeable custom attribute whose
// state holds incoming values, with the value in force, the incoming ones and the proposed choice. The
// user takes one of the incoming values or keeps the value in force.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"

namespace qzr::attributes {

class ChangeableCustomAttribute;

struct PendingMerge {
    std::shared_ptr<ChangeableCustomAttribute> Attribute;
    std::shared_ptr<IGroupValueToCustomValueMapping> Mapping;
    std::string SourceValue;
    std::optional<std::string> Current;
    std::vector<std::optional<std::string>> Incoming;
    // The incoming value the merge proposes, or none (a conflict, or the same value came back).
    std::optional<std::size_t> Proposed;
    MergeTypes MergeType = MergeTypes::Unchanged;
};

class PendingMerges {
public:
    PendingMerges() = delete;

    // In the store's order of attributes, mappings and source values.
    static std::vector<PendingMerge> Find(const CustomAttributeStore& store);
    // The incoming value `index` comes into force; false when the merge is no longer pending there.
    static bool Take(const PendingMerge& merge, std::size_t index);
    // The value in force stays and the incoming values go.
    static bool Keep(const PendingMerge& merge);
};

}  // namespace qzr::attributes
