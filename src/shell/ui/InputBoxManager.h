/*
 * Each question is split in two: a window component that holds the widgets and the answer logic,
 * and a small manager that creates it from its template path. Callers use the manager's Show and
 * get the answer through a callback, since the call returns while the window is still open. A
 * window answers at most once and then destroys itself.
 */
#pragma once

// Small question windows made under the screen canvas: one line of text with OK and Cancel, and whether
// data loaded from a file replaces the current data of its kind or is appended to it.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Ref.h"
#include "shell/ui/WidgetComponent.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qzr::shell {

class DialogBackground;

// The constructor creates the widgets and Show fills them, so a window is ready for use only after
// both. The widgets are public and can be reached directly; OnClick and OnCancel act like the
// matching buttons.
class InputBoxUIHandler : public WidgetComponent {
public:
    // Tells the action which answer was given; Enter in the text field counts as OK.
    enum class ButtonType : std::int32_t { OK = 1, Cancel = 2 };
    using CloseAction = std::function<void(const std::string& text, ButtonType clickedButton)>;

    InputBoxUIHandler();

    QLineEdit* InputField = nullptr;
    QLabel* Title = nullptr;
    QLabel* Message = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancleButton = nullptr;
    DialogBackground* Background = nullptr;

    void Show(const std::string& message, const std::string& title, const std::string& inputText,
              CloseAction closeAction, bool allowCancel);
    void OnClick();
    void OnCancel();

private:
    void Report(ButtonType button);

    CloseAction _closeAction;
    // Becomes true at the first answer and is never set back, so one window serves one question.
    bool _answered = false;
};

class InputBoxManager {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/InputBox";
    using ButtonType = InputBoxUIHandler::ButtonType;
    using CloseAction = InputBoxUIHandler::CloseAction;

    // With allowCancel false, the Cancel button is hidden and a click on the background does
    // nothing, which leaves OK or Enter as the user's answers. An empty action is allowed: the
    // window then just closes.
    InputBoxUIHandler* Show(const std::string& message, const std::string& title = "Message",
                            const std::string& inputText = "", CloseAction closeAction = {},
                            bool allowCancel = true);
};

// None is the answer when the user dismisses the question, so an action must treat it as neither
// replacing nor appending.
enum class AppendOrReplaceOption : std::int32_t { None = 0, Replace = 1, Append = 2 };
// The values index the table of texts in the source file; a new one needs a row at the same
// position there.
enum class AppendOrReplaceLabeling : std::int32_t { LoadLinks, LoadPackages, LoadMarkups, LoadSpraying };

// SetLabels gives the texts and Show the action; the manager calls both right after creating the
// window.
class AppendOrReplaceOptionUIHandler : public WidgetComponent {
public:
    using CloseAction = std::function<void(AppendOrReplaceOption option)>;

    AppendOrReplaceOptionUIHandler();

    QPushButton* ReplaceButton = nullptr;
    QPushButton* AppendButton = nullptr;
    QLabel* Caption = nullptr;
    QLabel* ReplaceButtonLabel = nullptr;
    QLabel* AppendButtonLabel = nullptr;
    DialogBackground* Background = nullptr;

    void Show(CloseAction closeAction = {}, bool allowCancel = true);
    void SetLabels(const std::string& caption, const std::string& replaceButtonLabel,
                   const std::string& appendButtonLabel);
    void OnReplaceClick() { Report(AppendOrReplaceOption::Replace); }
    void OnAppendClick() { Report(AppendOrReplaceOption::Append); }
    void OnCancel() { Report(AppendOrReplaceOption::None); }
    // Hides and destroys the window without calling its action.
    void Close();

private:
    void Report(AppendOrReplaceOption option);

    CloseAction _closeAction;
    // Set by an answer and also by Close, so after either of them the action can no longer run.
    bool _answered = false;
};

class AppendOrReplaceOptionMessageManager {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/AppendOrReplaceOptionMessage";

    AppendOrReplaceOptionUIHandler* Show(AppendOrReplaceLabeling labeling,
                                         AppendOrReplaceOptionUIHandler::CloseAction closeAction);
    // Closes the open window without an answer; nothing when it is gone already.
    void Close();

private:
    // The window shown last. It may have been destroyed since, so Close checks it before use.
    engine::Ref<AppendOrReplaceOptionUIHandler> _current;
};

}  // namespace qzr::shell
