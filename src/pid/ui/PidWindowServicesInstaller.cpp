#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/ui/PidWindowServices.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::pid {

PidWindowServices InstallPidWindowServices() {
    PidWindowServices services;
    // The open package's viewer, its sheets and its PDF documents' controller as they registered themselves
    // (the controllers once awake), and the program's executor.
    services.Viewer = [] { return core::InstanceLocator::Resolve<SorviPidController>(); };
    services.Sheets = [] { return core::InstanceLocator::Resolve<SorviPidRepository>(); };
    services.Documents = [] { return core::InstanceLocator::Resolve<PDFController>(); };
    services.Executor = [] { return core::InstanceLocator::Resolve<core::ExecutionController>(); };
    // The window's own: registered by the shell and the tab bar while the window builds them.
    services.TabBar = [] { return core::InstanceLocator::Resolve<ISorviPidTabBar>(); };
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.Files = [] { return core::InstanceLocator::Resolve<shell::FileChooserManager>(); };
    services.BrowserClient = [] { return core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>(); };
    services.LoadingScreen = [] { return core::InstanceLocator::Resolve<shell::ILoadingScreen>(); };
    return services;
}

}  // namespace qzr::pid
