/*
 * Builds the shared objects the sketches work with and takes them down again. InstallSketches
 * makes the specification repository before the routing manager, because the manager's piping
 * factory captures it, and registers both in the instance locator. StartPipingSpecificationFetch
 * can then run a routine that fills the repository, and Uninstall stops that routine before it
 * releases anything.
 */
#include "sketches/SketchesInstaller.h"

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "model/meshes/MeshCache.h"
#include "model/render/MaterialStorage.h"
#include "sketches/piping/PipingSpecificationFetch.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingSystemManager.h"

namespace qzr::sketches {

SketchesInstallation::SketchesInstallation() = default;
SketchesInstallation::SketchesInstallation(SketchesInstallation&&) noexcept = default;
SketchesInstallation& SketchesInstallation::operator=(SketchesInstallation&&) noexcept = default;
// Does not unregister anything: taking the two instances out of the locator is left to Uninstall.
SketchesInstallation::~SketchesInstallation() = default;

// Goes in reverse order of creation: the fetch first, since it works on the repository, then the
// routing systems, whose factory uses the repository, then the repository itself. On a second call
// the pointers are empty and the unregistering is skipped.
void SketchesInstallation::Uninstall() {
    core::ExecutionController::StopRoutine(PipingSpecificationFetch);
    PipingSpecificationFetch = {};
    if (RoutingSystems) {
        core::InstanceLocator::UnregisterInstance<routing::RoutingSystemManager>(RoutingSystems.get());
    }
    RoutingSystems.reset();
    if (PipingSpecifications) {
        core::InstanceLocator::UnregisterInstance<piping::PipingSpecificationRepository>(
            PipingSpecifications.get());
    }
    PipingSpecifications.reset();
    Materials.reset();
    MeshCache.reset();
}

SketchesInstallation InstallSketches(core::IDebugLogger& log,
                                     std::shared_ptr<model::meshes::MeshCache> meshCache) {
    SketchesInstallation installation;
    installation.MeshCache = std::move(meshCache);
    // The sketch items' own pair of shared materials, opaque and transparent, coloured per renderer.
    installation.Materials = std::make_shared<model::MaterialStorage>();
    installation.PipingSpecifications = std::make_shared<piping::PipingSpecificationRepository>(log);
    core::InstanceLocator::RegisterInstance<piping::PipingSpecificationRepository>(
        installation.PipingSpecifications, true);
    // A new piping system takes the specification in force then, and the size nearest a 100 mm pipe.
    routing::RoutingSystemManager::PipingDiscipline piping{
        .Type = std::type_index(typeid(piping::PipingSystem)),
        .Create = [specifications =
                       installation.PipingSpecifications]() -> std::shared_ptr<routing::BaseRoutingSystem> {
            // Runs at each creation, so a specification loaded in the meantime is picked up. The
            // captured shared pointer keeps the repository alive as long as the factory exists,
            // even after the installation has let go of it.
            return std::make_shared<piping::PipingSystem>(specifications->Specification(),
                                                          piping::kInitialPipeDiameter);
        }};
    installation.RoutingSystems = std::make_shared<routing::RoutingSystemManager>(log, std::move(piping));
    core::InstanceLocator::RegisterInstance<routing::RoutingSystemManager>(installation.RoutingSystems, true);
    return installation;
}

void StartPipingSpecificationFetch(SketchesInstallation& sketches,
                                   std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                   platform::RequestPath measurements,
                                   platform::RequestPath endPreparations) {
    // A new fetch replaces a running one, so that two routines do not fill the same repository.
    core::ExecutionController::StopRoutine(sketches.PipingSpecificationFetch);
    // The repository is taken from the installation, so this belongs after InstallSketches and
    // before Uninstall.
    sketches.PipingSpecificationFetch = core::ExecutionController::StartRoutine(
        piping::LoadPipingSpecification(std::move(downloaders), std::move(measurements),
                                         std::move(endPreparations), sketches.PipingSpecifications));
}

}  // namespace qzr::sketches
