#include "app/Setup.h"

#include <exception>
#include <filesystem>

#include <utility>
#include "base/Errors.h"

#include "app/StartCamera.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/CustomThreadPool.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/LoadOrderController.h"
#include "model/meshes/MeshCache.h"
#include "model/render/ColorControllers.h"
#include "model/render/MeshCombiner.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "model/render/TextureController.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ModelStats.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::app {

namespace {

Setup* g_instance = nullptr;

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

std::string WithTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    return path;
}

model::render::MeshController::LoadOrderFactory LoadOrderFactory(
    std::shared_ptr<const model::meshes::AspectController> aspects) {
    return [aspects](std::shared_ptr<const model::OctreeRepository> octree,
                     std::shared_ptr<model::elements::ElementStorage> elements) {
        return std::make_shared<model::meshes::LoadOrderController>(*octree, std::move(elements), aspects);
    };
}

}  // namespace

Setup::Setup(std::string modelPath, StartCamera* camera) : _modelPath(std::move(modelPath)), _camera(camera) {
    g_instance = this;
}

Setup::~Setup() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Setup* Setup::Instance() {
    return g_instance;
}

void Setup::Awake() {
    // The services every subsystem finds through the locator. The executor and the GUI state store may
    // exist already (a host that made them); then they are found, not made again.
    if (core::ExecutionController::Instance() == nullptr) {
        _executor = std::make_unique<core::ExecutionController>();
    }
    core::InstanceLocator::RegisterInstance<core::ExecutionController>(core::ExecutionController::Instance(),
                                                                       true);
    core::InstanceLocator::RegisterInstance<core::CustomThreadPool>(&core::AsyncJob::ThreadPool(), true);
    if (core::GuiStateHandler::Instance() == nullptr) {
        _guiState = std::make_unique<core::GuiStateHandler>();
    }
    core::InstanceLocator::MarkLongLived<core::GuiStateHandler>();
    core::InstanceLocator::RegisterInstance<core::GuiStateHandler>(core::GuiStateHandler::Instance(), true);
    _messages = std::make_shared<core::MessageManager>();
    core::InstanceLocator::RegisterInstance(_messages, true);
    _paths = std::make_shared<model::ModelFilePathProvider>(WithTrailingSlash(PackageAddress(_modelPath)));
    core::InstanceLocator::RegisterInstance(_paths, true);
    _meshStorage = std::make_shared<model::streaming::MeshStorage>();
    core::InstanceLocator::RegisterInstance(_meshStorage, true);
    _meshCache = std::make_shared<model::meshes::MeshCache>(_meshStorage);
    core::InstanceLocator::RegisterInstance(_meshCache, true);
    _projectInfo = std::make_shared<model::ProjectInfoRepository>();
}

void Setup::Start() {
    core::ExecutionController::StartRoutine(PreInitialization());
}

void Setup::OnDestroy() {
    // The locator owns what was registered by shared pointer; the components and the executor go with us.
    core::InstanceLocator::UnregisterInstance<core::ExecutionController>(
        core::ExecutionController::Instance());
    core::InstanceLocator::UnregisterInstance<core::CustomThreadPool>(&core::AsyncJob::ThreadPool());
    core::InstanceLocator::UnregisterInstance<core::GuiStateHandler>(core::GuiStateHandler::Instance());
    core::InstanceLocator::UnregisterInstance(_messages.get());
    core::InstanceLocator::UnregisterInstance(_paths.get());
    core::InstanceLocator::UnregisterInstance(_meshStorage.get());
    core::InstanceLocator::UnregisterInstance(_meshCache.get());
    if (_aspects) {
        core::InstanceLocator::UnregisterInstance(_aspects.get());
    }
    if (_projectInfo) {
        core::InstanceLocator::UnregisterInstance(_projectInfo.get());
    }
    if (_octree) {
        core::InstanceLocator::UnregisterInstance(_octree.get());
    }
    if (_masterElements) {
        core::InstanceLocator::UnregisterInstance(_masterElements.get());
    }
}

bool Setup::IsSettled() const {
    return _state == LoadState::Loaded && _meshController != nullptr &&
           model::streaming::ModelStats::InitialLoadingDone &&
           !model::streaming::ModelStats::MeshControllerWorking() && _combiner != nullptr &&
           !_combiner->IsWorking();
}

void Setup::Fail(const std::string& message) {
    _state = LoadState::Failed;
    _failure = message;
    core::Logger().LogError("The model package '" + _modelPath + "' cannot be opened: " + message);
}

core::Routine Setup::Download(std::shared_ptr<platform::RequestPath> path, shared::ChunkedData& data) {
    std::string error;
    auto job = std::make_shared<platform::FileDownload>(
        path, platform::FileDownload::DownloaderCallback(
                  [&](std::shared_ptr<platform::IFileDownloader> downloader) {
                      if (const auto message = downloader->ErrorMessage()) {
                          error = downloader->Url() + ": " + *message;
                      } else {
                          data = downloader->Buffer();
                      }
                  }));
    core::ExecutionController::Instance()->EnqueueJob(job);
    while (!job->IsFinished()) {
        co_yield nullptr;
    }
    if (!data) {
        throw base::IOError(error.empty() ? path->ToString() + " could not be read" : error);
    }
}

core::Routine Setup::PreInitialization() {
    model::render::RenderController::SetLoadingScreenEnabled(true);
    struct HideLoadingScreen {
        ~HideLoadingScreen() { model::render::RenderController::SetLoadingScreenEnabled(false); }
    } hide;
    try {
        // Project info, with the window of data versions this viewer reads.
        shared::ChunkedData projectInfoBytes;
        co_yield Download(std::make_shared<platform::RequestPath>(_paths->GetProjectInfoFilePath()),
                          projectInfoBytes);
        _projectInfo->Init(std::make_shared<shared::ChunkedStream>(projectInfoBytes));
        switch (_projectInfo->CompatibilityStatus()) {
            case model::ProjectInfoRepository::ProjectCompatibilityStatus::OutdatedModel:
                throw base::NotSupportedError(
                    "the model was converted for an older viewer; convert it again");
            case model::ProjectInfoRepository::ProjectCompatibilityStatus::OutdatedViewer:
                throw base::NotSupportedError("the model needs a newer viewer");
            case model::ProjectInfoRepository::ProjectCompatibilityStatus::Compatible:
                break;
        }
        core::InstanceLocator::RegisterInstance(_projectInfo, true);

        // The octree, checked against the digest in the project info, decoded on a worker.
        shared::ChunkedData octreeBytes;
        co_yield Download(std::make_shared<platform::RequestPath>(_paths->GetOctreeFilePath()), octreeBytes);
        {
            shared::ChunkedStream stream(octreeBytes);
            if (!model::ProjectInfoRepository::IsModelHashValid(*_projectInfo->ProjectInfo(), &stream)) {
                throw base::FormatError("Model validation failed");
            }
        }
        _octree = std::make_shared<model::OctreeRepository>();
        std::exception_ptr octreeError;
        auto decode = std::make_shared<core::VoidAsyncJob>([&] {
            try {
                _elements = _octree->Init(octreeBytes, &*_projectInfo->ProjectInfo());
            } catch (...) {
                octreeError = std::current_exception();
            }
        });
        decode->Start();
        while (!decode->IsDone()) {
            co_yield nullptr;
        }
        if (octreeError) {
            std::rethrow_exception(octreeError);
        }
        core::InstanceLocator::RegisterInstance(_octree, true);
        _masterElements = std::make_shared<model::elements::MasterElementStorage>(_elements, nullptr);
        core::InstanceLocator::RegisterInstance(_masterElements, true);
        _aspects = std::make_shared<model::meshes::AspectController>(*_octree);
        core::InstanceLocator::RegisterInstance(_aspects, true);

        // The camera on the model's bounds, then the components that stream it to the screen.
        if (_camera != nullptr) {
            _camera->SetupCamera(_octree->ViewBounds());
        }
        engine::SceneObject* management = engine::SceneObject::Create("ManagementObject");
        management->AddComponent<model::render::TextureController>();
        _combiner = management->AddComponent<model::render::MeshCombiner>();
        model::render::MeshController::Dependencies dependencies;
        dependencies.OctreeRepository = _octree;
        dependencies.ElementStorage = _elements;
        dependencies.MeshCache = _meshCache;
        dependencies.MeshCombiner = _combiner;
        dependencies.CreateLoadOrderController = LoadOrderFactory(_aspects);
        _meshController = management->AddComponent<model::render::MeshController>(std::move(dependencies));
        management->AddComponent<model::render::MarkupColorController>();
        management->AddComponent<model::render::HighlightColorController>();
        management->AddComponent<model::render::BackgroundColorController>();
        _state = LoadState::Loaded;
        core::Logger().Log("Model loaded: " + _modelPath);
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

}  // namespace qzr::app
