#pragma once

#include <string_view>

#include "platform/access/HttpRequestOptions.h"

namespace qzr::platform {

// Header names (and the configuration's parameter names) compare without regard to case.
using IgnoreCaseLess = CaseInsensitiveLess;
using HeaderTable = HeaderMap;

// Sets `name` to `value`, replacing an entry whose name differs only in case (the new spelling is kept).
void SetHeader(HeaderTable& table, std::string_view name, std::string_view value);

}  // namespace qzr::platform
