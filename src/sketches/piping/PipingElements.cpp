/*
 * Builds piping nodes, swaps the properties object that makes a node one fitting or another, and
 * brings loose end nodes into a run. A node starts with end node properties, and Instantiate and
 * SetNodeType replace them through NodePropertiesFactory, so a reference taken from Properties()
 * earlier dangles after a change of type.
 */
#include "sketches/piping/PipingElements.h"

namespace qzr::sketches::piping {

using math::types::Vector3;

PipingNode::PipingNode(const Vector3& position, std::shared_ptr<const PipingSpecification> specification,
                       std::optional<math::types::Bounds> collider)
    : RoutingNode(position, std::move(collider)),
      _properties(std::make_unique<EndNodeProperties>()),
      _specification(std::move(specification)) {}

void PipingNode::SetNodeType(PipingNodeType type, const SectionList& sections) {
    if (type == NodeType()) {
        return;
    }
    auto properties = NodePropertiesFactory::CreateProperties(type, _properties->Diameter(), sections,
                                                              _specification.get(), this);
    // The factory gives null for a type it does not know; the old properties then stay, so the
    // node is never without any.
    if (properties) {
        _properties = std::move(properties);
    }
}

void PipingNode::Instantiate(PipingNodeType type, const math::types::Quaternion& rotation, float diameter,
                             const routing::RoutingSection* parentSection) {
    math::types::Quaternion orientation = rotation;
    if (parentSection != nullptr) {
        // Fittings take local X as their pipe axis, so X is turned along the parent.
        orientation = math::types::Quaternion::FromToRotation(Vector3(1, 0, 0), parentSection->Direction());
    }
    SetOrientation(orientation);
    SetNodeType(type);
    // A parent that is not a PipingSection gives diameter 0, not the diameter passed in.
    const auto* pipe = dynamic_cast<const PipingSection*>(parentSection);
    _properties->SetDiameter(parentSection != nullptr ? (pipe != nullptr ? pipe->Diameter : 0.0F) : diameter);
}

PipingNodeType PipingNode::SketchTypeToPipingType(int sketchType) {
    switch (sketchType) {
        case 700:
            return PipingNodeType::Reducer;
        case 800:
            return PipingNodeType::Flange;
        case 600:
        case 601:
            return PipingNodeType::Valve;
        case 420:
            return PipingNodeType::ParametricSymbol;
        case 602:
            return PipingNodeType::Filter;
        default:
            return PipingNodeType::EndNode;
    }
}

void PipingGroup::Add(routing::RoutingSection* section) {
    RoutingGroup::Add(section);
    // The base may not have taken the section; its nodes are touched only when it did.
    if (section == nullptr || section->Group() != this) {
        return;
    }
    for (routing::RoutingNode* node : {section->ToNode(), section->FromNode()}) {
        if (node != nullptr && node->Group() == nullptr) {
            node->SetGroup(section->GroupShared());
        }
    }
}

}  // namespace qzr::sketches::piping
