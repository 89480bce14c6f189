#pragma once

// What the P&ID viewer's widgets and commands in the window reach: the viewer's services of the package
// that is open (none on the start screen or while a package opens) and what the shell's window registers
// on its own time (message boxes, file dialogs, the loading screen, a browser client's file roads). Each
// getter reads its service when it is called and returns null while there is none. The window makes one
// with `InstallPidWindowServices` and hands it to each of the P&ID installers it calls.

#include <functional>

namespace qzr::core {
class ExecutionController;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class FileChooserManager;
class IBrowserClientFileIO;
class ILoadingScreen;
}  // namespace qzr::shell

namespace qzr::pid {

class ISorviPidTabBar;
class PDFController;
class SorviPidController;
class SorviPidRepository;

struct PidWindowServices {
    // The open package's P&ID viewer: its controller, its sheets, its PDF documents' controller.
    std::function<SorviPidController*()> Viewer;
    std::function<SorviPidRepository*()> Sheets;
    std::function<PDFController*()> Documents;
    // The window's tab bar of the sheets.
    std::function<ISorviPidTabBar*()> TabBar;
    std::function<core::ExecutionController*()> Executor;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    std::function<shell::FileChooserManager*()> Files;
    std::function<shell::IBrowserClientFileIO*()> BrowserClient;
    std::function<shell::ILoadingScreen*()> LoadingScreen;

    // Each of the getters, or null where the getter is not set.
    SorviPidController* ViewerOrNull() const { return Viewer ? Viewer() : nullptr; }
    SorviPidRepository* SheetsOrNull() const { return Sheets ? Sheets() : nullptr; }
    PDFController* DocumentsOrNull() const { return Documents ? Documents() : nullptr; }
    ISorviPidTabBar* TabBarOrNull() const { return TabBar ? TabBar() : nullptr; }
    core::ExecutionController* ExecutorOrNull() const { return Executor ? Executor() : nullptr; }
    platform::IMessageBoxService* Boxes() const { return MessageBoxes ? MessageBoxes() : nullptr; }
    shell::FileChooserManager* FilesOrNull() const { return Files ? Files() : nullptr; }
    shell::IBrowserClientFileIO* BrowserClientOrNull() const {
        return BrowserClient ? BrowserClient() : nullptr;
    }
    shell::ILoadingScreen* LoadingScreenOrNull() const { return LoadingScreen ? LoadingScreen() : nullptr; }
};

// The services as the open package's P&ID installation and the window register them, each asked for when
// it is used.
PidWindowServices InstallPidWindowServices();

}  // namespace qzr::pid
