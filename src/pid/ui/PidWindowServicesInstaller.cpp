#include "core/services/InstanceLocator.h"
#include "pid/PidInstaller.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/ui/PidWindowServices.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::pid {

PidWindowServices InstallPidWindowServices(std::function<const PidInstallation*()> pid) {
    PidWindowServices services;
    services.Viewer = [pid] {
        const PidInstallation* open = pid();
        return open != nullptr ? open->Viewer.Get() : nullptr;
    };
    services.Sheets = [pid] {
        const PidInstallation* open = pid();
        return open != nullptr ? open->Sheets.get() : nullptr;
    };
    services.Documents = [pid] {
        const PidInstallation* open = pid();
        return open != nullptr ? open->DocumentsController() : nullptr;
    };
    services.Executor = [pid] {
        const PidInstallation* open = pid();
        return open != nullptr ? open->Services.Executor : nullptr;
    };
    // The window's own: registered by the shell and the tab bar while the window builds them.
    services.TabBar = [] { return core::InstanceLocator::Resolve<ISorviPidTabBar>(); };
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.Files = [] { return core::InstanceLocator::Resolve<shell::FileChooserManager>(); };
    services.BrowserClient = [] { return core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>(); };
    services.LoadingScreen = [] { return core::InstanceLocator::Resolve<shell::ILoadingScreen>(); };
    return services;
}

}  // namespace qzr::pid
