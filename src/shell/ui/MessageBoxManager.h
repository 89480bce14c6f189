#pragma once

// The message box: a window with a title, a message, up to three buttons, an optional text input and an
// optional progress bar, made from the template "Prefabs/UI/MessageBox" under the screen canvas. Each
// request opens its own window at once; the answer reaches the caller only through its close action.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/access/IMessageBoxService.h"
#include "shared/api/ParameterBase.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/WidgetComponent.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qzr::shell {

// The button a close action receives. Several names share a value.
enum class ButtonType : std::int32_t {
    None = -1,
    OK = 1,
    Button1 = 1,
    Yes = 2,
    Button2 = 2,
    No = 3,
    Button3 = 3,
    Cancel = 4,
};

enum class MessageBoxButtonLayout : std::int32_t { OK = 1, YesNo = 2, Progress = 3, CustomThreeButtons = 4 };

using CloseAction = std::function<void(ButtonType clickedButton)>;
using CloseInputAction = std::function<void(ButtonType clickedButton, const std::string& inputText)>;

// One button of the message box; Label is its text.
class MessageBoxButton {
public:
    explicit MessageBoxButton(QPushButton* button) : _button(button) {}

    // Shows or hides it; shown and preselected, it takes the keyboard focus.
    void SetActive(bool active, bool preselected);
    void SetLabel(const std::string& label);
    QPushButton* button() const { return _button; }

private:
    QPushButton* _button;
};

class MessageBoxUIHandler : public WidgetComponent {
public:
    MessageBoxUIHandler();

    void Show(const std::string& message, const std::string& title, bool showInputField,
              const std::string& inputDefaultValue, MessageBoxButtonLayout layout,
              CloseInputAction closeAction = {}, ButtonType preselectedButton = ButtonType::None,
              ButtonType cancelButton = ButtonType::OK, const std::string& okButtonText = "Ok",
              const std::string& yesButtonText = "Yes", const std::string& noButtonText = "No");
    void ShowCustomThreeButtons(const std::string& message, const std::string& title, bool showInputField,
                                const std::string& button1, const std::string& button2,
                                const std::string& button3, CloseInputAction closeAction,
                                ButtonType preselectedButton = ButtonType::None,
                                ButtonType cancelButton = ButtonType::OK);
    // Shows the texts these read (a term's text: a null message keeps the message), now and again after
    // every change of language while the box is open.
    void BindTexts(std::function<std::string()> message, std::function<std::string()> title);
    // Clamped to 0..1: the bar's width share and the text in whole percent ("12%").
    void SetProgress(float progress);

    void OnClick();
    void OnYesClick();
    void OnNoClick();
    void OnBackgroundClick();
    // Hides and destroys the window without calling the close action.
    void Close();

    QLabel* Title = nullptr;
    QLabel* Message = nullptr;
    QWidget* Background = nullptr;
    QLineEdit* InputText = nullptr;
    MessageBoxButton OkButton{nullptr};
    MessageBoxButton YesButton{nullptr};
    MessageBoxButton NoButton{nullptr};
    QWidget* ProgressContainer = nullptr;
    QLabel* ProgressText = nullptr;
    QProgressBar* Progressbar = nullptr;

    // The progress bar's horizontal scale, 0 to 1.
    float progressScale() const { return _progressScale; }

private:
    void Report(ButtonType button);

    CloseInputAction _closeAction;
    ButtonType _cancelButton = ButtonType::OK;
    float _progressScale = 0.0F;
    bool _answered = false;
};

class MessageBoxManager {
public:
    static constexpr const char* Error = "Error";
    static constexpr const char* TemplatePath = "Prefabs/UI/MessageBox";

    MessageBoxUIHandler* Show(const std::string& message, const std::string& title = Error,
                              MessageBoxButtonLayout layout = MessageBoxButtonLayout::OK,
                              CloseAction closeAction = {}, ButtonType preselectedButton = ButtonType::Yes,
                              ButtonType cancelButton = ButtonType::OK);
    MessageBoxUIHandler* ShowError(const std::string& message,
                                   MessageBoxButtonLayout layout = MessageBoxButtonLayout::OK,
                                   CloseAction closeAction = {},
                                   ButtonType preselectedButton = ButtonType::None,
                                   ButtonType cancelButton = ButtonType::OK);
    MessageBoxUIHandler* ShowWarning(const std::string& message,
                                     MessageBoxButtonLayout layout = MessageBoxButtonLayout::OK,
                                     CloseAction closeAction = {},
                                     ButtonType preselectedButton = ButtonType::None,
                                     ButtonType cancelButton = ButtonType::OK);
    MessageBoxUIHandler* ShowInfo(const std::string& message,
                                  MessageBoxButtonLayout layout = MessageBoxButtonLayout::OK,
                                  CloseAction closeAction = {},
                                  ButtonType preselectedButton = ButtonType::None,
                                  ButtonType cancelButton = ButtonType::OK);
    MessageBoxUIHandler* ShowCustomThreeButtons(const std::string& message, const std::string& title,
                                                const std::string& button1, const std::string& button2,
                                                const std::string& button3, CloseAction closeAction,
                                                ButtonType preselectedButton = ButtonType::None,
                                                ButtonType cancelButton = ButtonType::OK);
    MessageBoxUIHandler* ShowTextInput(const std::string& message, const std::string& title,
                                       const std::string& inputText, CloseInputAction closeAction);
    // A request of the external command API: its title and button types are resolved into texts (written
    // back into the request); an unknown type is an out-of-range error and opens nothing.
    MessageBoxUIHandler* Show(shared::ApiModel::GetMessageCallback& parameter, CloseAction closeAction);

private:
    MessageBoxUIHandler* ShowTitled(const std::string& message, const std::string& title,
                                    MessageBoxButtonLayout layout, CloseAction closeAction,
                                    ButtonType preselectedButton, ButtonType cancelButton);
};

// The questions and errors of code below the user interface (data access, searches) as boxes of this
// manager.
class PlatformMessageBoxService final : public platform::IMessageBoxService {
public:
    explicit PlatformMessageBoxService(MessageBoxManager& boxes) : _boxes(boxes) {}

    void ShowYesNo(const std::string& text, const std::string& title, platform::MessageBoxResult preselected,
                   platform::MessageBoxResult cancelButton,
                   std::function<void(platform::MessageBoxResult)> onClosed) override;
    void ShowError(const std::string& text) override;
    void Show(platform::MessageBoxRequest request) override;
    void ShowMessage(const std::string& text, const std::string& title,
                     std::function<void()> onClosed) override;
    void ShowChoice(const std::string& text, const std::string& title,
                    const std::array<std::string, 3>& labels, int preselected, int cancelButton,
                    std::function<void(int)> onClosed) override;
    void ShowTextInput(const std::string& text, const std::string& title, const std::string& initial,
                       std::function<void(platform::MessageBoxResult, const std::string&)> onClosed) override;

private:
    MessageBoxManager& _boxes;
};

}  // namespace qzr::shell
