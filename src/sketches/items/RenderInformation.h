#pragma once

// One visible solid of a sketch item: a component holding one parametric shape, drawn through the shared
// mesh cache. The shape is placed relative to the parent object in engineering axes (radians, double
// precision); the scene object carries the same placement in scene axes, and its local scale carries the
// shape's size, so that equal shapes of any size share one cached mesh. The component owns no mesh.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/ids/CacheEntry.h"
#include "engine/scene/Component.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/types/Color.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::engine {
class IMaterialStorage;
class Mesh;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::model::meshes {
class MeshCache;
}

namespace qzr::sketches::items {

class SketchItemMaterialBehaviour;
enum class SteelProfiles : std::int32_t;

// What render informations draw with: the shared mesh cache of procedural shapes and the shared
// materials. Made by the sketch's installer and handed to every render information it creates.
struct SketchRenderServices {
    model::meshes::MeshCache* MeshCache = nullptr;
    const engine::IMaterialStorage* Materials = nullptr;
};

class RenderInformation : public engine::Component {
public:
    // The fallback quality when the quality of a shape cannot be worked out.
    static constexpr int kFallbackQuality = 16;

    void setServices(const SketchRenderServices& services) { _services = services; }
    const SketchRenderServices& services() const { return _services; }

    const std::shared_ptr<const math::ShapeDefinition>& shapeDefinition() const { return _shape; }
    // Stores the shape and rebuilds the drawn mesh.
    virtual void setShapeDefinition(std::shared_ptr<const math::ShapeDefinition> shape);
    // Places the scene object from InitialShapeDefinition and makes it the current shape.
    virtual void SetInitialShapeDefinition();
    // The current shape rebuilt from the transform (local position, rotation and scale).
    virtual void SetShapeFromSketchItem();
    // A copy of the current shape placed in model coordinates (the world placement).
    virtual std::unique_ptr<math::ShapeDefinition> GetEngineeringShapeDefinition() const;
    // Back to the shape recorded by StartTransformation (the local scale follows).
    virtual void CancelTransformation();

    std::shared_ptr<const math::ShapeDefinition> InitialShapeDefinition;
    math::types::Color InitialColor = math::types::Color::white;
    math::Vector3D StartPosition;
    math::Vector3D StartRotation;
    std::shared_ptr<const math::ShapeDefinition> PreTransformedShape;

    void Initialize() { SetInitialShapeDefinition(); }
    void UpdateMesh();
    const std::shared_ptr<engine::Mesh>& mesh() const { return _mesh; }
    void setMesh(std::shared_ptr<engine::Mesh> mesh);
    const std::shared_ptr<model::streaming::MeshStorage::Mesh>& meshStorageMesh() const {
        return _meshStorageMesh;
    }
    core::CacheEntry cacheEntry() const { return _cacheEntry; }
    void setCacheEntry(core::CacheEntry entry) { _cacheEntry = entry; }
    SketchItemMaterialBehaviour* materialBehaviour() const { return _materialBehaviour; }
    // Takes the other's shape and mesh.
    void Clone(const RenderInformation& other);
    void StartTransformation();
    // The pick collider follows the current mesh (the item raycaster keys its colliders by CacheEntry).
    void UpdateCollider();
    // False for solids the pointer must never hit (the cursor's own mark); set before the first mesh.
    bool Pickable = true;
    // True for solids the pointer meets anywhere within their box, not only on their faces: a cable tray's
    // end plate, a U around an open middle, is picked over the tray's whole profile, as a duct's end is.
    bool PickedWithinBounds = false;

protected:
    void Update() override;

private:
    SketchRenderServices _services;
    std::shared_ptr<const math::ShapeDefinition> _shape;
    std::shared_ptr<engine::Mesh> _mesh;
    std::shared_ptr<model::streaming::MeshStorage::Mesh> _meshStorageMesh;
    core::CacheEntry _cacheEntry;
    SketchItemMaterialBehaviour* _materialBehaviour = nullptr;
    std::uint64_t _seenWorldStamp = 0;
};

class CylinderRenderInformation final : public RenderInformation {
public:
    void SetShapeFromSketchItem() override;
};
class ConeRenderInformation final : public RenderInformation {
public:
    void CreateInitialShapeDefinition(float diameter1, float diameter2, float length);
};
class EccentricCircularConeRenderInformation final : public RenderInformation {};
class TruncatedRectangularPrismRenderInformation final : public RenderInformation {};
class EccentricRectangularPrismRenderInformation final : public RenderInformation {};
class OctagonalSolidRenderInformation final : public RenderInformation {};
class HexagonRenderInformation final : public RenderInformation {};
class BoxRenderInformation final : public RenderInformation {
public:
    void SetShapeFromSketchItem() override;
};
class TriangularSolidRenderInformation final : public RenderInformation {
public:
    void SetShapeFromSketchItem() override;
};
class ExtrudedSolidRenderInformation : public RenderInformation {
public:
    void SetShapeFromSketchItem() override;
    // The same solid with another profile (circular holes are not kept); nothing without a shape.
    void ChangeBaseVertices(std::vector<math::Vector2D> vertices);
};
class SphereRenderInformation final : public RenderInformation {
public:
    void SetShapeFromSketchItem() override;
};
class SphericalSegmentRenderInformation final : public RenderInformation {};
class RotationalSolidRenderInformation final : public RenderInformation {};
class TransitionElementRenderInformation final : public RenderInformation {};
class EccentricTransitionElementRenderInformation final : public RenderInformation {};
class TorusRenderInformation final : public RenderInformation {
public:
    // Sets the current shape itself: a torus of `angle` whole degrees.
    void CreateInitialShapeDefinition(int angle, float diameter, float radius);
};
class RectangularTorusRenderInformation final : public RenderInformation {};
class PlyRenderInformation final : public RenderInformation {
public:
    std::unique_ptr<math::ShapeDefinition> GetEngineeringShapeDefinition() const override;
    // Every vertex of the current mesh placed in the world, in vertex order.
    std::vector<math::types::Vector3> GetWorldPositionVertices() const;
};
class VesselEndRenderInformation final : public RenderInformation {};
class ExtrudedTextRenderInformation final : public RenderInformation {};
class PipingConnectorRenderInformation final : public RenderInformation {};
class HvacConnectorRenderInformation final : public RenderInformation {};
// The places a symbol marks: the connectors of cables, trays, conduits, foundations, hangers and elbows,
// points, datum points and operators.
class MarkerRenderInformation final : public RenderInformation {};
class UnknownRenderInformation final : public RenderInformation {};

// Steel members: the profile is applied to the item once the initial shape is placed.
class SteelHebRenderInformation final : public ExtrudedSolidRenderInformation {
public:
    void SetInitialShapeDefinition() override;
    void SetProfile(SteelProfiles profile) { _initialProfile = profile; }

private:
    std::optional<SteelProfiles> _initialProfile;
};

// Picks the render information for a shape that arrives from outside (a parametric symbol's shapes) by
// the shape's exact type.
class ShapeRenderMap {
public:
    ShapeRenderMap() = delete;

    // A subclass of a mapped shape type is not known.
    static bool Contains(const math::ShapeDefinition& shape);
    // Adds the mapped render information to the scene object and returns it; the caller sets the initial
    // shape and colour and calls Initialize. A shape the map does not know is a KeyNotFoundError.
    static RenderInformation* GetRenderInformationFromShapeDefinition(const math::ShapeDefinition& shape,
                                                                      engine::SceneObject& sceneObject,
                                                                      const SketchRenderServices& services);
    // One per class: adds that render information to the scene object.
    static RenderInformation* AddCylinderRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddConeRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddEccentricCircularConeRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddTruncatedRectangularPrismRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddEccentricRectangularPrismRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddOctagonalSolidRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddHexagonalSolidRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddBoxRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddTriangularSolidRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddExtrudedSolidRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddSphereRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddSphericalSegmentRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddRotationalSolidRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddTransitionElementRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddEccentricTransitionElementRenderInformation(
        engine::SceneObject& sceneObject);
    static RenderInformation* AddTorusRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddRectangularTorusRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddPlyRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddVesselEndRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddExtrudedTextRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddPipingConnectorRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddHvacConnectorRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddMarkerRenderInformation(engine::SceneObject& sceneObject);
    static RenderInformation* AddUnknownRenderInformation(engine::SceneObject& sceneObject);
};

}  // namespace qzr::sketches::items
