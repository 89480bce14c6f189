/*
 * Creates, places, shows and removes points of interest in the 3D view and on P&ID sheets. The
 * controller builds a scene object to suit the target, initializes its point and keeps the list of
 * points; a new point gets a position setter that waits for the mouse, while a loaded one is
 * positioned at once. A point's attributes mirror it both ways: edits reach it through change
 * handlers, and Refresh writes its values back silently. A point must know its controller before
 * it is initialized, because the element storage comes from there.
 */
#include "tools/poi/PointsOfInterest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/input/UiIds.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/views/ViewMeshes.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/text/NumberText.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MaterialStorage.h"
#include "model/render/RenderController.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "tools/poi/PointOfInterestPersistence.h"

namespace qzr::tools {

using math::Vector3D;
using math::types::Vector3;

namespace {

// The persistence code lists the same four names as built in. A name changed here alone would let
// a file's entry of that name through as a user attribute.
constexpr const char* kName = "Name";
constexpr const char* kPositionX = "Position X";
constexpr const char* kPositionY = "Position Y";
constexpr const char* kPositionZ = "Position Z";

void RequestResponsiveUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void PaintMarker(PointOfInterest& point) {
    auto* renderer = point.GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) {
        return;
    }
    // The model's own materials; the program's storage when there is one.
    static const model::MaterialStorage modelMaterials;
    const PointOfInterestController* controller = point.Controller();
    const engine::IMaterialStorage* storage = controller != nullptr && controller->PointServices().Materials
                                                  ? controller->PointServices().Materials()
                                                  : nullptr;
    // Reached without a controller, without a material service, or when that service yields
    // nothing.
    if (storage == nullptr) {
        storage = &modelMaterials;
    }
    const math::types::Color color = math::types::Color(point.Color());
    renderer->setSharedMaterial(storage->GetMaterialByColor(color));
    // The sphere's vertices are white: the renderer's colour is the point's.
    engine::MaterialPropertyBlock properties;
    properties.SetColor("_MaterialColor", color);
    properties.SetColor("_Color", color);
    renderer->SetPropertyBlock(properties);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Attributes

PointOfInterestAttributes::PointOfInterestAttributes(PointOfInterest& point) : _pointOfInterest(point) {
    // The point's attribute store must exist by now; CommonInitialize creates it just before this
    // object.
    attributes::ElementAttributeStore& store = *point.AttributeStore();
    _name = &store.CreateAttribute(kName);
    _name->ValueChanged().Subscribe([this](const std::optional<std::string>& value) {
        _pointOfInterest.SetName(value.value_or(std::string()));
    });
    // The handler is already attached, but the value equals the point's name, so SetName returns
    // at once if it is called.
    _name->SetValue(point.Name());
    // The name is saved in the record's own field and is therefore kept out of the saved
    // attributes.
    _name->SetSerializeDisabled(true);

    const Vector3D e = math::Extensions::ToLargeEngineeringCoordinates(point.Position());
    // The texts are set before the handlers below are attached. The other way round, a coordinate
    // rounded to two decimals could be written back and shift the point.
    _positionX = &CreatePosition(kPositionX, FormatCoordinate(e.X));
    _positionY = &CreatePosition(kPositionY, FormatCoordinate(e.Y));
    _positionZ = &CreatePosition(kPositionZ, FormatCoordinate(e.Z));
    // Engineering north is scene z, engineering up scene y.
    _positionX->ValueChanged().Subscribe([this](const std::optional<std::string>& value) {
        SetDirectionValue(value.value_or(std::string()), &WriteX);
    });
    _positionY->ValueChanged().Subscribe([this](const std::optional<std::string>& value) {
        SetDirectionValue(value.value_or(std::string()), &WriteZ);
    });
    _positionZ->ValueChanged().Subscribe([this](const std::optional<std::string>& value) {
        SetDirectionValue(value.value_or(std::string()), &WriteY);
    });
    Refresh();
}

attributes::IAttributeValueProvider& PointOfInterestAttributes::CreatePosition(const std::string& key,
                                                                               const std::string& text) {
    attributes::IAttributeValueProvider& provider = _pointOfInterest.AttributeStore()->CreateAttribute(key);
    provider.SetConsiderUserUnits(true);
    provider.SetValue(text);
    // The point relies on its position attributes, so the user cannot delete them, unlike those
    // that come from a file. They are not saved as attributes because the record has its own
    // position.
    provider.SetDeletable(false);
    provider.SetSerializeDisabled(true);
    return provider;
}

std::string PointOfInterestAttributes::FormatCoordinate(double value) {
    char text[64];
    // Two decimals are shown: 1234.567 gives "1234.57", and -0.004 gives "-0.00", which is
    // corrected below.
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result = text;
    // A value that rounds to zero is written without its sign.
    if (result == "-0.00") {
        result = "0.00";
    }
    return result;
}

void PointOfInterestAttributes::SetDirectionValue(const std::string& text, Vector3DOutAction setterAction) {
    // Text that is no number, or that reads as infinity or NaN, leaves the point where it is.
    const std::optional<double> value = math::TryParseDouble(text, math::NumberStyles::Any);
    if (!value || !std::isfinite(*value)) {
        return;
    }
    // The whole position is read in large coordinates, one axis is replaced and the result is
    // converted back, so the other two axes keep their full precision instead of the rounded text.
    // The axes here are the scene's: an edit of "Position Y" arrives with WriteZ.
    Vector3D v = math::Extensions::ToLargeCoordinates(_pointOfInterest.Position());
    setterAction(v, *value);
    _pointOfInterest.SetPosition(math::Extensions::ToSmallCoordinates(v));
}

void PointOfInterestAttributes::Refresh() {
    // The silent setters keep the change handlers out of this. Otherwise 12.3456 would be shown as
    // "12.35", come back through SetDirectionValue and move the point to 12.35.
    _name->SetValueSilently(_pointOfInterest.Name());
    const Vector3D e = math::Extensions::ToLargeEngineeringCoordinates(_pointOfInterest.Position());
    _positionX->SetValueSilently(FormatCoordinate(e.X));
    _positionY->SetValueSilently(FormatCoordinate(e.Y));
    _positionZ->SetValueSilently(FormatCoordinate(e.Z));
}

// ---------------------------------------------------------------------------------------------------------
// The point

PointOfInterest::~PointOfInterest() = default;

void PointOfInterest::SetName(const std::string& name) {
    // This also ends the round trip of an edit: the attribute's handler calls SetName, and a
    // repeated call with the same name stops here.
    if (name == _name) {
        return;
    }
    _name = name;
    // There are no attributes yet while their own constructor runs.
    if (_attributes) {
        _attributes->Refresh();
    }
}

void PointOfInterest::SetPosition(const Vector3& position) {
    // A move is dropped only if it is tiny on all three axes: 0.00005 on x alone is ignored,
    // 0.0002 on y alone is carried out. This spares a screen update for changes nobody can see.
    if (std::abs(position.x - _position.x) < 0.0001F && std::abs(position.y - _position.y) < 0.0001F &&
        std::abs(position.z - _position.z) < 0.0001F) {
        return;
    }
    _position = position;
    transform().setPosition(position);
    RequestResponsiveUpdate();
}

void PointOfInterest::SetEnabled(bool value) {
    if (value == _enabled) {
        return;
    }
    _enabled = value;
    sceneObject().SetActive(value);
}

void PointOfInterest::OnSelect() {
    if (_attributes) {
        // SetPosition leaves the attribute texts alone, so they are brought up to date when the
        // point is selected.
        _attributes->Refresh();
    }
}

math::types::Bounds PointOfInterest::Bounds() const {
    return math::types::Bounds(_position, Vector3::one);
}

void PointOfInterest::GetChild(std::int32_t) const {
    throw base::InvalidOperationError("Point of Interests cannot contain any children.");
}

void PointOfInterest::OnDestroy() {
    // This covers points whose scene object is destroyed by something other than RemovePoint.
    // After RemovePoint, the second Forget finds nothing left to do.
    if (PointOfInterestController* controller = Controller()) {
        controller->Forget(*this);
    }
}

PointOfInterestController* PointOfInterest::Controller() const {
    // A point can outlive its controller. The raw pointer is handed out only while the
    // controller's lifetime token is alive, so callers get null instead of a dangling pointer and
    // must check for it.
    return _controller != nullptr && !_controllerAlive.expired() ? _controller : nullptr;
}

void PointOfInterest::SetController(PointOfInterestController& controller) {
    _controller = &controller;
    // The token belongs to the pointer above; both have to be set together, or Controller would
    // judge one controller by the lifetime of another.
    _controllerAlive = controller.LifetimeToken();
}

bool PointOfInterest::Placing() const {
    const auto* setter = GetComponent<BasePositionSetter>();
    // A setter that has done its work may still be found on the object for a while, so its
    // destroyed flag counts as well as its presence.
    return setter != nullptr && !setter->isDestroyed();
}

void PointOfInterest::CommonInitialize(PointTarget target,
                                       attributes::ChangeableAttributeRepository& attributeRepository,
                                       const std::string& displayName) {
    const PointOfInterestController* controller = Controller();
    model::elements::MasterElementStorage* master =
        controller != nullptr && controller->PointServices().Elements ? controller->PointServices().Elements()
                                                                      : nullptr;
    auto* storage = master == nullptr ? nullptr
                                      : dynamic_cast<model::elements::PointOfInterestElementStorage*>(
                                            master->GetPointOfInterestElementStorage());
    // Covers a missing controller, a missing service, a missing master storage and a storage of
    // another type. Nothing has been registered at this stage, so there is nothing to undo.
    if (storage == nullptr) {
        throw base::InvalidOperationError(
            "Points of interest need the element storage of points of interest");
    }
    // The order matters: the storage gives the id, the attribute store is built on that id, and
    // the attributes need the store.
    _id = storage->Register(this);
    _attributeStore = std::make_unique<attributes::ElementAttributeStore>(attributeRepository, _id);
    _attributeStore->RegisterToRepository();
    _attributes = std::make_unique<PointOfInterestAttributes>(*this);
    SetName(displayName);
    // The point's own attribute names become known to the attribute lists once it has them.
    _attributeStore->RegisterToRepository();
    _target = std::move(target);
    CustomizeVisualizer();
}

void PointOfInterest::Initialize(PointTarget target,
                                 attributes::ChangeableAttributeRepository& attributeRepository,
                                 const std::string& displayName) {
    // A new point gets a fresh identity, while the other overload keeps the one from the file so
    // that saving again yields the same ids.
    _version = core::Guid::NewGuid();
    _identifier = core::Guid::NewGuid();
    CommonInitialize(std::move(target), attributeRepository, displayName);
    // A 3D point has its collider switched off while it is being placed; the position setter
    // switches it on once the place is fixed.
    EnableCollider(false);
    InitializePositionSetter();
}

void PointOfInterest::Initialize(PointTarget target,
                                 attributes::ChangeableAttributeRepository& attributeRepository,
                                 const std::string& displayName, const core::Guid& identifier,
                                 const core::Guid& version, const Vector3& position) {
    _version = version;
    _identifier = identifier;
    CommonInitialize(std::move(target), attributeRepository, displayName);
    SetPosition(position);
    // Also at the origin, where SetPosition finds nothing to change.
    transform().setPosition(position);
    // The position attributes were created before the position was set, so their texts still show
    // the starting place.
    if (_attributes) {
        _attributes->Refresh();
    }
    EnableCollider(true);
}

PersistedPointOfInterest PointOfInterest::ToPersistedPointOfInterest() const {
    PersistedPointOfInterest record;
    if (_attributeStore) {
        for (const auto& [key, provider] : _attributeStore->Attributes()) {
            // This leaves out the name and the position attributes, which the record carries in
            // fields of its own.
            if (!provider->SerializeDisabled()) {
                record.Attributes.emplace_back(key, provider->Value().value_or(std::string()));
            }
        }
    }
    if (_target) {
        record.Target = _target->CreatePersistenceTarget();
    }
    record.Name = _name;
    record.Identifier = _identifier;
    record.Version = _version;
    // The position comes from the point and not from its attribute texts, so the file keeps more
    // than their two decimals.
    record.Position = math::Extensions::ToLargeEngineeringCoordinates(_position);
    return record;
}

math::types::Bounds ThreeDPointOfInterest::Bounds() const {
    const auto* collider = GetComponent<engine::SphereCollider>();
    const float radius = collider != nullptr ? collider->radius : ColliderRadius;
    return math::types::Bounds(Position(), Vector3::one * (radius * 0.5F));
}

void ThreeDPointOfInterest::InitializePositionSetter() {
    sceneObject().AddComponent<ThreeDPositionSetter>()->Initialize(*this);
}

void ThreeDPointOfInterest::EnableCollider(bool active) {
    if (auto* collider = GetComponent<engine::SphereCollider>()) {
        collider->setEnabled(active);
    }
}

void ThreeDPointOfInterest::CustomizeVisualizer() {
    PaintMarker(*this);
}

void SorviPidPointOfInterest::InitializePositionSetter() {
    sceneObject().AddComponent<SorviPidPositionSetter>()->Initialize(*this);
}

void SorviPidPointOfInterest::CustomizeVisualizer() {
    PaintMarker(*this);
}

void SorviPidPointOfInterest::LateUpdate() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    // The marker can be sized only through its target, so nothing is done until CommonInitialize
    // has set one.
    if (renderer == nullptr || !Target()) {
        return;
    }
    const bool shown = Target()->IsInFront();
    renderer->setEnabled(shown);
    if (!shown) {
        return;
    }
    // Two screen positions MarkerPixels apart are converted to sheet coordinates, and their
    // distance is the width the marker must have there to keep its size on screen at any zoom.
    // With a distance of 0.5 the scale becomes 0.25, and the sphere of radius 1 is then 0.5 wide.
    const Vector3 a = Target()->ConvertScreenToTargetCoordinate({0.0F, 0.0F});
    const Vector3 b = Target()->ConvertScreenToTargetCoordinate({MarkerPixels, 0.0F});
    const float across = (b - a).magnitude();
    // A distance of zero, infinity or NaN leaves the last scale in place.
    if (across > 0.0F && std::isfinite(across)) {
        // The sphere mesh has radius 1.
        transform().setLocalScale(Vector3::one * (across * 0.5F));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Position setters

BasePositionSetter::BasePositionSetter()
    : _status(shell::Statusbar::Register(shell::Localize("Tools/PointOfInterest/TXT_PlacementPrompt"),
                                         std::nullopt, false, true)) {}

BasePositionSetter::~BasePositionSetter() {
    if (_status) {
        _status->Dispose();
    }
}

void BasePositionSetter::Initialize(PointOfInterest& point) {
    // Until this has run, Update, Frame and Press return without doing anything.
    _point = &point;
    _initialized = true;
}

void BasePositionSetter::OnDestroy() {
    if (_status) {
        // The prompt is released by whichever comes first: placement, this call or the destructor.
        // Clearing the reference keeps the later ones from disposing it again.
        _status->Dispose();
        _status.reset();
    }
}

interaction::ObjectInfo ThreeDPositionSetter::GetGenericObjectInfo(
    const interaction::ObjectInfo& objectInfo) {
    // A hit on a single mesh part is widened to its whole element, so that the point can glide
    // across all parts of the element.
    if (objectInfo.ObjectType == interaction::ObjectType::MeshPart) {
        return interaction::ObjectInfo(objectInfo.ElementId);
    }
    return objectInfo;
}

std::optional<Vector3> ThreeDPositionSetter::Step(const math::types::Ray& ray, bool released) {
    const PointOfInterestController* points = _point != nullptr ? _point->Controller() : nullptr;
    interaction::RaycastManager* manager =
        points != nullptr && points->PointServices().Raycasts ? points->PointServices().Raycasts() : nullptr;
    if (manager == nullptr || _point == nullptr) {
        return std::nullopt;
    }
    // The first object hit is remembered, and from then on only that object is tested. The point
    // thus stays on its surface even if something else comes between it and the camera.
    if (!_currentActiveObject) {
        for (const interaction::RayHitInfo& hit : manager->Raycast(ray)) {
            _currentActiveObject = GetGenericObjectInfo(hit.ObjectInfo);
            // Only the first hit counts; the loop is just a way to take it.
            break;
        }
        if (!_currentActiveObject) {
            return std::nullopt;
        }
    }
    std::optional<Vector3> location;
    for (const interaction::RayHitInfo& hit : manager->Raycast(ray, *_currentActiveObject)) {
        location = hit.Location;
        break;
    }
    // The ray has left the remembered object. It is forgotten here, and the next call looks for a
    // new one; a release in this very frame places nothing.
    if (!location) {
        _currentActiveObject.reset();
        return std::nullopt;
    }
    _position = *location;
    // Small moves are skipped while the mouse is followed: a shift of 0.005 does not move the
    // marker. Nothing is lost by this, since Frame sets the exact hit position on release.
    if ((_point->Position() - _position).magnitude() > 0.01F) {
        _point->SetPosition(_position);
    }
    return released ? std::optional<Vector3>(_position) : std::nullopt;
}

void ThreeDPositionSetter::Update() {
    if (!_initialized || _point == nullptr) {
        return;
    }
    const PointOfInterestController* points = _point->Controller();
    interaction::IMainCameraInterface* main = points != nullptr ? points->MainCamera() : nullptr;
    engine::Camera* camera = main != nullptr ? main->CameraComponent() : nullptr;
    if (camera == nullptr) {
        return;
    }
    math::types::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    ray.SetOrigin(main->Position());
    // Placement in 3D ends when the button is released, so the point can be dragged into place; on
    // a sheet the press alone decides.
    Frame(ray, engine::Input::GetMouseButtonUp(0));
}

bool ThreeDPositionSetter::Frame(const math::types::Ray& ray, bool released) {
    // The setter may be called again after it has asked for its own destruction, and the flag
    // keeps a second release from placing the point anew.
    if (!_initialized || _point == nullptr || isDestroyed()) {
        return false;
    }
    const auto placed = Step(ray, released);
    if (!placed) {
        return false;
    }
    _point->SetPosition(*placed);
    _point->EnableCollider(true);
    engine::Scene::current().Destroy(this);
    // The prompt goes away with the click instead of staying until the setter is really destroyed.
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
    return true;
}

void SorviPidPositionSetter::Update() {
    if (!_initialized || _point == nullptr || !engine::Input::GetMouseButtonDown(0)) {
        return;
    }
    const Vector3 mouse = engine::Input::mousePosition();
    Press({mouse.x, mouse.y});
}

bool SorviPidPositionSetter::Press(const math::types::Vector2& screen) {
    // The target is needed to turn the screen position into a place on the sheet. Without it the
    // setter stays and waits for another press.
    if (!_initialized || _point == nullptr || isDestroyed() || !_point->Target()) {
        return false;
    }
    _point->SetPosition(_point->Target()->ConvertScreenToTargetCoordinate(screen));
    engine::Scene::current().Destroy(this);
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Controller

PointOfInterestController::PointOfInterestController(interaction::IMainCameraInterface* camera,
                                                     interaction::Selection* selection,
                                                     interaction::CameraFittingController* fitting,
                                                     Services services)
    : _camera(camera), _services(std::move(services)), _selection(selection), _fitting(fitting) {}

PointOfInterestController::~PointOfInterestController() = default;

attributes::ChangeableAttributeRepository& PointOfInterestController::AttributeRepository() {
    // The repository is made on first use and then kept, so that all points share it. If the
    // service is missing or yields nothing, one over a default store takes its place.
    if (!_attributeRepository) {
        _attributeRepository =
            _services.MakeAttributeRepository ? _services.MakeAttributeRepository() : nullptr;
        if (!_attributeRepository) {
            _attributeRepository = std::make_shared<attributes::ChangeableAttributeRepository>(
                std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::Default));
        }
    }
    return *_attributeRepository;
}

PointOfInterestPersistenceManager& PointOfInterestController::PersistenceManager() {
    if (!_persistenceManager) {
        _persistenceManager = std::make_unique<PointOfInterestPersistenceManager>();
    }
    return *_persistenceManager;
}

interaction::IViewTargetFactory* PointOfInterestController::ViewTargets() const {
    return _services.ViewTargets ? _services.ViewTargets() : nullptr;
}

PointTarget PointOfInterestController::CreateTarget(std::int32_t tabViewType) const {
    auto* targets = ViewTargets();
    return targets != nullptr ? targets->CreateForTab(tabViewType) : nullptr;
}

engine::SceneObject* PointOfInterestController::CreatePointObject(const PointTarget& target) {
    // A missing target counts as undefined and ends in the argument error below.
    const interaction::TargetType type = target ? target->Type() : interaction::TargetType::Undefined;
    if (type == interaction::TargetType::SorviPid) {
        engine::SceneObject* object = engine::SceneObject::Create("PointOfInterest");
        object->AddComponent<engine::MeshFilter>()->setSharedMesh(
            interaction::views::SphereMesh(16, 12, math::types::Color32{255, 255, 255, 255}));
        object->AddComponent<engine::MeshRenderer>();
        // On the sheet's layer, drawn by the sheet camera only.
        target->MoveContainer(*object);
        // The controller is set here because Initialize, which the callers run next, fails without
        // it.
        object->AddComponent<SorviPidPointOfInterest>()->SetController(*this);
        return object;
    }
    // The check comes before the object is created, so a refused target leaves nothing behind in
    // the scene.
    if (type != interaction::TargetType::ThreeD && type != interaction::TargetType::Sketch) {
        throw base::ArgumentError(
            core::Format("Object could not be created for target: {0}", interaction::TargetTypeName(type)));
    }
    engine::SceneObject* parent = _services.ManagementObject ? _services.ManagementObject() : nullptr;
    engine::SceneObject* object = engine::SceneObject::Create("PointOfInterest", parent);
    object->AddComponent<engine::MeshFilter>()->setSharedMesh(
        interaction::views::SphereMesh(16, 12, math::types::Color32{255, 255, 255, 255}));
    object->AddComponent<engine::MeshRenderer>();
    object->AddComponent<engine::SphereCollider>()->radius = ThreeDPointOfInterest::ColliderRadius;
    // The sphere mesh has radius 1: the point is drawn as large as its collider.
    object->transform().setLocalScale(Vector3::one * ThreeDPointOfInterest::ColliderRadius * 0.5F);
    object->AddComponent<ThreeDPointOfInterest>()->SetController(*this);
    return object;
}

PointOfInterest* PointOfInterestController::TryCreateNewPoint(const std::string& displayName, bool& success) {
    success = false;
    const PointTarget target = CreateTarget(model::render::RenderController::CurrentTab());
    // No target for the current tab is an ordinary failure, reported through the flag and a null
    // result; errors during initialization are thrown instead.
    if (!target) {
        return nullptr;
    }
    engine::SceneObject* object = CreatePointObject(target);
    auto* point = object->GetComponent<PointOfInterest>();
    if (point == nullptr) {
        return nullptr;
    }
    try {
        point->Initialize(target, AttributeRepository(), displayName);
    } catch (...) {
        // A half-initialized object must not stay in the scene, so it is destroyed at once before
        // the error goes on.
        engine::Scene::current().DestroyImmediate(object);
        throw;
    }
    // The point is listed while it is still waiting to be placed, so it can already be removed in
    // that state.
    _points.push_back(point);
    success = true;
    return point;
}

void PointOfInterestController::FitPoint(PointOfInterest* point) {
    if (point == nullptr || !point->Target()) {
        return;
    }
    switch (point->Target()->Type()) {
        case interaction::TargetType::ThreeD:
        case interaction::TargetType::Sketch:
            FitThreeD(point);
            break;
        case interaction::TargetType::SorviPid:
        case interaction::TargetType::DocumentPdf:
        case interaction::TargetType::DrawingPdf:
            FitTwoD(point);
            break;
        default:
            break;
    }
}

void PointOfInterestController::FitThreeD(PointOfInterest* point) {
    if (point == nullptr) {
        return;
    }
    // The box starts as a bare position and is then expanded, since a box without size would give
    // the camera nothing to frame.
    math::types::Bounds box(point->Position(), Vector3::zero);
    box.Expand(1.0F);
    if (auto* fitting = _fitting.Get()) {
        fitting->Fit(box, true);
    }
}

void PointOfInterestController::FitTwoD(PointOfInterest* point) {
    if (point == nullptr || !point->Target()) {
        return;
    }
    // The view first comes to the front (a sheet may have to open); the point may be gone by then, so the
    // callback keeps the target and the place.
    const PointTarget target = point->Target();
    const Vector3 position = point->Position();
    target->ChangeTarget([target, position] { target->CenterOnTargetCoordinate(position); });
}

void PointOfInterestController::RemovePoint(PointOfInterest* point) {
    // The search compares addresses and does not touch the point, so null, an unknown point or one
    // removed before is simply ignored.
    if (std::find(_points.begin(), _points.end(), point) == _points.end()) {
        return;
    }
    // The attributes leave the repository while the point still exists; destroying the scene
    // object comes after that.
    Forget(*point);
    engine::Scene::current().Destroy(&point->sceneObject());
    RequestResponsiveUpdate();
}

void PointOfInterestController::Forget(PointOfInterest& point) {
    // The repository is used only if it was ever made; calling AttributeRepository here would
    // create one just to remove from it. The stores are compared because the id alone does not
    // prove that the registered store is this point's.
    if (_attributeRepository && point.AttributeStore() != nullptr &&
        _attributeRepository->ContainsElement(point.Id()) &&
        _attributeRepository->GetElement(point.Id()) == point.AttributeStore()) {
        _attributeRepository->Unregister(*point.AttributeStore());
    }
    // A point that is not in the list is no error, so Forget may run more than once for the same
    // point.
    std::erase(_points, &point);
}

}  // namespace qzr::tools
