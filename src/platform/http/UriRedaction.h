#pragma once

#include <string>
#include <string_view>

namespace qzr::platform {

// Addresses go to logs and to the status bar without user info ("user:password@") and with the values of
// query parameters that carry secrets (tokens, keys, signatures, passwords) replaced by "***".
std::string RedactUri(std::string_view uri);

// The address without its user info ("user:password@"), everything else unchanged.
std::string RemoveUserInfo(std::string_view uri);

}  // namespace qzr::platform
