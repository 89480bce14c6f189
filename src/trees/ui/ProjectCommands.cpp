#include "trees/ui/ProjectCommands.h"

#include <QAction>
#include <QKeySequence>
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
#include "trees/FolderObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::trees {

namespace {

void ShowError(const std::string& text) {
    core::Logger().LogError(text);
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

// The tree of the open model and its project files; false before a model is open.
bool FindTree(trees::TreeManager*& tree, trees::SaveLoadManager*& projects) {
    tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    return tree != nullptr && projects != nullptr;
}

// Where the objects of the tree ask for the path they save to: the shell's file dialog, registered as
// the tree's `IFileSaveChooser` while the window it belongs to lives. While a browser client holds control
// the object writes for the client instead (shell::WriteForClient).
class FileSaveChooser final : public QObject, public IFileSaveChooser {
public:
    explicit FileSaveChooser(QObject* parent) : QObject(parent) {
        core::InstanceLocator::RegisterInstance<IFileSaveChooser>(this, false);
    }
    ~FileSaveChooser() override { core::InstanceLocator::UnregisterInstance<IFileSaveChooser>(this); }
    FileSaveChooser(const FileSaveChooser&) = delete;
    FileSaveChooser& operator=(const FileSaveChooser&) = delete;

    void ChooseSavePath(const std::string& extension,
                        std::function<void(const std::string&)> onChosen) override {
        AskForFile(true, extension, {}, onChosen,
                   [onChosen](const platform::RequestPath& target) { shell::WriteForClient(target, onChosen); });
    }
};

}  // namespace

void AskForFile(bool save, const std::string& extensions, const std::string& suggested,
                std::function<void(const std::string& path)> chosen,
                std::function<void(platform::RequestPath)> forClient) {
    auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (chooser == nullptr) {
        return;
    }
    const auto mode = save ? shell::OpenSaveEnum::Save : shell::OpenSaveEnum::Open;
    std::optional<std::string> offered =
        suggested.empty() ? std::nullopt : std::optional<std::string>(suggested);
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

namespace {

// The written objects are saved now: their rows lose the "*".
void RefreshTreePanels(const QPointer<QWidget>& window) {
    if (window != nullptr) {
        for (auto* panel : window->findChildren<trees::TreePanelController*>()) {
            panel->TreeView->RefreshTree();
        }
    }
}

void ShowSavingError(const std::string& cause) {
    ShowError(core::Format(shell::ScriptLocalization::Tree_Labels::TXT_ErrorSavingProject(), cause));
}

// The project goes to the browser client in control as a download; its objects count as saved once it
// went out.
void SaveForClient(const platform::RequestPath& target, const std::shared_ptr<std::string>& current,
                   const QPointer<QWidget>& window) {
    trees::TreeManager* tree = nullptr;
    trees::SaveLoadManager* projects = nullptr;
    if (!FindTree(tree, projects) || !tree->DocumentRoot() || !tree->DocumentRoot()->Selected()) {
        return;
    }
    SendProjectToClient(target, tree->DocumentRoot(), [current, window](const std::string& name) {
        *current = name;
        RefreshTreePanels(window);
    });
}

}  // namespace

void SendProjectToClient(const platform::RequestPath& target, const ObjectPtr& item,
                         std::function<void(const std::string& name)> sent) {
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    if (projects == nullptr || !item) {
        return;
    }
    auto written = std::make_shared<std::vector<ObjectPtr>>();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = projects->SaveToBytes(item, written.get());
    } catch (const std::exception& e) {
        ShowSavingError(target.FileName() + ": " + e.what());
        return;
    }
    if (bytes.empty()) {
        return;
    }
    const std::string name = target.FileName();
    shell::SendToClient(target, std::move(bytes),
                        [written, sent = std::move(sent), name](const std::optional<std::string>& failure) {
                            if (failure) {
                                ShowSavingError(*failure);
                                return;
                            }
                            core::Logger().Log("The project " + name + " was sent to the browser client");
                            trees::SaveLoadManager::MarkSaved(*written);
                            if (sent) {
                                sent(name);
                            }
                        });
}

void OpenClientUpload(const platform::RequestPath& upload, const ObjectPtr& item, std::function<void(bool)> done) {
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    if (projects == nullptr || !item) {
        return;
    }
    const std::string name = upload.Url;
    projects->LoadFile(shell::ClientUploadBytes(upload), name, item,
                       [name, done = std::move(done)](bool loaded) {
                           if (loaded) {
                               core::Logger().Log("The project " + name + " of the browser client was opened");
                           }
                           if (done) {
                               done(loaded);
                           }
                       });
}

void InstallProjectCommands(QWidget* window, ProjectFileChooser chooser) {
    if (!chooser) {
        chooser = AskForFile;
    }
    if (window != nullptr) {
        new FileSaveChooser(window);
    }
    // The project file the user works on: the one last opened or saved (its name is offered on saving).
    auto current = std::make_shared<std::string>();
    auto* save = new QAction(window);
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(
        save, &QAction::triggered, window, [chooser, current, window = QPointer<QWidget>(window)] {
            trees::TreeManager* tree = nullptr;
            trees::SaveLoadManager* projects = nullptr;
            if (!FindTree(tree, projects)) {
                return;
            }
            const std::string suggested =
                current->empty() ? std::string() : std::filesystem::path(*current).filename().string();
            chooser(
                true, trees::SaveLoadManager::ProjectExtension, suggested,
                [current, window](std::string path) {
                    trees::TreeManager* tree = nullptr;
                    trees::SaveLoadManager* projects = nullptr;
                    if (!FindTree(tree, projects)) {
                        return;
                    }
                    if (!path.ends_with(std::string(".") + trees::SaveLoadManager::ProjectExtension)) {
                        path += std::string(".") + trees::SaveLoadManager::ProjectExtension;
                    }
                    try {
                        if (projects->Save(path, tree->DocumentRoot())) {
                            *current = path;
                        }
                    } catch (const std::exception& e) {
                        ShowSavingError(e.what());
                    }
                    RefreshTreePanels(window);
                },
                [current, window](const platform::RequestPath& target) {
                    SaveForClient(target, current, window);
                });
        });
    auto* open = new QAction(window);
    open->setShortcut(QKeySequence::Open);
    open->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(open, &QAction::triggered, window, [chooser, current] {
        trees::TreeManager* tree = nullptr;
        trees::SaveLoadManager* projects = nullptr;
        if (!FindTree(tree, projects)) {
            return;
        }
        const auto opened = [current](const std::string& path) {
            return [current, path](bool loaded) {
                if (loaded && path.ends_with(std::string(".") + trees::SaveLoadManager::ProjectExtension)) {
                    *current = path;
                }
            };
        };
        chooser(
            false, projects->AllLoadableEndings(), std::string(),
            [opened](const std::string& path) {
                trees::TreeManager* tree = nullptr;
                trees::SaveLoadManager* projects = nullptr;
                // A file it refuses is shown with its name and the cause; the tree stays as it was.
                if (FindTree(tree, projects)) {
                    projects->Load(path, tree->DocumentRoot(), opened(path));
                }
            },
            [opened](const platform::RequestPath& upload) {
                trees::TreeManager* tree = nullptr;
                trees::SaveLoadManager* projects = nullptr;
                // The client's file is read from its upload; its name only names it.
                if (FindTree(tree, projects)) {
                    OpenClientUpload(upload, tree->DocumentRoot(), opened(upload.Url));
                }
            });
    });
    window->addAction(save);
    window->addAction(open);
}

void InstallSaveViewCommand(QWidget* window) {
    auto* save = new QAction(window);
    save->setObjectName("SaveViewAction");
    save->setText(QString::fromStdString(shell::ScriptLocalization::App_Views::TXT_SaveView()));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    save->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(save, &QAction::triggered, window, [] {
        if (auto* tree = core::InstanceLocator::Resolve<TreeManager>()) {
            tree->AddNewObject(tree->DocumentRoot(), ObjectTypes::View);
        }
    });
    window->addAction(save);
}

}  // namespace qzr::trees
