#pragma once

// Wire boxes over the rendered 3D view: after the main camera has rendered, a drawer draws the twelve
// edges of each of its boxes in its line colour with the thick-line shader. All drawers share one line
// material and one unit box mesh; each box is one immediate draw of that mesh with its own transform.
// The debug drawer shows the boxes of the loaded model parts (Left Shift + Caps Lock + B), the octree
// drawer the loose boxes of the model octree's nodes (Left Shift + Caps Lock + O).

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Generator.h"
#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Quaternion.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::engine {
class Camera;
class Material;
class Mesh;
}  // namespace qzr::engine

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::views {

// A scene element that draws its own box (sketch items).
class IBoundingBoxedObject {
public:
    virtual ~IBoundingBoxedObject() = default;
    virtual bool RotatedObject() const = 0;
    virtual math::types::Quaternion Rotation() const = 0;
    virtual math::types::Vector3 Position() const = 0;
    virtual math::types::Bounds Bounds() const = 0;
    virtual std::int32_t ChildCount() const = 0;
    virtual IBoundingBoxedObject* GetChild(std::int32_t index) const = 0;
    virtual std::optional<math::types::Color32> BoundingBoxColor() const = 0;
    virtual bool IgnoreRendering() const = 0;
    virtual void SetIgnoreRendering(bool value) = 0;
};

class BoundingBoxDrawer : public engine::Component {
public:
    // Draws over the pictures of `camera`, the main camera (none: it draws nothing); it outlives the
    // component.
    explicit BoundingBoxDrawer(const IMainCameraInterface* camera);
    ~BoundingBoxDrawer() override;

    virtual bool Active() const { return _active; }
    // Asks for a responsive screen update.
    virtual void SetActive(bool value);
    virtual math::types::Color LineColor() const { return math::types::Color::black; }
    virtual void SetLineColor(const math::types::Color&) {}
    virtual base::Generator<math::types::Bounds> Bounds() const;
    virtual std::vector<IBoundingBoxedObject*> BoundingBoxedObjects() const { return {}; }

    // The unit box from -1 to 1 as twelve lines.
    static std::shared_ptr<engine::Mesh> BoxMesh();
    // The boxes drawn in the last draw (for the tests and the benchmark).
    std::int32_t DrawnBoxCount() const { return _drawnBoxes; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Draw(engine::Camera& camera);
    void DrawObject(IBoundingBoxedObject& object, engine::Material& material, std::int32_t pass);

    const IMainCameraInterface* _camera;
    bool _active = false;
    std::unordered_set<IBoundingBoxedObject*> _drawnObjects;
    std::optional<std::uint64_t> _postRenderToken;
    std::int32_t _drawnBoxes = 0;
};

// The boxes of the elements of the custom attribute being edited, in its edit colour; the changeable
// attributes view fills the map and switches it on. It is found through the service locator.
class CustomAttributeBoundingBoxDrawer final : public BoundingBoxDrawer {
public:
    using BoundingBoxDrawer::BoundingBoxDrawer;

    std::unordered_map<model::elements::ElementIdentifier, math::types::Bounds> BoundsToRender;

    math::types::Color LineColor() const override { return _lineColor; }
    void SetLineColor(const math::types::Color& color) override { _lineColor = color; }
    base::Generator<math::types::Bounds> Bounds() const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    math::types::Color _lineColor = math::types::Color::magenta;
};

// Yellow boxes of every loaded part, rebuilt at most once a second.
class DebugBoundingBoxDrawer final : public BoundingBoxDrawer {
public:
    // The boxes of `model`'s loaded parts.
    DebugBoundingBoxDrawer(const IMainCameraInterface* camera, LoadedModelServices model)
        : BoundingBoxDrawer(camera), _model(std::move(model)) {}

    math::types::Color LineColor() const override { return {1.0F, 0.92F, 0.016F, 1.0F}; }
    base::Generator<math::types::Bounds> Bounds() const override;

protected:
    void Update() override;

private:
    LoadedModelServices _model;
    std::optional<std::vector<math::types::Bounds>> _cachedBounds;
    float _lastUpdate = 0.0F;
};

// Red loose boxes of the model octree's nodes, walked anew for every draw.
class OctreeBoundingBoxDrawer final : public BoundingBoxDrawer {
public:
    // The boxes of the nodes of `model`'s part octree.
    OctreeBoundingBoxDrawer(const IMainCameraInterface* camera, LoadedModelServices model)
        : BoundingBoxDrawer(camera), _model(std::move(model)) {}

    math::types::Color LineColor() const override { return math::types::Color::red; }
    base::Generator<math::types::Bounds> Bounds() const override;

protected:
    void Update() override;

private:
    LoadedModelServices _model;
};

// Left Shift and Caps Lock held: the chord of the diagnostic overlays.
bool DiagnosticChordHeld();

}  // namespace qzr::interaction::views
