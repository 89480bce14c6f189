/*
 * Finds the user behind a loopback connection by looking up the peer's address and port in the
 * kernel's socket table. LoopbackPeerUser reads the table afresh on each call, and
 * SocketOwnerInTable searches its text. A peer that is not IPv4, an unreadable table or a missing
 * row gives none, not a default user.
 */
#include "api/server/PeerUser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace qzr::api {

std::optional<uid_t> SocketOwnerInTable(std::string_view table, std::uint32_t address, std::uint16_t port) {
    // The kernel prints the address as the 32-bit value it holds in memory and the port in host order.
    char wanted[16];
    std::snprintf(wanted, sizeof(wanted), "%08X:%04X", address, static_cast<unsigned>(ntohs(port)));
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long uid = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) {
            continue;
        }
        // The client's socket has a row of its own, in which the peer's address stands as the
        // local one.
        if (local == wanted) {
            return static_cast<uid_t>(uid);
        }
    }
    return std::nullopt;
}

std::optional<uid_t> LoopbackPeerUser(int fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof(peer);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET) {
        return std::nullopt;
    }
    std::ifstream file("/proc/net/tcp");
    if (!file) {
        return std::nullopt;
    }
    std::stringstream content;
    content << file.rdbuf();
    return SocketOwnerInTable(content.str(), peer.sin_addr.s_addr, peer.sin_port);
}

}  // namespace qzr::api
