#pragma once

// Loading one level of detail of a texture: its frames (TextureLoadJob), and the device texture built from
// them for the registry's plan (TextureLoadInfoJob). Both are stepped from the main thread, once a frame,
// until a step answers false; the decoding runs on a worker of the registry.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/Routine.h"
#include "model/render/TextureController.h"
#include "model/schema/TextureMessages.h"

namespace qzr::core {
class TimeWatcher;
}

namespace qzr::model::render {

// Fetches the frames of one level: from the registry's own store for a texture added at run time (in
// the first step), else from the level's file in the model package. The result action is called once,
// with no frames when the file could not be fetched or read.
class TextureLoadJob {
public:
    using ResultAction = std::function<void(std::optional<SerializationModel::TextureFrameCollection>)>;

    // The registry must outlive the job.
    TextureLoadJob(SerializationModel::TextureInfo textureInfo, std::int32_t lodLevel,
                   const TextureController& textureController, ResultAction resultAction);
    TextureLoadJob(const TextureLoadJob&) = delete;
    TextureLoadJob& operator=(const TextureLoadJob&) = delete;

    // True while the job needs more frames.
    bool Step();

private:
    core::Routine Load();

    SerializationModel::TextureInfo _textureInfo;
    std::int32_t _lodLevel;
    const TextureController& _textureController;
    ResultAction _resultAction;
    core::Routine _enumerator;
};

// Carries out one load of the registry's plan: fetches the level's frames, decodes them on a worker (the
// claimed size checked first), builds the 2D or cube texture with mipmaps and trilinear filtering and
// hands it to the texture's state, which shows it from then on. A level that cannot be fetched, checked
// or decoded leaves the state as it was; the registry keeps the level out of its plans for a while.
class TextureLoadInfoJob {
public:
    TextureLoadInfoJob(TextureController::TextureLoadInfo loadInfo,
                       std::shared_ptr<core::TimeWatcher> timeWatcher, TextureController& textureController);
    TextureLoadInfoJob(const TextureLoadInfoJob&) = delete;
    TextureLoadInfoJob& operator=(const TextureLoadInfoJob&) = delete;

    // True while the job needs more frames; on the step that answers false the state has its level (or
    // the load failed).
    bool Step();

    const TextureController::TextureLoadInfo LoadInfo;

private:
    core::Routine Load();

    std::shared_ptr<core::TimeWatcher> _timeWatcher;
    TextureController& _textureController;
    core::Routine _enumerator;
};

}  // namespace qzr::model::render
