#pragma once

// Lets programs of the same user on this computer drive the viewer over a local TCP connection. A client
// connects to 127.0.0.1, sends the protocol identifier once and then JSON command messages, each framed by
// a 4-byte big-endian length; every result comes back on the same connection as a frame of the same kind.
//
// One network thread does all socket work without blocking: it accepts, reads, takes frames apart, parses
// the messages and hands them on (OnApiMessage), and writes the results that the main thread queues. A
// client that stops reading, or sends slowly, holds up only itself. The port is entered in the port
// registry that every running viewer shares, so that clients can find the instances; when the registry
// loses it (another instance found the file unreadable and wrote it anew, or it was removed), the server
// enters it again.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "api/controller/ApiController.h"
#include "api/server/FrameReader.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/Routine.h"
#include "shared/uri/PortList.h"

namespace qzr::api {

class TcpServer {
public:
    struct Options {
        std::int32_t MaxFrameLength = FrameReader::DefaultMaxFrameLength;
        // Connections at most (all come from programs of this user); a new one beyond this takes the place
        // of the one that has been quiet longest.
        std::size_t MaxConnections = 1000;
        // Results a client has not read, beyond which its connection is dropped.
        std::size_t MaxUnsentBytes = 64 * 1024 * 1024;
        // The memory of the unfinished frames of all connections together; beyond it the connections whose
        // unfinished frames began first are dropped.
        std::size_t MaxUnfinishedFrameBytes = 128 * 1024 * 1024;
        // Messages of one connection handed on and not yet done with (their receiver still held); beyond
        // it the connection is read no further until some are done.
        std::size_t MaxOutstandingMessages = 1024;
        // A connection that has neither sent nor received for this long, and that nothing waits to answer
        // (no message in work, no event callback), is closed.
        std::chrono::milliseconds IdleLimit = std::chrono::minutes(30);
        // Where the port is entered; none: the registry of this user.
        std::optional<shared::PortList::Options> PortRegistry;
        // Whether connections from other users' programs are refused (they always are in the program).
        bool OnlyThisUser = true;
    };

    static inline bool LogMessageDetails = false;

    // Raised on the network thread for every parsed message.
    std::function<void(const ApiEventAgs&)> OnApiMessage;

    TcpServer();
    explicit TcpServer(Options options);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on 127.0.0.1 and `port` (0: any free port). A port that is taken leaves the server stopped
    // and puts a random port from 10000 to 59999 into core::Globals::ApiTcpPort for the next start; the
    // error is logged. Raises "The API server is already running" when it runs.
    bool Start(std::int32_t port);
    void Stop();
    bool Active() const { return _active.load(); }
    // The port listened on; 0 while stopped.
    std::int32_t Port() const { return _port; }
    std::size_t ConnectionCount() const;
    // The memory the unfinished frames of all connections take now.
    std::size_t UnfinishedFrameBytes() const { return _unfinishedBytes.load(); }
    // Enters the port in the registry again, on a worker, and ends once that is done; does nothing while
    // the port is not entered. Main thread; the network thread starts it through the job executor when
    // the registry no longer lists the port.
    core::Routine RefreshPortList();

    class ClientData;

private:
    struct Connection;
    struct Waker;
    void Run();
    void Accept();
    void ReadFrom(const std::shared_ptr<Connection>& connection);
    void HandleFrames(const std::shared_ptr<Connection>& connection);
    void WriteTo(const std::shared_ptr<Connection>& connection);
    void Close(int fd);
    // Closes the connection with a warning that says why.
    void Drop(const std::shared_ptr<Connection>& connection, const std::string& why);
    // Accounts for what the connection's reader holds now, and drops the connections whose unfinished
    // frames began first while all together hold more than the limit.
    void AccountUnfinished(const std::shared_ptr<Connection>& connection);
    // Makes room for one more connection at the limit.
    void MakeRoom();
    // Closes the connections quiet past the limit that nothing waits to answer.
    void CloseIdle();
    // Reads again from the connections held back whose messages in work are few enough again.
    void ResumeWhereDone();
    std::vector<std::shared_ptr<Connection>> Connections() const;
    void UpdateInterest(const std::shared_ptr<Connection>& connection);
    void Wake();
    void WatchRegistry();
    // Asks the main thread to refresh the port's entry when the registry, read as it stands, lacks it.
    void CheckRegistry();

    Options _options;
    std::atomic<bool> _active{false};
    std::int32_t _port = 0;
    shared::PortList::Options _registry;
    // Set by the network thread once the port is in the registry.
    std::atomic<bool> _usingPort{false};
    // The registry's folder watched, on the network thread.
    int _registryWatch = -1;
    // The refresh on a worker, which Stop waits for before it removes the port (main thread).
    std::shared_ptr<core::AsyncJob> _refresh;
    // Names the live server to what the network thread posts to the main thread.
    std::shared_ptr<TcpServer*> _self = std::make_shared<TcpServer*>(this);
    std::shared_ptr<Waker> _waker;
    int _listener = -1;
    int _epoll = -1;
    int _wake = -1;
    std::thread _thread;
    // The network thread's own, but counted from others.
    mutable std::mutex _connectionsLock;
    std::unordered_map<int, std::shared_ptr<Connection>> _openConnections;
    // Network thread's; read from others.
    std::atomic<std::size_t> _unfinishedBytes{0};
    // The connections held back for their messages in work (network thread).
    std::size_t _pausedCount = 0;
};

}  // namespace qzr::api
