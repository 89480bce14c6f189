#pragma once

// Small helpers over routing elements: the nodes of a list of sections, the axis test of the disciplines
// without diagonals, and the drawing of sections for development.

#include <functional>
#include <memory>
#include <vector>

#include "math/types/Color.h"
#include "math/types/Vector3.h"

namespace qzr::sketches::routing {

class RoutingGroup;
class RoutingNode;
class RoutingSection;

// The distinct nodes of the sections in order of first appearance (each section's from-node, then its
// to-node).
std::vector<RoutingNode*> GetAllNodes(const std::vector<RoutingSection*>& sections);

// Exactly one component is at least epsilon in size: the vector runs along one axis.
bool IsCollinearToCoordinateSystem(const math::types::Vector3& v, float epsilon);

// Draws a line from a to b in the colour for the given seconds (the development view's line drawer).
using DebugLineDrawer = std::function<void(const math::types::Vector3& a, const math::types::Vector3& b,
                                           const math::types::Color& color, float seconds)>;

// Red, yellow, green, cyan, blue, magenta, white, grey, black: the entry at i modulo the smaller of 9
// and max.
math::types::Color Colors(int i, int max);
// Each section as a line between its nodes, shifted by offset, for 4 seconds.
void DrawSections(const DebugLineDrawer& draw, const math::types::Color& color,
                  const std::vector<RoutingSection*>& sections, const math::types::Vector3& offset);
// Each group's sections in the colour of the group's running number.
void DrawGroups(const DebugLineDrawer& draw, const std::vector<std::shared_ptr<RoutingGroup>>& groups,
                const math::types::Vector3& offset);

}  // namespace qzr::sketches::routing
