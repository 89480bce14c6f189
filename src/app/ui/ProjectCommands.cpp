/*
 * Adds a save and an open action to a window. Each first checks that a model is open, then asks
 * for a file, and does its work in the function called with the chosen path. The tree and project
 * services are resolved at each use and not kept, because they come and go with the model.
 */
#include "app/ui/ProjectCommands.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <exception>
#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {

namespace {

void ShowError(const std::string& text) {
    // Logged first, so the text is kept even when no message box service is there to show it.
    core::Logger().LogError(text);
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

// The tree of the open model and its project files; false before a model is open.
bool FindTree(trees::TreeManager*& tree, trees::SaveLoadManager*& projects) {
    // Both pointers are written even if the answer is false, and one of them may then be set, so
    // callers go by the result.
    tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    return tree != nullptr && projects != nullptr;
}

}  // namespace

void AskWithChooser(bool save, const std::string& extensions,
                    std::function<void(const std::string& path)> chosen) {
    auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    // Without the chooser service `chosen` is not called, and the command ends without effect.
    if (chooser == nullptr) {
        return;
    }
    try {
        chooser->Show(save ? shell::OpenSaveEnum::Save : shell::OpenSaveEnum::Open, extensions,
                      shell::FileChooserManager::StringCallback(std::move(chosen)));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention, this command waits for a next try.
        core::Logger().LogWarning(error.what());
    }
}

void InstallProjectCommands(QWidget* window, ProjectFileChooser chooser) {
    if (!chooser) {
        chooser = AskWithChooser;
    }
    // The window is the parent and so deletes the action. It is also the context of the
    // connection, which ends with it.
    auto* save = new QAction(window);
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(save, &QAction::triggered, window, [chooser] {
        trees::TreeManager* tree = nullptr;
        trees::SaveLoadManager* projects = nullptr;
        if (!FindTree(tree, projects)) {
            return;
        }
        chooser(true, trees::SaveLoadManager::ProjectExtension, [](std::string path) {
            trees::TreeManager* tree = nullptr;
            trees::SaveLoadManager* projects = nullptr;
            // Looked up again, as the model may have been closed or replaced while the user was
            // choosing; pointers from before the dialog could dangle.
            if (!FindTree(tree, projects)) {
                return;
            }
            // "work" becomes "work.qzrf" and "work.qzrf" stays, but "work.json" becomes
            // "work.json.qzrf". The comparison is case-sensitive.
            if (!path.ends_with(std::string(".") + trees::SaveLoadManager::ProjectExtension)) {
                path += std::string(".") + trees::SaveLoadManager::ProjectExtension;
            }
            // An exception must not leave a function that Qt calls from its event handling, so a
            // failed save ends as a message.
            try {
                projects->Save(path, tree->DocumentRoot());
            } catch (const std::exception& e) {
                ShowError(
                    core::Format(shell::ScriptLocalization::Tree_Labels::TXT_ErrorSavingProject(), e.what()));
            }
        });
    });
    auto* open = new QAction(window);
    open->setShortcut(QKeySequence::Open);
    open->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(open, &QAction::triggered, window, [chooser] {
        trees::TreeManager* tree = nullptr;
        trees::SaveLoadManager* projects = nullptr;
        if (!FindTree(tree, projects)) {
            return;
        }
        chooser(false, projects->AllLoadableEndings(), [](const std::string& path) {
            trees::TreeManager* tree = nullptr;
            trees::SaveLoadManager* projects = nullptr;
            // A file it refuses is shown with its name and the cause; the tree stays as it was.
            if (FindTree(tree, projects)) {
                projects->Load(path, tree->DocumentRoot());
            }
        });
    });
    // A shortcut works only once its action is added to a widget; having the window as parent is
    // not enough.
    window->addAction(save);
    window->addAction(open);
}

}  // namespace qzr::app
