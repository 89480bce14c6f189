#pragma once

// Plant model pipes and fittings turned into a route of the sketch's piping system. Each model object's
// shapes are read as centre lines (cylinders) and ports (the end circles of every other shape); an object
// of collinear cylinders of a size of the pipe size table is a pipe, others are offered to the fitting
// detectors (elbow, tee, flange). Fittings are then attached to the pipe ends they touch, fittings that touch
// each other are joined by a pipe, open ports of elbows and tees that carry a pipe get a stub, and every pipe
// becomes one section between two nodes in the piping container. The caller applies the change record
// to the sketch items and hides the converted model objects.
//
// Analysis and detection work in the shapes' engineering coordinates (double precision); routing nodes
// stand at those positions narrowed to single precision with y and z swapped.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "math/algebra/Vector3D.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/shapes/ShapeType.h"
#include "math/types/Quaternion.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/routing/RoutingContainerChanges.h"

namespace qzr::sketches::piping {
class PipingNode;
class PipingSystem;
}
namespace qzr::sketches::routing {
class RoutingContainer;
class RoutingGroup;
class RoutingNode;
}  // namespace qzr::sketches::routing

namespace qzr::sketches::sketchrouting {

using model::elements::ElementIdentifier;

// One connection circle of a fitting or a pipe end; the normal points out and need not be of unit length.
struct NodePort {
    math::Vector3D Position;
    math::Vector3D Normal;
    double Radius = 0.0;
};

// The centre line of a cylinder, or of several joined ones.
struct LineInfo {
    std::vector<math::Vector3D> CenterLine;
    double Radius = 0.0;

    double Diameter() const { return 2.0 * Radius; }
    void SetDiameter(double diameter) { Radius = diameter / 2.0; }
    math::Vector3D Direction() const { return CenterLine.back() - CenterLine.front(); }
    double Length() const { return Direction().Magnitude(); }
    // The other end when the point is one end of the line (within 0.0001).
    std::optional<math::Vector3D> GetComplementaryPoint(const math::Vector3D& point) const;
    // Both ends of the other line lie on this one's segment.
    bool Contains(const LineInfo& other) const;
    // The two end ports, normals pointing out of the line.
    std::vector<NodePort> ToPorts() const;
};

// What the analysis made of one model object.
struct ObjectAnalizeInfo {
    ElementIdentifier ObjId;
    std::vector<LineInfo> Lines;
    std::vector<NodePort> Ports;
    std::set<math::ShapeType> Shapes;
};

// A fitting, or a plain pipe end (with an empty ObjId).
struct DetectedNode {
    ElementIdentifier ObjId = ElementIdentifier::Empty;
    math::Vector3D Position;
    std::vector<NodePort> Ports;
    piping::PipingNodeType Type = piping::PipingNodeType::EndNode;
    math::types::Quaternion Rotation = math::types::Quaternion::identity;

    // Takes up the ports at the given one when one of them matches it in place and size.
    bool Connect(const NodePort& port);
    // Own ports matching each given port in size and place (an own port may come more than once).
    std::vector<NodePort> FindPorts(const std::vector<NodePort>& ports) const;
};

// One straight pipe to be made.
struct DetectedPipe {
    ElementIdentifier ObjId = ElementIdentifier::Empty;
    LineInfo BaseLine;
    std::shared_ptr<DetectedNode> Node1;
    std::shared_ptr<DetectedNode> Node2;
    std::optional<std::string> PipeRun;

    DetectedPipe() = default;
    DetectedPipe(LineInfo line, const ElementIdentifier& id);
    double Diameter() const { return 2.0 * BaseLine.Radius; }
    double Length() const;
    NodePort Port1() const { return {Node1->Position, math::Vector3D::Zero, BaseLine.Radius}; }
    NodePort Port2() const { return {Node2->Position, math::Vector3D::Zero, BaseLine.Radius}; }
    bool Contain(const DetectedNode* node) const { return Node1.get() == node || Node2.get() == node; }
    static std::shared_ptr<DetectedNode> CreateNodeByLineEnd(const math::Vector3D& position, double radius,
                                                             const math::Vector3D& normal);
};

class INodeDetector {
public:
    virtual ~INodeDetector() = default;
    virtual std::shared_ptr<DetectedNode> Detect(ObjectAnalizeInfo& objInfo) const = 0;
};

// A bend: tori only; the node stands where the axes of its first two non-parallel end circles meet.
class ElbowDetector final : public INodeDetector {
public:
    std::shared_ptr<DetectedNode> Detect(ObjectAnalizeInfo& objInfo) const override;
};

// An equal tee: cylinders only, two directions after merging, their axes meeting.
class TNodeDetector final : public INodeDetector {
public:
    std::shared_ptr<DetectedNode> Detect(ObjectAnalizeInfo& objInfo) const override;
    static std::optional<LineInfo> CheckLine(const std::optional<LineInfo>& line1,
                                             const std::optional<LineInfo>& line2);
};

// Two coaxial cylinders of different radii whose ends touch: the wide body and the neck to the pipe.
class FlangeDetector final : public INodeDetector {
public:
    std::shared_ptr<DetectedNode> Detect(ObjectAnalizeInfo& objInfo) const override;
    static std::shared_ptr<DetectedNode> CreateFlange(const ObjectAnalizeInfo& objInfo,
                                                      const math::Vector3D& portPos,
                                                      const math::Vector3D& portNormal, double portRadius,
                                                      const math::Vector3D& position,
                                                      const math::types::Quaternion& rotation);
};

// The shapes of a model object over all its parts; none when the object is unknown or not loaded.
using ObjectShapes = std::function<std::optional<std::vector<std::shared_ptr<const math::ShapeDefinition>>>(
    const ElementIdentifier&)>;
// Attribute name to value of each object.
using ObjectAttributes = std::unordered_map<ElementIdentifier, std::unordered_map<std::string, std::string>>;

class Selection2PipesConverter {
public:
    static constexpr const char* AttributePipeRun = "PipeRun";
    static constexpr const char* DefaultGroupName = "ConvertedGroup";

    Selection2PipesConverter(piping::PipingSystem& piping, ObjectShapes shapes);
    ~Selection2PipesConverter();

    // A straight pipe of a size of the pipe size table; a fitting alone never is.
    bool CanConvert(const ElementIdentifier& objectId);
    // The change record for the sketch's piping system and the model objects that count as converted.
    std::pair<routing::RoutingContainerChanges, std::vector<ElementIdentifier>> Convert(
        const std::vector<ElementIdentifier>& objects, const ObjectAttributes& attributes);

    // The steps, in the order Convert runs them.
    void FindNextGroupName();
    const std::string& DefaultGroup() const { return _defaultGroup; }
    std::optional<ObjectAnalizeInfo> AnalyzePrimitives(const ElementIdentifier& objectId);
    static std::optional<ObjectAnalizeInfo> AnalyzeShapes(
        const ElementIdentifier& objectId,
        const std::vector<std::shared_ptr<const math::ShapeDefinition>>& shapes);
    std::shared_ptr<DetectedPipe> CheckForPipe(
        const ObjectAnalizeInfo& objInfo, const std::unordered_map<std::string, std::string>* attributes);
    std::shared_ptr<DetectedNode> DetectNode(ObjectAnalizeInfo& info) const;
    static void ConnectNodesAndPipes(std::vector<std::shared_ptr<DetectedPipe>>& pipes,
                                     const std::vector<std::shared_ptr<DetectedNode>>& possibleNodes);
    static void FindConnectedNodes(std::vector<std::shared_ptr<DetectedPipe>>& pipes,
                                   const std::vector<std::shared_ptr<DetectedNode>>& possibleNodes);
    static void AddAdditionalPipes(std::vector<std::shared_ptr<DetectedPipe>>& pipes,
                                   const std::vector<std::shared_ptr<DetectedNode>>& possibleNodes);
    std::pair<routing::RoutingContainerChanges, std::vector<ElementIdentifier>> CreatePipeLine(
        const std::vector<std::shared_ptr<DetectedPipe>>& pipes);
    // After a conversion: joins the two sections at each of the transit nodes that belong to one group
    // (the straight pieces a run was split into), deleting the node; a joint between two groups stays.
    // The record of what changed.
    static routing::RoutingContainerChanges RemoveCreatedTransitNodes(
        const std::vector<piping::PipingNode*>& transitNodes, routing::RoutingContainer& container);

    static std::vector<LineInfo> CombineLines(std::vector<LineInfo> lines);
    static bool Connected(const LineInfo& first, const LineInfo& second);
    static std::optional<LineInfo> Connect(const LineInfo& first, const LineInfo& second);

private:
    struct CreatedNodes;
    routing::RoutingContainerChanges CreatePipe(const DetectedPipe& pipe, CreatedNodes& createdNodes);
    routing::RoutingNode* CreateNode(const DetectedNode& node, CreatedNodes& createdNodes, float diameter);
    std::shared_ptr<routing::RoutingGroup> GetOrCreatePipeGroup(const std::optional<std::string>& pipeRun,
                                                                routing::RoutingContainerChanges& changes);
    // The piping node at the position within the tolerance (a grid of the container's nodes).
    routing::RoutingNode* FindNodeAtPosition(const math::types::Vector3& position, float tolerance);

    piping::PipingSystem& _piping;
    ObjectShapes _shapes;
    std::string _defaultGroup = DefaultGroupName;
    std::vector<std::unique_ptr<INodeDetector>> _detectors;
    struct NodeGrid;
    std::unique_ptr<NodeGrid> _grid;
};

}  // namespace qzr::sketches::sketchrouting
