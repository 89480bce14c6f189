#pragma once

// Renders the objects of a drawing off-screen, three times (object identity, depth, surface normal), with
// an orthographic camera of its own, decodes the pictures into maps and finds the edges: the edge image
// of a drawing area. The objects are drawn from meshes handed in, so nothing of the 3D view changes.
// GetScreenShot draws the whole loaded model of the 3D view instead, batch by batch, with a replacement
// shader.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Generator.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/CancellationToken.h"
#include "core/jobs/Routine.h"
#include "math/types/Color32.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "model/render/RenderController.h"
#include "output/drawings/Grid.h"

namespace qzr::engine {
class Mesh;
class Shader;
}  // namespace qzr::engine

namespace qzr::interaction {
class IMainCameraInterface;
}
namespace qzr::model::elements {
class ElementStorage;
}
namespace qzr::model::meshes {
class AspectController;
}
namespace qzr::model::render {
class MeshController;
class RenderBuffer;
}  // namespace qzr::model::render
namespace qzr::output {
class PrintingUtilities;
}

namespace qzr::output::drawings {

// One mesh of an object, placed in the scene.
struct ObjectMesh {
    std::shared_ptr<engine::Mesh> Mesh;
    math::types::Matrix4x4 Matrix = math::types::Matrix4x4::identity;
};

// Where the drawing camera stands and what it sees (scene coordinates, metres).
struct DrawingCamera {
    math::types::Vector3 Position;
    math::types::Quaternion Rotation = math::types::Quaternion::identity;
    // The height of the view; the width follows from the picture's sides.
    float OrthographicHeight = 1.0F;
    float NearClipPlane = 0.01F;
    float FarClipPlane = 1000.0F;
    int Width = 1;
    int Height = 1;
    // The world size of one pixel.
    float DistancePerPixel = 0.001F;
};

// What a pass over the whole loaded model uses; each outlives the pass, or is null (no camera size to
// set, no meshes to load batch by batch, no settling to wait for).
struct ScreenShotServices {
    interaction::IMainCameraInterface* Camera = nullptr;
    model::render::MeshController* Meshes = nullptr;
    // The loaded model's elements (none: no model to draw) and a getter of its aspects, which the
    // passes' load order honours (it may answer null).
    std::shared_ptr<model::elements::ElementStorage> Elements;
    std::function<const model::meshes::AspectController*()> Aspects;
    PrintingUtilities* Printing = nullptr;
    // Told of every render of the buffer; may be empty.
    std::function<void(const model::render::RenderController::RenderOptions&)> OnRender;
};

// The picture of a pass over the loaded model: the main camera's view, orthographic and `OrthographicHeight`
// high, in `Width` x `Height` pixels of `DistancePerPixel` metres.
struct ModelView {
    int Width = 1;
    int Height = 1;
    float OrthographicHeight = 1.0F;
    float DistancePerPixel = 0.001F;
};

// The three maps of the drawing's objects drawn over the loaded model.
struct ModelMaps {
    Grid<std::uint32_t> Ids;
    Grid<float> Depths;
    Grid<math::types::Vector3> Normals;
};

class ObjectRendering {
public:
    using RenderOptions = model::render::RenderController::RenderOptions;
    // One step of a pass: none while it waits for the next frame, the result once, as the last step.
    template <typename T>
    using Steps = base::Generator<std::optional<T>>;

    // The programs that draw the three pictures: each object unlit in its index colour; the eye distance
    // between the clip planes packed into four channels; the view-space normal in stereographic packing.
    struct Shaders {
        std::shared_ptr<engine::Shader> ObjectId;
        std::shared_ptr<engine::Shader> Depth;
        std::shared_ptr<engine::Shader> Normal;
    };
    // The program's three shaders, registered in the shader library on first use.
    static const Shaders& DrawingShaders();

    // objects[i] are the meshes of object i. ArgumentError "objects must not be empty" for none; an
    // InvalidOperationError when there are more objects than index colours.
    explicit ObjectRendering(std::vector<std::vector<ObjectMesh>> objects);

    // The edge image (object indices, BackgroundColor elsewhere), rendered and computed within the
    // calling frame. Needs a current graphics device.
    Grid<std::uint32_t> RenderEdges(const DrawingCamera& camera) const;
    // The same across frames: one pass a frame, then the maps' decoding and the edge test as a worker
    // job that the routine polls once a frame; `resultAction` is called once at the end, never when the
    // token is cancelled first.
    core::Routine Render(std::function<void(Grid<std::uint32_t>)> resultAction, DrawingCamera camera,
                         std::shared_ptr<core::CancellationToken> cancellationToken) const;

    // The drawing's objects (3D elements; an object's index is its place in the list) as the main camera
    // sees them in the loaded model: every other element hidden, each object in its index colour, and
    // three passes over the whole model (identity, depth, normal), each batch by batch in the printing
    // load order. The enabled states and colours of the elements come back when the steps end, however
    // they end. ArgumentError "objects must not be empty" for none; an InvalidOperationError for more
    // objects than index colours. Main thread, one step a frame; the maps are the last step, none when
    // the token is cancelled first.
    static Steps<ModelMaps> RenderModelMaps(std::vector<model::elements::ElementIdentifier> objects,
                                            ModelView view,
                                            std::shared_ptr<core::CancellationToken> cancellationToken,
                                            ScreenShotServices services);
    // The edge image of those maps, found on a worker job; `resultAction` is called once at the end,
    // never when the token is cancelled first.
    static core::Routine RenderModel(std::vector<model::elements::ElementIdentifier> objects,
                                     std::function<void(Grid<std::uint32_t>)> resultAction, ModelView view,
                                     std::shared_ptr<core::CancellationToken> cancellationToken,
                                     ScreenShotServices services);

    // One picture of every object drawn by `shader` (row 0 at the top), cleared to black.
    Grid<math::types::Color32> RenderPass(const std::shared_ptr<engine::Shader>& shader,
                                          const DrawingCamera& camera) const;

    // Every target of `buffer` rendered with the replacement shader and the options.
    static void RenderBuffer(const std::shared_ptr<engine::Shader>& shader,
                             model::render::RenderBuffer& buffer, RenderOptions options,
                             const ScreenShotServices& services);
    // The buffer's pixels (row 0 at the top), as the only and last step.
    static Steps<Grid<math::types::Color32>> ConvertBuffer(model::render::RenderBuffer& buffer);

    // The whole loaded model drawn into `buffer` with the replacement shader and the main camera made
    // orthographic of `orthographicSize`: the buffer cleared to black (white for the depth program, the
    // far plane), then the model's parts loaded batch by batch in the printing load order (no frustum
    // culling), each batch drawn over the last once the model has settled. The pixels are read back and
    // converted on a worker job; the converted value is the last step. The camera's size and the mesh
    // controller's load order come back as they were once the pass ends, whether it finished, failed or
    // was dropped early. Main thread; the caller advances the steps once a frame. A conversion that fails
    // ends the pass with its error.
    template <typename T>
    static Steps<T> GetScreenShot(std::shared_ptr<engine::Shader> shader, model::render::RenderBuffer& buffer,
                                  float orthographicSize,
                                  std::function<T(Grid<math::types::Color32>)> conversion,
                                  ScreenShotServices services) {
        Steps<Grid<math::types::Color32>> pass =
            ModelPicture(std::move(shader), buffer, orthographicSize, std::move(services));
        std::optional<Grid<math::types::Color32>> pixels;
        for (auto& step : pass) {
            if (step) {
                pixels = std::move(*step);
                break;
            }
            co_yield std::nullopt;
        }
        if (!pixels) {
            co_return;
        }
        // Shared with the job: a pass dropped while it converts leaves the job its own data.
        struct Work {
            Grid<math::types::Color32> Pixels;
            std::optional<T> Result;
            std::string Failure;
        };
        auto work = std::make_shared<Work>();
        work->Pixels = std::move(*pixels);
        auto job = std::make_shared<core::VoidAsyncJob>([work, conversion = std::move(conversion)] {
            try {
                work->Result = conversion(std::move(work->Pixels));
            } catch (const std::exception& error) {
                work->Failure = error.what();
            }
        });
        job->Start();
        while (!job->IsDone()) {
            co_yield std::nullopt;
        }
        if (!work->Result) {
            throw base::InvalidOperationError(
                "The picture of the model cannot be converted: " +
                (work->Failure.empty() ? std::string("no value") : work->Failure));
        }
        co_yield std::move(work->Result);
    }

private:
    // Steps 1 to 8 of GetScreenShot: the pixels as the last step, the restoration when the steps go.
    static Steps<Grid<math::types::Color32>> ModelPicture(std::shared_ptr<engine::Shader> shader,
                                                          model::render::RenderBuffer& buffer,
                                                          float orthographicSize,
                                                          ScreenShotServices services);

    std::vector<std::vector<ObjectMesh>> _objects;
    std::vector<math::types::Color32> _colors;
};

}  // namespace qzr::output::drawings
