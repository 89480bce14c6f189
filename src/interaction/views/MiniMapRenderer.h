#pragma once

// The minimap: a small top-down density map of the plant around the camera. Every element part whose
// box lies in the mapped area darkens the pixels under its footprint (its x-z extent), so dense areas
// show strong colour and empty ground stays transparent; the 95th percentile of the covered pixels gets
// alpha 200. The picture is built on a worker and only when the camera leaves the area around the last
// picture's centre or the zoom changes; in between the picture only shifts under the window. The
// component holds the picture, its placement and the field-of-view wedge; the window's minimap panel
// shows them and hands the pointer back (click to move there, drag to pan or turn, scroll to zoom). It is
// shown for the 3D and sketch tabs while the GUI state key ShowMiniMap is set.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/JobScope.h"
#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::model {
class OctreeRepository;
}

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::views {

class MiniMapRenderer final : public engine::Component {
public:
    static constexpr std::array<float, 10> _scaleTable = {40.0F, 20.0F, 10.0F, 5.0F,  1.5F,
                                                          0.5F,  0.3F,  0.15F, 0.07F, 0.025F};

    // `camera`: the main camera the installer hands in (null without one); it outlives the component.
    // Reads the open model's octree, elements and GUI state through `model`.
    MiniMapRenderer(IMainCameraInterface* camera, LoadedModelServices model);
    ~MiniMapRenderer() override;

    // Set before the component starts: the window's size in user-interface units.
    float ViewPortWidth = 150.0F;
    float ViewPortHeight = 150.0F;
    math::types::Color32 BoxColor{0, 0, 0, 255};
    float BoxSize = 50.0F;

    void ZoomIn() { SetZoomLevel(_zoomLevel - 1); }
    void ZoomOut() { SetZoomLevel(_zoomLevel + 1); }
    // 0 (closest) to 9; other levels are ignored.
    void SetZoomLevel(std::int32_t level);
    std::int32_t ZoomLevel() const { return _zoomLevel; }

    // Pointer input of the panel, in user-interface units relative to the texture image's pivot (its
    // centre), y towards scene +z. A click that ends a drag is ignored.
    void OnPointerClick(const math::types::Vector2& localPosition);
    // `button` 0 primary, 1 secondary; `delta` the pointer movement in user-interface units.
    void OnDrag(std::int32_t button, const math::types::Vector2& localPosition,
                const math::types::Vector2& delta);
    void OnEndDrag(std::int32_t button);
    void OnScroll(float scrollY);
    // The pointer over the map (or its height bar): the mask, the zoom buttons (alpha 1, else 0.2) and
    // the height bar's background (alpha 0.8, else 0.01) stand out while it is there.
    void OnPointerEnter() { _highVisibility = true; }
    void OnPointerExit() { _highVisibility = false; }
    bool HighVisibility() const { return _highVisibility; }
    float ZoomButtonAlpha() const { return _highVisibility ? 1.0F : 0.2F; }
    float HeightPanelBackgroundAlpha() const { return _highVisibility ? 0.8F : 0.01F; }

    static math::types::Vector2 ConvertWorldSpaceToMiniMapSpace(const math::types::Vector3& position,
                                                                float scale);
    static math::types::Vector3 ConvertMiniMapSpaceToWorldSpace(const math::types::Vector2& position,
                                                                float inversedScale);
    static math::types::Color32 ModifyOpacity(math::types::Color32 color, std::uint8_t opacity) {
        color.a = opacity;
        return color;
    }

    // What the panel shows.
    bool Visible() const { return _shouldBeVisibleFromGuiState && _shouldBeVisibleForCurrentTab; }
    std::int32_t TextureWidth() const { return _textureWidth; }
    std::int32_t TextureHeight() const { return _textureHeight; }
    // The last uploaded picture, row-major from the bottom row; changes its version with each upload.
    const std::vector<math::types::Color32>& Picture() const { return _uploaded; }
    std::uint64_t PictureVersion() const { return _pictureVersion; }
    // Where the texture image's centre sits relative to the window's centre, in user-interface units.
    math::types::Vector2 TextureImagePosition() const { return _textureImagePosition; }
    float TextureRenderWidth() const { return _textureRenderWidth; }
    float TextureRenderHeight() const { return _textureRenderHeight; }
    // The wedge: the rotations (degrees about the screen normal) of its two edges and its fade.
    float FovALineRotation() const { return _fovARotation; }
    float FovBLineRotation() const { return _fovBRotation; }
    float FovFade() const { return _fovFade; }
    // The window's anchored position (from the top right corner).
    math::types::Vector2 AnchoredPosition() const { return _anchoredPosition; }
    bool IsUpdating() const { return _isUpdating; }

    // Builds the picture of `model` for the camera at `position` and scale `scale` into `pixels` (used by
    // the worker).
    static void BuildPicture(const math::types::Vector3& position, float scale, std::int32_t width,
                             std::int32_t height, float renderWidth, float renderHeight,
                             const math::types::Color32& boxColor, std::vector<math::types::Color32>& pixels,
                             std::array<std::int32_t, 256>& histogram, const LoadedModelServices& model);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    IMainCameraInterface* _camera;
    LoadedModelServices _model;
    void PlacePicture();
    void UpdateFov();
    void UpdatePlacement();
    void MoveCameraTo(const math::types::Vector3& position);

    std::int32_t currentTab = 0;
    std::int32_t _zoomLevel = 6;
    float _scale = 1.0F;
    float _inversedScale = 1.0F;
    std::optional<std::int32_t> _dragType;
    bool _dragEnded = false;
    math::types::Vector3 _currentCenterPosition{-3.4028235e38F, -3.4028235e38F, 0.0F};
    const model::OctreeRepository* _octree = nullptr;
    std::int32_t _textureWidth = 0;
    std::int32_t _textureHeight = 0;
    float _textureRenderWidth = 0.0F;
    float _textureRenderHeight = 0.0F;
    // The picture the worker builds, there only while it builds one.
    std::vector<math::types::Color32> _pixels;
    std::array<std::int32_t, 256> _pixelAlphaCount{};
    std::vector<math::types::Color32> _uploaded;
    std::uint64_t _pictureVersion = 0;
    bool _isUpdating = false;
    bool _forceUpdate = false;
    bool _shouldBeVisibleFromGuiState = true;
    bool _shouldBeVisibleForCurrentTab = true;
    math::types::Vector3 _pendingCenter;
    float _pendingScale = 1.0F;
    std::shared_ptr<core::AsyncJob> _job;
    core::JobScope _jobs;
    math::types::Vector2 _textureImagePosition;
    math::types::Vector2 _anchoredPosition;
    float _fovARotation = 0.0F;
    float _fovBRotation = 0.0F;
    float _fovFade = 0.0F;
    std::optional<std::uint64_t> _guiToken;
    bool _highVisibility = false;
};

}  // namespace qzr::interaction::views
