#pragma once

// What the VR pointer points at, as the user sees it: over a panel a UI cursor whose ring fills with the
// dwell, over the model a crosshair that keeps its apparent size and turns from white through blue to
// green as the dwell completes (red when the pointer is on nothing), and after a completed dwell on the
// model the context menu at that spot, once per dwell. It keeps the main VR menu, with its exit button,
// hanging steeply below the line of sight. It exists while VR is on; its menus go with it.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/types/Color.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "tools/vr/VrContextMenu.h"
#include "tools/vr/VrInputModule.h"

namespace qzr::tools::vr {

class VrController;

class Pointer final : public engine::Component {
public:
    enum class CursorType : std::int32_t { None = 0, Ui = 1, ThreeD = 2 };

    static constexpr float _uiCursorDistance = 4.0F;
    static constexpr float _menuUiDistance = 4.01F;

    // The VR switch owns the canvas the pointer's panels stand on; both it and the input module may go
    // before the pointer when the scene is torn down.
    // `services` go to the context menu.
    Pointer(VrController& vr, VrInputModule& inputModule, interaction::IMainCameraInterface* camera,
            VrMenuServices services);

    std::optional<math::types::Vector3> CurrentWorldTarget;
    std::optional<math::types::Vector3> CurrentWorldTargetNormal;
    void ClearCurrentTarget();

    // The crosshair's colour for a model hit's progress; none (no hit) is red.
    static math::types::Color CrosshairColor(std::optional<float> progress);
    struct Pose {
        math::types::Vector3 Position;
        math::types::Quaternion Rotation;
    };
    // The main menu's place for a camera at `position` looking along `forward`.
    static Pose MainMenuPose(const math::types::Vector3& position, const math::types::Vector3& forward);

    // What the window draws.
    CursorType Cursor() const { return _cursor; }
    const math::types::Vector3& CrosshairPosition() const { return _crosshairPosition; }
    float CrosshairScale() const { return _crosshairScale; }
    const math::types::Color& ThreeDCursorColor() const { return _threeDCursorColor; }
    void SetThreeDCursorColor(const math::types::Color& color);
    const math::types::Vector3& UiCursorPosition() const { return _uiCursorPosition; }
    float UiCursorProgress() const { return _uiCursorProgress; }
    VrContextMenu& ContextMenu() { return *_toolsUi; }
    VrPanel& MainMenu() { return *_menuUi; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    VrCanvas* Canvas() const;

    engine::Ref<VrController> _vrController;
    engine::Ref<VrInputModule> _inputModule;
    interaction::IMainCameraInterface* _camera;
    VrMenuServices _services;
    VrPanel* _toolsUiPanel = nullptr;
    VrPanel* _viewListPanel = nullptr;
    VrPanel* _attributePanel = nullptr;
    VrPanel* _menuUi = nullptr;
    std::unique_ptr<VrContextMenu> _toolsUi;
    std::unique_ptr<ExitButton> _exit;
    std::uint64_t _teleportToken = 0;
    bool _isStillOverTarget = false;

    CursorType _cursor = CursorType::None;
    math::types::Vector3 _crosshairPosition;
    float _crosshairScale = 0.06F;
    math::types::Color _threeDCursorColor{1.0F, 1.0F, 1.0F, 1.0F};
    math::types::Vector3 _uiCursorPosition;
    float _uiCursorProgress = 0.0F;
};

}  // namespace qzr::tools::vr
