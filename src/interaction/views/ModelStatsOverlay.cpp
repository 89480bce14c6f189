/*
 * Keeps a block of statistics text and the loading circle's fill up to date, frame by frame.
 * Update checks the key chord, smooths the frame time, converts the load percentage and, while the
 * statistics are on, has BuildText renew the text. Whether they are on is held in the static
 * ModelStats::ShowStats, not in the component, so code elsewhere can read the same switch. The
 * instance is registered with the locator in Awake and taken out again at its end.
 */
#include "interaction/views/ModelStatsOverlay.h"

#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/BoundingBoxDrawer.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"
#include "model/render/ShapeRenderer.h"
#include "model/streaming/ModelStats.h"

namespace qzr::interaction::views {

namespace {

using model::streaming::ModelStats;

}  // namespace

// Unregisters as OnDestroy does, so that the locator keeps no pointer to this object on either
// path.
ModelStatsOverlay::~ModelStatsOverlay() {
    core::InstanceLocator::UnregisterInstance<ModelStatsOverlay>(this);
}

void ModelStatsOverlay::Awake() {
    core::InstanceLocator::RegisterInstance<ModelStatsOverlay>(this, false);
}

void ModelStatsOverlay::OnDestroy() {
    core::InstanceLocator::UnregisterInstance<ModelStatsOverlay>(this);
}

void ModelStatsOverlay::Toggle() {
    ModelStats::ShowStats = !ModelStats::ShowStats;
    // Both branches leave _lastUpdate in a known state: 0 when switched off, the present time when
    // switched on. The latter stops Update from building the text a second time in the same frame.
    _lastUpdate = 0.0;
    if (!ModelStats::ShowStats) {
        _text.clear();
    } else {
        _text = BuildText();
        _lastUpdate = core::Time::RealtimeSinceStartup();
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void ModelStatsOverlay::Update() {
    if (engine::Input::GetButtonDown("ShowStatistics") && DiagnosticChordHeld()) {
        Toggle();
    }
    // Exponential smoothing: each frame closes a tenth of the gap to the measured time. From 0
    // with steady 20 ms frames it gives 2 ms, then 3.8 ms, so the first readings after the start
    // show too high a frame rate.
    deltaTime += (static_cast<float>(core::Time::DeltaTime()) - deltaTime) * 0.1F;
    // Stays ahead of the early return, because the loading circle needs its fill while the
    // statistics are off. 45 percent becomes 0.45.
    _loadingCircleThreshold = ModelStats::LoadPercent.load() * 0.01F;
    if (!ModelStats::ShowStats) {
        return;
    }
    const double now = core::Time::RealtimeSinceStartup();
    // Text built at 10.0 s stays until the first frame after 11.0 s.
    if (now > _lastUpdate + 1.0) {
        _text = BuildText();
        _lastUpdate = now;
    }
}

std::string ModelStatsOverlay::BuildText() const {
    // Although const, this method writes the shared FramesPerSecond, which is therefore only as
    // fresh as the last build. A smoothed time of 0 gives 0 rather than a division by zero.
    ModelStats::FramesPerSecond = deltaTime > 0.0F ? 1.0F / deltaTime : 0.0F;
    std::string selected;
    const Selection* selection = _selection.Get();
    // The name stays empty when there is no selection object, nothing is selected or no element
    // store is available; the line itself is still printed.
    if (const auto id = selection != nullptr ? selection->SelectedObject() : std::nullopt) {
        if (const auto* elements = LoadedModelServices::Ask(_model.Elements)) {
            selected = elements->GetUid(*id).ToString();
        }
    }
    const auto* shapes = LoadedModelServices::Ask(_model.Shapes);
    const auto* camera = _camera;
    const math::types::Vector3 position = camera != nullptr ? camera->Position() : math::types::Vector3::zero;
    std::string text;
    text += core::Format("Frame time: {0:0.0} ms ({1:0.0} fps)", deltaTime * 1000.0F,
                         ModelStats::FramesPerSecond.load()) +
            "\n";
    text += core::Format("Resolution: {0} x {1}", engine::Screen::width(), engine::Screen::height()) + "\n";
    text += core::Format("Selected Object: {0}", selected) + "\n";
    text += core::Format("Triangles Count: {0}", ModelStats::TrianglesCount.load()) + "\n";
    text += "\n";
    text += "ShapeRenderer:\n";
    text +=
        core::Format("Unique triangles count: {0}", shapes != nullptr ? shapes->UniqueTriangles() : 0) + "\n";
    text +=
        core::Format("Total triangles count: {0}", shapes != nullptr ? shapes->TotalTriangles() : 0) + "\n";
    text += core::Format("Instances count: {0}", shapes != nullptr ? shapes->InstancesCount() : 0) + "\n";
    text += core::Format("Mesh groups count: {0}", shapes != nullptr ? shapes->MeshGroupsCount() : 0) + "\n";
    text += core::Format("Procedural groups count: {0}",
                         shapes != nullptr ? shapes->ProceduralGroupsCount() : 0) +
            "\n";
    text += "\n";
    text += core::Format("Scene objects count: {0}", ModelStats::SceneObjectCount.load()) + "\n";
    text += core::Format("Camera Mode: {0}", MainCameraController::CurrentCameraModeName()) + "\n";
    text += core::Format("Camera position: ({0:0.0}, {1:0.0}, {2:0.0})", position.x, position.y, position.z) +
            "\n";
    text += core::Format("Last GC time: {0}", ModelStats::LastGcTime.load()) + "\n";
    text += core::Format("Loaded %: {0:0.0}", ModelStats::LoadPercent.load());
    return text;
}

}  // namespace qzr::interaction::views
