/*
 * Turns selected 3D objects into piping nodes and sections. The shapes of an object are reduced to
 * centre lines and circular ports, from which it is recognised as a straight pipe or handed to the
 * fitting detectors. Pipes and fittings are then linked where their ports meet, touching fittings
 * get a pipe between them, and open fitting ends get a short one. A matched port is removed from
 * its node, so these linking steps share state and depend on their order. Finally the result is
 * written to the container, reusing nodes that already lie in the right place.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>

#include "core/text/Extensions.h"
#include "math/geometry/Math3D.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/PipeConversion.h"
#include "sketches/sketchrouting/PipeConversionMath.h"

namespace qzr::sketches::sketchrouting {

using math::Vector3D;
using math::types::Vector3;

// Given one end of the line, returns the other, which is how lines are chained. A point within
// 0.0001 of neither end gives no value.
std::optional<Vector3D> LineInfo::GetComplementaryPoint(const Vector3D& point) const {
    if (conversion::Within(point, CenterLine.back(), 0.0001)) {
        return CenterLine.front();
    }
    if (conversion::Within(point, CenterLine.front(), 0.0001)) {
        return CenterLine.back();
    }
    return std::nullopt;
}

// Tests only whether both ends of the other line lie on this one, within 0.0001. Radii are not
// compared, so a wider cylinder around part of a pipe counts as contained.
bool LineInfo::Contains(const LineInfo& other) const {
    const Vector3 start = conversion::ToFloat(CenterLine.front());
    const Vector3 end = conversion::ToFloat(CenterLine.back());
    return math::Math3D::IsPointInLineSegment(conversion::ToFloat(other.CenterLine.front()), start, end, true,
                                              0.0001F) &&
           math::Math3D::IsPointInLineSegment(conversion::ToFloat(other.CenterLine.back()), start, end, true,
                                              0.0001F);
}

// The normals point outwards, away from the line's body, and have the line's length rather than
// length 1. The centre line must have at least two points.
std::vector<NodePort> LineInfo::ToPorts() const {
    const Vector3D& first = CenterLine[0];
    const Vector3D& second = CenterLine[1];
    return {{first, first - second, Radius}, {second, second - first, Radius}};
}

// Succeeds only if position (0.005) and radius (0.001) both match, and changes nothing otherwise.
// On success the port is used up, so a second pipe cannot claim it.
bool DetectedNode::Connect(const NodePort& port) {
    const bool matches = std::any_of(Ports.begin(), Ports.end(), [&](const NodePort& own) {
        return conversion::Within(own.Position, port.Position, 0.005) &&
               conversion::Within(own.Radius, port.Radius, 0.001);
    });
    if (!matches) {
        return false;
    }
    // Removal looks at the position alone. If ports of radius 0.05 and 0.06 share one place, a
    // pipe of 0.05 uses up both, since that opening is now taken.
    std::erase_if(
        Ports, [&](const NodePort& own) { return conversion::Within(own.Position, port.Position, 0.005); });
    return true;
}

// Returns this node's own ports, not the ones passed in, and does not use them up. The position
// tolerance of 0.001 is tighter than the 0.005 in Connect, so a port found here also matches
// there.
std::vector<NodePort> DetectedNode::FindPorts(const std::vector<NodePort>& ports) const {
    std::vector<NodePort> found;
    for (const NodePort& port : ports) {
        for (const NodePort& own : Ports) {
            if (conversion::Within(own.Radius, port.Radius, 0.001) &&
                conversion::Within(own.Position, port.Position, 0.001)) {
                found.push_back(own);
            }
        }
    }
    return found;
}

// Gives the pipe a fresh node with one port at both ends. They serve as placeholders until a
// fitting found at that end takes their place; an end without a fitting keeps its own.
DetectedPipe::DetectedPipe(LineInfo line, const ElementIdentifier& id)
    : ObjId(id), BaseLine(std::move(line)) {
    const Vector3D direction = BaseLine.Direction();
    Node1 = CreateNodeByLineEnd(BaseLine.CenterLine.front(), BaseLine.Radius, direction);
    Node2 = CreateNodeByLineEnd(BaseLine.CenterLine.back(), BaseLine.Radius, direction);
}

double DetectedPipe::Length() const {
    // Measured between the nodes and not along BaseLine, so it changes when a fitting's node,
    // which may sit further off, replaces an end. Both nodes must be set.
    return (Node2->Position - Node1->Position).Magnitude();
}

std::shared_ptr<DetectedNode> DetectedPipe::CreateNodeByLineEnd(const Vector3D& position, double radius,
                                                                const Vector3D& normal) {
    auto node = std::make_shared<DetectedNode>();
    node->Position = position;
    node->Ports.push_back({position, normal, radius});
    return node;
}

// The container's nodes by cells of 0.02, so that a node near a position is found without a scan.
struct Selection2PipesConverter::NodeGrid {
    static constexpr float kCell = 0.02F;
    std::unordered_map<std::uint64_t, std::vector<routing::RoutingNode*>> Cells;

    // Rounds down instead of towards zero, so that cells have equal width on both sides of the
    // origin: -0.01 falls in cell -1 and 0.01 in cell 0.
    static std::int64_t CellOf(float value) { return static_cast<std::int64_t>(std::floor(value / kCell)); }
    // Packs three cell numbers into 63 bits, 21 for each axis. Negative numbers wrap, so -1
    // becomes 0x1FFFFF. Cells 2097152 apart on an axis share a key, which costs only an extra
    // comparison because Find checks the real distance.
    static std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z) {
        const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0x1FFFFFU; };
        return (part(x) << 42U) | (part(y) << 21U) | part(z);
    }
    void Add(routing::RoutingNode* node) {
        const Vector3 p = node->Position();
        Cells[Key(CellOf(p.x), CellOf(p.y), CellOf(p.z))].push_back(node);
    }
    // Looks in the cell of the node's present position, so the node must still exist and must not
    // have moved to another cell since it was added.
    void Remove(routing::RoutingNode* node) {
        const Vector3 p = node->Position();
        std::erase(Cells[Key(CellOf(p.x), CellOf(p.y), CellOf(p.z))], node);
    }
    // The first node (in the order added) within the tolerance, which must not exceed a cell.
    routing::RoutingNode* Find(const Vector3& p, float tolerance) const {
        routing::RoutingNode* best = nullptr;
        std::size_t bestOrder = std::numeric_limits<std::size_t>::max();
        const std::int64_t cx = CellOf(p.x);
        const std::int64_t cy = CellOf(p.y);
        const std::int64_t cz = CellOf(p.z);
        // The neighbouring cells are searched as well, because close points can lie on either side
        // of a border: 0.0199 is in cell 0 and 0.0201 in cell 1.
        for (std::int64_t x = cx - 1; x <= cx + 1; ++x) {
            for (std::int64_t y = cy - 1; y <= cy + 1; ++y) {
                for (std::int64_t z = cz - 1; z <= cz + 1; ++z) {
                    const auto cell = Cells.find(Key(x, y, z));
                    if (cell == Cells.end()) {
                        continue;
                    }
                    for (routing::RoutingNode* node : cell->second) {
                        // Among several nodes in range the lowest DebugId wins, so the answer does
                        // not depend on the order in which the cells are visited.
                        if (conversion::Within(node->Position(), p, tolerance) &&
                            static_cast<std::size_t>(node->DebugId()) < bestOrder) {
                            best = node;
                            bestOrder = static_cast<std::size_t>(node->DebugId());
                        }
                    }
                }
            }
        }
        return best;
    }
};

// Links source objects to the container nodes that stand for them during one CreatePipeLine run.
// Order is kept beside the map because an unordered map would not return the ids in a stable
// sequence.
struct Selection2PipesConverter::CreatedNodes {
    std::vector<ElementIdentifier> Order;
    std::unordered_map<ElementIdentifier, routing::RoutingNode*> Nodes;
};

Selection2PipesConverter::Selection2PipesConverter(piping::PipingSystem& piping, ObjectShapes shapes)
    : _piping(piping), _shapes(std::move(shapes)) {
    // DetectNode takes the first detector that recognises an object, so the sequence here sets
    // their precedence.
    _detectors.push_back(std::make_unique<ElbowDetector>());
    _detectors.push_back(std::make_unique<TNodeDetector>());
    _detectors.push_back(std::make_unique<FlangeDetector>());
}

Selection2PipesConverter::~Selection2PipesConverter() = default;

// Picks a group name that is not in use yet. If the default name and the default name followed by
// 1 both exist, the one followed by 2 is chosen. If only the numbered one exists, the plain
// default is free and is used.
void Selection2PipesConverter::FindNextGroupName() {
    std::set<std::string> names;
    for (const auto& group : _piping.Pipes().Groups()) {
        if (group->Name().find(DefaultGroupName) != std::string::npos) {
            names.insert(group->Name());
        }
    }
    _defaultGroup = DefaultGroupName;
    for (int i = 1; names.contains(_defaultGroup); ++i) {
        _defaultGroup = std::string(DefaultGroupName) + " " + std::to_string(i);
    }
}

std::optional<ObjectAnalizeInfo> Selection2PipesConverter::AnalyzePrimitives(
    const ElementIdentifier& objectId) {
    // Only objects from the 3D source can be analysed, and the shape callback may be empty; both
    // cases count as nothing to convert.
    if (objectId.Source != model::elements::ElementSource::ThreeD || !_shapes) {
        return std::nullopt;
    }
    const auto shapes = _shapes(objectId);
    if (!shapes) {
        return std::nullopt;
    }
    return AnalyzeShapes(objectId, *shapes);
}

// Cylinders become centre lines with a radius, while the circles of other shapes become ports.
// CheckForPipe builds on this split: an object with any port is not a plain pipe.
std::optional<ObjectAnalizeInfo> Selection2PipesConverter::AnalyzeShapes(
    const ElementIdentifier& objectId,
    const std::vector<std::shared_ptr<const math::ShapeDefinition>>& shapes) {
    ObjectAnalizeInfo info;
    info.ObjId = objectId;
    std::vector<LineInfo> lines;
    for (const auto& shape : shapes) {
        if (!shape) {
            continue;
        }
        if (shape->ShapeType() == math::ShapeType::Cylinder) {
            const auto* cylinder = dynamic_cast<const math::CylinderShapeDefinition*>(shape.get());
            // The length is compared by its absolute value, so a negative one is judged by its
            // size. A skipped cylinder is not entered in Shapes either, so it does not count
            // towards having found something.
            if (cylinder == nullptr || !cylinder->SupportsEdges() || std::abs(cylinder->Length) < 0.001) {
                continue;
            }
            std::optional<math::Polygon3D> centre;
            // The edge is taken by value so that the centre line can be moved out of the loop
            // without a second copy.
            for (math::Polygon3D edge : cylinder->GetEdges()) {
                if (edge.Type == math::DetectionEdgeType::CenterLine) {
                    centre = std::move(edge);
                    break;
                }
            }
            if (!centre || centre->Vertices.size() < 2) {
                continue;
            }
            info.Shapes.insert(math::ShapeType::Cylinder);
            lines.push_back({centre->Vertices, cylinder->Diameter / 2.0});
            continue;
        }
        info.Shapes.insert(shape->ShapeType());
        if (shape->SupportsCircles()) {
            for (const math::Circle3D& circle : shape->GetCircles()) {
                info.Ports.push_back({circle.Translation, circle.Normal(), circle.Radius});
            }
        }
    }
    // No usable shape at all gives no result, while an object whose shapes yield neither lines nor
    // ports is still returned for the detectors.
    if (info.Shapes.empty()) {
        return std::nullopt;
    }
    info.Lines = CombineLines(std::move(lines));
    return info;
}

bool Selection2PipesConverter::Connected(const LineInfo& first, const LineInfo& second) {
    return second.GetComplementaryPoint(first.CenterLine.front()) ||
           second.GetComplementaryPoint(first.CenterLine.back());
}

// Joins two lines at their common end and keeps the two outer ends. From 0-1 and 1-3, the end at 1
// matches, its counterpart is 3, and the result runs from 0 to 3 with the first line's radius.
std::optional<LineInfo> Selection2PipesConverter::Connect(const LineInfo& first, const LineInfo& second) {
    if (auto c = second.GetComplementaryPoint(first.CenterLine.front())) {
        return LineInfo{{first.CenterLine.back(), *c}, first.Radius};
    }
    if (auto c = second.GetComplementaryPoint(first.CenterLine.back())) {
        return LineInfo{{first.CenterLine.front(), *c}, first.Radius};
    }
    return std::nullopt;
}

// Merges pieces of equal radius that meet end to end. A joined line goes back on the pile so that
// it can grow further: 0-1, 1-2 and 2-3 first give 3-1 and then 3-0, so the direction may be
// reversed. A round either finishes a line or turns two into one, so the loop ends.
std::vector<LineInfo> Selection2PipesConverter::CombineLines(std::vector<LineInfo> lines) {
    std::vector<LineInfo> result;
    while (!lines.empty()) {
        LineInfo first = std::move(lines.back());
        lines.pop_back();
        const auto match = std::find_if(lines.begin(), lines.end(), [&](const LineInfo& line) {
            return conversion::Within(line.Radius, first.Radius, 0.0001) && Connected(line, first);
        });
        if (match == lines.end()) {
            result.push_back(std::move(first));
            continue;
        }
        // The match is moved out before the erase, since the iterator is no longer valid
        // afterwards.
        const LineInfo other = std::move(*match);
        lines.erase(match);
        if (auto joined = Connect(first, other)) {
            lines.push_back(std::move(*joined));
        } else {
            result.push_back(std::move(first));
        }
    }
    return result;
}

// Accepts an object as a pipe only if it has no ports, its lines are parallel, one base line
// covers the others, and its diameter is close to one in the specification. Otherwise it returns
// null and Convert tries the fitting detectors.
std::shared_ptr<DetectedPipe> Selection2PipesConverter::CheckForPipe(
    const ObjectAnalizeInfo& objInfo, const std::unordered_map<std::string, std::string>* attributes) {
    if (!objInfo.Ports.empty() || objInfo.Lines.empty()) {
        return nullptr;
    }
    const Vector3D firstDirection = objInfo.Lines.front().Direction();
    for (const LineInfo& line : objInfo.Lines) {
        if (!conversion::Collinear(line.Direction(), firstDirection)) {
            return nullptr;
        }
    }
    double minDiameter = std::numeric_limits<double>::max();
    for (const LineInfo& line : objInfo.Lines) {
        minDiameter = std::min(minDiameter, line.Diameter());
    }
    const LineInfo* base = nullptr;
    int thinnest = 0;
    for (const LineInfo& line : objInfo.Lines) {
        // Counts the lines that share the smallest diameter. A single thinnest line is the base
        // even if a wider one is longer; the base must then span that one or the object is refused
        // below.
        if (conversion::Within(line.Diameter(), minDiameter, 0.0001)) {
            ++thinnest;
            base = &line;
        }
    }
    // With several equally thin lines the longest of all lines becomes the base, and the first of
    // them if lengths are equal.
    if (thinnest != 1) {
        base = &objInfo.Lines.front();
        for (const LineInfo& line : objInfo.Lines) {
            if (line.Length() > base->Length()) {
                base = &line;
            }
        }
    }
    for (const LineInfo& line : objInfo.Lines) {
        if (&line != base && !base->Contains(line)) {
            return nullptr;
        }
    }
    const auto d = static_cast<float>(base->Diameter());
    // The nearest diameter can only be looked up in a list with entries, so an empty specification
    // means that nothing is recognised as a pipe.
    if (_piping.Specification()->NPDs.empty()) {
        return nullptr;
    }
    const piping::PipingDiameter& nearest = _piping.Specification()->GetNearestByDiameter(d);
    // The allowed difference is a tenth of the measured diameter: for 0.100 a nearest size of
    // 0.108 passes and 0.112 does not. The pipe keeps its measured size here; CreatePipe switches
    // to the size from the specification.
    if (std::abs(d - nearest.Diameter) > 0.1F * d) {
        return nullptr;
    }
    auto pipe = std::make_shared<DetectedPipe>(*base, objInfo.ObjId);
    // The default group name applies unless the object's attributes name a pipe run.
    // FindNextGroupName must have run before, as it does in Convert.
    pipe->PipeRun = _defaultGroup;
    if (attributes != nullptr) {
        if (const auto run = attributes->find(AttributePipeRun); run != attributes->end()) {
            pipe->PipeRun = run->second;
        }
    }
    return pipe;
}

std::shared_ptr<DetectedNode> Selection2PipesConverter::DetectNode(ObjectAnalizeInfo& info) const {
    for (const auto& detector : _detectors) {
        if (auto node = detector->Detect(info)) {
            return node;
        }
    }
    return nullptr;
}

void Selection2PipesConverter::ConnectNodesAndPipes(
    std::vector<std::shared_ptr<DetectedPipe>>& pipes,
    const std::vector<std::shared_ptr<DetectedNode>>& possibleNodes) {
    for (const auto& pipe : pipes) {
        for (const auto& node : possibleNodes) {
            // A successful Connect also uses up the fitting's port, so a later pipe at the same
            // place is not attached to it. Because of the else, one fitting takes at most one end
            // of the same pipe in this step.
            if (node->Connect(pipe->Port1())) {
                pipe->Node1 = node;
            } else if (node->Connect(pipe->Port2())) {
                pipe->Node2 = node;
            }
        }
    }
}

// Adds a pipe between fittings whose open ports coincide, with no pipe object between them. A node
// taken from the queue is compared only with those still waiting, so a pair is looked at once.
void Selection2PipesConverter::FindConnectedNodes(
    std::vector<std::shared_ptr<DetectedPipe>>& pipes,
    const std::vector<std::shared_ptr<DetectedNode>>& possibleNodes) {
    std::deque<std::shared_ptr<DetectedNode>> queue;
    for (const auto& node : possibleNodes) {
        if (!node->Ports.empty()) {
            queue.push_back(node);
        }
    }
    while (!queue.empty()) {
        const std::shared_ptr<DetectedNode> node = queue.front();
        queue.pop_front();
        for (const auto& current : queue) {
            const std::vector<NodePort> matches = current->FindPorts(node->Ports);
            if (matches.empty()) {
                continue;
            }
            // When ports of several sizes coincide, the smallest radius determines the connecting
            // pipe.
            const NodePort match =
                *std::min_element(matches.begin(), matches.end(),
                                  [](const NodePort& a, const NodePort& b) { return a.Radius < b.Radius; });
            auto pipe = std::make_shared<DetectedPipe>();
            pipe->Node1 = node;
            pipe->Node2 = current;
            pipe->BaseLine = LineInfo{{node->Position, current->Position}, match.Radius};
            pipes.push_back(std::move(pipe));
            // Both fittings give up the port, so AddAdditionalPipes does not treat it as an open
            // end and later nodes in the queue cannot match it.
            node->Connect(match);
            current->Connect(match);
        }
    }
}

// Gives open ends of tees and elbows a short pipe from the fitting's centre to the port, so the
// fitting keeps its branches. It applies only if some pipe is attached already, at most two for a
// tee and one for an elbow.
void Selection2PipesConverter::AddAdditionalPipes(
    std::vector<std::shared_ptr<DetectedPipe>>& pipes,
    const std::vector<std::shared_ptr<DetectedNode>>& possibleNodes) {
    for (const auto& node : possibleNodes) {
        const bool tee = node->Type == piping::PipingNodeType::TNode;
        if ((!tee && node->Type != piping::PipingNodeType::Elbow) || node->Ports.empty()) {
            continue;
        }
        std::vector<const DetectedPipe*> attached;
        for (const auto& pipe : pipes) {
            if (pipe->Contain(node.get())) {
                attached.push_back(pipe.get());
            }
        }
        if (attached.empty() || attached.size() > (tee ? 2U : 1U)) {
            continue;
        }
        const double radius = attached.front()->BaseLine.Radius;
        while (!node->Ports.empty()) {
            const auto port = std::find_if(node->Ports.begin(), node->Ports.end(), [&](const NodePort& own) {
                return conversion::Within(own.Radius, radius, 0.0001);
            });
            // Remaining ports of another radius than the first attached pipe are discarded, which
            // also ends the loop.
            if (port == node->Ports.end()) {
                node->Ports.clear();
                break;
            }
            // Copied because Connect erases the very port that the iterator points to. That erase
            // is also what brings the loop closer to its end.
            const NodePort free = *port;
            auto pipe = std::make_shared<DetectedPipe>(LineInfo{{node->Position, free.Position}, radius},
                                                       ElementIdentifier::Empty);
            // Only the first end is replaced by the fitting. The second keeps the node that the
            // constructor made at the port's position.
            pipe->Node1 = node;
            pipes.push_back(std::move(pipe));
            node->Connect(free);
        }
    }
}

routing::RoutingNode* Selection2PipesConverter::FindNodeAtPosition(const Vector3& position, float tolerance) {
    // The grid is filled on the first lookup from the nodes present then. After that CreateNode
    // and CreatePipe have to keep it in step with the container. The tolerance may not exceed the
    // cell size of 0.02.
    if (!_grid) {
        _grid = std::make_unique<NodeGrid>();
        for (const auto& node : _piping.Pipes().Nodes()) {
            _grid->Add(node.get());
        }
    }
    return _grid->Find(position, tolerance);
}

routing::RoutingNode* Selection2PipesConverter::CreateNode(const DetectedNode& node,
                                                           CreatedNodes& createdNodes, float diameter) {
    // Several pipes can end at one fitting; the lookup by source id makes them share a single
    // container node.
    if (const auto mapped = createdNodes.Nodes.find(node.ObjId); mapped != createdNodes.Nodes.end()) {
        return mapped->second;
    }
    const Vector3 p = conversion::ToScene(node.Position);
    // An existing node is reused only if it is a piping node whose diameter is within 0.0001 of
    // the wanted one; otherwise a new node is made at the same place.
    const auto usable = [&](routing::RoutingNode* found) {
        return found != nullptr && dynamic_cast<piping::PipingNode*>(found) != nullptr &&
               std::abs(piping::PipingNodeHelper::GetNodeDiameter(found, diameter) - diameter) < 0.0001F;
    };
    routing::RoutingNode* used = nullptr;
    routing::RoutingNode* existing = FindNodeAtPosition(p, 0.0001F);
    if (usable(existing)) {
        used = existing;
    } else if (node.Type == piping::PipingNodeType::Flange &&
               dynamic_cast<piping::PipingNode*>(existing) == nullptr) {
        // A flange may also take over a node up to 0.01 away, as long as no piping node lies
        // exactly at its position. One that is 0.005 off is thus reused if its diameter fits.
        routing::RoutingNode* near = FindNodeAtPosition(p, 0.01F);
        if (usable(near)) {
            used = near;
        }
    }
    if (used == nullptr) {
        const auto created = _piping.Pipes().CreateNode(p);
        if (!created) {
            return nullptr;
        }
        if (auto* pipingNode = dynamic_cast<piping::PipingNode*>(created.get())) {
            pipingNode->SetDiameter(diameter);
            pipingNode->Instantiate(node.Type, node.Rotation, diameter, nullptr);
        }
        used = created.get();
        // Registered at once, so that the next pipe ending here finds this node. The grid exists
        // by now because FindNodeAtPosition was called above.
        _grid->Add(used);
    }
    // Reused nodes are recorded too, so their source objects are reported as converted. Nodes
    // without a source object are found again by position only.
    if (node.ObjId != ElementIdentifier::Empty) {
        createdNodes.Order.push_back(node.ObjId);
        createdNodes.Nodes.emplace(node.ObjId, used);
    }
    return used;
}

// Returns null for an absent or blank name, which tells CreatePipe to take the group of an end
// node. Only a newly created group is entered in changes.
std::shared_ptr<routing::RoutingGroup> Selection2PipesConverter::GetOrCreatePipeGroup(
    const std::optional<std::string>& pipeRun, routing::RoutingContainerChanges& changes) {
    if (!pipeRun || core::Extensions::IsNullOrWhiteSpace(std::string_view(*pipeRun))) {
        return nullptr;
    }
    for (const auto& group : _piping.Pipes().Groups()) {
        if (group->Name() == *pipeRun) {
            return group;
        }
    }
    auto group = _piping.Pipes().CreateGroup(*pipeRun);
    if (group) {
        changes.AddNew(group);
    }
    return group;
}

routing::RoutingContainerChanges Selection2PipesConverter::CreatePipe(const DetectedPipe& pipe,
                                                                      CreatedNodes& createdNodes) {
    routing::RoutingContainerChanges changes;
    // Pipes shorter than 0.01 are left out before any node is created, so nothing has to be
    // undone.
    if (pipe.Length() < 0.01 || _piping.Specification()->NPDs.empty()) {
        return changes;
    }
    const float diameter =
        _piping.Specification()->GetNearestByDiameter(static_cast<float>(pipe.Diameter())).Diameter;
    routing::RoutingContainer& container = _piping.Pipes();
    const auto removeUnused = [&](routing::RoutingNode* node) {
        // A node that carries no section is taken back. It leaves the grid first, because that
        // needs its position while it still exists.
        if (container.Contains(node) && container.LinkedCount(node) == 0) {
            _grid->Remove(node);
            // More than one source id may point to the node. Leaving such an entry would hand a
            // deleted node to a later pipe, and leaving the id in Order would report its object as
            // converted.
            for (auto& [id, mapped] : createdNodes.Nodes) {
                if (mapped == node) {
                    mapped = nullptr;
                }
            }
            std::erase_if(createdNodes.Nodes, [](const auto& entry) { return entry.second == nullptr; });
            std::erase_if(createdNodes.Order,
                          [&](const ElementIdentifier& id) { return !createdNodes.Nodes.contains(id); });
            (void)container.DeleteNode(node);
        }
    };
    routing::RoutingNode* a = CreateNode(*pipe.Node1, createdNodes, diameter);
    if (a == nullptr) {
        return changes;
    }
    routing::RoutingNode* b = CreateNode(*pipe.Node2, createdNodes, diameter);
    if (b == nullptr) {
        removeUnused(a);
        return changes;
    }
    _piping.SetCurrentDiameter(diameter);
    std::shared_ptr<routing::RoutingGroup> group = GetOrCreatePipeGroup(pipe.PipeRun, changes);
    if (!group) {
        group = a->GroupShared() ? a->GroupShared() : b->GroupShared();
    }
    // Both ends can resolve to the same container node, for instance when they lie within the
    // reuse tolerance. No section is made then, and the nodes are cleaned up below.
    const auto section = a != b ? container.CreateSection(a, b, std::nullopt, group) : nullptr;
    if (section && dynamic_cast<piping::PipingSection*>(section.get()) != nullptr) {
        changes.AddChanged(container.Shared(a));
        changes.AddChanged(container.Shared(b));
        changes.AddNew(section);
        return changes;
    }
    removeUnused(a);
    if (b != a) {
        removeUnused(b);
    }
    return changes;
}

std::pair<routing::RoutingContainerChanges, std::vector<ElementIdentifier>>
Selection2PipesConverter::CreatePipeLine(const std::vector<std::shared_ptr<DetectedPipe>>& pipes) {
    routing::RoutingContainerChanges changes;
    CreatedNodes created;
    std::vector<ElementIdentifier> converted;
    if (!_grid) {
        // Called only to build the grid, which CreatePipe uses directly; the result of the lookup
        // does not matter.
        FindNodeAtPosition(Vector3(), 0.0F);
    }
    for (const auto& pipe : pipes) {
        changes.AddChanges(CreatePipe(*pipe, created));
        if (pipe->ObjId != ElementIdentifier::Empty) {
            converted.push_back(pipe->ObjId);
        }
    }
    // The ids of pipes come first, in the order of the list, followed by those of the fittings in
    // the order in which their nodes were made.
    converted.insert(converted.end(), created.Order.begin(), created.Order.end());
    return {std::move(changes), std::move(converted)};
}

// Answers for a single object and tests for pipes only, so a fitting alone gives false although
// Convert can use it together with pipes.
bool Selection2PipesConverter::CanConvert(const ElementIdentifier& objectId) {
    const auto info = AnalyzePrimitives(objectId);
    return info && CheckForPipe(*info, nullptr) != nullptr;
}

std::pair<routing::RoutingContainerChanges, std::vector<ElementIdentifier>> Selection2PipesConverter::Convert(
    const std::vector<ElementIdentifier>& objects, const ObjectAttributes& attributes) {
    FindNextGroupName();
    std::vector<std::shared_ptr<DetectedPipe>> pipes;
    std::vector<std::shared_ptr<DetectedNode>> possibleNodes;
    for (const ElementIdentifier& id : objects) {
        auto info = AnalyzePrimitives(id);
        if (!info) {
            continue;
        }
        const auto entry = attributes.find(id);
        // The pipe test comes first; an object goes to the fitting detectors only if it fails, and
        // is dropped if they do not recognise it either.
        if (auto pipe = CheckForPipe(*info, entry != attributes.end() ? &entry->second : nullptr)) {
            pipes.push_back(std::move(pipe));
        } else if (auto node = DetectNode(*info)) {
            possibleNodes.push_back(std::move(node));
        }
    }
    // Real pipes claim the ports first, then neighbouring fittings, and only what is still open
    // gets an extra pipe. In another order, ports that a pipe or fitting belongs to would be
    // filled with short pipes.
    ConnectNodesAndPipes(pipes, possibleNodes);
    FindConnectedNodes(pipes, possibleNodes);
    AddAdditionalPipes(pipes, possibleNodes);
    return CreatePipeLine(pipes);
}

routing::RoutingContainerChanges Selection2PipesConverter::RemoveCreatedTransitNodes(
    const std::vector<piping::PipingNode*>& transitNodes, routing::RoutingContainer& container) {
    routing::RoutingContainerChanges changes;
    for (piping::PipingNode* node : transitNodes) {
        // The node's sections as they are now: an earlier join may have reconnected one of them.
        const std::vector<routing::RoutingSection*> sections = container.GetLinked(node);
        // Only a node that joins exactly two sections of the same group can go; a branch, a loose
        // end or a border between groups stays. The changes are passed through DeleteNode so that
        // the result covers the whole list.
        if (sections.size() == 2 && sections[0]->Group() == sections[1]->Group()) {
            changes = container.DeleteNode(node, std::move(changes));
        }
    }
    return changes;
}

}  // namespace qzr::sketches::sketchrouting
