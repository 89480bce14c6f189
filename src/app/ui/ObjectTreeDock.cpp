#include "app/ui/ObjectTreeDock.h"

#include <QAction>
#include <QDockWidget>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include "app/OpenPackage.h"
#include "app/Setup.h"
#include "core/state/GuiStateHandler.h"
#include "engine/ui/EngineView.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/TreeManager.h"
#include "trees/ui/TreePanelController.h"
#include "trees/ui/TreePanelInstaller.h"

namespace qzr::app {

namespace {

// The panel's keys in the GUI state `store` (none: nothing to write) follow the dock: the tree bar hides its
// levels while the panel shows.
void WriteShown(core::GuiStateHandler* store, bool shown) {
    if (store == nullptr) {
        return;
    }
    for (const core::ConfigKey key : {core::ConfigKey::TreePanelShown, core::ConfigKey::ProjectTreeVisible}) {
        if (store->GetValue<bool>(key) != shown) {
            store->Set(key, shown);
        }
    }
}

}  // namespace

void AddObjectTreeDock(QMainWindow& window, engine::EngineView& view, const OpenPackage& open,
                       shell::CommandTable& commands) {
    auto* dock = new QDockWidget(
        QString::fromStdString(shell::ScriptLocalization::Trees_ObjectTree::TXT_Title()), &window);
    dock->setObjectName("ObjectTreeDock");
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->hide();
    auto* toggle = dock->toggleViewAction();
    toggle->setObjectName("ShowObjectTree");
    toggle->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    toggle->setShortcutContext(Qt::WindowShortcut);
    window.addAction(toggle);
    QObject::connect(dock, &QDockWidget::visibilityChanged, dock,
                     [dock, state = open.Service(&Setup::Core, &core::CoreInstallation::GuiState)](bool) {
                         WriteShown(state(), dock->isVisible());
                     });
    // The side menu's button and a configuration that sets the key show and hide it too.
    commands.Set(interaction::UIID::ShowTreePanel, [dock = QPointer<QDockWidget>(dock)] {
        if (dock) {
            dock->setVisible(!dock->isVisible());
        }
    });
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [dock = QPointer<QDockWidget>(dock)](core::GuiStateHandler&,
                                             const core::GuiStateChangedEventArgs& args) {
            if (dock && args.Key == core::ConfigKey::TreePanelShown && args.HasNewValue()) {
                const bool shown = args.GetNewValue<bool>();
                if (dock->isVisible() != shown) {
                    dock->setVisible(shown);
                }
            }
        });
    // A package brings its tree manager with the start-up; another package a new one, and a new panel. The
    // panel lets go of a manager that went with its package.
    QObject::connect(&view, &engine::EngineView::frameFinished, dock,
                     [dock, managers = open.Service(&Setup::Trees, &trees::TreesInstallation::Trees)] {
                         trees::TreeManager* manager = managers();
                         auto* panel = qobject_cast<trees::TreePanelController*>(dock->widget());
                         const trees::TreeManager* shown = panel != nullptr ? panel->BoundManager() : nullptr;
                         if (manager == shown) {
                             return;
                         }
                         if (panel != nullptr) {
                             panel->Unbind();
                         }
                         if (manager == nullptr) {
                             dock->setEnabled(false);
                             return;
                         }
                         delete panel;
                         auto* fresh = new trees::TreePanelController(trees::RegisteredTreePanelServices(),
                                                                      trees::DefaultImageMappings(), dock);
                         dock->setWidget(fresh);
                         dock->setEnabled(true);
                         fresh->Bind(*manager);
                     });
}

}  // namespace qzr::app
