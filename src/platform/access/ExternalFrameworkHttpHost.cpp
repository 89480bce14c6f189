#include "platform/access/ExternalFrameworkHttpHost.h"

#include "base/Errors.h"
#include "platform/ExternalFrameworkHandler.h"

namespace qzr::platform {

ExternalFrameworkHttpHost::ExternalFrameworkHttpHost(std::shared_ptr<const IExternalHttpMessageCodec> codec)
    : _codec(std::move(codec)) {
    if (!_codec) {
        throw base::ArgumentNullError("Value cannot be null. (Parameter 'codec')");
    }
}

void ExternalFrameworkHttpHost::Send(const HttpRequestMessage& request,
                                     const std::function<void(const HostReply&)>& onReply) {
    const std::vector<std::uint8_t> message = _codec->EncodeRequest(request);
    std::lock_guard lock(_callLock);
    ExternalFrameworkHandler::HandleMessage("HttpRequestMessage", message,
                                            [&](std::span<const std::uint8_t> block) {
                                                if (auto reply = _codec->DecodeReply(block)) {
                                                    onReply(*reply);
                                                }
                                            });
}

}  // namespace qzr::platform
