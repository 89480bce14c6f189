#include "tools/ToolsInstaller.h"

#include "core/services/InstanceLocator.h"
#include "tools/measuring/MeasureController.h"

namespace qzr::tools {

ToolsInstallation::ToolsInstallation() = default;
ToolsInstallation::ToolsInstallation(ToolsInstallation&&) noexcept = default;
ToolsInstallation& ToolsInstallation::operator=(ToolsInstallation&&) noexcept = default;
ToolsInstallation::~ToolsInstallation() = default;

void ToolsInstallation::Uninstall() {
    if (Measuring) {
        core::InstanceLocator::UnregisterInstance<MeasureController>(Measuring.get());
    }
    Measuring.reset();
}

ToolsInstallation InstallTools() {
    ToolsInstallation installation;
    installation.Measuring = std::make_shared<MeasureController>();
    core::InstanceLocator::RegisterInstance<MeasureController>(installation.Measuring, true);
    return installation;
}

}  // namespace qzr::tools
