#pragma once

// Helper points in the 3D view (the centres of outlines, measurement ends): a small marker with a colour
// and a size that either keeps its size on the screen (scaled by the distance from the camera) or has a
// fixed size in the world. Points come from a pool of objects made from the template "Prefabs/PointRenderer"
// under "PointRendererHelperContainer"; a PointRendererHelper on a feature's object keeps them sized each
// frame, shows them while the object is enabled and returns them when it goes.

#include <cstddef>
#include <memory>
#include <optional>
#include <set>

#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Vector3.h"
#include "shell/overlays/LineOverlays.h"

namespace qzr::engine {
class MeshRenderer;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::shell {

// The marker of one point: its renderer takes the colour from the per-object property "_Color"; the
// object's scale is half the width.
class PointRenderer : public engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/PointRenderer";

    PointRenderer();

    engine::Ref<engine::MeshRenderer> Renderer;

    math::types::Color32 Color() const { return _color; }
    void SetColor(const math::types::Color& color);
    float Width() const { return _width; }
    void SetWidth(float width);

    // Registers the template once.
    static void RegisterTemplate();

private:
    engine::MaterialPropertyBlock _materialProperties;
    math::types::Color32 _color{255, 255, 255, 255};
    float _width = 1;
};

class PointRendererWrapper {
public:
    static constexpr std::size_t MaximumPoolSize = 15000;
    static constexpr const char* ContainerName = "PointRendererHelperContainer";
    static constexpr const char* PooledName = "PointRendererHelper";

    // The point keeps its size on the screen for the camera `camera` gives.
    explicit PointRendererWrapper(OverlayCameraSource camera = {});
    ~PointRendererWrapper();
    PointRendererWrapper(const PointRendererWrapper&) = delete;
    PointRendererWrapper& operator=(const PointRendererWrapper&) = delete;

    LineRenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(LineRenderMode mode);
    float Width() const { return _width; }
    void SetWidth(float width);
    void SetColor(const math::types::Color& color);
    math::types::Vector3 Position() const;
    void SetPosition(const math::types::Vector3& position);

    void Zoom();
    void Update();
    void SetActive(bool active);
    void Dispose();
    bool IsDisposed() const { return !_pointRenderer; }

    PointRenderer* Renderer() const { return _pointRenderer.Get(); }
    static std::size_t PooledCount();

private:
    OverlayCameraSource _camera;
    float _width = 0;
    LineRenderMode _renderMode = LineRenderMode::ConstantScreenSizeOverlay;
    std::optional<math::types::Vector3> _lastCameraPosition;
    engine::Ref<PointRenderer> _pointRenderer;
    engine::Ref<engine::SceneObject> _helperObject;
};

class PointRendererHelper : public engine::Component {
public:
    // Its points keep their size on the screen for the camera `camera` gives.
    explicit PointRendererHelper(OverlayCameraSource camera = {}) : _camera(std::move(camera)) {}

    std::shared_ptr<PointRendererWrapper> CreatePointRenderer();
    void DestroyPointRenderer(const std::shared_ptr<PointRendererWrapper>& pointRendererWrapper);
    std::size_t Count() const { return _pointRenderer.size(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    OverlayCameraSource _camera;
    std::set<std::shared_ptr<PointRendererWrapper>> _pointRenderer;
};

}  // namespace qzr::shell
