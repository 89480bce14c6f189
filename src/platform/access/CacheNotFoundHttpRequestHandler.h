#pragma once

#include "platform/access/RequestHandlerBase.h"

namespace qzr::platform {

// A model file that the offline copy lacks: done at once with a 404 and nothing transferred.
class CacheNotFoundHttpRequestHandler final : public RequestHandlerBase {
public:
    CacheNotFoundHttpRequestHandler(std::shared_ptr<const RequestServices> services, const shared::Uri& uri,
                                    std::shared_ptr<RequestPath> path);
};

}  // namespace qzr::platform
