#include "tools/ToolsInstaller.h"

#include "core/services/InstanceLocator.h"
#include "tools/measuring/MeasureController.h"
#include "tools/measuring/MeasurementObject.h"

namespace qzr::tools {

ToolsInstallation::ToolsInstallation() = default;
ToolsInstallation::ToolsInstallation(ToolsInstallation&&) noexcept = default;
ToolsInstallation& ToolsInstallation::operator=(ToolsInstallation&&) noexcept = default;
ToolsInstallation::~ToolsInstallation() = default;

void ToolsInstallation::Uninstall() {
    if (Measuring) {
        MeasurementObject::UnregisterObjectType();
        core::InstanceLocator::UnregisterInstance<MeasureController>(Measuring.get());
    }
    Measuring.reset();
}

ToolsInstallation InstallTools() {
    ToolsInstallation installation;
    installation.Measuring = std::make_shared<MeasureController>();
    core::InstanceLocator::RegisterInstance<MeasureController>(installation.Measuring, true);
    MeasurementObject::RegisterObjectType();
    return installation;
}

}  // namespace qzr::tools
