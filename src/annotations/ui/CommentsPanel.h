#pragma once

// The comments panel beside the 3D view: the editor of the current comment (its text with Apply, Delete
// and Delete all, the drawing buttons) and the list of the model's comments. A row shows the comment's
// text on one line, a visibility switch and a leader-line switch; clicking the row brings its comment to
// the front. "Add comment" makes a comment with the typed text for the selected object (its tree object
// joins the user object tree).

#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotations/comments/Comment.h"
#include "annotations/ui/CommentsPanelServices.h"
#include "core/ids/Guid.h"
#include "core/state/GuiStateHandler.h"
#include "math/types/Color32.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QVBoxLayout;

namespace qzr::engine {
class EngineView;
}

namespace qzr::shell {
class CommandTable;
}

namespace qzr::annotations {

class CommentLabelLayer;
class CommentManager;
class EditCommentController;
class SvgCommentManager;
class EditSVGCommentController;

// One row of the list.
class CommentLine : public QWidget {
    Q_OBJECT
public:
    CommentLine(CommentsPanelServicesPtr services, const Comments::CommentPtr& comment, QWidget* parent);
    // A row of a comment on the sheet in front, by the comment's identifier.
    CommentLine(CommentsPanelServicesPtr services, const core::Guid& sheetComment, const std::string& text,
                bool visible, bool lineVisible, QWidget* parent);

    // The text with every line feed replaced by a blank.
    static std::string MultiLineToSingle(const std::string& text);

    void OnClick();
    void SetToggle(bool state);
    void SetLineVisibility(bool state);

    QPushButton* TextElement = nullptr;
    QCheckBox* Visibility = nullptr;
    QCheckBox* LineVisibility = nullptr;
    // The 3D comment of the row (null for a sheet comment), and the sheet comment's identifier.
    const Comments::CommentPtr& Comment() const { return _comment; }
    const core::Guid& SheetComment() const { return _sheetComment; }

private:
    void Build(const std::string& text, bool visible, bool lineVisible);

    CommentsPanelServicesPtr _services;
    Comments::CommentPtr _comment;
    core::Guid _sheetComment;
};

// A button that shows a drawing style: its line in `LineColor` over its outline in `OutlineColor`, both
// opaque; the outline only while `EnableOutlineColor` is set. What a click selects is bound by the panel.
class CommentMarkupStyleButton : public QToolButton {
    Q_OBJECT
public:
    explicit CommentMarkupStyleButton(QWidget* parent = nullptr);

    static math::types::Color32 MakeColorOpaque(math::types::Color32 color);
    // Paints the icon again from the fields.
    void UpdateImages();

    math::types::Color32 LineColor{255, 0, 0, 255};
    bool EnableOutlineColor = true;
    math::types::Color32 OutlineColor{0, 0, 0, 255};
    float LineWidth = 2.0F;
};

// The list of the comments: one CommentLine per 3D comment of the manager, then the sheet comments of the
// sheet in front (in isolation-point mode only the sheet's isolation points). The rows are rebuilt whenever
// either manager reports a change; the manager is looked up for each rebuild, since each model brings its
// own. The comments panel holds one over its scroll area. It is also the list of the sheet comments
// (what a separate SorviPidCommentViewController would be): their rows follow the 3D ones in the same list,
// so that the panel keeps one list and one rebuild.
class CommentViewControler : public QObject {
    Q_OBJECT
public:
    // `target` is the container of the rows; its layout ends in a stretch the rows stand above.
    CommentViewControler(CommentsPanelServicesPtr services, QWidget* target, QVBoxLayout* targetLayout,
                         QObject* parent);
    ~CommentViewControler() override;

    QWidget* Target() const { return _target; }
    const std::vector<CommentLine*>& Lines() const { return _lines; }
    // The manager of the loaded model (none before a model).
    CommentManager* Manager() const;

    // Destroys every row made before and makes one per comment, in the managers' order.
    void UpdateList();
    // Rebuilds once the current event is handled (many changes in one go rebuild once).
    void ScheduleUpdate();

private:
    void UnsubscribeSheets();

    CommentsPanelServicesPtr _services;
    QWidget* _target;
    QVBoxLayout* _targetLayout;
    std::vector<CommentLine*> _lines;
    CommentManager* _subscribed = nullptr;
    std::uint64_t _commentsToken = 0;
    // The sheet comments' manager subscribed to with the comment manager of the same model.
    SvgCommentManager* _subscribedSheets = nullptr;
    std::uint64_t _sheetsToken = 0;
    bool _updateScheduled = false;
};

class CommentsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CommentsPanel(CommentsPanelServicesPtr services, QWidget* parent = nullptr);
    ~CommentsPanel() override;

    QLineEdit* InputComment() const { return _input; }
    QPushButton* AddButton() const { return _add; }
    QPushButton* ApplyButton() const { return _apply; }
    QPushButton* DeleteButton() const { return _delete; }
    QPushButton* DeleteAllButton() const { return _deleteAll; }
    QToolButton* DrawLineToggle() const { return _drawLine; }
    QToolButton* DrawFreeHandToggle() const { return _drawFreeHand; }
    QPushButton* ClearMarkupButton() const { return _clearMarkup; }
    const std::vector<CommentMarkupStyleButton*>& StyleButtons() const { return _styles; }
    const std::vector<CommentLine*>& Lines() const { return _commentList->Lines(); }
    CommentViewControler& CommentList() const { return *_commentList; }
    QLabel* Title() const { return _title; }
    EditCommentController& EditComment() const { return *_editComment; }
    EditSVGCommentController& EditSVGComment() const { return *_editSVGComment; }

    // Rebuilds the rows: one per comment of the manager, in its order.
    void UpdateList() { _commentList->UpdateList(); }
    void OnAddButtonClick();
    void OnApplyButtonClick();
    void OnDeleteButtonClick();

private:
    CommentManager* Manager() const;
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);
    void SetDrawMode(int mode);
    void ApplyStyle(const CommentMarkupStyleButton& style);

    CommentsPanelServicesPtr _services;
    QLabel* _title = nullptr;
    QLineEdit* _input = nullptr;
    QPushButton* _add = nullptr;
    QPushButton* _apply = nullptr;
    QPushButton* _delete = nullptr;
    QPushButton* _deleteAll = nullptr;
    QToolButton* _drawLine = nullptr;
    QToolButton* _drawFreeHand = nullptr;
    QPushButton* _clearMarkup = nullptr;
    std::vector<CommentMarkupStyleButton*> _styles;
    CommentViewControler* _commentList = nullptr;
    std::unique_ptr<EditCommentController> _editComment;
    std::unique_ptr<EditSVGCommentController> _editSVGComment;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _guiToken;
};

struct CommentsPanelInstallation {
    CommentsPanel* Panel = nullptr;
    CommentLabelLayer* Labels = nullptr;
    QWidget* Dock = nullptr;
};

// Adds the comments panel as a dock of `window` (shown while the GUI state ShowCommentsPanel is true),
// the label layer over `view`, the menu commands ShowCommentsPanel and ResetComments, and the key
// Ctrl+Shift+C that opens the panel with the keyboard in its input. The commands are rows of `commands`,
// which outlives the window.
CommentsPanelInstallation InstallCommentsPanel(QMainWindow& window, engine::EngineView& view,
                                               shell::CommandTable& commands);

}  // namespace qzr::annotations
