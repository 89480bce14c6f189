/*
 * Builds a small labelled cube that mirrors the main camera's rotation in a corner of its picture,
 * and turns clicks on its faces and balls into turns of that camera. CommonViewsHost owns the
 * controller, which creates the cube and looks up the camera from CreateCommonViewsCamera by its
 * name, so that function has to run first. Changes of the GUI state show, hide, relabel and shift
 * the cube, and the main camera's post-render event places its viewport. A click travels from
 * Raycast() to the part that was hit, whose behaviour passes it to the cube on its parent.
 */
#include "interaction/views/CommonViewsController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/selection/DelayedEventSystem.h"
#include "interaction/views/ViewMeshes.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {

namespace {

using math::types::Color32;
using math::types::Quaternion;
using math::types::Vector3;
using model::render::RenderController;

// One piece for each face, in the order of Faces(). The engine's y axis points up while the labels
// call up Z, so the face at +y reads "+Z" and the one at +z reads "+Y", or "N" on the compass.
constexpr const char* kAxisLabels = "+X|+Z|+Y|-X|-Z|-Y";
constexpr const char* kCompassLabels = "E|U|N|W|D|S";
// Depth of the cube's results in the event system: above every model hit.
constexpr float kRaycastDepth = 1.0e6F;

// Centre lies on a cube of edge 1 around the root, half a unit out, so twice the centre is the
// face's outward normal.
struct FaceSpec {
    const char* Name;
    Vector3 Centre;
    Color32 Colour;
};

// Right, top, back, left, bottom, front: the order of the concatenated labels.
const std::array<FaceSpec, 6>& Faces() {
    static const std::array<FaceSpec, 6> faces = {{
        {"RightPlane", {0.5F, 0.0F, 0.0F}, {205, 92, 92, 255}},
        {"TopPlane", {0.0F, 0.5F, 0.0F}, {100, 170, 100, 255}},
        {"BackPlane", {0.0F, 0.0F, 0.5F}, {90, 120, 200, 255}},
        {"LeftPlane", {-0.5F, 0.0F, 0.0F}, {150, 70, 70, 255}},
        {"BottomPlane", {0.0F, -0.5F, 0.0F}, {70, 120, 70, 255}},
        {"FrontPlane", {0.0F, 0.0F, -0.5F}, {60, 85, 150, 255}},
    }};
    return faces;
}

void RequestRedraw() {
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

// The colours are handed to the meshes, so one material serves faces and balls alike.
std::shared_ptr<engine::Material> UnlitMaterial() {
    static std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Unlit/Color");
    return material;
}

// Reaches the children that exist at the time of the call; objects added later need their layer
// set separately.
void SetLayerRecursively(engine::SceneObject& object, int layer) {
    object.setLayer(layer);
    for (engine::SceneObject* child : object.children()) {
        SetLayerRecursively(*child, layer);
    }
}

// Keeps empty pieces, so the count is one more than the number of bars: "E||N" gives three pieces,
// and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        pieces.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            return pieces;
        }
        start = bar + 1;
    }
}

}  // namespace

// Button 0 alone turns the camera. The cube is looked up on the direct parent, so a face has to
// stay an immediate child of the cube's root.
void CommonViewsCubePlaneBehaviour::OnPointerClick(const PointerEventData& eventData) {
    if (eventData.button != 0) {
        return;
    }
    if (engine::SceneObject* parent = sceneObject().parent()) {
        if (auto* cube = parent->GetComponent<CommonViewsCube>()) {
            cube->OnPlaneClicked(sceneObject());
        }
    }
}

void CommonViewsSphere::OnPointerClick(const PointerEventData& eventData) {
    if (eventData.button != 0) {
        return;
    }
    if (engine::SceneObject* parent = sceneObject().parent()) {
        if (auto* cube = parent->GetComponent<CommonViewsCube>()) {
            cube->OnSphereClicked(sceneObject());
        }
    }
}

// The eight corners come first, then the middles of the twelve edges. Face centres are absent
// because the planes cover those directions.
const std::array<Vector3, 20>& CommonViewsCube::MarkerPositions() {
    static const std::array<Vector3, 20> positions = {{
        {0.5F, 0.5F, 0.5F},  {-0.5F, 0.5F, 0.5F},  {0.5F, -0.5F, 0.5F},  {-0.5F, -0.5F, 0.5F},
        {0.5F, 0.5F, -0.5F}, {-0.5F, 0.5F, -0.5F}, {0.5F, -0.5F, -0.5F}, {-0.5F, -0.5F, -0.5F},
        {0.0F, 0.5F, 0.5F},  {0.5F, 0.0F, 0.5F},   {-0.5F, 0.0F, 0.5F},  {0.0F, -0.5F, 0.5F},
        {0.0F, 0.5F, -0.5F}, {0.5F, 0.0F, -0.5F},  {-0.5F, 0.0F, -0.5F}, {0.0F, -0.5F, -0.5F},
        {-0.5F, 0.5F, 0.0F}, {-0.5F, -0.5F, 0.0F}, {0.5F, -0.5F, 0.0F},  {0.5F, 0.5F, 0.0F},
    }};
    return positions;
}

CommonViewsCube* CommonViewsCube::Create(IMainCameraInterface* camera, engine::FontLibrary& fonts,
                                         engine::SceneObject* parent) {
    engine::SceneObject* root = engine::SceneObject::Create("CommonViewsCube", parent);
    root->transform().setPosition(Vector3::zero);
    auto* cube = root->AddComponent<CommonViewsCube>(camera);
    // Addresses of the cube's label fields in the order of Faces(), so that index i below fills
    // the field belonging to face i. RefreshLabels() and ConcatenatedLabels() rely on the same
    // order.
    const std::array<engine::TextGraphic**, 6> labels = {&cube->RightLabel,  &cube->TopLabel,
                                                         &cube->BackLabel,   &cube->LeftLabel,
                                                         &cube->BottomLabel, &cube->FrontLabel};
    for (std::size_t i = 0; i < Faces().size(); ++i) {
        const FaceSpec& face = Faces()[i];
        engine::SceneObject* plane = engine::SceneObject::Create(face.Name, root);
        plane->transform().setLocalPosition(face.Centre);
        // The plane's own +z points into the cube: looking at a face from outside shows its label the
        // right way round.
        const Vector3 outward = face.Centre * 2.0F;
        // World up is parallel to the normal of the top and bottom faces and would leave their
        // roll undefined. They take +z and -z instead, so the top label reads upright with north
        // up, as TurnCameraTo() shows it.
        const Vector3 up = std::fabs(outward.y) > 0.5F ? Vector3(0.0F, 0.0F, outward.y) : Vector3::up;
        plane->transform().setLocalRotation(Quaternion::LookRotation(-outward, up));
        plane->AddComponent<engine::MeshFilter>()->setSharedMesh(QuadMesh(0.92F, face.Colour));
        plane->AddComponent<engine::MeshRenderer>()->setSharedMaterial(UnlitMaterial());
        auto* collider = plane->AddComponent<engine::BoxCollider>();
        // A little smaller than the drawn quad of 0.92, which leaves the rim of the face to the
        // balls on the edges and corners.
        collider->size = {0.8F, 0.8F, 0.02F};
        plane->AddComponent<CommonViewsCubePlaneBehaviour>();

        engine::SceneObject* label = engine::SceneObject::Create(std::string(face.Name) + "Label", plane);
        // The plane's +z points inwards, so a negative z lifts the text just off the outside of
        // the face.
        label->transform().setLocalPosition({0.0F, 0.0F, -0.01F});
        auto* text = label->AddComponent<engine::TextGraphic>(fonts);
        text->setAlignment(engine::TextAlignment::Center);
        text->setColor(math::types::Color::white);
        *labels[i] = text;
    }
    // Needs the label pointers filled by the loop above; a null label would be skipped and stay
    // blank.
    cube->RefreshLabels(kCompassLabels);
    SetLayerRecursively(*root, Layer);
    return cube;
}

// Adds the balls after Create() has already set the layers, which is why each ball gets its layer
// here. Without it the cube's camera would not draw them and PartAt() would not hit them.
void CommonViewsCube::Start() {
    const auto sphere = SphereMesh(12, 8, {235, 235, 235, 255});
    for (const Vector3& position : MarkerPositions()) {
        engine::SceneObject* marker = engine::SceneObject::Create("CommonViewsSphere", &sceneObject());
        marker->transform().setLocalPosition(position);
        marker->transform().setLocalScale(Vector3::one * 0.07F);
        marker->AddComponent<engine::MeshFilter>()->setSharedMesh(sphere);
        marker->AddComponent<engine::MeshRenderer>()->setSharedMaterial(UnlitMaterial());
        // Easier to hit than it looks.
        marker->AddComponent<engine::SphereCollider>()->radius = 1.8F;
        marker->AddComponent<CommonViewsSphere>();
        marker->setLayer(Layer);
    }
    // Run once now and again whenever the resolution changes. It captures this, so OnDestroy() has
    // to end the subscription before the cube is gone.
    const auto rescale = [this] {
        _uiScalingFactor = core::DeviceSpecificSettingsController::GetUIScalingFactor();
    };
    rescale();
    _resolutionToken = RenderController::OnResolutionChanged().Subscribe(rescale);
}

void CommonViewsCube::OnDestroy() {
    if (_resolutionToken) {
        RenderController::OnResolutionChanged().Unsubscribe(*_resolutionToken);
        _resolutionToken.reset();
    }
}

// The cube's camera stands still, so the cube takes the inverse of the main camera's rotation to
// show the world's axes as that camera sees them. With the main camera looking along +x, the face
// at -x turns to the viewer: the one whose click gives that same view.
void CommonViewsCube::LateUpdate() {
    const IMainCameraInterface* camera = _mainCamera;
    transform().setLocalRotation(camera != nullptr ? Quaternion::Inverse(camera->Rotation())
                                                   : Quaternion::identity);
}

// From the part at p through the cube's centre: the corner (0.5, 0.5, 0.5) gives about (-0.58,
// -0.58, -0.58).
Vector3 CommonViewsCube::LookDirectionFor(const Vector3& p) {
    return Vector3::Normalize(Vector3::zero - p);
}

// Swings the camera around the point it looks at, keeping its distance. For a camera at (0, 0,
// -10) with its target at the origin, a click on the face at -x gives forward +x, and the camera
// ends at (-10, 0, 0) with the same target.
void CommonViewsCube::TurnCameraTo(const Vector3& p) {
    IMainCameraInterface* camera = _mainCamera;
    if (camera == nullptr) {
        return;
    }
    const float distance = Vector3::Distance(camera->Position(), camera->Target());
    // Taken along the view direction instead of from Target(), so the point in the middle of the
    // picture stays there even when the target lies off that line.
    const Vector3 pivot = camera->Position() + camera->Forward() * distance;
    const Vector3 forward = Vector3::Normalize(transform().localPosition() - p);
    // The two cross products together leave the part of world up that is perpendicular to forward,
    // which keeps the horizon level. Forward +z gives -x here and then +y as up.
    Vector3 right = Vector3::Cross(forward, Vector3::up);
    Vector3 up;
    if (right.sqrMagnitude() < 1e-8F) {
        // Straight down or up: north is up on the screen.
        up = Vector3::forward;
    } else {
        right = Vector3::Normalize(right);
        up = Vector3::Cross(right, forward);
    }
    // The rotation has to come first: the next line reads Forward() again and needs the new
    // direction to place the camera behind the pivot.
    camera->SetRotation(Quaternion::LookRotation(forward, up));
    camera->SetPosition(pivot - camera->Forward() * distance);
    camera->SetTarget(pivot);
    RequestRedraw();
}

// The local position is the face's place in the unturned cube, so the cube's present rotation does
// not affect the view chosen.
void CommonViewsCube::OnPlaneClicked(engine::SceneObject& plane) {
    TurnCameraTo(plane.transform().localPosition());
}

void CommonViewsCube::OnSphereClicked(engine::SceneObject& sphere) {
    TurnCameraTo(sphere.transform().localPosition());
}

// Takes exactly six pieces separated by bars, in the order of Faces(). With another count it logs
// a warning and leaves the old labels as they were.
void CommonViewsCube::RefreshLabels(const std::string& text) {
    const std::vector<std::string> pieces = Split(text);
    if (pieces.size() != 6) {
        core::Logger().LogWarning("tried to set CommonViewsCubeText with invalid string: " + text);
        return;
    }
    const std::array<engine::TextGraphic*, 6> labels = {RightLabel, TopLabel,    BackLabel,
                                                        LeftLabel,  BottomLabel, FrontLabel};
    // One size for all faces: the largest at which the widest label still fits its face.
    constexpr float kProbe = 0.5F;
    // The upper limit for short labels. A label 0.9 wide at the probe size lowers it to 0.75 * 0.5
    // / 0.9, about 0.42, while one 0.3 wide would allow 1.25 and changes nothing.
    float size = 0.55F;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == nullptr) {
            continue;
        }
        labels[i]->setText(pieces[i]);
        labels[i]->setFontSize(kProbe);
        const float width = labels[i]->preferredWidth();
        // An empty label has no width to divide by and puts no limit on the size.
        if (width > 0.0F) {
            size = std::min(size, 0.75F * kProbe / width);
        }
    }
    // A second pass, because the common size is known only after the widest label has been
    // measured.
    for (engine::TextGraphic* label : labels) {
        if (label != nullptr) {
            label->setFontSize(size);
            // The baseline below the centre, so the letters sit in the middle of the face.
            label->transform().setLocalPosition({0.0F, -0.35F * size, -0.01F});
        }
    }
    RequestRedraw();
}

// Places the cube in the top right corner as fractions of the picture, counted from the bottom
// left. With a side of 120 in 800 by 600 the rectangle is 0.15 by 0.2 at (0.85, 0.8); a right
// offset of 40 pixels moves x to 0.8. Without useScreenPadding both offsets are ignored and the
// cube sits right in the corner.
void CommonViewsCube::UpdateCameraViewPort(engine::Camera& camera, std::int32_t width, std::int32_t height,
                                           bool useScreenPadding) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float side = _cubeSize * _uiScalingFactor * RenderController::DpiFactor();
    // A picture less than twice the cube's size would be mostly cube (small screenshots, thumbnails):
    // there the cube is left out.
    if (2.0F * side > w || 2.0F * side > h) {
        // The empty rectangle also makes ViewCubeCamera() return null, so a cube left out of the
        // picture takes no clicks.
        camera.setRect({1.0F, 1.0F, 0.0F, 0.0F});
        return;
    }
    const float vw = side / w;
    const float vh = side / h;
    const float x = 1.0F - vw - (useScreenPadding ? _rightOffset / w : 0.0F);
    const float y = (useScreenPadding ? 1.0F - _paddingTop / h : 1.0F) - vh;
    camera.setRect({x, y, vw, vh});
}

CommonViewsController::CommonViewsController(IMainCameraInterface* mainCamera, LoadedModelServices model,
                                             engine::FontLibrary& fonts, engine::SceneObject* parent)
    : _mainCamera(mainCamera), _model(std::move(model)) {
    // When no camera bears this name, _camera keeps no match: the cube and its labels still exist,
    // but no viewport is set and no click is taken.
    for (engine::Camera* camera : engine::Camera::allCameras()) {
        if (camera->sceneObject().name() == "CommonViewsCamera") {
            _camera = camera;
            break;
        }
    }
    _cube = CommonViewsCube::Create(_mainCamera, fonts, parent);
    if (_camera != nullptr) {
        _camera->setEnabled(false);
    }
    // The subscription below reports later changes, so the state as it stands now is applied here.
    // Create() has set the compass labels already, hence only the axis mode needs a call.
    if (auto* gui = LoadedModelServices::Ask(_model.GuiState)) {
        rightMenuVisible = gui->GetValue<bool>(core::ConfigKey::RightMenuVisible);
        UpdateAnchor(gui->GetValue<float>(core::ConfigKey::RightMenuAnchorX), rightMenuVisible);
        if (gui->GetValue<bool>(core::ConfigKey::CommonViewsCubeMode)) {
            _cube->RefreshLabels(kAxisLabels);
        }
        gui->GetValue<bool>(core::ConfigKey::CommonViews) ? ShowCube() : HideCube();
    }
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler& gui, const core::GuiStateChangedEventArgs& args) {
            switch (args.Key) {
                case core::ConfigKey::RightMenuAnchorX:
                    // The event carries the new anchor alone, so the menu's visibility is asked
                    // from the state.
                    UpdateAnchor(args.GetNewValue<float>(),
                                 gui.GetValue<bool>(core::ConfigKey::RightMenuVisible));
                    break;
                case core::ConfigKey::CommonViews: {
                    const auto value = args.NewValue.ConvertTo<bool>();
                    // A value that does not convert to bool hides the cube, just as false does.
                    value&&* value ? ShowCube() : HideCube();
                    break;
                }
                // The root tab's value is remembered in rightMenuVisible, and the cube moves on
                // the root and sketch tabs. On other tabs the change leaves the cube where it is.
                case core::ConfigKey::RightMenuVisible: {
                    const auto tab = RenderController::CurrentTab();
                    if (tab == RenderController::RootTab) {
                        rightMenuVisible = args.GetNewValue<bool>();
                    }
                    if (tab == RenderController::RootTab || tab == RenderController::SketchTab) {
                        UpdateAnchor(_rightMenuAnchorX, args.GetNewValue<bool>());
                    }
                    break;
                }
                case core::ConfigKey::CommonViewsCubeMode:
                    _cube->RefreshLabels(args.GetNewValue<bool>() ? kAxisLabels : kCompassLabels);
                    break;
                default:
                    break;
            }
        });
    // Follows the size of the picture the main camera has just rendered, so the cube keeps its
    // pixel size when that changes. Renders of other cameras are ignored, as their sizes would
    // misplace it.
    _postRenderToken = RenderController::OnCameraPostRender().Subscribe([this](engine::Camera& camera) {
        const IMainCameraInterface* main = _mainCamera;
        if (_camera == nullptr || _cube == nullptr || main == nullptr || main->CameraComponent() != &camera) {
            return;
        }
        _cube->UpdateCameraViewPort(*_camera, camera.pixelWidth(), camera.pixelHeight(), UseScreenPadding);
    });
    // The event system must exist by now for the cube to take clicks, as this is not tried again
    // later. The flag tells the destructor whether there is a raycaster to remove.
    if (DelayedEventSystem* events = DelayedEventSystem::Current()) {
        events->AddRaycaster(this);
        _raycasterAdded = true;
    }
}

// Both subscriptions capture this and the event system holds a raw pointer to it, so each is
// withdrawn before the members go.
CommonViewsController::~CommonViewsController() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
    }
    if (_postRenderToken) {
        RenderController::OnCameraPostRender().Unsubscribe(*_postRenderToken);
    }
    if (_raycasterAdded) {
        if (DelayedEventSystem* events = DelayedEventSystem::Current()) {
            events->RemoveRaycaster(this);
        }
    }
}

// Null while the cube is hidden, has no camera or has an empty viewport. PartAt() relies on this
// to ignore clicks on a cube that is not drawn.
engine::Camera* CommonViewsController::ViewCubeCamera() const {
    const bool shown = _cube != nullptr && _cube->sceneObject().activeSelf() && _camera != nullptr &&
                       _camera->rect().width > 0.0F && _camera->rect().height > 0.0F;
    return shown ? _camera : nullptr;
}

bool CommonViewsController::CommonViewsEnabled() const {
    return core::GuiStateHandler::Is(core::ConfigKey::CommonViews);
}

// Writes the setting and leaves the cube alone; the GUI state's change event is what shows or
// hides it. Without a GUI state nothing happens.
void CommonViewsController::SetCommonViewsEnabled(bool value) {
    if (auto* gui = LoadedModelServices::Ask(_model.GuiState)) {
        gui->Set(core::ConfigKey::CommonViews, value);
    }
}

void CommonViewsController::ToggleCommonViews() {
    SetCommonViewsEnabled(!CommonViewsEnabled());
}

// The counterpart of SetConcatenatedLabels(): a missing label gives an empty piece, so the number
// of bars stays at five and the positions still match the faces.
std::string CommonViewsController::ConcatenatedLabels() const {
    std::string text;
    const std::array<engine::TextGraphic*, 6> labels = {_cube->RightLabel,  _cube->TopLabel,
                                                        _cube->BackLabel,   _cube->LeftLabel,
                                                        _cube->BottomLabel, _cube->FrontLabel};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        text += (i > 0 ? "|" : "") + (labels[i] != nullptr ? labels[i]->text() : std::string());
    }
    return text;
}

void CommonViewsController::SetConcatenatedLabels(const std::string& text) {
    _cube->RefreshLabels(text);
}

void CommonViewsController::ShowCube() {
    _cube->sceneObject().SetActive(true);
    RequestRedraw();
}

void CommonViewsController::HideCube() {
    _cube->sceneObject().SetActive(false);
    RequestRedraw();
}

// A visible menu with anchor -300 pushes the cube 300 pixels to the left; a hidden one gives no
// offset. The anchor is stored in both cases, because a later change of visibility reuses it.
void CommonViewsController::UpdateAnchor(float anchorX, bool enabled) {
    _rightMenuAnchorX = anchorX;
    _cube->SetRightOffset(enabled ? -anchorX : 0.0F);
    RequestRedraw();
}

// The cube stands at the world's origin, possibly in the midst of the model, so the ray is limited
// to the cube's layer. Points outside the cube's viewport are turned away before a ray is cast.
engine::SceneObject* CommonViewsController::PartAt(float x, float y) const {
    engine::Camera* camera = ViewCubeCamera();
    if (camera == nullptr || !camera->pixelRect().Contains(math::types::Vector2(x, y))) {
        return nullptr;
    }
    const auto hit =
        engine::Physics::Raycast(camera->ScreenPointToRay({x, y, 0.0F}),
                                 std::numeric_limits<float>::infinity(), 1 << CommonViewsCube::Layer);
    return hit ? &hit->collider->sceneObject() : nullptr;
}

// Appends nothing on a miss, which leaves the click to whatever else is under the pointer.
void CommonViewsController::Raycast(const PointerEventData& eventData,
                                    std::vector<RaycastResult>& resultAppendList) {
    engine::SceneObject* part = PartAt(eventData.position.x, eventData.position.y);
    if (part == nullptr) {
        return;
    }
    RaycastResult result;
    result.gameObject = part;
    result.module = this;
    result.depth = kRaycastDepth;
    result.screenPosition = eventData.position;
    resultAppendList.push_back(result);
}

CommonViewsHost::CommonViewsHost(IMainCameraInterface* mainCamera, LoadedModelServices model,
                                 engine::FontLibrary& fonts)
    : _mainCamera(mainCamera), _model(std::move(model)), _fonts(fonts) {}
CommonViewsHost::~CommonViewsHost() = default;

// The cube becomes a child of this host's object. The controller is registered under its interface
// and under its own class, so it can be found by either.
void CommonViewsHost::Start() {
    _controller = std::make_unique<CommonViewsController>(_mainCamera, _model, _fonts, &sceneObject());
    core::InstanceLocator::RegisterInstance<model::render::ICommonViewsController>(_controller.get(), true);
    core::InstanceLocator::RegisterInstance<CommonViewsController>(_controller.get(), true);
}

// Both registrations are withdrawn before the controller is destroyed, so no lookup can return a
// dangling pointer. A host that never started has nothing to undo.
void CommonViewsHost::OnDestroy() {
    if (_controller) {
        core::InstanceLocator::UnregisterInstance<CommonViewsController>(_controller.get());
        core::InstanceLocator::UnregisterInstance<model::render::ICommonViewsController>(_controller.get());
        _controller.reset();
    }
}

engine::Camera* CreateCommonViewsCamera(engine::Camera& sceneCamera) {
    // Takes the cube's layer away from the scene's camera, which would otherwise draw the cube at
    // the origin among the model.
    sceneCamera.setCullingMask(sceneCamera.cullingMask() & ~(1 << CommonViewsCube::Layer));
    engine::SceneObject* eye = engine::SceneObject::Create("CommonViewsCamera");
    eye->transform().setPosition({0.0F, 0.0F, -4.0F});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setOrthographic(true);
    // The corners of the cube are about 0.87 from its centre, so there is room for them and their
    // balls at any rotation.
    camera->setOrthographicSize(0.95F);
    camera->setNearClipPlane(0.1F);
    camera->setFarClipPlane(10.0F);
    // Clearing the depth alone keeps the model's picture behind the cube, yet lets the cube draw
    // over parts of the model that were nearer.
    camera->setClearFlags(engine::CameraClearFlags::Depth);
    camera->setCullingMask(1 << CommonViewsCube::Layer);
    camera->setEnabled(false);
    return camera;
}

}  // namespace qzr::interaction::views
