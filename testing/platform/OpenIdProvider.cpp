#include "testing/platform/OpenIdProvider.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "testing/core/LoopbackPorts.h"

namespace qzr::testing {

namespace {

std::filesystem::path Folder() {
    return std::filesystem::path(QZR_TESTING_DIR) / "oidc";
}

}  // namespace

bool OpenIdProvider::Available() {
    return ::access("/usr/bin/node", X_OK) == 0 &&
           std::filesystem::exists(Folder() / "node_modules" / "oidc-provider" / "package.json");
}

OpenIdProvider::OpenIdProvider(int accessTokenSeconds, std::string stateFile, int port) {
    for (int attempt = 0; attempt < 3 && !Running(); ++attempt) {
        _port = port > 0 ? port : FreePort();
        const std::string script = (Folder() / "provider.mjs").string();
        const std::string portText = std::to_string(_port);
        const std::string ttl = std::to_string(accessTokenSeconds);
        const pid_t pid = ::fork();
        if (pid < 0) {
            _error = "fork failed";
            return;
        }
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            const char* args[] = {"/usr/bin/node",
                                  script.c_str(),
                                  portText.c_str(),
                                  ttl.c_str(),
                                  stateFile.empty() ? nullptr : stateFile.c_str(),
                                  nullptr};
            ::execv(args[0], const_cast<char* const*>(args));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                _error = "the provider exited with status " + std::to_string(status);
                break;
            }
            if (Accepts(_port)) {
                _pid = pid;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (_error.empty()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            _error = "the provider did not start listening";
        }
    }
}

OpenIdProvider::~OpenIdProvider() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
}

std::string OpenIdProvider::Issuer() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

}  // namespace qzr::testing
