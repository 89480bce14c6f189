#include "platform/auth/NativeBrowser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/logging/IDebugLogger.h"

extern char** environ;

namespace qzr::platform {

namespace {

std::shared_ptr<NativeBrowser> gWaiting;
NativeBrowser::Opener gOpener;

// The program's path as the PATH search of a shell finds it.
std::optional<std::string> FindProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        folders.remove_prefix(colon + 1);
    }
}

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
    const std::optional<std::string> program = FindProgram("xdg-open");
    if (!program) {
        core::Logger().LogError("The system browser cannot be opened: xdg-open is not available.");
        return;
    }
    std::string path = *program;
    std::string argument = url;
    char* argv[] = {path.data(), argument.data(), nullptr};
    // xdg-open may live as long as the browser it starts. A child of ours that is never waited for stays
    // behind as a zombie, so the opener runs as a grandchild: the child that starts it ends at once and is
    // reaped here, and the grandchild belongs to the system's reaper. Between fork and exec only calls
    // that are safe in a child of a threaded program are made; the path and arguments are ready before.
    const pid_t child = ::fork();
    if (child < 0) {
        core::Logger().LogError("The system browser cannot be opened: no process could be started.");
        return;
    }
    if (child == 0) {
        if (::fork() == 0) {
            ::execve(argv[0], argv, environ);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace qzr::platform
