/*
 * Keeps the mesh, scale, collider and colour of a sketch item's scene object in step with its
 * shape definition. A new shape goes through setShapeDefinition into UpdateMesh, which asks the
 * mesh cache for a shared mesh and a scale, and renews collider and colour only when the mesh
 * differs. SetShapeFromSketchItem goes the other way: it reads the transform after the object was
 * moved or resized and builds a new shape from it. ShapeRenderMap chooses the component for a
 * shape's type and hands it its services, which has to happen before a shape is set, as nothing is
 * drawn without a mesh cache.
 */
#include "sketches/items/RenderInformation.h"

#include <cmath>
#include <exception>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/ConnectorMarkers.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/ExtrudedTextShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/HvacConnectorShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/PipingConnectorShapeDefinition.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"
#include "math/shapes/VesselEndShapeDefinition.h"
#include "model/files/ProceduralQualityCalculator.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/items/SketchUtils.h"

namespace qzr::sketches::items {

using math::Extensions;
using math::Vector3D;

namespace {

// Degrees to radians and back as the scene's single-precision values carry them.
constexpr double kDegToRad = 0.017453292;
constexpr double kRadToDeg = 57.29578;

}  // namespace

// The definition is shared and const, so a change of size or place means a new definition passed
// in here. Null is allowed and clears the mesh.
void RenderInformation::setShapeDefinition(std::shared_ptr<const math::ShapeDefinition> shape) {
    _shape = std::move(shape);
    UpdateMesh();
}

void RenderInformation::SetInitialShapeDefinition() {
    if (!InitialShapeDefinition) {
        return;
    }
    // UpdateMesh sets only the scale, so position and rotation have to be set here. The shape
    // holds its angles in radians and the scene takes degrees: a quarter turn of 1.5708 becomes
    // 90.
    transform().setLocalPosition(Extensions::ToSceneCoordinates(InitialShapeDefinition->Translation()));
    transform().setLocalEulerAngles(
        Extensions::ToSceneRotation(InitialShapeDefinition->Rotation() * kRadToDeg));
    setShapeDefinition(InitialShapeDefinition);
}

// Keeps the dimensions and takes only rotation and translation from the transform. Kinds whose
// size can be read from the scale override this.
void RenderInformation::SetShapeFromSketchItem() {
    if (!_shape) {
        return;
    }
    setShapeDefinition(
        _shape->Clone(SketchUtils::ToShapeRotation(*this), SketchUtils::ToShapeTranslation(*this)));
}

// Uses the world position and rotation, where SetInitialShapeDefinition places the object within
// its parent, so the result stands on its own. The caller owns the new shape and gets null when
// there is none; the drawn shape is untouched.
std::unique_ptr<math::ShapeDefinition> RenderInformation::GetEngineeringShapeDefinition() const {
    if (!_shape) {
        return nullptr;
    }
    // The converted rotation is in degrees, while Clone takes radians.
    return _shape->Clone(Extensions::ToEngineeringRotation(transform().eulerAngles()) * kDegToRad,
                         Extensions::ToLargeEngineeringCoordinates(transform().position()));
}

// Puts back the shape kept by StartTransformation and, through UpdateMesh, its scale.
// StartPosition and StartRotation are not applied here, and without a kept shape nothing happens.
void RenderInformation::CancelTransformation() {
    if (PreTransformedShape) {
        setShapeDefinition(PreTransformedShape);
    }
}

void RenderInformation::StartTransformation() {
    // Keeping the pointer is enough, since later changes replace the shape and don't write into
    // it.
    PreTransformedShape = _shape;
    StartPosition = SketchUtils::ToShapeTranslation(*this);
    // Kept in degrees and relative to the parent, unlike the radians inside a shape.
    StartRotation = Extensions::ToEngineeringRotation(transform().localEulerAngles());
}

void RenderInformation::Clone(const RenderInformation& other) {
    // The shape comes first because setting it runs UpdateMesh, which picks a mesh of its own, or
    // none when this object has no mesh cache. The second call then makes both objects share the
    // other's mesh.
    setShapeDefinition(other._shape);
    setMesh(other._mesh);
}

// Mesh filter and material behaviour must show the same mesh, so both are told here. Either may be
// missing, and a null mesh clears them.
void RenderInformation::setMesh(std::shared_ptr<engine::Mesh> mesh) {
    _mesh = std::move(mesh);
    if (auto* filter = GetComponentInChildren<engine::MeshFilter>(true)) {
        filter->setSharedMesh(_mesh);
    }
    if (_materialBehaviour != nullptr) {
        _materialBehaviour->SetMesh(_mesh);
    }
}

// Ends in one of three ways: nothing to draw clears the mesh, a mesh already in place gets only a
// new scale, and a different mesh also renews storage mesh, cache entry, collider and colour.
void RenderInformation::UpdateMesh() {
    int quality = kFallbackQuality;
    if (_shape) {
        try {
            quality = model::ProceduralQualityCalculator::CalculateQuality(0.0, *_shape);
        } catch (const std::exception& error) {
            // The failure is logged and the fallback quality used, so that setting a shape doesn't
            // throw because of its quality.
            core::Logger().LogError(std::string("The quality of a sketch shape cannot be worked out: ") +
                                    error.what());
            quality = kFallbackQuality;
        }
    }
    // A quality below 2 means that the shape is not drawn. Of the three cases only the missing
    // cache is logged; a missing shape or a low quality clears the mesh silently.
    if (!_shape || quality < 2 || _services.MeshCache == nullptr) {
        if (_shape && _services.MeshCache == nullptr) {
            core::Logger().LogError("A sketch shape cannot be drawn: no mesh cache was given to " + name() +
                                    ".");
        }
        setMesh(nullptr);
        _meshStorageMesh.reset();
        // Called after the mesh is gone, so that a pickable object doesn't go on with the state
        // made for the old one.
        UpdateCollider();
        return;
    }
    auto result = _services.MeshCache->GetSceneMeshResult(*_shape, quality);
    // Set before the comparison below, because a shape that keeps its mesh still needs its new
    // scale. The size is carried here and not in the shared mesh, which is what lets the box and
    // its like read their measures back from the transform.
    transform().setLocalScale(result.Scale);
    if (result.EngineMesh == _mesh) {
        // A change of size alone: the shared mesh stays, and with it colour, collider and cache entry.
        return;
    }
    bool newBehaviour = false;
    // A behaviour already on the object is taken over, and one is added only if there is none;
    // newBehaviour remembers which, for the choice of colour at the end. This has to come before
    // setMesh, which passes the mesh on only to a behaviour it knows.
    if (_materialBehaviour == nullptr) {
        _materialBehaviour = GetComponent<SketchItemMaterialBehaviour>();
        if (_materialBehaviour == nullptr) {
            _materialBehaviour = sceneObject().AddComponent<SketchItemMaterialBehaviour>();
            newBehaviour = true;
        }
        // Handed over before the first SetColor below, and only once, when the behaviour is first
        // found or added.
        _materialBehaviour->setMaterialStorage(_services.Materials);
    }
    setMesh(std::move(result.EngineMesh));
    _meshStorageMesh = std::move(result.MeshStorageMesh);
    // A new entry goes with the new mesh; Update renews it in the same way when the object moves.
    _cacheEntry = core::CacheEntry::Generate();
    UpdateCollider();
    InitialColor.a = 1.0F;
    // A behaviour just added has no colour of the item yet, so it starts with InitialColor as
    // default and current colour, made opaque above. One that was there keeps its current colour
    // and opacity, which are applied again for the new mesh; InitialColor would undo a colour set
    // since.
    if (newBehaviour) {
        _materialBehaviour->ChangeDefaultColor(InitialColor);
        _materialBehaviour->SetColor(InitialColor, false);
    } else {
        _materialBehaviour->SetColor(_materialBehaviour->CurrentColor(), true);
    }
}

void RenderInformation::UpdateCollider() {
    if (Pickable) {
        MakePickable(*this);
    }
}

// Compares the transform's world stamp with the last one seen, so an object at rest keeps its
// cache entry and one whose stamp changed gets a new one. The mesh is not touched.
void RenderInformation::Update() {
    const std::uint64_t stamp = transform().worldStamp();
    if (stamp != _seenWorldStamp) {
        _seenWorldStamp = stamp;
        _cacheEntry = core::CacheEntry::Generate();
    }
}

void BoxRenderInformation::SetShapeFromSketchItem() {
    const auto& shape = shapeDefinition();
    const auto scale = transform().localScale();
    // The scale holds the three edge lengths directly: a scale of (2, 3, 4) makes a box of 2 by 3
    // by 4. Without an earlier shape the aspect is 0.
    setShapeDefinition(std::make_shared<math::BoxShapeDefinition>(
        shape ? shape->Aspect : 0, scale.x, scale.y, scale.z, SketchUtils::ToShapeRotation(*this),
        SketchUtils::ToShapeTranslation(*this)));
}

void CylinderRenderInformation::SetShapeFromSketchItem() {
    const auto& shape = shapeDefinition();
    const auto scale = transform().localScale();
    // A cylinder takes two measures, scale.z and scale.x. scale.y is not read, and UpdateMesh then
    // replaces the whole scale with that of the new shape.
    setShapeDefinition(std::make_shared<math::CylinderShapeDefinition>(
        shape ? shape->Aspect : 0, scale.z, scale.x, SketchUtils::ToShapeRotation(*this),
        SketchUtils::ToShapeTranslation(*this)));
}

// One measure is enough for a sphere, so only scale.x counts and an uneven stretch comes out round
// again. The aspect is fixed at 1 and not carried over from the earlier shape.
void SphereRenderInformation::SetShapeFromSketchItem() {
    const auto scale = transform().localScale();
    setShapeDefinition(std::make_shared<math::SphereShapeDefinition>(
        1, scale.x, SketchUtils::ToShapeRotation(*this), SketchUtils::ToShapeTranslation(*this)));
}

void TriangularSolidRenderInformation::SetShapeFromSketchItem() {
    // Placed in the parent like every other kind, so that a dragged triangular solid stays where it was.
    const auto& shape = shapeDefinition();
    const auto scale = transform().localScale();
    // The shape takes the length of the slanted side, while the scale holds the triangle's height
    // in z and its whole base in y. Half the base and the height give it by Pythagoras: z = 4 and
    // y = 6 make sqrt(16 + 9) = 5. The cast makes the product a double before it is summed.
    const double half = scale.y / 2.0;
    setShapeDefinition(std::make_shared<math::TriangularSolidShapeDefinition>(
        shape ? shape->Aspect : 0, std::sqrt(double(scale.z) * scale.z + half * half), scale.y, scale.x,
        SketchUtils::ToShapeRotation(*this), SketchUtils::ToShapeTranslation(*this)));
}

// The outline can't be read from a scale, so it comes from the current shape and only the length
// is taken from scale.x. When the current shape is no extruded solid, the base method changes just
// its place, or does nothing if there is no shape.
void ExtrudedSolidRenderInformation::SetShapeFromSketchItem() {
    const auto* shape = dynamic_cast<const math::ExtrudedSolidShapeDefinition*>(shapeDefinition().get());
    if (shape == nullptr) {
        RenderInformation::SetShapeFromSketchItem();
        return;
    }
    setShapeDefinition(std::make_shared<math::ExtrudedSolidShapeDefinition>(
        shape->Aspect, 1, transform().localScale().x, shape->Vertices, SketchUtils::ToShapeRotation(*this),
        SketchUtils::ToShapeTranslation(*this)));
}

// Replaces the outline and keeps length, rotation and translation as the shape has them, not as
// the transform has them. A drag not yet taken over by SetShapeFromSketchItem is therefore not
// part of the new shape. Without an extruded solid the call has no effect.
void ExtrudedSolidRenderInformation::ChangeBaseVertices(std::vector<math::Vector2D> vertices) {
    const auto* shape = dynamic_cast<const math::ExtrudedSolidShapeDefinition*>(shapeDefinition().get());
    if (shape == nullptr) {
        return;
    }
    setShapeDefinition(std::make_shared<math::ExtrudedSolidShapeDefinition>(
        shape->Aspect, 1, shape->Length, std::move(vertices), shape->Rotation(), shape->Translation()));
}

// Only prepares the shape: nothing is drawn until SetInitialShapeDefinition is called. Rotation
// and translation are read from the transform now, so the object has to be in its place before
// this call.
void ConeRenderInformation::CreateInitialShapeDefinition(float diameter1, float diameter2, float length) {
    InitialShapeDefinition = std::make_shared<math::ConeShapeDefinition>(
        1, diameter1, diameter2, length, SketchUtils::ToShapeRotation(*this),
        SketchUtils::ToShapeTranslation(*this));
}

// Unlike the cone's method of the same name, this sets the shape at once, so the mesh is updated
// here and InitialShapeDefinition stays as it was. The angle comes in whole degrees: 90 is stored
// as about 1.5708.
void TorusRenderInformation::CreateInitialShapeDefinition(int angle, float diameter, float radius) {
    setShapeDefinition(std::make_shared<math::TorusShapeDefinition>(1, angle * kDegToRad, diameter, radius,
                                                                    SketchUtils::ToShapeRotation(*this),
                                                                    SketchUtils::ToShapeTranslation(*this)));
}

// The matrix carries scale, rotation and position of the object and its parents. The points keep
// the order of the mesh, so its triangle indices fit them too. Without a mesh the list is empty.
std::vector<math::types::Vector3> PlyRenderInformation::GetWorldPositionVertices() const {
    std::vector<math::types::Vector3> vertices;
    if (!mesh()) {
        return vertices;
    }
    const auto matrix = transform().localToWorldMatrix();
    for (const auto& vertex : mesh()->vertices()) {
        vertices.push_back(matrix.MultiplyPoint3x4(vertex));
    }
    return vertices;
}

// Built from the mesh as drawn, not from a clone of the shape. The vertices already carry the
// world placement, so the new shape is given no rotation or translation. Without a mesh the
// general method answers, which may return null.
std::unique_ptr<math::ShapeDefinition> PlyRenderInformation::GetEngineeringShapeDefinition() const {
    if (!mesh()) {
        return RenderInformation::GetEngineeringShapeDefinition();
    }
    std::vector<Vector3D> vertices;
    for (const auto& vertex : GetWorldPositionVertices()) {
        vertices.push_back(Extensions::ToLargeEngineeringCoordinates(vertex));
    }
    std::vector<Vector3D> normals;
    for (const auto& normal : mesh()->normals()) {
        normals.push_back(Extensions::ToVector3D(normal));
    }
    // The mesh's own indices can be reused because the vertices above were converted one by one in
    // their order. Only index list 0 is read.
    auto pseudo = std::make_shared<const math::PseudoMesh>(std::move(vertices), mesh()->GetIndices(0),
                                                           std::move(normals));
    return std::make_unique<math::PlyShapeDefinition>(1, std::move(pseudo));
}

// The shape is placed and set before the profile goes to the steel item above this object. Without
// an initial shape the profile isn't passed on either, and without a steel parent it is left
// aside.
void SteelHebRenderInformation::SetInitialShapeDefinition() {
    if (!InitialShapeDefinition) {
        return;
    }
    ExtrudedSolidRenderInformation::SetInitialShapeDefinition();
    if (!_initialProfile) {
        return;
    }
    if (auto* steel = GetComponentInParent<SketchSteel>()) {
        steel->setSteelProfile(*_initialProfile);
    }
}

namespace {

using AddFunction = RenderInformation* (*)(engine::SceneObject&);

// Pairs a shape class with its adder under the same type_index that a lookup makes from a shape of
// that class.
template <typename Shape>
std::pair<std::type_index, AddFunction> Entry(AddFunction add) {
    return {std::type_index(typeid(Shape)), add};
}

// Built at the first call, so it doesn't depend on the order in which static objects are set up.
// The key is the exact class: a class derived from a listed one is not found through its base and
// needs an entry of its own, as the smart piping connector has beside the plain one. Several
// classes may share one adder.
const std::unordered_map<std::type_index, AddFunction>& Map() {
    using M = ShapeRenderMap;
    static const std::unordered_map<std::type_index, AddFunction> map{
        Entry<math::CylinderShapeDefinition>(&M::AddCylinderRenderInformation),
        Entry<math::ConeShapeDefinition>(&M::AddConeRenderInformation),
        Entry<math::EccentricCircularConeShapeDefinition>(&M::AddEccentricCircularConeRenderInformation),
        Entry<math::TruncatedRectangularPrismShapeDefinition>(
            &M::AddTruncatedRectangularPrismRenderInformation),
        Entry<math::EccentricRectangularPrismShapeDefinition>(
            &M::AddEccentricRectangularPrismRenderInformation),
        Entry<math::OctagonalSolidShapeDefinition>(&M::AddOctagonalSolidRenderInformation),
        Entry<math::HexagonalSolidShapeDefinition>(&M::AddHexagonalSolidRenderInformation),
        Entry<math::BoxShapeDefinition>(&M::AddBoxRenderInformation),
        Entry<math::TriangularSolidShapeDefinition>(&M::AddTriangularSolidRenderInformation),
        Entry<math::ExtrudedSolidShapeDefinition>(&M::AddExtrudedSolidRenderInformation),
        Entry<math::SphereShapeDefinition>(&M::AddSphereRenderInformation),
        Entry<math::SphericalSegmentShapeDefinition>(&M::AddSphericalSegmentRenderInformation),
        Entry<math::RotationalSolidShapeDefinition>(&M::AddRotationalSolidRenderInformation),
        Entry<math::TransitionElementShapeDefinition>(&M::AddTransitionElementRenderInformation),
        Entry<math::EccentricTransitionElementShapeDefinition>(
            &M::AddEccentricTransitionElementRenderInformation),
        Entry<math::TorusShapeDefinition>(&M::AddTorusRenderInformation),
        Entry<math::RectangularTorusShapeDefinition>(&M::AddRectangularTorusRenderInformation),
        Entry<math::PlyShapeDefinition>(&M::AddPlyRenderInformation),
        Entry<math::VesselEndShapeDefinition>(&M::AddVesselEndRenderInformation),
        Entry<math::ExtrudedTextShapeDefinition>(&M::AddExtrudedTextRenderInformation),
        Entry<math::PipingConnectorShapeDefinition>(&M::AddPipingConnectorRenderInformation),
        Entry<math::SmartPipingConnectorShapeDefinition>(&M::AddPipingConnectorRenderInformation),
        Entry<math::HvacConnectorShapeDefinition>(&M::AddHvacConnectorRenderInformation),
        Entry<math::CableConnectorShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::CableTrayConnectorShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::ConduitConnectorShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::FoundationConnectorShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::HangerConnectorShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::ElbowPipingConnectorShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::CentreOfGravityShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::ControlPointShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::PointShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::SmartControlPointShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::DatumPointShapeDefinition>(&M::AddMarkerRenderInformation),
        Entry<math::OperatorShapeDefinition>(&M::AddMarkerRenderInformation),
    };
    return map;
}

}  // namespace

// Like the other adders, this leaves services and shape unset. Whoever calls one directly has to
// call setServices before setting a shape; otherwise UpdateMesh finds no mesh cache and draws
// nothing.
RenderInformation* ShapeRenderMap::AddCylinderRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<CylinderRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddConeRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<ConeRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddEccentricCircularConeRenderInformation(
    engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<EccentricCircularConeRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddTruncatedRectangularPrismRenderInformation(
    engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<TruncatedRectangularPrismRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddEccentricRectangularPrismRenderInformation(
    engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<EccentricRectangularPrismRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddOctagonalSolidRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<OctagonalSolidRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddHexagonalSolidRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<HexagonRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddBoxRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<BoxRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddTriangularSolidRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<TriangularSolidRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddExtrudedSolidRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<ExtrudedSolidRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddSphereRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<SphereRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddSphericalSegmentRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<SphericalSegmentRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddRotationalSolidRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<RotationalSolidRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddTransitionElementRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<TransitionElementRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddEccentricTransitionElementRenderInformation(
    engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<EccentricTransitionElementRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddTorusRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<TorusRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddRectangularTorusRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<RectangularTorusRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddPlyRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<PlyRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddVesselEndRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<VesselEndRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddExtrudedTextRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<ExtrudedTextRenderInformation>();
}

// Serves both the plain and the smart piping connector; the elbow connector is drawn as a marker.
RenderInformation* ShapeRenderMap::AddPipingConnectorRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<PipingConnectorRenderInformation>();
}

RenderInformation* ShapeRenderMap::AddHvacConnectorRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<HvacConnectorRenderInformation>();
}

// One component for the shapes that the map treats as markers: points, the centre of gravity, the
// operator and the connectors without a component of their own.
RenderInformation* ShapeRenderMap::AddMarkerRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<MarkerRenderInformation>();
}

// Stands in no entry of the map, so the lookup below never adds it; a caller has to choose it.
RenderInformation* ShapeRenderMap::AddUnknownRenderInformation(engine::SceneObject& sceneObject) {
    return sceneObject.AddComponent<UnknownRenderInformation>();
}

// Makes the same lookup as GetRenderInformationFromShapeDefinition, so it tells beforehand whether
// that call would throw for this shape.
bool ShapeRenderMap::Contains(const math::ShapeDefinition& shape) {
    return Map().contains(std::type_index(typeid(shape)));
}

RenderInformation* ShapeRenderMap::GetRenderInformationFromShapeDefinition(
    const math::ShapeDefinition& shape, engine::SceneObject& sceneObject,
    const SketchRenderServices& services) {
    // typeid on the reference gives the class of the actual object, not ShapeDefinition, which is
    // what the keys of the map need.
    const auto found = Map().find(std::type_index(typeid(shape)));
    if (found == Map().end()) {
        // Thrown before the scene object is touched, so a failed call leaves no half-made
        // component on it. The class name in the text is the compiler's own form and may be hard
        // to read.
        throw base::KeyNotFoundError("No render information is known for the shape " +
                                     std::string(typeid(shape).name()) + ".");
    }
    auto* information = found->second(sceneObject);
    // Services are in place before the component is returned, so the first shape the caller sets
    // can be drawn. The shape passed in only selects the component; it is not set here.
    information->setServices(services);
    return information;
}

}  // namespace qzr::sketches::items
