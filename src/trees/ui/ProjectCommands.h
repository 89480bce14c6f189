#pragma once

// The project commands of the main window: save the user object tree as a project file (Ctrl+S) and
// open a project file into it (Ctrl+O), on this computer or, while a remote browser client holds control, as
// the client's download and upload. They act on the tree of the open model and do nothing before one
// is open. Saving offers the name of the project file last opened or saved, and the object tree panels
// of the window drop the unsaved marks of what was written.

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "platform/access/RequestPath.h"
#include "trees/IBaseQZRObject.h"
#include "trees/ui/TreePanelServices.h"

class QWidget;

namespace qzr::trees {

// Asks for a file: to save to (`save` true, extension "qzrf", offering the name `suggested` when it is not
// empty) or to open (extensions joined by "|"), and calls `chosen` with the path once the user has chosen
// one; nothing when the user cancels. While a remote browser client holds control, its own dialog answers
// and `forClient` gets the client's file instead: an upload with its bytes, or the file to send it.
using ProjectFileChooser =
    std::function<void(bool save, const std::string& extensions, const std::string& suggested,
                       std::function<void(const std::string& path)> chosen,
                       std::function<void(platform::RequestPath)> forClient)>;

// The shell's file chooser as a ProjectFileChooser (nothing while another file dialog is open).
void AskForFile(bool save, const std::string& extensions, const std::string& suggested,
                std::function<void(const std::string& path)> chosen,
                std::function<void(platform::RequestPath)> forClient);
// The same for a caller of this computer's files only: a remote browser client in control is not asked.
void AskWithSuggestedName(bool save, const std::string& extensions, const std::string& suggested,
                          std::function<void(const std::string& path)> chosen);

// Sends the project of `item` and what is below it to the browser client in control as the download
// `target` (a client's save dialog's answer); its objects count as saved once it went out, and `sent` then
// gets the file's name. A failure is shown with its cause.
void SendProjectToClient(const TreePanelServices& services, const platform::RequestPath& target,
                         const ObjectPtr& item, std::function<void(const std::string& name)> sent = {});
// Opens the browser client's upload (a project, or another file kind with a reader) into `item`, read from
// the upload's bytes; a file it refuses is shown with its name and the cause. `done` gets whether it loaded.
void OpenClientUpload(const TreePanelServices& services, const platform::RequestPath& upload,
                      const ObjectPtr& item, std::function<void(bool loaded)> done = {});

// Adds the two commands to `window` as actions with their keys; without a chooser the shell's file
// chooser asks. While `window` lives, the shell's file chooser is also where the tree's objects ask for
// the path they save to (the tree's `IFileSaveChooser`).
void InstallProjectCommands(QWidget* window, ProjectFileChooser chooser = {});

// Adds the command that saves the current view as a view object of the user object tree (Ctrl+Shift+V;
// the tree's view object asks through the registered save dialog) to `window`; it does nothing before a
// model is open.
void InstallSaveViewCommand(QWidget* window);

// The commands' steps with the tree and services they work on (the installer above binds them): save the
// tree's project, asking through `chooser` and offering the name of `current`, the project file last
// opened or saved, which a save or open updates; the object tree panels of `window` drop the unsaved marks
// of what was written. Open a project file (or another file kind with a reader) into the tree. Add a view
// object of the current view.
void SaveProject(const TreePanelServices& services, const ProjectFileChooser& chooser,
                 const std::shared_ptr<std::string>& current, const QPointer<QWidget>& window);
void OpenProject(const TreePanelServices& services, const ProjectFileChooser& chooser,
                 const std::shared_ptr<std::string>& current);
void AddViewObject(const TreePanelServices& services);

}  // namespace qzr::trees
