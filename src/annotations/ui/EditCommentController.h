#pragma once

// The two editors behind the comments panel's field and its Apply and Delete buttons: one for the
// current 3D comment and one for the current comment on a P&ID sheet. The panel asks the 3D editor first
// and gives the rest to the sheet editor; both share the panel's widgets.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <string>

namespace qzr::core {
struct GuiStateChangedEventArgs;
}

#include "annotations/ui/CommentsPanelServices.h"

namespace qzr::annotations {

class EditCommentController {
public:
    EditCommentController(CommentsPanelServicesPtr services, QPushButton* applyButton,
                          QPushButton* deleteButton, QLineEdit* inputComment);

    QPointer<QPushButton> ApplyButton;
    QPointer<QPushButton> DeleteButton;
    QPointer<QLineEdit> InputComment;
    QPointer<QToolButton> DrawLineToggle;
    QPointer<QToolButton> DrawFreeHandToggle;

    // Whether a 3D comment is being edited or selected: Apply is then this editor's.
    bool HasComment() const;
    // The field's text becomes the comment's; the comments panel closes and the tree panel opens.
    void OnApplyButtonClick();
    // The selected 3D comments go, after the user confirms.
    void OnDeleteButtonClick();
    void OnValueChanged(const std::string& text);
    void OnEndEdit(const std::string& text) { (void)text; }
    // CommentText shows in the field.
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);

private:
    CommentsPanelServicesPtr _services;
};

class EditSVGCommentController {
public:
    static constexpr const char* IsolationPointsTitle = "Isolation Points";

    // `title` is the panel's heading, which names the isolation points while their mode is on.
    EditSVGCommentController(CommentsPanelServicesPtr services, QPushButton* applyButton,
                             QPushButton* deleteButton, QLineEdit* inputComment, QLabel* title);

    QPointer<QPushButton> ApplyButton;
    QPointer<QPushButton> DeleteButton;
    QPointer<QLineEdit> InputComment;
    QPointer<QLabel> Title;

    // The field's text becomes the text of the sheet's selected comment (or of the one being edited); the
    // comments panel closes and the tree panel opens.
    void OnApplyButtonClick();
    // The sheet's selected comment goes with its tree object after the user confirms; nothing is selected:
    // nothing changes.
    void OnDeleteButtonClick();
    void OnValueChanged(const std::string& text);
    void OnEndEdit(const std::string& text) { (void)text; }
    // CommentsIsolationPoint names the heading.
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);

private:
    SvgCommentManager* SheetComments() const;

    CommentsPanelServicesPtr _services;
};

}  // namespace qzr::annotations
