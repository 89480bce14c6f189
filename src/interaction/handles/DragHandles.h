#pragma once

// Reusable parts of the handles the user drags in the 3D view: HandleDirectionSetter turns a handle along
// one of the six axis directions (or any other) and gives it the image of that axis; HandleResizer keeps a
// handle at a fixed size on the screen, in millimetres, whatever its distance from the camera.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class Camera;
class Renderer;
class Texture;
class Transform;
}  // namespace qzr::engine

namespace qzr::interaction {

class IMainCameraInterface;

class HandleDirectionSetter final : public engine::Component {
public:
    // 0: the x axis (left, right), 1: the z axis (forward, back), 2: the y axis (up, down), 3: any other.
    std::array<std::shared_ptr<engine::Texture>, 4> DirectionTextures;
    bool ShowWarningForNotStandart = true;

    // Turns the handle and sets the axis image as the main texture of the renderer's own material (null:
    // the renderer on this object).
    void Initialise(const math::types::Vector3& direction, engine::Renderer* handleRenderer = nullptr);

    // The image position and the world rotation (Euler angles, degrees) of a direction.
    struct Orientation {
        std::int32_t TextureIndex = 3;
        math::types::Vector3 EulerAngles;
        bool Standard = false;
    };
    static Orientation OrientationOf(const math::types::Vector3& direction);
};

class HandleResizer final : public engine::Component {
public:
    // `mainCamera` (or none) gives the camera the handle is sized for; it outlives the component.
    explicit HandleResizer(const IMainCameraInterface* mainCamera);

    float HandleSizeInMM = 5.0F;
    float MinHandleScale = 0.05F;
    float MaxHandleScale = 5.0F;
    engine::Renderer* HandleRenderer = nullptr;
    engine::Transform* ScalingTransform = nullptr;

    // The wanted size in pixels: millimetres at the screen's dots per inch (96 when it reports none); in
    // the mobile display mode the millimetres count 1.2 times.
    float HandleSizeInPixels() const;
    // Brings the handle to its screen size, in at most five passes.
    void AdjustHandleSize();
    // The main camera's by default.
    engine::Camera* SceneCamera();
    void SetSceneCamera(engine::Camera* camera) { _sceneCamera = camera; }

protected:
    void Update() override { AdjustHandleSize(); }

private:
    void ResizeHandle(float screenSize);
    const IMainCameraInterface* _mainCamera;
    engine::Camera* _sceneCamera = nullptr;
};

}  // namespace qzr::interaction
