#include <memory>
#include <string>
#include <utility>

#include <QPointer>

#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "pid/ui/PdfExportDialog.h"
#include "shell/CommandTable.h"
#include "shell/ILoadingScreen.h"
#include "shell/ui/WrittenFileOpener.h"

namespace qzr::pid {

namespace {

// The window's loading screen as the export shows its progress.
class LoadingScreenProgress final : public IPdfExportProgress {
public:
    explicit LoadingScreenProgress(std::function<shell::ILoadingScreen*()> screen)
        : _screen(std::move(screen)) {}

    void Show(const std::string& text, float progress) override {
        if (auto* screen = _screen()) {
            screen->SetEnabled(true);
            screen->SetText(text);
            screen->SetProgress(progress);
        }
    }
    void SetProgress(float progress) override {
        if (auto* screen = _screen()) {
            screen->SetProgress(progress);
        }
    }
    void Hide() override {
        if (auto* screen = _screen()) {
            screen->SetEnabled(false);
        }
    }

private:
    std::function<shell::ILoadingScreen*()> _screen;
};

class DesktopPdfViewer final : public IPdfViewer {
public:
    bool Open(const std::string& path) override { return shell::OpenWrittenFile(path); }
};

}  // namespace

void InstallPdfExportDialog(QWidget* mainWindow, PidWindowServices window, shell::CommandTable& commands) {
    // Registered for the program's run: the sheets' isolation plans show their PDFs' progress too, and
    // tests put a viewer of their own in the desktop's place.
    if (core::InstanceLocator::Resolve<IPdfExportProgress>() == nullptr) {
        core::InstanceLocator::MarkLongLived<IPdfExportProgress>();
        core::InstanceLocator::RegisterInstance<IPdfExportProgress>(
            std::make_shared<LoadingScreenProgress>(window.LoadingScreen), false);
    }
    if (core::InstanceLocator::Resolve<IPdfViewer>() == nullptr) {
        core::InstanceLocator::MarkLongLived<IPdfViewer>();
        core::InstanceLocator::RegisterInstance<IPdfViewer>(std::make_shared<DesktopPdfViewer>(), false);
    }
    PdfExportServices services;
    services.Window = std::move(window);
    services.PdfViewer = [] { return core::InstanceLocator::Resolve<IPdfViewer>(); };
    services.Progress = [] { return core::InstanceLocator::Resolve<IPdfExportProgress>(); };
    // The command keeps the dialog it opened, so that the next use brings that one back.
    commands.Set(interaction::UIID::SorviPidExportToPDF,
                 [parent = QPointer<QWidget>(mainWindow), services,
                  open = std::make_shared<QPointer<PdfExportConfigurationDialog>>()] {
                     PdfExportConfigurationDialog::Show(parent, *open, services);
                 });
}

}  // namespace qzr::pid
