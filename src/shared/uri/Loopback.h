#pragma once

// The one definition of "this machine" for every decision that depends on it (credentials over plain
// HTTP, proxy bypass): exactly the loopback addresses and the name "localhost".

#include <string_view>

namespace qzr::shared {

// True for "localhost" (any case), an IPv4 address of 127.0.0.0/8 in dotted-decimal form and the IPv6
// address ::1 (with or without brackets, in any of its spellings). Everything else is a name that DNS
// may resolve anywhere, such as "127.0.0.1.5", "127.1" or "localhost.example.net".
bool IsLoopbackHost(std::string_view host);

}  // namespace qzr::shared
