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
// the tree's `IFileSaveChooser` while the window it belongs to lives.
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
        AskWithSuggestedName(true, extension, {}, std::move(onChosen));
    }
};

}  // namespace

void AskWithSuggestedName(bool save, const std::string& extensions, const std::string& suggested,
                          std::function<void(const std::string& path)> chosen) {
    auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (chooser == nullptr) {
        return;
    }
    try {
        chooser->Show(save ? shell::OpenSaveEnum::Save : shell::OpenSaveEnum::Open, extensions,
                      shell::FileChooserManager::StringCallback(std::move(chosen)), {},
                      suggested.empty() ? std::nullopt : std::optional<std::string>(suggested));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention, this command waits for a next try.
        core::Logger().LogWarning(error.what());
    }
}

void InstallProjectCommands(QWidget* window, ProjectFileChooser chooser) {
    if (!chooser) {
        chooser = AskWithSuggestedName;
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
            chooser(true, trees::SaveLoadManager::ProjectExtension, suggested,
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
                            ShowError(core::Format(
                                shell::ScriptLocalization::Tree_Labels::TXT_ErrorSavingProject(), e.what()));
                        }
                        // The written objects are saved now: their rows lose the "*".
                        if (window != nullptr) {
                            for (auto* panel : window->findChildren<trees::TreePanelController*>()) {
                                panel->TreeView->RefreshTree();
                            }
                        }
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
        chooser(false, projects->AllLoadableEndings(), std::string(), [current](const std::string& path) {
            trees::TreeManager* tree = nullptr;
            trees::SaveLoadManager* projects = nullptr;
            // A file it refuses is shown with its name and the cause; the tree stays as it was.
            if (FindTree(tree, projects) && projects->Load(path, tree->DocumentRoot()) &&
                path.ends_with(std::string(".") + trees::SaveLoadManager::ProjectExtension)) {
                *current = path;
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
