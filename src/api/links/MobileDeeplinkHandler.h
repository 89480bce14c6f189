#pragma once

// Links of the scheme "qzrapi:" that the desktop hands to the running viewer (a second instance started
// for the link forwards it) and texts read from QR codes. A link that names another model than the loaded
// one is refused with an error box; the others run against the loaded model, through the controller,
// with the rights of a link (they only show and read). Their results are discarded.

#include <functional>
#include <string>
#include <string_view>

namespace qzr::api {

class ApiController;

class MobileDeeplinkHandler {
public:
    // `showError` shows the refusal of a link for another model; the controller must outlive the handler.
    MobileDeeplinkHandler(ApiController& controller, std::function<void(const std::string&)> showError);

    // True for the sign-in redirect of the login ("qzrapi://auth?..."), which is the login's, not a command.
    static bool IsLoginRedirect(std::string_view link);

    // One link or scanned text. Main thread.
    void Call(const std::string& link);
    // Scanned text as a link: a text that starts neither with the scheme nor with "?" is a query.
    void CallScanned(const std::string& text);

private:
    ApiController& _controller;
    std::function<void(const std::string&)> _showError;
};

}  // namespace qzr::api
