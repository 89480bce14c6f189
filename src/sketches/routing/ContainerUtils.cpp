/*
 * Works without state of its own: DrawGroups picks a colour for a group through Colors and passes
 * the group's sections to DrawSections, which calls the given drawer once per section. GetAllNodes
 * and the axis test stand on their own.
 */
#include "sketches/routing/ContainerUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::routing {

std::vector<RoutingNode*> GetAllNodes(const std::vector<RoutingSection*>& sections) {
    std::vector<RoutingNode*> nodes;
    std::unordered_set<const RoutingNode*> seen;
    for (const RoutingSection* section : sections) {
        for (RoutingNode* node : {section->FromNode(), section->ToNode()}) {
            // The set decides whether a node is new and the vector keeps the order: sections A-B
            // and B-C give A, B, C.
            if (seen.insert(node).second) {
                nodes.push_back(node);
            }
        }
    }
    return nodes;
}

bool IsCollinearToCoordinateSystem(const math::types::Vector3& v, float epsilon) {
    // With epsilon 0.01, (2, 0.001, 0) counts 1 and passes; (1, 1, 0) counts 2 and the zero vector
    // 0, so both fail.
    const int sized = (std::fabs(v.x) >= epsilon ? 1 : 0) + (std::fabs(v.y) >= epsilon ? 1 : 0) +
                      (std::fabs(v.z) >= epsilon ? 1 : 0);
    return sized == 1;
}

math::types::Color Colors(int i, int max) {
    using math::types::Color;
    static const std::array<Color, 9> palette{Color::red,   Color::yellow, Color::green,
                                              Color::cyan,  Color::blue,   Color::magenta,
                                              Color::white, Color::grey,   Color::black};
    // At least 1, so that the modulo below cannot divide by zero.
    const int count = std::clamp(max, 1, static_cast<int>(palette.size()));
    // C++ keeps the sign of a negative remainder: for i = -1 and count 9, -1 + 9 gives index 8,
    // black.
    const int index = ((i % count) + count) % count;
    return palette.at(static_cast<std::size_t>(index));
}

void DrawSections(const DebugLineDrawer& draw, const math::types::Color& color,
                  const std::vector<RoutingSection*>& sections, const math::types::Vector3& offset) {
    constexpr float kSeconds = 4.0F;
    for (const RoutingSection* section : sections) {
        draw(section->FromNode()->Position() + offset, section->ToNode()->Position() + offset, color,
             kSeconds);
    }
}

void DrawGroups(const DebugLineDrawer& draw, const std::vector<std::shared_ptr<RoutingGroup>>& groups,
                const math::types::Vector3& offset) {
    for (const auto& group : groups) {
        // INT_MAX is clamped to the palette's 9 entries, so groups whose numbers differ by 9 share
        // a colour.
        DrawSections(draw, Colors(group->DebugId(), INT_MAX), group->Sections(), offset);
    }
}

}  // namespace qzr::sketches::routing
