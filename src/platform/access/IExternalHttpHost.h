#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/access/HttpRequestOptions.h"

namespace qzr::platform {

// One piece of a response body as the host delivers it.
struct DownloadChunk {
    ByteArray Data;
};

// The host's final answer.
struct DownloadSummary {
    int32_t ResponseCode = 0;
    std::string ErrorMessage;
    HeaderValuesMap Headers;
};

using HostReply = std::variant<DownloadChunk, DownloadSummary>;

// A hosting program's framework that carries out HTTP transfers. Send blocks until the host has delivered
// everything; replies arrive on the calling (worker) thread. A failure of the host call is raised.
class IExternalHttpHost {
public:
    virtual ~IExternalHttpHost() = default;
    virtual void Send(const HttpRequestMessage& request,
                      const std::function<void(const HostReply&)>& onReply) = 0;
};

}  // namespace qzr::platform
