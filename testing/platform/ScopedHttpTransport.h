#pragma once

#include <memory>

#include "platform/http/HttpClient.h"

namespace qzr::testing {

// Puts a transport in place of the real HTTP client for the life of the scope. Defined here, in the test
// that uses it, because the testing library does not link the platform library.
class ScopedHttpTransport {
public:
    explicit ScopedHttpTransport(std::shared_ptr<platform::IHttpTransport> transport)
        : _previous(platform::HttpClient::SetTransport(std::move(transport))) {}
    ~ScopedHttpTransport() { platform::HttpClient::SetTransport(_previous); }
    ScopedHttpTransport(const ScopedHttpTransport&) = delete;
    ScopedHttpTransport& operator=(const ScopedHttpTransport&) = delete;

private:
    std::shared_ptr<platform::IHttpTransport> _previous;
};

}  // namespace qzr::testing
