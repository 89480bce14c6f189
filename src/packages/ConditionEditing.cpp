/*
 * Inserts, moves, deletes and finds conditions in a package's tree. The lists own their
 * conditions, so a move hands the pointer from one list to another and the condition keeps its
 * address. Conditions are found by that address, and parents by a search from the top, where a
 * null parent means the package's own list. The edits keep one rule: the first condition of a list
 * they change has the mode Base, and one inserted further back does not.
 */
#include "packages/ConditionEditing.h"

#include <algorithm>

namespace qzr::packages::editing {

namespace {

int IndexIn(const ConditionList& list, const IPackageCondition& condition) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &condition; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Null is returned both for a condition at the top level and for one not in the tree; Reparent
// tells them apart when IndexIn gives -1.
IPackageCondition* FindParent(ConditionList& list, IPackageCondition* owner,
                              const IPackageCondition& condition) {
    for (const auto& c : list) {
        if (c.get() == &condition) {
            return owner;
        }
    }
    for (const auto& c : list) {
        if (ConditionList* sub = c->SubConditions()) {
            if (IPackageCondition* found = FindParent(*sub, c.get(), condition)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

ConditionList& ListOf(PackageDefinition& package, IPackageCondition* parent) {
    if (parent != nullptr && parent->SupportsSubConditions()) {
        if (ConditionList* sub = parent->SubConditions()) {
            return *sub;
        }
    }
    return package.Conditions;
}

void EnsureBaseModeAtPos0(ConditionList& list) {
    if (!list.empty()) {
        list.front()->SetConsolidationMode(ConsolidationMode::Base);
    }
}

IPackageCondition& SetParent(PackageDefinition& package, std::unique_ptr<IPackageCondition> condition,
                             IPackageCondition* parent, int position) {
    ConditionList& list = ListOf(package, parent);
    if (position < 0 || position > static_cast<int>(list.size())) {
        position = static_cast<int>(list.size());
    }
    // Taken before the pointer is moved into the list, after which `condition` is empty.
    IPackageCondition& inserted = *condition;
    // Inserting C at 0 into [A, B] takes Base from A and gives it to C; inserted at 1, C loses a
    // Base it brought along.
    if (position != 0) {
        if (condition->GetConsolidationMode() == ConsolidationMode::Base) {
            condition->SetConsolidationMode(DefaultConsolidationMode);
        }
    } else if (!list.empty()) {
        list.front()->SetConsolidationMode(DefaultConsolidationMode);
    }
    list.insert(list.begin() + position, std::move(condition));
    EnsureBaseModeAtPos0(list);
    return inserted;
}

// The new parent must not lie inside the moved condition; MoveOnto checks that first.
bool Reparent(PackageDefinition& package, const IPackageCondition& condition, IPackageCondition* oldParent,
              IPackageCondition* newParent, int position) {
    ConditionList& oldList = ListOf(package, oldParent);
    const int at = IndexIn(oldList, condition);
    if (at < 0) {
        return false;
    }
    std::unique_ptr<IPackageCondition> taken = std::move(oldList[static_cast<std::size_t>(at)]);
    oldList.erase(oldList.begin() + at);
    // Positions count the list before the removal. Moving A in [A, B, C] to 2 leaves [B, C], so 2
    // becomes 1 and the result is [B, A, C].
    if (&ListOf(package, newParent) == &oldList && at < position) {
        --position;
    }
    SetParent(package, std::move(taken), newParent, position);
    EnsureBaseModeAtPos0(oldList);
    return true;
}

// Destroys the condition, so the caller's reference is invalid after true is returned.
bool DeleteCondition(PackageDefinition& package, const IPackageCondition& condition,
                     IPackageCondition* parent) {
    ConditionList& list = ListOf(package, parent);
    const int at = IndexIn(list, condition);
    if (at < 0) {
        return false;
    }
    list.erase(list.begin() + at);
    EnsureBaseModeAtPos0(list);
    return true;
}

IPackageCondition* ParentOf(PackageDefinition& package, const IPackageCondition& condition) {
    return FindParent(package.Conditions, nullptr, condition);
}

bool IsWithin(const IPackageCondition& ancestor, const IPackageCondition& node) {
    if (&ancestor == &node) {
        return true;
    }
    if (const ConditionList* sub = ancestor.SubConditions()) {
        return std::any_of(sub->begin(), sub->end(), [&](const auto& c) { return IsWithin(*c, node); });
    }
    return false;
}

// A target that can hold conditions takes the new one as its first; another gets it right behind
// itself, so index 1 gives 2.
ListPosition CalculateListPosition(PackageDefinition& package, IPackageCondition* target) {
    if (target == nullptr) {
        return {};
    }
    if (target->SupportsSubConditions()) {
        return {target, 0};
    }
    IPackageCondition* parent = ParentOf(package, *target);
    return {parent, IndexIn(ListOf(package, parent), *target) + 1};
}

bool MoveOnto(PackageDefinition& package, const IPackageCondition& dragged, IPackageCondition* target) {
    // Dropped on itself or a descendant, the condition would end up in its own subtree, cut off
    // from the package.
    if (target != nullptr && IsWithin(dragged, *target)) {
        return false;
    }
    IPackageCondition* oldParent = ParentOf(package, dragged);
    const ListPosition to = CalculateListPosition(package, target);
    return Reparent(package, dragged, oldParent, to.Parent, to.Index);
}

}  // namespace qzr::packages::editing
