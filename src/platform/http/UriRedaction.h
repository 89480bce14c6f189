#pragma once

#include <string>
#include <string_view>

namespace qzr::platform {

// Addresses go to logs and to the status bar without user info ("user:password@") and with the values of
// query parameters that carry secrets (tokens, keys, signatures, passwords) replaced by "***".
std::string RedactUri(std::string_view uri);

// The address without its user info ("user:password@"), everything else unchanged.
std::string RemoveUserInfo(std::string_view uri);

// Any text as logs, boxes and results may show it (a message, a command, a configuration): every address in
// it (a scheme and "://" up to white space or a quote) as RedactUri gives it, and the values of secret
// names written as name=value (a query without its address) or as JSON members ("Password": "…") replaced
// by "***".
std::string RedactText(std::string_view text);

}  // namespace qzr::platform
