#pragma once

#include <array>
#include <functional>
#include <string>

namespace qzr::platform {

enum class MessageBoxResult { None, Ok, Cancel, Yes, No };

// The message boxes of the program: every library asks the user through this one service, which the user
// interface registers (its message box manager behind it).
class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    // Shows a Yes/No box; `onClosed` receives the answer once the box closes (on the main thread).
    virtual void ShowYesNo(const std::string& text, const std::string& title, MessageBoxResult preselected,
                           MessageBoxResult cancelButton, std::function<void(MessageBoxResult)> onClosed) = 0;
    // Shows an error with one OK button and no action when it closes.
    virtual void ShowError(const std::string& text) = 0;
    // Shows a message with a title and one OK button; `onClosed` runs once the box closes. A service
    // without titled boxes shows it as an error and calls back at once.
    virtual void ShowMessage(const std::string& text, const std::string& title,
                             std::function<void()> onClosed) {
        (void)title;
        ShowError(text);
        if (onClosed) {
            onClosed();
        }
    }
    // Shows a box with three buttons of these labels; `onClosed` receives the index of the button clicked
    // (0, 1 or 2), or `cancelButton` when the box is dismissed. A service without such boxes shows the text
    // as an error and answers `cancelButton` at once.
    virtual void ShowChoice(const std::string& text, const std::string& title,
                            const std::array<std::string, 3>& labels, int preselected, int cancelButton,
                            std::function<void(int)> onClosed) {
        (void)title;
        (void)labels;
        (void)preselected;
        ShowError(text);
        if (onClosed) {
            onClosed(cancelButton);
        }
    }
    // Shows a box with a text field holding `initial`; `onClosed` receives the button and the text in the
    // field. A service without such boxes shows the text as an error and answers Cancel at once.
    virtual void ShowTextInput(const std::string& text, const std::string& title, const std::string& initial,
                               std::function<void(MessageBoxResult, const std::string&)> onClosed) {
        (void)title;
        ShowError(text);
        if (onClosed) {
            onClosed(MessageBoxResult::Cancel, initial);
        }
    }
};

}  // namespace qzr::platform
