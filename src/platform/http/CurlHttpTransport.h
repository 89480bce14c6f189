#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/http/HttpTransport.h"

namespace qzr::platform {

// HTTP(S) through libcurl's multi interface. Nothing runs on a thread of its own: Poll does the work of
// every transfer without blocking, so callbacks arrive on the polling (main) thread. Connections are
// kept alive between requests; only http and https are spoken, also on redirects, and a redirect never
// leads from https to plain http nor carries credentials or origin headers to another origin (see
// HttpRequest). TLS peers and host names are verified.
class CurlHttpTransport final : public IHttpTransport {
public:
    // `certificateAuthorities`: a file of trusted certificates in place of the system's; empty: the
    // system's.
    explicit CurlHttpTransport(std::filesystem::path certificateAuthorities = {});
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    std::shared_ptr<IHttpTransfer> Send(HttpRequest request, HttpTransferCallback onUpdate) override;
    void Poll() override;
    // Blocks until a transfer's connection has something to do or the time has passed (for loops that
    // are not paced by frames, such as tools and tests).
    void Wait(std::chrono::milliseconds timeout);
    // Transfers that have not ended yet.
    std::size_t ActiveCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace qzr::platform
