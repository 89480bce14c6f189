/*
 * Wires the tree library into the running program. InstallTrees fills a type registry, builds the
 * tree manager on it, then the project files' manager on the tree manager and the availability
 * mapping beside them, registering each in the service locator as soon as it exists. The objects
 * made through the registry share one bundle of getters that ask the locator at the moment of use,
 * so the kinds can be registered before the services they will need. Taking the installation down
 * runs the other way round: registrations first, then the services, the owned registry last.
 */
#include "trees/TreesInstaller.h"

#include "attributes/search/SearchManagers.h"
#include "core/services/InstanceLocator.h"
#include "interaction/views/ViewsManager.h"
#include "model/render/IScreenshotService.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/DrawingObject.h"
#include "trees/FolderObject.h"
#include "trees/IsolationPlanObject.h"
#include "trees/IsolationPlans.h"
#include "trees/ModelObject.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/PictureObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ViewObject.h"

namespace qzr::trees {

// The special members are defined here and not in the header, because destroying or moving
// OwnTypes needs the complete ObjectTypeRegistry, which the header only declares.
TreesInstallation::TreesInstallation() = default;
TreesInstallation::TreesInstallation(TreesInstallation&&) noexcept = default;
TreesInstallation& TreesInstallation::operator=(TreesInstallation&&) noexcept = default;
// Members go in reverse order of declaration: the registrations, the services, and last OwnTypes,
// on which the tree manager was built.
TreesInstallation::~TreesInstallation() = default;

// Lets go of the services in the reverse order of their making, since the project files' manager
// was built on the tree manager. OwnTypes stays until the installation itself goes, so Types is
// not left dangling here.
void TreesInstallation::Uninstall() {
    Registered.Uninstall();
    Availability.reset();
    Projects.reset();
    Trees.reset();
}

namespace {

// Makes a getter, not a service: the locator is asked anew on each call. T may be const, as for
// IDrawingFileWriter; the const is dropped for the lookup, so that it asks for the plain type, and
// comes back with the pointer the getter returns.
template <typename T>
std::function<T*()> Registered() {
    return [] { return core::InstanceLocator::Resolve<std::remove_const_t<T>>(); };
}

}  // namespace

TreeObjectServicesPtr RegisteredTreeObjectServices() {
    // No service is looked up here, so this may run before any of them is registered. The bundle
    // is const and shared: the factories, the readers and the objects they make hold the same one.
    return std::make_shared<const TreeObjectServices>(TreeObjectServices{
        .Trees = Registered<TreeManager>(),
        .Boxes = Registered<platform::IMessageBoxService>(),
        .SaveChooser = Registered<IFileSaveChooser>(),
        .PictureViewer = Registered<IPictureViewer>(),
        .Screenshots = Registered<model::render::IScreenshotService>(),
        .DeviceCamera = Registered<IDeviceCamera>(),
        .Views = Registered<interaction::views::ViewsManager>(),
        .ThreeDTab = Registered<attributes::IThreeDTabSwitcher>(),
        .DrawingExport = Registered<IDrawingExportWindow>(),
        .DrawingViewer = Registered<IDrawingViewer>(),
        .DrawingWriter = Registered<const IDrawingFileWriter>(),
        .IsolationPlans = Registered<IIsolationPlanManager>(),
    });
}

ObjectAvailabilityMapping::Environment RegisteredAvailabilityEnvironment() {
    ObjectAvailabilityMapping::Environment environment;
    // Asked on each call, so a camera registered later counts from then on. No registered camera
    // and a camera that reports none both give false.
    environment.HasCamera = [] {
        const auto* camera = core::InstanceLocator::Resolve<IDeviceCamera>();
        return camera != nullptr && camera->HasCamera();
    };
    // The other members keep the defaults of Environment.
    return environment;
}

// A factory makes a new object for an object type, a reader rebuilds one from a stored container
// by its feature type. The lambdas capture the services by value, so the bundle lives as long as
// the registry keeps them. Readers are also handed an object as second argument, which none of
// those here uses.
void RegisterBaseObjectTypes(ObjectTypeRegistry& registry, const TreeObjectServicesPtr& services) {
    registry.RegisterFactory(ObjectTypes::Model, [] { return Make<ModelObject>(); });
    registry.RegisterFactory(ObjectTypes::Folder, [] { return Make<FolderObject>(); });
    registry.RegisterFactory(ObjectTypes::None, [] { return Make<PlaceholderObject>(); });
    registry.RegisterFactory(ObjectTypes::TavRoot, [] { return Make<TavRootObject>(); });
    // Tickets come from the workflow server; without its connection there is nothing to make one of.
    registry.RegisterFactory(ObjectTypes::TavTicket, [services]() -> ObjectPtr {
        // Without a message box service the request is refused silently; either way the caller
        // gets null and has to cope with it.
        if (auto* boxes = Ask(services->Boxes)) {
            boxes->ShowError(shell::ScriptLocalization::Tree_Labels::TXT_PleaseLoginFirst());
        }
        return nullptr;
    });
    // A model is stored under the feature type Files, so the factory's key and the reader's key
    // differ in name for this kind.
    registry.RegisterReader(shared::FeatureTypes::Files,
                            [](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return ModelObject::FromContainer(c);
                            });
    registry.RegisterReader(shared::FeatureTypes::Folder,
                            [](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return FolderObject::FromContainer(c);
                            });
    registry.RegisterFactory(ObjectTypes::Drawing, [services] { return Make<DrawingObject>(services); });
    registry.RegisterReader(shared::FeatureTypes::Drawing,
                            [services](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return DrawingObject::FromContainer(c, services);
                            });
    registry.RegisterFactory(ObjectTypes::Screenshot,
                             [services] { return Make<ScreenshotObject>(services); });
    registry.RegisterReader(shared::FeatureTypes::Screenshot,
                            [services](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return ScreenshotObject::FromContainer(c, services);
                            });
    registry.RegisterFactory(ObjectTypes::Photo, [services] { return Make<PhotoObject>(services); });
    registry.RegisterReader(shared::FeatureTypes::Photo,
                            [services](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return PhotoObject::FromContainer(c, services);
                            });
    registry.RegisterFactory(ObjectTypes::View, [services] { return Make<ViewObject>(services); });
    registry.RegisterReader(shared::FeatureTypes::View,
                            [services](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return ViewObject::FromContainer(c, services);
                            });
    // The isolation plan brings its own registration and gets the same registry and services.
    ZidIraduIsolationPlanObject::RegisterObjectType(registry, services);
}

void RegisterBaseObjectTypes(ObjectTypeRegistry& registry) {
    RegisterBaseObjectTypes(registry, RegisteredTreeObjectServices());
}

TreesInstallation InstallTrees(ObjectTypeRegistry* kinds) {
    TreesInstallation installation;
    // The registry of the program's kinds: the libraries installed later register theirs in it.
    if (kinds == nullptr) {
        // Held on the heap, so its address stays the same when the installation is moved: Types
        // and the reference given to the tree manager remain valid.
        installation.OwnTypes = std::make_unique<ObjectTypeRegistry>();
        kinds = installation.OwnTypes.get();
    }
    installation.Types = kinds;
    installation.Registered.Register<ObjectTypeRegistry>(installation.Types, true);
    // The kinds go in before the tree manager is built on the registry and before CheckError looks
    // for missing ones.
    RegisterBaseObjectTypes(*installation.Types, RegisteredTreeObjectServices());
    installation.Trees = std::make_shared<TreeManager>(shell::ScriptLocalization::Tree_Labels::TXT_Model(),
                                                       *installation.Types);
    installation.Registered.Register<TreeManager>(installation.Trees, true);
    // Takes the tree by reference, so the tree manager has to exist first and outlive it. The
    // message boxes are passed as a getter and may be registered later.
    installation.Projects =
        std::make_shared<SaveLoadManager>(*installation.Trees, Registered<platform::IMessageBoxService>());
    installation.Registered.Register<SaveLoadManager>(installation.Projects, true);
    installation.Availability =
        std::make_shared<ObjectAvailabilityMapping>(RegisteredAvailabilityEnvironment());
    installation.Registered.Register<ObjectAvailabilityMapping>(installation.Availability, true);
    // Runs last, when this library's kinds are in the registry and the registry is in the locator.
    installation.Availability->CheckError();
    return installation;
}

}  // namespace qzr::trees
