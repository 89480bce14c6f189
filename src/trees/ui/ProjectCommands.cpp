/*
 * Saves and opens projects through a file chooser that can answer in two ways: with a path on this
 * machine, or with a request of a browser client, which becomes a download or an upload. The
 * services are looked up when a command starts and again when the chooser answers, because the
 * answer can come later. SaveProject and OpenProject share the string `current`, the name of the
 * project last saved or opened, from which the next save takes its suggestion. Failures while
 * saving end in the log and in a message box.
 */
#include "trees/ui/ProjectCommands.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::trees {

namespace {

// Logs before it asks for the message box service, so the error is recorded even when there is no
// service to show it.
void ShowError(const std::function<platform::IMessageBoxService*()>& boxes, const std::string& text) {
    core::Logger().LogError(text);
    if (auto* shown = Ask(boxes)) {
        shown->ShowError(text);
    }
}

void ShowSavingError(const std::function<platform::IMessageBoxService*()>& boxes, const std::string& cause) {
    ShowError(boxes, core::Format(shell::ScriptLocalization::Tree_Labels::TXT_ErrorSavingProject(), cause));
}

// The tree of the open model and its project files; false before a model is open.
bool FindTree(const TreePanelServices& services, TreeManager*& tree, SaveLoadManager*& projects) {
    // Both pointers are written even when the result is false, so one of them may be set while the
    // other is null; callers use them only after true.
    tree = Ask(services.Trees);
    projects = Ask(services.Projects);
    return tree != nullptr && projects != nullptr;
}

// The written objects are saved now: their rows lose the "*".
void RefreshTreePanels(const QPointer<QWidget>& window) {
    // The callbacks that end here can outlive the window; the QPointer turns null when the window
    // is destroyed, and the refresh is then skipped.
    if (window != nullptr) {
        for (auto* panel : window->findChildren<trees::TreePanelController*>()) {
            panel->TreeView->RefreshTree();
        }
    }
}

// The project goes to the browser client in control as a download; its objects count as saved once it
// went out.
void SaveForClient(const TreePanelServices& services, const platform::RequestPath& target,
                   const std::shared_ptr<std::string>& current, const QPointer<QWidget>& window) {
    TreeManager* tree = nullptr;
    SaveLoadManager* projects = nullptr;
    // Without a selected document root nothing is sent, and `current` keeps its name.
    if (!FindTree(services, tree, projects) || !tree->DocumentRoot() || !tree->DocumentRoot()->Selected()) {
        return;
    }
    // This callback runs only after a successful send, when the written objects are already marked
    // saved, so the refreshed rows show the new state. It holds `current` by shared pointer, which
    // keeps the string alive until then.
    SendProjectToClient(services, target, tree->DocumentRoot(), [current, window](const std::string& name) {
        *current = name;
        RefreshTreePanels(window);
    });
}

}  // namespace

// An empty `forClient` means the caller can't serve a browser client, and the dialog is then shown
// without that route. Without a registered chooser neither callback is called.
void AskForFile(bool save, const std::string& extensions, const std::string& suggested,
                std::function<void(const std::string& path)> chosen,
                std::function<void(platform::RequestPath)> forClient) {
    auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (chooser == nullptr) {
        return;
    }
    const auto mode = save ? shell::OpenSaveEnum::Save : shell::OpenSaveEnum::Open;
    // An empty suggestion becomes no suggestion at all, so the chooser can tell it from an offered
    // name.
    std::optional<std::string> offered =
        suggested.empty() ? std::nullopt : std::optional<std::string>(suggested);
    // Only the refusal to open a dialog is handled here; an exception of another type goes on to
    // the caller.
    try {
        if (forClient) {
            chooser->ShowWithClientRoute(
                mode, extensions, shell::FileChooserManager::StringCallback(std::move(chosen)),
                shell::FileChooserManager::PathCallback(std::move(forClient)), {}, std::move(offered));
        } else {
            chooser->Show(mode, extensions, shell::FileChooserManager::StringCallback(std::move(chosen)), {},
                          std::move(offered));
        }
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention, this command waits for a next try.
        core::Logger().LogWarning(error.what());
    }
}

void AskWithSuggestedName(bool save, const std::string& extensions, const std::string& suggested,
                          std::function<void(const std::string& path)> chosen) {
    AskForFile(save, extensions, suggested, std::move(chosen), {});
}

// Writes the item to memory first and marks its objects saved only when the send reports success,
// so a failed send leaves them unsaved. `sent` may be empty.
void SendProjectToClient(const TreePanelServices& services, const platform::RequestPath& target,
                         const ObjectPtr& item, std::function<void(const std::string& name)> sent) {
    auto* projects = Ask(services.Projects);
    if (projects == nullptr || !item) {
        return;
    }
    // Shared with the completion callback, because the list of written objects must outlive this
    // function until the send reports its result.
    auto written = std::make_shared<std::vector<ObjectPtr>>();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = projects->SaveToBytes(item, written.get());
    } catch (const std::exception& e) {
        ShowSavingError(services.Boxes, target.FileName() + ": " + e.what());
        return;
    }
    // No bytes means there is nothing to send: the function ends without a message, and `sent` is
    // not called.
    if (bytes.empty()) {
        return;
    }
    const std::string name = target.FileName();
    shell::SendToClient(target, std::move(bytes),
                        [boxes = services.Boxes, written, sent = std::move(sent),
                         name](const std::optional<std::string>& failure) {
                            if (failure) {
                                ShowSavingError(boxes, *failure);
                                return;
                            }
                            core::Logger().Log("The project " + name + " was sent to the browser client");
                            // Marking comes before `sent`, since the caller redraws the rows there
                            // and they must already read as saved.
                            SaveLoadManager::MarkSaved(*written);
                            if (sent) {
                                sent(name);
                            }
                        });
}

// `done` gets the result of the load; it is not called when the project service or the item is
// missing.
void OpenClientUpload(const TreePanelServices& services, const platform::RequestPath& upload,
                      const ObjectPtr& item, std::function<void(bool)> done) {
    auto* projects = Ask(services.Projects);
    if (projects == nullptr || !item) {
        return;
    }
    // The URL serves as the name of the loaded data and is copied into the callback for the log
    // line written after the load.
    const std::string name = upload.Url;
    projects->LoadFile(
        shell::ClientUploadBytes(upload), name, item, [name, done = std::move(done)](bool loaded) {
            if (loaded) {
                core::Logger().Log("The project " + name + " of the browser client was opened");
            }
            if (done) {
                done(loaded);
            }
        });
}

void SaveProject(const TreePanelServices& services, const ProjectFileChooser& chooser,
                 const std::shared_ptr<std::string>& current, const QPointer<QWidget>& window) {
    TreeManager* tree = nullptr;
    SaveLoadManager* projects = nullptr;
    if (!FindTree(services, tree, projects)) {
        return;
    }
    // Only the file name is offered, not its folder: "/work/plan.ext" gives "plan.ext". Before a
    // first save or open `current` is empty, and so is the suggestion.
    const std::string suggested =
        current->empty() ? std::string() : std::filesystem::path(*current).filename().string();
    chooser(
        true, SaveLoadManager::ProjectExtension, suggested,
        [services, current, window](std::string path) {
            // Looked up again instead of captured, because the model may have been closed or
            // replaced while the dialog was open.
            TreeManager* tree = nullptr;
            SaveLoadManager* projects = nullptr;
            if (!FindTree(services, tree, projects)) {
                return;
            }
            // A missing ending is added: if the extension were "ext", "plan" would become
            // "plan.ext" and "plan.ext" would stay. The comparison is case-sensitive.
            if (!path.ends_with(std::string(".") + SaveLoadManager::ProjectExtension)) {
                path += std::string(".") + SaveLoadManager::ProjectExtension;
            }
            try {
                // `current` takes the new path only when Save returns true; after false or an
                // exception it still names the previous project.
                if (projects->Save(path, tree->DocumentRoot())) {
                    *current = path;
                }
            } catch (const std::exception& e) {
                ShowSavingError(services.Boxes, e.what());
            }
            RefreshTreePanels(window);
        },
        [services, current, window](const platform::RequestPath& target) {
            SaveForClient(services, target, current, window);
        });
}

void OpenProject(const TreePanelServices& services, const ProjectFileChooser& chooser,
                 const std::shared_ptr<std::string>& current) {
    TreeManager* tree = nullptr;
    SaveLoadManager* projects = nullptr;
    if (!FindTree(services, tree, projects)) {
        return;
    }
    // Builds the load callback for one path. The loadable endings can include other formats, and a
    // file with another ending leaves `current` alone, so the next save does not suggest that
    // file's name.
    const auto opened = [current](const std::string& path) {
        return [current, path](bool loaded) {
            if (loaded && path.ends_with(std::string(".") + SaveLoadManager::ProjectExtension)) {
                *current = path;
            }
        };
    };
    chooser(
        false, projects->AllLoadableEndings(), std::string(),
        [services, opened](const std::string& path) {
            TreeManager* tree = nullptr;
            SaveLoadManager* projects = nullptr;
            // A file it refuses is shown with its name and the cause; the tree stays as it was.
            if (FindTree(services, tree, projects)) {
                projects->Load(path, tree->DocumentRoot(), opened(path));
            }
        },
        [services, opened](const platform::RequestPath& upload) {
            TreeManager* tree = nullptr;
            SaveLoadManager* projects = nullptr;
            // The client's file is read from its upload; its name only names it.
            if (FindTree(services, tree, projects)) {
                // The URL goes through the same ending check as a local path before it becomes
                // `current`.
                OpenClientUpload(services, upload, tree->DocumentRoot(), opened(upload.Url));
            }
        });
}

// The new view goes directly under the document root; without an open tree the command does
// nothing.
void AddViewObject(const TreePanelServices& services) {
    if (auto* tree = Ask(services.Trees)) {
        tree->AddNewObject(tree->DocumentRoot(), ObjectTypes::View);
    }
}

}  // namespace qzr::trees
