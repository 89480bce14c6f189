#pragma once

// Turns pointer and keys into paint actions. While a sprayed element is active a sphere cursor follows
// the surface under the pointer; Shift with the primary button held paints, Alt with it held erases. Each
// dab is queued and one long-running routine carries the dabs out through the spraying, frame by frame.
// The camera is held still while a stroke lasts.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/picking/ObjectInfo.h"
#include "math/types/Ray.h"
#include "math/types/Vector3.h"

namespace qzr::interaction {
class IMainCameraInterface;
class RaycastManager;
}  // namespace qzr::interaction
namespace qzr::shell {
class StatusMessage;
}

namespace qzr::tools::spraying {

class Spraying;
class SprayedElement;

enum class SprayMode : std::int32_t { None = 0, AddRange = 1, RemoveRange = 2 };

struct SprayAction {
    SprayMode Action = SprayMode::None;
    math::types::Vector3 Location;
    float Radius = 0.0F;
};

// One frame's input as the can reads it.
struct SprayInput {
    bool ButtonDown = false;
    bool Button = false;
    bool ButtonUp = false;
    bool ShiftDown = false;
    bool Shift = false;
    bool ShiftUp = false;
    bool AltDown = false;
    bool Alt = false;
    bool AltUp = false;
    // The pointer is over the 3D view.
    bool OverView = false;
    // The pick ray through the pointer.
    math::types::Ray Ray;
};

class SprayCan : public engine::Component {
public:
    static constexpr const char* StatusTerm = "Spraying/TXT_SprayingStatusbarInfo";

    core::Event<SprayMode> OnSprayModeChanged;
    float Distance = 0.0F;

    // Holds double clicks off while the can is active; none when they are held off already.
    using DoubleClickSuppression = std::function<std::unique_ptr<interaction::LockCounter::HaltHandle>()>;

    // `camera` and `raycasts` outlive the can (either may be none).
    void Initialize(engine::SceneObject* parent, Spraying* spraying,
                    interaction::IMainCameraInterface* camera, interaction::RaycastManager* raycasts,
                    DoubleClickSuppression suppressDoubleClicks);

    bool IsActive() const { return _isActive; }
    void SetIsActive(bool value) { _isActive = value; }
    SprayMode ActiveMode() const { return _sprayMode; }
    void SetActiveMode(SprayMode mode);
    void SetSprayMode(SprayMode mode) { SetActiveMode(mode); }
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    bool ShouldSpray() const;

    void OnElementChanged(SprayedElement* element);
    void Activate();
    void Deactivate();
    void ActivateStatusMessage(bool on);
    void Spray(SprayMode mode, const math::types::Vector3& location);
    static interaction::ObjectInfo GetGenericObjectInfo(const interaction::ObjectInfo& objectInfo);
    // Picking and dabbing for one frame.
    void FindTriangle(const math::types::Ray& ray, bool shouldDraw);
    core::Routine ExecuteActions();
    // One frame with the given input (Update reads it from the pointer and keys).
    void Frame(const SprayInput& input);

    const std::deque<SprayAction>& PendingActions() const { return _pendingActions; }
    engine::SceneObject* CursorSphere() const { return _cursorSphere.Get(); }
    bool HoldsCamera() const { return _cameraFrozenHandle != nullptr; }
    const math::types::Vector3& LastHit() const { return _lastHit; }
    const std::optional<interaction::ObjectInfo>& CurrentActiveObject() const { return _currentActiveObject; }
    const std::shared_ptr<shell::StatusMessage>& StatusMessage() const { return _statusMessage; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void HoldCamera();
    void ReleaseCamera();

    bool _isActive = false;
    Spraying* _linkedSpraying = nullptr;
    core::OwnerToken _sprayingLifetime;
    std::optional<std::uint64_t> _elementSubscription;
    interaction::RaycastManager* _raycastManager = nullptr;
    interaction::IMainCameraInterface* _mainCamera = nullptr;
    DoubleClickSuppression _suppressDoubleClicks;
    math::types::Vector3 _lastHit;
    bool _firstRun = false;
    float _radius = 0.0F;
    std::optional<interaction::ObjectInfo> _currentActiveObject;
    math::types::Vector3 _position;
    engine::Ref<engine::SceneObject> _cursorSphere;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _cameraFrozenHandle;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _doubleClickSuppressor;
    SprayMode _sprayMode = SprayMode::None;
    std::shared_ptr<shell::StatusMessage> _statusMessage;
    std::deque<SprayAction> _pendingActions;
    std::optional<core::Routine> _actionExecutor;
};

}  // namespace qzr::tools::spraying
