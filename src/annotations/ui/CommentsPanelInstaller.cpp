/*
 * Wires the comments panel into a main window and keeps the dock, its GUI state key, the menu
 * command and the keyboard shortcut in step. The shared set of getters is built first, since the
 * panel, the label layer and the handlers all reach the program through it. After that the state
 * key is the centre: the command and the shortcut write it, a change of it shows or hides the
 * dock, and a dock closed by hand writes it back. Where there is no GUI state, the command and the
 * shortcut act on the dock directly.
 */
#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>

#include <string>
#include <vector>

#include "annotations/comments/AutomaticLabelingController.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "annotations/ui/CommentLabelLayer.h"
#include "annotations/ui/CommentsPanel.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/input/UiIds.h"
#include "shell/CommandTable.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "shell/ui/ScrollViews.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

namespace {

QString Term(const char* key) {
    return QString::fromStdString(shell::Localize(key));
}

}  // namespace

CommentsPanelInstallation InstallCommentsPanel(QMainWindow& window, engine::EngineView& view,
                                               shell::CommandTable& commands) {
    CommentsPanelInstallation installation;
    // What comes with each model (the comment managers, the tree and its sketch objects) is asked for
    // when it is used.
    auto reached = std::make_shared<CommentsPanelServices>();
    // Each getter looks its instance up again on every call, so a handler made here works with the
    // manager of whichever model is loaded at that moment. Keeping the resolved pointer instead
    // would tie the panel to one model.
    reached->Comments = [] { return core::InstanceLocator::Resolve<CommentManager>(); };
    reached->SheetComments = [] { return core::InstanceLocator::Resolve<SvgCommentManager>(); };
    reached->Tree = [] { return core::InstanceLocator::Resolve<trees::TreeManager>(); };
    reached->SketchObjects = [] { return core::InstanceLocator::Resolve<SheetSketchObjects>(); };
    reached->GuiState = [] { return core::GuiStateHandler::Instance(); };
    // From here on the getters are shared as const; each lambda that captures this pointer keeps
    // them alive after the function has returned.
    const CommentsPanelServicesPtr services = reached;
    installation.Labels = new CommentLabelLayer(view, reached->Comments);
    auto* dock = new QDockWidget(Term("RightMenu/Comment/TXT_Comments"), &window);
    // QMainWindow identifies docks by object name when it saves and restores its layout, so a
    // changed name loses the stored position.
    dock->setObjectName("CommentsDock");
    installation.Panel = new CommentsPanel(services, dock);
    dock->setWidget(new shell::DockScrollArea(installation.Panel, dock));
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Hidden before the visibility handler below is connected, so this first hide does not reach
    // the GUI state.
    dock->hide();
    installation.Dock = dock;
    CommentsPanel* panel = installation.Panel;
    // Shared by the state handler and the shortcut. raise() matters when the dock is tabbed behind
    // another one, and selecting the text lets typing replace what was left in the input.
    const auto open = [dock, panel] {
        dock->show();
        dock->raise();
        panel->InputComment()->setFocus(Qt::ShortcutFocusReason);
        panel->InputComment()->selectAll();
    };
    // The panel follows its GUI state key, and closing the dock writes the key back.
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [dock, open, alive = QPointer<QDockWidget>(dock)](core::GuiStateHandler&,
                                                          const core::GuiStateChangedEventArgs& e) {
            // The subscription is not tied to the dock's lifetime, so the guard comes first:
            // `dock` and the pointers inside `open` are plain and may be used only while `alive`
            // is set.
            if (alive.isNull() || e.Key != core::ConfigKey::ShowCommentsPanel) {
                return;
            }
            if (e.HasNewValue() && e.GetNewValue<bool>()) {
                open();
            } else {
                dock->hide();
            }
        });
    QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [dock, services](bool) {
        if (core::GuiStateHandler* state = services->State()) {
            // isHidden() is true only for an explicitly hidden dock, whereas visibilityChanged
            // also fires when another tab covers it; a covered dock therefore keeps its key true.
            // Testing the key as well ends the round trip: once it is false, nothing more is
            // written.
            if (dock->isHidden() && state->GetValue<bool>(core::ConfigKey::ShowCommentsPanel)) {
                state->Set(core::ConfigKey::ShowCommentsPanel, core::Value(false));
            }
        }
    });
    commands.Set(interaction::UIID::ShowCommentsPanel, [dock = QPointer<QDockWidget>(dock), services] {
        if (dock.isNull()) {
            return;
        }
        // A dock covered by another tab counts as shown, so the command hides it. From a hidden
        // dock, `shown` is false and the value written is true.
        const bool shown = !dock->isHidden();
        shell::UIMapping::SetValue(interaction::UIID::ShowCommentsPanel, core::Value(!shown));
        // Without a GUI state no change event arrives to move the dock, so it is switched here.
        if (services->State() == nullptr) {
            dock->setVisible(!shown);
        }
    });
    commands.Set(interaction::UIID::ResetComments, [services] {
        if (CommentManager* manager = services->CommentsOfModel()) {
            manager->ResetComments(true);
        }
    });
    // The attributes the automatic labels of the 3D view show, in the attribute list editor.
    commands.Set(interaction::UIID::ConfigureAutoLabelingAttributes, [] {
        auto* editors = core::InstanceLocator::Resolve<attributes::DragConfigManager>();
        // Both the editor and the labelling controller have to exist before the editor is opened.
        if (editors == nullptr || core::InstanceLocator::Resolve<AutomaticLabelingController>() == nullptr) {
            return;
        }
        // The callbacks resolve the controller on each call rather than holding the one checked
        // above; if it has gone by then, the lists come back empty and a new selection is dropped.
        const auto labels = [] { return core::InstanceLocator::Resolve<AutomaticLabelingController>(); };
        attributes::AutomaticLabelingAttributesHandler labelling;
        labelling.AvailableAttributes = [labels] {
            auto* controller = labels();
            return controller != nullptr ? controller->AvailableAttributes() : std::vector<std::string>();
        };
        labelling.SelectedAttributes = [labels] {
            auto* controller = labels();
            return controller != nullptr ? controller->SelectedAttributes() : std::vector<std::string>();
        };
        labelling.SetSelectedAttributes = [labels](const std::vector<std::string>& chosen) {
            if (auto* controller = labels()) {
                controller->SetSelectedAttributes(chosen);
            }
        };
        editors->ShowAutoLabelingAttributes(attributes::AttributeSource::Default, labelling);
    });
    auto* key = new QAction(Term("RightMenu/Comment/TXT_Comments"), &window);
    key->setObjectName("ShowCommentsPanel");
    key->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    key->setShortcutContext(Qt::WindowShortcut);
    // With the dock as context object the connection ends when the dock is destroyed, which keeps
    // the plain pointers in `open` from being used afterwards.
    QObject::connect(key, &QAction::triggered, dock, [open, services] {
        if (core::GuiStateHandler* state = services->State()) {
            state->Set(core::ConfigKey::ShowCommentsPanel, core::Value(true));
        }
        // Called directly as well as through the key, so that the dock comes forward and the input
        // takes the keyboard even when there is no GUI state to set.
        open();
    });
    // The action sits in no menu here; adding it to the window is what makes its shortcut active.
    window.addAction(key);
    // Enter in the input adds a comment while none is being edited, and applies the text otherwise.
    QObject::connect(panel->InputComment(), &QLineEdit::returnPressed, panel, [panel, services] {
        CommentManager* manager = services->CommentsOfModel();
        // Either a current or a selected comment counts as being edited. With no manager the text
        // goes to the add path.
        if (manager != nullptr && (manager->CurrentComment || manager->GetSelectedComment())) {
            panel->OnApplyButtonClick();
        } else {
            panel->OnAddButtonClick();
        }
    });
    return installation;
}

}  // namespace qzr::annotations
