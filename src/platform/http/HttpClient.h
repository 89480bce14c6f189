#pragma once

#include <memory>

#include "platform/http/HttpTransport.h"

namespace qzr::platform {

// The program's HTTP transport: libcurl unless a test has put another in its place.
class HttpClient {
public:
    static IHttpTransport& Transport();
    // The same, shared, for users that outlive a replacement of the transport.
    static std::shared_ptr<IHttpTransport> SharedTransport();
    // Replaces the transport (null: back to libcurl); returns the previous one.
    static std::shared_ptr<IHttpTransport> SetTransport(std::shared_ptr<IHttpTransport> transport);
};

}  // namespace qzr::platform
