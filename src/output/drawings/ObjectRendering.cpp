#include "output/drawings/ObjectRendering.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/elements/ElementProperties.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/ClippedPartSet.h"
#include "model/render/MeshController.h"
#include "model/render/RenderBuffer.h"
#include "model/render/ShapeRendererPasses.h"
#include "output/drawings/EdgeDetector.h"
#include "output/screenshots/PrintingLoadOrderCalculator.h"
#include "output/screenshots/PrintingUtilities.h"

namespace qzr::output::drawings {

namespace {

using math::types::Color;
using math::types::Color32;

// The layer the drawing camera draws alone.
constexpr std::int32_t kDrawingLayer = 30;

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixVP;
out vec3 viewPosition;
out vec3 viewNormal;
out vec4 vertexColor;
void main() {
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    viewPosition = (_MatrixV * world).xyz;
    viewNormal = mat3(_MatrixV) * mat3(_ObjectToWorld) * inNormal;
    vertexColor = inColor;
    gl_Position = _MatrixVP * world;
}
)";

// The model's meshes carry their objects' colours per vertex (white where a mesh has none).
constexpr const char* kObjectIdFragment = R"(
in vec3 viewPosition;
in vec3 viewNormal;
in vec4 vertexColor;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color * vertexColor; }
)";

// v in [0, 1] from the near to the far clip distance, as r + g / 255 + b / 255² + a / 255³.
constexpr const char* kDepthFragment = R"(
in vec3 viewPosition;
in vec3 viewNormal;
in vec4 vertexColor;
uniform float _DrawingNear;
uniform float _DrawingFar;
out vec4 fragColor;
void main() {
    float v = clamp((-viewPosition.z - _DrawingNear) / (_DrawingFar - _DrawingNear), 0.0, 1.0);
    vec4 digits = vec4(0.0);
    float rest = v;
    for (int i = 0; i < 4; ++i) {
        float digit = i < 3 ? floor(rest * 255.0) : floor(rest * 255.0 + 0.5);
        digit = clamp(digit, 0.0, 255.0);
        digits[i] = digit / 255.0;
        rest = rest * 255.0 - digit;
    }
    fragColor = digits;
}
)";

// The view-space normal, turned towards the camera, in stereographic packing.
constexpr const char* kNormalFragment = R"(
in vec3 viewPosition;
in vec3 viewNormal;
in vec4 vertexColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(viewNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    if (n.z < 0.0) {
        n = -n;
    }
    const float scale = 1.7777;
    vec2 encoded = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
    fragColor = vec4(encoded, 0.0, 1.0);
}
)";

Color ToColor(const Color32& c) {
    return {c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F};
}

// Finds the edges with `detect` on a worker job, polled once a frame, into `edges`; a detection that
// fails ends the routine with its error. The job holds what `detect` holds, so a routine abandoned while
// the job runs leaves it its data; `edges` is written only by the routine, after the job has ended.
core::Routine FindEdges(std::function<Grid<std::uint32_t>()> detect,
                        std::optional<Grid<std::uint32_t>>& edges) {
    struct Work {
        Grid<std::uint32_t> Edges;
        std::string Failure;
        bool Finished = false;
    };
    auto work = std::make_shared<Work>();
    auto job = std::make_shared<core::VoidAsyncJob>([work, detect = std::move(detect)] {
        try {
            work->Edges = detect();
            work->Finished = true;
        } catch (const std::exception& error) {
            work->Failure = error.what();
        }
    });
    job->Start();
    while (!job->IsDone()) {
        co_yield job;
    }
    if (!work->Finished) {
        throw std::runtime_error("The edges of the drawing cannot be found: " +
                                 (work->Failure.empty() ? std::string("the worker stopped") : work->Failure));
    }
    edges = std::move(work->Edges);
}

// The drawing's objects shown alone, each in its index colour, while it lives: every other element of
// the 3D model is disabled, and the mesh controller (if any) shows the elements' own colours, whatever
// colour mode is on. The enabled states of all elements, the part colours of the objects and the colour
// mode come back as they were when it goes.
class IndexColouring {
public:
    IndexColouring(model::elements::ElementStorage& storage,
                   const std::vector<model::elements::ElementIdentifier>& objects,
                   model::render::MeshController* meshes)
        : _storage(storage), _meshes(meshes), _ownColorsOnly(meshes != nullptr && meshes->OwnColorsOnly()) {
        if (_meshes != nullptr) {
            _meshes->SetOwnColorsOnly(true);
        }
        for (model::elements::ElementProperties element : storage.AllElementProperties()) {
            _enabled.push_back(element.GetEnabled());
        }
        for (const model::elements::ElementIdentifier& id : objects) {
            model::elements::ElementProperties element = storage.GetElementProperties(id);
            std::vector<std::optional<Color32>> colours;
            for (std::int32_t part = 0; part < element.PartsCount(); ++part) {
                colours.push_back(element.GetOverriddenPartColor(part));
            }
            _colours.emplace_back(id, std::move(colours));
        }
        for (model::elements::ElementProperties element : storage.AllElementProperties()) {
            element.SetEnabled(false);
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            model::elements::ElementProperties element = storage.GetElementProperties(objects[i]);
            element.SetFilledColor(PixelInfo::ConvertIdToColor(static_cast<std::uint32_t>(i)));
            element.SetEnabled(true);
        }
    }
    IndexColouring(const IndexColouring&) = delete;
    IndexColouring& operator=(const IndexColouring&) = delete;
    ~IndexColouring() {
        for (auto& [id, colours] : _colours) {
            _storage.GetElementProperties(id).SetPartColors(colours);
        }
        std::size_t row = 0;
        for (model::elements::ElementProperties element : _storage.AllElementProperties()) {
            if (row < _enabled.size()) {
                element.SetEnabled(_enabled[row]);
            }
            ++row;
        }
        if (_meshes != nullptr) {
            _meshes->SetOwnColorsOnly(_ownColorsOnly);
        }
    }

private:
    model::elements::ElementStorage& _storage;
    model::render::MeshController* _meshes;
    bool _ownColorsOnly;
    std::vector<bool> _enabled;
    std::vector<std::pair<model::elements::ElementIdentifier, std::vector<std::optional<Color32>>>> _colours;
};

}  // namespace

const ObjectRendering::Shaders& ObjectRendering::DrawingShaders() {
    static const Shaders shaders = [] {
        engine::RenderState state;
        state.cull = engine::CullMode::Off;
        Shaders made{
            engine::ShaderLibrary::Register("Hidden/DrawingObjectId", kVertex, kObjectIdFragment, state),
            engine::ShaderLibrary::Register("Hidden/DrawingDepth", kVertex, kDepthFragment, state),
            engine::ShaderLibrary::Register("Hidden/DrawingNormal", kVertex, kNormalFragment, state)};
        for (const auto& shader : {made.ObjectId, made.Depth, made.Normal}) {
            shader->defaults().SetColor("_Color", Color(1, 1, 1, 1));
            // As replacement programs over the whole model they draw the shape renderer's meshes too.
            model::render::ShapeRendererPasses::AddReplacementVariant(*shader);
        }
        return made;
    }();
    return shaders;
}

ObjectRendering::ObjectRendering(std::vector<std::vector<ObjectMesh>> objects)
    : _objects(std::move(objects)) {
    if (_objects.empty()) {
        throw base::ArgumentError("objects must not be empty");
    }
    _colors.reserve(_objects.size());
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        _colors.push_back(
            PixelInfo::ConvertIdToColor(static_cast<std::uint32_t>(std::min<std::size_t>(i, 0xFFFFFFFFu))));
    }
}

Grid<Color32> ObjectRendering::RenderPass(const std::shared_ptr<engine::Shader>& shader,
                                          const DrawingCamera& view) const {
    auto target = std::make_shared<engine::RenderTexture>(view.Width, view.Height, 24);
    engine::SceneObject* holder = engine::SceneObject::Create("Drawing Camera");
    struct Destroy {
        engine::SceneObject* object;
        ~Destroy() { engine::DestroyImmediate(object); }
    } destroy{holder};
    holder->transform().setPosition(view.Position);
    holder->transform().setRotation(view.Rotation);
    auto* camera = holder->AddComponent<engine::Camera>();
    camera->setEnabled(false);
    camera->setOrthographic(true);
    camera->setOrthographicSize(view.OrthographicHeight * 0.5F);
    camera->setNearClipPlane(view.NearClipPlane);
    camera->setFarClipPlane(view.FarClipPlane);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    // Black is "no object"; in the depth picture the empty background lies on the far plane.
    camera->setBackgroundColor(shader == DrawingShaders().Depth ? Color(1, 1, 1, 1) : Color(0, 0, 0, 0));
    camera->setCullingMask(1 << kDrawingLayer);
    camera->setTargetTexture(target);

    auto material = std::make_shared<engine::Material>(shader);
    material->SetFloat("_DrawingNear", view.NearClipPlane);
    material->SetFloat("_DrawingFar", view.FarClipPlane);
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        auto properties = std::make_shared<engine::MaterialPropertyBlock>();
        properties->SetColor("_Color", ToColor(_colors[i]));
        for (const ObjectMesh& mesh : _objects[i]) {
            if (mesh.Mesh != nullptr) {
                engine::Graphics::DrawMesh(mesh.Mesh, mesh.Matrix, material, kDrawingLayer, camera, 0,
                                           properties);
            }
        }
    }
    camera->Render();

    std::vector<Color32> pixels(static_cast<std::size_t>(view.Width) * view.Height);
    target->Read(*engine::GraphicsDevice::current(), engine::IntRect{0, 0, view.Width, view.Height},
                 reinterpret_cast<std::uint8_t*>(pixels.data()));
    Grid<Color32> picture(view.Width, view.Height);
    for (int y = 0; y < view.Height; ++y) {
        const Color32* row = pixels.data() + static_cast<std::size_t>(view.Height - 1 - y) * view.Width;
        std::copy(row, row + view.Width,
                  picture.Values().begin() + static_cast<std::ptrdiff_t>(y) * view.Width);
    }
    return picture;
}

Grid<std::uint32_t> ObjectRendering::RenderEdges(const DrawingCamera& camera) const {
    const Shaders& shaders = DrawingShaders();
    const Grid<std::uint32_t> ids = CreateIdMap(RenderPass(shaders.ObjectId, camera));
    const Grid<float> depths =
        CreateDepthMap(RenderPass(shaders.Depth, camera), camera.NearClipPlane, camera.FarClipPlane, false);
    const Grid<math::types::Vector3> normals = CreateNormalMap(RenderPass(shaders.Normal, camera));
    return EdgeDetector(ids, depths, normals, camera.FarClipPlane, camera.DistancePerPixel).Detect();
}

core::Routine ObjectRendering::Render(std::function<void(Grid<std::uint32_t>)> resultAction,
                                      DrawingCamera camera,
                                      std::shared_ptr<core::CancellationToken> cancellationToken) const {
    const Shaders& shaders = DrawingShaders();
    const auto cancelled = [&] { return cancellationToken != nullptr && cancellationToken->Cancel.load(); };
    // The pictures, shared with the worker: a routine abandoned while the job runs leaves it its data.
    struct Pictures {
        Grid<math::types::Color32> Ids;
        Grid<math::types::Color32> Depths;
        Grid<math::types::Color32> Normals;
    };
    auto pictures = std::make_shared<Pictures>();
    if (cancelled()) {
        co_return;
    }
    pictures->Ids = RenderPass(shaders.ObjectId, camera);
    co_yield nullptr;
    if (cancelled()) {
        co_return;
    }
    pictures->Depths = RenderPass(shaders.Depth, camera);
    co_yield nullptr;
    if (cancelled()) {
        co_return;
    }
    pictures->Normals = RenderPass(shaders.Normal, camera);
    co_yield nullptr;
    if (cancelled()) {
        co_return;
    }
    // The maps are decoded and the edges found on a worker; the frames go on meanwhile.
    const float nearPlane = camera.NearClipPlane;
    const float farPlane = camera.FarClipPlane;
    const float distancePerPixel = camera.DistancePerPixel;
    std::optional<Grid<std::uint32_t>> edges;
    // Yielded from a named routine: the compiler destroyed the temporaries of a yield expression (here
    // the detector and the shared pictures it holds) twice, releasing the pictures once too often.
    core::Routine findEdges = FindEdges(
        [pictures, nearPlane, farPlane, distancePerPixel] {
            const Grid<std::uint32_t> ids = CreateIdMap(pictures->Ids);
            const Grid<float> depths = CreateDepthMap(pictures->Depths, nearPlane, farPlane, false);
            const Grid<math::types::Vector3> normals = CreateNormalMap(pictures->Normals);
            return EdgeDetector(ids, depths, normals, farPlane, distancePerPixel).Detect();
        },
        edges);
    co_yield std::move(findEdges);
    if (cancelled() || !edges) {
        co_return;
    }
    resultAction(std::move(*edges));
}

void ObjectRendering::RenderBuffer(const std::shared_ptr<engine::Shader>& shader,
                                   model::render::RenderBuffer& buffer, RenderOptions options,
                                   const ScreenShotServices& services) {
    options.ReplacementShader = shader;
    for (const auto& target : buffer.GetTargetTextures()) {
        options.TargetTexture = target;
        model::render::RenderController::Render(options);
        if (services.OnRender) {
            services.OnRender(options);
        }
    }
}

ObjectRendering::Steps<Grid<Color32>> ObjectRendering::ConvertBuffer(model::render::RenderBuffer& buffer) {
    const std::shared_ptr<engine::Texture2D> texture = buffer.CreateTexture();
    const int width = texture->width();
    const int height = texture->height();
    const std::vector<Color32>& pixels = texture->GetPixels32();
    Grid<Color32> picture(width, height);
    // The texture's rows run bottom up.
    for (int y = 0; y < height && pixels.size() >= static_cast<std::size_t>(width) * height; ++y) {
        const Color32* row = pixels.data() + static_cast<std::size_t>(height - 1 - y) * width;
        std::copy(row, row + width, picture.Values().begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    co_yield std::optional<Grid<Color32>>(std::move(picture));
}

ObjectRendering::Steps<Grid<Color32>> ObjectRendering::ModelPicture(std::shared_ptr<engine::Shader> shader,
                                                                    model::render::RenderBuffer& buffer,
                                                                    float orthographicSize,
                                                                    ScreenShotServices services) {
    using model::render::MeshController;
    RenderOptions options;
    options.RenderMode = model::render::RenderController::RenderMode::ThreeD;
    options.LayerMask = 0;
    options.HideUi = true;
    options.DontClear = false;
    options.DisablePostprocessing = true;
    options.RenderOrthographic = true;
    // Black is "no object"; in the depth picture the empty background lies on the far plane, as the edge
    // test expects (cleared to black it would lie on the near plane, nearer than every object, and
    // take every outline against the background for itself).
    options.BackgroundColor =
        shader == DrawingShaders().Depth ? Color32(255, 255, 255, 255) : Color32(0, 0, 0, 255);

    // What the pass changes goes back once, however it ends.
    struct Restore {
        interaction::IMainCameraInterface* camera = nullptr;
        std::optional<float> size;
        bool calculatorReplaced = false;
        std::shared_ptr<model::streaming::IMeshLoadOrderCalculator> calculator;
        ~Restore() {
            if (calculatorReplaced) {
                MeshController::SetActiveMeshLoadOrderCalculator(calculator);
            }
            if (camera != nullptr && size) {
                camera->SetOrthographicSize(*size);
            }
        }
    } restore;
    restore.camera = services.Camera;
    restore.calculator = MeshController::ActiveMeshLoadOrderCalculator();
    if (services.Camera != nullptr) {
        restore.size = services.Camera->OrthographicSize();
        services.Camera->SetOrthographicSize(orthographicSize);
    }
    // The empty layer mask draws nothing: every target is cleared to the background colour.
    RenderBuffer(shader, buffer, options, services);
    options.DontClear = true;
    options.LayerMask = engine::LayerMask::GetMask({"ModelGeometry"});

    PrintingLoadOrderCalculator::Sources sources;
    sources.Elements = services.Elements;
    sources.ClippedParts = model::meshes::ClippedPartRegistry::Copy();
    sources.Aspects = services.Aspects ? services.Aspects() : nullptr;
    auto calculator = std::make_shared<PrintingLoadOrderCalculator>(false, std::move(sources));
    MeshController::SetActiveMeshLoadOrderCalculator(calculator);
    restore.calculatorReplaced = true;
    do {
        // The update may end after the pass was dropped: its callback owns what it sets.
        auto finished = std::make_shared<std::atomic<bool>>(services.Meshes == nullptr);
        if (services.Meshes != nullptr) {
            services.Meshes->ManualUpdateLoadedMeshes(std::make_shared<core::CancellationToken>(),
                                                      [finished] { finished->store(true); });
        }
        while (!finished->load()) {
            co_yield std::nullopt;
        }
        if (services.Printing != nullptr) {
            core::Routine settling = services.Printing->WaitForModelLoading({});
            while (settling.Step()) {
                co_yield std::nullopt;
            }
        }
        RenderBuffer(shader, buffer, options, services);
        calculator->RemoveLastRequestedMeshes();
    } while (calculator->PendingPartsCount() > 0);

    std::optional<Grid<Color32>> pixels;
    for (auto& step : ConvertBuffer(buffer)) {
        if (step) {
            pixels = std::move(step);
        } else {
            co_yield std::nullopt;
        }
    }
    co_yield std::move(pixels);
}

}  // namespace qzr::output::drawings

namespace qzr::output::drawings {

ObjectRendering::Steps<ModelMaps> ObjectRendering::RenderModelMaps(
    std::vector<model::elements::ElementIdentifier> objects, ModelView view,
    std::shared_ptr<core::CancellationToken> cancellationToken, ScreenShotServices services) {
    if (objects.empty()) {
        throw base::ArgumentError("objects must not be empty");
    }
    // Fails before anything changes when there are more objects than index colours.
    (void)PixelInfo::ConvertIdToColor(
        static_cast<std::uint32_t>(std::min<std::size_t>(objects.size() - 1, 0xFFFFFFFFu)));
    if (services.Elements == nullptr) {
        throw base::InvalidOperationError("There is no model to draw");
    }
    const auto cancelled = [&cancellationToken] {
        return cancellationToken != nullptr && cancellationToken->Cancel.load();
    };
    const IndexColouring colouring(*services.Elements, objects, services.Meshes);
    if (cancelled()) {
        co_return;
    }
    model::render::RenderBuffer buffer(view.Width, view.Height, false, false);
    struct Dispose {
        model::render::RenderBuffer& buffer;
        ~Dispose() { buffer.Dispose(); }
    } dispose{buffer};
    if (cancelled()) {
        co_return;
    }
    const float nearPlane = services.Camera != nullptr ? services.Camera->NearClipPlane() : 0.01F;
    const float farPlane = services.Camera != nullptr ? services.Camera->FarClipPlane() : 1000.0F;
    const Shaders& shaders = DrawingShaders();
    // As replacement programs the shaders read what the model's materials lack from their defaults: the
    // depth program's own and those of its variant for the shape renderer's instances, which copied the
    // defaults when it was made (without them the shapes' depths would all lie on the far plane).
    engine::Shader shapes("Drawing shape instances", {shaders.Depth->pass(0)});
    shapes.SetTag(engine::Shader::VertexInputTag,
                  model::render::ShapeRendererPasses::ShapeInstancesVertexInput);
    for (engine::Shader* depth : {shaders.Depth.get(), &shaders.Depth->ReplacementFor(shapes)}) {
        depth->defaults().SetFloat("_DrawingNear", nearPlane);
        depth->defaults().SetFloat("_DrawingFar", farPlane);
    }
    const float size = view.OrthographicHeight * 0.5F;

    // Each pass's picture becomes its map on the worker; the map goes into place on the main thread.
    using Fill = std::function<void(ModelMaps&)>;
    const std::pair<std::shared_ptr<engine::Shader>, std::function<Fill(Grid<Color32>)>> passes[] = {
        {shaders.ObjectId,
         [](Grid<Color32> image) -> Fill {
             return [ids = CreateIdMap(image)](ModelMaps& maps) { maps.Ids = ids; };
         }},
        {shaders.Depth,
         [nearPlane, farPlane](Grid<Color32> image) -> Fill {
             return [depths = CreateDepthMap(image, nearPlane, farPlane, false)](ModelMaps& maps) {
                 maps.Depths = depths;
             };
         }},
        {shaders.Normal, [](Grid<Color32> image) -> Fill {
             return [normals = CreateNormalMap(image)](ModelMaps& maps) { maps.Normals = normals; };
         }}};
    ModelMaps maps;
    for (const auto& [shader, convert] : passes) {
        for (auto& step : GetScreenShot<Fill>(shader, buffer, size, convert, services)) {
            if (step) {
                (*step)(maps);
            } else {
                co_yield std::nullopt;
            }
        }
        if (cancelled()) {
            co_return;
        }
    }
    co_yield std::optional<ModelMaps>(std::move(maps));
}

core::Routine ObjectRendering::RenderModel(std::vector<model::elements::ElementIdentifier> objects,
                                           std::function<void(Grid<std::uint32_t>)> resultAction,
                                           ModelView view,
                                           std::shared_ptr<core::CancellationToken> cancellationToken,
                                           ScreenShotServices services) {
    const float farPlane = services.Camera != nullptr ? services.Camera->FarClipPlane() : 1000.0F;
    auto maps = std::make_shared<ModelMaps>();
    bool drawn = false;
    for (auto& step : RenderModelMaps(std::move(objects), view, cancellationToken, std::move(services))) {
        if (step) {
            *maps = std::move(*step);
            drawn = true;
        } else {
            co_yield nullptr;
        }
    }
    if (!drawn) {
        co_return;
    }
    const float distancePerPixel = view.DistancePerPixel;
    std::optional<Grid<std::uint32_t>> edges;
    // Yielded from a named routine, as above: the maps the detector holds are released once.
    core::Routine findEdges = FindEdges(
        [maps, farPlane, distancePerPixel] {
            return EdgeDetector(maps->Ids, maps->Depths, maps->Normals, farPlane, distancePerPixel).Detect();
        },
        edges);
    co_yield std::move(findEdges);
    if ((cancellationToken != nullptr && cancellationToken->Cancel.load()) || !edges) {
        co_return;
    }
    resultAction(std::move(*edges));
}

}  // namespace qzr::output::drawings
