#include "platform/auth/NativeBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include "core/logging/IDebugLogger.h"

extern char** environ;

namespace qzr::platform {

namespace {

std::shared_ptr<NativeBrowser> gWaiting;
NativeBrowser::Opener gOpener;

}  // namespace

std::shared_ptr<Pending<BrowserResult>> NativeBrowser::InvokeAsync(const BrowserOptions& options) {
    _task = std::make_shared<Pending<BrowserResult>>();
    _state = options.State;
    OpenInSystemBrowser(options.StartUrl);
    return _task;
}

void NativeBrowser::OpenHidden(const std::string& url) {
    OpenInSystemBrowser(url);
}

bool NativeBrowser::FinishAuth(const std::optional<std::string>& callbackUrl) {
    bool taken = false;
    if (_task && !_task->IsDone()) {
        std::string query = callbackUrl.value_or(std::string());
        if (!query.empty() && query.front() == '?') {
            query.erase(0, 1);
        }
        if (!query.empty()) {
            std::string state;
            for (const auto& [name, value] : ParseRedirectParameters("?" + query)) {
                if (name == "state") {
                    state = value;
                }
            }
            if (state != _state) {
                core::Logger().LogWarning(
                    "A login redirect that does not answer the waiting login was ignored");
                return false;
            }
        }
        taken = _task->Complete(BrowserResult{true, ReplyUrl + "?" + query, {}});
    }
    gWaiting.reset();
    return taken;
}

std::shared_ptr<NativeBrowser> NativeBrowser::BrowserWaitingForResolve() {
    return gWaiting;
}

void NativeBrowser::SetBrowserWaitingForResolve(std::shared_ptr<NativeBrowser> browser) {
    gWaiting = std::move(browser);
}

void NativeBrowser::SetOpener(Opener opener) {
    gOpener = std::move(opener);
}

void NativeBrowser::OpenInSystemBrowser(const std::string& url) {
    if (gOpener) {
        gOpener(url);
        return;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        core::Logger().LogError("The system browser cannot be opened: xdg-open is not available.");
        return;
    }
    int status = 0;
    waitpid(pid, &status, WNOHANG);
}

}  // namespace qzr::platform
