/*
 * Runs the clipping box from start to end: it sets the box object's bounds, passes them to the
 * shaders and keeps the set of parts hidden outside it. Starting, an offset change and the end of
 * a drag all go through DoClippingAndUpdateScreen, which cuts at once and leaves the box in
 * _pendingWalkBox. Update later starts the walk for that box, and a following update applies the
 * finished result to the shared part set. The box object holds the current bounds, so they must be
 * set before clipping is refreshed.
 */
#include "interaction/clipping/VolumeClippingManager.h"

#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshController.h"
#include "platform/Clipboard.h"

namespace qzr::interaction::clipping {

namespace {

using math::types::Bounds;
using math::types::Vector3;
using model::elements::ElementIdentifier;

VolumeClippingManager* g_instance = nullptr;

bool Autofit(const ClippingServices& services) {
    core::GuiStateHandler* store = services.GuiState ? services.GuiState() : nullptr;
    if (store == nullptr) {
        return true;
    }
    const auto value = store->GetValue<std::optional<bool>>(core::ConfigKey::VolumeClipToggleAutofit);
    return value.value_or(true);
}

}  // namespace

// --- VolumeMovementHandleBehaviour -------------------------------------------------------------------

void VolumeMovementHandleBehaviour::Init(IVolumePointParent* volume, std::optional<Vector3> direction) {
    VolumePointBehaviour::Init(volume, direction);
    if (!direction || volume == nullptr) {
        return;
    }
    // The direction holds the two in-face axes, so 1 minus it leaves the normal: {1, 0, 1} gives
    // {0, 1, 0}. The handle must already be in place, as its side of the centre decides the sign.
    // With the centre at y 0 and the handle at y -2, a step up ends at -1 and a step down at -3;
    // up is nearer the centre, so the normal flips to {0, -1, 0}.
    Vector3 normal = Vector3{1, 1, 1} - *direction;
    const Vector3 p = Position();
    const Vector3 c = volume->GetBounds().center;
    if ((p + normal - c).sqrMagnitude() < (p - normal - c).sqrMagnitude()) {
        normal = normal * -1.0F;
    }
    _lookDirection = normal;
}

// --- VolumeBehaviour --------------------------------------------------------------------------------

std::array<VolumeBehaviour::PositionDirection, 6> VolumeBehaviour::FaceCentres(const Bounds& bounds) {
    const Vector3 lo = bounds.min();
    const Vector3 hi = bounds.max();
    const Vector3 c = bounds.center;
    // InitPoints creates the handles in this order and UpdatePointPositions matches them by index,
    // so both depend on it: low side before high side, for y, then z, then x.
    return {{{{c.x, lo.y, c.z}, {1, 0, 1}},
             {{c.x, hi.y, c.z}, {1, 0, 1}},
             {{c.x, c.y, lo.z}, {1, 1, 0}},
             {{c.x, c.y, hi.z}, {1, 1, 0}},
             {{lo.x, c.y, c.z}, {0, 1, 1}},
             {{hi.x, c.y, c.z}, {0, 1, 1}}}};
}

void VolumeBehaviour::InitPoints(const Bounds& bounds) {
    BaseVolumeBehaviour::InitPoints(bounds);
    _movementHandles.clear();
    for (const PositionDirection& centre : FaceCentres(bounds)) {
        auto* handle =
            VolumePointBehaviour::CreatePoint<VolumeMovementHandleBehaviour>(Parent(), centre.Position);
        handle->Init(this, centre.Direction);
        handle->SetMoveOnDrag(true);
        _movementHandles.push_back(handle);
    }
}

void VolumeBehaviour::UpdatePointPositions(std::optional<Bounds> bounds) {
    const Bounds box = bounds.value_or(GetBounds());
    const auto centres = FaceCentres(box);
    // The counts differ when InitPoints has not run yet; the base's handles are then left alone
    // too.
    if (centres.size() != _movementHandles.size()) {
        core::Logger().LogError("Can't Update Movement Handle Positions. The Element Count do not match!");
        return;
    }
    for (std::size_t i = 0; i < centres.size(); ++i) {
        _movementHandles[i]->SetPosition(centres[i].Position);
        _movementHandles[i]->SetDirection(centres[i].Direction);
    }
    BaseVolumeBehaviour::UpdatePointPositions(box);
}

// --- VolumeClippingManager --------------------------------------------------------------------------

VolumeClippingManager::VolumeClippingManager(ClippingServices services, IMainCameraInterface* camera,
                                             CameraFittingController* fitting)
    : BaseVolumeManager(camera), _services(std::move(services)), _fitting(fitting) {
    // The registry gets this very set, so it is cleared and refilled later and must not be
    // replaced by a new one.
    model::meshes::ClippedPartRegistry::Register(_volumeClippedObjectIds);
}

VolumeClippingManager::~VolumeClippingManager() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

VolumeClippingManager* VolumeClippingManager::Instance() {
    return g_instance;
}

void VolumeClippingManager::Awake() {
    g_instance = this;
    core::InstanceLocator::RegisterInstance<VolumeClippingManager>(this, true);
}

void VolumeClippingManager::OnDestroy() {
    // The walk is stopped and waited for first, so that no worker is still running when the set is
    // cleared and the base is destroyed.
    _pendingWalkBox.reset();
    _walk.StopAndWait();
    core::InstanceLocator::UnregisterInstance<VolumeClippingManager>(this);
    if (g_instance == this) {
        g_instance = nullptr;
    }
    if (_active) {
        _services.Graphics.DisableVolumeClipping();
    }
    _volumeClippedObjectIds->Clear();
    BaseVolumeManager::OnDestroy();
}

BaseVolumeBehaviour* VolumeClippingManager::AddVolume(engine::SceneObject& object) {
    return object.AddComponent<VolumeBehaviour>(Camera());
}

VolumeBehaviour* VolumeClippingManager::Box() {
    // The cast holds because AddVolume adds a VolumeBehaviour.
    return static_cast<VolumeBehaviour*>(Volume());
}

// Records and publishes the flag and nothing more, as SetVisible and SetOffset do with theirs;
// callers do the cutting and showing.
void VolumeClippingManager::SetActive(bool value) {
    _active = value;
    _services.Publish(core::ConfigKey::VolumeClippingApply, value);
}

void VolumeClippingManager::SetVisible(bool value) {
    _visible = value;
    _services.Publish(core::ConfigKey::VolumeClippingEditMode, value);
}

void VolumeClippingManager::SetOffset(float value) {
    _offset = value;
    _services.Publish(core::ConfigKey::VolumeClippingOffset, value);
}

Bounds VolumeClippingManager::VolumeClippingBounds() {
    BaseVolumeBehaviour* volume = Volume();
    return volume != nullptr ? volume->GetBounds() : Bounds();
}

void VolumeClippingManager::StartClipping(std::span<const ElementIdentifier> elements) {
    auto* master = _services.Elements();
    std::optional<Bounds> box;
    if (master != nullptr) {
        for (const ElementIdentifier& id : elements) {
            Bounds bounds;
            try {
                bounds = master->GetBounds(id);
            } catch (const std::exception&) {
                // An element of a source that keeps no bounds gives nothing to clip around.
                continue;
            }
            if (box) {
                box->Encapsulate(bounds);
            } else {
                box = bounds;
            }
        }
    }
    if (!box) {
        // Elements were named but none gave bounds: returning before any state changes leaves
        // clipping that already runs as it was. An empty list goes on with a default box instead.
        if (!elements.empty()) {
            return;
        }
        box = Bounds();
    }
    box->Expand(0.001F);
    StartClipping(*box, true);
}

void VolumeClippingManager::StartClipping(const Bounds& bounds, bool fitCamera) {
    SetActive(true);
    SetVisible(false);
    SetOffset(0.0F);
    _currentReferenceBounds = bounds;
    InitializeVolume(bounds);
    // DoClippingAndUpdateScreen reads the bounds back from the box object, so they must be set
    // before it is called.
    Volume()->SetBounds(bounds);
    DoClippingAndUpdateScreen(fitCamera);
}

void VolumeClippingManager::SetClippingOffset(float offset) {
    // Negative offsets count as 0, which restores the reference box. Growth starts from that
    // reference and not from the current box, so offsets replace one another: 2 followed by 3
    // grows the box by 3, not 5.
    const float clamped = offset <= 0.0F ? 0.0F : offset;
    Bounds grown = _currentReferenceBounds;
    grown.Expand(Vector3{clamped, 0.0F, clamped});
    Volume()->SetBounds(grown);
    SetOffset(clamped);
    DoClippingAndUpdateScreen(true);
}

void VolumeClippingManager::SetEditingMode(bool active) {
    ChangeVolumeVisibility(active);
}

void VolumeBehaviour::ShowMovementHandles(bool state) {
    // Without a camera the vector is zero, so the dot products below are 0 and all faces count as
    // turned to the viewer.
    const Vector3 toCamera = _camera != nullptr ? _camera->Position() - GetBounds().center : Vector3{};
    for (VolumeMovementHandleBehaviour* handle : _movementHandles) {
        const Vector3 look = handle->LookDirection();
        // Only the component along the face normal decides. With the camera at {5, -3, 2} from the
        // centre, the top handle looks along {0, 1, 0} and gets -3, so it hides; the bottom one
        // gets 3 and shows.
        const Vector3 masked{look.x != 0.0F ? toCamera.x : 0.0F, look.y != 0.0F ? toCamera.y : 0.0F,
                             look.z != 0.0F ? toCamera.z : 0.0F};
        const bool faces = Vector3::Dot(masked, look) >= 0.0F;
        handle->SetShown(state && (handle->Dragging() || faces));
        handle->sceneObject().SetActive(handle->Shown());
    }
}

void VolumeClippingManager::ChangeVolumeVisibility(bool state) {
    if (VolumeBehaviour* box = Box()) {
        box->ShowMovementHandles(state);
    }
    BaseVolumeManager::ChangeVolumeVisibility(state);
    SetVisible(state);
}

void VolumeClippingManager::DisableClipping() {
    SetActive(false);
    SetVisible(false);
    SetOffset(0.0F);
    // A walk that still runs stops; its result is dropped.
    _pendingWalkBox.reset();
    _walk.Drop();
    // Cleared after the drop, so that no late result fills the set again, and before ForceUpdate,
    // so that the refresh already finds no hidden parts.
    _volumeClippedObjectIds->Clear();
    ChangeVolumeVisibility(false);
    _services.Graphics.DisableVolumeClipping();
    model::render::MeshController::ForceUpdate();
}

void VolumeClippingManager::Resize(VolumePointBehaviour&, const Vector3&, bool) {
    // During a drag only the shader cut follows the box; the hidden parts and the reference box
    // wait for FinishResize.
    _services.Graphics.ClipVolume(VolumeClippingBounds());
}

void VolumeClippingManager::FinishResize(VolumePointBehaviour&, bool) {
    // The dragged box becomes the new reference, so the offset restarts at 0 and the next one
    // grows from here.
    _currentReferenceBounds = VolumeClippingBounds();
    SetOffset(0.0F);
    DoClippingAndUpdateScreen(true);
}

void VolumeClippingManager::DoClippingAndUpdateScreen(bool fitCamera) {
    const Bounds box = VolumeClippingBounds();
    // The walk of an older box is of no use any more; the new one waits until the new box is drawn.
    _walk.Drop();
    _pendingWalkBox = box;
    // The count restarts at each change, so the walk starts at the second update after the last
    // one. Until its result is applied, the set keeps the parts found for an earlier box.
    _pendingWalkUpdates = 0;
    if (fitCamera && Autofit(_services)) {
        if (CameraFittingController* fitting = _fitting.Get()) {
            fitting->Fit(box, true);
        }
    }
    model::render::MeshController::ForceUpdate();
    _services.Graphics.ClipVolume(box);
}

void VolumeClippingManager::StartPendingWalk() {
    if (_pendingWalkBox) {
        const Bounds box = *_pendingWalkBox;
        _pendingWalkBox.reset();
        StartHiddenPartsWalk(box);
    }
}

void VolumeClippingManager::StartHiddenPartsWalk(const Bounds& box) {
    auto* master = _services.Elements();
    if (master == nullptr) {
        _walk.Drop();
        _volumeClippedObjectIds->Clear();
        return;
    }
    // A part that touches or crosses the box stays; the shaders cut it.
    _walk.Start(master->SharedThreeDElementStorage(),
                [box](const Bounds& part) { return !part.Intersects(box); });
}

void VolumeClippingManager::ApplyFinishedWalk() {
    if (_walk.Apply(*_volumeClippedObjectIds)) {
        // The hidden parts go from memory and the screen, those back in the box come back.
        model::render::MeshController::ForceUpdate();
    }
}

void VolumeClippingManager::WaitForHiddenParts() {
    // Skips the two-update delay, then blocks the caller until the walk is done.
    StartPendingWalk();
    _walk.Wait();
    ApplyFinishedWalk();
}

void VolumeClippingManager::Update() {
    BaseVolumeManager::Update();
    ApplyFinishedWalk();
    // The frame that follows a change draws it after this update; the walk starts at the next one.
    if (_pendingWalkBox && ++_pendingWalkUpdates >= 2) {
        StartPendingWalk();
    }
}

std::string VolumeClippingManager::VolumeClipboardText() {
    // Min and max are taken after the conversion, so they are the low and high corners along the
    // engineering axes.
    const math::BoundsD box = math::Extensions::ToLargeEngineeringCoordinates(VolumeClippingBounds());
    const math::Vector3D lo = box.Min();
    const math::Vector3D hi = box.Max();
    return core::Format("{0}\t{1}\t{2}\t{3}\t{4}\t{5}\t{6}", "NewVolume", lo.X, lo.Y, lo.Z, hi.X, hi.Y, hi.Z);
}

void VolumeClippingManager::SaveVolumeToClipboard() {
    platform::Clipboard::ToClipboard(VolumeClipboardText());
}

model::meshes::ClippedPartSet::Parts VolumeClippingManager::GetClippedPartIdentifiersCopy() const {
    return _volumeClippedObjectIds->CopyParts();
}

std::unordered_set<ElementIdentifier> VolumeClippingManager::GetClippedObjectIdsCopy() const {
    return _volumeClippedObjectIds->CopyElements();
}

}  // namespace qzr::interaction::clipping
