#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>

namespace qzr::platform {

enum class MessageBoxResult { None, Ok, Cancel, Yes, No };

// One box described whole, for askers that choose more than the short forms below do.
struct MessageBoxRequest {
    enum class Buttons { Ok, YesNo };

    std::string text;
    std::string title;
    // When set, the text (or the title) is read from it when the box opens and again after every change
    // of language while the box is open: a term's text in the current language.
    std::function<std::string()> localizedText;
    std::function<std::string()> localizedTitle;
    Buttons buttons = Buttons::Ok;
    // The button that has the keyboard focus, so that Enter answers it; None gives the focus to none.
    MessageBoxResult preselected = MessageBoxResult::None;
    // The answer when the user clicks beside the box.
    MessageBoxResult cancelButton = MessageBoxResult::Ok;
    std::function<void(MessageBoxResult)> onClosed;

    std::string Text() const { return localizedText ? localizedText() : text; }
    std::string Title() const { return localizedTitle ? localizedTitle() : title; }
};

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
    // Shows the box the request describes. A service without such boxes shows a Yes/No request as
    // `ShowYesNo` and any other as `ShowMessage`, answering Ok, with the texts of the moment.
    virtual void Show(MessageBoxRequest request) {
        if (request.buttons == MessageBoxRequest::Buttons::YesNo) {
            ShowYesNo(request.Text(), request.Title(), request.preselected, request.cancelButton,
                      std::move(request.onClosed));
            return;
        }
        ShowMessage(request.Text(), request.Title(), [onClosed = std::move(request.onClosed)] {
            if (onClosed) {
                onClosed(MessageBoxResult::Ok);
            }
        });
    }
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
