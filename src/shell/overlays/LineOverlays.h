#pragma once

// Helper lines in the 3D view (measurement lines, outlines, axes, leader lines): a polyline with a colour
// and a width that either keeps its size on the screen while the camera moves (the width is scaled by the
// distance from the camera's near plane and the line is drawn over the scene) or has a fixed width in the
// world. Lines come from a pool of scene objects under "LineRendererHelperContainer", so making and
// removing them in steady use creates no scene objects. A feature usually owns a LineRendererHelper on its
// own object: it keeps its lines sized each frame, hides them while the object is disabled and returns
// them when it goes.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/types/Color.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class LineRenderer;
class Material;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::shell {

enum class LineRenderMode : std::int32_t {
    // Width scaled by the distance from the camera, drawn over the scene.
    ConstantScreenSizeOverlay = 0,
    // A fixed width in the world, drawn in the scene's depth.
    InPerspective = 1,
};

// Where the overlays measure their distances from.
struct OverlayCamera {
    math::types::Vector3 Position;
    math::types::Vector3 Forward{0, 0, 1};
    float NearClipPlane = 0.3F;
};

// Where the camera of the 3D view is now, as the owner of the overlays gives it (none: the overlays keep
// their widths in the world).
using OverlayCameraSource = std::function<std::optional<OverlayCamera>()>;

class LineRendererWrapper {
public:
    static constexpr std::size_t MaximumPoolSize = 15000;
    static constexpr const char* ContainerName = "LineRendererHelperContainer";
    static constexpr const char* PooledName = "LineRendererHelper";

    // The line keeps its size on the screen for the camera `camera` gives.
    explicit LineRendererWrapper(OverlayCameraSource camera = {});
    ~LineRendererWrapper();
    LineRendererWrapper(const LineRendererWrapper&) = delete;
    LineRendererWrapper& operator=(const LineRendererWrapper&) = delete;

    std::string Name() const;
    void SetName(const std::string& name);
    LineRenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(LineRenderMode mode);
    float LineWidth() const { return _lineWidth; }
    void SetLineWidth(float width);
    // The length of the given points (not of the centre points between them); cached until they change.
    float LineLength();
    void SetColor(const math::types::Color& color);
    // Between each two given points a centre point is added, which Zoom places.
    void SetPositions(const std::vector<math::types::Vector3>& positions);
    void SetStartPoint(const math::types::Vector3& point);
    void SetEndPoint(const math::types::Vector3& point);
    bool ConnectStartWithEnd() const;
    void SetConnectStartWithEnd(bool value);

    // Re-sizes the line for the current camera.
    void Zoom();
    // Each frame: re-sizes a constant-size line when the camera moved.
    void Update();
    void SetActive(bool active);
    // Gives the line back to the pool (or destroys it when the pool is full); later calls do nothing.
    void Dispose();
    bool IsDisposed() const { return !_lineRenderer; }

    // The engine's line (null once disposed), for what the line draws.
    engine::LineRenderer* Renderer() const { return _lineRenderer.Get(); }
    // How many lines the pool keeps for reuse now.
    static std::size_t PooledCount();

private:
    void PlaceCentrePoints(const OverlayCamera& camera);
    void PointsChanged();

    OverlayCameraSource _camera;
    LineRenderMode _renderMode = LineRenderMode::ConstantScreenSizeOverlay;
    float _lineWidth = 0;
    std::optional<float> _lineLength;
    std::optional<math::types::Vector3> _lastCameraPosition;
    engine::Ref<engine::SceneObject> _helperObject;
    engine::Ref<engine::LineRenderer> _lineRenderer;
};

// The lines of one feature, on the feature's own object.
class LineRendererHelper : public engine::Component {
public:
    static constexpr const char* NotManagedMessage = "The given line renderer isn't managed by this helper";

    // Its lines keep their size on the screen for the camera `camera` gives.
    explicit LineRendererHelper(OverlayCameraSource camera = {}) : _camera(std::move(camera)) {}

    std::shared_ptr<LineRendererWrapper> CreateLineRenderer();
    void DestroyLineRenderer(const std::shared_ptr<LineRendererWrapper>& lineRendererWrapper);
    // Shows or hides a line of this helper and remembers it; another line is an ArgumentError.
    void SetLineRendererActive(const std::shared_ptr<LineRendererWrapper>& lineRendererWrapper, bool state);
    std::size_t Count() const { return _lineRenderer.size(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    OverlayCameraSource _camera;
    std::set<std::shared_ptr<LineRendererWrapper>> _lineRenderer;
    std::map<LineRendererWrapper*, bool> _activeStates;
};

}  // namespace qzr::shell
