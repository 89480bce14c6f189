#pragma once

// The condition editor's rules for inserting, moving and deleting conditions in a package's condition
// lists. In every list the first condition replaces what is found (Base) and every later one combines
// with it; the rules keep that after each change. A parent of none stands for the package's own list;
// a parent that takes no sub conditions does too.

#include <memory>

#include "packages/PackageModel.h"

namespace qzr::packages::editing {

// New conditions that are not first in their list combine with Or.
inline constexpr ConsolidationMode DefaultConsolidationMode = ConsolidationMode::Or;

// The sub list of `parent` when it takes sub conditions, else the package's list.
ConditionList& ListOf(PackageDefinition& package, IPackageCondition* parent);
// The first condition of a non-empty list becomes Base.
void EnsureBaseModeAtPos0(ConditionList& list);
// Inserts `condition` into the list of `parent` at `position` (appended when negative or past the end):
// a condition that does not go first and is Base becomes Or; one that goes first pushes the former
// first condition to Or. Returns the inserted condition.
IPackageCondition& SetParent(PackageDefinition& package, std::unique_ptr<IPackageCondition> condition,
                             IPackageCondition* parent, int position);
// Moves `condition` from the list of `oldParent` to `position` in the list of `newParent`; within one
// list, positions behind the condition count as they were before it was taken out. False when the
// condition is not in the old list.
bool Reparent(PackageDefinition& package, const IPackageCondition& condition, IPackageCondition* oldParent,
              IPackageCondition* newParent, int position);
// Removes `condition` (with its sub conditions) from the list of `parent`.
bool DeleteCondition(PackageDefinition& package, const IPackageCondition& condition,
                     IPackageCondition* parent);

// The condition whose sub list holds `condition`; none for the package's own list or when not found.
IPackageCondition* ParentOf(PackageDefinition& package, const IPackageCondition& condition);
// Whether `node` is `ancestor` or lies below it.
bool IsWithin(const IPackageCondition& ancestor, const IPackageCondition& node);

// Where something created or dropped at `target` goes: without target the end of the package's list
// (index -1); a target that takes sub conditions takes it first; otherwise right after the target.
struct ListPosition {
    IPackageCondition* Parent = nullptr;
    int Index = -1;
};
ListPosition CalculateListPosition(PackageDefinition& package, IPackageCondition* target);

// A dragged condition dropped onto `target` (none: the empty area, the end of the package's list).
// Nothing moves when the target is the dragged condition or lies below it.
bool MoveOnto(PackageDefinition& package, const IPackageCondition& dragged, IPackageCondition* target);

}  // namespace qzr::packages::editing
