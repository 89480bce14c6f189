#pragma once

// The elements of a piping route: nodes that are pipe fittings (each with its node properties), straight
// pipes with a diameter and a colour, and pipe runs. The specification that sizes the fittings is shared
// by every node.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "math/types/Color.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::piping {

using Attributes = std::optional<std::map<std::string, std::string>>;

class PipingNode final : public routing::RoutingNode {
public:
    PipingNode(const math::types::Vector3& position, std::shared_ptr<const PipingSpecification> specification,
               std::optional<math::types::Bounds> collider = std::nullopt);

    // Never null: an end node's properties after construction.
    INodeProperties& Properties() const { return *_properties; }
    const std::shared_ptr<const PipingSpecification>& Specification() const { return _specification; }
    std::optional<math::types::Color> Color;
    // Only from a loaded record.
    Attributes NodeAttributes;

    PipingNodeType NodeType() const { return _properties->Type(); }
    // Another type gets new properties of that type, with the old diameter and the sections given: the
    // node's pipes as they are now. The old properties' list may name pipes deleted since, so it is never
    // carried over.
    void SetNodeType(PipingNodeType type, const SectionList& sections = {});
    float Diameter() const { return _properties->Diameter(); }
    void SetDiameter(float diameter) { _properties->SetDiameter(diameter); }
    float GetDiameter(const math::types::Vector3& direction) const {
        return _properties->GetDiameter(direction);
    }

    // Turns the node into the fitting: a parent section gives the orientation along it and its diameter.
    void Instantiate(PipingNodeType type, const math::types::Quaternion& rotation, float diameter,
                     const routing::RoutingSection* parentSection);
    // The sketch item types of fittings; every other value is an end node.
    static PipingNodeType SketchTypeToPipingType(int sketchType);
    void InstantiateSketchType(int sketchType, const math::types::Quaternion& rotation, float diameter,
                               const routing::RoutingSection* parentSection) {
        Instantiate(SketchTypeToPipingType(sketchType), rotation, diameter, parentSection);
    }

private:
    friend class PipingNodeHelper;
    std::unique_ptr<INodeProperties> _properties;
    std::shared_ptr<const PipingSpecification> _specification;
};

class PipingSection final : public routing::RoutingSection {
public:
    using RoutingSection::RoutingSection;
    float Diameter = 0;
    std::optional<math::types::Color> Color;
    Attributes SectionAttributes;
};

// A run: a section added to it brings its end nodes that have no group yet.
class PipingGroup final : public routing::RoutingGroup {
public:
    using RoutingGroup::RoutingGroup;
    Attributes GroupAttributes;
    void Add(routing::RoutingSection* section) override;
    using RoutingGroup::Add;
};

}  // namespace qzr::sketches::piping
