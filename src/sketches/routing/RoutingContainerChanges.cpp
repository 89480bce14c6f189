/*
 * Builds the record of one edit by passing additions, single or merged, through AddElement, which
 * checks an element's bits in _types before appending to _operations. The two must change
 * together, since Has reads only the bits and the Select queries only the list.
 */
#include "sketches/routing/RoutingContainerChanges.h"

#include "core/logging/IDebugLogger.h"

namespace qzr::sketches::routing {

namespace {

// New, Changed and Deleted give 2, 4 and 8; a type numbered above 7 would not fit the byte.
std::uint8_t Bit(RoutingOperationType type) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(type));
}

}  // namespace

void RoutingContainerChanges::AddElement(RoutingOperationType type,
                                         std::shared_ptr<IRoutingElement> element) {
    if (!element) {
        return;
    }
    // A first-time element starts at 0. The raw pointer key stays unique because the stored
    // operation keeps the element alive.
    std::uint8_t& types = _types[element.get()];
    // Tested before the Deleted check, so deleting twice is silent while Changed after Deleted
    // warns.
    if ((types & Bit(type)) != 0) {
        return;
    }
    if ((types & Bit(RoutingOperationType::Deleted)) != 0) {
        core::Logger().LogWarning(
            "Routing element marked for deletion should not have any other operation: " +
            element->ToString());
        return;
    }
    types = static_cast<std::uint8_t>(types | Bit(type));
    _operations.push_back({type, std::move(element)});
}

void RoutingContainerChanges::AddSections(RoutingOperationType type,
                                          const std::vector<std::shared_ptr<RoutingSection>>& sections) {
    for (const auto& section : sections) {
        AddElement(type, section);
    }
}

void RoutingContainerChanges::AddChanges(const RoutingContainerChanges& other) {
    if (&other == this) {
        return;
    }
    for (const Operation& operation : other._operations) {
        AddElement(operation.Type, operation.Element);
    }
}

// Null or unrecorded elements give false, and find adds no entry.
bool RoutingContainerChanges::Has(RoutingOperationType type, const IRoutingElement* element) const {
    const auto found = _types.find(element);
    return found != _types.end() && (found->second & Bit(type)) != 0;
}

// Groups are not counted.
std::string RoutingContainerChanges::ToString() const {
    return "Nodes: + " + std::to_string(NewNodes().size()) + "; - " + std::to_string(DeletedNodes().size()) +
           "; * " + std::to_string(ChangedNodes().size()) + "Sections: + " +
           std::to_string(NewSections().size()) + "; - " + std::to_string(DeletedSections().size()) + "; * " +
           std::to_string(ChangedSections().size());
}

}  // namespace qzr::sketches::routing
