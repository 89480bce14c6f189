/*
 * Builds modal-style question boxes out of Qt widgets and carries the answer back through a
 * callback, never as a return value. A request creates a fresh window, writes a log line, fills in
 * texts, visible buttons and focus, and returns the window while it is still open. Clicks on a
 * button or on the background meet in Report, which answers once and then destroys the window.
 * Texts chosen by term are also bound to the window's background widget so that they are read
 * again when the language changes. The platform service at the end translates between the
 * platform's result type and the box's ButtonType, in both directions.
 */
#include "shell/ui/MessageBoxManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "math/text/NumberText.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

using Boxes = ScriptLocalization::UIScripts_MessageBox_MessageBoxManager;
using Popup = ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup;
// These constants hold accessor functions, not texts. Calling one, as in kErrorTitle(), reads the
// term at that moment, while passing it uncalled lets a binding read it again later. Storing the
// returned string here would freeze the language.
constexpr TermAccessor kErrorTitle = &Boxes::TXT_Error;
constexpr TermAccessor kWarningTitle = &Boxes::TXT_Warning;
constexpr TermAccessor kInfoTitle = &Boxes::TXT_Info;
constexpr TermAccessor kConfirm = &Boxes::TXT_Confirm;
constexpr TermAccessor kOk = &Popup::TXT_OK;
constexpr TermAccessor kCancel = &Popup::TXT_Cancel;
constexpr TermAccessor kYes = &ScriptLocalization::ModelSelection_LoadModel::TXT_Yes;
constexpr TermAccessor kNo = &ScriptLocalization::ModelSelection_LoadModel::TXT_No;

// fromStdString reads the bytes as UTF-8, so texts handed to the box must be UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Adapts an action that takes just the button to the form the window stores, dropping the input
// text. An empty action becomes one that does nothing, so the result can be called in either case.
CloseInputAction Wrap(CloseAction action) {
    if (!action) {
        return [](ButtonType, const std::string&) {};
    }
    return [action = std::move(action)](ButtonType button, const std::string&) { action(button); };
}

// The texts the manager chose by term follow a change of language while the box is open.
void BindButtons(MessageBoxUIHandler* window, TermAccessor ok, TermAccessor yes, TermAccessor no) {
    // The button pointers are taken out first so that the closure holds these and the accessors,
    // not the window component. The binding hangs on the background widget.
    QPushButton* okButton = window->OkButton.button();
    QPushButton* yesButton = window->YesButton.button();
    QPushButton* noButton = window->NoButton.button();
    BindTerms(window->Background, [=] {
        okButton->setText(QString::fromStdString(ok()));
        yesButton->setText(QString::fromStdString(yes()));
        noButton->setText(QString::fromStdString(no()));
    });
}

// Binds the title alone: the null message leaves the message as Show set it. Returns the same
// window so that callers can wrap it around ShowTitled in one expression.
MessageBoxUIHandler* BindTitle(MessageBoxUIHandler* window, TermAccessor title) {
    window->BindTexts(nullptr, title);
    return window;
}

MessageBoxUIHandler* NewWindow() {
    // The dialog templates are registered before the path is instantiated, and this is repeated
    // for each window, so no caller has to prepare anything first.
    RegisterDialogTemplates();
    return engine::Templates::Instantiate<MessageBoxUIHandler>(MessageBoxManager::TemplatePath,
                                                               ScreenCanvasObject());
}

}  // namespace

// Preselecting a hidden button has no effect. Focus is taken, never given back, so when several
// widgets ask for it during one Show the last one keeps it.
void MessageBoxButton::SetActive(bool active, bool preselected) {
    _button->setVisible(active);
    if (active && preselected) {
        _button->setFocus(Qt::OtherFocusReason);
    }
}

void MessageBoxButton::SetLabel(const std::string& label) {
    _button->setText(Q(label));
}

// Creates the widgets for all kinds of box at once: input field, progress row and three buttons.
// Nothing is hidden here; Show or ShowCustomThreeButtons must run afterwards to choose what is
// visible and to set the close action.
MessageBoxUIHandler::MessageBoxUIHandler() {
    const DialogFrame frame = MakeDialogFrame("MessageBox");
    Background = frame.Background;
    frame.Background->Clicked = [this] { OnBackgroundClick(); };
    Title = new QLabel(frame.Panel);
    Title->setObjectName("Title");
    // Plain text keeps characters such as < and & literal. With the label's automatic detection, a
    // message that looks like HTML would be rendered as rich text. The message label gets the same
    // setting.
    Title->setTextFormat(Qt::PlainText);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Message = new QLabel(frame.Panel);
    Message->setObjectName("Message");
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    InputText = new QLineEdit(frame.Panel);
    InputText->setObjectName("InputText");
    ProgressContainer = new QWidget(frame.Panel);
    ProgressContainer->setObjectName("ProgressContainer");
    auto* progressLayout = new QHBoxLayout(ProgressContainer);
    Progressbar = new QProgressBar(ProgressContainer);
    Progressbar->setObjectName("Progressbar");
    // A thousand steps let the bar move in tenths of a percent. SetProgress multiplies by the same
    // 1000, so the two numbers must change together.
    Progressbar->setRange(0, 1000);
    Progressbar->setTextVisible(false);
    ProgressText = new QLabel(ProgressContainer);
    ProgressText->setObjectName("ProgressText");
    progressLayout->addWidget(Progressbar, 1);
    progressLayout->addWidget(ProgressText);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // Creates a button, adds it to the row and routes its click to the given member function. The
    // button is also the context object of the connection, so the connection ends when the button
    // is destroyed.
    auto makeButton = [&](const char* name, void (MessageBoxUIHandler::*handler)()) {
        auto* button = new QPushButton(frame.Panel);
        button->setObjectName(name);
        button->setAutoDefault(true);
        QObject::connect(button, &QPushButton::clicked, button, [this, handler] { (this->*handler)(); });
        buttons->addWidget(button);
        return MessageBoxButton(button);
    };
    // The order of these calls is the order in the row: OK, Yes, No. ShowCustomThreeButtons relies
    // on it to place its first, second and third label.
    OkButton = makeButton("OkButton", &MessageBoxUIHandler::OnClick);
    YesButton = makeButton("YesButton", &MessageBoxUIHandler::OnYesClick);
    NoButton = makeButton("NoButton", &MessageBoxUIHandler::OnNoClick);
    frame.Layout->addWidget(Title);
    frame.Layout->addWidget(Message);
    frame.Layout->addWidget(InputText);
    frame.Layout->addWidget(ProgressContainer);
    frame.Layout->addLayout(buttons);
    SetWidget(Background, true);
}

// Fills the window for the standard layouts. The three labels are written whatever the layout, and
// visibility then decides which of them the user sees.
void MessageBoxUIHandler::Show(const std::string& message, const std::string& title, bool showInputField,
                               const std::string& inputDefaultValue, MessageBoxButtonLayout layout,
                               CloseInputAction closeAction, ButtonType preselectedButton,
                               ButtonType cancelButton, const std::string& okButtonText,
                               const std::string& yesButtonText, const std::string& noButtonText) {
    Message->setText(Q(message));
    Title->setText(Q(title));
    _closeAction = std::move(closeAction);
    // Kept for a click on the background, which is reported as this button.
    _cancelButton = cancelButton;
    const bool yesNo = layout == MessageBoxButtonLayout::YesNo;
    YesButton.SetLabel(yesButtonText);
    NoButton.SetLabel(noButtonText);
    OkButton.SetLabel(okButtonText);
    YesButton.SetActive(yesNo, preselectedButton == ButtonType::Yes);
    NoButton.SetActive(yesNo, preselectedButton == ButtonType::No);
    // OK appears for a layout that is neither YesNo nor Progress. A progress box therefore shows
    // no button at all and ends through a background click or a call to Close.
    OkButton.SetActive(!yesNo && layout != MessageBoxButtonLayout::Progress,
                       preselectedButton == ButtonType::OK);
    // Set even when the field is hidden, because Report passes the field's content to the close
    // action in both cases.
    InputText->setText(Q(inputDefaultValue));
    InputText->setVisible(showInputField);
    if (showInputField) {
        // Comes after the buttons' SetActive calls so that the field wins the focus. ShowTextInput
        // preselects Yes, for example, yet typing goes straight into the field and replaces the
        // selected default text.
        InputText->setFocus(Qt::OtherFocusReason);
        InputText->selectAll();
    }
    ProgressContainer->setVisible(layout == MessageBoxButtonLayout::Progress);
    if (layout == MessageBoxButtonLayout::Progress) {
        SetProgress(0.0F);
    }
}

// Reuses the OK, Yes and No buttons as first, second and third button. Their clicks still report
// OK, Yes and No, which have the same values 1, 2 and 3 as Button1, Button2 and Button3, so the
// caller can compare with either set of names.
void MessageBoxUIHandler::ShowCustomThreeButtons(const std::string& message, const std::string& title,
                                                 bool showInputField, const std::string& button1,
                                                 const std::string& button2, const std::string& button3,
                                                 CloseInputAction closeAction, ButtonType preselectedButton,
                                                 ButtonType cancelButton) {
    Message->setText(Q(message));
    Title->setText(Q(title));
    _closeAction = std::move(closeAction);
    _cancelButton = cancelButton;
    InputText->setVisible(showInputField);
    // Compared as a number because the names overlap: Yes and Button2 are both 2 and preselect the
    // second button. None (-1) and Cancel (4) match no button, so the focus is left alone.
    const auto preselected = static_cast<std::int32_t>(preselectedButton);
    OkButton.SetLabel(button1);
    YesButton.SetLabel(button2);
    NoButton.SetLabel(button3);
    // An empty label hides its button. Labels "Yes", "No" and "" give a box with two buttons.
    OkButton.SetActive(!button1.empty(), preselected == 1);
    YesButton.SetActive(!button2.empty(), preselected == 2);
    NoButton.SetActive(!button3.empty(), preselected == 3);
    ProgressContainer->setVisible(false);
}

void MessageBoxUIHandler::BindTexts(std::function<std::string()> message,
                                    std::function<std::string()> title) {
    // Local copies of the label pointers keep the closure from capturing this, which [=] would do
    // if the members were named inside it.
    QLabel* messageLabel = Message;
    QLabel* titleLabel = Title;
    BindTerms(Background, [=] {
        // An empty function means that this text is not bound, and the label keeps what it shows.
        // BindTitle uses this for the message.
        if (message != nullptr) {
            messageLabel->setText(Q(message()));
        }
        if (title != nullptr) {
            titleLabel->setText(Q(title()));
        }
    });
}

void MessageBoxUIHandler::SetProgress(float progress) {
    // Everything below works with the clamped value, so 1.7 is stored and shown as 1, a full bar
    // with "100%".
    const float value = std::clamp(progress, 0.0F, 1.0F);
    _progressScale = value;
    Progressbar->setValue(static_cast<int>(std::lround(value * 1000.0F)));
    // The text is rounded separately from the bar. A progress of 0.125 sets the bar to 125 of
    // 1000, while 12.5 percent is a tie that goes to the even number and reads "12%"; 0.375 gives
    // 37.5 and reads "38%".
    const auto percent = static_cast<long long>(math::RoundHalfEven(static_cast<double>(value) * 100.0));
    ProgressText->setText(QString::number(percent) + "%");
}

// Also serves the first button of a three-button box, where OK stands for Button1.
void MessageBoxUIHandler::OnClick() {
    Report(ButtonType::OK);
}

void MessageBoxUIHandler::OnYesClick() {
    Report(ButtonType::Yes);
}

void MessageBoxUIHandler::OnNoClick() {
    Report(ButtonType::No);
}

// Answers with the cancel button chosen when the box was shown, even if that button is not
// visible.
void MessageBoxUIHandler::OnBackgroundClick() {
    Report(_cancelButton);
}

void MessageBoxUIHandler::Close() {
    // Set here too, so that a click arriving before the window is destroyed cannot call the close
    // action after all.
    _answered = true;
    DestroyWindow();
}

void MessageBoxUIHandler::Report(ButtonType button) {
    // A second click before the window is gone at the end of the frame must not answer twice.
    if (_answered) {
        return;
    }
    // Set before the action runs, so that a further click or Close reached from inside the action
    // finds the box already answered.
    _answered = true;
    if (_closeAction) {
        // The copy keeps the function alive while it runs, even if the action calls Show on this
        // window and so replaces the member.
        const auto action = _closeAction;
        action(button, InputText->text().toStdString());
    }
    // Comes after the action because the input text is read from the window's field, and a box
    // opened by the action is created while this one still exists.
    DestroyWindow();
}

// The common path of the titled boxes. The title is written as a fixed text here; callers whose
// title is a term add BindTitle to the returned window.
MessageBoxUIHandler* MessageBoxManager::ShowTitled(const std::string& message, const std::string& title,
                                                   MessageBoxButtonLayout layout, CloseAction closeAction,
                                                   ButtonType preselectedButton, ButtonType cancelButton) {
    CloseInputAction action = Wrap(std::move(closeAction));
    MessageBoxUIHandler* window = NewWindow();
    core::Logger().Log("MessageBox (" + title + "): " + message);
    window->Show(message, title, false, "", layout, std::move(action), preselectedButton, cancelButton, kOk(),
                 kYes(), kNo());
    // Show has already written the same three texts; the binding is what keeps them in the current
    // language afterwards.
    BindButtons(window, kOk, kYes, kNo);
    return window;
}

MessageBoxUIHandler* MessageBoxManager::Show(const std::string& message, const std::string& title,
                                             MessageBoxButtonLayout layout, CloseAction closeAction,
                                             ButtonType preselectedButton, ButtonType cancelButton) {
    // The default title is the error title in the current language.
    if (title == Error) {
        return BindTitle(ShowTitled(message, kErrorTitle(), layout, std::move(closeAction), preselectedButton,
                                    cancelButton),
                         kErrorTitle);
    }
    return ShowTitled(message, title, layout, std::move(closeAction), preselectedButton, cancelButton);
}

MessageBoxUIHandler* MessageBoxManager::ShowError(const std::string& message, MessageBoxButtonLayout layout,
                                                  CloseAction closeAction, ButtonType preselectedButton,
                                                  ButtonType cancelButton) {
    // The title accessor is used twice: called once for the log line and the first display, then
    // passed uncalled so that it can be read again. ShowWarning and ShowInfo follow the same
    // pattern.
    return BindTitle(
        ShowTitled(message, kErrorTitle(), layout, std::move(closeAction), preselectedButton, cancelButton),
        kErrorTitle);
}

MessageBoxUIHandler* MessageBoxManager::ShowWarning(const std::string& message, MessageBoxButtonLayout layout,
                                                    CloseAction closeAction, ButtonType preselectedButton,
                                                    ButtonType cancelButton) {
    return BindTitle(
        ShowTitled(message, kWarningTitle(), layout, std::move(closeAction), preselectedButton, cancelButton),
        kWarningTitle);
}

MessageBoxUIHandler* MessageBoxManager::ShowInfo(const std::string& message, MessageBoxButtonLayout layout,
                                                 CloseAction closeAction, ButtonType preselectedButton,
                                                 ButtonType cancelButton) {
    return BindTitle(
        ShowTitled(message, kInfoTitle(), layout, std::move(closeAction), preselectedButton, cancelButton),
        kInfoTitle);
}

// The labels are the caller's finished texts, so no binding is made and they stay as they are when
// the language changes.
MessageBoxUIHandler* MessageBoxManager::ShowCustomThreeButtons(
    const std::string& message, const std::string& title, const std::string& button1,
    const std::string& button2, const std::string& button3, CloseAction closeAction,
    ButtonType preselectedButton, ButtonType cancelButton) {
    CloseInputAction action = Wrap(std::move(closeAction));
    MessageBoxUIHandler* window = NewWindow();
    core::Logger().Log("Custom MessageBox, 3 buttons (" + title + "):[" + button1 + "/" + button2 + "/" +
                       button3 + "] " + message);
    window->ShowCustomThreeButtons(message, title, false, button1, button2, button3, std::move(action),
                                   preselectedButton, cancelButton);
    return window;
}

// A yes/no box with an input field, its buttons labelled with the confirm and cancel terms.
// Cancelling, or clicking the background, therefore reports No rather than Cancel, and the typed
// text is passed along with either answer, so the close action must look at the button before
// using it.
MessageBoxUIHandler* MessageBoxManager::ShowTextInput(const std::string& message, const std::string& title,
                                                      const std::string& inputText,
                                                      CloseInputAction closeAction) {
    // Gives a missing action the same do-nothing replacement that Wrap provides for the other
    // boxes.
    if (!closeAction) {
        closeAction = [](ButtonType, const std::string&) {};
    }
    MessageBoxUIHandler* window = NewWindow();
    core::Logger().Log("Input MessageBox, 1 button (" + title + "):[" + inputText + "] " + message);
    window->Show(message, title, true, inputText, MessageBoxButtonLayout::YesNo, std::move(closeAction),
                 ButtonType::Yes, ButtonType::No, kOk(), kConfirm(), kCancel());
    BindButtons(window, kOk, kConfirm, kCancel);
    return window;
}

MessageBoxUIHandler* MessageBoxManager::Show(shared::ApiModel::GetMessageCallback& parameter,
                                             CloseAction closeAction) {
    using Title = shared::ApiModel::TitleType;
    using Buttons = shared::ApiModel::ButtonType;
    // A custom title is left as the request carries it; the other types overwrite it. Both
    // switches finish before the window is created, which is why an unknown type can throw without
    // leaving a box open.
    switch (parameter.TitleType) {
        case Title::Custom:
            break;
        case Title::Info:
            parameter.CustomTitle = kInfoTitle();
            break;
        case Title::Warning:
            parameter.CustomTitle = kWarningTitle();
            break;
        case Title::Error:
            parameter.CustomTitle = kErrorTitle();
            break;
        default:
            throw base::ArgumentOutOfRangeError("TitleType");
    }
    // Answers go by position here, not by label. For YesNo, "Yes" is the first button and reports
    // Button1, while "No" is the second and reports Button2, whose value is also that of
    // ButtonType::Yes. The close action should compare with Button1 to Button3.
    switch (parameter.ButtonType) {
        case Buttons::Custom:
            break;
        case Buttons::Ok:
            parameter.CustomTextButton1 = kOk();
            // Unused labels are emptied because an empty label is what hides a button; a text left
            // in the request would otherwise show an extra one.
            parameter.CustomTextButton2.clear();
            parameter.CustomTextButton3.clear();
            break;
        case Buttons::YesNo:
            parameter.CustomTextButton1 = kYes();
            parameter.CustomTextButton2 = kNo();
            parameter.CustomTextButton3.clear();
            break;
        case Buttons::YesNoCancel:
            parameter.CustomTextButton1 = kYes();
            parameter.CustomTextButton2 = kNo();
            parameter.CustomTextButton3 = kCancel();
            break;
        default:
            throw base::ArgumentOutOfRangeError("ButtonType");
    }
    return ShowCustomThreeButtons(parameter.Message, parameter.CustomTitle, parameter.CustomTextButton1,
                                  parameter.CustomTextButton2, parameter.CustomTextButton3,
                                  std::move(closeAction));
}

namespace {

// Has no default case, so compilers that check enum switches can point out a result added later.
// None and unlisted values end in ButtonType::None, which preselects nothing.
ButtonType ToButton(platform::MessageBoxResult result) {
    switch (result) {
        case platform::MessageBoxResult::Ok:
            return ButtonType::OK;
        case platform::MessageBoxResult::Yes:
            return ButtonType::Yes;
        case platform::MessageBoxResult::No:
            return ButtonType::No;
        case platform::MessageBoxResult::Cancel:
            return ButtonType::Cancel;
        case platform::MessageBoxResult::None:
            break;
    }
    return ButtonType::None;
}

// Works on the shared values, so Button1, Button2 and Button3 would come out as Ok, Yes and No.
// ShowChoice needs positions instead and does its own conversion.
platform::MessageBoxResult ToResult(ButtonType button) {
    switch (button) {
        case ButtonType::OK:
            return platform::MessageBoxResult::Ok;
        case ButtonType::Yes:
            return platform::MessageBoxResult::Yes;
        case ButtonType::No:
            return platform::MessageBoxResult::No;
        case ButtonType::Cancel:
            return platform::MessageBoxResult::Cancel;
        case ButtonType::None:
            break;
    }
    return platform::MessageBoxResult::None;
}

}  // namespace

void PlatformMessageBoxService::ShowYesNo(const std::string& text, const std::string& title,
                                          platform::MessageBoxResult preselected,
                                          platform::MessageBoxResult cancelButton,
                                          std::function<void(platform::MessageBoxResult)> onClosed) {
    _boxes.Show(
        text, title, MessageBoxButtonLayout::YesNo,
        [onClosed = std::move(onClosed)](ButtonType clicked) {
            // The callback may be empty, and this is tested when the answer arrives, since the
            // wrapper passed to the box is itself never empty.
            if (onClosed) {
                onClosed(ToResult(clicked));
            }
        },
        ToButton(preselected), ToButton(cancelButton));
}

void PlatformMessageBoxService::ShowError(const std::string& text) {
    _boxes.ShowError(text);
}

void PlatformMessageBoxService::Show(platform::MessageBoxRequest request) {
    // Any button set other than YesNo is shown as a single OK button.
    const bool yesNo = request.buttons == platform::MessageBoxRequest::Buttons::YesNo;
    MessageBoxUIHandler* window = _boxes.Show(
        request.Text(), request.Title(), yesNo ? MessageBoxButtonLayout::YesNo : MessageBoxButtonLayout::OK,
        [onClosed = std::move(request.onClosed)](ButtonType clicked) {
            if (onClosed) {
                onClosed(ToResult(clicked));
            }
        },
        ToButton(request.preselected), ToButton(request.cancelButton));
    // Runs after the box is shown with the request's current texts. Either function may be
    // missing, and BindTexts then leaves that label alone.
    if (request.localizedText || request.localizedTitle) {
        window->BindTexts(std::move(request.localizedText), std::move(request.localizedTitle));
    }
}

void PlatformMessageBoxService::ShowMessage(const std::string& text, const std::string& title,
                                            std::function<void()> onClosed) {
    // The clicked button is dropped: OK and a click on the background both simply run the
    // callback.
    _boxes.Show(text, title, MessageBoxButtonLayout::OK, [onClosed = std::move(onClosed)](ButtonType) {
        if (onClosed) {
            onClosed();
        }
    });
}

void PlatformMessageBoxService::ShowChoice(const std::string& text, const std::string& title,
                                           const std::array<std::string, 3>& labels, int preselected,
                                           int cancelButton, std::function<void(int)> onClosed) {
    // The three buttons are Button1 to Button3.
    const auto button = [](int index) {
        // Turns a position from 0 to 2 into a button: 0 becomes Button1 (1) and 2 becomes Button3
        // (3). Other positions, such as -1 for no choice, become None.
        return index >= 0 && index < 3
                   ? static_cast<ButtonType>(index + static_cast<int>(ButtonType::Button1))
                   : ButtonType::None;
    };
    _boxes.ShowCustomThreeButtons(
        text, title, labels[0], labels[1], labels[2],
        [onClosed = std::move(onClosed), cancelButton](ButtonType clicked) {
            if (!onClosed) {
                return;
            }
            // The reverse step: Button2 gives 2 - 1 = 1. If cancelButton was outside 0 to 2, a
            // background click reports None, giving -1 - 1 = -2, and the caller gets its own
            // cancelButton value back unchanged.
            const int index = static_cast<int>(clicked) - static_cast<int>(ButtonType::Button1);
            onClosed(index >= 0 && index < 3 ? index : cancelButton);
        },
        button(preselected), button(cancelButton));
}

void PlatformMessageBoxService::ShowTextInput(
    const std::string& text, const std::string& title, const std::string& initial,
    std::function<void(platform::MessageBoxResult, const std::string&)> onClosed) {
    _boxes.ShowTextInput(text, title, initial,
                         [onClosed = std::move(onClosed)](ButtonType clicked, const std::string& input) {
                             if (onClosed) {
                                 // The cancel button of the input box reaches the caller as
                                 // MessageBoxResult::No, and the text is handed over in that case
                                 // as well.
                                 onClosed(ToResult(clicked), input);
                             }
                         });
}

}  // namespace qzr::shell
