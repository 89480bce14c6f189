// The project commands bound to the registered services when the window installs them
// (InstallProjectCommands, InstallSaveViewCommand in ProjectCommands.h).

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>

#include "core/services/InstanceLocator.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "trees/FolderObject.h"
#include "trees/ui/ProjectCommands.h"
#include "trees/ui/TreePanelInstaller.h"

namespace qzr::trees {

namespace {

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
        AskForFile(true, extension, {}, onChosen, [onChosen](const platform::RequestPath& target) {
            shell::WriteForClient(target, onChosen);
        });
    }
};

}  // namespace

void InstallProjectCommands(QWidget* window, ProjectFileChooser chooser) {
    if (!chooser) {
        chooser = AskForFile;
    }
    if (window != nullptr) {
        new FileSaveChooser(window);
    }
    const TreePanelServices services = RegisteredTreePanelServices();
    // The project file the user works on: the one last opened or saved (its name is offered on saving).
    auto current = std::make_shared<std::string>();
    auto* save = new QAction(window);
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(save, &QAction::triggered, window,
                     [services, chooser, current, window = QPointer<QWidget>(window)] {
                         SaveProject(services, chooser, current, window);
                     });
    auto* open = new QAction(window);
    open->setShortcut(QKeySequence::Open);
    open->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(open, &QAction::triggered, window,
                     [services, chooser, current] { OpenProject(services, chooser, current); });
    window->addAction(save);
    window->addAction(open);
}

void InstallSaveViewCommand(QWidget* window) {
    auto* save = new QAction(window);
    save->setObjectName("SaveViewAction");
    save->setText(QString::fromStdString(shell::ScriptLocalization::App_Views::TXT_SaveView()));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    save->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(save, &QAction::triggered, window,
                     [services = RegisteredTreePanelServices()] { AddViewObject(services); });
    window->addAction(save);
}

}  // namespace qzr::trees
