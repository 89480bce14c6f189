/*
 * Builds the tools layer on top of an installed core, platform and tree, and takes it down again.
 * InstallTools makes the shared controllers, registers them with the instance locator, registers
 * their object kinds with the tree and queues an undo step in Registered for what it hooked up.
 * The Add functions then hang scene components on the management object or on objects of their
 * own, several of them storing plain pointers in the same ToolsInstallation. Most links to other
 * services are functions that ask the locator when they are called, because those services may
 * come later or go earlier than the tools. Uninstall runs the queued undo steps first and releases
 * the objects afterwards.
 */
#include "tools/ToolsInstaller.h"

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Errors.h"
#include "core/CoreInstaller.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/picking/MeshControllerRaycaster.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/picking/SketchItemRaycaster.h"
#include "interaction/selection/DoubleClickController.h"
#include "interaction/selection/Selection.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/QzrcExport.h"
#include "model/meshes/MeshRepository.h"
#include "model/render/MeshController.h"
#include "model/render/TextureController.h"
#include "pid/controller/PdfViewsController.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/PDFRepository.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationManager.h"
#include "shell/ILoadingScreen.h"
#include "shell/IObjectImporter.h"
#include "shell/MenuItemManager.h"
#include "shell/overlays/LineOverlays.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "tools/analysis/GpsController.h"
#include "tools/analysis/LineTracking.h"
#include "tools/analysis/LocationService.h"
#include "tools/animation/AnimationObject.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/mapping/TwoDToThreeDMapper.h"
#include "tools/mapping/TwoDToThreeDObject.h"
#include "tools/mapping/TwoDToThreeDProjectionSphereController.h"
#include "tools/measuring/MeasureController.h"
#include "tools/measuring/MeasurementObject.h"
#include "tools/plans/IsolationPlanManager.h"
#include "tools/poi/PointOfInterestObject.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/sitecameras/Controller.h"
#include "tools/sitecameras/ZuviverOruzizProjectionSphere.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingObject.h"
#include "tools/textures/TexturedPlanes.h"
#include "tools/vr/Pointer.h"
#include "tools/vr/VrController.h"
#include "tools/vr/VrInputModule.h"
#include "tools/walking/AvatarController.h"
#include "tools/walking/AvatarInputController.h"
#include "tools/walking/AvatarProjectPart.h"
#include "trees/IsolationPlans.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::tools {

// The special members are defined here because destroying or moving the owned controllers needs
// their complete types, which this file includes. With the moves declared, the language supplies
// no implicit copy, so one installation is handed on by moving. The destructor adds no call to
// Uninstall; the teardown order written there applies when Uninstall is called.
ToolsInstallation::ToolsInstallation() = default;
ToolsInstallation::ToolsInstallation(ToolsInstallation&&) noexcept = default;
ToolsInstallation& ToolsInstallation::operator=(ToolsInstallation&&) noexcept = default;
ToolsInstallation::~ToolsInstallation() = default;

// Executor and Tree are left as they are, since they only point at things the installation was
// given. A new tool that InstallTools or an Add function stores in the installation needs its line
// here too.
void ToolsInstallation::Uninstall() {
    // This has to come first: the queued steps still use the mapping controller through a plain
    // pointer and clear its links to the mapper and the measurement points. Run after the resets
    // below, they would touch a destroyed object.
    Registered.Uninstall();
    // Components such as this one belong to the scene object they were added to, so the pointer is
    // dropped and nothing is deleted here. The shared controllers, by contrast, are released with
    // reset.
    Spraying = nullptr;
    SprayingAttributes.reset();
    Animations.reset();
    // The mapper was built on a reference to the mapping controller, and its message callback
    // holds a plain pointer to it, so it goes before Mapping.
    Mapper.reset();
    Mapping.reset();
    MappingPoints.reset();
    PointsOfInterest.reset();
    IsolationPlans.reset();
    Measuring.reset();
    LineTracking = nullptr;
    Gps = nullptr;
    ProjectionSpheres = nullptr;
    Avatars = nullptr;
    AvatarInput = nullptr;
    SiteCameras = nullptr;
}

namespace {

// Returns a function that looks T up on each call, so a caller built early sees a service
// registered later and gets null when there is none. T may be const: Registered<const
// pid::PdfViewsController>() looks up the plain PdfViewsController type and hands it out as a
// const pointer.
template <typename T>
std::function<T*()> Registered() {
    return [] { return core::InstanceLocator::Resolve<std::remove_const_t<T>>(); };
}

// The user object tree while it lives.
std::function<trees::TreeManager*()> UserTree(const ToolsInstallation& installation) {
    // The weak pointer is copied into the function, so it does not depend on the installation's
    // address, which may change when the installation is moved. The result is a plain pointer that
    // keeps nothing alive: it is null once the tree is gone and is meant for use at once, not for
    // storing.
    return [tree = installation.Tree] { return tree.lock().get(); };
}

// The registry of the tree's kinds, which the tree library installed before this one.
trees::ObjectTypeRegistry& TreeKinds() {
    // The reference returned here is captured by the uninstall steps that unregister the kinds, so
    // the registry has to live until Registered.Uninstall() has run.
    auto* kinds = core::InstanceLocator::Resolve<trees::ObjectTypeRegistry>();
    if (kinds == nullptr) {
        throw base::InvalidOperationError("The tools are installed before the object tree's kinds.");
    }
    return *kinds;
}

// A repository of attribute stores over the default source's custom attributes (a store of its own
// without them), registered with the default source's changeable repositories.
std::shared_ptr<attributes::ChangeableAttributeRepository> MakeDefaultAttributeRepository() {
    auto* customs = core::InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
    // The store can be missing in two ways: no manager is registered, or the manager has no store
    // for the default source. Both leave a null pointer here and lead to the fresh store below, so
    // the repository is built over a real store in either case.
    std::shared_ptr<attributes::CustomAttributeStore> store =
        customs != nullptr ? (*customs)[attributes::AttributeSource::Default] : nullptr;
    if (!store) {
        store = std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::Default);
    }
    // Each call makes a new repository, so the points of interest and the spraying tool do not
    // share one. When no master manager is registered, the repository is still returned and works
    // unregistered.
    auto repository = std::make_shared<attributes::ChangeableAttributeRepository>(store);
    if (auto* masters =
            core::InstanceLocator::Resolve<attributes::ChangeableAttributeMasterRepositoryManager>()) {
        (*masters)[attributes::AttributeSource::Default].Register(repository);
    }
    return repository;
}

}  // namespace

// GuiState is fetched once, when this function runs; the other services are functions asked at the
// time of use.
ProjectionSphereController::Services ProgramProjectionSphereServices() {
    ProjectionSphereController::Services services;
    services.Elements = [] {
        return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    };
    services.ManagementObject = [] { return engine::ResourceLocator::Instance().Common.ManagementObject(); };
    services.Hotkeys = [] { return core::InstanceLocator::Resolve<interaction::HotkeyController>(); };
    services.GuiState = core::GuiStateHandler::Instance();
    // Asked when a sphere needs it: the registry comes and goes with the model's streaming components.
    services.Textures = [] { return core::InstanceLocator::Resolve<model::render::TextureController>(); };
    return services;
}

MappingSources RegisteredMappingSources() {
    // Designated initialisers must keep the order in which MappingSources declares its members, so
    // a new source goes in at its declared place.
    return MappingSources{
        .Drawings = []() -> const pid::DrawingRepository* {
            return core::InstanceLocator::Resolve<pid::DrawingRepository>();
        },
        .Documents = []() -> const pid::DrawingRepository* {
            // The PDF repository is looked up under its own type and handed out as its base, which
            // lets the mapping read drawings and documents through the same interface.
            return core::InstanceLocator::Resolve<pid::PDFRepository>();
        },
        .Paths = []() -> const model::ModelFilePathProvider* {
            return core::InstanceLocator::Resolve<model::ModelFilePathProvider>();
        },
        .Pictures = []() -> const model::SerializationModel::PicturesCollection* {
            return core::InstanceLocator::Resolve<model::SerializationModel::PicturesCollection>();
        },
    };
}

// Called once for the measuring tools and once for the mapping view's pins, so each controller
// holds its own set of lookups.
MeasureRaycasting ProgramMeasureRaycasting() {
    MeasureRaycasting raycasting;
    raycasting.Raycasts = [] { return core::InstanceLocator::Resolve<interaction::RaycastManager>(); };
    raycasting.Meshes = [] { return core::InstanceLocator::Resolve<interaction::MeshControllerRaycaster>(); };
    raycasting.SketchItems = [] {
        return core::InstanceLocator::Resolve<interaction::SketchItemRaycaster>();
    };
    return raycasting;
}

PointOfInterestController::Services ProgramPointOfInterestServices() {
    PointOfInterestController::Services services;
    services.Materials = [] {
        return static_cast<const engine::IMaterialStorage*>(
            core::InstanceLocator::Resolve<engine::IMaterialStorage>());
    };
    services.Elements = [] {
        return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    };
    services.Raycasts = [] { return core::InstanceLocator::Resolve<interaction::RaycastManager>(); };
    // The function itself is passed, not its result: the attribute repository is made and
    // registered when the controller calls it, not while the services are being put together.
    services.MakeAttributeRepository = MakeDefaultAttributeRepository;
    // The markups' installer registers the view targets, after the tools are installed.
    services.ViewTargets = [] { return core::InstanceLocator::Resolve<interaction::IViewTargetFactory>(); };
    services.ManagementObject = [] { return engine::ResourceLocator::Instance().Common.ManagementObject(); };
    return services;
}

// The core and the tree library's kinds must be installed before this runs. The camera, selection
// and fitting pointers are passed on without ownership, so they have to outlive the controllers
// made here; a null fitting is allowed for the mapping's camera focus, which is then not set up.
ToolsInstallation InstallTools(core::ExecutionController& executor, std::weak_ptr<trees::TreeManager> tree,
                               interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                               interaction::CameraFittingController* fitting) {
    ToolsInstallation installation;
    installation.Executor = &executor;
    installation.Tree = tree;
    const std::function<trees::TreeManager*()> userTree = UserTree(installation);
    // This refers to a member of the local installation, which is handed to the caller at the end.
    // Callbacks below may therefore capture pointers to the controllers on the heap or the kinds
    // registry, but not this reference or the installation itself.
    core::Registrations& registered = installation.Registered;
    installation.Measuring = std::make_shared<MeasureController>(camera, ProgramMeasureRaycasting());
    registered.Register<MeasureController>(installation.Measuring, true);
    trees::ObjectTypeRegistry& kinds = TreeKinds();
    // The kind gets a lookup instead of the controller pointer, so measurement objects created
    // from the registry find the controller that is registered at that moment, or null after the
    // uninstall.
    MeasurementObject::RegisterObjectType(
        kinds, {Registered<MeasureController>(), core::GuiStateHandler::Instance(), userTree});
    // Each registration of a kind is paired at once with its undo step, so the registry is not
    // left with a kind whose services have been taken down.
    registered.OnUninstall([&kinds] { MeasurementObject::UnregisterObjectType(kinds); });
    installation.PointsOfInterest = std::make_shared<PointOfInterestController>(
        camera, selection, fitting, ProgramPointOfInterestServices());
    registered.Register<PointOfInterestController>(installation.PointsOfInterest, true);
    PointOfInterestObject::RegisterObjectType(kinds, Registered<PointOfInterestController>());
    registered.OnUninstall([&kinds] { PointOfInterestObject::UnregisterObjectType(kinds); });
    // The photos' textures come with the model's streaming components, after the tools.
    installation.Mapping = std::make_shared<TwoDToThreeDController>(
        &executor, RegisteredMappingSources(),
        [] { return core::InstanceLocator::Resolve<model::render::TextureController>(); });
    // Without a fitting controller FocusCamera is not assigned here, and the mapping has no way
    // from this code to move the camera.
    if (fitting != nullptr) {
        installation.Mapping->FocusCamera = [fitting](const math::types::Vector3& min,
                                                      const math::types::Vector3& max) {
            // Bounds takes a centre and a size, so the two corners are converted. For min (0, 0,
            // 0) and max (4, 2, 6) the centre is (2, 1, 3) and the size is (4, 2, 6).
            fitting->Fit(math::types::Bounds((min + max) * 0.5F, max - min), true);
        };
    }
    registered.Register<TwoDToThreeDController>(installation.Mapping, true);
    // A plain pointer is enough for the uninstall steps below, because Uninstall runs them before
    // it resets Mapping. It also stays valid when the installation is moved, since the controller
    // itself stays where it is on the heap.
    TwoDToThreeDController* mapping = installation.Mapping.get();
    // The pins of the mapping view: point measurements of their own, never the measuring tools'.
    installation.MappingPoints =
        std::make_shared<TwoDThreeDMappingMeasureController>(camera, ProgramMeasureRaycasting());
    registered.Register<TwoDThreeDMappingMeasureController>(installation.MappingPoints, true);
    mapping->SetMeasurementPoints(installation.MappingPoints.get());
    // The mapping keeps the points by plain pointer, so the link is cut before MappingPoints is
    // released.
    registered.OnUninstall([mapping] { mapping->SetMeasurementPoints(nullptr); });
    // The mapper depends on the controller by reference and the controller gets the mapper by
    // plain pointer through SetMapper. Neither owns the other; the installation owns both and
    // Uninstall has to undo the pair in order.
    installation.Mapper = std::make_unique<TwoDToThreeDMapper>(*installation.Mapping, &executor);
    // The callback holds a plain pointer so that the mapper does not extend the controller's life.
    // It is set before SetMapper, so the controller receives a mapper that can already report
    // messages.
    installation.Mapper->ShowMessage = [mapping = installation.Mapping.get()](const std::string& text,
                                                                              bool isError) {
        mapping->ShowMessage(text, isError);
    };
    mapping->SetMapper(installation.Mapper.get());
    registered.OnUninstall([mapping] { mapping->SetMapper(nullptr); });
    // Registered by plain pointer: ownership stays with installation.Mapper, and the registration
    // has to be withdrawn before that member is reset.
    registered.Register<TwoDToThreeDMapper>(installation.Mapper.get(), true);
    TwoDToThreeDObject::RegisterObjectType(
        kinds, {Registered<TwoDToThreeDController>(), Registered<const pid::PdfViewsController>(),
                Registered<platform::IMessageBoxService>(), userTree});
    registered.OnUninstall([&kinds] { TwoDToThreeDObject::UnregisterObjectType(kinds); });
    installation.Animations = std::make_shared<animation::AnimationPersistenceManager>(
        animation::MakeModelColorTarget(Registered<model::elements::MasterElementStorage>()));
    registered.Register<animation::AnimationPersistenceManager>(installation.Animations, true);
    // Animations are objects of the user tree, kept in project files; one loaded from a file joins it.
    const animation::AnimationObject::Services animationServices{
        Registered<animation::AnimationPersistenceManager>(), userTree,
        [] { return core::GuiStateHandler::Instance(); }};
    // The same services serve the registered kind and the call that follows loaded animations
    // below, so both ways of creating an animation object use the same manager, tree and interface
    // state.
    animation::AnimationObject::RegisterObjectType(kinds, animationServices);
    registered.OnUninstall([&kinds] { animation::AnimationObject::UnregisterObjectType(kinds); });
    animation::AnimationObject::FollowLoadedAnimations(*installation.Animations, animationServices);
    installation.IsolationPlans = std::make_shared<IsolationPlanManager>(IsolationPlanManager::Services{
        [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); },
        [] { return core::InstanceLocator::Resolve<trees::SaveLoadManager>(); }, userTree,
        platform::RegisteredRequestHandlers()});
    registered.Register<IsolationPlanManager>(installation.IsolationPlans, true);
    // The same manager is registered a second time under the tree library's interface, so code
    // that knows only trees::IIsolationPlanManager finds it too. Both entries share one object.
    registered.Register<trees::IIsolationPlanManager>(installation.IsolationPlans, true);
    // The handler captures nothing and looks up the targets and the controller at each change. If
    // either is missing, or the view cube's text is not set, the axis labels stay as they are.
    const auto settingsSubscription = shell::settings::SettingsController::OnSettingsChanged().Subscribe([] {
        const auto* targets = core::InstanceLocator::Resolve<shell::settings::SettingsTargets>();
        MeasureController* controller = core::InstanceLocator::Resolve<MeasureController>();
        if (targets != nullptr && targets->CommonViewsCubeText && controller != nullptr) {
            controller->DefineAxisLabels(*targets->CommonViewsCubeText);
        }
    });
    // The event is reached through a static function and does not belong to this installation, so
    // the subscription's handle is kept in the undo step to remove the handler again.
    registered.OnUninstall([settingsSubscription] {
        shell::settings::SettingsController::OnSettingsChanged().Unsubscribe(settingsSubscription);
    });
    return installation;
}

// Each lookup can return null while no model is loaded, so the pointers are fetched per use
// instead of being kept.
ModelLineTrackingCircles::Model ProgramLineTrackingModel() {
    ModelLineTrackingCircles::Model model;
    model.Elements = [] { return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(); };
    model.Octree = [] {
        return static_cast<const model::OctreeRepository*>(
            core::InstanceLocator::Resolve<model::OctreeRepository>());
    };
    model.Meshes = [] { return core::InstanceLocator::Resolve<model::render::MeshController>(); };
    return model;
}

void AddAnalysisComponents(ToolsInstallation& installation, engine::SceneObject& management,
                           interaction::IMainCameraInterface* camera, interaction::Selection* selection) {
    LineTrackingController::Services services;
    services.GuiState = core::GuiStateHandler::Instance();
    services.Executor = installation.Executor;
    services.Meshes = [] { return core::InstanceLocator::Resolve<model::render::MeshController>(); };
    services.Materials = [] {
        return static_cast<const engine::IMaterialStorage*>(
            core::InstanceLocator::Resolve<engine::IMaterialStorage>());
    };
    // This must stay above the AddComponent call, which moves services away; after that call
    // services.Materials can no longer be relied on. The undo step below takes the template back
    // out.
    LineTrackingArrow::RegisterTemplate(services.Materials);
    installation.Registered.OnUninstall(&LineTrackingArrow::UnregisterTemplate);
    installation.LineTracking = management.AddComponent<LineTrackingController>(
        camera,
        [selection]() -> std::optional<model::elements::ElementIdentifier> {
            // The selection is read when the controller asks, so it gets the element selected at
            // that moment. Without a selection object the answer is the same as for nothing
            // selected.
            return selection != nullptr ? selection->SelectedObject() : std::nullopt;
        },
        std::make_shared<ModelLineTrackingCircles>(ProgramLineTrackingModel()), std::move(services));
    // The position comes from the gpsd daemon of this machine; the desktop has no compass to read.
    installation.Gps = management.AddComponent<GpsController>(
        camera, std::make_shared<GpsdLocationService>("localhost", "2947"),
        std::make_shared<ScriptedCompass>(),
        GpsController::Services{
            [] { return core::InstanceLocator::Resolve<shell::settings::SettingsTargets>(); },
            [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); },
            installation.Executor});
}

// Must run after InstallTools, whose installation it extends, and after the model's services are
// registered: the spraying storage, the raycast manager and the message boxes are looked up once
// here and not again for those members.
void AddSprayingComponents(ToolsInstallation& installation, engine::SceneObject& management,
                           const SprayingModel& model, interaction::IMainCameraInterface* camera,
                           interaction::Selection* selection, interaction::CameraFittingController* fitting,
                           interaction::DoubleClickController* doubleClicks) {
    spraying::SprayingServices services;
    services.ElementStorage = model.Elements;
    std::shared_ptr<const model::OctreeRepository> octree = model.Octree;
    // The function shares ownership of the octree repository, so the repository lives as long as
    // the spraying services do. A model without one gives a null octree.
    services.PartOctree = [octree] { return octree ? octree->Octree() : nullptr; };
    model::render::MeshController* meshes = model.MeshController;
    // The mesh controller may be destroyed while these services live on. The functions below
    // therefore hold a Ref and test what Get() returns on each call, instead of keeping the plain
    // pointer.
    const engine::Ref<model::render::MeshController> meshController = meshes;
    services.LoadedMesh = [meshController](const model::streaming::MeshIdentifier& id) {
        model::render::MeshController* controller = meshController.Get();
        return controller != nullptr ? controller->GetMeshData(id) : std::nullopt;
    };
    // This outer function is not a coroutine itself: the controller and repository are looked up
    // when it is called, not when the generator is first advanced. It then returns either the
    // repository's generator or an empty one.
    services.RequestMeshes = [meshController](std::shared_ptr<model::streaming::MeshIdentifierSet> wanted,
                                              std::shared_ptr<core::CancellationToken> token)
        -> base::Generator<std::optional<model::streaming::MeshRequestResult>> {
        model::render::MeshController* controller = meshController.Get();
        std::shared_ptr<model::meshes::MeshRepository> repository =
            controller != nullptr ? controller->MeshRepository() : nullptr;
        if (!repository) {
            // A coroutine that ends at once gives callers a valid generator with no results, so
            // they can loop over it without a special case. It captures nothing, which matters
            // because the lambda object is destroyed before the generator is advanced; captures
            // would be gone by then.
            return [](std::shared_ptr<model::meshes::MeshRepository>)
                       -> base::Generator<std::optional<model::streaming::MeshRequestResult>> {
                co_return;
            }(nullptr);
        }
        return repository->RequestMeshes(std::move(wanted), std::move(token));
    };
    if (auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()) {
        // The cast gives null when the master storage has no spraying storage or one of another
        // type, and SprayingStorage is then null.
        services.SprayingStorage =
            dynamic_cast<model::elements::SprayingElementStorage*>(master->GetSprayingElementStorage());
    }
    services.HaltSelection = [] { return interaction::SelectionController::HaltSelectable(); };
    // With no selection, Select stays empty. Calling an empty std::function throws, so code that
    // uses Select has to test it first.
    if (selection != nullptr) {
        services.Select = [selection](const model::elements::ElementIdentifier& id, bool on) {
            selection->SetSelection(
                id, on ? interaction::SelectOperation::Exclusive : interaction::SelectOperation::Remove);
        };
    }
    services.ClipToVolume = [](const math::types::Bounds& box) {
        interaction::clipping::ClippingController::Instance().SetVolumeClipping(box, false);
    };
    services.SwitchClippingOff = [] {
        interaction::clipping::ClippingController::Instance().DisableClipping();
    };
    services.ShowLoading = [](const std::string& text) {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            // The text is set before the screen is enabled, so the screen does not appear with the
            // text of an earlier task.
            screen->SetText(text);
            screen->SetEnabled(true);
        }
    };
    services.LoadingProgress = [](float progress) {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            screen->SetProgress(progress);
        }
    };
    services.HideLoading = [] {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            screen->SetEnabled(false);
        }
    };

    spraying::SprayingController::Dependencies dependencies;
    // The services are complete at this point and moved away; a further service has to be set
    // above this line.
    dependencies.Services = std::move(services);
    dependencies.Camera = camera;
    dependencies.Raycasts = core::InstanceLocator::Resolve<interaction::RaycastManager>();
    dependencies.Tree = UserTree(installation);
    // A double click would fly the camera away in the middle of painting.
    dependencies.SuppressDoubleClicks =
        [doubleClicks = engine::Ref<interaction::DoubleClickController>(
             doubleClicks)]() -> std::unique_ptr<interaction::LockCounter::HaltHandle> {
        // Returns null when the controller is gone or when double clicks are already suppressed.
        // In both cases this call has taken no lock, so the caller has nothing to give back and
        // another holder's suppression is left alone.
        auto* clicks = doubleClicks.Get();
        return clicks != nullptr && !clicks->DoubleClickSuppressed() ? clicks->SuppressDoubleClicks()
                                                                     : nullptr;
    };
    // The installation and the controller share this repository, so the reset in Uninstall drops
    // one share and the controller can keep using its own until it is destroyed.
    installation.SprayingAttributes = MakeDefaultAttributeRepository();
    dependencies.AttributeRepository = installation.SprayingAttributes;
    std::shared_ptr<const model::ProjectInfoRepository> projectInfo = model.ProjectInfo;
    // Runs at the moment of saving, so the file records the camera as it stands then. Without
    // project information or a camera, the matching fields keep their default values.
    dependencies.SaveContext = [camera, projectInfo] {
        spraying::SprayingSaveContext context;
        if (projectInfo) {
            context.ConversionDate = projectInfo->ConversionDate();
        }
        if (camera != nullptr) {
            context.CameraPosition = math::Extensions::ToLargeEngineeringCoordinates(camera->Position());
            context.CameraTarget = math::Extensions::ToLargeEngineeringCoordinates(camera->Target());
            const math::types::Vector3 euler = camera->Rotation().eulerAngles();
            // Reorders and shifts the camera's angles for the saved file: (x, y, z) becomes (-z,
            // x, 90 - y). For example (10, 30, 5) is stored as (-5, 10, 60). Code that reads the
            // angles back has to reverse exactly this.
            context.CameraEulerRotation = math::Vector3D(-euler.z, euler.x, 90.0 - euler.y);
        }
        return context;
    };
    if (fitting != nullptr) {
        dependencies.FitCamera = [fitting](const math::types::Bounds& box) { fitting->Fit(box, true); };
    }
    dependencies.ShowError = [](const std::string& text) {
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowError(text);
        }
    };
    // Passes the request to the chooser of the registered user interface. When there is no
    // interface or it has no chooser, neither callback is called, so code must not count on one of
    // them running.
    dependencies.ChooseSavePath = [](const std::string& extensions,
                                     std::function<void(const std::string&)> local,
                                     std::function<void(spraying::SprayingClientTarget)> client) {
        if (auto* ui = core::InstanceLocator::Resolve<spraying::SprayingUserInterface>();
            ui && ui->ChooseSavePath) {
            ui->ChooseSavePath(extensions, std::move(local), std::move(client));
        }
    };
    dependencies.Exporter = std::make_shared<model::files::QzrcExporter>(
        std::make_shared<model::files::ExternalFrameworkShapeExportHost>(),
        core::InstanceLocator::Resolve<platform::IMessageBoxService>());
    // The controller gets an object of its own below the management object. The installation keeps
    // only a plain pointer to the component, and the registration below makes it available to the
    // lookups.
    engine::SceneObject* object = engine::SceneObject::Create("SprayingController", &management);
    installation.Spraying = object->AddComponent<spraying::SprayingController>(std::move(dependencies));
    installation.Registered.Register<spraying::SprayingController>(installation.Spraying, false);
    trees::ObjectTypeRegistry& kinds = TreeKinds();
    // This kind is registered here and not in InstallTools, because its controller exists only
    // from this point on. Its undo step joins the same list, so one Uninstall covers it as well.
    spraying::SprayingObject::RegisterObjectType(
        kinds, {Registered<spraying::SprayingController>(), [] { return core::GuiStateHandler::Instance(); },
                UserTree(installation)});
    installation.Registered.OnUninstall([&kinds] { spraying::SprayingObject::UnregisterObjectType(kinds); });
}

// Works without a ToolsInstallation, so nothing here is undone by Uninstall. The returned pointer
// does not own the controller, which belongs to the new scene object.
vr::VrController* AddVrController(std::shared_ptr<platform::IVrDisplay> display,
                                  interaction::HotkeyController* hotkeys,
                                  interaction::IMainCameraInterface* camera,
                                  const interaction::LoadedModelServices& model,
                                  std::function<const core::CoreInstallation*()> core) {
    engine::SceneObject* object = engine::SceneObject::Create("VrController");
    // The menu bar comes with the window, after the start scene.
    auto* controller = object->AddComponent<vr::VrController>(
        display, hotkeys, [] { return core::InstanceLocator::Resolve<shell::MenuItemManager>(); });
    // The input module needs the controller's canvas, so the controller is made first. The display
    // is copied into the controller and moved only here, at its last use; swapping the two steps
    // would give the controller an empty pointer.
    auto* input = object->AddComponent<vr::VrInputModule>(controller->Canvas(), camera, controller,
                                                          model.Raycasts, std::move(display));
    vr::VrMenuServices menu;
    menu.Settings = [] { return core::InstanceLocator::Resolve<shell::settings::SettingsController>(); };
    menu.AttributeKeys = [] { return core::InstanceLocator::Resolve<attributes::AttributeKeyManager>(); };
    menu.Meshes = [] { return core::InstanceLocator::Resolve<model::render::MeshController>(); };
    // The start scene makes the switch before the program's services are there: they are asked for when
    // the menu uses them.
    menu.Executor = [core]() -> core::ExecutionController* {
        // Two things may be missing: the function itself may be empty, and it may return null
        // while the core is not installed. The menu gets a null executor in both cases.
        const core::CoreInstallation* installation = core ? core() : nullptr;
        return installation != nullptr ? installation->Executor : nullptr;
    };
    menu.GuiState = [core]() -> const core::GuiStateHandler* {
        const core::CoreInstallation* installation = core ? core() : nullptr;
        return installation != nullptr ? installation->GuiState : nullptr;
    };
    // The handler keeps its own copy of the menu services, because the local one ends with this
    // function. The controller and input pointers are plain; both components sit on the same scene
    // object as the event that calls the handler.
    controller->OnEnabledChanged().Subscribe([controller, input, camera, menu](bool on) {
        // The old pointer is removed on every change, before a new one is made. Two "on" events in
        // a row therefore leave one current pointer, and an "off" event leaves none.
        if (vr::Pointer* pointer = controller->CurrentPointer()) {
            engine::Destroy(pointer);
            controller->SetPointer(nullptr);
        }
        engine::Camera* eye = camera != nullptr ? camera->CameraComponent() : nullptr;
        // The pointer is attached to the camera's own scene object. Without a camera, switching on
        // leaves the controller with no pointer until the next change finds one.
        if (on && eye != nullptr) {
            controller->SetPointer(
                eye->sceneObject().AddComponent<vr::Pointer>(*controller, *input, camera, menu));
        }
    });
    return controller;
}

// Call this after InstallTools, which makes the mapping, and before AddSiteCameras, which picks up
// installation.ProjectionSpheres when it is called.
void AddProjectionSpheres(ToolsInstallation& installation, engine::SceneObject& management,
                          interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                          interaction::RaycastManager* raycasts) {
    // The controller registers itself as it is made and goes with the management object.
    installation.ProjectionSpheres = management.AddComponent<ProjectionSphereController>(
        camera, selection, raycasts, ProgramProjectionSphereServices());
    // The spheres of the mapped photos and panoramas, entered from the mapping's list.
    if (installation.Mapping) {
        // Both controllers are passed by reference, so this component relies on the mapping
        // controller and the sphere controller staying alive while it is in use.
        management.AddComponent<TwoDToThreeDProjectionSphereController>(*installation.Mapping,
                                                                        *installation.ProjectionSpheres);
    }
}

namespace {

// The package's site-camera file, fetched as a queued job; none when the package has none.
core::Routine ReadSiteCameraFile(core::ExecutionController* executor,
                                 std::shared_ptr<const model::ModelFilePathProvider> paths,
                                 std::optional<std::string>& text) {
    // The executor and the paths are parameters by value and so are kept in the coroutine, but
    // text is a reference: the caller's variable must live until the routine has finished. On this
    // early exit text is left untouched.
    if (!paths || executor == nullptr) {
        co_return;
    }
    // No bytes callback is given, because the routine waits for the job itself and reads its
    // result afterwards. The job is shared between this routine and the queue.
    auto download = std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(paths->GetZuviverOruzizConfigurationFile()),
        platform::FileDownload::BytesCallback(nullptr));
    executor->EnqueueJob(download);
    while (!download->IsFinished()) {
        // Hands control back to whoever runs the routine and checks again at the next step, so
        // waiting for the file does not block the thread.
        co_yield nullptr;
    }
    // A job that finishes without data leaves text as the caller set it, which is how "no
    // configuration" is told apart from an empty file.
    if (const shared::ChunkedData& data = download->Result()) {
        const std::vector<std::uint8_t> bytes = data->ToArray();
        text = std::string(bytes.begin(), bytes.end());
    }
}

}  // namespace

void AddSiteCameras(ToolsInstallation& installation, engine::SceneObject& management,
                    std::shared_ptr<const model::ModelFilePathProvider> paths,
                    std::shared_ptr<platform::IFileDownloaderFactory> downloaders) {
    zuviveroruziz::Controller::Services services;
    services.Downloaders = std::move(downloaders);
    services.Login = [](std::string authUrl, std::string userName, std::string password) {
        return platform::AuthenticationManager::Instance()->TryZuviverOruzizLoginResourceOwnerGrant(
            std::move(authUrl), std::move(userName), std::move(password));
    };
    // The login dialog with empty fields and no remember option.
    services.Dialogs = [] {
        return platform::AuthenticationManager::Instance()->ShowBasicAuthenticationUi(nullptr);
    };
    // When the projection spheres have not been added yet, AddSphere stays empty for good, since
    // the member is read once here.
    if (ProjectionSphereController* spheres = installation.ProjectionSpheres) {
        services.AddSphere = [spheres = engine::Ref<ProjectionSphereController>(spheres)](
                                 const CameraDefinition& camera, zuviveroruziz::Controller& controller) {
            ProjectionSphereController* current = spheres.Get();
            if (current == nullptr) {
                // The controller existed when the service was set up but can be destroyed before a
                // camera is added. The caller asked for a sphere and gets an error instead of a
                // silent miss.
                throw base::InvalidOperationError("the projection spheres are gone");
            }
            zuviveroruziz::AddZuviverOruzizSphere(*current, camera, controller);
        };
    }
    services.Executor = installation.Executor;
    services.ReadConfiguration = [executor = installation.Executor,
                                  paths = std::move(paths)](std::optional<std::string>& text) {
        // The paths are copied into the routine on each call, so the configuration can be read
        // more than once and a running routine does not depend on this lambda staying alive.
        return ReadSiteCameraFile(executor, paths, text);
    };
    installation.SiteCameras = management.AddComponent<zuviveroruziz::Controller>(std::move(services));
}

void AddWalkingComponents(ToolsInstallation& installation, engine::SceneObject& management,
                          interaction::IMainCameraInterface* camera, interaction::RaycastManager* raycasts,
                          interaction::Selection* selection) {
    // The program's materials by colour, asked for when a figure or a handle is made.
    const auto materials = []() -> const engine::IMaterialStorage* {
        return core::InstanceLocator::Resolve<engine::IMaterialStorage>();
    };
    // The templates are registered before the controller is added, so they are in place when it
    // makes its first figure. The function passed has no captures and looks the storage up at each
    // use.
    AvatarController::RegisterTemplates(materials);
    // The importer of the custom figures' objects comes with the output's installation, after the tools.
    installation.Avatars = management.AddComponent<AvatarController>(
        camera, raycasts, selection, [] { return core::InstanceLocator::Resolve<shell::IObjectImporter>(); },
        materials);
    // The hotkey controller is looked up once, now, and may be null; one registered later is not
    // picked up by this call.
    installation.Avatars->SetUndoKeys(core::InstanceLocator::Resolve<interaction::HotkeyController>());
    // The input component takes the avatar controller by reference, so it can only be added after
    // it and must not be used once the avatars are gone.
    installation.AvatarInput =
        management.AddComponent<AvatarInputController>(*installation.Avatars, raycasts);
    // The placed figures are kept with the project: every save writes them, opening a project sets them up.
    if (auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>()) {
        // The package's paths are the model's, registered before the walking components are added.
        AddAvatarProjectPart(projects->Parts, *installation.Avatars,
                             [] { return core::InstanceLocator::Resolve<model::ModelFilePathProvider>(); });
        installation.Registered.OnUninstall([] {
            // The manager is looked up again instead of captured, because it may have gone before
            // the uninstall. If it is still there, the part has to be removed, since it was given
            // a reference to the avatar controller and a later save would otherwise reach for it.
            if (auto* current = core::InstanceLocator::Resolve<trees::SaveLoadManager>()) {
                current->Parts.Remove(kAvatarsProjectKey);
            }
        });
    }
}

// The installation is only read for its executor. No pointer to the new component is stored, so
// Uninstall does not touch it and the executor must stay alive as long as the planes use it.
void AddTexturedPlanes(const ToolsInstallation& installation) {
    // The controller reads the package's planes once the model's file paths are known; it and its tiles
    // go with the scene.
    engine::SceneObject::Create("TexturedPlanes")
        ->AddComponent<textures::PdfProjectionController>(installation.Executor);
}

}  // namespace qzr::tools
