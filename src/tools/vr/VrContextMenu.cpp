/*
 * Runs the gaze-operated context menu: a middle button opens a ring of items, whose clicks
 * teleport, step through or save views, show attributes or close. Show only starts a countdown;
 * regular calls of Update then place the panels, poll the attribute load and time the preview
 * figure. The button handlers capture the objects here by pointer, so the menu must outlive clicks
 * on its panel. Services are fetched through their getters at each use and may be null.
 */
#include "tools/vr/VrContextMenu.h"

#include <algorithm>
#include <cmath>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/panel/AttributeInfoViewer.h"
#include "core/jobs/CancellationToken.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/ViewRaycast.h"
#include "model/render/MeshController.h"
#include "shell/settings/ConfigAreas.h"
#include "shell/settings/SettingsController.h"
#include "tools/vr/Pointer.h"
#include "tools/vr/VrController.h"

namespace qzr::tools::vr {

using math::types::Quaternion;
using math::types::Vector3;

namespace {

const engine::Transform* Eye(interaction::IMainCameraInterface* camera) {
    const engine::Camera* eye = camera != nullptr ? camera->CameraComponent() : nullptr;
    return eye != nullptr ? &eye->transform() : nullptr;
}

// The views of the settings, ordered by name.
std::vector<interaction::views::ViewPtr> Views(const shell::settings::SettingsController& settings) {
    std::vector<interaction::views::ViewPtr> views = settings.GetViewList();
    // Sorts a local copy. Stepping and the shown list both use this order, and equal names keep
    // the order of the settings.
    std::stable_sort(views.begin(), views.end(),
                     [](const auto& a, const auto& b) { return a->Name < b->Name; });
    return views;
}

}  // namespace

// One load: the loader delivers into it, and the attribute panel forgets it when the load stops, so a late
// result lands nowhere.
struct AttributeUi::Pending {
    std::vector<std::string> PriorityKeys;
    std::shared_ptr<attributes::AttributeLookupGroupLoader> Loader;
    attributes::AttributeValues Values;
};

AttributeUi::~AttributeUi() {
    Stop();
}

// Replaces a running load. A Pending is made even when nothing can be loaded (neither element nor
// mesh part, no priority keys, no executor); it then has no loader, so the next Step finishes at
// once with empty values.
void AttributeUi::LoadAttributes(const interaction::ObjectInfo& info) {
    Stop();
    _panel.Text.clear();
    _pending = std::make_shared<Pending>();
    if (attributes::AttributeKeyManager* keys =
            _services.AttributeKeys ? _services.AttributeKeys() : nullptr) {
        _pending->PriorityKeys = (*keys)[attributes::AttributeSource::Default].PriorityAttributeKeys();
    }
    const bool modelObject = info.ObjectType == interaction::ObjectType::Element ||
                             info.ObjectType == interaction::ObjectType::MeshPart;
    core::ExecutionController* jobs = _services.Executor ? _services.Executor() : nullptr;
    if (!modelObject || _pending->PriorityKeys.empty() || jobs == nullptr) {
        return;
    }
    // The callback holds a weak reference because Pending owns the loader: a strong one would form
    // a cycle and keep a stopped load alive.
    std::weak_ptr<Pending> target = _pending;
    _pending->Loader = std::make_shared<attributes::AttributeLookupGroupLoader>(
        [target](const model::elements::ElementIdentifier&, attributes::AttributeValues values) {
            if (auto pending = target.lock()) {
                pending->Values = std::move(values);
            }
        },
        info.ElementId, attributes::AttributeSource::Default, true);
    jobs->EnqueueJob(_pending->Loader);
}

std::optional<bool> AttributeUi::Step() {
    if (!_pending) {
        return false;
    }
    if (_pending->Loader && !_pending->Loader->IsFinished()) {
        return std::nullopt;
    }
    const core::GuiStateHandler* gui = _services.GuiState ? _services.GuiState() : nullptr;
    const std::int32_t limit =
        gui != nullptr ? gui->GetValue<std::int32_t>(core::ConfigKey::PreviewAttributesLimit) : 0;
    _panel.Text =
        attributes::AttributeInfoViewer::BuildInfoText(_pending->Values, _pending->PriorityKeys, limit);
    // Makes the result a one-off: later calls return false until LoadAttributes runs again.
    _pending.reset();
    interaction::RequestResponsiveScreenUpdate();
    return !_panel.Text.empty();
}

void AttributeUi::Stop() {
    if (_pending && _pending->Loader) {
        // This only requests the abort; dropping _pending is what cuts the loader off from the
        // panel.
        _pending->Loader->SetAbort(true);
    }
    _pending.reset();
}

TeleportButton::TeleportButton(VrButton& button, interaction::IMainCameraInterface* camera,
                               std::function<model::render::MeshController*()> meshes)
    : _button(button), _camera(camera), _meshes(std::move(meshes)) {
    // The handlers capture this, so the object must keep its address while the button can fire.
    // The exit time comes from RealtimeSinceStartup, so Update must be given the same clock.
    _button.OnPointerEnter = [this] { OnPointerEnter(); };
    _button.OnPointerExit = [this] { OnPointerExit(core::Time::RealtimeSinceStartup()); };
    _button.OnClick = [this] { OnClick(); };
}

// Only normals within 5 degrees of straight down are flipped. A floor at (2, 0, 5) with normal (0,
// 1, 0) gives (2, 1.6, 5); a ceiling at (0, 3, 0) with normal (0, -1, 0) gives (0, 4.6, 0). An
// upright wall gives a point 1.6 out at the target's own height.
Vector3 TeleportButton::StandingPoint(const Vector3& target, const Vector3& normal) {
    Vector3 n = normal.normalized();
    if (Vector3::Angle(n, Vector3::down) <= 5.0F) {
        n = -n;
    }
    return target + n * 1.6F;
}

std::optional<Vector3> TeleportButton::Target() const {
    if (Pointer == nullptr) {
        core::Logger().LogWarning("Missing Pointer");
        return std::nullopt;
    }
    if (!Pointer->CurrentWorldTarget || !Pointer->CurrentWorldTargetNormal) {
        core::Logger().LogWarning("Missing target location");
        return std::nullopt;
    }
    return StandingPoint(*Pointer->CurrentWorldTarget, *Pointer->CurrentWorldTargetNormal);
}

void TeleportButton::OnPointerEnter() {
    const auto standing = Target();
    if (!standing) {
        return;
    }
    // Entering again cancels a hide still due from the last exit.
    _hideAt.reset();
    _avatar.Visible = true;
    _avatar.Position = *standing;
    Vector3 facing = Vector3::forward;
    if (const engine::Transform* eye = Eye(_camera)) {
        facing = eye->forward();
    }
    // Flattened so the figure stands upright. Looking straight up or down leaves almost no length
    // to normalize, hence the fallback to identity.
    facing.y = 0.0F;
    _avatar.Rotation = facing.sqrMagnitude() > 1e-8F
                           ? Quaternion::LookRotation(facing.normalized(), Vector3::up)
                           : Quaternion::identity;
    interaction::RequestResponsiveScreenUpdate();
}

void TeleportButton::OnPointerExit(double now) {
    _hideAt.reset();
    // Leaving at 10.0 hides the figure at the first Update from 13.0 on. An inactive button needs
    // no deadline, as Update hides its figure right away.
    if (_button.Active) {
        _hideAt = now + AvatarHideDelay;
    }
}

void TeleportButton::Update(double now) {
    if (!_button.Active) {
        HideAvatar();
        return;
    }
    if (_hideAt && now >= *_hideAt) {
        HideAvatar();
    }
}

void TeleportButton::HideAvatar() {
    _hideAt.reset();
    // Update calls this repeatedly while the button is inactive, so a redraw is requested only on
    // a real change.
    if (_avatar.Visible) {
        _avatar.Visible = false;
        interaction::RequestResponsiveScreenUpdate();
    }
}

void TeleportButton::OnClick() {
    const auto standing = Target();
    if (!standing || _camera == nullptr) {
        return;
    }
    // The earlier teleport's mesh load is told to stop first. Each teleport gets its own token,
    // since the old one stays cancelled.
    if (_lastCancellationToken) {
        _lastCancellationToken->Cancel = true;
    }
    _lastCancellationToken = std::make_shared<core::CancellationToken>();
    _camera->SetPosition(*standing);
    // The meshes around the new place load at once.
    if (model::render::MeshController* meshes = _meshes ? _meshes() : nullptr) {
        meshes->ManualUpdateLoadedMeshes(_lastCancellationToken, [] {});
    }
    OnTeleport.Invoke();
}

namespace {

// The radial menus: a ring of items round the button in the middle that opens them.
constexpr float kMenuButtonRadius = 0.2F;
constexpr float kRingInner = 0.22F;
constexpr float kRingOuter = 0.5F;
const RingSector kMenuButton{0.0F, 360.0F, 0.0F, kMenuButtonRadius};

// The ring's sectors clockwise from the top.
RingSector RingItem(std::size_t index) {
    // The index is not checked and must be 0 to 3: 0 is the top sector (-45 to 45 degrees), 1 the
    // right, 2 the bottom, 3 the left.
    return RingSector::Ring(4, kRingInner, kRingOuter)[index];
}

}  // namespace

// Members are initialised in declaration order: Teleport copies services.Meshes before services is
// moved into _services. Declared after _services, it would get a moved-from getter. _attributeUi
// keeps a reference to _services, so it must not outlive it.
VrContextMenu::VrContextMenu(VrPanel& panel, VrPanel& viewList, VrPanel& attributes,
                             interaction::IMainCameraInterface* camera, VrMenuServices services)
    : OpenMenuButton(&panel.AddRadialButton("OpenMenuButton", "Menu", kMenuButton)),
      Teleport(panel.AddRadialButton("TeleportButton", "Teleport", RingItem(0)), camera, services.Meshes),
      _services(std::move(services)),
      _panel(panel),
      _viewList(viewList),
      _attributePanel(attributes),
      _attributeUi(attributes, _services),
      _camera(camera) {
    // The main menu: teleport at the top, then clockwise the views, the attributes and closing.
    VrButton& views = panel.AddRadialButton("ViewsButton", "Views", RingItem(1));
    VrButton& info = panel.AddRadialButton("AttributesButton", "Info", RingItem(2));
    VrButton& close = panel.AddRadialButton("CloseButton", "Close", RingItem(3));
    RadialMenuMain = {panel.FindButton("TeleportButton"), &views, &info, &close};
    info.OnClick = [this] { ToggleAttributes(); };
    // The views menu: saving at the top, the next view to the right, back below, the previous to the left.
    VrButton& save = panel.AddRadialButton("SaveView", "Save", RingItem(0));
    VrButton& next = panel.AddRadialButton("NextView", "\u25B6", RingItem(1));
    VrButton& back = panel.AddRadialButton("BackButton", "Back", RingItem(2));
    VrButton& previous = panel.AddRadialButton("PreviousView", "\u25C0", RingItem(3));
    RadialMenuViews = {&previous, &next, &save, &back};
    OpenMenuButton->OnClick = [this] {
        // With the middle button off, no active button covers the centre and the label can stand
        // in the ring's hole.
        OpenMenuButton->Active = false;
        ShowGroup(RadialMenuMain, true);
    };
    views.OnClick = [this] { SetViewMenuVisibility(true); };
    close.OnClick = [this] { Clear(); };
    previous.OnClick = [this] { LoadView(-1); };
    next.OnClick = [this] { LoadView(1); };
    save.OnClick = [this] { SaveView(); };
    back.OnClick = [this] { SetViewMenuVisibility(false); };
    // Room for the label above the ring while the button in the middle covers the centre.
    _panel.Size = {1.1F, 1.3F};
    _viewList.Size = {1.0F, 1.2F};
    _attributePanel.Size = {1.6F, 1.2F};
    ResetState();
}

VrContextMenu::~VrContextMenu() {
    StopRunningAttributeUiLoader();
}

void VrContextMenu::SetCurrentObjectHit(const std::optional<interaction::ObjectInfo>& info) {
    _currentObject = info;
    RefreshAttributes();
}

// The choice outlives Clear and ResetState, so the next menu opens with it.
void VrContextMenu::ToggleAttributes() {
    _showAttributes = !_showAttributes;
    RefreshAttributes();
}

// Reads _panel.Active, which Show sets without calling this, so a newly shown menu needs a refresh
// after Show, for example through SetCurrentObjectHit.
void VrContextMenu::RefreshAttributes() {
    // The attribute panel belongs to the menu: it shows only with it.
    _attributePanel.Active = _showAttributes && _panel.Active;
    StopRunningAttributeUiLoader();
    if (_showAttributes && _currentObject) {
        _attributeUi.LoadAttributes(*_currentObject);
        _attributeUiLoader = true;
    }
    interaction::RequestResponsiveScreenUpdate();
}

void VrContextMenu::StopRunningAttributeUiLoader() {
    _attributeUi.Stop();
    _attributeUiLoader = false;
}

void VrContextMenu::ShowGroup(const std::vector<VrButton*>& group, bool shown) {
    for (VrButton* button : group) {
        button->Active = shown;
    }
}

void VrContextMenu::ResetState() {
    OpenMenuButton->Active = true;
    ShowGroup(RadialMenuMain, false);
    ShowGroup(RadialMenuViews, false);
    _panel.Text = "Context menu";
    _viewList.Active = false;
}

// The panel turns active at once but keeps its old place until the countdown ends. The forward is
// fixed here, while the eye's position and rotation are read at placement. Another call restarts
// the countdown.
void VrContextMenu::Show(const Vector3& forward) {
    _panel.Active = true;
    _placeForward = forward;
    _placeInFrames = PlaceAfterFrames;
}

void VrContextMenu::Update(double now) {
    // Places on the third Update after Show. With an upright eye at the origin and a forward of
    // (0, 0, 1), the menu lands at (0, -0.3, 4.02); without an eye it stays where it was.
    if (_placeInFrames > 0 && --_placeInFrames == 0) {
        _placeInFrames = -1;
        if (const engine::Transform* eye = Eye(_camera); eye != nullptr && _placeForward) {
            SetPosition(eye->position() + *_placeForward * _toolsUiDistance + eye->up() * -0.3F,
                        eye->rotation());
        }
    }
    // A finished load without text yields an optional holding false, so the test is for a value,
    // not for true.
    if (_attributeUiLoader && _attributeUi.Step().has_value()) {
        _attributeUiLoader = false;
    }
    Teleport.Update(now);
}

void VrContextMenu::SetPosition(const Vector3& position, const Quaternion& rotation) {
    // The menu goes first, since WorldPoint works from its position, rotation and scale. With
    // widths 1.1 and 1.0 the list's centre lies (1.1 + 1.0) / 2 + 0.1 = 1.15 units to the right,
    // which leaves 0.1 between the edges; the attributes, 1.6 wide, stand at -1.45.
    _panel.Position = position;
    _panel.Rotation = rotation;
    // The list of views stands to the menu's right.
    _viewList.Rotation = rotation;
    _viewList.Scale = _panel.Scale;
    _viewList.Position = _panel.WorldPoint({(_panel.Size.x + _viewList.Size.x) / 2.0F + 0.1F, 0.0F});
    // The attributes to its left.
    _attributePanel.Rotation = rotation;
    _attributePanel.Scale = _panel.Scale;
    _attributePanel.Position =
        _panel.WorldPoint({-(_panel.Size.x + _attributePanel.Size.x) / 2.0F - 0.1F, 0.0F});
    Teleport.OnPositionChanged();
}

// Hides without resetting: button groups and label stay until ResetState. Ending the countdown
// keeps a pending placement from moving the hidden panels.
void VrContextMenu::Clear() {
    StopRunningAttributeUiLoader();
    _panel.Active = false;
    _viewList.Active = false;
    _attributePanel.Active = false;
    _placeInFrames = -1;
    Teleport.HideAvatar();
}

void VrContextMenu::SetViewMenuVisibility(bool visibility) {
    OpenMenuButton->Active = false;
    ShowGroup(RadialMenuMain, !visibility);
    ShowGroup(RadialMenuViews, visibility);
    _viewList.Active = visibility && _panel.Active;
    _panel.Text = visibility ? "Views" : "Context menu";
    if (visibility) {
        UpdateViewList();
    }
}

std::optional<std::size_t> VrContextMenu::NextViewIndex(std::size_t count,
                                                        std::optional<std::ptrdiff_t> current, int offset) {
    if (count == 0) {
        return std::nullopt;
    }
    if (!current) {
        return 0;
    }
    const auto n = static_cast<std::ptrdiff_t>(count);
    // The count is signed here because an unsigned modulo would break on negative steps. The
    // remainder keeps the dividend's sign: with 3 views, index 0 and offset -1 give -1, lifted to
    // 2, while index 2 and offset 1 give 0.
    std::ptrdiff_t next = (*current + offset) % n;
    if (next < 0) {
        next += n;
    }
    return static_cast<std::size_t>(next);
}

void VrContextMenu::LoadView(int offset) {
    shell::settings::SettingsController* settings = _services.Settings ? _services.Settings() : nullptr;
    if (settings == nullptr) {
        return;
    }
    const auto views = Views(*settings);
    std::optional<std::ptrdiff_t> current;
    if (_currentView) {
        const auto found = std::find(views.begin(), views.end(), _currentView);
        current = found == views.end() ? -1 : found - views.begin();
    }
    const auto next = NextViewIndex(views.size(), current, offset);
    _currentView = next ? views[*next] : nullptr;
    if (_currentView) {
        settings->ChangeView(_currentView);
    }
    if (const engine::Transform* eye = Eye(_camera)) {
        Show(eye->forward());
    }
    UpdateViewList();
}

void VrContextMenu::SaveView() {
    shell::settings::SettingsController* settings = _services.Settings ? _services.Settings() : nullptr;
    if (settings == nullptr) {
        return;
    }
    shell::settings::ViewModelAreaSettings areas;
    areas.SetAllAreas();
    // The callback captures this, so the menu must still exist when it runs. A null view leaves
    // the current view and the label as they were.
    settings->CreateView(areas, "VR " + settings->GetDefaultViewName(),
                         [this](interaction::views::ViewPtr view) {
                             if (!view) {
                                 return;
                             }
                             _currentView = std::move(view);
                             _panel.Text = "View saved";
                             UpdateViewList();
                         });
}

// Without a current view, the next LoadView starts at the first one whichever way it steps.
void VrContextMenu::OnTeleport() {
    _currentView = nullptr;
    UpdateViewList();
}

std::string VrContextMenu::ViewListText(const std::vector<std::string>& names,
                                        const std::optional<std::string>& current) {
    // Names A and B with B current give the heading, a tab and A, then an arrow, a tab and B; the
    // tab keeps the names aligned.
    std::string text = "Views:";
    for (const std::string& name : names) {
        text += '\n';
        text += (current && *current == name) ? "\u2192\t" : "\t";
        text += name;
    }
    return text;
}

void VrContextMenu::UpdateViewList() {
    std::vector<std::string> names;
    if (shell::settings::SettingsController* settings = _services.Settings ? _services.Settings() : nullptr) {
        for (const auto& view : Views(*settings)) {
            names.push_back(view->Name);
        }
    }
    _viewList.Text =
        ViewListText(names, _currentView ? std::optional<std::string>(_currentView->Name) : std::nullopt);
}

// The handler owns the reference, so the ExitButton itself need not be kept.
ExitButton::ExitButton(VrButton& button, engine::Ref<VrController> vr) {
    button.OnClick = [vr = std::move(vr)] {
        if (VrController* controller = vr.Get()) {
            controller->Disable();
        }
    };
}

}  // namespace qzr::tools::vr
