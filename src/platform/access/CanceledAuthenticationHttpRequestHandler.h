#pragma once

#include "platform/access/RequestHandlerBase.h"

namespace qzr::platform {

class ILinkUrlProvider;

// A request whose login the user cancelled: done at once with a 401, reported nowhere.
class CanceledAuthenticationHttpRequestHandler final : public RequestHandlerBase {
public:
    CanceledAuthenticationHttpRequestHandler(const shared::Uri& uri, const ILinkUrlProvider* provider);
};

}  // namespace qzr::platform
