#pragma once

// A camera: perspective or orthographic projection of the layers in its culling mask into its target
// texture or onto the screen, within its viewport rectangle. Enabled cameras render every frame that
// renders; a switched-off camera renders only when Render is called. Screen coordinates are pixels from the
// bottom-left corner of the target; viewport coordinates run from 0 to 1 over the camera's rectangle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/messages/Event.h"
#include "engine/render/CommandBuffer.h"
#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Ray.h"
#include "math/types/Rect.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

class RenderTexture;
class Shader;

enum class CameraClearFlags : std::int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    float fieldOfView() const { return _fieldOfView; }
    void setFieldOfView(float degrees) { _fieldOfView = degrees; }
    float nearClipPlane() const { return _near; }
    void setNearClipPlane(float value) { _near = value; }
    float farClipPlane() const { return _far; }
    void setFarClipPlane(float value) { _far = value; }
    bool orthographic() const { return _orthographic; }
    void setOrthographic(bool value) { _orthographic = value; }
    // Half the height of the orthographic view in world units.
    float orthographicSize() const { return _orthographicSize; }
    void setOrthographicSize(float value) { _orthographicSize = value; }
    // Width over height of the viewport, unless set.
    float aspect() const;
    void setAspect(float value) { _aspect = value; }
    void ResetAspect() { _aspect = 0.0F; }

    // Bit i renders layer i; -1 renders every layer.
    std::int32_t cullingMask() const { return _cullingMask; }
    void setCullingMask(std::int32_t mask) { _cullingMask = mask; }
    CameraClearFlags clearFlags() const { return _clearFlags; }
    void setClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    const math::types::Color& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const math::types::Color& color) { _backgroundColor = color; }
    // The viewport as a part of the target, from (0, 0, 1, 1).
    const math::types::Rect& rect() const { return _rect; }
    void setRect(const math::types::Rect& rect) { _rect = rect; }
    // The viewport in pixels of the current target.
    math::types::Rect pixelRect() const;
    std::int32_t pixelWidth() const;
    std::int32_t pixelHeight() const;
    // Cameras render in increasing depth.
    float depth() const { return _depth; }
    void setDepth(float value) { _depth = value; }
    const std::shared_ptr<RenderTexture>& targetTexture() const { return _targetTexture; }
    void setTargetTexture(std::shared_ptr<RenderTexture> target) { _targetTexture = std::move(target); }
    bool allowMSAA() const { return _allowMSAA; }
    void setAllowMSAA(bool value) { _allowMSAA = value; }
    bool forceIntoRenderTexture() const { return _forceIntoRenderTexture; }
    void setForceIntoRenderTexture(bool value) { _forceIntoRenderTexture = value; }

    // Draws every object with this shader (keeping the objects' material values). With a tag name, only
    // objects whose shader has the same value for that tag as the replacement shader are drawn.
    void SetReplacementShader(std::shared_ptr<Shader> shader, std::string replacementTag);
    void ResetReplacementShader();
    const std::shared_ptr<Shader>& replacementShader() const { return _replacementShader; }

    math::types::Matrix4x4 worldToCameraMatrix() const;
    math::types::Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    math::types::Matrix4x4 projectionMatrix() const;

    math::types::Vector3 WorldToScreenPoint(const math::types::Vector3& position) const;
    // x, y in pixels, z the distance in front of the camera.
    math::types::Vector3 ScreenToWorldPoint(const math::types::Vector3& position) const;
    math::types::Vector3 WorldToViewportPoint(const math::types::Vector3& position) const;
    math::types::Vector3 ViewportToWorldPoint(const math::types::Vector3& position) const;
    math::types::Vector3 ScreenToViewportPoint(const math::types::Vector3& position) const;
    math::types::Vector3 ViewportToScreenPoint(const math::types::Vector3& position) const;
    // A ray from the near plane through the pixel.
    math::types::Ray ScreenPointToRay(const math::types::Vector3& position) const;
    math::types::Ray ViewportPointToRay(const math::types::Vector3& position) const;
    // The six planes of the view volume (left, right, bottom, top, near, far), normals pointing inwards.
    std::array<math::types::ScenePlane, 6> CalculateFrustumPlanes() const;

    void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer);
    void RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer);
    void RemoveCommandBuffers(CameraEvent event);
    std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(CameraEvent event) const;

    // Renders now into the target texture (or the screen), whether the camera is enabled or not.
    void Render();
    // Renders once with a replacement shader (see SetReplacementShader); the camera's own one stays.
    void RenderWithShader(std::shared_ptr<Shader> shader, std::string replacementTag);

    // Where a render spread over several calls stands (see RenderPart). A new one begins a render.
    struct PartialRender {
        // Entries of the sorted visible set drawn so far, and how many the first call found.
        std::size_t drawnEntries = 0;
        std::size_t entryCount = 0;
        bool begun = false;
        bool complete = false;
    };
    // Renders the next part of one render: each call culls and raises the pre-cull and pre-render events
    // as Render does, then draws entries of the sorted visible set after those drawn by the earlier calls
    // until `stop` returns true after an entry (at least one entry a call). The first call clears the target
    // and draws the sky; the call that draws the last entry runs the remaining command lists, raises the
    // post-render event and marks the render complete. Nothing is drawn and false is returned when the
    // visible set no longer has the size the first call found: the render must begin anew. Drawn in full
    // this way, the picture is the one Render draws.
    bool RenderPart(PartialRender& progress, const std::function<bool()>& stop);

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Every camera that exists, in creation order.
    static const std::vector<Camera*>& allCameras();
    // Raised for every camera that renders: before culling, before drawing (after culling), after drawing
    // (the camera's target is still bound, so immediate draws land in its picture).
    static core::Event<Camera&>& onPreCull();
    static core::Event<Camera&>& onPreRender();
    static core::Event<Camera&>& onPostRender();

private:
    // The size of what the camera draws into: its texture, or the screen.
    std::pair<std::int32_t, std::int32_t> targetSize() const;
    // Render and RenderPart: a whole render when progress is null.
    bool RenderEntries(PartialRender* progress, const std::function<bool()>* stop);

    float _fieldOfView = 60.0F;
    float _near = 0.3F;
    float _far = 1000.0F;
    bool _orthographic = false;
    float _orthographicSize = 5.0F;
    float _aspect = 0.0F;
    std::int32_t _cullingMask = -1;
    CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
    math::types::Color _backgroundColor{49.0F / 255.0F, 77.0F / 255.0F, 121.0F / 255.0F, 5.0F / 255.0F};
    math::types::Rect _rect{0.0F, 0.0F, 1.0F, 1.0F};
    float _depth = 0.0F;
    std::shared_ptr<RenderTexture> _targetTexture;
    bool _allowMSAA = true;
    bool _forceIntoRenderTexture = false;
    std::shared_ptr<Shader> _replacementShader;
    std::string _replacementTag;
    std::vector<std::pair<CameraEvent, std::shared_ptr<CommandBuffer>>> _commandBuffers;
    // The world-to-camera matrix as of the transform's world stamp (0: none kept): converting many points
    // in one frame inverts the placement once.
    mutable std::uint64_t _viewStamp = 0;
    mutable math::types::Matrix4x4 _view;
    // The projection as of the values it was made from.
    mutable std::array<float, 6> _projectionKey{};
    mutable bool _projectionKept = false;
    mutable math::types::Matrix4x4 _projection;
    bool _rendering = false;
    // The order of the last frame's draws, by their place in collection order.
    std::vector<std::uint32_t> _drawOrder;
};

}  // namespace qzr::engine
