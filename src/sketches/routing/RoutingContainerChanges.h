#pragma once

// What one edit of a route did: each element created, changed or deleted, in the order the edit did it.
// The sketch applies the record to its items and records it for undo; consecutive edits merge their records.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::routing {

enum class RoutingOperationType { New = 1, Changed = 2, Deleted = 3 };

class RoutingContainerChanges {
public:
    struct Operation {
        RoutingOperationType Type;
        std::shared_ptr<IRoutingElement> Element;
    };

    const std::vector<Operation>& Operations() const { return _operations; }

    // The merge rule: an element gets at most one operation of each type, and none after Deleted (that one
    // is refused with a warning).
    void AddElement(RoutingOperationType type, std::shared_ptr<IRoutingElement> element);
    void AddNew(std::shared_ptr<IRoutingElement> element) {
        AddElement(RoutingOperationType::New, std::move(element));
    }
    void AddChanged(std::shared_ptr<IRoutingElement> element) {
        AddElement(RoutingOperationType::Changed, std::move(element));
    }
    void AddDeleted(std::shared_ptr<IRoutingElement> element) {
        AddElement(RoutingOperationType::Deleted, std::move(element));
    }
    void AddSections(RoutingOperationType type, const std::vector<std::shared_ptr<RoutingSection>>& sections);
    // Each operation of the other record in its order (a record merged into itself adds nothing).
    void AddChanges(const RoutingContainerChanges& other);

    bool IsValid() const { return !_operations.empty(); }

    // The elements of one type and kind, in record order (a snapshot taken when called).
    template <typename TElement>
    std::vector<std::shared_ptr<TElement>> Select(RoutingOperationType type) const;
    std::vector<std::shared_ptr<RoutingNode>> NewNodes() const {
        return Select<RoutingNode>(RoutingOperationType::New);
    }
    std::vector<std::shared_ptr<RoutingSection>> NewSections() const {
        return Select<RoutingSection>(RoutingOperationType::New);
    }
    std::vector<std::shared_ptr<RoutingNode>> ChangedNodes() const {
        return Select<RoutingNode>(RoutingOperationType::Changed);
    }
    std::vector<std::shared_ptr<RoutingSection>> ChangedSections() const {
        return Select<RoutingSection>(RoutingOperationType::Changed);
    }
    std::vector<std::shared_ptr<RoutingNode>> DeletedNodes() const {
        return Select<RoutingNode>(RoutingOperationType::Deleted);
    }
    std::vector<std::shared_ptr<RoutingSection>> DeletedSections() const {
        return Select<RoutingSection>(RoutingOperationType::Deleted);
    }
    std::vector<std::shared_ptr<RoutingGroup>> DeletedGroups() const {
        return Select<RoutingGroup>(RoutingOperationType::Deleted);
    }
    // Whether the record holds an operation of this type for the element.
    bool Has(RoutingOperationType type, const IRoutingElement* element) const;

    // "Nodes: + n; - n; * nSections: + n; - n; * n" (new, deleted, changed).
    std::string ToString() const;

private:
    std::vector<Operation> _operations;
    // The types each element already has, one bit per type: the merge rule without a scan of the record.
    std::unordered_map<const IRoutingElement*, std::uint8_t> _types;
};

template <typename TElement>
std::vector<std::shared_ptr<TElement>> RoutingContainerChanges::Select(RoutingOperationType type) const {
    std::vector<std::shared_ptr<TElement>> result;
    for (const Operation& operation : _operations) {
        if (operation.Type == type) {
            if (auto element = std::dynamic_pointer_cast<TElement>(operation.Element)) {
                result.push_back(std::move(element));
            }
        }
    }
    return result;
}

}  // namespace qzr::sketches::routing
