#pragma once

// Pictures of the 3D view in a fixed size, whatever the window's: a simple capture draws the scene as it
// is in one frame; a capture in best model quality loads every visible part at full detail batch by batch
// (the printing load order), draws each batch into the same picture without clearing it, and unloads it
// before the next, so that a plant larger than the device holds at once is drawn whole.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/Routine.h"
#include "model/render/IScreenshotService.h"
#include "model/render/ScreenshotParameters.h"

namespace qzr::engine {
class Texture2D;
}
namespace qzr::interaction {
class IMainCameraInterface;
}
namespace qzr::interaction::views {
class CommonViewsController;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::meshes {
class AspectController;
}
namespace qzr::model::render {
class DayNightCycle;
class MeshController;
class RenderBuffer;
}  // namespace qzr::model::render
namespace qzr::shell {
class ILoadingScreen;
}

namespace qzr::output {

class PrintingLoadOrderCalculator;

// What the capture routines pass on among themselves.
struct InternalScreenshotParameters {
    model::render::ScreenshotParameters UserParameters;
    // Draw into the buffer without clearing it first (false when not set).
    std::optional<bool> DontClear;
    // The layers the main camera draws (the render controller's own choice when not set).
    std::optional<std::int32_t> LayerMask;
};

// What a capture works with, each asked as the capture begins (null while it is not there).
struct PrintingServices {
    // The view cube, kept off the screen's margins while a picture is drawn.
    std::function<interaction::views::CommonViewsController*()> Views;
    // Shows the progress of a capture in best quality.
    std::function<shell::ILoadingScreen*()> Loading;
    // The sun's cycle, stopped while the batches are drawn so that they are all lit alike.
    std::function<model::render::DayNightCycle*()> DayNight;
    // The loaded model: its elements, aspects and streamed meshes.
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<model::meshes::AspectController*()> Aspects;
    std::function<model::render::MeshController*()> Meshes;
};

class PrintingUtilities final : public model::render::IScreenshotService {
public:
    using TextureAction = std::function<void(std::shared_ptr<engine::Texture2D>)>;
    using RoutineFactory = std::function<core::Routine()>;
    // The automatic labels are still being placed.
    using LabelingActive = std::function<bool()>;
    // Told of every render pass (its parameters), and of each batch calculator as it is installed; for
    // the program's tests of the capture.
    struct Observers {
        std::function<void(const InternalScreenshotParameters&)> OnRender;
        std::function<void(const PrintingLoadOrderCalculator&)> OnBatchDrawn;
    };

    // `camera`: the main camera whose field of view a capture may change and whose rest it waits for; it
    // outlives this service (or is null). `labelingActive` may be empty (no labelling to wait for); an
    // empty getter of `services` finds nothing.
    PrintingUtilities(interaction::IMainCameraInterface* camera, LabelingActive labelingActive,
                      PrintingServices services);

    void SetObservers(Observers observers) { _observers = std::move(observers); }

    // A simple capture within the calling frame. A preparation routine or ModelInBestQuality is an
    // ArgumentError.
    std::vector<std::uint8_t> TakeImmediateScreenshot(const model::render::ScreenshotParameters& parameters);
    core::Routine TakeScreenshot(BytesAction resultAction,
                                 model::render::ScreenshotParameters parameters) override;
    core::Routine WaitForModelAndTakeScreenshot(BytesAction resultAction,
                                                model::render::ScreenshotParameters parameters) override;
    // Runs `routine` (if any) to its end, then waits until the camera rests, the model has no work and the
    // automatic labelling is done. There is no time limit.
    core::Routine WaitForModelLoading(RoutineFactory routine);
    core::Routine WaitAndGetScreenContent(TextureAction resultAction,
                                          InternalScreenshotParameters parameters);
    core::Routine GetHighDetailScreenContentTexture(TextureAction resultAction,
                                                    InternalScreenshotParameters parameters);
    std::shared_ptr<engine::Texture2D> GetScreenContentTexture(
        const InternalScreenshotParameters& parameters);
    // One render pass into every target of the buffer.
    void GetScreenContent(const InternalScreenshotParameters& parameters,
                          model::render::RenderBuffer& buffer);
    // JPEG at the compression quality (90 when not set) or PNG; PNG keeps the alpha channel.
    static std::vector<std::uint8_t> ConvertTextureToImage(const engine::Texture2D& texture,
                                                           const InternalScreenshotParameters& parameters);
    static std::unique_ptr<model::render::RenderBuffer> CreateRenderBuffer(
        const model::render::ScreenshotParameters& parameters);

private:
    bool ModelSettled() const;

    interaction::IMainCameraInterface* _camera;
    LabelingActive _labelingActive;
    PrintingServices _services;
    Observers _observers;
};

}  // namespace qzr::output
