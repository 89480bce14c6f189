/*
 * Draws a piping node as a handful of solids (cylinders, cones, tori, a sphere) hung under its
 * scene object, and keeps them in step with the routing data. The factory picks a rendering by
 * node kind; its constructor takes over usable solids already there, converts or makes the others
 * and gives new ones a small starting shape. Refresh then fetches the node's properties, looks up
 * the size row for the diameter and sets real positions and shapes. Renderings hold raw pointers
 * to solids owned by the scene, so whatever destroys a solid must also replace the stored pointer.
 */
#include "sketches/sketchrouting/PipingNodeRendering.h"

#include <algorithm>
#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/geometry/Math3D.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSpecification.h"
#include "sketches/routing/RoutingElement.h"
#include "sketches/routing/RoutingSystem.h"
#include "sketches/sketchrouting/PipingNodeShapes.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"

namespace qzr::sketches::sketchrouting {

using items::ConeRenderInformation;
using items::CylinderRenderInformation;
using items::RenderInformation;
using items::SphereRenderInformation;
using items::TorusRenderInformation;
using math::Extensions;
using math::Vector3D;
using math::types::Quaternion;
using math::types::Vector3;

namespace {

using pipingshapes::ConeShape;
using pipingshapes::CylinderShape;
using pipingshapes::kTolerance;

bool Near(const Vector3& a, const Vector3& b, float tolerance = kTolerance) {
    return routing::ApproximatelyEqual(a, b, tolerance);
}

// The general template has no body, so pooling a kind of solid that lacks a specialisation below
// fails the build instead of giving a wrong name.
template <typename T>
std::string KindName();
template <>
std::string KindName<CylinderRenderInformation>() {
    return "CylinderRenderInformation";
}
template <>
std::string KindName<ConeRenderInformation>() {
    return "ConeRenderInformation";
}
template <>
std::string KindName<TorusRenderInformation>() {
    return "TorusRenderInformation";
}
template <>
std::string KindName<SphereRenderInformation>() {
    return "SphereRenderInformation";
}

}  // namespace

// --- PipingNodeRenderingBase ---------------------------------------------------------------------------

PipingNodeRenderingBase::PipingNodeRenderingBase(SketchPipingNode& node) : _node(node) {
    // Solids are placed in the node's local space, so a scale left over from before would stretch
    // their lengths and offsets. This base part runs before the derived constructors touch any
    // solid.
    _node.transform().setLocalScale(Vector3(1.0F, 1.0F, 1.0F));
    _node.transform().setLocalRotation(Quaternion::identity);
}

routing::RoutingNode* PipingNodeRenderingBase::NodeData() const {
    return _node.Data();
}

// The result is also kept in _properties, which Row and UpdateName read without fetching it again.
// Each Refresh therefore calls this before either of them. It gives null when the node has no
// system or no routing data.
piping::INodeProperties* PipingNodeRenderingBase::Properties() {
    // A preview node's properties are made anew on every request: the pointer holds until the next one.
    _properties = _node.System() != nullptr && _node.Data() != nullptr
                      ? _node.System()->GetNodeProperties(_node.Data())
                      : nullptr;
    return _properties;
}

// Gives an empty list when there is no routing node or system, so callers can loop without a
// check. The order matters to them: the cylinder and the elbow both settle on the first section
// that fits.
std::vector<routing::RoutingSection*> PipingNodeRenderingBase::Sections() const {
    routing::RoutingNode* node = NodeData();
    if (node == nullptr || _node.System() == nullptr) {
        return {};
    }
    return _node.System()->BaseSystem().GetLinkedSectionsWithPreview(node);
}

// Looks for the exact diameter first. If there is no such row, the properties fetched last are
// marked as in error and the nearest row is used, so the fitting is still drawn. Without a system
// or any rows, a shared default row is returned; it is static because the caller receives a
// reference that must outlive the call.
const piping::PipingDiameter& PipingNodeRenderingBase::Row(float diameter) const {
    static const piping::PipingDiameter none;
    if (_node.System() == nullptr) {
        return none;
    }
    const piping::PipingSpecification& specification = _node.System()->Specification();
    if (const piping::PipingDiameter* row = specification.GetInfoByDiameter(diameter)) {
        return *row;
    }
    if (specification.NPDs.empty()) {
        return none;
    }
    if (_properties != nullptr) {
        _properties->SetHasError(true);
    }
    return specification.GetNearestByDiameter(diameter);
}

// Bolted parameters, where the row has them, take precedence over the row's own flange sizes.
// FlangeDiameter follows the same rule, so thickness and diameter come from the same source.
float PipingNodeRenderingBase::FlangeThickness(const piping::PipingDiameter& row) {
    return row.BoltedParams ? row.BoltedParams->Thickness : row.FlangeThickness;
}

float PipingNodeRenderingBase::FlangeDiameter(const piping::PipingDiameter& row) {
    return row.BoltedParams ? row.BoltedParams->Diameter : row.FlangeDiameter;
}

// Sets the transform and the shape together. The position is not copied into the shape, so callers
// whose shape carries an offset pass the same vector to both. Angles here are in degrees, while
// shape definitions take radians. A null solid is skipped.
void PipingNodeRenderingBase::Place(RenderInformation* info, const Vector3D& position, const Vector3D& angles,
                                    std::shared_ptr<const math::ShapeDefinition> shape) {
    if (info == nullptr) {
        return;
    }
    info->transform().setLocalPosition(Extensions::ToSceneCoordinates(position));
    info->transform().setLocalEulerAngles(Extensions::ToSceneRotation(angles));
    info->setShapeDefinition(std::move(shape));
}

// Compares the object's own flag, not whether its parents are on, and leaves the object alone when
// the flag already fits.
void PipingNodeRenderingBase::SetActive(RenderInformation* info, bool active) {
    if (info != nullptr && info->sceneObject().activeSelf() != active) {
        info->sceneObject().SetActive(active);
    }
}

// For the kinds whose turn comes straight from the routing node. The elbow and the plain cylinder
// work out their rotation from the linked sections instead, and the tee turns each stub by itself.
void PipingNodeRenderingBase::PlaceNode() const {
    if (routing::RoutingNode* node = NodeData()) {
        _node.transform().setPosition(node->Position());
        _node.transform().setRotation(node->Orientation());
    }
}

// The shape is stored first so that it is in place when Initialize runs.
void PipingNodeRenderingBase::Initialise(RenderInformation& info,
                                         std::shared_ptr<const math::ShapeDefinition> shape) {
    info.InitialShapeDefinition = std::move(shape);
    info.Initialize();
}

// Checks the active flag of each object from the solid up to, but not including, the node's own
// object. A node that is switched off as a whole thus still lists its solids, while a single solid
// that is switched off, such as a hidden flange, is left out and is neither reused nor removed by
// the methods built on this list.
template <typename T>
std::vector<T*> PipingNodeRenderingBase::ActiveRenderInfos() const {
    const engine::SceneObject* item = &_node.sceneObject();
    std::vector<T*> active;
    for (T* info : item->template GetComponentsInChildren<T>(true)) {
        bool on = true;
        for (const engine::SceneObject* o = &info->sceneObject(); on && o != nullptr && o != item;
             o = o->parent()) {
            on = o->activeSelf();
        }
        if (on) {
            active.push_back(info);
        }
    }
    return active;
}

std::vector<RenderInformation*> PipingNodeRenderingBase::AllRenderInfos() const {
    return ActiveRenderInfos<RenderInformation>();
}

template <typename T>
T* PipingNodeRenderingBase::NewRenderObject() {
    // Listed before the new object exists. Taken afterwards, the list could contain the new solid
    // itself, which would then copy its own unset services.
    const std::vector<RenderInformation*> existing = AllRenderInfos();
    auto* object = engine::SceneObject::Create("Solid", &_node.sceneObject());
    object->AddComponent<engine::MeshFilter>();
    object->AddComponent<engine::MeshRenderer>();
    T* info = object->template AddComponent<T>();
    // Services come from a solid already on the node when there is one, otherwise from the node.
    // The very first solid also keeps its own initial colour, since there is no shown colour to
    // match yet.
    info->setServices(!existing.empty() ? existing.front()->services() : _node.RenderServices);
    // A new solid takes the colour the fitting shows now.
    if (!existing.empty()) {
        info->InitialColor = _node.GetColor();
    }
    return info;
}

// Swaps the render component on the same scene object, so its place in the tree and its mesh
// components stay. The reference passed in is dead after the call. The shape is not carried over:
// the caller has to initialise the result.
template <typename T>
T* PipingNodeRenderingBase::ChangeRenderComponent(RenderInformation& info) {
    engine::SceneObject& object = info.sceneObject();
    // Colour and services are copied out by value because the component they belong to is
    // destroyed two lines further on.
    const math::types::Color color = info.InitialColor;
    const items::SketchRenderServices services = info.services();
    engine::DestroyImmediate(&info);
    T* converted = object.template AddComponent<T>();
    converted->setServices(services);
    converted->InitialColor = color;
    return converted;
}

// Brings the number of active solids of one kind to exactly count. With 3 present and 5 wanted,
// the 3 are reused and 2 are made; with 2 wanted, the last one is destroyed. Pointers from an
// earlier call may therefore be dead, and callers must go on with the returned list.
template <typename T>
std::vector<T*> PipingNodeRenderingBase::CreateRenderObjects(std::size_t count,
                                                             const std::function<void(T&)>& init,
                                                             bool initOnlyNew, std::string baseName) {
    std::vector<T*> list = ActiveRenderInfos<T>();
    while (list.size() > count) {
        engine::DestroyImmediate(&list.back()->sceneObject());
        list.pop_back();
    }
    while (list.size() < count) {
        T* made = NewRenderObject<T>();
        // With initOnlyNew set, init runs just for solids made here, so reused ones keep their
        // present shape. Otherwise it runs in the loop below, on reused and new solids alike.
        if (initOnlyNew && init) {
            init(*made);
        }
        list.push_back(made);
    }
    if (baseName.empty()) {
        baseName = KindName<T>();
    }
    // Names are given anew on each call, so they run from 0 without gaps and match the index by
    // which callers assign roles.
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->sceneObject().setName(baseName + " " + std::to_string(i));
        if (!initOnlyNew && init) {
            init(*list[i]);
        }
    }
    return list;
}

// The parametric symbol's rendering, in a file of its own, pools its flange cylinders too.
template std::vector<CylinderRenderInformation*>
PipingNodeRenderingBase::CreateRenderObjects<CylinderRenderInformation>(
    std::size_t, const std::function<void(CylinderRenderInformation&)>&, bool, std::string);

// Destroys the whole scene object of each active solid that is not in the list, not just its
// component. The loop runs over its own copy of the pointers, so destroying objects does not
// disturb it. Entries are compared by address.
void PipingNodeRenderingBase::RemoveNotUsedRenderInfos(const std::vector<RenderInformation*>& keep) {
    for (RenderInformation* info : AllRenderInfos()) {
        if (std::find(keep.begin(), keep.end(), info) == keep.end()) {
            engine::DestroyImmediate(&info->sceneObject());
        }
    }
}

// The first solid's flag stands for the pair: when it already fits, neither is touched, and when
// it does not, both are switched together. Other code should not switch one half of a pair alone.
void PipingNodeRenderingBase::UpdateFlangeStatus(RenderInformation* first, RenderInformation* second,
                                                 bool active) {
    if (first != nullptr && first->sceneObject().activeSelf() != active) {
        SetActive(first, active);
        SetActive(second, active);
    }
}

// Makes no solids; it places a disc and a neck that both begin at the same face and run outwards.
// A cylinder starts at its position and extends along +x, so on the left the length is subtracted
// first. With offset 0.05 and thickness 0.02, the right disc covers 0.05 to 0.07, and the left one
// is placed at -0.07 and ends at -0.05. Hidden flanges are placed too, so they are right once
// shown.
void PipingNodeRenderingBase::CreateFlange(CylinderRenderInformation* disc, CylinderRenderInformation* neck,
                                           float offset, bool left, bool active) {
    const piping::PipingDiameter& row = Row(_node.GetDiameter());
    const double t = FlangeThickness(row);
    const Vector3D discAt(left ? -offset - t : offset, 0.0, 0.0);
    Place(disc, discAt, Vector3D::Zero, CylinderShape(1, FlangeDiameter(row), t, discAt));
    const Vector3D neckAt(left ? -offset - row.FlangeLength : offset, 0.0, 0.0);
    Place(neck, neckAt, Vector3D::Zero, CylinderShape(1, row.Diameter, row.FlangeLength, neckAt));
    UpdateFlangeStatus(disc, neck, active);
}

// Constructing a rendering already reuses, converts or destroys the node's solids. One made
// earlier for the same node may then hold dead pointers and must not be refreshed again. Kinds
// without a case are drawn as a plain cylinder.
std::unique_ptr<PipingNodeRenderingBase> PipingNodeRenderingBase::Create(NodeType kind,
                                                                         SketchPipingNode& node) {
    switch (kind) {
        case NodeType::Elbow:
            return std::make_unique<ElbowNodeRendering>(node);
        case NodeType::TNode:
            return std::make_unique<TNodeRendering>(node);
        case NodeType::Valve:
            return std::make_unique<ValveNodeRendering>(node);
        case NodeType::Reducer:
            return std::make_unique<ReducerNodeRendering>(node);
        case NodeType::Flange:
            return std::make_unique<FlangeNodeRendering>(node);
        case NodeType::Filter:
            return std::make_unique<FilterNodeRendering>(node);
        case NodeType::ParametricSymbol:
            return std::make_unique<ParametricSymbolNodeRendering>(node);
        default:
            return std::make_unique<CylinderNodeRendering>(node);
    }
}

// --- Single solids -------------------------------------------------------------------------------------

namespace {

// The first solid of the kind becomes the rendering's (converted from the first other one when there is
// none, or made anew); every other solid goes.
template <typename T>
T* AdoptSingle(PipingNodeRenderingBase& rendering, const std::vector<RenderInformation*>& all,
               const std::function<void(T&)>& init, bool& fresh) {
    T* kept = nullptr;
    for (RenderInformation* info : all) {
        if (auto* typed = dynamic_cast<T*>(info)) {
            kept = typed;
            break;
        }
    }
    // True for now both when a solid will be converted and when one will be made. A converted
    // solid has no shape yet and gets init below; a made one has already had it inside
    // CreateRenderObjects, so the flag is cleared there to avoid a second run.
    fresh = kept == nullptr;
    if (kept == nullptr && !all.empty()) {
        kept = rendering.ChangeRenderComponent<T>(*all.front());
    }
    if (kept == nullptr) {
        kept = rendering.CreateRenderObjects<T>(1, init, true, "").front();
        fresh = false;
    } else if (fresh) {
        init(*kept);
    }
    rendering.RemoveNotUsedRenderInfos({kept});
    return kept;
}

}  // namespace

template <typename T>
SimpleNodeRendering<T>::SimpleNodeRendering(SketchPipingNode& node, const std::function<void(T&)>& init,
                                            const char* objectName)
    : PipingNodeRenderingBase(node) {
    bool fresh = false;
    _renderInfo = AdoptSingle<T>(*this, AllRenderInfos(), init, fresh);
    _renderInfo->sceneObject().setName(objectName);
}

// The template's constructor is defined in this source file, so each kind of solid used with it
// needs an instantiation here; otherwise users in other source files would not link.
template class SimpleNodeRendering<CylinderRenderInformation>;
template class SimpleNodeRendering<TorusRenderInformation>;
template class SimpleNodeRendering<ConeRenderInformation>;

// The length of 1.0 is a starting value that the first successful Refresh replaces. The diameter
// is captured by value, so the initialiser does not depend on the node afterwards.
CylinderNodeRendering::CylinderNodeRendering(SketchPipingNode& node)
    : SimpleNodeRendering(
          node,
          [diameter = node.GetDiameter()](CylinderRenderInformation& info) {
              Initialise(info, CylinderShape(1, diameter, 1.0));
          },
          RenderingObjectName) {}

// Works from the cached properties, so Refresh has to fetch them first. Gives names such as
// "Transit (12)" and writes them when the scene object's name differs.
void CylinderNodeRendering::UpdateName() {
    routing::RoutingNode* node = NodeData();
    piping::INodeProperties* properties = _properties;
    if (node == nullptr || properties == nullptr) {
        return;
    }
    const char* type = "EndNode";
    switch (properties->Type()) {
        case piping::PipingNodeType::Transit:
            type = "Transit";
            break;
        case piping::PipingNodeType::EndNode:
            type = "EndNode";
            break;
        default:
            type = "Node";
            break;
    }
    const std::string wanted = std::string(type) + " (" + std::to_string(node->DebugId()) + ")";
    if (_node.sceneObject().name() != wanted) {
        _node.sceneObject().setName(wanted);
        _node.setName(wanted);
    }
}

// Returns true when a new shape was set, and false when data is missing or nothing moved beyond
// the tolerance. Unlike the other kinds, it skips the shape when position, size and direction are
// unchanged.
bool CylinderNodeRendering::Refresh() {
    routing::RoutingNode* node = NodeData();
    piping::INodeProperties* properties = Properties();
    if (node == nullptr || properties == nullptr || _renderInfo == nullptr) {
        return false;
    }
    UpdateName();
    Vector3 direction;
    bool found = false;
    // The first section with a usable length gives the direction. Shorter ones are passed over,
    // since normalising a nearly zero vector gives no reliable direction. If none is left, the x
    // axis of the node's stored orientation is used.
    for (const routing::RoutingSection* section : Sections()) {
        if (section != nullptr && section->Direction().magnitude() >= 0.001F) {
            direction = section->Direction();
            found = true;
            break;
        }
    }
    if (!found) {
        direction = node->Orientation() * Vector3::right;
    }
    direction = direction.normalized();
    const float diameter = properties->Diameter();
    // The small addition keeps the cylinder from having zero length when the port offset is zero.
    // An offset of -0.05 gives 0.1002, an offset of 0 gives 0.0002.
    const float length = std::fabs(2.0F * properties->PortOffset()) + 0.0002F;
    bool changed = false;
    if (!Near(_node.transform().position(), node->Position())) {
        _node.transform().setPosition(node->Position());
        changed = true;
    }
    if (!Near(_node.transform().localScale(), Vector3(1.0F, 1.0F, 1.0F))) {
        _node.transform().setLocalScale(Vector3(1.0F, 1.0F, 1.0F));
        changed = true;
    }
    // The last values are updated just when a difference reaches the tolerance. Many small changes
    // thus add up against the same old value and are noticed in the end.
    if (std::fabs(length - _lastLength) >= kTolerance || std::fabs(diameter - _lastDiameter) >= kTolerance) {
        _lastLength = length;
        _lastDiameter = diameter;
        changed = true;
    }
    if (!Near(direction, lastDirection)) {
        // The whole turn is put on the node's transform, so the solid's own rotation must be
        // identity or the two would add up.
        _renderInfo->transform().setLocalRotation(Quaternion::identity);
        _node.transform().setRotation(
            math::Math3D::LookRotationExtended(direction, Vector3::up, Vector3::right, Vector3::up));
        lastDirection = direction;
        // Written back to the routing data, where the fallback above reads it. A node that later
        // loses its sections therefore starts from the rotation set here.
        node->SetOrientation(_node.transform().rotation());
        changed = true;
    }
    // The cylinder starts at its position and runs along +x, so moving it back by half its length
    // centres it on the node: a length of 0.1002 gives x = -0.0501.
    const Vector3 wanted(-length / 2.0F, 0.0F, 0.0F);
    if (!Near(_renderInfo->transform().localPosition(), wanted)) {
        _renderInfo->transform().setLocalPosition(wanted);
    } else if (!changed) {
        return false;
    }
    _renderInfo->setShapeDefinition(CylinderShape(0, diameter, length, Vector3D(wanted.x, 0.0, 0.0)));
    return true;
}

// Starts as a quarter turn with fixed sizes. That shape stays until a Refresh finds sections from
// which a bend can be worked out.
ElbowNodeRendering::ElbowNodeRendering(SketchPipingNode& node)
    : SimpleNodeRendering(
          node,
          [](TorusRenderInformation& info) {
              Initialise(info, std::make_shared<math::TorusShapeDefinition>(1, M_PI / 2.0, 0.1, 0.15,
                                                                            Vector3D::Zero, Vector3D::Zero));
          },
          RenderingObjectName) {
    if (routing::RoutingNode* data = NodeData()) {
        const std::string name = "Elbow (" + std::to_string(data->DebugId()) + ")";
        node.sceneObject().setName(name);
        node.setName(name);
    }
    node.sceneObject().SetActive(true);
}

// Finds the direction of travel into the elbow and the one out of it, then gives the bend angle in
// radians and the node's rotation. Returns false, leaving both outputs untouched, when there is no
// node or no section of usable length.
bool ElbowNodeRendering::CalculateRotation(Quaternion& rotation, float& angle) const {
    routing::RoutingNode* node = NodeData();
    if (node == nullptr) {
        return false;
    }
    const auto sections = Sections();
    const routing::RoutingSection* first = nullptr;
    for (const routing::RoutingSection* section : sections) {
        if (section != nullptr && section->Direction().magnitude() >= kTolerance) {
            first = section;
            break;
        }
    }
    if (first == nullptr) {
        return false;
    }
    // A section parallel to the first one defines no bend plane, so the search goes on to the
    // first that is not. If all are parallel, the last in the list is taken.
    const routing::RoutingSection* other = nullptr;
    for (const routing::RoutingSection* section : sections) {
        if (section != nullptr && section != first && section->Direction().magnitude() >= kTolerance &&
            math::Math3D::CheckParallelism(section->Direction(), first->Direction(), kTolerance) == 0) {
            other = section;
            break;
        }
    }
    if (other == nullptr) {
        other = sections.back();
    }
    // The first direction points away from the node, so it is negated to give the travel into the
    // elbow. With sections towards -x and +y, a is +x and b is +y, which makes the angle 90
    // degrees, or about 1.5708 after the conversion.
    const Vector3 a = (-first->GetDirectionRelativeToNode(node)).normalized();
    const Vector3 b = other->GetDirectionRelativeToNode(node).normalized();
    angle = Vector3::Angle(a, b) * 0.017453292F;
    // c is the normal of the bend plane, and d lies in that plane, square to a, on the side the
    // pipe turns to. For the example c is +z and d is +y. Used as forward and up, d and -c put the
    // node's x axis along a, which is what the torus's start on the x axis relies on.
    const Vector3 c = Vector3::Cross(a, b);
    const Vector3 d = Vector3::Cross(c, a);
    rotation = Quaternion::LookRotation(d, -c);
    return true;
}

bool ElbowNodeRendering::Refresh() {
    routing::RoutingNode* node = NodeData();
    piping::INodeProperties* properties = Properties();
    if (node == nullptr || properties == nullptr || _renderInfo == nullptr) {
        return false;
    }
    const float diameter = properties->Diameter();
    const piping::PipingDiameter& row = Row(diameter);
    Quaternion rotation;
    float angle = 0.0F;
    const bool bent = CalculateRotation(rotation, angle);
    _node.transform().setPosition(node->Position());
    // Without a bend, the node keeps its last rotation and the solid its last shape; the positions
    // are still updated.
    if (bent) {
        _node.transform().setRotation(rotation);
    }
    _renderInfo->transform().setLocalRotation(Quaternion::identity);
    _renderInfo->transform().setLocalPosition(Vector3(-properties->PortOffset(), 0.0F, 0.0F));
    // The torus is rebuilt just for a noticeable change in diameter or angle. The old values are
    // stored inside this branch, so a Refresh without a bend does not count as having applied
    // them.
    if (bent &&
        (std::fabs(oldDiameter - diameter) >= kTolerance || std::fabs(oldAngle - angle) >= kTolerance)) {
        _renderInfo->setShapeDefinition(
            std::make_shared<math::TorusShapeDefinition>(0, angle, diameter, row.ElbowRadius, Vector3D::Zero,
                                                         Vector3D(-properties->PortOffset(), 0.0, 0.0)));
        oldDiameter = diameter;
        oldAngle = angle;
    }
    return true;
}

ReducerNodeRendering::ReducerNodeRendering(SketchPipingNode& node)
    : SimpleNodeRendering(
          node,
          [diameter = node.GetDiameter()](ConeRenderInformation& info) {
              Initialise(info, ConeShape(1, diameter, diameter, diameter));
          },
          RenderingObjectName) {
    if (routing::RoutingNode* data = NodeData()) {
        node.sceneObject().setName("ReducerNode (" + std::to_string(data->DebugId()) + ")");
        node.setName("Reducer (" + std::to_string(data->DebugId()) + ")");
    }
}

// The cast gives null both for missing properties and for properties of another kind, so one check
// covers the two.
bool ReducerNodeRendering::Refresh() {
    const auto* reducer = dynamic_cast<const piping::ReducerNodeProperties*>(Properties());
    if (reducer == nullptr || _renderInfo == nullptr) {
        return false;
    }
    PlaceNode();
    const double length = reducer->Length();
    // Centres the cone on the node: a length of 0.3 runs from -0.15, where it has Diameter, to
    // 0.15, where it has Diameter2.
    const Vector3D at(-length / 2.0, 0.0, 0.0);
    Place(_renderInfo, at, Vector3D::Zero,
          ConeShape(0, reducer->Diameter(), reducer->Diameter2(), length, at));
    return true;
}

// --- Tee -----------------------------------------------------------------------------------------------

TNodeRendering::TNodeRendering(SketchPipingNode& node) : PipingNodeRenderingBase(node) {
    // Three stubs are a starting guess, nearly flat until Refresh matches their number to the
    // linked sections. Solids of other kinds are removed here, because Refresh pools cylinders
    // alone.
    const float diameter = node.GetDiameter();
    _cylinders = CreateRenderObjects<CylinderRenderInformation>(
        3,
        [diameter](CylinderRenderInformation& info) { Initialise(info, CylinderShape(1, diameter, 0.001)); },
        true, RenderingObjectName);
    RemoveNotUsedRenderInfos({_cylinders.begin(), _cylinders.end()});
    if (routing::RoutingNode* data = NodeData()) {
        const std::string name = "TNode (" + std::to_string(data->DebugId()) + ")";
        node.sceneObject().setName(name);
        node.setName(name);
    }
}

bool TNodeRendering::Refresh() {
    routing::RoutingNode* node = NodeData();
    piping::INodeProperties* properties = Properties();
    if (node == nullptr || properties == nullptr) {
        return false;
    }
    const float current = _node.GetDiameter();
    const piping::PipingDiameter& row = Row(properties->Diameter());
    const auto sections = Sections();
    // One stub per section, so the count can rise or fall as pipes are joined or detached. The
    // member must take the new list, since surplus stubs have just been destroyed.
    _cylinders = CreateRenderObjects<CylinderRenderInformation>(
        sections.size(),
        [current](CylinderRenderInformation& info) { Initialise(info, CylinderShape(1, current, 0.001)); },
        true, RenderingObjectName);
    _node.transform().setPosition(node->Position());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const routing::RoutingSection* section = sections[i];
        CylinderRenderInformation* cylinder = _cylinders[i];
        const Vector3 direction = section->GetDirectionRelativeToNode(node).normalized();
        const float diameter = piping::PipingNodeHelper::GetSectionDiameter(section, current);
        // Sets the world rotation, so each stub points along its section whatever the node's own
        // rotation is. The stub starts at the node's centre and runs outwards, and its diameter is
        // that of its section, so a branch can differ from the main run.
        cylinder->transform().setRotation(Quaternion::FromToRotation(Vector3::right, direction));
        cylinder->transform().setLocalPosition(Vector3());
        cylinder->setShapeDefinition(CylinderShape(0, diameter, row.TNodePartLength));
    }
    return true;
}

// --- Flanges, filter, valve ----------------------------------------------------------------------------

FlangeNodeRendering::FlangeNodeRendering(SketchPipingNode& node) : PipingNodeRenderingBase(node) {
    const float diameter = node.GetDiameter();
    std::vector<CylinderRenderInformation*> list;
    // Solids of other kinds are turned into cylinders before the pool is filled, so they are
    // counted and reused. A node that had one torus ends up with that object converted and three
    // new ones. Since all active solids are then cylinders, the pool's own trimming removes any
    // surplus.
    for (RenderInformation* info : AllRenderInfos()) {
        auto* cylinder = dynamic_cast<CylinderRenderInformation*>(info);
        if (cylinder == nullptr) {
            cylinder = ChangeRenderComponent<CylinderRenderInformation>(*info);
            Initialise(*cylinder, CylinderShape(1, diameter, 0.1));
        }
        list.push_back(cylinder);
    }
    list = CreateRenderObjects<CylinderRenderInformation>(
        4, [diameter](CylinderRenderInformation& info) { Initialise(info, CylinderShape(1, diameter, 0.1)); },
        true, RenderingObjectName);
    // The first pair is the disc and neck on the +x side, the second pair those on the -x side.
    // Refresh passes them to CreateFlange in this order.
    _firstFlangeCylinder1 = list[0];
    _firstFlangeCylinder2 = list[1];
    _secondFlangeCylinder1 = list[2];
    _secondFlangeCylinder2 = list[3];
    if (routing::RoutingNode* data = NodeData()) {
        node.sceneObject().setName("FlangeNode (" + std::to_string(data->DebugId()) + ")");
        node.setName("Flange (" + std::to_string(data->DebugId()) + ")");
    }
}

bool FlangeNodeRendering::Refresh() {
    const auto* flanges = dynamic_cast<const piping::NodeWithFlangesProperties*>(Properties());
    if (flanges == nullptr) {
        return false;
    }
    PlaceNode();
    // Half the gap goes to each side, so the flanges face each other around the node's centre. A
    // gap of 0.004 puts the right disc's face at 0.002 and the left one's at -0.002.
    const float offset = Row(flanges->Diameter()).SpaceBetweenFlanges / 2.0F;
    CreateFlange(_firstFlangeCylinder1, _firstFlangeCylinder2, offset, false, flanges->RightFlange);
    CreateFlange(_secondFlangeCylinder1, _secondFlangeCylinder2, offset, true, flanges->LeftFlange);
    return true;
}

// Of the six cylinders, 0 and 3 are the discs on the filter's body, while 1 with 2 and 4 with 5
// are the disc and neck of the right and left mating flanges. Refresh relies on these indices.
FilterNodeRendering::FilterNodeRendering(SketchPipingNode& node) : PipingNodeRenderingBase(node) {
    _flanges = CreateRenderObjects<CylinderRenderInformation>(
        6, [](CylinderRenderInformation& info) { Initialise(info, CylinderShape(1, 0.001, 0.001)); }, true,
        "");
    _cone1 =
        CreateRenderObjects<ConeRenderInformation>(
            1, [](ConeRenderInformation& info) { Initialise(info, ConeShape(1, 0.1, 0.1, 0.1)); }, true, "")
            .front();
    std::vector<RenderInformation*> keep(_flanges.begin(), _flanges.end());
    keep.push_back(_cone1);
    RemoveNotUsedRenderInfos(keep);
    if (routing::RoutingNode* data = NodeData()) {
        node.sceneObject().setName("FilterNode (" + std::to_string(data->DebugId()) + ")");
        node.setName("Filter (" + std::to_string(data->DebugId()) + ")");
    }
}

bool FilterNodeRendering::Refresh() {
    const auto* filter = dynamic_cast<const piping::FilterNodeProperties*>(Properties());
    if (filter == nullptr) {
        return false;
    }
    const float diameter = filter->Diameter();
    const piping::PipingDiameter& row = Row(diameter);
    PlaceNode();
    const double t = FlangeThickness(row);
    const double df = FlangeDiameter(row);
    // The table length includes both body discs, so they are taken off. A length of 0.3 with discs
    // of 0.02 leaves a cone of 0.26, from -0.13 to 0.13.
    const double body = row.GateValveInfo.Length - 2.0 * t;
    const Vector3D coneAt(-body / 2.0, 0.0, 0.0);
    // The cone narrows towards +x for the positive direction and towards -x otherwise, so it shows
    // which way the filter is set.
    Place(_cone1, coneAt, Vector3D::Zero,
          filter->PositiveDirection ? ConeShape(1, diameter, 0.0, body, coneAt)
                                    : ConeShape(1, 0.0, diameter, body, coneAt));
    const Vector3D firstAt(body / 2.0, 0.0, 0.0);
    Place(_flanges[0], firstAt, Vector3D::Zero, CylinderShape(1, df, t, firstAt));
    // Half the body, one disc and the gap: 0.13 + 0.02 + 0.004 puts the mating flange's face at
    // 0.154. CreateFlange mirrors the same offset for the left side.
    const auto offset = static_cast<float>(t + body / 2.0 + row.SpaceBetweenFlanges);
    CreateFlange(_flanges[1], _flanges[2], offset, false, filter->RightFlange);
    const Vector3D secondAt(-body / 2.0 - t, 0.0, 0.0);
    Place(_flanges[3], secondAt, Vector3D::Zero, CylinderShape(1, df, t, secondAt));
    CreateFlange(_flanges[4], _flanges[5], offset, true, filter->LeftFlange);
    return true;
}

// Makes the solids for any valve type, the ball included, because the type can differ from one
// Refresh to the next. Refresh then just shows or hides the ball.
ValveNodeRendering::ValveNodeRendering(SketchPipingNode& node) : PipingNodeRenderingBase(node) {
    auto cylinders = CreateRenderObjects<CylinderRenderInformation>(
        7, [](CylinderRenderInformation& info) { Initialise(info, CylinderShape(1, 0.001, 0.001)); }, true,
        "");
    auto cones = CreateRenderObjects<ConeRenderInformation>(
        2, [](ConeRenderInformation& info) { Initialise(info, ConeShape(1, 0.1, 0.1, 0.1)); }, true, "");
    _torus = CreateRenderObjects<TorusRenderInformation>(
                 1,
                 [](TorusRenderInformation& info) {
                     Initialise(info, std::make_shared<math::TorusShapeDefinition>(
                                          1, 2.0 * M_PI, 0.001, 0.01, Vector3D::Zero, Vector3D::Zero));
                 },
                 true, "")
                 .front();
    _ball = CreateRenderObjects<SphereRenderInformation>(
                1,
                [](SphereRenderInformation& info) {
                    Initialise(info, std::make_shared<math::SphereShapeDefinition>(1, 0.001, Vector3D::Zero,
                                                                                   Vector3D::Zero));
                },
                true, "")
                .front();
    _cylinder = cylinders[0];
    // Cylinder 0 is the stem, so the flange list is shifted by one and has the same index roles as
    // the filter's.
    _flanges.assign(cylinders.begin() + 1, cylinders.end());
    _cone1 = cones[0];
    _cone2 = cones[1];
    std::vector<RenderInformation*> keep(cylinders.begin(), cylinders.end());
    keep.insert(keep.end(), {_cone1, _cone2, _torus, _ball});
    RemoveNotUsedRenderInfos(keep);
    if (routing::RoutingNode* data = NodeData()) {
        node.sceneObject().setName("ValveNode (" + std::to_string(data->DebugId()) + ")");
        node.setName("Valve (" + std::to_string(data->DebugId()) + ")");
    }
}

bool ValveNodeRendering::Refresh() {
    const auto* valve = dynamic_cast<const piping::ValveNodeProperties*>(Properties());
    if (valve == nullptr) {
        return false;
    }
    const float diameter = valve->Diameter();
    const piping::PipingDiameter& row = Row(diameter);
    PlaceNode();
    const bool ball = valve->ValveType == piping::EValveType::Ball;
    // Every type other than Ball takes its sizes from the gate valve columns.
    const piping::ValveInfo& info = ball ? row.BallValveInfo : row.GateValveInfo;
    const double t = FlangeThickness(row);
    const double df = FlangeDiameter(row);
    // The length of one cone, without the body disc: a valve of 0.4 with discs of 0.02 gives 0.18.
    // The two cones run from -0.18 to 0 and from 0 to 0.18 and meet with their points at the
    // centre.
    const double half = info.Length / 2.0 - t;
    const Vector3D cone1At(-half, 0.0, 0.0);
    Place(_cone1, cone1At, Vector3D::Zero, ConeShape(1, diameter, 0.0, half, cone1At));
    Place(_cone2, Vector3D::Zero, Vector3D::Zero, ConeShape(1, 0.0, diameter, half));
    // The ball gets its shape even when it is about to be hidden, so it has the right size if the
    // type changes.
    Place(_ball, Vector3D::Zero, Vector3D::Zero,
          std::make_shared<math::SphereShapeDefinition>(1, diameter, Vector3D::Zero, Vector3D::Zero));
    SetActive(_ball, ball);
    // The stem stands up from the centre; the hand wheel is a ring at its top.
    const Vector3D stemAngles(0.0, -90.0, 0.0);
    // The transform takes the angles in degrees and the shape takes them in radians, hence the
    // factor: -90 becomes about -1.5708. Both must describe the same turn.
    Place(_cylinder, Vector3D::Zero, stemAngles,
          CylinderShape(1, info.HandWheelShaftDiameter, info.HandWheelHeight, Vector3D::Zero,
                        stemAngles * (M_PI / 180.0)));
    // A torus is placed by the point where its tube starts, not by the centre of its ring, as with
    // the elbow. Shifting it by the wheel's radius brings the centre over the stem: a wheel of 0.2
    // is placed at y = -0.1.
    const Vector3D wheelAt(0.0, -info.HandWheelDiameter / 2.0, info.HandWheelHeight);
    Place(
        _torus, wheelAt, Vector3D::Zero,
        std::make_shared<math::TorusShapeDefinition>(1, 6.2831855, info.HandWheelShaftDiameter,
                                                     info.HandWheelDiameter / 2.0, Vector3D::Zero, wheelAt));
    const Vector3D firstAt(half, 0.0, 0.0);
    Place(_flanges[0], firstAt, Vector3D::Zero, CylinderShape(1, df, t, firstAt));
    // Built like the filter's offset, with the cone length in place of half the body: 0.02 + 0.18
    // + 0.004 gives 0.204.
    const auto offset = static_cast<float>(t + half + row.SpaceBetweenFlanges);
    CreateFlange(_flanges[1], _flanges[2], offset, false, valve->RightFlange);
    const Vector3D secondAt(-half - t, 0.0, 0.0);
    Place(_flanges[3], secondAt, Vector3D::Zero, CylinderShape(1, df, t, secondAt));
    CreateFlange(_flanges[4], _flanges[5], offset, true, valve->LeftFlange);
    return true;
}

}  // namespace qzr::sketches::sketchrouting
