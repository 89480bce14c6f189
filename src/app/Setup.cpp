#include "app/Setup.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <utility>

#include "attributes/keys_and_sets/AttributeConfigurationLoader.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeKeysLoader.h"
#include "attributes/query/SelectionAttributeSet.h"
#include "attributes/search/DocumentLinkConditionSearch.h"
#include "attributes/search/SearchManagers.h"
#include "attributes/tree/AttributeTreeRepository.h"

#include "app/SorviPidStartup.h"
#include "app/StartCamera.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/CustomThreadPool.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/services/UserInfoRepository.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/MeshControllerRaycaster.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/picking/SketchItemRaycaster.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/GuidManager.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/files/DocumentsRepository.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ObjectRepository.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/TextureSerializer.h"
#include "model/files/VolumeRepository.h"
#include "model/files/ZipUtils.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/LoadOrderController.h"
#include "model/meshes/MeshCache.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/render/ColorControllers.h"
#include "model/render/MeshCombiner.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "model/render/ShapeRenderer.h"
#include "model/render/TextureController.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ModelStats.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/download/FileDownloader.h"
#include "shared/io/ChunkedStream.h"
#include "shell/ILoadingScreen.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"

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

model::render::MeshController::LoadOrderFactory LoadOrderFactory(
    std::shared_ptr<const model::meshes::AspectController> aspects) {
    return [aspects](std::shared_ptr<const model::OctreeRepository> octree,
                     std::shared_ptr<model::elements::ElementStorage> elements) {
        return std::make_shared<model::meshes::LoadOrderController>(*octree, std::move(elements), aspects);
    };
}

// The steps the loading screen counts: project info, octree, its check and decoding, the camera and the
// streaming components, the attributes, and the first streaming pass.
constexpr int kLoadingSteps = 6;

// A local package has a file when it exists; a web package is asked (its mapping files are optional).
bool PackageHasFile(const platform::RequestPath& path) {
    std::string url = path.Url;
    if (url.rfind("file://", 0) == 0) {
        url.erase(0, 7);
    } else if (url.find("://") != std::string::npos) {
        return true;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(url, error);
}

shell::ILoadingScreen* LoadingScreen() {
    return core::InstanceLocator::Resolve<shell::ILoadingScreen>();
}

void LoadingStep(const std::string& text) {
    if (shell::ILoadingScreen* screen = LoadingScreen()) {
        screen->NextStep();
        screen->SetText(text);
    }
}

// Runs `work` on a worker, frame by frame until it is done; what it throws is thrown here.
// A routine stopped while the work runs waits for it, since the work writes to what the caller owns.
core::Routine OnWorker(std::function<void()> work) {
    auto error = std::make_shared<std::exception_ptr>();
    auto job = std::make_shared<core::VoidAsyncJob>([work = std::move(work), error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    job->Start();
    struct AwaitWork {
        const core::VoidAsyncJob& job;
        ~AwaitWork() { job.WaitUntilDone(); }
    } await{*job};
    while (!job->IsDone()) {
        co_yield nullptr;
    }
    if (*error) {
        std::rethrow_exception(*error);
    }
}

// The selection controller's selected model elements, as the attribute queries read them.
class ControllerSelection final : public attributes::ISelectedObjects {
public:
    std::vector<model::elements::ElementIdentifier> SelectedObjectIds() const override {
        const auto& ids = interaction::SelectionController::SelectedObjectIds();
        return {ids.begin(), ids.end()};
    }
};

}  // namespace

std::string PackageDisplayName(const std::string& modelPath) {
    std::string path = modelPath;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? modelPath : name;
}

Setup::Setup(std::string modelPath, StartCamera* camera) : _modelPath(std::move(modelPath)), _camera(camera) {
    g_instance = this;
}

Setup::~Setup() {
    // The start-up routines read and fill this object; they end with it.
    core::ExecutionController::StopRoutine(_reporting);
    core::ExecutionController::StopRoutine(_loading);
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Setup* Setup::Instance() {
    return g_instance;
}

void Setup::Awake() {
    // The package opened here has not been brought to the screen yet, whatever an earlier one did.
    model::streaming::ModelStats::InitialLoadingDone = false;
    // Who runs the viewer where, for the configuration filters and the workcards.
    core::UserInfoRepository::Initialize();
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
    // Every stored or compared project location is in normal form, so the saved copy's map finds the
    // URLs this start-up asks for.
    _modelUrl = model::projects::ProjectCacheLoader::ConvertToDownloadUrl(PackageAddress(_modelPath));
    _paths = std::make_shared<model::ModelFilePathProvider>(_modelUrl);
    core::InstanceLocator::RegisterInstance(_paths, true);
    // Requests find their authentication domain here.
    core::InstanceLocator::MarkLongLived<platform::IAuthenticationManager>();
    core::InstanceLocator::RegisterInstance<platform::IAuthenticationManager>(
        platform::AuthenticationManager::Instance(), true);
    _meshStorage = std::make_shared<model::streaming::MeshStorage>();
    core::InstanceLocator::RegisterInstance(_meshStorage, true);
    _meshCache = std::make_shared<model::meshes::MeshCache>(_meshStorage);
    core::InstanceLocator::RegisterInstance(_meshCache, true);
    _projectInfo = std::make_shared<model::ProjectInfoRepository>();
    // The attributes of the model per source: changeable values, custom attributes and the keys, each
    // key repository with the custom attributes of its source.
    _changeableAttributes = std::make_shared<attributes::ChangeableAttributeMasterRepositoryManager>();
    core::InstanceLocator::RegisterInstance(_changeableAttributes, true);
    _customAttributes = std::make_shared<attributes::CustomAttributeRepositoryManager>();
    core::InstanceLocator::RegisterInstance(_customAttributes, true);
    _attributeKeys = std::make_shared<attributes::AttributeKeyManager>(*_changeableAttributes);
    for (auto source : attributes::AllAttributeSources) {
        (*_attributeKeys)[source].SetCustomAttributeStore((*_customAttributes)[source]);
    }
    core::InstanceLocator::RegisterInstance(_attributeKeys, true);
    // The model hierarchy tree's values per level; it takes the elements when their registry comes.
    _attributeTree = std::make_shared<attributes::AttributeTreeRepository>();
    core::InstanceLocator::RegisterInstance(_attributeTree, true);
    _selectedObjects = std::make_shared<ControllerSelection>();
    core::InstanceLocator::RegisterInstance<attributes::ISelectedObjects>(_selectedObjects, true);
    // Picks of every kind go through the raycast manager; the camera asks it what lies under the pointer.
    _raycastManager = std::make_shared<interaction::RaycastManager>();
    core::InstanceLocator::RegisterInstance(_raycastManager, true);
    core::InstanceLocator::RegisterInstance<interaction::IViewRaycaster>(&_raycastManager->ViewRaycaster(),
                                                                         true);
    // A selection left from another model would name elements of the wrong tables.
    interaction::SelectionController::ClearSelection(false);
    // GUIDs of new sketch objects, never one of the model's; it finds the model through the registry.
    _guidManager = std::make_shared<model::elements::GuidManager>();
    core::InstanceLocator::RegisterInstance(_guidManager, true);
}

void Setup::Start() {
    _loading = core::ExecutionController::StartRoutine(PreInitialization());
}

void Setup::OnDestroy() {
    // The locator owns what was registered by shared pointer; the components and the executor go with us.
    core::InstanceLocator::UnregisterInstance<core::ExecutionController>(
        core::ExecutionController::Instance());
    core::InstanceLocator::UnregisterInstance<core::CustomThreadPool>(&core::AsyncJob::ThreadPool());
    core::InstanceLocator::UnregisterInstance<core::GuiStateHandler>(core::GuiStateHandler::Instance());
    core::InstanceLocator::UnregisterInstance<platform::IAuthenticationManager>(
        platform::AuthenticationManager::Instance());
    core::InstanceLocator::UnregisterInstance(_messages.get());
    _volumes.reset();
    _textureIndexes.reset();
    core::InstanceLocator::UnregisterInstance(_paths.get());
    core::InstanceLocator::UnregisterInstance(_meshStorage.get());
    core::InstanceLocator::UnregisterInstance(_meshCache.get());
    if (_downloaderFactory) {
        core::InstanceLocator::UnregisterInstance(_downloaderFactory.get());
    }
    core::InstanceLocator::UnregisterInstance(_attributeKeys.get());
    core::InstanceLocator::UnregisterInstance(_customAttributes.get());
    core::InstanceLocator::UnregisterInstance(_changeableAttributes.get());
    core::InstanceLocator::UnregisterInstance<attributes::ISelectedObjects>(_selectedObjects.get());
    core::InstanceLocator::UnregisterInstance(_guidManager.get());
    core::InstanceLocator::UnregisterInstance(_attributeTree.get());
    if (_guidStore) {
        core::InstanceLocator::UnregisterInstance(_guidStore.get());
    }
    if (_stringStore) {
        core::InstanceLocator::UnregisterInstance(_stringStore.get());
    }
    if (_meshRaycaster) {
        _raycastManager->RemoveRaycaster(_meshRaycaster.get());
        core::InstanceLocator::UnregisterInstance(_meshRaycaster.get());
        _raycastManager->RemoveRaycaster(_sketchRaycaster.get());
        core::InstanceLocator::UnregisterInstance(_sketchRaycaster.get());
        core::InstanceLocator::UnregisterInstance(_colliderRepository.get());
    }
    interaction::SelectionController::ClearSelection(false);
    core::InstanceLocator::UnregisterInstance<interaction::IViewRaycaster>(&_raycastManager->ViewRaycaster());
    core::InstanceLocator::UnregisterInstance(_raycastManager.get());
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
    if (_modelSearch) {
        core::InstanceLocator::UnregisterInstance(_modelSearch.get());
        core::InstanceLocator::UnregisterInstance(_sheetSearch.get());
    }
    _drawings.reset();
    _documents.reset();
    if (_linkCaches) {
        core::InstanceLocator::UnregisterInstance(_linkConditions.get());
        core::InstanceLocator::UnregisterInstance(_linkCaches.get());
    }
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
}

void Setup::ShowStatus(const std::string& text) {
    if (_status && _status->Message == text) {
        return;
    }
    if (_status) {
        _status->Dispose();
    }
    _status = shell::Statusbar::Register(text, std::nullopt);
}

void Setup::StartRepositories() {
    // The package's named clipping volumes.
    _volumes = std::make_unique<model::VolumeRepository>(_downloaderFactory, _paths);
    _volumes->Start();
    // The P&ID sheets' repository comes with the P&ID viewer.
    if (PackageHasFile(_paths->GetDrawingMappingFilePath())) {
        _drawings = std::make_unique<pid::DrawingRepository>(_downloaderFactory, _paths, _masterElements);
        _drawings->Start();
    }
    // The document links of the 3D objects and the P&ID elements, their conditions run as searches.
    _linkCaches = std::make_shared<model::DocumentLinkCacheManager>();
    core::InstanceLocator::RegisterInstance(_linkCaches, true);
    _linkConditions = std::make_shared<attributes::DocumentLinkConditionSearch>();
    core::InstanceLocator::RegisterInstance(_linkConditions, true);
    _documents = std::make_unique<model::DocumentsRepository>(_downloaderFactory, _paths, _linkCaches);
    _documents->Start();
    // The searches of the 3D model and of the P&ID sheets, once the attributes can be read.
    _modelSearch = std::make_shared<attributes::DefaultSearchManager>();
    core::InstanceLocator::RegisterInstance(_modelSearch, true);
    _sheetSearch = std::make_shared<attributes::SorviPidSearchManager>();
    core::InstanceLocator::RegisterInstance(_sheetSearch, true);
}

core::Routine Setup::ReportStreaming() {
    // The first streaming pass that ends without being cancelled brings the model to the screen; a moved
    // camera cancels a pass, and the next one starts once it rests, so this ends.
    const std::string name = PackageDisplayName(_modelPath);
    int shown = -1;
    while (!model::streaming::ModelStats::InitialLoadingDone) {
        if (_state == LoadState::Failed) {
            co_return;
        }
        const int percent = static_cast<int>(std::floor(model::streaming::ModelStats::LoadPercent.load()));
        if (percent != shown && model::streaming::ModelStats::MeshControllerWorking()) {
            shown = percent;
            ShowStatus("Streaming " + name + ": " + std::to_string(percent) + " %");
        }
        co_yield nullptr;
    }
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
    shell::Statusbar::Register(name + " is loaded", std::nullopt, 5.0);
}

bool Setup::IsSettled() const {
    return _state == LoadState::Loaded && _meshController != nullptr &&
           model::streaming::ModelStats::InitialLoadingDone &&
           !model::streaming::ModelStats::MeshControllerWorking() && _combiner != nullptr &&
           !_combiner->IsWorking() && !model::streaming::ModelStats::ShapeRendererWorking();
}

void Setup::Fail(const std::string& message) {
    _state = LoadState::Failed;
    _failure = message;
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
    shell::Statusbar::Register("The model package cannot be opened: " + message, std::nullopt, true);
    core::Logger().LogError("The model package '" + _modelPath + "' cannot be opened: " + message);
}

core::Routine Setup::Download(std::shared_ptr<platform::RequestPath> path, shared::ChunkedData& data) {
    // The job lives on the executor and may outlast this routine (stopped with its owner): it fills what
    // it shares with the routine, and a routine that goes first tells it to drop the result.
    struct Received {
        std::string error;
        shared::ChunkedData data;
    };
    auto received = std::make_shared<Received>();
    auto job = std::make_shared<platform::FileDownload>(
        path, platform::FileDownload::DownloaderCallback(
                  [received](std::shared_ptr<platform::IFileDownloader> downloader) {
                      if (const auto message = downloader->ErrorMessage()) {
                          received->error = downloader->Url() + ": " + *message;
                      } else {
                          received->data = downloader->Buffer();
                      }
                  }));
    struct AbortUnfinished {
        platform::FileDownload& job;
        ~AbortUnfinished() {
            if (!job.IsFinished()) {
                job.SetAbort(true);
            }
        }
    } abort{*job};
    core::ExecutionController::Instance()->EnqueueJob(job);
    while (!job->IsFinished()) {
        co_yield nullptr;
    }
    data = received->data;
    if (!data) {
        throw base::IOError(received->error.empty() ? path->ToString() + " could not be read"
                                                    : received->error);
    }
}

core::Routine Setup::LoadAttributeStores() {
    namespace SM = model::SerializationModel;
    constexpr auto source = attributes::AttributeSource::Default;
    // The stores that resolve the numbers of every attribute file, and the mappings that find the set or
    // lookup group of a name or an element; the attribute files themselves are read when asked for.
    shared::ChunkedData guidBytes;
    shared::ChunkedData stringBytes;
    shared::ChunkedData setMappingBytes;
    shared::ChunkedData lookupGroupMappingBytes;
    co_yield Download(std::make_shared<platform::RequestPath>(_paths->GetObjectGuidStoreFilePath()),
                      guidBytes);
    co_yield Download(std::make_shared<platform::RequestPath>(_paths->GetAttributeStringStoreFilePath()),
                      stringBytes);
    co_yield Download(std::make_shared<platform::RequestPath>(_paths->GetAttributeSetMappingFileName(source)),
                      setMappingBytes);
    co_yield Download(
        std::make_shared<platform::RequestPath>(_paths->GetAttributeLookupGroupMappingFileName(source)),
        lookupGroupMappingBytes);
    auto guids = std::make_shared<SM::ObjectGuidStore>();
    auto strings = std::make_shared<SM::AttributeStringStore>();
    SM::AttributeSetMapping setMapping;
    SM::AttributeLookupGroupMapping lookupGroupMapping;
    co_yield OnWorker([&] {
        *guids = model::ZipUtils::Extract<SM::ObjectGuidStore>(guidBytes->ToArray());
        *strings = model::ZipUtils::Extract<SM::AttributeStringStore>(stringBytes->ToArray());
        setMapping = model::ZipUtils::Extract<SM::AttributeSetMapping>(setMappingBytes->ToArray());
        lookupGroupMapping =
            model::ZipUtils::Extract<SM::AttributeLookupGroupMapping>(lookupGroupMappingBytes->ToArray());
    });
    _guidStore = std::move(guids);
    _stringStore = std::move(strings);
    core::InstanceLocator::RegisterInstance(_guidStore, true);
    core::InstanceLocator::RegisterInstance(_stringStore, true);
    _paths->AttributeSetMappings[source] = std::move(setMapping);
    _paths->AttributeLookupGroupMappings[source] = std::move(lookupGroupMapping);

    // The keys the attribute lists and searches offer, sorted as they show them.
    std::optional<std::vector<std::string>> keys;
    auto keysLoader = std::make_shared<attributes::AttributeKeysLoader>(
        source, [&](bool success, std::vector<std::string> loaded) {
            if (success) {
                keys = std::move(loaded);
            }
        });
    core::ExecutionController::Instance()->EnqueueJob(keysLoader);
    while (!keysLoader->IsFinished()) {
        co_yield nullptr;
    }
    if (!keys) {
        throw base::IOError(_paths->GetAttributeKeysFilePath(source).ToString() + " could not be read");
    }
    attributes::AttributeKeyRepository::SortKeys(*keys);
    (*_attributeKeys)[source].SetAvailableAttributes(std::move(*keys));
}

core::Routine Setup::LoadActiveAttributes() {
    // The first of the package's settings: its default levels of the model hierarchy tree.
    if (shell::ILoadingScreen* screen = LoadingScreen()) {
        // Until the program has its texts, the screen says it in English rather than by the term's key.
        if (core::InstanceLocator::Resolve<platform::ITermLocalizer>() != nullptr) {
            screen->SetText(shell::Localize(
                "ControllerScripts/Settings/SettingsLoadOrderController/TXT_LoadingActiveAttributes"));
        } else {
            screen->SetText("Reading the hierarchy levels of " + PackageDisplayName(_modelPath));
        }
    }
    // The loader may outlast this routine; it holds the keys it fills.
    auto loader = std::make_shared<attributes::AttributeConfigurationLoader>(
        [keys = _attributeKeys](std::vector<std::string> names) {
            (*keys)[attributes::AttributeSource::Default].SetAttributeKeys(names);
        });
    core::ExecutionController::Instance()->EnqueueJob(loader);
    while (!loader->IsFinished()) {
        co_yield nullptr;
    }
}

core::Routine Setup::PreInitialization() {
    const std::string name = PackageDisplayName(_modelPath);
    model::render::RenderController::SetLoadingScreenEnabled(true);
    if (shell::ILoadingScreen* screen = LoadingScreen()) {
        screen->SetEnabled(true);
        screen->InitialiseSteps(kLoadingSteps);
        screen->SetText("Reading the project information of " + name);
    }
    ShowStatus("Opening " + name);
    // On every road out, also a failure: the loading screen never stays over the view.
    struct HideLoadingScreen {
        ~HideLoadingScreen() {
            if (shell::ILoadingScreen* screen = LoadingScreen()) {
                screen->SetEnabled(false);
            }
            model::render::RenderController::SetLoadingScreenEnabled(false);
        }
    } hide;
    try {
        // The model check: a saved copy of the package, its login and its data version window. The
        // package is then read through the factory the check made (bound to the saved copy, if any).
        {
            model::projects::ModelChecker checker(_modelUrl);
            std::string problem;
            checker.Callback = [&problem](const std::string& text, bool isError) {
                if (isError) {
                    problem = text;
                }
            };
            co_yield checker.Execute(false, true);
            const auto& result = checker.Result();
            if (!result.ProjectInfo ||
                model::projects::HasFlag(result.Flags, model::projects::ProjectFlags::AuthenticationNeeded)) {
                throw base::IOError(problem.empty() ? std::string("Authentication required") : problem);
            }
            _downloaderFactory = result.FileDownloaderFactory;
            core::InstanceLocator::RegisterInstance(_downloaderFactory, true);
        }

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
        LoadingStep("Reading the octree of " + name);

        // The octree, checked against the digest in the project info, decoded on a worker.
        shared::ChunkedData octreeBytes;
        co_yield Download(std::make_shared<platform::RequestPath>(_paths->GetOctreeFilePath()), octreeBytes);
        {
            shared::ChunkedStream stream(octreeBytes);
            if (!model::ProjectInfoRepository::IsModelHashValid(*_projectInfo->ProjectInfo(), &stream)) {
                throw base::FormatError("Model validation failed");
            }
        }
        LoadingStep("Decoding the octree of " + name);
        _octree = std::make_shared<model::OctreeRepository>();
        co_yield OnWorker([&] { _elements = _octree->Init(octreeBytes, &*_projectInfo->ProjectInfo()); });
        core::InstanceLocator::RegisterInstance(_octree, true);
        model::elements::MasterElementStorage::OwnStorages ownStorages;
        ownStorages.Sketch = std::make_shared<model::elements::SketchElementStorage>();
        ownStorages.Spraying = std::make_shared<model::elements::SprayingElementStorage>();
        ownStorages.PointOfInterest = std::make_shared<model::elements::PointOfInterestElementStorage>();
        ownStorages.SorviPidSketch = std::make_shared<pid::SorviPidSketchElementStorage>();
        _masterElements = std::make_shared<model::elements::MasterElementStorage>(
            _elements, std::make_shared<pid::SorviPidElementStorage>(), std::move(ownStorages));
        core::InstanceLocator::RegisterInstance(_masterElements, true);
        AddSorviPidViewer(_paths, _masterElements, _messages.get());
        _aspects = std::make_shared<model::meshes::AspectController>(*_octree);
        core::InstanceLocator::RegisterInstance(_aspects, true);
        // The texture, panorama and picture indexes, which the texture controller reads as it starts.
        _textureIndexes = std::make_unique<model::TextureIndexFiles>();
        co_yield _textureIndexes->Load(*_paths);
        LoadingStep("Placing the camera");

        // The home view on the model's bounds is the start view (the reset returns to it), then the
        // components that stream it to the screen.
        if (_camera != nullptr) {
            _camera->SetupCamera(_octree->ViewBounds());
        }
        // The program placed the view: the camera rests there at once, so the first pass need not wait.
        if (auto* main = dynamic_cast<interaction::MainCameraController*>(
                interaction::MainCameraController::Instance())) {
            main->RestAtPresentPlace();
        }
        engine::SceneObject* management = engine::SceneObject::Create("ManagementObject");
        management->AddComponent<model::render::TextureController>();
        _combiner = management->AddComponent<model::render::MeshCombiner>();
        model::render::MeshController::Dependencies dependencies;
        dependencies.OctreeRepository = _octree;
        dependencies.ElementStorage = _elements;
        dependencies.MeshCache = _meshCache;
        dependencies.MeshCombiner = _combiner;
        // Tests the device once as it wakes; procedural parts go to the combiner where the test fails.
        dependencies.ShapeRenderer = management->AddComponent<model::render::ShapeRenderer>();
        dependencies.CreateLoadOrderController = LoadOrderFactory(_aspects);
        _meshController = management->AddComponent<model::render::MeshController>(std::move(dependencies));
        model::render::MeshController::ForceUpdate();
        _reporting = core::ExecutionController::StartRoutine(ReportStreaming());
        // Picking of the loaded meshes, and the selection that clicks in the view make.
        _colliderRepository = std::make_shared<interaction::MeshColliderRepository>();
        core::InstanceLocator::RegisterInstance(_colliderRepository, true);
        _meshRaycaster =
            std::make_shared<interaction::MeshControllerRaycaster>(_meshController, _colliderRepository);
        core::InstanceLocator::RegisterInstance(_meshRaycaster, true);
        _raycastManager->AddRaycaster(_meshRaycaster.get());
        // The items of 3D sketches are picked beside the model, with the same collider cache.
        _sketchRaycaster = std::make_shared<interaction::SketchItemRaycaster>(_colliderRepository);
        core::InstanceLocator::RegisterInstance(_sketchRaycaster, true);
        _raycastManager->AddRaycaster(_sketchRaycaster.get());
        management->AddComponent<interaction::SelectionController>();
        management->AddComponent<model::render::MarkupColorController>();
        management->AddComponent<model::render::HighlightColorController>();
        management->AddComponent<model::render::BackgroundColorController>();
        // The package's list of additional objects, for those who offer them.
        management->AddComponent<model::ObjectRepository>();
        // The model shows and answers picks without its attributes; without them a selection lists none.
        LoadingStep("Reading the attributes of " + name);
        try {
            co_yield LoadAttributeStores();
        } catch (const std::exception& error) {
            core::Logger().LogError("The attributes of the model '" + _modelPath +
                                    "' cannot be read: " + error.what());
        }
        co_yield LoadActiveAttributes();
        _state = LoadState::Loaded;
        core::Logger().Log("Model loaded: " + _modelPath);
        StartRepositories();

        LoadingStep("Streaming " + name);
        while (!model::streaming::ModelStats::InitialLoadingDone) {
            co_yield nullptr;
        }
        if (shell::ILoadingScreen* screen = LoadingScreen()) {
            screen->NextStep();
        }
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

}  // namespace qzr::app
