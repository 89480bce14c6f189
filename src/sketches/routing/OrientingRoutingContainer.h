#pragma once

// The container of a discipline whose sections carry a profile (ducts, trays): a section extruded beside
// an existing one takes its orientation from it, so that the profile turns with the bend.

#include <memory>

#include "math/types/Quaternion.h"
#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::routing {

// The orientation of a section extruded from the source node beside an existing section, so that its
// profile turns with the bend: the existing section's frame, turned by the shortest rotation from the
// existing direction to the new one, seen from the new section's direction.
math::types::Quaternion CalculateProfileRotation(const RoutingNode* sourceNode,
                                                 const RoutingSection& newSection,
                                                 const RoutingSection& existingSection);

class OrientingRoutingContainer : public RoutingContainer {
public:
    // What the discipline does when the new section's frame would turn its x axis backwards.
    enum class TurnBack {
        // Ducts: half a turn about y, and the section runs the other way.
        HalfTurn,
        // Trays: the section runs the other way and the rotation is taken again.
        Recompute,
    };

    OrientingRoutingContainer(std::unique_ptr<IRoutingContainerStrategy> strategy, TurnBack turnBack)
        : RoutingContainer(std::move(strategy)), _turnBack(turnBack) {}

    // Without a section at the source node the new section keeps the factory's orientation.
    RoutingContainerChanges ExtrudeNode(RoutingNode* sourceNode, const math::types::Vector3& delta) override;

private:
    TurnBack _turnBack;
};

}  // namespace qzr::sketches::routing
