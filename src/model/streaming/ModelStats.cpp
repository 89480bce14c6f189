#include "model/streaming/ModelStats.h"

namespace qzr::model::streaming {

std::atomic<std::int32_t> ModelStats::TrianglesCount{0};
std::atomic<std::int32_t> ModelStats::SceneObjectCount{0};
std::atomic<float> ModelStats::FramesPerSecond{0.0F};
std::atomic<float> ModelStats::LoadPercent{0.0F};
std::atomic<bool> ModelStats::InitialLoadingDone{false};
std::atomic<float> ModelStats::LastGcTime{0.0F};
std::atomic<bool> ModelStats::ShowStats{false};
std::atomic<bool> ModelStats::_meshControllerWorking{false};
std::atomic<bool> ModelStats::_meshCombinerWorking{false};
std::atomic<bool> ModelStats::_panoramaProjectionControllerWorking{false};
std::atomic<bool> ModelStats::_shapeRendererWorking{false};
std::atomic<bool> ModelStats::_lastWorkingState{false};

core::ConcurrentEvent<>& ModelStats::StoppedWork() {
    static core::ConcurrentEvent<> event;
    return event;
}

bool ModelStats::Working() {
    return _meshControllerWorking || _meshCombinerWorking || _panoramaProjectionControllerWorking ||
           _shapeRendererWorking;
}

void ModelStats::SetMeshControllerWorking(bool value) {
    _meshControllerWorking = value;
    CheckWorkingState();
}

void ModelStats::SetMeshCombinerWorking(bool value) {
    _meshCombinerWorking = value;
    CheckWorkingState();
}

void ModelStats::SetPanoramaProjectionControllerWorking(bool value) {
    _panoramaProjectionControllerWorking = value;
    CheckWorkingState();
}

void ModelStats::SetShapeRendererWorking(bool value) {
    _shapeRendererWorking = value;
    CheckWorkingState();
}

void ModelStats::CheckWorkingState() {
    const bool working = Working();
    if (!working && _lastWorkingState.exchange(working)) {
        StoppedWork().Invoke();
        return;
    }
    _lastWorkingState = working;
}

}  // namespace qzr::model::streaming
