#include "app/ui/ProjectCommands.h"

#include <QAction>
#include <QFileDialog>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include <exception>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {

namespace {

std::optional<std::string> AskWithDialog(QWidget* parent, bool save, const std::string& extensions) {
    QStringList patterns;
    for (const auto& part : QString::fromStdString(extensions).split('|', Qt::SkipEmptyParts)) {
        patterns << "*." + part;
    }
    const QString filter = patterns.join(' ');
    const QString path = save ? QFileDialog::getSaveFileName(parent, QString(), QString(), filter)
                              : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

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

}  // namespace

void InstallProjectCommands(QWidget* window, ProjectFileChooser chooser) {
    if (!chooser) {
        chooser = AskWithDialog;
    }
    auto* save = new QAction(window);
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(save, &QAction::triggered, window, [window, chooser] {
        trees::TreeManager* tree = nullptr;
        trees::SaveLoadManager* projects = nullptr;
        if (!FindTree(tree, projects)) {
            return;
        }
        auto path = chooser(window, true, trees::SaveLoadManager::ProjectExtension);
        if (!path) {
            return;
        }
        if (!path->ends_with(std::string(".") + trees::SaveLoadManager::ProjectExtension)) {
            *path += std::string(".") + trees::SaveLoadManager::ProjectExtension;
        }
        try {
            projects->Save(*path, tree->DocumentRoot());
        } catch (const std::exception& e) {
            ShowError(core::Format(shell::ScriptLocalization::Markup::TXT_ErrorSavingMessage(), e.what()));
        }
    });
    auto* open = new QAction(window);
    open->setShortcut(QKeySequence::Open);
    open->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(open, &QAction::triggered, window, [window, chooser] {
        trees::TreeManager* tree = nullptr;
        trees::SaveLoadManager* projects = nullptr;
        if (!FindTree(tree, projects)) {
            return;
        }
        if (const auto path = chooser(window, false, projects->AllLoadableEndings())) {
            // A file it refuses is shown with its name and the cause; the tree stays as it was.
            projects->Load(*path, tree->DocumentRoot());
        }
    });
    window->addAction(save);
    window->addAction(open);
}

}  // namespace qzr::app
