/*
 * Builds point and distance measurements from draggable handles placed in front of the camera, and
 * keeps them in step with the GUI settings. Creating one places and configures its handles, puts
 * it in the shared list, makes it the edited one and raises the revision; deleting one ends its
 * editing, takes it off the list and then destroys it. Setting changes arrive through a single
 * subscription, which stores the value for handles made later and pushes it to the existing ones.
 * Segments can share handles, so work on all handles goes through a walk that visits each one
 * once.
 */
#include "tools/measuring/MeasureController.h"

#include <algorithm>
#include <unordered_set>

#include "base/Ascii.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"

namespace qzr::tools {

using math::types::Vector3;

namespace {

// Asks the given camera first and falls back to the scene's main camera; with neither there is no
// pose. It runs anew on each request, so a camera that appears later is picked up.
std::optional<MeasureCameraPose> ViewCameraPose(const interaction::IMainCameraInterface* main) {
    engine::Camera* camera = main != nullptr ? main->CameraComponent() : nullptr;
    if (camera == nullptr) {
        camera = engine::Camera::main();
    }
    if (camera == nullptr) {
        return std::nullopt;
    }
    const auto& transform = camera->transform();
    return MeasureCameraPose{transform.position(), transform.forward(), transform.right()};
}

// The Measure key counts as on only for a true boolean or the text "true" in any letter case.
bool ReadsTrue(const core::Value& value) {
    if (value.Is<bool>()) {
        return value.As<bool>().value_or(false);
    }
    if (const std::string* text = value.AsString()) {
        return base::Ascii::EqualsIgnoreCase(*text, "true");
    }
    // Other kinds of value count as off, and so does a text such as "1". For the Measure key, off
    // deletes the measurements.
    return false;
}

}  // namespace

MeasureController::MeasureController(interaction::IMainCameraInterface* camera, MeasureRaycasting raycasting)
    : _mainCamera(camera),
      _camera([camera] { return ViewCameraPose(camera); }),
      _raycasting(std::move(raycasting)) {
    // Subscribed in the body, when all members are set up, because the handler may use any of
    // them. It captures this, so the token has to be given back before the object goes.
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            GuiStateHandler_OnGuiStateChanged(e);
        });
}

MeasureController::~MeasureController() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_guiToken);
    // Cleared directly and not through SetActiveMeasurement, which would still switch the edit
    // mode of a measurement about to be destroyed.
    _activeMeasurement = nullptr;
    // Segments let go of their nodes and chains without calling back into a controller that is going.
    auto measurements = std::move(_measurements);
    for (const auto& measurement : measurements) {
        measurement->Destroy();
    }
}

std::optional<MeasureCameraPose> MeasureController::Camera() const {
    // The provider can be replaced from outside, even by an empty function, and calling that would
    // throw.
    return _camera ? _camera() : std::nullopt;
}

Vector3 MeasureController::CameraRight() const {
    const auto pose = Camera();
    // Normalized, so handles offset by it are moved by one scene unit; without a camera the
    // scene's own right axis stands in.
    return pose ? pose->Right.normalized() : Vector3::right;
}

Vector3 MeasureController::GetMeasurementOrigin() const {
    const auto pose = Camera();
    if (!pose) {
        return Vector3::zero;
    }
    // Five units ahead of the camera. A camera at (0, 2, 0) looking along (0, 0, 1) gives (0, 2,
    // 5), and with right (1, 0, 0) the two handles of a new distance start at x = -1 and x = 1.
    return pose->Position + 5.0F * pose->Forward.normalized();
}

// Unlike Camera(), this ignores the replaceable provider and does not fall back to the scene's
// main camera. The returned function holds the camera pointer and not the controller, so it
// depends on the camera's lifetime alone.
shell::OverlayCameraSource MeasureController::LineCamera() const {
    interaction::IMainCameraInterface* camera = _mainCamera;
    if (camera == nullptr) {
        return {};
    }
    return [camera]() -> std::optional<shell::OverlayCamera> {
        return shell::OverlayCamera{camera->Position(), camera->Forward(), camera->NearClipPlane()};
    };
}

// The handle comes back with neither a position nor the lock and snap settings; the creating
// methods here set both afterwards.
std::shared_ptr<MeasureNode> MeasureController::CreatePointHandle() {
    auto node = std::make_shared<MeasureNode>(_raycasting, LineCamera());
    node->Label = std::make_unique<PositionLabel>();
    node->Label->SetLabels(LabelAxisX, LabelAxisY, LabelAxisZ);
    return node;
}

// Used for handles made for a distance; the handle of a point measurement goes without this view.
void MeasureController::AttachAdditionalInformationResultView(MeasureNode& node) {
    node.AdditionalResultView = std::make_unique<MeasureResultView>();
    node.AdditionalResultView->AutoFollow = true;
    node.AdditionalResultView->AddButton = true;
}

// Gives a new handle the settings that earlier events left behind, so it behaves like the handles
// that were there when they arrived. The locks are in scene axes.
void MeasureController::ApplyNodeSettings(MeasureNode& node) const {
    node.SetLockAxisX(_lockAxisX);
    node.SetLockAxisY(_lockAxisY);
    node.SetLockAxisZ(_lockAxisZ);
    node.KeepActiveObject = _keepActiveObjectInMeasureNodes;
}

std::shared_ptr<DistanceMeasurement> MeasureController::CreateDistanceMeasurement() {
    auto a = CreatePointHandle();
    auto b = CreatePointHandle();
    AttachAdditionalInformationResultView(*a);
    AttachAdditionalInformationResultView(*b);
    const Vector3 origin = GetMeasurementOrigin();
    const Vector3 right = CameraRight();
    a->SetPosition(origin - right);
    b->SetPosition(origin + right);
    // The locks are handed over only after both handles have been placed, so they do not take part
    // in the placing.
    ApplyNodeSettings(*a);
    ApplyNodeSettings(*b);
    return CreateDistanceMeasurement(a, b);
}

// Continues from an existing handle, which must not be null. The new segment shares nodeA and
// leaves its settings alone; with nodeA at (4, 0, 0) and right (1, 0, 0) the new handle starts at
// (5, 0, 0).
std::shared_ptr<DistanceMeasurement> MeasureController::CreateDistanceMeasurement(
    const std::shared_ptr<MeasureNode>& nodeA) {
    auto b = CreatePointHandle();
    AttachAdditionalInformationResultView(*b);
    b->SetPosition(nodeA->Position() + CameraRight());
    ApplyNodeSettings(*b);
    return CreateDistanceMeasurement(nodeA, b);
}

std::shared_ptr<DistanceMeasurement> MeasureController::CreateDistanceMeasurement(
    const std::shared_ptr<MeasureNode>& nodeA, const std::shared_ptr<MeasureNode>& nodeB) {
    auto segment = std::make_shared<DistanceMeasurement>();
    // Initialized before it is listed and activated, because activating switches on its edit mode
    // and Nodes() reads its two handles.
    segment->Initialize(nodeA, nodeB, *this);
    _measurements.push_back(segment);
    SetActiveMeasurement(segment.get());
    // Activating has already raised the revision, so one creation raises it more than once.
    // Compare revisions for difference, not to count measurements.
    Changed();
    return segment;
}

std::shared_ptr<ChainedMeasurement> MeasureController::CreateChainedMeasurement() {
    auto first = CreateDistanceMeasurement();
    auto chain = std::make_shared<ChainedMeasurement>(*this, first);
    // The chain itself is not put in the list, only its segment is. Other code here finds the
    // chain through the segment's parent, so the link is made before the chain starts.
    first->SetParent(chain);
    chain->Start();
    return chain;
}

std::shared_ptr<PointMeasurement> MeasureController::CreatePointMeasurement() {
    auto measurement = std::make_shared<PointMeasurement>();
    auto node = CreatePointHandle();
    node->SetPosition(GetMeasurementOrigin());
    measurement->Initialize(node, *this);
    ApplyNodeSettings(*node);
    _measurements.push_back(measurement);
    SetActiveMeasurement(measurement.get());
    Changed();
    return measurement;
}

// Holds a plain pointer without owning the measurement, so it has to be cleared before the
// measurement goes. Passing the active one again switches its edit mode off and on; null only ends
// the editing.
void MeasureController::SetActiveMeasurement(IMeasurement* measurement) {
    if (_activeMeasurement != nullptr) {
        _activeMeasurement->SetEditmode(false);
    }
    _activeMeasurement = measurement;
    if (_activeMeasurement != nullptr) {
        _activeMeasurement->SetEditmode(true);
    }
    Changed();
}

void MeasureController::DeleteMeasurement(const std::shared_ptr<IMeasurement>& measurement) {
    if (!measurement) {
        return;
    }
    // Kept alive until it has been destroyed, whoever else lets go of it meanwhile.
    const std::shared_ptr<IMeasurement> keep = measurement;
    // Done first, while the measurement is still whole, since leaving edit mode calls into it.
    if (_activeMeasurement == keep.get()) {
        SetActiveMeasurement(nullptr);
    }
    const auto found = std::find(_measurements.begin(), _measurements.end(), keep);
    if (found != _measurements.end()) {
        // Off the list before Destroy, so anything that calls back into the controller meanwhile
        // no longer meets it there. One that was never listed is still destroyed.
        _measurements.erase(found);
    }
    keep->Destroy();
    Changed();
}

// Looks up the owning pointer for a bare one. A measurement outside the list is deactivated and
// destroyed but not freed, as its owner is elsewhere; null does nothing.
void MeasureController::DeleteMeasurement(IMeasurement* measurement) {
    const auto found = std::find_if(_measurements.begin(), _measurements.end(),
                                    [&](const auto& m) { return m.get() == measurement; });
    if (found != _measurements.end()) {
        DeleteMeasurement(std::shared_ptr<IMeasurement>(*found));
    } else if (measurement != nullptr) {
        if (_activeMeasurement == measurement) {
            SetActiveMeasurement(nullptr);
        }
        measurement->Destroy();
    }
}

void MeasureController::DeleteAllMeasurements() {
    // Takes the front anew each round instead of iterating, because destroying one measurement may
    // change the list. Each round removes at least the front, so the loop ends.
    while (!_measurements.empty()) {
        DeleteMeasurement(std::shared_ptr<IMeasurement>(_measurements.front()));
    }
}

// Splits at each bar and assigns by position. "E|U|N" sets all three labels, "E" changes only X
// and keeps the others, "X||Z" blanks Y, and parts after the third are ignored.
void MeasureController::DefineAxisLabels(const std::string& concatenatedLabels) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto bar = concatenatedLabels.find('|', start);
        // The last part has no bar after it, and npos as the length means up to the end. For
        // "E|U|N" the starts are 0, 2 and 4.
        parts.push_back(concatenatedLabels.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    if (parts.size() > 0) {
        LabelAxisX = parts[0];
    }
    if (parts.size() > 1) {
        LabelAxisY = parts[1];
    }
    if (parts.size() > 2) {
        LabelAxisZ = parts[2];
    }
    // Handles keep their own copy of the labels, so existing ones are told here; later ones read
    // the new members when they are made.
    for (const auto& node : Nodes()) {
        if (node->Label) {
            node->Label->SetLabels(LabelAxisX, LabelAxisY, LabelAxisZ);
        }
    }
    Changed();
}

std::vector<std::shared_ptr<MeasureNode>> MeasureController::Nodes() const {
    std::vector<std::shared_ptr<MeasureNode>> nodes;
    std::unordered_set<const MeasureNode*> seen;
    const auto add = [&](const std::shared_ptr<MeasureNode>& node) {
        // The insert fails for a handle already seen: segments A-B and B-C give A, B, C, not B
        // twice.
        if (node && !node->Destroyed() && seen.insert(node.get()).second) {
            nodes.push_back(node);
        }
    };
    for (const auto& measurement : _measurements) {
        if (const auto* point = dynamic_cast<const PointMeasurement*>(measurement.get())) {
            add(point->Node());
        } else if (const auto* segment = dynamic_cast<const DistanceMeasurement*>(measurement.get())) {
            add(segment->NodeA());
            add(segment->NodeB());
        }
    }
    return nodes;
}

// Works on the list returned by Nodes(), which shares ownership, so the handles stay alive during
// the calls even if the measurements change.
template <typename F>
void MeasureController::ForEachNode(F&& f) {
    for (const auto& node : Nodes()) {
        f(*node);
    }
}

void MeasureController::GuiStateHandler_OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    switch (e.Key) {
        case core::ConfigKey::Measure:
            // Only switching off acts here; switching on creates nothing.
            if (!ReadsTrue(e.NewValue)) {
                DeleteAllMeasurements();
            }
            break;
        case core::ConfigKey::LockMeasureAxisX: {
            const bool v = e.GetNewValue<bool>();
            _lockAxisX = v;
            ForEachNode([v](MeasureNode& node) { node.SetLockAxisX(v); });
            break;
        }
        case core::ConfigKey::LockMeasureAxisY: {
            // Engineering north is scene z.
            const bool v = e.GetNewValue<bool>();
            // The keys name engineering axes and the members scene axes, so a true
            // LockMeasureAxisY makes LockAxisZ() true and leaves LockAxisY() as it was.
            _lockAxisZ = v;
            ForEachNode([v](MeasureNode& node) { node.SetLockAxisZ(v); });
            break;
        }
        case core::ConfigKey::LockMeasureAxisZ: {
            // Engineering elevation is scene y.
            const bool v = e.GetNewValue<bool>();
            _lockAxisY = v;
            ForEachNode([v](MeasureNode& node) { node.SetLockAxisY(v); });
            break;
        }
        case core::ConfigKey::MeasureNodeSnap: {
            const bool v = e.GetNewValue<bool>();
            _keepActiveObjectInMeasureNodes = v;
            ForEachNode([v](MeasureNode& node) { node.KeepActiveObject = v; });
            break;
        }
        case core::ConfigKey::GlobalMeasureUnit: {
            std::unordered_set<ChainedMeasurement*> chains;
            for (const auto& measurement : _measurements) {
                if (auto* segment = dynamic_cast<DistanceMeasurement*>(measurement.get())) {
                    segment->SetResultsText();
                    // Segments of one chain share a parent, and the set lets its labels be updated
                    // once, not once per segment: a chain of three segments gets one update.
                    if (auto chain = segment->Parent(); chain && chains.insert(chain.get()).second) {
                        chain->UpdateChildLabels();
                    }
                }
            }
            Changed();
            break;
        }
        default:
            break;
    }
}

}  // namespace qzr::tools
