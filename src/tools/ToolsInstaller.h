#pragma once

// Creates the measuring tools' services and registers them in the instance locator.

#include <memory>

namespace qzr::tools {

class MeasureController;

struct ToolsInstallation {
    std::shared_ptr<MeasureController> Measuring;

    ToolsInstallation();
    ToolsInstallation(ToolsInstallation&&) noexcept;
    ToolsInstallation& operator=(ToolsInstallation&&) noexcept;
    ~ToolsInstallation();
    void Uninstall();
};

ToolsInstallation InstallTools();

}  // namespace qzr::tools
