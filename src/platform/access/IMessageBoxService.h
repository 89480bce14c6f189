#pragma once

#include <functional>
#include <string>

namespace qzr::platform {

enum class MessageBoxResult { None, Ok, Cancel, Yes, No };

// The questions the data-access layer asks the user; the user interface registers its message box
// manager under this interface.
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
};

}  // namespace qzr::platform
