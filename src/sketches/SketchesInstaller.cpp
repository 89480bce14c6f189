#include "sketches/SketchesInstaller.h"

#include "core/services/InstanceLocator.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/routing/RoutingSystemManager.h"

namespace qzr::sketches {

SketchesInstallation::SketchesInstallation() = default;
SketchesInstallation::SketchesInstallation(SketchesInstallation&&) noexcept = default;
SketchesInstallation& SketchesInstallation::operator=(SketchesInstallation&&) noexcept = default;
SketchesInstallation::~SketchesInstallation() = default;

void SketchesInstallation::Uninstall() {
    if (RoutingSystems) {
        core::InstanceLocator::UnregisterInstance<routing::RoutingSystemManager>(RoutingSystems.get());
    }
    RoutingSystems.reset();
    if (PipingSpecifications) {
        core::InstanceLocator::UnregisterInstance<piping::PipingSpecificationRepository>(
            PipingSpecifications.get());
    }
    PipingSpecifications.reset();
}

SketchesInstallation InstallSketches(core::IDebugLogger& log) {
    SketchesInstallation installation;
    installation.RoutingSystems = std::make_shared<routing::RoutingSystemManager>(log);
    core::InstanceLocator::RegisterInstance<routing::RoutingSystemManager>(installation.RoutingSystems, true);
    installation.PipingSpecifications = std::make_shared<piping::PipingSpecificationRepository>(log);
    core::InstanceLocator::RegisterInstance<piping::PipingSpecificationRepository>(
        installation.PipingSpecifications, true);
    return installation;
}

}  // namespace qzr::sketches
