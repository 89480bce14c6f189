#pragma once

#include "platform/auth/OidcClient.h"

namespace qzr::platform {

// Sends the OpenID Connect client's requests through the program's own file download jobs, so they
// take the same proxy, time-outs and certificate checks as every other request.
class BackchannelHandler final : public IBackchannel {
public:
    explicit BackchannelHandler(bool enableLog) : _enableLog(enableLog) {}

    // Headers that appear more than once are sent as one, their values joined with ", " as HTTP joins
    // field values; the method is passed on as it is.
    std::shared_ptr<Pending<BackchannelResponse>> SendAsync(BackchannelRequest request) override;

private:
    bool _enableLog;
};

}  // namespace qzr::platform
