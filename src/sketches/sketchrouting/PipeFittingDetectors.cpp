/*
 * Recognises elbows, tees and flanges from the shapes, ports and centre lines collected for one
 * object. Each Detect returns a finished node when the geometry fits and null when it does not. An
 * elbow is placed where two port axes meet, a tee where two merged centre lines meet, and a flange
 * at the far end of the wider of two parallel lines that touch end to end.
 */
#include <cmath>

#include "math/geometry/Math3D.h"
#include "sketches/sketchrouting/PipeConversion.h"
#include "sketches/sketchrouting/PipeConversionMath.h"

namespace qzr::sketches::sketchrouting {

using math::Vector3D;
using math::types::Quaternion;
using math::types::Vector3;

std::shared_ptr<DetectedNode> ElbowDetector::Detect(ObjectAnalizeInfo& objInfo) const {
    // An empty shape list passes this loop, so the ports alone then decide.
    for (const math::ShapeType type : objInfo.Shapes) {
        if (type != math::ShapeType::Torus) {
            return nullptr;
        }
    }
    if (objInfo.Ports.empty()) {
        return nullptr;
    }
    const NodePort& first = objInfo.Ports.front();
    const NodePort* second = nullptr;
    for (const NodePort& port : objInfo.Ports) {
        // Parallel port axes have no single meeting point, so the first port that is not collinear
        // with the front one is taken. A straight piece finds none and is rejected.
        if (!conversion::Collinear(first.Normal, port.Normal)) {
            second = &port;
            break;
        }
    }
    if (second == nullptr) {
        return nullptr;
    }
    Vector3 onFirst;
    Vector3 onSecond;
    math::Math3D::ClosestPointsOnTwoLines(
        onFirst, onSecond, conversion::ToFloat(first.Position), conversion::ToFloat(first.Normal),
        conversion::ToFloat(second->Position), conversion::ToFloat(second->Normal));
    auto node = std::make_shared<DetectedNode>();
    node->ObjId = objInfo.ObjId;
    node->Type = piping::PipingNodeType::Elbow;
    // Computed axes may miss each other slightly, so the midpoint of their closest points serves
    // as the corner. An axis along x at y = 0 and one along y at x = 2 give (2, 0, 0).
    node->Position = conversion::ToDouble((onFirst + onSecond) * 0.5F);
    node->Ports = objInfo.Ports;
    return node;
}

// Merges two lines into the one to keep. A missing line yields the other, and an empty result for
// two present lines means that their directions differ.
std::optional<LineInfo> TNodeDetector::CheckLine(const std::optional<LineInfo>& line1,
                                                 const std::optional<LineInfo>& line2) {
    if (!line1) {
        return line2;
    }
    if (!line2) {
        return line1;
    }
    if (!conversion::Collinear(line1->Direction(), line2->Direction())) {
        return std::nullopt;
    }
    // The thinner line wins when the radii differ: 0.05 beats 0.06 whatever the lengths. Radii of
    // 0.05 and 0.0505 count as equal, so the longer line wins, and line2 on a tie.
    if (std::abs(line1->Radius - line2->Radius) >= 0.001) {
        return line1->Radius > line2->Radius ? line2 : line1;
    }
    return line1->Length() > line2->Length() ? line1 : line2;
}

std::shared_ptr<DetectedNode> TNodeDetector::Detect(ObjectAnalizeInfo& objInfo) const {
    if (!objInfo.Ports.empty() && objInfo.Lines.size() > 1) {
        return nullptr;
    }
    for (const math::ShapeType type : objInfo.Shapes) {
        if (type != math::ShapeType::Cylinder) {
            return nullptr;
        }
    }
    std::optional<LineInfo> a;
    std::optional<LineInfo> b;
    for (const LineInfo& line : objInfo.Lines) {
        // The first line fills a, since merging with an empty slot returns the line itself. The
        // first line of another direction fills b, and a third direction ends the detection.
        if (auto joined = CheckLine(a, line)) {
            a = std::move(joined);
        } else if (auto other = CheckLine(b, line)) {
            b = std::move(other);
        } else {
            return nullptr;
        }
    }
    if (!a || !b || std::abs(a->Radius - b->Radius) >= 0.001) {
        return nullptr;
    }
    Vector3 onA;
    Vector3 onB;
    math::Math3D::ClosestPointsOnTwoLines(
        onA, onB, conversion::ToFloat(a->CenterLine.front()), conversion::ToFloat(a->Direction()),
        conversion::ToFloat(b->CenterLine.front()), conversion::ToFloat(b->Direction()));
    // The distance is squared, so 0.01 allows the two axes to pass each other by up to 0.1.
    if ((onA - onB).sqrMagnitude() > 0.01F) {
        return nullptr;
    }
    const Vector3D position = conversion::ToDouble((onA + onB) * 0.5F);
    std::vector<NodePort> ports;
    for (const LineInfo* line : {&*a, &*b}) {
        for (NodePort& port : line->ToPorts()) {
            // Line ends lying at the centre are not openings. A run from x = -1 to 1 with a branch
            // from the origin to y = 1 has four ends; the one at the origin drops out and three
            // remain.
            if (!conversion::Within(port.Position, position, 0.001)) {
                ports.push_back(std::move(port));
            }
        }
    }
    if (ports.size() != 3) {
        return nullptr;
    }
    auto node = std::make_shared<DetectedNode>();
    node->ObjId = objInfo.ObjId;
    node->Type = piping::PipingNodeType::TNode;
    node->Position = position;
    node->Ports = std::move(ports);
    return node;
}

std::shared_ptr<DetectedNode> FlangeDetector::CreateFlange(const ObjectAnalizeInfo& objInfo,
                                                           const Vector3D& portPos,
                                                           const Vector3D& portNormal, double portRadius,
                                                           const Vector3D& position,
                                                           const Quaternion& rotation) {
    auto node = std::make_shared<DetectedNode>();
    node->ObjId = objInfo.ObjId;
    node->Type = piping::PipingNodeType::Flange;
    node->Position = position;
    node->Rotation = rotation;
    node->Ports.push_back({portPos, portNormal.Normalized(), portRadius});
    return node;
}

std::shared_ptr<DetectedNode> FlangeDetector::Detect(ObjectAnalizeInfo& objInfo) const {
    if (objInfo.Lines.size() != 2 || !objInfo.Ports.empty()) {
        return nullptr;
    }
    // Equal radii select index 1, which does no harm because the next test rejects them.
    const std::size_t bigIndex = objInfo.Lines[0].Radius > objInfo.Lines[1].Radius ? 0 : 1;
    LineInfo& big = objInfo.Lines[bigIndex];
    const LineInfo& small = objInfo.Lines[1 - bigIndex];
    if (std::abs(big.Radius - small.Radius) < 0.001) {
        return nullptr;
    }
    const int parallelism = math::Math3D::CheckParallelism(conversion::ToFloat(big.Direction()),
                                                           conversion::ToFloat(small.Direction()), 0.001F);
    if (parallelism == 0) {
        return nullptr;
    }
    // Turning the wide line round makes both run the same way, which the front and back
    // comparisons below rely on. The reference points into objInfo, so the caller sees the swapped
    // ends too.
    if (parallelism == -1) {
        big.CenterLine = {big.CenterLine[1], big.CenterLine[0]};
    }
    const Vector3 smallScene = conversion::ToScene(small.Direction());
    const Quaternion rotation = Quaternion::FromToRotation(Vector3::right, smallScene);
    // With the thin line from x = 0 to 1 and the wide one from 1 to 1.2, the port lies at 0 and
    // the flange at 1.2. The second case mirrors this.
    if (conversion::Within(small.CenterLine.back(), big.CenterLine.front(), 0.05)) {
        return CreateFlange(objInfo, small.CenterLine.front(), small.Direction(), small.Radius,
                            big.CenterLine.back(), rotation);
    }
    if (conversion::Within(small.CenterLine.front(), big.CenterLine.back(), 0.05)) {
        return CreateFlange(objInfo, small.CenterLine.back(), small.Direction(), small.Radius,
                            big.CenterLine.front(), rotation);
    }
    return nullptr;
}

}  // namespace qzr::sketches::sketchrouting
