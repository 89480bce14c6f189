/*
 * Keeps the list of projection spheres, decides which are switched on, and moves the camera into
 * and out of the one that is entered. Entering goes through SetActiveSphere, which leaves the
 * current sphere at once and starts the Move routine; only when that flight ends does the target
 * become the active sphere, get activated and receive the hotkeys. Between the two there is no
 * active sphere, and a set `_move` handle marks the flight. The recent list drives stepping
 * between spheres, and two maps tie spheres to model elements so that an element's enabled state
 * can hide its spheres. Spheres are held as raw pointers, so one that is going away has to leave
 * the lists through Forget before it is destroyed.
 */
#include "tools/projection/ProjectionSphereController.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/FreeFlightCameraController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/input/GestureController.h"
#include "interaction/picking/RayHitInfo.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/views/ViewMeshes.h"
#include "model/elements/ElementProperties.h"
#include "model/elements/ElementPropertyChangedEventArgs.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::tools {

using math::types::Vector3;

namespace {

// The look of a sphere that is not entered: its vertex colour times "_Color", blended over the model.
constexpr const char* kVariableTransparencyShader = "Unlit/VariableTransparency";
// The entered sphere: the picture projected through "_ProjectionMatrix" onto the inside of the sphere,
// tinted by "_MaterialColor", without the chroma key's pixels and where the picture does not reach.
constexpr const char* kTextureProjectionShader = "Custom/TextureProjection";

// Passes the world position on unprojected, so that the fragment stage can turn each point of the
// sphere into a viewing direction through "_ProjectionMatrix".
constexpr const char* kProjectionVertex = R"(
layout(location = 0) in vec3 inPosition;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec3 worldPosition;
void main() {
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    worldPosition = world.xyz;
    gl_Position = _MatrixVP * world;
}
)";

// The flags are tested in the order cube, spherical, plane, and with none set the pixel is
// dropped. For the spherical picture the direction (0,0,1) gives uv (0.5, 0.5), the middle of the
// picture, and (1,0,0) gives u = 0.25 + 0.5 = 0.75. The plane's field of view goes straight into
// tan, so it must be in radians. The chroma key is compared before the tint, so "_MaterialColor"
// cannot shift a key pixel out of the 0.004 tolerance.
constexpr const char* kProjectionFragment = R"(
in vec3 worldPosition;
uniform int UseSphericalProjectionTexture;
uniform sampler2D _SphericalProjectionTexture;
uniform int UsePlaneProjectionTexture;
uniform sampler2D _PlaneProjectionTexture;
uniform float _PlaneProjectionVerticalFieldOfView;
uniform float _PlaneProjectionAspectRatio;
uniform int UseCubeProjectionTexture;
uniform samplerCube _CubeProjectionTexture;
uniform int UseChromaKey;
uniform vec4 _ChromaKey;
uniform int UseMaterialColor;
uniform vec4 _MaterialColor;
uniform mat4 _ProjectionMatrix;
out vec4 fragColor;
const float PI = 3.14159265358979;
void main() {
    vec3 projected = (_ProjectionMatrix * vec4(worldPosition, 1.0)).xyz;
    vec4 color;
    if (UseCubeProjectionTexture == 1) {
        color = texture(_CubeProjectionTexture, projected);
    } else if (UseSphericalProjectionTexture == 1) {
        vec3 d = normalize(projected);
        vec2 uv = vec2(atan(d.x, d.z) / (2.0 * PI) + 0.5, asin(clamp(d.y, -1.0, 1.0)) / PI + 0.5);
        color = texture(_SphericalProjectionTexture, uv);
    } else if (UsePlaneProjectionTexture == 1) {
        // The picture plane in front of its camera; nothing behind it or beside the picture.
        if (projected.z <= 0.0) {
            discard;
        }
        float halfHeight = tan(_PlaneProjectionVerticalFieldOfView * 0.5);
        vec2 uv = vec2(projected.x / (projected.z * halfHeight * _PlaneProjectionAspectRatio),
                       projected.y / (projected.z * halfHeight)) * 0.5 + 0.5;
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
            discard;
        }
        color = texture(_PlaneProjectionTexture, uv);
    } else {
        discard;
    }
    if (UseChromaKey == 1 && distance(color.rgb, _ChromaKey.rgb) < 0.004) {
        discard;
    }
    if (UseMaterialColor == 1) {
        color *= _MaterialColor;
    }
    fragColor = color;
}
)";

// Each way to a material runs through here first, since a material is created by shader name. The
// once flag makes repeated calls from the constructor and both material getters cheap and keeps
// the shaders from being registered twice.
void RegisterShaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RenderState blended;
        // An entered sphere is seen from its centre, so its inward faces must be drawn as well.
        blended.cull = engine::CullMode::Off;
        blended.blend = true;
        // Without depth writes a half-transparent sphere does not hide blended surfaces that are
        // drawn after it and lie behind it.
        blended.depthWrite = false;
        auto marker = engine::ShaderLibrary::Register(
            kVariableTransparencyShader, engine::VertexColorVertexProgram, engine::VertexColorFragmentProgram,
            blended, engine::Shader::kTransparentQueue);
        marker->SetTag("RenderType", "Transparent");
        marker->defaults().SetColor("_Color", math::types::Color::white);
        auto projection =
            engine::ShaderLibrary::Register(kTextureProjectionShader, kProjectionVertex, kProjectionFragment,
                                            blended, engine::Shader::kTransparentQueue);
        projection->SetTag("RenderType", "Transparent");
        auto& defaults = projection->defaults();
        // With every flag at 0 the projection shader discards all its pixels, so a material shows
        // nothing until one of the three picture kinds is switched on.
        for (const char* flag : {"UseSphericalProjectionTexture", "UsePlaneProjectionTexture",
                                 "UseCubeProjectionTexture", "UseChromaKey", "UseMaterialColor"}) {
            defaults.SetInt(flag, 0);
        }
        defaults.SetColor("_MaterialColor", math::types::Color::white);
        defaults.SetMatrix("_ProjectionMatrix", math::types::Matrix4x4::identity);
    });
}

const std::vector<interaction::TabViewType> HotkeyTabs{interaction::TabViewType::Root,
                                                       interaction::TabViewType::Sketch};

}  // namespace

// One material is made on first use and handed out by shared pointer, so a property set directly
// on it shows on everything drawn with it, the camera markers included.
std::shared_ptr<engine::Material> ProjectionSphereController::SphereMaterial() {
    RegisterShaders();
    static const auto material = std::make_shared<engine::Material>(kVariableTransparencyShader);
    return material;
}

std::shared_ptr<engine::Material> ProjectionSphereController::ProjectionMaterial() {
    RegisterShaders();
    static const auto material = std::make_shared<engine::Material>(kTextureProjectionShader);
    return material;
}

// Registers the controller under its own type and under the interface, so both lookups find the
// same object. OnDestroy and the destructor take both entries out again.
ProjectionSphereController::ProjectionSphereController(interaction::IMainCameraInterface* camera,
                                                       interaction::Selection* selection,
                                                       interaction::RaycastManager* raycasts,
                                                       Services services)
    : _camera(camera), _selection(selection), _raycastManager(raycasts), _services(std::move(services)) {
    RegisterShaders();
    if (_camera != nullptr) {
        // A first value for the field of view that is restored on leaving; SetActiveSphere takes a
        // newer one before each entry from outside.
        _lastFieldOfView = _camera->VerticalFov();
    }
    // AddSphereToRecentList appends first and trims afterwards, so the list briefly holds one
    // entry more than its limit.
    RecentSpheres.reserve(_recentListLimit + 1);
    core::InstanceLocator::RegisterInstance<ProjectionSphereController>(this, true);
    core::InstanceLocator::RegisterInstance<interaction::IProjectionSphereController>(this, true);
}

ProjectionSphereController::~ProjectionSphereController() {
    core::InstanceLocator::UnregisterInstance<interaction::IProjectionSphereController>(this);
    core::InstanceLocator::UnregisterInstance<ProjectionSphereController>(this);
}

// Connects the controller to its four sources: the panorama index, the selection, the GUI state
// and the element storage. Both the selection and the storage may be absent, and the controller
// then works without click positions or element states.
void ProjectionSphereController::Start() {
    // The package's panoramas, once their index is read (it may be there already).
    core::InitializationObserver::Observe<model::SerializationModel::PanoramaCollection>(
        [this](model::SerializationModel::PanoramaCollection* collection) {
            if (collection != nullptr) {
                Initialize(collection->Panoramas);
            }
        },
        lifetimeToken());
    if (interaction::Selection* selection = _selection.Get()) {
        _selectionSubscription = selection->SubscribeSelectionChanged(
            [this](const interaction::SelectionChangedEventArgs& e) { SelectionChanged(e); });
    }
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            OnGuiStateChanged(args);
        },
        lifetimeToken());
    // The storage goes with its model, which may be torn down before this controller: keep it weakly.
    model::elements::MasterElementStorage* master = _services.Elements ? _services.Elements() : nullptr;
    if (std::shared_ptr<model::elements::ElementStorage> storage =
            master != nullptr ? master->SharedThreeDElementStorage() : nullptr) {
        // The weak pointer lets OnDestroy tell whether there is still a storage to unsubscribe
        // from.
        _subscribedStorage = storage;
        _elementToken = storage->OnElementPropertyChanged.Subscribe(
            [this](model::elements::ElementProperties element,
                   model::elements::ElementPropertyChangedEventArgs args) {
                AdoptElementEnabledState(element, args);
            });
    }
    // Comes last because panoramas may already have been added above, with the switch at its
    // earlier value. EnableSpheres then decides every listed sphere again with the configured one.
    ProjectionSpheresActivated = core::GuiStateHandler::Is(core::ConfigKey::ProjectionSphere);
    EnableSpheres(ProjectionSpheresActivated);
}

// The flight is stopped first because its routine holds this controller and a raw pointer to its
// target sphere. Subscriptions go next, so that no event arrives while the lists are taken apart.
void ProjectionSphereController::OnDestroy() {
    StopMove();
    DeRegisterHotkeys();
    _selectionSubscription.Reset();
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
        _guiStateToken.reset();
    }
    if (const auto storage = _subscribedStorage.lock()) {
        storage->OnElementPropertyChanged.Unsubscribe(_elementToken);
    }
    _subscribedStorage.reset();
    // The spheres go with the scene; none may call back into a controller that is gone.
    for (ProjectionSphere* sphere : _spheres) {
        sphere->DetachController();
    }
    _activeSphere = nullptr;
    // The copy keeps the pointers for the destroy loop while the members are already empty, so
    // anything that runs during destruction finds no listed spheres.
    const auto spheres = _spheres;
    _spheres.clear();
    RecentSpheres.clear();
    _elementSpheresMap.clear();
    _sphereElementsMap.clear();
    for (ProjectionSphere* sphere : spheres) {
        engine::Destroy(&sphere->sceneObject());
    }
    core::InstanceLocator::UnregisterInstance<interaction::IProjectionSphereController>(this);
    core::InstanceLocator::UnregisterInstance<ProjectionSphereController>(this);
}

// Looked up anew on each call and null when there is no element service or no master storage;
// callers must test it.
model::elements::ElementStorage* ProjectionSphereController::ThreeDElementStorage() const {
    model::elements::MasterElementStorage* master = _services.Elements ? _services.Elements() : nullptr;
    return master != nullptr ? &master->GetThreeDElementStorage() : nullptr;
}

void ProjectionSphereController::Initialize(
    const std::vector<model::SerializationModel::Panorama>& panoramas) {
    for (const auto& panorama : panoramas) {
        // Panoramas of any other view type get no sphere.
        if (panorama.ViewType == model::SerializationModel::ViewType::Three60Degree) {
            AddSphere(panorama);
        }
    }
}

// Builds the parts both kinds of sphere share: mesh, renderer, collider and scale. The object
// hangs under the management object if there is one, otherwise under the controller's own object.
engine::SceneObject* ProjectionSphereController::CreateSphereObject(const char* name) const {
    engine::SceneObject* parent = _services.ManagementObject ? _services.ManagementObject() : nullptr;
    engine::SceneObject* object =
        engine::SceneObject::Create(name, parent != nullptr ? parent : &sceneObject());
    // One mesh serves all spheres; they differ only in transform and material.
    static const auto mesh = interaction::views::SphereMesh(32, 16, math::types::Color32{255, 255, 255, 255});
    object->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    object->AddComponent<engine::MeshRenderer>();
    // The radius is in local units, so the scale below also sizes the collider: 1.0 times
    // SphereRadius, as long as the parents are not scaled.
    object->AddComponent<engine::SphereCollider>()->radius = 1.0F;
    object->transform().setLocalScale(Vector3::one * SphereRadius);
    return object;
}

// Adds a panorama's sphere and links it to a model element when the panorama names one that the
// storage knows. Such a sphere follows the element's enabled state; any other follows the global
// switch alone. Unlike a picture sphere it does not enter the recent list here.
PanoramaProjectionSphere* ProjectionSphereController::AddProjectionSphere(
    const model::SerializationModel::Panorama& panorama) {
    engine::SceneObject* object = CreateSphereObject("PanoramaProjectionSphere");
    auto* sphere = object->AddComponent<PanoramaProjectionSphere>();
    _spheres.push_back(sphere);
    sphere->Initialise(*this, panorama);
    model::elements::ElementIdentifier element;
    auto* storage = ThreeDElementStorage();
    if (panorama.ObjectUid && storage != nullptr &&
        storage->TryGetElementStorageIdentifier(*panorama.ObjectUid, element)) {
        // Both maps must change together: an element can have several spheres, a sphere at most
        // one element. Forget uses the second map to find its entry in the first.
        _elementSpheresMap[element].push_back(sphere);
        _sphereElementsMap.try_emplace(sphere, element);
        DecideElementSphereEnabled(element, *sphere);
    } else {
        DecideSphereEnabled(*sphere, std::nullopt);
    }
    return sphere;
}

// The new sphere goes on the recent list at once, so it can be reached by stepping without having
// been entered before. Its enabled state needs no decision here, because a picture sphere reports
// itself as always enabled.
ProjectionSphere* ProjectionSphereController::AddPictureProjectionSphere(
    const CameraDefinition& definition, ITwoDToThreeDProjectionSphereController* mappingController,
    const ProjectionMappingConfigurationEntry* config) {
    engine::SceneObject* object = CreateSphereObject("PictureProjectionSphere");
    engine::SceneObject* marker = AddCameraMarker(*object);
    auto* sphere = object->AddComponent<PictureProjectionSphere>();
    sphere->CameraVisualizer = marker;
    _spheres.push_back(sphere);
    sphere->Initialise(*this, definition, mappingController, config);
    AddSphereToRecentList(sphere);
    return sphere;
}

engine::SceneObject* ProjectionSphereController::AddCameraMarker(engine::SceneObject& sphere) {
    // A small sphere looking along the camera, shown while the sphere is not entered.
    engine::SceneObject* marker = engine::SceneObject::Create("CameraVisualizer", &sphere);
    static const auto mesh = interaction::views::SphereMesh(12, 8, math::types::Color32{255, 64, 0, 255});
    marker->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    marker->AddComponent<engine::MeshRenderer>()->setSharedMaterial(SphereMaterial());
    // The marker is a child of the sphere, so these factors apply on top of SphereRadius. Being
    // twice as long in z as in x and y, it shows which way the camera looks.
    marker->transform().setLocalScale({0.3F, 0.3F, 0.6F});
    return marker;
}

// Expects a sphere that is not listed yet: the recent list drops an earlier entry of the same
// sphere, `_spheres` takes whatever it is given.
void ProjectionSphereController::Register(ProjectionSphere& sphere) {
    _spheres.push_back(&sphere);
    AddSphereToRecentList(&sphere);
}

// Drops every reference to the sphere without calling into it, so neither Deactivate runs nor is
// the camera moved. If it was the entered one, the hotkeys go and listeners are told that no
// sphere is active. For a sphere that is in no list nothing happens.
void ProjectionSphereController::Forget(ProjectionSphere& sphere) {
    if (_activeSphere == &sphere) {
        _activeSphere = nullptr;
        StopMove();
        DeRegisterHotkeys();
        OnActiveSphereChanged.Invoke(nullptr);
        RefreshUiState();
    }
    std::erase(_spheres, &sphere);
    std::erase(RecentSpheres, &sphere);
    if (const auto it = _sphereElementsMap.find(&sphere); it != _sphereElementsMap.end()) {
        if (const auto list = _elementSpheresMap.find(it->second); list != _elementSpheresMap.end()) {
            std::erase(list->second, &sphere);
            // An element without spheres leaves the map, so AdoptElementEnabledState ignores its
            // later changes at the first lookup.
            if (list->second.empty()) {
                _elementSpheresMap.erase(list);
            }
        }
        _sphereElementsMap.erase(it);
    }
}

// The pointer is only compared until it is found in the list, so null, a foreign pointer or a
// second call for the same sphere has no effect.
void ProjectionSphereController::RemoveProjectionSphere(ProjectionSphere* sphere) {
    if (sphere == nullptr || std::find(_spheres.begin(), _spheres.end(), sphere) == _spheres.end()) {
        return;
    }
    // The entered sphere is left the normal way first, while it still exists, so that it is
    // deactivated and the camera gets its field of view back. Forget alone would do neither.
    if (_activeSphere == sphere) {
        SetActiveSphere(static_cast<ProjectionSphere*>(nullptr), false, false);
    }
    RemoveSphereFromRecentList(sphere);
    // Out of every list now, so that no later change reaches a sphere about to be destroyed.
    Forget(*sphere);
    engine::Destroy(&sphere->sceneObject());
}

void ProjectionSphereController::RemoveSphereFromRecentList(ProjectionSphere* sphere) {
    std::erase(RecentSpheres, sphere);
    if (_activeSphere != nullptr) {
        const auto it = std::find(RecentSpheres.begin(), RecentSpheres.end(), _activeSphere);
        // Erasing shifts the positions, so the index is looked up again: with [A, B, C] and C
        // entered it is 2, and after A is removed the list is [B, C] and the index 1.
        _recentSphereIndex =
            it == RecentSpheres.end() ? -1 : static_cast<std::int32_t>(it - RecentSpheres.begin());
    } else {
        _recentSphereIndex = 0;
    }
}

// The newest sphere stands at the back and the oldest is dropped from the front. A sphere already
// listed moves instead of appearing twice: adding A to [A, B, C] gives [B, C, A].
void ProjectionSphereController::AddSphereToRecentList(ProjectionSphere* sphere) {
    std::erase(RecentSpheres, sphere);
    RecentSpheres.push_back(sphere);
    if (RecentSpheres.size() > _recentListLimit) {
        RecentSpheres.erase(RecentSpheres.begin());
    }
    const auto it = _activeSphere != nullptr
                        ? std::find(RecentSpheres.begin(), RecentSpheres.end(), _activeSphere)
                        : RecentSpheres.end();
    // With no active sphere in the list the index is -1, so that NextSphere begins at the first
    // entry.
    _recentSphereIndex =
        it == RecentSpheres.end() ? -1 : static_cast<std::int32_t>(it - RecentSpheres.begin());
}

void ProjectionSphereController::SetActiveSphere(interaction::IProjectionSphere* sphere, bool addToList,
                                                 bool lookAtClick) {
    if (sphere == nullptr) {
        SetActiveSphere(static_cast<ProjectionSphere*>(nullptr), addToList, lookAtClick);
        return;
    }
    // A sphere listed before the model was loaded again is gone: it is compared, never followed.
    const auto own = std::find_if(_spheres.begin(), _spheres.end(), [sphere](ProjectionSphere* candidate) {
        return static_cast<interaction::IProjectionSphere*>(candidate) == sphere;
    });
    if (own != _spheres.end()) {
        SetActiveSphere(*own, addToList, lookAtClick);
    }
}

// The one way in and out of a sphere. The old sphere is left immediately, the new one is only
// entered when Move finishes; null means leaving, or breaking off a flight.
void ProjectionSphereController::SetActiveSphere(ProjectionSphere* sphere, bool addToList, bool lookAtClick) {
    // The field of view is remembered only from outside, neither entered nor in flight. If it is
    // 45 before A is entered and 20 when B is chosen from within A, 45 is kept, and leaving B
    // restores 45.
    if (_activeSphere == nullptr && _camera != nullptr && !_move) {
        _lastFieldOfView = _camera->VerticalFov();
    }
    // Choosing the entered sphere again does nothing. Null with no sphere entered still goes on
    // while a flight is under way, because that flight has to be stopped.
    if (sphere == _activeSphere && (sphere != nullptr || !_move)) {
        return;
    }
    ProjectionSphere* old = _activeSphere;
    // Cleared before the calls below: DecideSphereEnabled keeps the active sphere switched on, so
    // the old one could not be hidden while it still counted as active.
    _activeSphere = nullptr;
    if (old != nullptr) {
        old->Deactivate();
        DecideSphereEnabled(*old, std::nullopt);
    }
    // Listeners hear null here on each change, and the new sphere only when its flight has ended.
    OnActiveSphereChanged.Invoke(nullptr);
    RefreshUiState();
    if (sphere != nullptr) {
        if (addToList) {
            AddSphereToRecentList(sphere);
        }
        // A new target replaces a flight in progress. The start is the camera's present position,
        // so the new flight continues from where the old one was stopped.
        StopMove();
        const Vector3 start = _camera != nullptr ? _camera->Position() : sphere->WorldPosition();
        _move = core::ExecutionController::StartStepRoutine(
            Move(start, sphere, MoveDuration, addToList, lookAtClick));
        return;
    }
    // Leaving during the flight stops it: the camera stays where it is and no sphere is entered.
    StopMove();
    DeRegisterHotkeys();
    if (_camera != nullptr) {
        _camera->SetVerticalFov(_lastFieldOfView);
        // The lift of 0.4 applies to every exit, including a flight that was broken off, and takes
        // the camera off the centre of a sphere it was in.
        _camera->SetPosition(_camera->Position() + Vector3{0.0F, 0.4F, 0.0F});
    }
}

// The handle is cleared as well as the routine stopped, since a set `_move` is what
// SetActiveSphere reads as a flight in progress.
void ProjectionSphereController::StopMove() {
    if (_move) {
        core::ExecutionController::StopRoutine(*_move);
        _move.reset();
    }
}

// Moves the camera in a straight line, one step a frame: with a duration of 2 and 0.5 elapsed it
// is a quarter of the way. The target is read once, so a sphere that moves during the flight is
// not followed. A duration of 0 skips the flight and enters at once. The arguments are taken by
// value because the routine outlives the call that starts it.
core::Routine ProjectionSphereController::Move(Vector3 startPosition, ProjectionSphere* sphere,
                                               float duration, bool addToList, bool lookLastClick) {
    const Vector3 target = sphere->WorldPosition();
    float elapsed = 0.0F;
    while (elapsed < duration) {
        if (_camera != nullptr) {
            _camera->SetPosition(startPosition +
                                 (target - startPosition) * std::min(elapsed / duration, 1.0F));
            // Turns the camera towards the last picked point on each step, so the view stays on it
            // while the position changes.
            if (lookLastClick) {
                _camera->CameraContainer().LookAt(_lastClickedPosition);
            }
        }
        elapsed += static_cast<float>(core::Time::DeltaTime());
        co_yield nullptr;
    }
    // Cleared before the sphere is activated: a StopMove reached from the calls below would
    // otherwise try to stop the routine that is running them.
    _move.reset();
    // Set before DecideSphereEnabled, which then switches the target on even if the global switch
    // or its element had hidden it. Listeners are told last, when the sphere is active and the
    // keys are in place.
    _activeSphere = sphere;
    DecideSphereEnabled(*sphere, std::nullopt);
    sphere->Activate(addToList);
    RegisterHotkeys();
    OnActiveSphereChanged.Invoke(sphere);
    RefreshUiState();
}

// Does nothing while keys are already registered, so moving from one sphere to the next keeps a
// single set.
void ProjectionSphereController::RegisterHotkeys() {
    interaction::HotkeyController* hotkeys = _services.Hotkeys ? _services.Hotkeys() : nullptr;
    if (hotkeys == nullptr || !_hotkeys.empty()) {
        return;
    }
    using engine::KeyCode;
    const std::pair<std::function<void()>, KeyCode> bindings[] = {
        {[this] { NextSphere(); }, KeyCode::UpArrow},
        {[this] { LastSphere(); }, KeyCode::DownArrow},
        {[this] { ChangeOpacityStep(true); }, KeyCode::RightArrow},
        {[this] { ChangeOpacityStep(false); }, KeyCode::LeftArrow},
        {[this] { ExitActiveSphere(); }, KeyCode::Escape},
        {[this] { Zoom(true); }, KeyCode::KeypadPlus},
        {[this] { Zoom(false); }, KeyCode::KeypadMinus},
    };
    // `action` is captured by copy because the table of bindings ends with this call, while the
    // hotkeys live on.
    for (const auto& [action, key] : bindings) {
        // Only while a sphere is entered: a key that arrives after leaving does nothing.
        _hotkeys.push_back(hotkeys->Register(
            [this, action] {
                if (_activeSphere != nullptr) {
                    action();
                }
            },
            key, HotkeyTabs, false));
    }
}

// The handles are dropped even if the hotkey controller has gone; otherwise RegisterHotkeys would
// take them for live ones and register nothing.
void ProjectionSphereController::DeRegisterHotkeys() {
    if (_hotkeys.empty()) {
        return;
    }
    if (interaction::HotkeyController* hotkeys = _services.Hotkeys ? _services.Hotkeys() : nullptr) {
        for (const auto& hotkey : _hotkeys) {
            hotkeys->DeRegister(hotkey);
        }
    }
    _hotkeys.clear();
}

// Steps towards the newer end without wrapping: in [A, B, C] index 1 leads to C, and at index 2
// the next position 3 equals the size and nothing happens. The sphere is entered without being
// added to the list, which would move it to the back and change the order being stepped through.
void ProjectionSphereController::NextSphere() {
    const std::int32_t i = _recentSphereIndex + 1;
    if (i >= static_cast<std::int32_t>(RecentSpheres.size())) {
        return;
    }
    _recentSphereIndex = i;
    SetActiveSphere(RecentSpheres[static_cast<std::size_t>(i)], false, false);
}

// Steps towards the older end and stops at the first entry; an index of -1, with no active sphere
// in the list, also does nothing.
void ProjectionSphereController::LastSphere() {
    if (_recentSphereIndex <= 0) {
        return;
    }
    --_recentSphereIndex;
    SetActiveSphere(RecentSpheres[static_cast<std::size_t>(_recentSphereIndex)], false, false);
}

void ProjectionSphereController::Zoom(bool zoomIn) {
    if (_activeSphere != nullptr) {
        _activeSphere->Zoom(zoomIn);
    }
}

// Depends on the active sphere alone, so the interface is hidden during a flight and appears on
// arrival.
void ProjectionSphereController::RefreshUiState() const {
    if (core::GuiStateHandler* gui = _services.GuiState) {
        gui->Set(core::ConfigKey::ProjectionSphereShowUi, _activeSphere != nullptr);
    }
}

// Takes a percentage and gives the spheres a fraction: 60 becomes an alpha of 0.6, and 150 is
// first limited to 100 and becomes 1.0. A value equal to the current one after limiting raises no
// event, which stops a listener that writes the value back from looping.
void ProjectionSphereController::ChangeOpacity(float value) {
    value = std::clamp(value, 0.0F, 100.0F);
    if (value == _opacity) {
        return;
    }
    _opacity = value;
    OnOpacityChanged.Invoke(_opacity);
    for (ProjectionSphere* sphere : _spheres) {
        sphere->SetAlpha(_opacity / 100.0F);
    }
}

void ProjectionSphereController::OnGuiStateChanged(const core::GuiStateChangedEventArgs& args) {
    if (args.Key == core::ConfigKey::ProjectionSphere) {
        EnableSpheres(args.GetNewValue<bool>());
    }
}

// The entered sphere and the always enabled kind are on in any case. Otherwise the global switch
// must be on and the element, if one is given, enabled too: switch on with element false gives
// off, switch on with no value gives on.
void ProjectionSphereController::DecideSphereEnabled(ProjectionSphere& sphere,
                                                     std::optional<bool> elementEnabled) const {
    const bool on = &sphere == _activeSphere ||
                    (ProjectionSpheresActivated && (!elementEnabled || *elementEnabled)) ||
                    sphere.IsAlwaysEnabled();
    sphere.sceneObject().SetActive(on);
}

// Without a storage the element's state cannot be read, and the sphere is treated as one that has
// no element.
void ProjectionSphereController::DecideElementSphereEnabled(const model::elements::ElementIdentifier& id,
                                                            ProjectionSphere& sphere) const {
    auto* storage = ThreeDElementStorage();
    if (storage == nullptr) {
        DecideSphereEnabled(sphere, std::nullopt);
        return;
    }
    DecideSphereEnabled(sphere, storage->GetElementProperties(id).GetEnabled());
}

// The flag is set first because leaving the active sphere below already decides that sphere's
// state from it. An entered picture sphere stays entered when the switch goes off, since it is
// always enabled.
void ProjectionSphereController::EnableSpheres(bool active) {
    ProjectionSpheresActivated = active;
    if (_activeSphere != nullptr && !active && !_activeSphere->IsAlwaysEnabled()) {
        SetActiveSphere(static_cast<ProjectionSphere*>(nullptr), false, false);
    }
    for (ProjectionSphere* sphere : _spheres) {
        if (const auto it = _sphereElementsMap.find(sphere); it != _sphereElementsMap.end()) {
            DecideElementSphereEnabled(it->second, *sphere);
        } else {
            DecideSphereEnabled(*sphere, std::nullopt);
        }
    }
}

void ProjectionSphereController::AdoptElementEnabledState(
    const model::elements::ElementProperties& element,
    const model::elements::ElementPropertyChangedEventArgs& args) {
    // While the spheres are switched off element changes can be skipped, because EnableSpheres
    // reads each element's state again when they are switched on.
    if (!ProjectionSpheresActivated || args.PropertyName != model::elements::ElementPropertyName::Enabled) {
        return;
    }
    const auto it = _elementSpheresMap.find(element.Id());
    if (it == _elementSpheresMap.end()) {
        return;
    }
    for (ProjectionSphere* sphere : it->second) {
        // The state is read back from the storage instead of from the event, so this path and
        // EnableSpheres decide from the same source.
        DecideElementSphereEnabled(element.Id(), *sphere);
    }
}

void ProjectionSphereController::SelectionChanged(const interaction::SelectionChangedEventArgs& e) {
    // A selection change without a hit, such as one not made by a pick, leaves the last clicked
    // point as it was for Move to look at.
    if (e.HitInfo) {
        _lastClickedPosition = e.HitInfo->Location;
    }
    _previousSelection.clear();
    _previousSelection.insert(e.SelectedObjects.begin(), e.SelectedObjects.end());
}

// Works only while a sphere is entered: it passes the current gesture on for zooming, then checks
// whether the camera is still at the sphere.
void ProjectionSphereController::Update() {
    if (_activeSphere == nullptr) {
        return;
    }
    if (_camera != nullptr) {
        // The camera is known here only by its interface, so the free-flight controller is looked
        // up only if that camera is also a scene component.
        if (auto* cameraComponent = dynamic_cast<engine::Component*>(_camera)) {
            if (auto* freeFlight = cameraComponent->GetComponent<interaction::FreeFlightCameraController>()) {
                freeFlight->HandleProjectionSphereUpdate(interaction::GestureController::GetGesture(),
                                                         [this](bool zoomIn) { Zoom(zoomIn); });
            }
        }
        const Vector3 sphere = _activeSphere->transform().localPosition();
        const Vector3 camera = _camera->Position();
        // Each axis is compared on its own: an offset of 0.05 on x keeps the sphere entered, 0.2
        // on x alone leaves it. Whatever moves the camera away thus ends the visit without having
        // to know about spheres.
        if (std::abs(sphere.x - camera.x) >= 0.1F || std::abs(sphere.y - camera.y) >= 0.1F ||
            std::abs(sphere.z - camera.z) >= 0.1F) {
            SetActiveSphere(static_cast<ProjectionSphere*>(nullptr), false, false);
        }
    }
}

// Runs the search to its end and returns the spheres best first; an empty result means that none
// is near and in view.
std::vector<interaction::ProjectionSphereInfo> ProjectionSphereController::LookForVisibleSpheres(
    const interaction::HitInfo& hitInfo) {
    std::vector<interaction::ProjectionSphereInfo> result;
    for (const ProjectionSphereInfo& info : CheckSpheres(hitInfo.Location, hitInfo.SurfaceNormal)) {
        result.push_back({info.Distance, info.Quality, info.Sphere});
    }
    return result;
}

// Sorts out by distance and angle first and casts rays only for what remains, one candidate at a
// time as the caller asks for more. The candidates are raw pointers followed after each resume, so
// no sphere may be destroyed while the generator is still being walked.
base::Generator<ProjectionSphereInfo> ProjectionSphereController::CheckSpheres(Vector3 clickedPosition,
                                                                               Vector3 normal) {
    std::vector<ProjectionSphereInfo> candidates;
    for (ProjectionSphere* sphere : _spheres) {
        const Vector3 center = sphere->WorldPosition();
        const float distance = Vector3::Distance(center, clickedPosition);
        if (distance > MaximumSphereDistance) {
            continue;
        }
        const float angle = Vector3::Angle((center - clickedPosition).normalized(), normal);
        const float quality = CalculateQuality(angle, distance);
        // From 90 degrees on the centre lies in or behind the plane of the clicked surface.
        if (angle < 90.0F) {
            candidates.push_back({distance, quality, sphere});
        }
    }
    // A lower quality value ranks first, and equal values keep the order in which the spheres were
    // added.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const ProjectionSphereInfo& a, const ProjectionSphereInfo& b) { return a.Quality < b.Quality; });
    std::size_t produced = 0;
    for (const ProjectionSphereInfo& candidate : candidates) {
        // The limit counts spheres found visible, so hidden candidates do not use it up.
        if (produced >= MaximumVisibleSpheres) {
            break;
        }
        const math::types::Ray ray = CreateSphereRay(clickedPosition, candidate.Sphere->WorldPosition());
        if (CheckSphereVisibility(ray, *candidate.Sphere)) {
            ++produced;
            co_yield candidate;
        }
    }
}

// A sphere is visible if the scene's hits reach it before a hit of priority 0, or if its own
// collider is hit no farther away than that one. Hits of other priorities, such as other spheres,
// do not block.
bool ProjectionSphereController::CheckSphereVisibility(const math::types::Ray& ray,
                                                       const ProjectionSphere& sphere) const {
    std::optional<float> blocking;
    if (_raycastManager != nullptr) {
        for (const interaction::RayHitInfo& hit : _raycastManager->Raycast(ray)) {
            if (GetSphereFromHit(hit) == &sphere) {
                return true;
            }
            if (hit.Priority == 0) {
                blocking = hit.Distance;
                break;
            }
        }
    }
    // Asked separately because the scene's raycast can miss the sphere, for instance while it is
    // switched off. The range needs no limit, since CheckSpheres has already dropped distant
    // spheres.
    const auto own = sphere.Raycast(ray, std::numeric_limits<float>::infinity());
    if (!own) {
        return false;
    }
    // With a blocking hit at 4.0 a sphere met at 3.5 is visible and one met at 4.5 is not; with no
    // blocking hit, meeting the sphere is enough.
    return !blocking || own->distance <= *blocking;
}

// Looks only at the object that was hit and returns null if that object is gone or carries no
// sphere.
ProjectionSphere* ProjectionSphereController::GetSphereFromHit(const interaction::RayHitInfo& hit) {
    engine::SceneObject* object = hit.ObjectInfo.SceneObject.Get();
    return object != nullptr ? object->GetComponent<ProjectionSphere>() : nullptr;
}

// Lower is better: distance weighed by how directly the sphere stands over the surface. At
// distance 9 an angle of 0 gives 9 / 180 = 0.05 and an angle of 80 gives 9 / 100 = 0.09, so the
// first ranks ahead. CheckSpheres calls this before it filters by angle, so 180 degrees can occur,
// and the first branch keeps that from dividing by zero.
float ProjectionSphereController::CalculateQuality(float angle, float distance) {
    const float a = std::abs(180.0F - angle);
    return a < 45.0F ? distance : distance / a;
}

// Starts 0.1 along the way to the sphere so that the clicked surface itself is not the first hit:
// from (0,0,0) to a centre at (0,4,0) the ray begins at (0,0.1,0). It needs two different points,
// as equal ones give no direction.
math::types::Ray ProjectionSphereController::CreateSphereRay(const Vector3& referencePoint,
                                                             const Vector3& sphereCenter) {
    const Vector3 direction = sphereCenter - referencePoint;
    return math::types::Ray(referencePoint + direction.normalized() * 0.1F, direction);
}

}  // namespace qzr::tools
