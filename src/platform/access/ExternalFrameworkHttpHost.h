#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/access/IExternalHttpHost.h"

namespace qzr::platform {

// Writes requests for, and reads replies from, the host's framework. The message schema belongs to the
// model file layer, which installs the real codec.
class IExternalHttpMessageCodec {
public:
    virtual ~IExternalHttpMessageCodec() = default;
    virtual std::vector<std::uint8_t> EncodeRequest(const HttpRequestMessage& request) const = 0;
    // A chunk or the summary; none for any other message.
    virtual std::optional<HostReply> DecodeReply(std::span<const std::uint8_t> reply) const = 0;
};

// HTTP transfers through the hosting program's native framework (ExternalFrameworkHandler). Registered
// under IExternalHttpHost once the framework has answered its probe. The framework channel takes one
// call at a time, so requests from several worker threads wait for each other here.
class ExternalFrameworkHttpHost final : public IExternalHttpHost {
public:
    explicit ExternalFrameworkHttpHost(std::shared_ptr<const IExternalHttpMessageCodec> codec);
    void Send(const HttpRequestMessage& request,
              const std::function<void(const HostReply&)>& onReply) override;

private:
    std::shared_ptr<const IExternalHttpMessageCodec> _codec;
    std::mutex _callLock;
};

}  // namespace qzr::platform
