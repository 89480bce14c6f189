/*
 * Builds two question windows in code and brings their answer back through a callback. A manager's
 * Show registers the templates, instantiates the window under the screen canvas, then fills in its
 * texts and its action. Buttons, the Enter key and clicks on the background all end in the
 * window's Report, which accepts the first answer, calls the action and destroys the window.
 * AppendOrReplaceOptionMessageManager also remembers its window, so that it can be closed from
 * outside without an answer.
 */
#include "shell/ui/InputBoxManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Plain text format keeps Qt from reading markup in a message: a text such as <b>x</b> appears
// literally.
QLabel* PlainLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Lets Enter press the focused button; Qt turns this on by itself only for buttons inside a
    // QDialog.
    button->setAutoDefault(true);
    return button;
}

// One row of texts for each AppendOrReplaceLabeling value. The value is the row's index in the
// table below, so the rows must keep the order of the enum: LoadMarkups is 2 and takes the third
// row.
struct Labels {
    const char* caption;
    const char* replace;
    const char* append;
};

// Fixed English texts: the dialog is not localised.
constexpr std::array<Labels, 4> kLabelingMap{{
    {"Load link file", "Replace existing links", "Append to existing links"},
    {"Load packages", "Replace existing packages", "Append to existing packages"},
    {"Load markups", "Replace existing markups", "Append to existing markups"},
    {"Load spraying", "Replace existing spraying", "Append to existing spraying"},
}};

}  // namespace

// Builds the window and wires its signals; texts and action come later through Show. The two
// buttons start without text because BindText supplies it from the localisation.
InputBoxUIHandler::InputBoxUIHandler() {
    const DialogFrame frame = MakeDialogFrame("InputBox");
    Background = frame.Background;
    Title = PlainLabel(frame.Panel, "Title");
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Message = PlainLabel(frame.Panel, "Message");
    InputField = new QLineEdit(frame.Panel);
    InputField->setObjectName("InputField");
    OkButton = Button(frame.Panel, "OkButton", {});
    CancleButton = Button(frame.Panel, "CancelButton", {});
    BindText(OkButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_OK);
    BindText(CancleButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_Cancel);
    // Each connection has the sending widget as its context object, so it ends when that widget is
    // destroyed.
    QObject::connect(OkButton, &QPushButton::clicked, OkButton, [this] { OnClick(); });
    QObject::connect(CancleButton, &QPushButton::clicked, CancleButton, [this] { OnCancel(); });
    // Enter in the text field answers OK, just like the button.
    QObject::connect(InputField, &QLineEdit::returnPressed, InputField, [this] { OnClick(); });
    Background->Clicked = [this] {
        // A click beside the panel cancels only when cancelling is allowed. isVisibleTo the parent
        // tells whether the button itself was hidden by Show, regardless of whether the window is
        // on the screen at that moment.
        if (CancleButton->isVisibleTo(CancleButton->parentWidget())) {
            OnCancel();
        }
    };
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancleButton);
    frame.Layout->addWidget(Title);
    frame.Layout->addWidget(Message);
    frame.Layout->addWidget(InputField);
    frame.Layout->addLayout(buttons);
    SetWidget(Background, true);
}

// The action is stored here and runs at most once, from Report. Hiding the Cancel button also
// switches off cancelling by a click on the background, which tests that button.
void InputBoxUIHandler::Show(const std::string& message, const std::string& title,
                             const std::string& inputText, CloseAction closeAction, bool allowCancel) {
    Message->setText(Q(message));
    InputField->setText(Q(inputText));
    Title->setText(Q(title));
    _closeAction = std::move(closeAction);
    InputField->setFocus(Qt::OtherFocusReason);
    CancleButton->setVisible(allowCancel);
}

// Both answers pass through here, and the action receives the field's text on Cancel too, so it
// must look at the button before using the text.
void InputBoxUIHandler::Report(ButtonType button) {
    if (_answered) {
        return;
    }
    // Set before the action runs: if the action leads to another click or answer, that one returns
    // above instead of calling the action again.
    _answered = true;
    // Read before the action and before the window is destroyed, while the field still holds the
    // user's input.
    const std::string text = InputField->text().toStdString();
    if (_closeAction) {
        _closeAction(text, button);
    }
    DestroyWindow();
}

void InputBoxUIHandler::OnClick() {
    Report(ButtonType::OK);
}

void InputBoxUIHandler::OnCancel() {
    Report(ButtonType::Cancel);
}

// The window destroys itself after its answer, so the returned pointer must not be used beyond
// that. The call does not wait for the user; the answer arrives later in `closeAction`.
InputBoxUIHandler* InputBoxManager::Show(const std::string& message, const std::string& title,
                                         const std::string& inputText, CloseAction closeAction,
                                         bool allowCancel) {
    // Comes before Instantiate, which finds the window by its template path.
    RegisterDialogTemplates();
    if (!closeAction) {
        closeAction = [](const std::string&, ButtonType) {};
    }
    auto* window = engine::Templates::Instantiate<InputBoxUIHandler>(TemplatePath, ScreenCanvasObject());
    window->Show(message, title, inputText, std::move(closeAction), allowCancel);
    return window;
}

// There is no Cancel button here: a click on the background is the way to dismiss the question,
// and it reports None.
AppendOrReplaceOptionUIHandler::AppendOrReplaceOptionUIHandler() {
    const DialogFrame frame = MakeDialogFrame("AppendOrReplaceOptionMessage");
    Background = frame.Background;
    Background->Clicked = [this] { OnCancel(); };
    Caption = PlainLabel(frame.Panel, "Caption");
    ReplaceButton = Button(frame.Panel, "ReplaceButton", {});
    AppendButton = Button(frame.Panel, "AppendButton", {});
    // The labels sit on the buttons, so a long label wraps instead of widening the window.
    auto labelOn = [](QPushButton* button, const char* name) {
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(8, 4, 8, 4);
        QLabel* label = PlainLabel(button, name);
        label->setAlignment(Qt::AlignCenter);
        // Without this the label would take the clicks meant for the button beneath it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
        button->setMinimumHeight(36);
        return label;
    };
    ReplaceButtonLabel = labelOn(ReplaceButton, "ReplaceButtonLabel");
    AppendButtonLabel = labelOn(AppendButton, "AppendButtonLabel");
    QObject::connect(ReplaceButton, &QPushButton::clicked, ReplaceButton, [this] { OnReplaceClick(); });
    QObject::connect(AppendButton, &QPushButton::clicked, AppendButton, [this] { OnAppendClick(); });
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(ReplaceButton);
    buttons->addWidget(AppendButton);
    frame.Layout->addWidget(Caption);
    frame.Layout->addLayout(buttons);
    SetWidget(Background, true);
}

void AppendOrReplaceOptionUIHandler::Show(CloseAction closeAction, bool) {
    _closeAction = std::move(closeAction);
}

void AppendOrReplaceOptionUIHandler::SetLabels(const std::string& caption,
                                               const std::string& replaceButtonLabel,
                                               const std::string& appendButtonLabel) {
    Caption->setText(Q(caption));
    ReplaceButtonLabel->setText(Q(replaceButtonLabel));
    AppendButtonLabel->setText(Q(appendButtonLabel));
}

// Works like the input box's Report: the first answer wins, the action runs while the window still
// exists, and the window is destroyed last.
void AppendOrReplaceOptionUIHandler::Report(AppendOrReplaceOption option) {
    if (_answered) {
        return;
    }
    _answered = true;
    if (_closeAction) {
        _closeAction(option);
    }
    DestroyWindow();
}

void AppendOrReplaceOptionUIHandler::Close() {
    // Marked as answered first, so a click still on its way cannot call the action after the
    // window was closed.
    _answered = true;
    DestroyWindow();
}

AppendOrReplaceOptionUIHandler* AppendOrReplaceOptionMessageManager::Show(
    AppendOrReplaceLabeling labeling, AppendOrReplaceOptionUIHandler::CloseAction closeAction) {
    RegisterDialogTemplates();
    if (!closeAction) {
        closeAction = [](AppendOrReplaceOption) {};
    }
    auto* window =
        engine::Templates::Instantiate<AppendOrReplaceOptionUIHandler>(TemplatePath, ScreenCanvasObject());
    // at() checks the index, so a value outside the enum throws std::out_of_range instead of
    // reading past the table.
    const Labels& labels = kLabelingMap.at(static_cast<std::size_t>(labeling));
    window->SetLabels(labels.caption, labels.replace, labels.append);
    window->Show(std::move(closeAction));
    // Just the window shown last is remembered; it is the one Close acts on.
    _current = window;
    return window;
}

void AppendOrReplaceOptionMessageManager::Close() {
    // The reference may still name a window that has already been answered, so both null and a
    // destroyed scene object are ruled out before the call.
    if (AppendOrReplaceOptionUIHandler* window = _current.Get();
        window != nullptr && !window->sceneObject().isDestroyed()) {
        window->Close();
    }
    // Reset in either case, so a second Close does nothing.
    _current.Reset();
}

}  // namespace qzr::shell
