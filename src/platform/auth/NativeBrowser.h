#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/auth/OidcClient.h"

namespace qzr::platform {

// The browser step of a login: opens the provider's page in the system browser and waits until the
// application receives the provider's redirect (FinishAuth, from the external API) or the user gives up.
class NativeBrowser final : public IOidcBrowser, public std::enable_shared_from_this<NativeBrowser> {
public:
    using Opener = std::function<void(const std::string& url)>;

    explicit NativeBrowser(std::string replyUrl) : ReplyUrl(std::move(replyUrl)) {}

    std::shared_ptr<Pending<BrowserResult>> InvokeAsync(const BrowserOptions& options) override;
    void OpenHidden(const std::string& url) override;

    // Completes the waiting login with ReplyUrl + "?" + the redirect's query. An absent query (the user
    // closed the wait box) ends the login without a code. A query whose state is not the waiting login's
    // is refused and the login keeps waiting, so no other page or program can slip a code in. Returns
    // whether the redirect was taken.
    bool FinishAuth(const std::optional<std::string>& callbackUrl);

    // The browser step that waits for a redirect, at most one in the process.
    static std::shared_ptr<NativeBrowser> BrowserWaitingForResolve();
    static void SetBrowserWaitingForResolve(std::shared_ptr<NativeBrowser> browser);

    // How pages are opened: xdg-open, without a shell, unless a test put another opener in place.
    static void SetOpener(Opener opener);
    static void OpenInSystemBrowser(const std::string& url);

    std::string ReplyUrl;

private:
    std::shared_ptr<Pending<BrowserResult>> _task;
    std::string _state;
};

}  // namespace qzr::platform
