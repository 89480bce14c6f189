#pragma once

// The pointer input of VR: each frame the pointer ray (the line of sight, or a tracked hand controller's
// pointing direction) is cast into the VR panels and the 3D model; how long it has rested on the same spot
// (the dwell) turns into press and click events on the panels' buttons, or a hand controller's button
// does. The dwell counts after 0.4 s of steady pointing and clicks at 0.9 s, once per dwell; a sample on
// another object, farther from the newest than a tenth of its distance, or with no hit ends it.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "interaction/picking/ObjectInfo.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "tools/vr/VrCanvas.h"

namespace qzr::interaction {
class IMainCameraInterface;
class IVrController;
class RaycastManager;
}  // namespace qzr::interaction
namespace qzr::platform {
class IVrDisplay;
}

namespace qzr::tools::vr {

class VrInputModule final : public engine::Component {
public:
    enum class HitType : std::int32_t { None = 0, Ui = 1, ThreeD = 2 };

    // What the pointer is on this frame.
    struct HitInfo {
        VrInputModule::HitType HitType = VrInputModule::HitType::None;
        float Distance = 0.0F;
        math::types::Vector3 Location;
        math::types::Vector3 RayDirection;
        float Progress = 0.0F;
        math::types::Vector3 SurfaceNormal;
        std::optional<interaction::ObjectInfo> ObjectInfo;
    };

    // One frame's pointer sample.
    struct PointerHit {
        std::optional<math::types::Vector3> Location;
        std::optional<float> Distance;
        const void* TargetObject = nullptr;
        double Time = 0.0;
    };

    // The nearest model hit of the pointer ray.
    struct ModelHit {
        float Distance = 0.0F;
        math::types::Vector3 Location;
        std::optional<math::types::Vector3> SurfaceNormal;
        interaction::ObjectInfo ObjectInfo;
    };

    // A tracked hand controller's primary button this frame.
    struct ControllerButton {
        bool Held = false;
        bool ReleasedThisFrame = false;
    };

    // The pointer event the module sends to the panels' buttons: where the pointer ray meets the screen,
    // what it rests on, and its press.
    struct PointerEvent {
        math::types::Vector2 Position;
        const VrButton* PointerEnter = nullptr;
        const VrButton* PointerPress = nullptr;
        bool EligibleForClick = false;
        math::types::Vector2 PressPosition;
        double ClickTime = 0.0;
        int ClickCount = 0;
        // The distance of the hit the pointer is on; none when it is on nothing.
        std::optional<float> Distance;

        // One "<b>name</b>: value" line per field.
        std::string ToString() const;
    };

    static constexpr double _maxHitLookbackTime = 1.9;
    static constexpr double _minTimeForBeginHighlight = 0.4;
    static constexpr double _minTimeForAction = 0.9;
    static constexpr float _maxDistanceBetweenHitsPerMeter = 0.1F;

    // `display` reports the tracked hand controllers; without one the pointer is the line of sight. The
    // pointer's ray hits the model through the raycasts `raycasts` answers (none: only the panels).
    VrInputModule(VrCanvas& canvas, interaction::IMainCameraInterface* camera, interaction::IVrController* vr,
                  std::function<interaction::RaycastManager*()> raycasts,
                  std::shared_ptr<platform::IVrDisplay> display = nullptr);

    // Casts into every layer unless narrowed (bit i: layer i); panels stand on their own layer, the model
    // on ModelLayer.
    std::int32_t RaycastLayer = -1;
    static constexpr std::int32_t ModelLayer = 0;

    const std::optional<HitInfo>& CurrentHit() const { return _currentHit; }
    const PointerEvent& CurrentPointerEvent() const { return _pointerEvent; }
    // "<b>Pointer Input Module of type: </b>" and the module's type, then the pointer event's text.
    std::string ToString() const;
    // The pointer's direction: where a tracked hand controller points (the right hand before the left),
    // else the camera's forward.
    math::types::Vector3 RayDirection();
    bool UsesControllerButtons() const { return _useControllerButtons; }

    // One frame's processing at real time `now`: the pointer's direction, its nearest hit on a panel and
    // on the model (the nearer one counts), and the hand controller's button when one is tracked.
    void ProcessFrame(double now, const math::types::Vector3& direction, std::optional<VrPanel::Hit> ui,
                      std::optional<ModelHit> model, std::optional<ControllerButton> controller = {});
    // The dwell progress of the samples, oldest first, in [0, 1].
    static float DwellProgress(const std::list<PointerHit>& hits);
    // A hand controller's progress: 1 when its button was released this frame, 0.5 while it is held.
    static float ControllerProgress(const ControllerButton& button);
    // VR ended: the samples, the hit and any press go.
    void Deactivate();

    // The button the pointer rests on, and the one pressed (armed for a click).
    const VrButton* PointerEnter() const { return _pointerEnter; }
    const VrButton* PressedButton() const { return _rawPressed; }

protected:
    void Update() override;

private:
    float Progress(std::optional<ControllerButton> controller) const;
    void Press();
    void Release();
    void ResetPress();
    void SetPointerEnter(VrButton* button);

    VrCanvas& _canvas;
    interaction::IMainCameraInterface* _camera;
    interaction::IVrController* _vrController;
    std::function<interaction::RaycastManager*()> _raycasts;
    std::shared_ptr<platform::IVrDisplay> _display;
    // The primary button of the hand that RayDirection found.
    std::optional<ControllerButton> _controllerButton;
    std::optional<HitInfo> _currentHit;
    PointerEvent _pointerEvent;
    std::list<PointerHit> _lastHits;
    bool _useControllerButtons = false;
    bool _active = false;
    VrButton* _pointerEnter = nullptr;
    VrButton* _rawPressed = nullptr;
    bool _eligibleForClick = false;
    // The time of the frame being processed.
    double _now = 0.0;
};

}  // namespace qzr::tools::vr
