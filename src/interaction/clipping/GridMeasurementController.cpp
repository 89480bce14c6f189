/*
 * Lets the user measure inside a 3D model with three axis-aligned planes that cross at one point,
 * and cuts away the corner box between that point and the camera's side. The controller creates
 * the grid object. The grid turns its own and the camera's position into a box and hands each new
 * box back to the controller, which passes it to the shaders and starts a background walk for the
 * parts to hide. The controller's per-frame update collects the walk's result, adapts the grid
 * texture to the camera distance and rebuilds the text for the point under the pointer.
 */
#include "interaction/clipping/GridMeasurementController.h"

#include "model/render/RenderController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/MeasureVolumes.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshController.h"
#include "platform/access/IStatusBar.h"

namespace qzr::interaction::clipping {

namespace {

using math::types::Bounds;
using math::types::Vector3;
using model::elements::ElementIdentifier;

// Set in Awake and cleared only while it still points at the object going away, so the end of an
// older controller cannot wipe out a newer one.
GridMeasurementController* g_instance = nullptr;

// Offsets up to this size get no entry in the coordinate text. A point hit on a plane has an
// offset of about zero along that plane's normal, and rounding noise there must not show as a
// distance.
constexpr float kLeftOut = 0.0005F;

// The placeholders are numbered in reverse, so the direction comes first, as in "East: " followed
// by the distance in the user's unit.
std::string Entry(float distance, const std::string& direction) {
    return core::Format("{1}: {0}", core::UnitSystemConverter::ConvertToUserDefinedUnitString(distance),
                        direction);
}

}  // namespace

// --- MeasureGridBehaviour ---------------------------------------------------------------------------

void MeasureGridBehaviour::SetPlaneGridVisibility(bool visible) {
    // The old factor is divided out before the field changes. With the next line first, the
    // division would use the new factor and the base scale would be lost.
    const math::types::Vector2 scale = PlaneTextureScale() / _textureScaleFactor;
    _textureScaleFactor = visible ? _gridVisibleFactor : _gridHiddenFactor;
    SetPlaneTextureScale(scale);
    _showPlaneGrid = visible;
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// The normal is the axis missing from the name, here Z. The three plane getters build their result
// from the current position, so a plane fetched before a move is out of date afterwards.
math::types::ScenePlane MeasureGridBehaviour::XYPlane() const {
    return math::types::ScenePlane(Vector3(0, 0, 1), Position());
}

math::types::ScenePlane MeasureGridBehaviour::ZYPlane() const {
    return math::types::ScenePlane(Vector3(1, 0, 0), Position());
}

math::types::ScenePlane MeasureGridBehaviour::XZPlane() const {
    return math::types::ScenePlane(Vector3(0, 1, 0), Position());
}

Vector3 MeasureGridBehaviour::Position() const {
    return sceneObject().transform().position();
}

void MeasureGridBehaviour::MoveTo(const Vector3& position) {
    sceneObject().transform().setPosition(position);
    // Forgetting the last box makes the following report go through even if the box is unchanged.
    // ObjectMoved keeps it and so skips repeats.
    _reported.reset();
    if (_camera != nullptr) {
        Report(_camera->Position());
    }
}

// Safe to repeat: existing planes are kept, and the cubes are made only while there are none. The
// planes have to come first because each cube stores pointers to all three.
void MeasureGridBehaviour::CreateParts() {
    static const char* const names[] = {"XAxisPlane", "YAxisPlane", "ZAxisPlane"};
    for (int axis = 0; axis < 3; ++axis) {
        if (_axisPlanes[axis] != nullptr) {
            continue;
        }
        engine::SceneObject* object = engine::SceneObject::Create(names[axis], &sceneObject());
        auto* plane = object->AddComponent<AxisPlaneBehaviour>();
        plane->Direction = Vector3(axis == 0 ? 1.0F : 0.0F, axis == 1 ? 1.0F : 0.0F, axis == 2 ? 1.0F : 0.0F);
        // All three planes get the grid object as their target, not themselves, so they share one
        // crossing point.
        plane->MoveTarget = &sceneObject();
        _axisPlanes[axis] = plane;
    }
    if (!_cubes.empty()) {
        return;
    }
    // Each cube fills the corner box on its side of the three planes; its corner is the crossing point.
    for (int octant = 0; octant < 8; ++octant) {
        // Bits 0, 1 and 2 of the index choose the side on x, y and z. Octant 5 is binary 101 and
        // gives (1, -1, 1).
        const Vector3 side((octant & 1) != 0 ? 1.0F : -1.0F, (octant & 2) != 0 ? 1.0F : -1.0F,
                           (octant & 4) != 0 ? 1.0F : -1.0F);
        engine::SceneObject* object =
            engine::SceneObject::Create("Cube" + std::to_string(octant), &sceneObject());
        // The cube's centre lies half a reach out from the crossing. The corner point set below is
        // the same distance back, so the two cancel and the corner falls on the crossing.
        object->transform().setLocalPosition(side * (CornerReach * 0.5F));
        auto* cube = object->AddComponent<MeasureVolumeBehaviour>(_camera);
        cube->Size = Vector3::one * CornerReach;
        cube->CornerPoint = side * (-CornerReach * 0.5F);
        cube->XAxisPlane = _axisPlanes[0];
        cube->YAxisPlane = _axisPlanes[1];
        cube->ZAxisPlane = _axisPlanes[2];
        _cubes.push_back(cube);
    }
}

void MeasureGridBehaviour::SetEditMode(bool active) {
    _editMode = active;
    for (MeasureVolumeBehaviour* cube : _cubes) {
        cube->SetVisible(active);
    }
}

void MeasureGridBehaviour::ObjectMoved() {
    // The same corner box as last reported is not cut out again.
    if (_camera != nullptr) {
        Report(_camera->Position());
    }
}

// Each axis runs from the crossing towards the camera. With the crossing at x = 2, a camera at x =
// 5 gives 2 to 2 + CornerReach, and one at x = -1 gives 2 - CornerReach to 2. A camera exactly on
// a plane counts as the positive side. Min and Max are needed because the far corner may lie below
// the crossing.
Bounds MeasureGridBehaviour::CornerBox(const Vector3& crossing, const Vector3& camera) {
    const auto corner = [](float c, float at) { return at >= c ? c + CornerReach : c - CornerReach; };
    const Vector3 far{corner(crossing.x, camera.x), corner(crossing.y, camera.y),
                      corner(crossing.z, camera.z)};
    Bounds box;
    box.SetMinMax(Vector3::Min(crossing, far), Vector3::Max(crossing, far));
    return box;
}

// Intersects the ray with each plane in turn and keeps the smallest valid ray parameter. The
// result is empty when no plane is hit within its drawn area.
std::optional<Vector3> MeasureGridBehaviour::RaycastPlanes(const math::types::Ray& ray) const {
    const Vector3 c = Position();
    const float reach = _controller != nullptr ? _controller->PlaneReach() : CornerReach;
    std::optional<float> nearest;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = axis == 0 ? ray.origin().x : (axis == 1 ? ray.origin().y : ray.origin().z);
        const float direction =
            axis == 0 ? ray.direction().x : (axis == 1 ? ray.direction().y : ray.direction().z);
        const float plane = axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
        // A ray almost parallel to the plane would divide by nearly zero. This also skips a ray
        // that lies in the plane itself.
        if (std::fabs(direction) < 1e-6F) {
            continue;
        }
        // Hits from either side count, so that a plane seen from its back is measured too.
        const float t = (plane - origin) / direction;
        // A negative value is a crossing behind the ray's origin.
        if (t < 0.0F || t > GridMeasurementController::_rayDistance) {
            continue;
        }
        // Only where the plane is drawn: a ray past its edge meets nothing there.
        const Vector3 offset = ray.GetPoint(t) - c;
        const float across[3] = {std::fabs(offset.x), std::fabs(offset.y), std::fabs(offset.z)};
        // Checks the two axes that span the plane: for axis 1 these are indexes 2 and 0. The axis
        // along the normal is left out, as its offset is about zero.
        if (across[(axis + 1) % 3] > reach || across[(axis + 2) % 3] > reach) {
            continue;
        }
        if (!nearest || t < *nearest) {
            nearest = t;
        }
    }
    if (!nearest) {
        return std::nullopt;
    }
    return ray.GetPoint(*nearest);
}

// Polled because the camera can pass through a plane while the grid stands still, which moves the
// box to another corner.
void MeasureGridBehaviour::Update() {
    if (_camera != nullptr) {
        Report(_camera->Position());
    }
}

void MeasureGridBehaviour::Report(const Vector3& camera) {
    if (_controller == nullptr) {
        return;
    }
    const Bounds box = CornerBox(Position(), camera);
    // Exact float comparison works here: the box depends only on the crossing and on which side of
    // each plane the camera is, so the same inputs give identical values until one of these
    // changes.
    if (_reported && _reported->center == box.center && _reported->extents == box.extents) {
        return;
    }
    _reported = box;
    _controller->DoInvertedClippingAndUpdateScreen(box);
}

// --- GridMeasurementController ----------------------------------------------------------------------

GridMeasurementController::GridMeasurementController(ClippingServices services, IMainCameraInterface* camera,
                                                     Selection* selection)
    : _services(std::move(services)), _camera(camera), _selection(selection) {
    // From here on the set is cleared and refilled in place, not replaced, so the registered
    // object stays the one in use.
    model::meshes::ClippedPartRegistry::Register(_invertedVolumeClippedObjectIds);
}

GridMeasurementController::~GridMeasurementController() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

// Null before Awake has run and again after the current controller is destroyed.
GridMeasurementController* GridMeasurementController::Instance() {
    return g_instance;
}

void GridMeasurementController::Awake() {
    g_instance = this;
    core::InstanceLocator::RegisterInstance<GridMeasurementController>(this, true);
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            // The text holds distances already formatted in the old unit, so it has to be built
            // again when the unit changes.
            if (args.Key == core::ConfigKey::GlobalMeasureUnit) {
                UpdateCoordinateText();
            }
        },
        lifetimeToken());
}

void GridMeasurementController::OnDestroy() {
    // The walk ends before anything else is torn down, so no worker is still running when the set
    // is cleared below.
    _walk.StopAndWait();
    core::InstanceLocator::UnregisterInstance<GridMeasurementController>(this);
    if (g_instance == this) {
        g_instance = nullptr;
    }
    if (_currentInvertedClippingBounds) {
        _services.Graphics.DisableInvertedVolumeClipping();
    }
    _invertedVolumeClippedObjectIds->Clear();
}

void GridMeasurementController::SetActive(bool value) {
    _active = value;
    _services.Publish(core::ConfigKey::GridMeasure, value);
}

void GridMeasurementController::SetEditModeActive(bool value) {
    _editModeActive = value;
    _services.Publish(core::ConfigKey::GridMeasureEditMode, value);
}

void GridMeasurementController::SetShowPlaneGrid(bool value) {
    _showPlaneGrid = value;
    _services.Publish(core::ConfigKey::ShowGridMeasurePlanesGrid, value);
}

// Returns the zero vector when no grid is active, which a caller cannot tell from a grid standing
// at the origin.
Vector3 GridMeasurementController::Position() const {
    return _active && _measurementGrid != nullptr ? _measurementGrid->Position() : Vector3{};
}

Bounds GridMeasurementController::InvertedVolumeClippingBounds() const {
    return _currentInvertedClippingBounds.value_or(Bounds());
}

// Picks the start point in order of preference: the centre of the selected objects' joint bounds,
// then the centre of the octree's view bounds, then the origin.
void GridMeasurementController::CreateGrid() {
    std::optional<Bounds> box;
    auto* master = _services.Elements();
    const Selection* selection = _selection.Get();
    if (const auto selected = selection != nullptr ? selection->SelectedObject() : std::nullopt;
        selected && master != nullptr) {
        try {
            // If this first lookup throws, the box stays empty and the octree is tried. If a later
            // one throws, the bounds merged so far are kept and used.
            box = master->GetBounds(*selected);
            for (const ElementIdentifier& id : selection->SelectedObjectIds()) {
                box->Encapsulate(master->GetBounds(id));
            }
        } catch (const std::exception& error) {
            core::Logger().LogWarning(std::string("Grid measurement: ") + error.what());
        }
    }
    if (!box) {
        if (const auto* octree = _services.Octree()) {
            box = octree->ViewBounds();
        }
    }
    CreateGrid(box ? box->center : Vector3{});
}

// An existing grid is taken down first, so at most one is held. Init must precede MoveTo, since a
// grid without a controller reports nothing; MoveTo comes last and sends the first box once the
// parts exist and the active flag is set.
void GridMeasurementController::CreateGrid(const Vector3& position) {
    if (_measurementGrid != nullptr) {
        DeactivateGridMeasure();
    }
    engine::SceneObject* object = engine::SceneObject::Create(_templateName, &sceneObject());
    object->transform().setPosition(position);
    _measurementGrid = object->AddComponent<MeasureGridBehaviour>(_camera);
    _measurementGrid->Init(this);
    _measurementGrid->CreateParts();
    SetActive(true);
    _measurementGrid->MoveTo(position);
}

// Also works without a grid: the clipping state is reset and the flags are published either way.
void GridMeasurementController::DeactivateGridMeasure() {
    if (_measurementGrid != nullptr) {
        engine::SceneObject* object = &_measurementGrid->sceneObject();
        // Cleared before the object is destroyed, so the SetEditMode and SetPlaneGridVisibility
        // calls below skip the grid and just publish their flags.
        _measurementGrid = nullptr;
        engine::Destroy(object);
    }
    // Without this, a walk still under way for the old box could refill the set at a later Update.
    _walk.Drop();
    _invertedVolumeClippedObjectIds->Clear();
    _currentInvertedClippingBounds.reset();
    _services.Graphics.DisableInvertedVolumeClipping();
    model::render::MeshController::ForceUpdate();
    SetActive(false);
    SetEditMode(false);
    SetPlaneGridVisibility(false);
    // Passes the present text back in, so it is only hidden, and listeners are told only if it was
    // showing.
    SetCoordinateText(_coordinateText, false);
}

void GridMeasurementController::SetEditMode(bool active) {
    if (_measurementGrid != nullptr) {
        _measurementGrid->SetEditMode(active);
    }
    // This flag also makes UpdateCoordinateText show the dragging hint in place of distances.
    SetEditModeActive(active);
}

void GridMeasurementController::SetPlaneGridVisibility(bool visible) {
    if (_measurementGrid != nullptr) {
        _measurementGrid->SetPlaneGridVisibility(visible);
    }
    SetShowPlaneGrid(visible);
}

void GridMeasurementController::DoInvertedClippingAndUpdateScreen(const Bounds& volumeBounds) {
    _currentInvertedClippingBounds = volumeBounds;
    // Only a part wholly inside the box is hidden; one that sticks out is cut by the shaders. The walk
    // runs on a worker (it follows every drag step and every corner the camera enters) and its result
    // comes in at a later frame; no mesh update is asked for, the shaders hide the box at once.
    if (auto* master = _services.Elements()) {
        // The box is captured by value because the worker goes on after this call returns. Testing
        // two corners is enough for axis-aligned boxes: in a box from 0 to 10 on each axis, a part
        // from 2 to 5 is hidden, while one from 8 to 12 is not.
        _walk.Start(master->SharedThreeDElementStorage(), [volumeBounds](const Bounds& part) {
            return volumeBounds.Contains(part.min()) && volumeBounds.Contains(part.max());
        });
    } else {
        // With no element storage there is nothing to walk, so parts hidden for an earlier box are
        // released; the shaders still cut the new box.
        _walk.Drop();
        _invertedVolumeClippedObjectIds->Clear();
    }
    _services.Graphics.ClipInvertedVolume(volumeBounds);
}

// Blocks the caller until the walk is done, for use where the hidden parts are needed now and not
// at a later Update.
void GridMeasurementController::WaitForHiddenParts() {
    _walk.Wait();
    _walk.Apply(*_invertedVolumeClippedObjectIds);
}

// Turns an offset from the crossing into text, with x as East or West, z as North or South and y
// as Top or Down. An offset of (-2, 0, 3) gives West 2 and North 3, each with its unit, and no
// entry for y.
std::string GridMeasurementController::BuildCoordinateText(const Vector3& d) const {
    const Vector3 a{std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
    std::string text = "(";
    if (a.x > kLeftOut) {
        text += Entry(a.x, d.x < 0 ? _services.Localized("App/Clipping/TXT_West", "West")
                                   : _services.Localized("App/Clipping/TXT_East", "East")) +
                " | ";
    }
    if (a.z > kLeftOut) {
        text += Entry(a.z, d.z > 0 ? _services.Localized("App/Clipping/TXT_North", "North")
                                   : _services.Localized("App/Clipping/TXT_South", "South"));
    }
    if (a.y > kLeftOut) {
        // The x entry already ends with its own separator, so one is added here only after a z
        // entry; otherwise x and y alone would have two between them.
        if (a.z > kLeftOut) {
            text += " | ";
        }
        text += Entry(a.y, d.y > 0 ? _services.Localized("App/Clipping/TXT_Top", "Top")
                                   : _services.Localized("App/Clipping/TXT_Down", "Down"));
    }
    return text + ")";
}

// Returns the first power of ten that brings the distance below 10. A distance of 5 gives 1 and 42
// gives 10. Zero, and 10000 or more, give no scale.
std::optional<float> GridMeasurementController::ScaleForDistance(float distance) {
    for (const float scale : {1.0F, 10.0F, 100.0F, 1000.0F}) {
        const float ratio = distance / scale;
        if (ratio > 0.0F && ratio < 10.0F) {
            return scale;
        }
    }
    return std::nullopt;
}

// Runs every frame while a grid exists, so the early return keeps listeners from being called when
// nothing has changed.
void GridMeasurementController::SetCoordinateText(std::string text, bool shown) {
    if (text == _coordinateText && shown == _coordinateTextShown) {
        return;
    }
    _coordinateText = std::move(text);
    _coordinateTextShown = shown;
    _coordinateTextChanged.Invoke();
}

void GridMeasurementController::UpdateCoordinateText() {
    if (_measurementGrid == nullptr) {
        return;
    }
    if (_editModeActive) {
        // Passes the shown flag through unchanged, so a hidden text stays hidden when edit mode
        // replaces its wording.
        SetCoordinateText(
            _services.Localized("App/Clipping/TXT_MoveThePlanes", "Move the planes by dragging"),
            _coordinateTextShown);
        return;
    }
    engine::Camera* camera = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    if (camera == nullptr) {
        return;
    }
    // A pointer position that has been set takes precedence over the mouse.
    const math::types::Vector2 pointer = _pointer.value_or(
        math::types::Vector2{engine::Input::mousePosition().x, engine::Input::mousePosition().y});
    const auto hit = _measurementGrid->RaycastPlanes(camera->ScreenPointToRay({pointer.x, pointer.y, 0.0F}));
    // When the pointer misses the planes, the last measured text stays as it was.
    if (!hit) {
        return;
    }
    SetCoordinateText(BuildCoordinateText(*hit - _measurementGrid->Position()), true);
}

void GridMeasurementController::UpdateGridScale() {
    if (_measurementGrid == nullptr) {
        return;
    }
    if (_camera == nullptr) {
        return;
    }
    const Vector3 d = _camera->Position() - _measurementGrid->Position();
    // The smallest axis offset is the camera's distance to the nearest of the three planes.
    const float nearest = std::min({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    const auto scale = ScaleForDistance(nearest);
    // Outside the range covered by ScaleForDistance the last scale is kept. Skipping an equal one
    // avoids a log line and a texture change every frame.
    if (!scale || _currentScale == scale) {
        return;
    }
    _currentScale = scale;
    core::Logger().Log(core::Format("Set Texture Scale: {0}", *scale));
    // The texture scale falls as the camera moves away: a distance of 5 gives 1000 and 42 gives
    // 100.
    _measurementGrid->SetTextureScale({1000.0F / *scale, 1000.0F / *scale});
}

void GridMeasurementController::Update() {
    // Takes in the walk's result here, on the frame update, and does so whether or not a grid
    // exists.
    _walk.Apply(*_invertedVolumeClippedObjectIds);
    if (_measurementGrid != nullptr) {
        UpdateGridScale();
        UpdateCoordinateText();
    }
}

// Hands out a copy, so a caller can go through it while later frames change the set.
model::meshes::ClippedPartSet::Parts GridMeasurementController::GetClippedPartIdentifiersCopy() const {
    return _invertedVolumeClippedObjectIds->CopyParts();
}

std::unordered_set<ElementIdentifier> GridMeasurementController::GetClippedObjectIdsCopy() const {
    return _invertedVolumeClippedObjectIds->CopyElements();
}

}  // namespace qzr::interaction::clipping
