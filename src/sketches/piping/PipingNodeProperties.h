#pragma once

// What the fitting at a piping node is: its type, its end preparation, its diameter (a reducer has two),
// the pipes linked to it, whether its flanges are drawn, and its port offset, the distance from the node
// centre to where the straight pipe begins. The validator brings the properties up to date whenever the
// pipes around a node change; each fitting type keeps its own small JSON text in the node's record.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/types/Color.h"
#include "math/types/Vector3.h"
#include "sketches/piping/PipingSpecification.h"

namespace qzr::sketches::routing {
class RoutingNode;
class RoutingPreviewNode;
class RoutingSection;
}  // namespace qzr::sketches::routing

namespace qzr::sketches::piping {

class PipingNode;

// The four automatic types follow from the pipes at the node; the others are placed by the user.
enum class PipingNodeType {
    EndNode = 1,
    Transit = 2,
    TNode = 3,
    Elbow = 4,
    Valve = 5,
    Flange = 6,
    Reducer = 7,
    Filter = 8,
    ParametricSymbol = 9,
};

enum class EndPreparationType { Male = 0, Female = 1, Bolted = 2 };

enum class EValveType { Gate = 0, Ball = 1 };

using SectionList = std::vector<routing::RoutingSection*>;

class INodeProperties {
public:
    virtual ~INodeProperties() = default;

    virtual PipingNodeType Type() const = 0;
    virtual EndPreparationType EndType() const = 0;
    virtual float PortOffset() const = 0;
    // As of the last update, in the caller's link order.
    virtual const SectionList& Sections() const = 0;
    virtual float Diameter() const = 0;
    virtual void SetDiameter(float diameter) = 0;
    virtual std::unique_ptr<INodeProperties> Copy() const = 0;
    // The node is the one the properties describe (none: the flange states stay as they are).
    virtual void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                        const PipingSpecification* specification) = 0;
    // The fitting's own JSON text; empty for types without own data.
    virtual std::string Serialize() const = 0;
    virtual void Deserialize(std::string_view data) = 0;
    // The diameter of the port facing the direction (only a reducer has two).
    virtual float GetDiameter(const math::types::Vector3& direction) const = 0;
    virtual bool HasError() const = 0;
    virtual void SetHasError(bool hasError) = 0;
    virtual float MinSectionLength() const = 0;
};

class NodePropertiesBase : public INodeProperties {
public:
    EndPreparationType EndType() const override { return _endType; }
    virtual void SetEndType(EndPreparationType type) { _endType = type; }
    float PortOffset() const override { return _portOffset; }
    virtual void SetPortOffset(float offset) { _portOffset = offset; }
    const SectionList& Sections() const override { return _sections; }
    float Diameter() const override { return _diameter; }
    void SetDiameter(float diameter) override { _diameter = diameter; }
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
    std::string Serialize() const override { return {}; }
    void Deserialize(std::string_view /*data*/) override {}
    float GetDiameter(const math::types::Vector3& /*direction*/) const override { return _diameter; }
    bool HasError() const override { return _hasError; }
    void SetHasError(bool hasError) override { _hasError = hasError; }
    float MinSectionLength() const override { return _minSectionLength; }

protected:
    // The specification's entry of the diameter; zero sizes when there is none.
    static const PipingDiameter& Entry(const PipingSpecification* specification, float diameter);

    EndPreparationType _endType = EndPreparationType::Male;
    float _portOffset = 0;
    SectionList _sections;
    float _diameter = 0;
    bool _hasError = false;
    float _minSectionLength = 0;
};

class EndNodeProperties final : public NodePropertiesBase {
public:
    static constexpr float SizeModifier = 1.0F;
    PipingNodeType Type() const override { return PipingNodeType::EndNode; }
    // An open end reaches just short of the node.
    float PortOffset() const override { return -0.0005F; }
    std::unique_ptr<INodeProperties> Copy() const override;
};

class TransitNodeProperties final : public NodePropertiesBase {
public:
    static constexpr float SizeModifier = 1.0F;
    PipingNodeType Type() const override { return PipingNodeType::Transit; }
    float PortOffset() const override { return _diameter * 0.5F; }
    std::unique_ptr<INodeProperties> Copy() const override;
};

class TNodeProperties final : public NodePropertiesBase {
public:
    PipingNodeType Type() const override { return PipingNodeType::TNode; }
    std::unique_ptr<INodeProperties> Copy() const override;
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
    // The branch off the straight run; the tee must have three sections.
    routing::RoutingSection* GetSideSection() const;
};

class ElbowNodeProperties final : public NodePropertiesBase {
public:
    PipingNodeType Type() const override { return PipingNodeType::Elbow; }
    std::unique_ptr<INodeProperties> Copy() const override;
    // With two pipes the port offset is the elbow radius times the tangent of half the deflection.
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
};

class NodeWithFlangesProperties : public NodePropertiesBase {
public:
    // Whether the flange on the fitting's +x side and on its -x side is drawn.
    bool RightFlange = false;
    bool LeftFlange = false;

    void UpdateFlangesState(const SectionList& sections, const routing::RoutingNode* parentNode);
    // Whether a flange is drawn on the side of the direction: a pipe leaves that way and the fitting at its
    // far end is not flanged, or the two flanged fittings leave some pipe between them.
    bool CheckDirection(const math::types::Vector3& direction, const SectionList& sections,
                        const routing::RoutingNode* parentNode) const;

protected:
    // What every flanged kind's copy takes over: diameter, sections, both flanges and the port offset.
    void CopyFlangedState(NodeWithFlangesProperties& copy) const;
    // A body between two flanges (valves, filters): the diameter and sections, both sides flanged, the
    // port offset, then the flanges as the sections allow.
    void UpdateFlangedBody(float diameter, const SectionList& sections,
                           const routing::RoutingNode* parentNode, float portOffset);
};

class ValveNodeProperties final : public NodeWithFlangesProperties {
public:
    ValveNodeProperties() { _endType = EndPreparationType::Bolted; }
    EValveType ValveType = EValveType::Gate;
    PipingNodeType Type() const override { return PipingNodeType::Valve; }
    std::unique_ptr<INodeProperties> Copy() const override;
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
    std::string Serialize() const override;
    void Deserialize(std::string_view data) override;
};

class FlangeNodeProperties final : public NodeWithFlangesProperties {
public:
    PipingNodeType Type() const override { return PipingNodeType::Flange; }
    std::unique_ptr<INodeProperties> Copy() const override;
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
};

class ReducerNodeProperties final : public NodeWithFlangesProperties {
public:
    static constexpr float LengthFactor = 1.866025447845459F;

    ReducerNodeProperties(float diameter1, float diameter2, SectionList sections);
    PipingNodeType Type() const override { return PipingNodeType::Reducer; }
    // The port on the +x side of the reducer axis (Diameter is the -x side's).
    float Diameter2() const { return _diameter2; }
    void SetDiameter2(float diameter) { _diameter2 = diameter; }
    routing::RoutingSection* Section1() const { return _section1; }
    routing::RoutingSection* Section2() const { return _section2; }
    float Length() const;
    float PortOffset() const override { return Length() * 0.5F; }
    std::unique_ptr<INodeProperties> Copy() const override;
    // The pipes on the axis set the two ports; a pipe off the axis is logged and ignored.
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
    float GetDiameter(const math::types::Vector3& direction) const override;
    std::string Serialize() const override;
    void Deserialize(std::string_view data) override;
    // A piping section's diameter, or the default.
    static float GetSectionDiameter(const routing::RoutingSection* section, float defaultDiameter);

private:
    math::types::Vector3 _axis{1, 0, 0};
    float _diameter2 = 0;
    routing::RoutingSection* _section1 = nullptr;
    routing::RoutingSection* _section2 = nullptr;
};

class FilterNodeProperties final : public NodeWithFlangesProperties {
public:
    FilterNodeProperties() { _endType = EndPreparationType::Bolted; }
    bool PositiveDirection = true;
    PipingNodeType Type() const override { return PipingNodeType::Filter; }
    std::unique_ptr<INodeProperties> Copy() const override;
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
    std::string Serialize() const override;
    void Deserialize(std::string_view data) override;
};

class ParametricSymbolNodeProperties final : public NodeWithFlangesProperties {
public:
    ParametricSymbolNodeProperties() { _endType = EndPreparationType::Bolted; }
    float FaceToFace = 0;
    float NPD = 0;
    // The symbol's workbook.
    std::string ExcelPath;

    PipingNodeType Type() const override { return PipingNodeType::ParametricSymbol; }
    float PortOffset() const override { return CalculatePortOffset(); }
    float CalculatePortOffset() const;
    float FlangeLength() const { return _flangeLength; }
    void ChangeEndPreparation(EndPreparationType type) { _endType = type; }
    std::unique_ptr<INodeProperties> Copy() const override;
    void Update(float diameter, const SectionList& sections, const routing::RoutingNode* parentNode,
                const PipingSpecification* specification) override;
    std::string Serialize() const override;
    void Deserialize(std::string_view data) override;

private:
    float _flangeLength = 0;
};

class NodePropertiesFactory {
public:
    // Null for a value outside the enumeration. Only the elbow is given the node.
    static std::unique_ptr<INodeProperties> CreateProperties(PipingNodeType type, float diameter,
                                                             const SectionList& sections,
                                                             const PipingSpecification* specification,
                                                             const routing::RoutingNode* node);
};

// Each reads a real element, or for a preview element the real one it stands for.
class PipingNodeHelper {
public:
    static bool IsAutoNode(PipingNodeType type);
    // EndNode for a node that is not a piping node.
    static PipingNodeType GetCurrentNodeType(const routing::RoutingNode* node);
    static const INodeProperties* GetCurrentNodeProperties(const routing::RoutingNode* node);
    static bool IsNodeWithFlange(const INodeProperties* properties);
    static bool IsNodeWithFlange(const routing::RoutingNode* node);
    // Sets the node's type (new properties when it changes) and brings its properties up to date.
    static INodeProperties* UpdateProperties(routing::RoutingNode* node, PipingNodeType type, float diameter,
                                             const SectionList& sections,
                                             const PipingSpecification* specification);
    // A new object for a preview node: of the type, or a copy of its reference node's brought up to date.
    static std::unique_ptr<INodeProperties> PreviewProperties(const routing::RoutingPreviewNode& node,
                                                              PipingNodeType type, float diameter,
                                                              const SectionList& sections,
                                                              const PipingSpecification* specification);
    static float GetNodeDiameter(const routing::RoutingNode* node, float defaultDiameter);
    // The section's own diameter, else its to-node's, else its from-node's, else the default.
    static float GetSectionDiameter(const routing::RoutingSection* section, float defaultDiameter);
    static std::optional<math::types::Color> GetColor(const routing::RoutingNode* node);
};

class PipingSectionHelper {
public:
    // The section's own colour, else its from-node's, else its to-node's.
    static std::optional<math::types::Color> GetColor(const routing::RoutingSection* section);
};

// The difference is below a millionth of the larger magnitude, or below eight of the smallest floats.
bool SameSize(float a, float b);

// +1 same direction, -1 opposite, 0 otherwise or when either is about zero.
int Parallelism(const math::types::Vector3& a, const math::types::Vector3& b);

}  // namespace qzr::sketches::piping
