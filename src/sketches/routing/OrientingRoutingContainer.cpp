/*
 * Extrudes through the base container first and then corrects the orientation of the section that
 * was created at the source node. CalculateProfileRotation derives that orientation from a section
 * that was already there, and a result that points backwards is resolved by swapping the section's
 * direction.
 */
#include "sketches/routing/OrientingRoutingContainer.h"

#include <algorithm>

namespace qzr::sketches::routing {

RoutingContainerChanges OrientingRoutingContainer::ExtrudeNode(RoutingNode* sourceNode,
                                                               const math::types::Vector3& delta) {
    // Read before the base call: afterwards the new section is linked to the source node too. The
    // front is the earliest in container order.
    const auto linked = GetLinked(sourceNode);
    const std::shared_ptr<RoutingSection> existing = linked.empty() ? nullptr : Shared(linked.front());
    RoutingContainerChanges changes = RoutingContainer::ExtrudeNode(sourceNode, delta);
    if (!existing || !changes.IsValid()) {
        return changes;
    }
    const auto created = changes.NewSections();
    // A split reports its two halves as new as well, so the section that touches the source node
    // is picked.
    const auto extruded = std::find_if(created.begin(), created.end(),
                                       [sourceNode](const auto& each) { return each->Contains(sourceNode); });
    if (extruded == created.end()) {
        return changes;
    }
    RoutingSection& section = **extruded;
    math::types::Quaternion rotation = CalculateProfileRotation(sourceNode, section, *existing);
    if ((rotation * math::types::Vector3(1, 0, 0)).x < 0.0F) {
        SwapSectionDirection(&section);
        // The half turn is applied first and maps x to -x while keeping y, so a frame whose x came
        // out as -1 gets +1. The other case relies on the swap above having changed the section's
        // direction.
        rotation = _turnBack == TurnBack::HalfTurn
                       ? rotation * math::types::Quaternion::AngleAxis(180.0F, math::types::Vector3(0, 1, 0))
                       : CalculateProfileRotation(sourceNode, section, *existing);
    }
    section.SetOrientation(rotation);
    return changes;
}

math::types::Quaternion CalculateProfileRotation(const RoutingNode* sourceNode,
                                                 const RoutingSection& newSection,
                                                 const RoutingSection& existingSection) {
    using math::types::Quaternion;
    const math::types::Vector3 xAxis(1, 0, 0);
    const RoutingNode* startNode = existingSection.GetComplementaryNode(sourceNode);
    // An orientation is relative to the turn from the x axis to the section's direction; this puts
    // the existing profile into the container's space.
    Quaternion rotation =
        Quaternion::FromToRotation(xAxis, existingSection.Direction()) * existingSection.Orientation();
    // One direction is taken from the far end and the other from the source node, so both follow
    // the same way through the bend.
    rotation = Quaternion::FromToRotation(existingSection.GetDirectionRelativeToNode(startNode),
                                          newSection.GetDirectionRelativeToNode(sourceNode)) *
               rotation;
    // Undoes the new section's own turn from x, the reverse of the first step. A straight
    // continuation along x with no rotation therefore stays without rotation.
    return Quaternion::Inverse(Quaternion::FromToRotation(xAxis, newSection.Direction())) * rotation;
}

}  // namespace qzr::sketches::routing
