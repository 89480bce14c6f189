#pragma once

// Point markers in the 3D view for the features that draw helper geometry (the centre points of hit
// colliders, measurement and alignment points): a small sphere with a colour and a size that either keeps
// its world size or keeps its size on the screen while the camera moves. The markers' scene objects are
// pooled (at most 15000 kept), so that making and removing markers does not make and destroy scene objects
// in steady use. A feature normally owns a PointRendererHelper on its own object, which makes its markers,
// resizes them each frame, hides them while the feature's object is disabled and gives them back when it
// goes; a marker can also be made and disposed without one.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/services/ObjectPool.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/types/Color32.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class MeshRenderer;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::shell {

// How an overlay's size is meant: scaled by its distance from the camera so that it keeps its size on the
// screen, or a fixed size in the world.
enum class LineRenderMode { ConstantScreenSizeOverlay = 0, InPerspective = 1 };

// The component of a marker's object: its colour (through the renderer's "_Color") and its size (the
// object's scale is half the width on every axis).
class PointRenderer : public engine::Component {
public:
    static constexpr std::string_view TemplatePath = "Prefabs/PointRenderer";

    engine::MeshRenderer* Renderer = nullptr;

    const math::types::Color32& Color() const { return _color; }
    void SetColor(const math::types::Color32& color);
    float Width() const { return _width; }
    void SetWidth(float width);

protected:
    void Awake() override;

private:
    engine::MaterialPropertyBlock _materialProperties;
    math::types::Color32 _color{255, 255, 255, 255};
    float _width = 1.0F;
};

// One marker, taken from the pool when made and given back when disposed.
class PointRendererWrapper {
public:
    // Markers kept in the pool at most.
    static constexpr std::size_t MaximumPoolSize = 15000;

    PointRendererWrapper();
    ~PointRendererWrapper();
    PointRendererWrapper(const PointRendererWrapper&) = delete;
    PointRendererWrapper& operator=(const PointRendererWrapper&) = delete;

    LineRenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(LineRenderMode mode);
    float Width() const { return _width; }
    void SetWidth(float width);
    void SetColor(const math::types::Color32& color);
    math::types::Vector3 Position() const;
    void SetPosition(const math::types::Vector3& position);

    // Sizes the marker for the camera where it is now.
    void Zoom();
    // Each frame: a marker that keeps its screen size is sized anew when the camera has moved.
    void Update();
    void SetActive(bool active);
    // Gives the marker's object back to the pool (or destroys it when the pool is full). Again: nothing.
    void Dispose();
    bool IsDisposed() const { return !_pointRenderer; }

    PointRenderer* Renderer() const { return _pointRenderer.Get(); }
    // The pool of every marker (tests read its counts).
    static core::ObjectPool<engine::Ref<PointRenderer>>& Pool();

private:
    float _width = 0.0F;
    LineRenderMode _renderMode = LineRenderMode::ConstantScreenSizeOverlay;
    std::optional<math::types::Vector3> _lastCameraPosition;
    engine::Ref<PointRenderer> _pointRenderer;
};

// The markers of a feature: shown while its object is enabled, sized each frame, disposed when it goes.
class PointRendererHelper : public engine::Component {
public:
    PointRendererWrapper* CreatePointRenderer();
    void DestroyPointRenderer(PointRendererWrapper* pointRendererWrapper);
    std::size_t Count() const { return _pointRenderer.size(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<std::unique_ptr<PointRendererWrapper>> _pointRenderer;
};

}  // namespace qzr::shell
