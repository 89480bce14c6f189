#pragma once

#include <atomic>
#include <cstdint>

#include "core/messages/ConcurrentEvent.h"

namespace qzr::model::streaming {

// Loading statistics and the working flags of the streaming components, one set for the whole process.
// Components that must wait for the model to be fully loaded read Working or listen to StoppedWork,
// which is raised when the last working flag clears. Values are written on the main thread; the
// numbers are atomics so that the overlay and benchmarks may read them from anywhere.
class ModelStats {
public:
    ModelStats() = delete;

    static core::ConcurrentEvent<>& StoppedWork();

    static std::atomic<std::int32_t> TrianglesCount;
    static std::atomic<std::int32_t> SceneObjectCount;
    static std::atomic<float> FramesPerSecond;
    // Progress of the running mesh update pass, 0 to 100.
    static std::atomic<float> LoadPercent;
    static std::atomic<bool> InitialLoadingDone;
    static std::atomic<float> LastGcTime;
    static std::atomic<bool> ShowStats;

    static bool MeshControllerWorking() { return _meshControllerWorking; }
    static bool MeshCombinerWorking() { return _meshCombinerWorking; }
    static bool PanoramaProjectionControllerWorking() { return _panoramaProjectionControllerWorking; }
    static bool ShapeRendererWorking() { return _shapeRendererWorking; }
    // Each setter stores the flag and raises StoppedWork when no flag is left set.
    static void SetMeshControllerWorking(bool value);
    static void SetMeshCombinerWorking(bool value);
    static void SetPanoramaProjectionControllerWorking(bool value);
    static void SetShapeRendererWorking(bool value);

    static bool Working();

private:
    static void CheckWorkingState();

    static std::atomic<bool> _meshControllerWorking;
    static std::atomic<bool> _meshCombinerWorking;
    static std::atomic<bool> _panoramaProjectionControllerWorking;
    static std::atomic<bool> _shapeRendererWorking;
    static std::atomic<bool> _lastWorkingState;
};

}  // namespace qzr::model::streaming
