#pragma once

// The VR menus operated by gaze: the context menu that a completed dwell on the model opens at that spot
// (teleporting there with a preview figure, and a views menu that steps through the saved views, saves
// the current one and lists them), and the main menu's exit button, which ends VR.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Ref.h"
#include "interaction/picking/ObjectInfo.h"
#include "interaction/views/SettingsView.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "tools/vr/VrCanvas.h"

namespace qzr::attributes {
class AttributeKeyManager;
}
namespace qzr::core {
class CancellationToken;
class ExecutionController;
class GuiStateHandler;
}  // namespace qzr::core
namespace qzr::interaction {
class IMainCameraInterface;
class IVrController;
}  // namespace qzr::interaction
namespace qzr::model::render {
class MeshController;
}
namespace qzr::shell::settings {
class SettingsController;
}

namespace qzr::tools::vr {

class Pointer;
class VrController;

// What the context menu works with; each getter gives none while its service is not there (the menu is
// made with the start scene, before the program's services): the settings that keep the views, the
// attribute keys whose priority attributes the panel shows, the mesh controller that loads the meshes
// around a teleport's place, the executor of the attribute loads and the GUI state with the panel's line
// limit.
struct VrMenuServices {
    std::function<shell::settings::SettingsController*()> Settings;
    std::function<attributes::AttributeKeyManager*()> AttributeKeys;
    std::function<model::render::MeshController*()> Meshes;
    std::function<core::ExecutionController*()> Executor;
    std::function<const core::GuiStateHandler*()> GuiState;
};

// Teleports the camera to the pointer's target: it stands 1.6 units out along the target's surface normal
// (a normal pointing down is turned up, so a ceiling seen from below puts the user above it, not below).
class TeleportButton {
public:
    static constexpr double AvatarHideDelay = 3.0;

    // `meshes` gives the mesh controller that loads the meshes around the new place (none: nothing loads).
    TeleportButton(VrButton& button, interaction::IMainCameraInterface* camera,
                   std::function<model::render::MeshController*()> meshes);

    core::Event<> OnTeleport;
    vr::Pointer* Pointer = nullptr;

    // Where the user stands after teleporting to `target` with its surface normal.
    static math::types::Vector3 StandingPoint(const math::types::Vector3& target,
                                              const math::types::Vector3& normal);

    // The preview figure ("Prefabs/VR/DummyAvatar"): shown while the pointer rests on the button.
    struct Avatar {
        bool Visible = false;
        math::types::Vector3 Position;
        math::types::Quaternion Rotation = math::types::Quaternion::identity;
    };
    const Avatar& PreviewFigure() const { return _avatar; }

    void OnPointerEnter();
    void OnPointerExit(double now);
    void OnClick();
    // Hides the figure when its delayed hide is due.
    void Update(double now);
    void HideAvatar();
    // The menu moved: the figure hides.
    void OnPositionChanged() { HideAvatar(); }

private:
    // The standing point when the pointer has a valid target; warns and gives none otherwise.
    std::optional<math::types::Vector3> Target() const;

    VrButton& _button;
    interaction::IMainCameraInterface* _camera;
    std::function<model::render::MeshController*()> _meshes;
    Avatar _avatar;
    std::optional<double> _hideAt;
    std::shared_ptr<core::CancellationToken> _lastCancellationToken;
};

// The attribute panel beside the context menu: the priority attributes of the object the menu was opened
// on, one "key: value" line each, at most as many as the GUI state key PreviewAttributesLimit allows.
class AttributeUi {
public:
    AttributeUi(VrPanel& panel, const VrMenuServices& services) : _panel(panel), _services(services) {}
    ~AttributeUi();
    AttributeUi(const AttributeUi&) = delete;
    AttributeUi& operator=(const AttributeUi&) = delete;

    const std::string& Text() const { return _panel.Text; }
    // Starts loading the attributes of `info`; Step then runs it.
    void LoadAttributes(const interaction::ObjectInfo& info);
    // None while loading; then, once, whether any attribute line was written.
    std::optional<bool> Step();
    // Stops a running load; its late result is dropped.
    void Stop();

private:
    struct Pending;
    VrPanel& _panel;
    const VrMenuServices& _services;
    std::shared_ptr<Pending> _pending;
};

class VrContextMenu {
public:
    static constexpr float _toolsUiDistance = 4.02F;
    // Frames between Show and the menu taking its place.
    static constexpr int PlaceAfterFrames = 3;

    // `panel` carries the buttons and the menu's label, `viewList` the list of views beside it and
    // `attributes` the attribute panel on its other side.
    VrContextMenu(VrPanel& panel, VrPanel& viewList, VrPanel& attributes,
                  interaction::IMainCameraInterface* camera, VrMenuServices services);
    ~VrContextMenu();
    VrContextMenu(const VrContextMenu&) = delete;
    VrContextMenu& operator=(const VrContextMenu&) = delete;

    VrButton* OpenMenuButton = nullptr;
    TeleportButton Teleport;
    std::vector<VrButton*> RadialMenuMain;
    std::vector<VrButton*> RadialMenuViews;

    void Show(const math::types::Vector3& forward);
    void SetPosition(const math::types::Vector3& position, const math::types::Quaternion& rotation);
    void ResetState();
    void Clear();
    void SetCurrentObjectHit(const std::optional<interaction::ObjectInfo>& info);
    void ToggleAttributes();
    void RefreshAttributes();
    void StopRunningAttributeUiLoader();
    bool AttributesShown() const { return _attributePanel.Active; }
    const vr::AttributeUi& Attributes() const { return _attributeUi; }
    void LoadView(int offset);
    void SaveView();
    void SetViewMenuVisibility(bool visibility);
    void OnTeleport();
    void UpdateViewList();
    // Places the menu once its frames have passed; runs the teleport button's delayed hide.
    void Update(double now);

    bool Shown() const { return _panel.Active; }
    const std::string& Label() const { return _panel.Text; }
    const interaction::views::ViewPtr& CurrentView() const { return _currentView; }

    // The view `offset` steps from the current one (index -1 when it is not in the list) among `count`,
    // wrapping both ways; the first without a current view; none without views.
    static std::optional<std::size_t> NextViewIndex(std::size_t count, std::optional<std::ptrdiff_t> current,
                                                    int offset);
    // "Views:", then a line per view, the current one marked with an arrow.
    static std::string ViewListText(const std::vector<std::string>& names,
                                    const std::optional<std::string>& current);

private:
    void ShowGroup(const std::vector<VrButton*>& group, bool shown);

    VrMenuServices _services;
    VrPanel& _panel;
    VrPanel& _viewList;
    VrPanel& _attributePanel;
    vr::AttributeUi _attributeUi;
    bool _attributeUiLoader = false;
    bool _showAttributes = true;
    interaction::IMainCameraInterface* _camera;
    interaction::views::ViewPtr _currentView;
    std::optional<interaction::ObjectInfo> _currentObject;
    std::optional<math::types::Vector3> _placeForward;
    int _placeInFrames = -1;
};

// Ends VR when clicked.
class ExitButton {
public:
    // `vr` (none, or once it has gone: nothing happens) is the switch the click turns off.
    ExitButton(VrButton& button, engine::Ref<VrController> vr);
};

}  // namespace qzr::tools::vr
