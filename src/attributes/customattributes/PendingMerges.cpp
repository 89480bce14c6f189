/*
 * Lists the undecided merges of a store and carries out the user's choice on each. Find copies
 * what a pending state shows into a PendingMerge, which keeps the mapping and the source value
 * rather than a pointer to the state. Take and Keep therefore look the state up again through
 * PendingState and return false when nothing is pending there any more. Both change the state
 * first and then report it through Changed.
 */
#include "attributes/customattributes/PendingMerges.h"

#include <algorithm>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributePersistence.h"

namespace qzr::attributes {

namespace {

// Null covers a merge without a mapping, a source value that has no state and a state with no
// incoming values. Find filters by the same two conditions on the state, so the two places must
// stay in step.
CustomValueState* PendingState(const PendingMerge& merge) {
    if (!merge.Mapping) {
        return nullptr;
    }
    CustomValueState* state = merge.Mapping->GetCustomValueState(merge.SourceValue);
    if (state == nullptr || !state->HasIncomingList() || state->IncomingChanges().empty()) {
        return nullptr;
    }
    return state;
}

void Changed(const PendingMerge& merge) {
    CustomAttributePersistenceRepository::SetIsDirty(true);
    if (merge.Attribute) {
        merge.Attribute->NotifyForBulkChanges(merge.Attribute.get());
    }
}

}  // namespace

std::vector<PendingMerge> PendingMerges::Find(const CustomAttributeStore& store) {
    std::vector<PendingMerge> found;
    for (const auto& attribute : store.GetCustomAttributes()) {
        auto changeable = std::dynamic_pointer_cast<ChangeableCustomAttribute>(attribute);
        const auto* mappings = attribute ? attribute->AttributeSourceMappings() : nullptr;
        if (!changeable || mappings == nullptr) {
            continue;
        }
        for (const auto& mapping : *mappings) {
            mapping->ForEachMappingEntry([&](const std::string& sourceValue, const CustomValueState& state) {
                if (!state.HasIncomingList() || state.IncomingChanges().empty()) {
                    return;
                }
                PendingMerge merge;
                merge.Attribute = changeable;
                merge.Mapping = mapping;
                merge.SourceValue = sourceValue;
                merge.Current = state.Current ? state.Current->CustomValue : std::nullopt;
                merge.MergeType = state.MergeType;
                const auto selected = state.SelectedChangedCustomValue();
                for (std::size_t i = 0; i < state.IncomingChanges().size(); ++i) {
                    const auto& change = state.IncomingChanges()[i];
                    // A null change still takes a place, so that a position in Incoming matches
                    // the position in IncomingChanges that Take is given.
                    merge.Incoming.push_back(change ? change->CustomValue : std::nullopt);
                    // Without the test of selected, a null change would equal an absent selection
                    // and be proposed.
                    if (selected && change == selected) {
                        merge.Proposed = i;
                    }
                }
                found.push_back(std::move(merge));
            });
        }
    }
    return found;
}

bool PendingMerges::Take(const PendingMerge& merge, std::size_t index) {
    CustomValueState* state = PendingState(merge);
    // The index is checked against the state's present list, not against the copy in
    // merge.Incoming.
    if (state == nullptr || index >= state->IncomingChanges().size()) {
        return false;
    }
    state->SelectIncomingValue(state->IncomingChanges()[index]);
    state->Commit();
    Changed(merge);
    return true;
}

bool PendingMerges::Keep(const PendingMerge& merge) {
    CustomValueState* state = PendingState(merge);
    if (state == nullptr) {
        return false;
    }
    state->Rollback();
    Changed(merge);
    return true;
}

}  // namespace qzr::attributes
