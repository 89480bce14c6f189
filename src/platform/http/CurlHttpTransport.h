#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/http/HttpTransport.h"

namespace qzr::platform {

// HTTP(S) through libcurl's multi interface, run on a thread the transport owns (stopped and joined when it
// goes), which waits on the connections and moves every transfer on as data arrives. Poll only hands the
// news to the callbacks, on the polling (main) thread; each transfer's news callback says when there is
// some, so nobody has to poll to find out. Connections are kept alive between requests; only http and
// https are spoken, also on redirects, and a redirect never leads from https to plain http nor carries
// credentials or origin headers to another origin (see HttpRequest). TLS peers and host names are
// verified.
class CurlHttpTransport final : public IHttpTransport {
public:
    // `certificateAuthorities`: a file of trusted certificates in place of the system's; empty: the
    // system's.
    explicit CurlHttpTransport(std::filesystem::path certificateAuthorities = {});
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    using IHttpTransport::Send;
    std::shared_ptr<IHttpTransfer> Send(HttpRequest request, HttpTransferCallback onUpdate,
                                        HttpNewsCallback onNews) override;
    void Poll() override;
    // Blocks until a transfer has news for Poll or the time has passed (for loops that are not paced by
    // frames, such as tools and tests).
    void Wait(std::chrono::milliseconds timeout);
    // Transfers that have not ended yet.
    std::size_t ActiveCount() const;

    // What the transport's thread shares with the transfers and the polling thread.
    struct Core;

private:
    std::shared_ptr<Core> _core;
    std::thread _worker;
    int _polling = 0;
};

}  // namespace qzr::platform
