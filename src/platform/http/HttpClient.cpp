#include "platform/http/HttpClient.h"

#include <mutex>

#include "platform/http/CurlHttpTransport.h"

namespace qzr::platform {

namespace {

std::mutex gLock;
std::shared_ptr<IHttpTransport> gTransport;

}  // namespace

std::string_view ToString(HttpRequestState state) {
    switch (state) {
        case HttpRequestState::Initial:
            return "Initial";
        case HttpRequestState::Queued:
            return "Queued";
        case HttpRequestState::Processing:
            return "Processing";
        case HttpRequestState::Finished:
            return "Finished";
        case HttpRequestState::Error:
            return "Error";
        case HttpRequestState::Aborted:
            return "Aborted";
        case HttpRequestState::ConnectionTimedOut:
            return "ConnectionTimedOut";
        case HttpRequestState::TimedOut:
            return "TimedOut";
    }
    return "Initial";
}

IHttpTransport& HttpClient::Transport() {
    return *SharedTransport();
}

std::shared_ptr<IHttpTransport> HttpClient::SharedTransport() {
    std::lock_guard lock(gLock);
    if (!gTransport) {
        gTransport = std::make_shared<CurlHttpTransport>();
    }
    return gTransport;
}

std::shared_ptr<IHttpTransport> HttpClient::SetTransport(std::shared_ptr<IHttpTransport> transport) {
    std::lock_guard lock(gLock);
    return std::exchange(gTransport, std::move(transport));
}

}  // namespace qzr::platform
