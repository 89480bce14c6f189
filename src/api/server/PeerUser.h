#pragma once

// Who is at the other end of a loopback TCP connection: the user that owns the client's socket, as the
// kernel lists it in /proc/net/tcp. TCP carries no credentials, so this is how the server keeps other
// users' programs out.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace qzr::api {

// The owner of the socket at the other end of the connected socket `fd`, or none when it cannot be told.
std::optional<uid_t> LoopbackPeerUser(int fd);
// The owner of the socket with this local address and port (IPv4, in network order) in a table of the
// /proc/net/tcp form.
std::optional<uid_t> SocketOwnerInTable(std::string_view table, std::uint32_t address, std::uint16_t port);

}  // namespace qzr::api
