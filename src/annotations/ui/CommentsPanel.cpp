/*
 * Shows a model's comments and its sheets' comments as lines with two switches, beside a text
 * field, buttons and drawing toggles that act on the selected comment. Managers come and go with
 * the model, so handlers ask the services for them when they run and do nothing on null. Lines are
 * not updated in place: a manager's change event schedules one deferred rebuild, which makes new
 * lines from the data of that moment. Two edit controllers, one for 3D comments and one for sheet
 * comments, share the same field and buttons. Code here runs from Qt signals, timers or event
 * callbacks.
 */
#include "annotations/ui/CommentsPanel.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "annotations/comments/AutomaticLabelingController.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/comments/ConfirmDeletion.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "annotations/ui/CommentLabelLayer.h"
#include "annotations/ui/EditCommentController.h"
#include "attributes/ui/DragConfigManager.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "model/render/RenderController.h"
#include "pid/annotate/SvgComment.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "shell/ui/ScrollViews.h"
#include "shell/ui/TermBinding.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

namespace {

QString Term(const char* key) {
    return QString::fromStdString(shell::Localize(key));
}

void RequestScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace

// Line of a 3D comment. The non-null _comment is also what the handlers test to tell this kind of
// line from a sheet comment's. Text and switch states are read once here, so a later change shows
// only when the list is rebuilt.
CommentLine::CommentLine(CommentsPanelServicesPtr services, const Comments::CommentPtr& comment,
                         QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _comment(comment) {
    Build(comment->Text, comment->Visible, comment->LineVisible);
}

// Line of a sheet comment, known only by its id. _comment stays null, which sends the handlers to
// the sheet manager; that manager is looked up again on use, so the line holds no pointer into the
// sheet.
CommentLine::CommentLine(CommentsPanelServicesPtr services, const core::Guid& sheetComment,
                         const std::string& text, bool visible, bool lineVisible, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _sheetComment(sheetComment) {
    Build(text, visible, lineVisible);
}

void CommentLine::Build(const std::string& text, bool visible, bool lineVisible) {
    setObjectName("CommentLine");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    TextElement = new QPushButton(this);
    TextElement->setObjectName("CommentLineText");
    TextElement->setFlat(true);
    TextElement->setStyleSheet("text-align: left;");
    // A push button shows no markup; only its mnemonic marker "&" is doubled to show as it is.
    TextElement->setText(QString::fromStdString(MultiLineToSingle(text)).replace("&", "&&"));
    // The stretch factor gives the text all spare width, so the switches stay in a column at the
    // right edge.
    layout->addWidget(TextElement, 1);
    Visibility = new QCheckBox(this);
    Visibility->setObjectName("CommentLineVisibility");
    Visibility->setToolTip(Term("Annotations/CommentsPanel/TXT_ShowLabel"));
    layout->addWidget(Visibility);
    LineVisibility = new QCheckBox(this);
    LineVisibility->setObjectName("CommentLineLineVisibility");
    LineVisibility->setToolTip(Term("Tree/Labels/TT_ShowCommentLine"));
    layout->addWidget(LineVisibility);
    // Filled silently: the switches' handlers do not run.
    Visibility->setChecked(visible);
    LineVisibility->setChecked(lineVisible);
    connect(TextElement, &QPushButton::clicked, this, &CommentLine::OnClick);
    connect(Visibility, &QCheckBox::toggled, this, &CommentLine::SetToggle);
    connect(LineVisibility, &QCheckBox::toggled, this, &CommentLine::SetLineVisibility);
}

// Replaces each '\n' by one blank and leaves everything else, so the length stays the same:
// "Valve\nopen" becomes "Valve open", and an empty line in between leaves two blanks.
std::string CommentLine::MultiLineToSingle(const std::string& text) {
    std::string single = text;
    std::replace(single.begin(), single.end(), '\n', ' ');
    return single;
}

void CommentLine::OnClick() {
    if (!_comment) {
        // The sheet comment becomes the selected one of its sheet, and the one the editor changes.
        if (SvgCommentManager* sheets = _services->SheetCommentsOfModel()) {
            // The current comment is set before the selection is announced, so that code reacting
            // to the announcement already finds the new one.
            sheets->CurrentComment = _sheetComment;
            sheets->SelectedCommentChanged(_sheetComment);
        }
        return;
    }
    if (CommentManager* manager = _services->CommentsOfModel()) {
        manager->ActivateComment(_comment);
    }
}

// Keeps the state in two places for a 3D comment: in the comment, from which a rebuilt line is
// filled, and in its label, which may not exist. A sheet comment is changed through its manager
// alone and returns before the 3D view is asked to redraw.
void CommentLine::SetToggle(bool state) {
    if (!_comment) {
        if (SvgCommentManager* sheets = _services->SheetCommentsOfModel()) {
            sheets->SetVisible(_sheetComment, state);
        }
        return;
    }
    _comment->Visible = state;
    if (CommentBehaviour* label = _comment->Behaviour()) {
        label->SetVisible(state);
    }
    RequestScreenUpdate();
}

// Same path as SetToggle, but for the leader line. The two flags are independent: switching one
// leaves the other as it was.
void CommentLine::SetLineVisibility(bool state) {
    if (!_comment) {
        if (SvgCommentManager* sheets = _services->SheetCommentsOfModel()) {
            sheets->SetLineVisible(_sheetComment, state);
        }
        return;
    }
    _comment->LineVisible = state;
    if (CommentBehaviour* label = _comment->Behaviour()) {
        label->SetLineVisible(state);
    }
    RequestScreenUpdate();
}

// Auto-exclusive buttons under one parent release each other, so at most one style is checked. The
// drawing toggles are tool buttons of the same parent but not auto-exclusive, and so stay out of
// this group. The icon size has to be set before UpdateImages, which takes its measures from it.
CommentMarkupStyleButton::CommentMarkupStyleButton(QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    setAutoExclusive(true);
    setIconSize(QSize(28, 16));
    UpdateImages();
}

// Works on its own copy, so the caller's colour keeps its alpha: {0, 90, 255, 40} gives {0, 90,
// 255, 255}.
math::types::Color32 CommentMarkupStyleButton::MakeColorOpaque(math::types::Color32 color) {
    color.a = 255;
    return color;
}

// Draws the style as a sample stroke and makes it the button's icon. Nothing calls this when a
// style field changes, so whoever sets LineColor, OutlineColor, EnableOutlineColor or LineWidth
// must call it afterwards.
void CommentMarkupStyleButton::UpdateImages() {
    const auto qcolor = [](math::types::Color32 c) {
        c = MakeColorOpaque(c);
        return QColor(c.r, c.g, c.b);
    };
    // The pixmap is sized in device pixels and then told its ratio, so painting goes on in icon
    // units: at ratio 2 it has 56 x 32 pixels while the coordinates still run over 28 x 16.
    QPixmap picture(iconSize() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QLineF line(3, iconSize().height() / 2.0, iconSize().width() - 3, iconSize().height() / 2.0);
    // With an icon height of 16 the bounds are 2 and 10: a LineWidth of 2 gives 3, 4 gives 6, and
    // 8 would give 12 and is held at 10. The height must be at least 8, since std::clamp needs its
    // lower bound not above the upper one.
    const qreal width = std::clamp<qreal>(LineWidth * 1.5, 2.0, iconSize().height() - 6.0);
    if (EnableOutlineColor) {
        // Drawn first and 4 wider, so that 2 units of outline remain on either side of the line
        // painted over it. At the widest, 10 + 4 = 14 still fits the height of 16.
        painter.setPen(QPen(qcolor(OutlineColor), width + 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line);
    }
    painter.setPen(QPen(qcolor(LineColor), width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(line);
    // The painter has to release the pixmap before the icon takes a copy of it.
    painter.end();
    setIcon(QIcon(picture));
}

// Null services are replaced by a default-made object, so _services can be used without a test;
// only what it returns needs one.
CommentsPanel::CommentsPanel(CommentsPanelServicesPtr services, QWidget* parent)
    : QWidget(parent),
      _services(services ? std::move(services) : std::make_shared<const CommentsPanelServices>()) {
    setObjectName("CommentsPanel");
    auto* layout = new QVBoxLayout(this);
    _title = new QLabel(this);
    shell::BindTerms(_title, [this] { _title->setText(Term("RightMenu/Comment/TXT_Comments")); });
    _title->setObjectName("CommentsTitle");
    layout->addWidget(_title);
    _input = new QLineEdit(this);
    _input->setObjectName("InputComment");
    shell::BindTerms(_input,
                     [this] { _input->setPlaceholderText(Term("RightMenu/Comment/TXT_InputPlaceholder")); });
    layout->addWidget(_input);

    auto* buttons = new QHBoxLayout;
    // The callback keeps the bare pointer `term`, not a copy of the text, so pass string literals
    // or other strings that outlive the button.
    const auto button = [&](const char* name, const char* term) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        shell::BindTerms(b, [b, term] { b->setText(Term(term)); });
        buttons->addWidget(b);
        return b;
    };
    _add = button("AddCommentButton", "Annotations/CommentsPanel/TXT_AddComment");
    _apply = button("ApplyButton", "RightMenu/Comment/TT_Apply");
    _delete = button("DeleteButton", "RightMenu/Comment/TT_Delete");
    _deleteAll = button("DeleteAllButton", "RightMenu/Comment/TT_DeleteAll");
    layout->addLayout(buttons);
    _apply->setEnabled(false);

    auto* drawing = new QHBoxLayout;
    const auto toggle = [&](const char* name, const char* term) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        shell::BindTerms(b, [b, term] { b->setText(Term(term)); });
        b->setCheckable(true);
        drawing->addWidget(b);
        return b;
    };
    _drawLine = toggle("DrawLineToggle", "RightMenu/Comment/TT_DrawLine");
    _drawFreeHand = toggle("DrawFreeHandToggle", "RightMenu/Comment/TT_DrawFreeHand");
    _clearMarkup = new QPushButton(this);
    shell::BindTerms(_clearMarkup,
                     [this] { _clearMarkup->setText(Term("RightMenu/Comment/TT_ClearMarkup")); });
    _clearMarkup->setObjectName("ClearMarkupButton");
    drawing->addWidget(_clearMarkup);
    layout->addLayout(drawing);

    // The drawing styles: a click draws the next lines of the comment in that style.
    struct Preset {
        math::types::Color32 line;
        std::optional<math::types::Color32> outline;
        float width;
    };
    const Preset presets[] = {
        {{255, 0, 0, 255}, math::types::Color32{0, 0, 0, 255}, 2.0F},
        {{255, 220, 0, 255}, math::types::Color32{0, 0, 0, 255}, 2.0F},
        {{0, 200, 0, 255}, std::nullopt, 2.0F},
        {{0, 90, 255, 255}, std::nullopt, 4.0F},
    };
    auto* styles = new QHBoxLayout;
    for (const auto& preset : presets) {
        auto* style = new CommentMarkupStyleButton(this);
        // The size is read before the button is added, so the names run from CommentMarkupStyle0
        // to CommentMarkupStyle3.
        style->setObjectName(QString("CommentMarkupStyle%1").arg(_styles.size()));
        style->LineColor = preset.line;
        style->EnableOutlineColor = preset.outline.has_value();
        style->OutlineColor = preset.outline.value_or(math::types::Color32{0, 0, 0, 255});
        style->LineWidth = preset.width;
        // The button's constructor painted the default style; this repaints it with the preset.
        style->UpdateImages();
        // Bound to clicked, not toggled: checking the first style in code below does not call
        // ApplyStyle. A style picked that way reaches the manager when SetDrawMode runs.
        connect(style, &QToolButton::clicked, this, [this, style] { ApplyStyle(*style); });
        styles->addWidget(style);
        _styles.push_back(style);
    }
    _styles.front()->setChecked(true);
    styles->addStretch(1);
    layout->addLayout(styles);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("CommentList");
    scroll->setWidgetResizable(true);
    auto* target = new QWidget;
    auto* targetLayout = new QVBoxLayout(target);
    targetLayout->setContentsMargins(0, 0, 0, 0);
    targetLayout->setSpacing(0);
    // The stretch must stay the last item: it keeps a short list at the top, and UpdateList
    // inserts its lines just before it.
    targetLayout->addStretch(1);
    scroll->setWidget(target);
    _commentList = new CommentViewControler(_services, target, targetLayout, this);
    layout->addWidget(scroll, 1);

    _editComment = std::make_unique<EditCommentController>(_services, _apply, _delete, _input);
    _editComment->DrawLineToggle = _drawLine;
    _editComment->DrawFreeHandToggle = _drawFreeHand;
    _editSVGComment = std::make_unique<EditSVGCommentController>(_services, _apply, _delete, _input, _title);
    // textChanged also fires when code sets the text, not only on typing. The 3D controller has
    // precedence; the sheet controller gets the text when the first holds no comment, the same
    // choice OnApplyButtonClick makes.
    connect(_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_editComment->HasComment()) {
            _editComment->OnValueChanged(text.toStdString());
        } else {
            _editSVGComment->OnValueChanged(text.toStdString());
        }
    });
    connect(_add, &QPushButton::clicked, this, &CommentsPanel::OnAddButtonClick);
    connect(_apply, &QPushButton::clicked, this, &CommentsPanel::OnApplyButtonClick);
    connect(_delete, &QPushButton::clicked, this, &CommentsPanel::OnDeleteButtonClick);
    connect(_deleteAll, &QPushButton::clicked, this, [this] {
        if (CommentManager* manager = Manager()) {
            manager->ResetComments(true);
        }
    });
    // Releasing a checked toggle sends mode 0, which leaves both toggles unchecked. Checking one
    // while the other is on goes straight to the new mode, since SetDrawMode unchecks the other
    // silently.
    connect(_drawLine, &QToolButton::toggled, this, [this](bool on) {
        SetDrawMode(on ? static_cast<int>(Comments::Markup::MarkupMode::DrawLine) : 0);
    });
    connect(_drawFreeHand, &QToolButton::toggled, this, [this](bool on) {
        SetDrawMode(on ? static_cast<int>(Comments::Markup::MarkupMode::DrawFreeHand) : 0);
    });
    connect(_clearMarkup, &QPushButton::clicked, this, [this] {
        if (CommentManager* manager = Manager()) {
            manager->ClearMarkup(true);
        }
    });
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnGuiStateChanged(e); });
    // The manager comes with each model; the list follows the one there is.
    auto* timer = new QTimer(this);
    // Polls for a change of manager by comparing pointers, so a new model's comments appear after
    // at most about 200 ms, and a removed model empties the list in the same way.
    timer->setInterval(200);
    connect(timer, &QTimer::timeout, _commentList, [this] {
        if (Manager() != _commentList->Manager()) {
            _commentList->ScheduleUpdate();
        }
    });
    timer->start();
    _commentList->ScheduleUpdate();
}

// The event is static and outlives the panel, and its callback holds `this`; left subscribed, it
// would be called on a destroyed panel.
CommentsPanel::~CommentsPanel() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
    }
}

CommentManager* CommentsPanel::Manager() const {
    return _services->CommentsOfModel();
}

CommentViewControler::CommentViewControler(CommentsPanelServicesPtr services, QWidget* target,
                                           QVBoxLayout* targetLayout, QObject* parent)
    : QObject(parent),
      _services(services ? std::move(services) : std::make_shared<const CommentsPanelServices>()),
      _target(target),
      _targetLayout(targetLayout) {}

// The stored pointer may belong to a manager that no longer exists, so it is only compared with
// the registered one and used when they are equal.
CommentViewControler::~CommentViewControler() {
    if (_subscribed != nullptr && _subscribed == _services->CommentsOfModel()) {
        _subscribed->OnCommentsChanged().Unsubscribe(_commentsToken);
    }
    UnsubscribeSheets();
}

void CommentViewControler::UnsubscribeSheets() {
    // A manager of an earlier model is gone with it: only the one still registered is touched.
    if (_subscribedSheets != nullptr && _subscribedSheets == _services->SheetCommentsOfModel()) {
        _subscribedSheets->OnCommentsChanged().Unsubscribe(_sheetsToken);
    }
    _subscribedSheets = nullptr;
}

// Returns the manager the list was last built for, not the one in force. The panel's timer relies
// on that difference to notice a new model.
CommentManager* CommentViewControler::Manager() const {
    return _subscribed;
}

// Joins a burst of changes into one rebuild: ten events before the event loop runs again give one
// UpdateList. The delay also means that a line whose switch caused the change is not replaced in
// the middle of its own handler. With `this` as context, the call is dropped if the controller
// goes first.
void CommentViewControler::ScheduleUpdate() {
    if (_updateScheduled) {
        return;
    }
    _updateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change reported during it schedules another pass
        // and is not lost.
        _updateScheduled = false;
        UpdateList();
    });
}

// Moves the subscriptions to the manager in force if it changed, then throws away all lines and
// builds them anew, 3D comments first and sheet comments after them.
void CommentViewControler::UpdateList() {
    CommentManager* manager = _services->CommentsOfModel();
    if (manager != _subscribed) {
        // A manager of an earlier model is gone with it: its event is not touched.
        _subscribed = manager;
        if (manager != nullptr) {
            _commentsToken = manager->OnCommentsChanged().Subscribe([this] { ScheduleUpdate(); });
        }
        // The sheet comments come and go with the same model: one subscription to the manager in force.
        UnsubscribeSheets();
        if (manager != nullptr) {
            if (SvgCommentManager* sheets = _services->SheetCommentsOfModel()) {
                _subscribedSheets = sheets;
                _sheetsToken = sheets->OnCommentsChanged().Subscribe([this] { ScheduleUpdate(); });
            }
        }
    }
    for (CommentLine* line : _lines) {
        // Deletion waits for the event loop, so the old lines are hidden at once; otherwise old
        // and new ones would show together until then.
        line->hide();
        line->deleteLater();
    }
    _lines.clear();
    if (manager == nullptr) {
        return;
    }
    SvgCommentManager* sheets = _services->SheetCommentsOfModel();
    // In isolation-point mode the list holds the sheet's isolation points only, otherwise every comment
    // but those.
    const bool isolation = sheets != nullptr && sheets->IsIsolationPointEnabled();
    const auto add = [this](CommentLine* line) {
        // Old lines may still be in the layout here, but the place before the stretch stays right:
        // with two old lines and the stretch, count() is 3 and the new line goes in at index 2.
        _targetLayout->insertWidget(_targetLayout->count() - 1, line);
        // A widget made under a parent that is already visible stays hidden until it is shown.
        line->show();
        _lines.push_back(line);
    };
    if (!isolation) {
        for (const Comments::CommentPtr& comment : manager->Comments()) {
            add(new CommentLine(_services, comment, _target));
        }
    }
    if (sheets != nullptr) {
        for (const pid::annotate::SvgComment* comment : sheets->GetCurrentComments()) {
            // One test serves both modes: with isolation on only isolation points pass, with it
            // off only the others.
            if (comment->IsIsolationPoint == isolation) {
                add(new CommentLine(_services, comment->ObjectId(), comment->TextContent(),
                                    comment->Visible(), comment->LineVisible(), _target));
            }
        }
    }
}

// Makes a comment by one of three ways: on the sheet in front, as an object in the tree, or
// directly through the manager when there is no tree. A field that is empty or holds only blanks
// gives the localized default text.
void CommentsPanel::OnAddButtonClick() {
    CommentManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    std::string text = _input->text().trimmed().toStdString();
    if (text.empty()) {
        text = shell::Localize("Tree/Labels/TXT_Comment");
    }
    Comments::CommentPtr comment;
    trees::TreeManager* tree = _services->ObjectTree();
    if (tree != nullptr && CommentSVGObject::IsAvailable(trees::ObjectTypes::Model)) {
        // A P&ID tab is in front: the comment goes on its sheet.
        const SheetSketchObjects* sketches = _services->Sketches();
        const auto object = sketches != nullptr ? sketches->AddSheetComment(*tree) : nullptr;
        SvgCommentManager* sheets = object != nullptr ? object->Services()->CommentManager() : nullptr;
        if (sheets != nullptr) {
            sheets->SetText(object->ObjectId(), text);
            sheets->CurrentComment = object->ObjectId();
            // The text of the field has just been stored in the new comment, so there is nothing
            // left to apply.
            _apply->setEnabled(false);
        }
        // Leaves even when no sheet comment could be made, so a press with a sheet in front never
        // puts a comment into the 3D model instead.
        return;
    }
    if (tree != nullptr) {
        // The cast gives null when the tree returns nothing or another kind of object; `comment`
        // then stays empty and the rest is skipped.
        auto object = std::dynamic_pointer_cast<CommentObject>(
            tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::Comment));
        if (object) {
            comment = object->Comment();
        }
    } else {
        comment = manager->CreateCommentForSelectedObject(" ", false, true);
    }
    if (comment) {
        // The text is set before the comment becomes the current one, so code that reads the
        // current comment finds its final text and not the provisional one.
        comment->SetText(text);
        manager->CurrentComment = comment;
        _apply->setEnabled(false);
    }
}

void CommentsPanel::OnApplyButtonClick() {
    if (Manager() == nullptr) {
        return;
    }
    if (_editComment->HasComment()) {
        _editComment->OnApplyButtonClick();
    } else {
        _editSVGComment->OnApplyButtonClick();
    }
}

// Tells both controllers, without the HasComment test used for applying, so each has to cope with
// holding no comment.
void CommentsPanel::OnDeleteButtonClick() {
    _editComment->OnDeleteButtonClick();
    _editSVGComment->OnDeleteButtonClick();
}

void CommentsPanel::SetDrawMode(int mode) {
    CommentManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    // Without the blockers, unchecking the other toggle would emit toggled(false), whose handler
    // calls SetDrawMode(0) and would end the mode just being chosen. They last until the method
    // returns.
    const QSignalBlocker line(_drawLine);
    const QSignalBlocker freeHand(_drawFreeHand);
    _drawLine->setChecked(mode == static_cast<int>(Comments::Markup::MarkupMode::DrawLine));
    _drawFreeHand->setChecked(mode == static_cast<int>(Comments::Markup::MarkupMode::DrawFreeHand));
    manager->SetMarkupDrawMode(static_cast<Comments::Markup::MarkupMode>(mode));
    // The drawing controller may have come after the style was picked.
    for (const auto* style : _styles) {
        if (style->isChecked()) {
            ApplyStyle(*style);
        }
    }
}

// Passes LineWidth unscaled; the factor 1.5 in UpdateImages concerns the icon only, so the preset
// of width 4 draws with 4 though its sample is 6 wide. An empty outline stands for a line without
// one.
void CommentsPanel::ApplyStyle(const CommentMarkupStyleButton& style) {
    if (CommentManager* manager = Manager()) {
        const auto outline =
            style.EnableOutlineColor
                ? std::optional(CommentMarkupStyleButton::MakeColorOpaque(style.OutlineColor))
                : std::nullopt;
        manager->SetMarkupStyle(CommentMarkupStyleButton::MakeColorOpaque(style.LineColor), outline,
                                style.LineWidth);
    }
}

// Both edit controllers see every change first, whatever its key. The panel itself then reacts to
// two keys, and only when a new value is present, which must hold before GetNewValue is called.
void CommentsPanel::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    _editComment->OnGuiStateChanged(e);
    _editSVGComment->OnGuiStateChanged(e);
    if (e.Key == core::ConfigKey::CommentsIsolationPoint && e.HasNewValue()) {
        // The mode decides which comments UpdateList lets in, so the whole list is rebuilt.
        _commentList->ScheduleUpdate();
    } else if (e.Key == core::ConfigKey::CommentMarkupDrawMode && e.HasNewValue()) {
        const int mode = e.GetNewValue<std::int32_t>();
        // Here the toggles only follow a mode set elsewhere; with their signals on, they would
        // call SetDrawMode from inside this notification.
        const QSignalBlocker line(_drawLine);
        const QSignalBlocker freeHand(_drawFreeHand);
        _drawLine->setChecked(mode == static_cast<int>(Comments::Markup::MarkupMode::DrawLine));
        _drawFreeHand->setChecked(mode == static_cast<int>(Comments::Markup::MarkupMode::DrawFreeHand));
    }
}

}  // namespace qzr::annotations
