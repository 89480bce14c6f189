#include "model/ModelInstaller.h"

#include <exception>
#include <filesystem>
#include <future>
#include <utility>

#include "base/Errors.h"
#include "core/CoreInstaller.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/WorkerRoutine.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/services/MemoryController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/LinkServicesInstaller.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/GuidManager.h"
#include "model/files/DocumentsRepository.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ObjectRepository.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/TextureSerializer.h"
#include "model/files/VolumeRepository.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/ClippedPartSet.h"
#include "model/meshes/LoadOrderController.h"
#include "model/meshes/MeshCache.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/projects/ProjectInfoPoller.h"
#include "model/render/ColorControllers.h"
#include "model/render/DayNightCycle.h"
#include "model/render/ElementColorSources.h"
#include "model/render/ICommonViewsController.h"
#include "model/render/MeshCombiner.h"
#include "model/render/MeshController.h"
#include "model/render/QualityController.h"
#include "model/render/RenderBuffer.h"
#include "model/render/RenderController.h"
#include "model/render/ShapeRenderer.h"
#include "model/render/SuspendRendering.h"
#include "model/render/TextureController.h"
#include "model/render/TextureSources.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ModelStats.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestPath.h"
#include "platform/vr/IVrDisplay.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model {

namespace {

// The loaded octree's offset between plant and scene coordinates, for the coordinate conversions.
class OctreeGeometryTranslation final : public math::IGeometryTranslationProvider {
public:
    explicit OctreeGeometryTranslation(std::shared_ptr<const OctreeRepository> octree)
        : _octree(std::move(octree)) {}
    std::optional<math::Vector3D> GeometryTranslation() const override {
        const SerializationModel::Vector3D& t = _octree->GeometryTranslation();
        return math::Vector3D(t.X, t.Y, t.Z);
    }

private:
    std::shared_ptr<const OctreeRepository> _octree;
};

// The package's address as the requests take it: a web address as given, a folder as an absolute path
// (the requests refuse relative ones).
std::string PackageAddress(std::string path) {
    if (path.find("://") == std::string::npos) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (!error) {
            path = absolute.string();
        }
    }
    return path;
}

render::MeshController::LoadOrderFactory LoadOrderFactory(
    std::shared_ptr<const meshes::AspectController> aspects) {
    return [aspects](std::shared_ptr<const OctreeRepository> octree,
                     std::shared_ptr<elements::ElementStorage> elements) {
        // Parts that a clipping mode hides are neither loaded nor drawn.
        return std::make_shared<meshes::LoadOrderController>(*octree, std::move(elements), aspects,
                                                             &meshes::ClippedPartRegistry::Shared);
    };
}

// The memory budgets of this package on this machine. The drawing check warns through the message
// boxes the window registers, in the language of the moment, and reads the triangle limit of the
// settings.
std::shared_ptr<core::MemoryController> MakeMemoryController(std::int64_t elementCount) {
    auto presenter = [](std::string_view textKey) {
        auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
        if (boxes == nullptr) {
            return;
        }
        platform::MessageBoxRequest request;
        request.localizedText = [key = std::string(textKey)] {
            const auto* terms = core::InstanceLocator::Resolve<platform::ITermLocalizer>();
            return terms != nullptr ? terms->Localize(key) : key;
        };
        boxes->Show(std::move(request));
    };
    auto memory = std::make_shared<core::MemoryController>(
        nullptr, std::move(presenter), core::InstanceLocator::Resolve<core::GuiStateHandler>());
    memory->SetElementCount(elementCount);
    return memory;
}

}  // namespace

ModelInstallation::ModelInstallation() = default;
ModelInstallation::ModelInstallation(ModelInstallation&&) noexcept = default;
ModelInstallation& ModelInstallation::operator=(ModelInstallation&&) noexcept = default;
ModelInstallation::~ModelInstallation() = default;

ModelInstallation InstallModel(const std::string& modelPath, const core::CoreInstallation& coreInstallation,
                               const platform::PlatformInstallation& platformInstallation) {
    ModelInstallation model;
    model.Executor = coreInstallation.Executor;
    model.Requests = platformInstallation.Requests;
    model.Messages = coreInstallation.Messages.get();
    // The package opened here has not been brought to the screen yet, whatever an earlier one did.
    streaming::ModelStats::InitialLoadingDone = false;
    // Every stored or compared project location is in normal form, so the saved copy's map finds the
    // URLs this start-up asks for.
    model.ModelUrl = projects::ProjectCacheLoader::ConvertToDownloadUrl(PackageAddress(modelPath));
    model.Paths = std::make_shared<ModelFilePathProvider>(model.ModelUrl);
    model.Registered.Register(model.Paths, true);
    model.MeshStorage = std::make_shared<streaming::MeshStorage>();
    model.Registered.Register(model.MeshStorage, true);
    model.MeshCache = std::make_shared<meshes::MeshCache>(model.MeshStorage);
    model.Registered.Register(model.MeshCache, true);
    model.ProjectInfo = std::make_shared<ProjectInfoRepository>();
    // GUIDs of new sketch objects, never one of the model's; it finds the model through the registry.
    model.GuidManager = std::make_shared<elements::GuidManager>();
    model.Registered.Register(model.GuidManager, true);
    return model;
}

core::Routine CheckPackage(ModelInstallation& model) {
    projects::ModelChecker checker(model.Requests, model.ModelUrl);
    std::string problem;
    checker.Callback = [&problem](const std::string& text, bool isError) {
        if (isError) {
            problem = text;
        }
    };
    co_yield checker.Execute(false, true);
    const auto& result = checker.Result();
    if (!result.ProjectInfo ||
        projects::HasFlag(result.Flags, projects::ProjectFlags::AuthenticationNeeded)) {
        throw base::IOError(problem.empty() ? std::string("Authentication required") : problem);
    }
    model.Downloaders = result.FileDownloaderFactory;
    model.Registered.Register(model.Downloaders, true);
}

core::Routine LoadProjectInfo(ModelInstallation& model) {
    if (!model.Downloaders || !model.Paths) {
        throw base::InvalidOperationError("The project info cannot be read before the package is opened");
    }
    co_yield projects::ProjectInfoPoller::GetProjectInfoRepository(model.ProjectInfo, *model.Downloaders,
                                                                   *model.Paths);
    switch (model.ProjectInfo->CompatibilityStatus()) {
        case ProjectInfoRepository::ProjectCompatibilityStatus::OutdatedModel:
            throw base::NotSupportedError("the model was converted for an older viewer; convert it again");
        case ProjectInfoRepository::ProjectCompatibilityStatus::OutdatedViewer:
            throw base::NotSupportedError("the model needs a newer viewer");
        case ProjectInfoRepository::ProjectCompatibilityStatus::Compatible:
            break;
    }
    model.Registered.Register(model.ProjectInfo, true);
}

core::Routine LoadOctree(ModelInstallation& model, std::function<void()> decoding) {
    shared::ChunkedData bytes;
    const auto path = std::make_shared<platform::RequestPath>(model.Paths->GetOctreeFilePath());
    try {
        co_yield platform::Download(path, bytes);
    } catch (const std::exception& error) {
        throw base::IOError(std::string("Loading octree failed: ") + error.what());
    }
    if (decoding) {
        decoding();
    }
    model.Octree = std::make_shared<OctreeRepository>();
    co_yield core::OnWorker([&] {
        // The digest is checked on a thread of its own while the file is decoded: neither waits for the
        // other, and the main thread's frames go on (a large plant's file takes a good part of a second
        // to hash). The digest decides first: a file that fails it is corrupt, whatever the decoding made
        // of it, and nothing decoded from it is kept.
        const SerializationModel::ProjectInfo& info = *model.ProjectInfo->ProjectInfo();
        auto digest = std::async(std::launch::async, [&bytes, &info, &path]() -> std::string {
            shared::ChunkedStream stream(bytes);
            try {
                ProjectInfoRepository::ValidateModelHash(info, stream, path->Url);
            } catch (const base::FormatError& error) {
                return error.what();
            }
            return {};
        });
        std::shared_ptr<elements::ElementStorage> elements;
        std::exception_ptr decodingFailed;
        try {
            elements = model.Octree->Init(bytes, &info);
        } catch (...) {
            decodingFailed = std::current_exception();
        }
        if (const std::string mismatch = digest.get(); !mismatch.empty()) {
            model.Octree.reset();
            throw ModelValidationError(mismatch);
        }
        if (decodingFailed) {
            try {
                std::rethrow_exception(decodingFailed);
            } catch (const base::FormatError& error) {
                throw base::FormatError("The octree file " + path->Url + " is damaged: " + error.what());
            }
        }
        model.Elements = std::move(elements);
    });
    model.Registered.Register(model.Octree, true);
    model.Memory = MakeMemoryController(static_cast<std::int64_t>(model.Elements->ElementsCount()));
    model.Registered.Register(model.Memory, true);
    model.GeometryTranslation = std::make_shared<OctreeGeometryTranslation>(model.Octree);
    math::Extensions::SetGeometryTranslationProvider(model.GeometryTranslation);
    core::Logger().Log("Loaded Octree with " + std::to_string(model.Octree->Lod0TriangleCount()) +
                       " triangles in LOD 0, " + std::to_string(model.Elements->ElementsCount()) +
                       " objects and " + std::to_string(model.Octree->PartCount()) + " parts");
}

core::Routine LoadMeshIndexes(ModelInstallation& model) {
    model.Aspects = std::make_shared<meshes::AspectController>(*model.Octree, model.Messages);
    model.Registered.Register(model.Aspects, true);
    model.TextureIndexes = std::make_unique<TextureIndexFiles>();
    co_yield model.TextureIndexes->Load(*model.Paths, model.Executor);
}

void AddStreamingComponents(ModelInstallation& model, engine::SceneObject& management,
                            render::IViewCamera* camera, const render::GraphicsClipping& clipping) {
    core::ExecutionController* executor = model.Executor;
    const TextureIndexFiles* indexes = model.TextureIndexes.get();
    render::TextureController::Services textures;
    textures.Textures = indexes != nullptr ? indexes->Textures : nullptr;
    textures.Paths = model.Paths;
    textures.Executor = executor;
    textures.Memory = [memory = model.Memory] { return memory.get(); };
    management.AddComponent<render::TextureController>(camera, std::move(textures));
    model.Combiner = management.AddComponent<render::MeshCombiner>(model.Memory);
    render::MeshController::Dependencies dependencies;
    // The package's textures on its parts, and its panoramas on the elements they name.
    dependencies.ModelTextures = management.AddComponent<render::ModelTextureController>(
        model.Elements, indexes != nullptr ? indexes->TextureCollection : nullptr);
    dependencies.Panoramas = management.AddComponent<render::PanoramaProjectionController>(
        model.Elements, indexes != nullptr ? indexes->Panoramas : nullptr);
    dependencies.OctreeRepository = model.Octree;
    dependencies.ElementStorage = model.Elements;
    dependencies.MeshCache = model.MeshCache;
    dependencies.MeshCombiner = model.Combiner;
    // Tests the device once as it wakes; procedural parts go to the combiner where the test fails.
    dependencies.ShapeRenderer = management.AddComponent<render::ShapeRenderer>(camera, clipping);
    dependencies.Camera = camera;
    dependencies.Executor = executor;
    dependencies.Messages = model.Messages;
    // The libraries above register them as their features come and go.
    dependencies.ColorServices = [] {
        render::MeshController::ColorSources sources;
        sources.CustomAttributeEditing = core::InstanceLocator::Resolve<render::ICustomAttributeEditing>();
        sources.LineTracking = core::InstanceLocator::Resolve<render::ILineTrackingColors>();
        sources.CenterOfGravity = core::InstanceLocator::Resolve<render::ICenterOfGravityColors>();
        sources.DefaultColors = core::InstanceLocator::Resolve<render::ICustomAttributeDefaultColors>();
        return sources;
    };
    dependencies.CreateLoadOrderController = LoadOrderFactory(model.Aspects);
    dependencies.VrModeEnabled = [] { return render::RenderController::VrModeEnabled(); };
    dependencies.Repository.Paths = model.Paths;
    dependencies.Repository.MeshStorage = model.MeshStorage;
    dependencies.Repository.ProjectInfo = model.ProjectInfo;
    dependencies.Repository.GuiState = core::InstanceLocator::Resolve<core::GuiStateHandler>();
    dependencies.Repository.Executor = executor;
    // A package replaced on its server loses meshes first: the poller then checks its project info.
    projects::ProjectInfoPoller::Services polling;
    polling.Downloaders = model.Downloaders;
    polling.Paths = model.Paths;
    polling.ProjectInfo = model.ProjectInfo;
    polling.Executor = dependencies.Executor;
    polling.Boxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    polling.Terms = [] { return core::InstanceLocator::Resolve<platform::ITermLocalizer>(); };
    dependencies.OnMissingMeshes =
        [poller = engine::Ref<projects::ProjectInfoPoller>(
             management.AddComponent<projects::ProjectInfoPoller>(std::move(polling)))] {
            if (projects::ProjectInfoPoller* alive = poller.Get()) {
                alive->CheckProjectInfo();
            }
        };
    model.MeshController = management.AddComponent<render::MeshController>(std::move(dependencies));
    render::MeshController::ForceUpdate();
}

render::QualityController* AddRendering(render::IViewCamera& camera) {
    // The day and night cycle turns the sun to the sky above the plant at the simulated time.
    engine::SceneObject* sun = engine::SceneObject::Create("MainLight");
    sun->transform().setEulerAngles({50.0F, -30.0F, 0.0F});
    auto* light = sun->AddComponent<engine::Light>();
    engine::RenderSettings::setSun(light);
    sun->AddComponent<render::DayNightCycle>();

    engine::ResourceLocator::Instance().Printing.AlphaCalculateShader =
        render::RenderBuffer::AlphaCalculateShader();
    engine::SceneObject* rendering = engine::SceneObject::Create("Rendering");
    auto* quality = rendering->AddComponent<render::QualityController>();
    render::RenderController::Collaborators pictures;
    pictures.Quality = quality;
    // The VR display and the views register with the features that make them, after the start scene.
    pictures.VrDisplay = [] { return core::InstanceLocator::Resolve<platform::IVrDisplay>(); };
    pictures.Views = [] { return core::InstanceLocator::Resolve<render::ICommonViewsController>(); };
    rendering->AddComponent<render::RenderController>(&camera, std::move(pictures));
    rendering->AddComponent<render::SuspendRendering>(quality);
    return quality;
}

void AddColorComponents(const ModelInstallation& model, engine::SceneObject& management) {
    management.AddComponent<render::MarkupColorController>();
    management.AddComponent<render::HighlightColorController>();
    management.AddComponent<render::BackgroundColorController>(
        core::InstanceLocator::Resolve<core::GuiStateHandler>());
    // The package's list of additional objects, for those who offer them.
    management.AddComponent<ObjectRepository>(model.Downloaders, model.Paths);
}

void StartVolumeRepository(ModelInstallation& model) {
    model.Volumes = std::make_unique<VolumeRepository>(model.Downloaders, model.Paths);
    model.Volumes->Start();
}

void StartDocumentRepository(ModelInstallation& model) {
    model.LinkCaches = std::make_shared<DocumentLinkCacheManager>(RegisteredLinkSearchServices());
    model.Registered.Register(model.LinkCaches, true);
    model.Documents = std::make_unique<DocumentsRepository>(model.Downloaders, model.Paths, model.LinkCaches);
    model.Documents->Start();
}

void ModelInstallation::Uninstall() {
    Volumes.reset();
    TextureIndexes.reset();
    Registered.Uninstall();
    Documents.reset();
}

}  // namespace qzr::model
