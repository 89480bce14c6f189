#pragma once

// What the workflow panel reaches beyond its widgets: the user object tree its tickets live in and the
// tree panel that shows it, the configured server, the message boxes and status bar, the open package's
// folders, downloads and project reader, the GUI state whose toggle shows the panel and the logins' registry.
// Each getter reads its service when the panel acts and returns null while there is none.

#include <functional>

#include "platform/access/RequestHandlerFactory.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::platform {
class AuthenticationManager;
class IFileDownloaderFactory;
class IMessageBoxService;
class IStatusBar;
}  // namespace qzr::platform
namespace qzr::shell::settings {
class SettingsTargets;
}
namespace qzr::trees {
class ObjectsTreeView;
class SaveLoadManager;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::remote::ui {

class DocumentLinkHandler;

struct WorkflowPanelServices {
    std::function<trees::TreeManager*()> Tree;
    std::function<trees::ObjectsTreeView*()> TreeView;
    // The configuration's workflow server, which each login follows.
    std::function<const shell::settings::SettingsTargets*()> Settings;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    std::function<platform::IStatusBar*()> StatusBar;
    std::function<const model::ModelFilePathProvider*()> ModelPaths;
    // The open package's downloader factory, which the workflow server's requests are made with.
    std::function<platform::IFileDownloaderFactory*()> Downloaders;
    // Reads a ticket's sketch container into tree objects.
    std::function<trees::SaveLoadManager*()> Projects;
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<platform::AuthenticationManager*()> Authentication;
    // The program's linked-document handler, which opens the feed's documents.
    std::function<DocumentLinkHandler*()> Documents;
    // Carry out the login's requests to the workflow server.
    platform::RequestHandlerFactory Requests{nullptr};
};

}  // namespace qzr::remote::ui
