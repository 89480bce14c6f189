/*
 * Writes the panel's text into the current comment, or deletes the selected one, for 3D comments
 * and for comments on a sheet. Typing enables Apply; applying hands the text to the comment
 * manager, disables the button again and switches panels through the GUI state. The managers are
 * looked up through the shared services on each call, so a button pressed while there is no model
 * changes no comment. State changes come back the other way, into the 3D editor's field or the
 * sheet editor's heading.
 */
#include "annotations/ui/EditCommentController.h"

#include <QSignalBlocker>

#include "annotations/comments/CommentManager.h"
#include "annotations/comments/ConfirmDeletion.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/input/UiIds.h"
#include "pid/annotate/SvgComment.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"

namespace qzr::annotations {

namespace {

// A missing button is only logged and construction goes on, so each later use of a button tests
// its pointer.
void ReportMissingButtons(const QPushButton* apply, const QPushButton* remove) {
    if (apply == nullptr || remove == nullptr) {
        core::Logger().LogError("ApplyButton or DeleteButton is null!");
    }
}

// Editing ends in the tree, where the comment's row is.
void CloseCommentsPanel() {
    shell::UIMapping::SetValue(interaction::UIID::ShowCommentsPanel, core::Value(false));
    shell::UIMapping::SetValue(interaction::UIID::ShowTreePanel, core::Value(true));
}

void EnableApply(QPushButton* apply) {
    if (apply != nullptr) {
        apply->setEnabled(true);
    }
}

}  // namespace

// A null `services` is replaced by an empty set, so the methods can dereference `_services`
// without a test and find their managers missing instead.
EditCommentController::EditCommentController(CommentsPanelServicesPtr services, QPushButton* applyButton,
                                             QPushButton* deleteButton, QLineEdit* inputComment)
    : ApplyButton(applyButton),
      DeleteButton(deleteButton),
      InputComment(inputComment),
      _services(services ? std::move(services) : std::make_shared<const CommentsPanelServices>()) {
    ReportMissingButtons(applyButton, deleteButton);
}

// Accepts the same two comments that OnApplyButtonClick can write to; without a manager the answer
// is false.
bool EditCommentController::HasComment() const {
    const CommentManager* manager = _services->CommentsOfModel();
    return manager != nullptr && (manager->CurrentComment || manager->GetSelectedComment());
}

void EditCommentController::OnApplyButtonClick() {
    CommentManager* manager = _services->CommentsOfModel();
    if (manager == nullptr) {
        return;
    }
    // The comment being edited goes before the selected one. With neither, no text is written, but
    // the button is still disabled and the panel still closes.
    if (Comments::CommentPtr comment =
            manager->CurrentComment ? manager->CurrentComment : manager->GetSelectedComment();
        comment && InputComment) {
        comment->SetText(InputComment->text().toStdString());
    }
    if (ApplyButton) {
        ApplyButton->setEnabled(false);
    }
    CloseCommentsPanel();
}

void EditCommentController::OnDeleteButtonClick() {
    if (CommentManager* manager = _services->CommentsOfModel()) {
        manager->DeleteSelectedComments();
    }
}

// The text is not compared with the comment's, so typing the old text again enables Apply too.
void EditCommentController::OnValueChanged(const std::string&) {
    EnableApply(ApplyButton);
}

void EditCommentController::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    if (e.Key != core::ConfigKey::CommentText || !e.HasNewValue() || !InputComment) {
        return;
    }
    // A value of another type than string leaves the field as it is.
    if (const auto text = e.NewValue.As<std::string>()) {
        // setText would emit textChanged; blocked, a text that comes from the state does not count
        // as typing.
        const QSignalBlocker blocker(InputComment);
        InputComment->setText(QString::fromStdString(*text));
    }
}

EditSVGCommentController::EditSVGCommentController(CommentsPanelServicesPtr services,
                                                   QPushButton* applyButton, QPushButton* deleteButton,
                                                   QLineEdit* inputComment, QLabel* title)
    : ApplyButton(applyButton),
      DeleteButton(deleteButton),
      InputComment(inputComment),
      Title(title),
      _services(services ? std::move(services) : std::make_shared<const CommentsPanelServices>()) {
    ReportMissingButtons(applyButton, deleteButton);
}

SvgCommentManager* EditSVGCommentController::SheetComments() const {
    return _services->SheetCommentsOfModel();
}

void EditSVGCommentController::OnApplyButtonClick() {
    if (SvgCommentManager* sheets = SheetComments(); sheets != nullptr && InputComment) {
        // Here the selected comment goes first and the id in `CurrentComment` is the fallback, the
        // reverse of the 3D editor's order.
        const pid::annotate::SvgComment* selected = sheets->SelectedComment();
        sheets->SetText(selected != nullptr ? selected->ObjectId() : sheets->CurrentComment,
                        InputComment->text().toStdString());
    }
    if (ApplyButton) {
        ApplyButton->setEnabled(false);
    }
    CloseCommentsPanel();
}

void EditSVGCommentController::OnDeleteButtonClick() {
    SvgCommentManager* sheets = SheetComments();
    const pid::annotate::SvgComment* selected = sheets != nullptr ? sheets->SelectedComment() : nullptr;
    if (selected == nullptr) {
        return;
    }
    // The comment goes after the question; only then is its removal recorded for undo (through its tree
    // object, when it has one).
    const core::Guid id = selected->ObjectId();
    // The callback holds the id and the services, not `selected`: the answer may come later, so
    // the sketches and the comment are looked up again then.
    ConfirmDeletion(sheets->Services().Messagebox(), true,
                    shell::Localize("Attributes/Comments/CommentManager/TXT_DeleteComment") + ": " +
                        selected->TextContent() + "?",
                    sheets->Alive(),
                    [id, services = _services] {
                        if (const SheetSketchObjects* sketches = services->Sketches()) {
                            (void)CommentSVGObject::DeleteWithItsObject(id, *sketches->Services());
                        }
                    },
                    {});
}

void EditSVGCommentController::OnValueChanged(const std::string&) {
    EnableApply(ApplyButton);
}

void EditSVGCommentController::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    if (e.Key != core::ConfigKey::CommentsIsolationPoint || !e.HasNewValue() || !Title) {
        return;
    }
    // The heading is set only when the key changes: true gives the isolation title, false the
    // localized comments term.
    Title->setText(e.GetNewValue<bool>()
                       ? QString(IsolationPointsTitle)
                       : QString::fromStdString(shell::Localize("RightMenu/Comment/TXT_Comments")));
}

}  // namespace qzr::annotations
