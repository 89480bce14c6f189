/*
 * Loads one texture level in small steps, as coroutines that wait by yielding instead of blocking.
 * TextureLoadInfoJob drives an inner TextureLoadJob until its callback delivers the frames, has a
 * worker decode them, polls until that is done, then builds the texture and gives it to the
 * TextureState. Main thread and worker share one Decoding object, whose results are read only
 * after the job reports that it is done. A failed fetch or decoding is noted with the controller.
 */
#include "model/render/TextureLoadJob.h"

#include <exception>
#include <utility>

#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/TimeWatcher.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Texture2D.h"
#include "model/render/TextureLevelData.h"

namespace qzr::model::render {

namespace {

namespace SM = SerializationModel;

constexpr std::int32_t kAnisoLevel = 8;

// Levels are held as 8-bit RGBA whatever their files hold: a JPEG level decodes opaque.
void CheckTextureFormat(SM::ImageFileFormat format) {
    // An unexpected format only leaves a warning: the decoding is not steered by it and works from
    // the bytes themselves.
    if (format != SM::ImageFileFormat::Png && format != SM::ImageFileFormat::Jpeg) {
        core::Logger().LogWarning("Unknown texture file format: " +
                                  std::string(format == SM::ImageFileFormat::Unknown
                                                  ? "Unknown"
                                                  : std::to_string(static_cast<int>(format))));
    }
}

std::shared_ptr<engine::Texture> Build(DecodedTextureLevel decoded, SM::TextureType type) {
    std::shared_ptr<engine::Texture> texture;
    if (type == SM::TextureType::Cube) {
        auto cube = std::make_shared<engine::Cubemap>(decoded.Width, true);
        for (std::size_t face = 0; face < decoded.Faces.size(); ++face) {
            if (!decoded.Faces[face].empty()) {
                cube->SetPixels32(decoded.Faces[face], static_cast<engine::CubeFace>(face));
            }
        }
        cube->Apply(true, true);
        texture = cube;
    } else {
        texture = std::make_shared<engine::Texture2D>(
            decoded.Width, decoded.Height, std::move(decoded.Pixels), std::move(decoded.MipLevels));
    }
    texture->setFilterMode(engine::FilterMode::Trilinear);
    texture->setAnisoLevel(kAnisoLevel);
    return texture;
}

}  // namespace

// _enumerator is declared last and so is made after the members that Load reads. The coroutine
// refers to this object, so the job must stay where it was made.
TextureLoadJob::TextureLoadJob(SM::TextureInfo textureInfo, std::int32_t lodLevel,
                               const TextureController& textureController, ResultAction resultAction)
    : _textureInfo(std::move(textureInfo)),
      _lodLevel(lodLevel),
      _textureController(textureController),
      _resultAction(std::move(resultAction)),
      _enumerator(Load()) {}

bool TextureLoadJob::Step() {
    return _enumerator.Step();
}

core::Routine TextureLoadJob::Load() {
    const auto index = static_cast<std::size_t>(_lodLevel);
    if (_lodLevel < 0 || index >= _textureInfo.LodInfos.size() || !_textureInfo.LodInfos[index]) {
        _resultAction(std::nullopt);
        co_return;
    }
    SM::TextureFrameCollection frames;
    bool read = false;
    // Both locals live in the coroutine's frame, so they last across steps while the inner routine
    // fills them. The flag tells a failed read from a level that was read but holds no frame.
    co_yield _textureController.ReadLevelFrames(*_textureInfo.LodInfos[index], frames, read);
    if (read) {
        _resultAction(std::move(frames));
    } else {
        _resultAction(std::nullopt);
    }
}

TextureLoadInfoJob::TextureLoadInfoJob(TextureController::TextureLoadInfo loadInfo,
                                       std::shared_ptr<core::TimeWatcher> timeWatcher,
                                       TextureController& textureController)
    : LoadInfo(std::move(loadInfo)),
      _timeWatcher(std::move(timeWatcher)),
      _textureController(textureController),
      _enumerator(Load()) {}

bool TextureLoadInfoJob::Step() {
    return _enumerator.Step();
}

core::Routine TextureLoadInfoJob::Load() {
    TextureState& state = *LoadInfo.Texture;
    const SM::TextureInfo& info = state.TextureInfo();
    const auto index = static_cast<std::size_t>(LoadInfo.NewLod);
    if (LoadInfo.NewLod < 0 || index >= info.LodInfos.size() || !info.LodInfos[index]) {
        co_return;
    }
    const SM::TextureLodInfo level = *info.LodInfos[index];
    const SM::TextureType type = info.TextureType;
    if (type != SM::TextureType::TwoD && type != SM::TextureType::Cube) {
        co_return;  // a texture of no known kind keeps its stand-in
    }
    std::optional<SM::TextureFrameCollection> frames;
    TextureLoadJob fetch(
        info, LoadInfo.NewLod, _textureController,
        [&frames](std::optional<SM::TextureFrameCollection> result) { frames = std::move(result); });
    // Each step of this job runs one step of the fetch. Once that answers false the callback has
    // run, so unset frames mean that the fetch failed; otherwise decoding starts within the same
    // step.
    while (fetch.Step()) {
        co_yield nullptr;
    }
    if (!frames) {
        _textureController.NoteFailedLevel(info.Id, LoadInfo.NewLod);
        co_return;
    }
    CheckTextureFormat(level.FileFormat);

    // The decoding writes only into what the job shares with it; the registry's scope waits for it
    // when the registry goes first.
    struct Decoding {
        SM::TextureFrameCollection Frames;
        std::optional<DecodedTextureLevel> Level;
        std::string Error;
    };
    auto decoding = std::make_shared<Decoding>();
    decoding->Frames = std::move(*frames);
    frames.reset();
    const TextureDeviceLimits limits = _textureController.DeviceLimits();
    // The lambda holds copies and a share of the Decoding object but nothing that belongs to this
    // job, so it does not depend on the job staying alive.
    const auto job = _textureController.DecodeJobs().Start([decoding, level, type, limits] {
        try {
            // Exceptions are kept as text for the main thread to log; catching std::exception
            // covers a failed allocation too.
            decoding->Level = DecodeTextureLevel(decoding->Frames, level, type, limits);
        } catch (const std::exception& error) {
            decoding->Error = error.what();
        }
        // Frees the encoded frames after success and failure alike, as the shared object itself
        // lives on until the coroutine lets go of it.
        decoding->Frames = {};
    });
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    if (!decoding->Level) {
        if (!decoding->Error.empty()) {
            core::Logger().LogError(decoding->Error + " (the texture keeps what it shows)");
        }
        _textureController.NoteFailedLevel(info.Id, LoadInfo.NewLod);
        co_return;
    }
    // Building copies the pixels once more, on the main thread: within the frame's budget.
    if (!_timeWatcher->AnyTimeLeft()) {
        co_yield nullptr;
    }
    std::shared_ptr<engine::Texture> built = Build(std::move(*decoding->Level), type);
    state.UpdateTexture(built, built, LoadInfo.NewLod);
}

}  // namespace qzr::model::render
