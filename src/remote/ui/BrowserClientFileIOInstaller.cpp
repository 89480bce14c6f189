/*
 * Registers one BrowserClientFileIO with the InstanceLocator, where the file chooser's side can
 * resolve it, unless an instance is already registered.
 */
#include "remote/ui/BrowserClientFileIOInstaller.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/services/InstanceLocator.h"
#include "remote/ui/BrowserClientFileIO.h"

namespace qzr::remote::ui {

void InstallBrowserClientFileIO(platform::IBrowserClientServices& services) {
    if (core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>() != nullptr) {
        return;
    }
    // With an error_code the lookup of the temporary folder does not throw. The path is only put
    // together here; no folder is created.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ignored) / "qzr-browser-client";
    core::InstanceLocator::MarkLongLived<shell::IBrowserClientFileIO>();
    core::InstanceLocator::RegisterInstance<shell::IBrowserClientFileIO>(
        std::make_shared<BrowserClientFileIO>(services, folder), true);
}

}  // namespace qzr::remote::ui
