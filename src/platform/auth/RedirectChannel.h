#pragma once

// How a login redirect of the program's own URL scheme reaches the running program: the desktop starts a
// second instance with the redirect's address; that instance hands the address over a local socket in the
// user's runtime folder and ends. The running program accepts addresses only from processes of its own
// user and passes each to the login that waits for it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::platform {

class RedirectChannel {
public:
    // The scheme the provider redirects to.
    static constexpr std::string_view Scheme = "qzrapi:";
    // Longer messages are refused: an address never needs more.
    static constexpr std::size_t MaxMessageBytes = 16 * 1024;
    // How long a sender may take for its whole message once connected; a slower one is dropped.
    static constexpr std::chrono::milliseconds MessageDeadline{2000};

    // True for an address of the program's own scheme.
    static bool IsRedirect(std::string_view argument);
    // "$XDG_RUNTIME_DIR/qzrviewer/redirect", else "/tmp/qzrviewer-<uid>/redirect". The folder is made
    // readable by its owner only; one that belongs to someone else or is open to others is refused (a
    // base::IOError).
    static std::filesystem::path SocketPath();
    // Makes (or checks) a folder that only this user may enter.
    static void EnsurePrivateFolder(const std::filesystem::path& folder);

    // The second instance's side: hands `url` to the running program. The problem, or none on success.
    static std::optional<std::string> Send(const std::string& url, const std::filesystem::path& socket);

    // Hands a received address to the waiting login: its query, when it is one of the scheme's with a
    // query. False when it was not taken.
    static bool Deliver(const std::string& url);

    explicit RedirectChannel(std::filesystem::path socket,
                             std::chrono::steady_clock::duration messageDeadline = MessageDeadline);
    ~RedirectChannel();
    RedirectChannel(const RedirectChannel&) = delete;
    RedirectChannel& operator=(const RedirectChannel&) = delete;

    // Starts listening. False, with the reason, when another running program listens already or the
    // socket cannot be made.
    bool Listen(std::string* problem);
    // The listening socket, for a notifier of the event loop; -1 before Listen.
    int Descriptor() const { return _fd; }
    // Takes the waiting connections and reads what their senders have sent so far, all without blocking
    // (it runs on the frame's thread); the addresses whose senders have finished, from this user's
    // processes. Others are closed unread, and messages too long or not finished by their deadline are
    // dropped; each is logged.
    std::vector<std::string> Receive();
    // True while a sender has connected but not finished: call Receive again soon, also when the
    // listening socket shows nothing new.
    bool HasPending() const { return !_pending.empty(); }

private:
    struct Pending {
        int Descriptor;
        std::string Message;
        std::chrono::steady_clock::time_point Deadline;
    };
    // Reads what the sender has sent; true when the message is complete or has failed (then logged).
    static bool ReadAvailable(Pending& pending, bool& complete);

    std::filesystem::path _socket;
    std::chrono::steady_clock::duration _messageDeadline;
    int _fd = -1;
    std::vector<Pending> _pending;
};

}  // namespace qzr::platform
