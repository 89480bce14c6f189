#pragma once

// The common views cube: the small orientation cube in the top right corner of the 3D view. It turns with
// the main camera so that its labelled faces show where east, north and up are; a click on a face, an
// edge or a corner turns the main camera to look at the model from that direction, keeping the point the
// camera looks at and its distance. The cube has its own camera ("CommonViewsCamera", on the cube's own
// layer), which the render controller renders into a small viewport over the 3D picture. The cube shows
// while the GUI state key CommonViews is set; CommonViewsCubeMode switches its labels to axis names.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"
#include "interaction/input/IPointerTarget.h"
#include "math/types/Vector3.h"
#include "model/render/ICommonViewsController.h"

namespace qzr::engine {
class Camera;
class FontLibrary;
class SceneObject;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::views {

class CommonViewsCube;

class CommonViewsCubePlaneBehaviour final : public engine::Component, public IPointerClickHandler {
public:
    // Left clicks turn the camera; other buttons do nothing.
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnPointerDown(const PointerEventData&) {}
};

class CommonViewsSphere final : public engine::Component, public IPointerClickHandler {
public:
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnPointerDown(const PointerEventData&) {}
};

class CommonViewsCube final : public engine::Component {
public:
    static constexpr float _cubeSize = 150.0F;
    static constexpr float _paddingTop = 20.0F;
    // The scene layer the cube and its camera use, so that no other camera draws it.
    static constexpr std::int32_t Layer = 11;

    // A new cube at the world origin, named "CommonViewsCube", under `parent` (the scene's root when
    // null), with its six labelled face planes; it turns with `camera`, the main camera, and clicks turn
    // that camera (none: the cube stands still). The labels' faces come from `fonts`. The camera and the
    // fonts outlive the cube.
    static CommonViewsCube* Create(IMainCameraInterface* camera, engine::FontLibrary& fonts,
                                   engine::SceneObject* parent = nullptr);

    explicit CommonViewsCube(IMainCameraInterface* camera) : _mainCamera(camera) {}

    engine::TextGraphic* FrontLabel = nullptr;
    engine::TextGraphic* BackLabel = nullptr;
    engine::TextGraphic* RightLabel = nullptr;
    engine::TextGraphic* LeftLabel = nullptr;
    engine::TextGraphic* TopLabel = nullptr;
    engine::TextGraphic* BottomLabel = nullptr;

    // Six texts joined by "|": right, top, back, left, bottom, front. Another count of pieces is logged
    // and changes nothing.
    void RefreshLabels(const std::string& text);
    // Places the cube's viewport in the top right corner of a width x height picture; a picture less
    // than twice the cube's size in either direction gets no cube (an empty viewport).
    void UpdateCameraViewPort(engine::Camera& camera, std::int32_t width, std::int32_t height,
                              bool useScreenPadding);
    void OnPlaneClicked(engine::SceneObject& plane);
    void OnSphereClicked(engine::SceneObject& sphere);
    void OnRightMenuAnchorChanged(float anchorX) { _rightOffset = -anchorX; }
    void SetRightOffset(float offset) { _rightOffset = offset; }
    float RightOffset() const { return _rightOffset; }

    // The direction the camera looks along after a click on the cube-space point p.
    static math::types::Vector3 LookDirectionFor(const math::types::Vector3& p);
    // The cube-space positions of the eight corner and twelve edge markers, in creation order.
    static const std::array<math::types::Vector3, 20>& MarkerPositions();

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void TurnCameraTo(const math::types::Vector3& p);

    IMainCameraInterface* _mainCamera;
    float _rightOffset = 0.0F;
    float _uiScalingFactor = 1.0F;
    std::optional<std::uint64_t> _resolutionToken;
};

class CommonViewsController final : public model::render::ICommonViewsController,
                                    public IEventSystemRaycaster {
public:
    // Finds the scene camera "CommonViewsCamera" and creates the cube; subscribes to the GUI state (read
    // and written through `model`) and to the renders of `mainCamera` (or none); the cube's labels take
    // their faces from `fonts`. Both outlive the controller.
    CommonViewsController(IMainCameraInterface* mainCamera, LoadedModelServices model,
                          engine::FontLibrary& fonts, engine::SceneObject* parent = nullptr);
    ~CommonViewsController() override;
    CommonViewsController(const CommonViewsController&) = delete;
    CommonViewsController& operator=(const CommonViewsController&) = delete;

    CommonViewsCube* Cube() const { return _cube; }
    engine::Camera* Camera() const { return _camera; }
    engine::Camera* ViewCubeCamera() const override;
    bool UseScreenPadding = true;

    bool CommonViewsEnabled() const;
    void SetCommonViewsEnabled(bool value);
    void ToggleCommonViews();
    std::string ConcatenatedLabels() const;
    void SetConcatenatedLabels(const std::string& text);
    void ShowCube();
    void HideCube();

    // The cube part under a screen point, when the cube is shown there.
    engine::SceneObject* PartAt(float x, float y) const;
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;

private:
    void UpdateAnchor(float anchorX, bool enabled);

    IMainCameraInterface* _mainCamera;
    LoadedModelServices _model;
    CommonViewsCube* _cube = nullptr;
    engine::Camera* _camera = nullptr;
    float _rightMenuAnchorX = 0.0F;
    bool rightMenuVisible = true;
    std::optional<std::uint64_t> _guiToken;
    std::optional<std::uint64_t> _postRenderToken;
    bool _raycasterAdded = false;
};

// Holds the controller in the scene and registers it as the 3D view's cube while it lives.
class CommonViewsHost final : public engine::Component {
public:
    // `mainCamera` (or none) is the camera the cube follows and `fonts` the faces of its labels; both
    // outlive the component. The controller reads the GUI state through `model`.
    CommonViewsHost(IMainCameraInterface* mainCamera, LoadedModelServices model, engine::FontLibrary& fonts);
    ~CommonViewsHost() override;
    CommonViewsController* Controller() const { return _controller.get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    IMainCameraInterface* _mainCamera;
    LoadedModelServices _model;
    engine::FontLibrary& _fonts;
    std::unique_ptr<CommonViewsController> _controller;
};

// Makes the scene camera "CommonViewsCamera" the cube is drawn with (switched off: the render controller
// renders it over the 3D picture) and keeps the scene camera from drawing the cube's layer.
engine::Camera* CreateCommonViewsCamera(engine::Camera& sceneCamera);

}  // namespace qzr::interaction::views
