/*
 * Serves length-framed JSON commands over loopback TCP from one network thread built on epoll.
 * ReadFrom feeds a connection's FrameReader, and HandleFrames passes parsed batches to
 * OnApiMessage together with the connection's ClientData. Results may come from other threads:
 * ResultCallback queues them under SendLock and wakes the network thread, which sends them in
 * WriteTo. The table of connections has its own lock, while the reading state of a Connection
 * belongs to the network thread. The port is also entered in a shared registry and entered again
 * when it gets lost.
 */
#include "api/server/TcpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "api/commands/LogText.h"
#include "api/controller/VoidExecutionJob.h"
#include "api/server/PeerUser.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/text/Format.h"

namespace qzr::api {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 16384;
// How often a connection held back for its messages in work is looked at again.
constexpr int kPausedLookMilliseconds = 20;
// More than the registry of every port there is: a larger file is none of ours and is not read.
constexpr std::size_t kMaxRegistryBytes = 1024 * 1024;

// Reads errno, so it must come before another call that may change it.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

void LogPortError(const std::exception& error) {
    core::Logger().LogError(std::string("The port registry: ") + error.what());
}

// The commands whose traffic is not logged: a broker asks for the streaming state all the time.
const std::set<CommandType>& BlockedCommands() {
    static const std::set<CommandType> commands{CommandType::GetRenderStreamingInfo};
    return commands;
}

}  // namespace

// Wakes the network thread from other threads and tells it which connections have results to send. It
// outlives the server in the receivers that the executors still hold.
struct TcpServer::Waker {
    // Guards Fd and Dirty. Stop sets Fd to -1 under it before the descriptor is closed, so a late
    // Notify cannot write to a number that has since been given to something else.
    std::mutex Lock;
    int Fd = -1;
    std::vector<int> Dirty;

    void Notify(int connection) {
        const std::lock_guard lock(Lock);
        if (Fd < 0) {
            return;
        }
        Dirty.push_back(connection);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(Fd, &one, sizeof(one));
    }
};

// One connection, as the receiver of its results.
class TcpServer::ClientData final : public ICallbackHandler {
public:
    ClientData(int fd, std::shared_ptr<Waker> waker, std::size_t maxUnsent)
        : _fd(fd), _waker(std::move(waker)), _maxUnsent(maxUnsent) {}

    // Runs on whichever thread has the result. The frame is appended under SendLock, so the
    // lengths and texts of two results cannot mix. False tells the caller that the connection is
    // gone or has just been given up.
    bool ResultCallback(ErrorType errorType, const std::optional<std::string>& errorMessage,
                        std::int64_t requestId, const core::OrderedJson* resultData,
                        bool showInLog) override {
        const std::string json =
            ApiCommandDataHelper::BuildJsonResult(errorType, errorMessage, requestId, resultData);
        if (errorType != ErrorType::Success || showInLog) {
            core::Logger().Log(core::Format("Sending result to request [{0}] {1} {2}", requestId,
                                            std::string(ErrorTypeName(errorType)),
                                            LogExcerpt(errorMessage.value_or(""))));
        }
        if (!IsValidConnection.load()) {
            return false;
        }
        {
            const std::lock_guard lock(SendLock);
            const auto size = static_cast<std::uint32_t>(json.size());
            const char length[4] = {static_cast<char>(size >> 24U), static_cast<char>(size >> 16U),
                                    static_cast<char>(size >> 8U), static_cast<char>(size)};
            SendMessageBuffer.append(length, 4);
            SendMessageBuffer.append(json);
            // The limit covers what is queued and not yet sent, lengths included: with a limit of
            // 1000 and 900 bytes waiting, a result of 100 bytes makes 1004 and ends the
            // connection.
            if (SendMessageBuffer.size() - SendOffset > _maxUnsent) {
                // A client that does not read its results is let go rather than kept in memory.
                Overflowed = true;
                IsValidConnection = false;
            }
        }
        // Also needed after an overflow: closing is left to the network thread, which sees the
        // flag in WriteTo.
        _waker->Notify(_fd);
        return IsValidConnection.load();
    }

    bool HasUnsent() {
        const std::lock_guard lock(SendLock);
        return SendOffset < SendMessageBuffer.size();
    }

    std::atomic<bool> IsValidConnection{true};
    std::mutex SendLock;
    std::string SendMessageBuffer;
    std::size_t SendOffset = 0;
    bool Overflowed = false;

private:
    const int _fd;
    std::shared_ptr<Waker> _waker;
    const std::size_t _maxUnsent;
};

struct TcpServer::Connection {
    int Fd = -1;
    FrameReader Reader;
    std::shared_ptr<ClientData> Client;
    // Cleared after a negative length, when no further frame boundary can be found.
    bool Reading = true;
    bool WantsWrite = false;
    // Ends once the results queued so far have been written (the client's stream can no longer be read).
    bool CloseWhenSent = false;
    // Set once the connection has left the table. AccountUnfinished, CloseIdle and ResumeWhereDone
    // check it, as they may still hold a pointer to a closed connection.
    bool Closed = false;
    // Read no further while too many of its messages are in work.
    bool Paused = false;
    // Nothing was read from it or written to it since.
    Clock::time_point LastActivity = Clock::now();
    // When the first bytes of its unfinished frame arrived.
    Clock::time_point UnfinishedSince = Clock::now();
    // The memory of its unfinished frame, as last accounted.
    std::size_t Held = 0;

    // Its messages in work, and event callbacks: whatever holds its receiver besides the connection.
    std::size_t Outstanding() const { return static_cast<std::size_t>(Client.use_count()) - 1; }
    // Something waits to be answered on it: a message in work, an event callback, results not yet sent.
    bool Awaited() const { return Outstanding() > 0 || WantsWrite || Client->HasUnsent(); }
    double QuietSeconds(Clock::time_point now) const {
        return std::chrono::duration<double>(now - LastActivity).count();
    }
};

TcpServer::TcpServer() : TcpServer(Options{}) {}

TcpServer::TcpServer(Options options)
    : _options(std::move(options)),
      _registry(_options.PortRegistry ? *_options.PortRegistry : shared::PortList::DefaultOptions()) {}

TcpServer::~TcpServer() {
    Stop();
}

// Enters the port again in an asynchronous job and yields until it is done. The job gets copies of
// the port and the registry options, so it does not touch the server. Before Run has entered the
// port, and after Stop, there is nothing to refresh.
core::Routine TcpServer::RefreshPortList() {
    if (!_usingPort.load()) {
        co_return;
    }
    auto job = std::make_shared<core::VoidAsyncJob>(
        [port = _port, registry = _registry] { shared::PortList::AddPort(port, LogPortError, registry); });
    job->WakeFramesWhenDone();
    _refresh = job;
    job->Start();
    co_yield *job;
}

std::size_t TcpServer::ConnectionCount() const {
    const std::lock_guard lock(_connectionsLock);
    return _openConnections.size();
}

// True means that the port is listening; the entry in the registry follows on the network thread.
// Port 0 lets the kernel choose, and getsockname then gives the real number for _port and Globals.
// A call while the server runs throws std::logic_error.
bool TcpServer::Start(std::int32_t port) {
    if (_listener >= 0) {
        throw std::logic_error("The API server is already running");
    }
    core::Logger().Log(core::Format("TcpServer starting on port {0}", port));
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(_listener, 128) != 0) {
        // Built before Stop, whose close calls could change errno. Stop also resets _listener, so
        // Start can be called again. Globals is left with a random port from 10000 to 59999, which
        // this call does not try.
        const std::string problem = SystemError("TcpServer cannot listen on port " + std::to_string(port));
        Stop();
        std::random_device random;
        core::Globals::ApiTcpPort = std::uniform_int_distribution<std::int32_t>(10000, 59999)(random);
        core::Logger().LogError(problem);
        return false;
    }
    socklen_t size = sizeof(address);
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size);
    _port = ntohs(address.sin_port);
    core::Globals::ApiTcpPort = _port;
    _epoll = ::epoll_create1(EPOLL_CLOEXEC);
    _wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    _waker = std::make_shared<Waker>();
    _waker->Fd = _wake;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = _listener;
    ::epoll_ctl(_epoll, EPOLL_CTL_ADD, _listener, &event);
    event.data.fd = _wake;
    ::epoll_ctl(_epoll, EPOLL_CTL_ADD, _wake, &event);
    _active = true;
    _thread = std::thread([this] { Run(); });
    return true;
}

// The order matters: the thread is joined first, so it no longer uses the connections and
// descriptors closed below, and its AddPort has finished before RemovePort runs. A repeated call,
// or one after a failed Start, skips what is not there. It must not be called on the network
// thread, which cannot join itself.
void TcpServer::Stop() {
    _active = false;
    if (_thread.joinable()) {
        Wake();
        _thread.join();
    }
    if (_refresh) {
        // A refresh that ended after the removal would enter the port again.
        _refresh->WaitUntilDone();
        _refresh.reset();
    }
    if (_usingPort) {
        shared::PortList::RemovePort(_port, LogPortError, _registry);
        _usingPort = false;
    }
    if (_waker) {
        const std::lock_guard lock(_waker->Lock);
        _waker->Fd = -1;
    }
    std::unordered_map<int, std::shared_ptr<Connection>> connections;
    {
        const std::lock_guard lock(_connectionsLock);
        connections.swap(_openConnections);
    }
    for (auto& [fd, connection] : connections) {
        // Executors may still hold this receiver; their results now get false instead of filling a
        // buffer that is no longer sent.
        connection->Client->IsValidConnection = false;
        connection->Closed = true;
        ::close(fd);
    }
    _unfinishedBytes = 0;
    _pausedCount = 0;
    for (int* fd : {&_listener, &_epoll, &_wake, &_registryWatch}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    _port = 0;
}

void TcpServer::Wake() {
    const std::uint64_t one = 1;
    if (_wake >= 0) {
        [[maybe_unused]] const auto written = ::write(_wake, &one, sizeof(one));
    }
}

// Watches the folder, because a registry replaced by a rename is a new inode that a watch on the
// file would not follow. It runs after the first AddPort, so that entry raises no event. Without a
// watch the server works on, but does not notice a lost entry.
void TcpServer::WatchRegistry() {
    _registryWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_registryWatch < 0 ||
        ::inotify_add_watch(_registryWatch, _registry.Folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR) < 0) {
        core::Logger().LogWarning(SystemError("The port registry is not watched"));
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = _registryWatch;
    ::epoll_ctl(_epoll, EPOLL_CTL_ADD, _registryWatch, &event);
}

// Reads the registry after a change to its file and, if this server's port is not in it, asks for
// it to be entered again. A file that is locked, unreadable or no valid list ends the check
// without action. The new entry raises an event too, and that check finds the port and stops.
void TcpServer::CheckRegistry() {
    alignas(inotify_event) char events[4096];
    bool registryChanged = false;
    for (;;) {
        const ssize_t got = ::read(_registryWatch, events, sizeof(events));
        if (got <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
            if (event->len > 0 &&
                std::string_view(event->name) == shared::PortList::FilePath(_registry).filename().string()) {
                registryChanged = true;
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (!registryChanged || !_usingPort.load()) {
        return;
    }
    // Stays true when the file does not exist: a deleted registry has lost the port as well.
    bool missing = true;
    // Never waits on the network thread: a registry that is no plain file is not read.
    const int fd =
        ::open(shared::PortList::FilePath(_registry).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 && errno != ENOENT) {
        return;
    }
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return;
    }
    if (fd >= 0) {
        // Another writer holds it: the end of its write tells again.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        std::string content;
        char buffer[kChunk];
        ssize_t got = 0;
        // Reading may pass the limit by one chunk, to 1064960 bytes at most; the size test below
        // recognises a file that is too long by this.
        while (content.size() <= kMaxRegistryBytes && (got = ::read(fd, buffer, sizeof(buffer))) > 0) {
            content.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
        bool readable = content.size() <= kMaxRegistryBytes && got == 0;
        const auto ports =
            shared::PortList::ParsePorts(content, [&readable](const std::exception&) { readable = false; });
        // Content that is no list is made one by the next instance that writes the registry.
        if (!readable) {
            return;
        }
        missing = std::find(ports.begin(), ports.end(), _port) == ports.end();
    }
    if (!missing) {
        return;
    }
    core::Logger().LogWarning("The port registry lost port " + std::to_string(_port) +
                              ": it is entered again");
    // The job has no claim on the server: once _self is gone, lock gives null and the job does
    // nothing.
    const std::weak_ptr<TcpServer*> self = _self;
    core::ExecutionController::Post(std::make_shared<VoidExecutionJob>(std::function<void()>([self] {
        // The server is destroyed on the main thread, where this runs.
        if (const auto server = self.lock()) {
            core::ExecutionController::StartRoutine((*server)->RefreshPortList());
        }
    })));
}

// Sleeps until a descriptor is ready or the next sweep is due, and does the periodic work before
// the events. Connections are looked up by descriptor for each event, because an earlier event of
// the same round may have closed them, for instance through MakeRoom.
void TcpServer::Run() {
    shared::PortList::AddPort(_port, LogPortError, _registry);
    _usingPort = true;
    WatchRegistry();
    core::Logger().Log("TcpServer started on port " + std::to_string(_port));
    std::vector<epoll_event> events(64);
    const std::shared_ptr<Waker> waker = _waker;
    // A quarter of the idle limit, kept between 5 ms and 1 s. A limit of one minute gives 15 s,
    // cut to 1 s, so a quiet connection outstays its limit by little.
    const auto sweepEvery = std::clamp<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(_options.IdleLimit / 4),
        std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
    Clock::time_point nextSweep = Clock::now() + sweepEvery;
    while (_active.load()) {
        const auto untilSweep =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextSweep - Clock::now());
        int timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, untilSweep.count()));
        // Nothing wakes the thread when a message lets go of its receiver, so while connections
        // are paused the wait is cut to 20 ms and ResumeWhereDone looks for itself.
        if (_pausedCount > 0) {
            timeout = std::min(timeout, kPausedLookMilliseconds);
        }
        const int count = ::epoll_wait(_epoll, events.data(), static_cast<int>(events.size()), timeout);
        if (_pausedCount > 0) {
            ResumeWhereDone();
        }
        if (Clock::now() >= nextSweep) {
            CloseIdle();
            nextSweep = Clock::now() + sweepEvery;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            core::Logger().LogError(SystemError("TcpServer stopped waiting"));
            break;
        }
        for (int i = 0; i < count && _active.load(); ++i) {
            const int fd = events[i].data.fd;
            if (fd == _listener) {
                Accept();
                continue;
            }
            if (fd == _registryWatch) {
                CheckRegistry();
                continue;
            }
            if (fd == _wake) {
                // The counter is reset before the list is taken. The other way round, a Notify in
                // between would have its signal wiped out while its entry stayed in the list.
                std::uint64_t value = 0;
                [[maybe_unused]] const auto read = ::read(_wake, &value, sizeof(value));
                std::vector<int> dirty;
                {
                    const std::lock_guard lock(waker->Lock);
                    dirty.swap(waker->Dirty);
                }
                for (const int connectionFd : dirty) {
                    // The pointer is copied and the lock let go, since WriteTo may end in Close,
                    // which takes the same lock.
                    std::shared_ptr<Connection> connection;
                    {
                        const std::lock_guard lock(_connectionsLock);
                        const auto it = _openConnections.find(connectionFd);
                        if (it != _openConnections.end()) {
                            connection = it->second;
                        }
                    }
                    if (connection) {
                        WriteTo(connection);
                    }
                }
                continue;
            }
            std::shared_ptr<Connection> connection;
            {
                const std::lock_guard lock(_connectionsLock);
                const auto it = _openConnections.find(fd);
                if (it != _openConnections.end()) {
                    connection = it->second;
                }
            }
            if (!connection) {
                continue;
            }
            // With EPOLLIN set as well, bytes may still be waiting: ReadFrom takes them and meets
            // the end of the stream itself.
            if ((events[i].events & (EPOLLERR | EPOLLHUP)) != 0 && (events[i].events & EPOLLIN) == 0) {
                Close(fd);
                continue;
            }
            if ((events[i].events & EPOLLOUT) != 0) {
                WriteTo(connection);
            }
            if ((events[i].events & EPOLLIN) != 0 && connection->Reading) {
                ReadFrom(connection);
            }
        }
    }
}

// Takes connections until none is waiting. One whose owner cannot be found is refused like one of
// another user. At the limit MakeRoom closes an older connection, and the new one is still taken
// in.
void TcpServer::Accept() {
    for (;;) {
        const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                core::Logger().LogError(SystemError("TcpServer could not accept a connection"));
            }
            return;
        }
        if (_options.OnlyThisUser) {
            const auto owner = LoopbackPeerUser(fd);
            if (!owner || *owner != ::geteuid()) {
                core::Logger().LogWarning("An API connection from a program of another user was refused");
                ::close(fd);
                continue;
            }
        }
        std::size_t count = 0;
        {
            const std::lock_guard lock(_connectionsLock);
            count = _openConnections.size();
        }
        if (count >= _options.MaxConnections) {
            MakeRoom();
        }
        // Without this, Nagle's algorithm could hold a small result back until earlier data is
        // acknowledged.
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        auto connection = std::make_shared<Connection>();
        connection->Fd = fd;
        connection->Reader = FrameReader(_options.MaxFrameLength);
        connection->Client = std::make_shared<ClientData>(fd, _waker, _options.MaxUnsentBytes);
        {
            const std::lock_guard lock(_connectionsLock);
            _openConnections[fd] = connection;
            if (_openConnections.size() == 1000) {
                core::Logger().LogWarning("1000 open API connections");
            }
        }
        // Level-triggered, so bytes that ReadFrom leaves in the socket are reported again by the
        // next wait.
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(_epoll, EPOLL_CTL_ADD, fd, &event);
        if (LogMessageDetails) {
            core::Logger().Log("New API connection established: 127.0.0.1");
        }
    }
}

// Takes the connection out of the table first, so a second call finds nothing and the counters are
// corrected once. Shared pointers elsewhere may keep the Connection and its ClientData alive;
// Closed and IsValidConnection tell their holders that it has ended.
void TcpServer::Close(int fd) {
    std::shared_ptr<Connection> connection;
    {
        const std::lock_guard lock(_connectionsLock);
        const auto it = _openConnections.find(fd);
        if (it == _openConnections.end()) {
            return;
        }
        connection = it->second;
        _openConnections.erase(it);
    }
    connection->Closed = true;
    if (connection->Paused) {
        --_pausedCount;
    }
    _unfinishedBytes -= connection->Held;
    connection->Held = 0;
    connection->Client->IsValidConnection = false;
    ::epoll_ctl(_epoll, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
}

void TcpServer::ReadFrom(const std::shared_ptr<Connection>& connection) {
    // One chunk per readiness: a busy client cannot starve the others.
    char buffer[kChunk];
    const ssize_t got = ::recv(connection->Fd, buffer, sizeof(buffer), 0);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return;
        }
        core::Logger().LogError(
            SystemError("An error occured while reading from the stream - Stream will be closed:"));
        Close(connection->Fd);
        return;
    }
    // The client has closed its sending side. Results still queued or in work are dropped, so a
    // client has to keep that side open until it has them.
    if (got == 0) {
        Close(connection->Fd);
        return;
    }
    const Clock::time_point now = Clock::now();
    connection->LastActivity = now;
    // Asked before Append: when nothing was left over, a frame that stays unfinished began with
    // this chunk. Otherwise the older time stays, by which AccountUnfinished finds the oldest.
    if (!connection->Reader.Unfinished()) {
        connection->UnfinishedSince = now;
    }
    connection->Reader.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
    HandleFrames(connection);
    AccountUnfinished(connection);
}

// Takes items from the reader until it has no complete one or too many messages are in work. It is
// called for new bytes and again by ResumeWhereDone. It may close the connection, so a caller must
// not take it to be open afterwards.
void TcpServer::HandleFrames(const std::shared_ptr<Connection>& connection) {
    ClientData& client = *connection->Client;
    for (;;) {
        // Messages in work are counted by the references to the receiver: with the connection's
        // own and two held elsewhere, use_count is 3 and Outstanding 2. The test stands before
        // Next, so a frame not yet wanted stays in the reader.
        if (connection->Outstanding() >= _options.MaxOutstandingMessages) {
            // The rest waits in the reader and in the socket until some of its messages are done.
            if (!connection->Paused) {
                connection->Paused = true;
                ++_pausedCount;
                // Without EPOLLIN the socket's buffer fills up, and TCP slows the sender down.
                UpdateInterest(connection);
            }
            return;
        }
        auto item = connection->Reader.Next();
        if (!item) {
            return;
        }
        switch (item->Kind) {
            case FrameReader::ItemKind::WrongIdentifier:
                Close(connection->Fd);
                return;
            case FrameReader::ItemKind::NegativeLength:
                client.ResultCallback(
                    ErrorType::ParserError,
                    "The frame length " + std::to_string(item->Length) + " is negative; the connection ends",
                    -1, nullptr, true);
                // ResultCallback has only queued the error. WriteTo runs later on this same
                // thread, when these flags are set, and closes the connection after sending.
                connection->Reading = false;
                connection->CloseWhenSent = true;
                UpdateInterest(connection);
                return;
            case FrameReader::ItemKind::TooLong:
                client.ResultCallback(ErrorType::ParserError,
                                      "The frame of " + std::to_string(item->Length) +
                                          " bytes is longer than the limit of " +
                                          std::to_string(_options.MaxFrameLength) + " bytes",
                                      -1, nullptr, true);
                continue;
            case FrameReader::ItemKind::Message:
                break;
        }
        // An exception leaving this thread would end the process, so it is caught per message and
        // the loop goes on with the next frame.
        try {
            BatchParse parse = ApiCommandBatch::TryParse(CommandSource::Tcp, item->Text);
            if (!parse.Success) {
                client.ResultCallback(ErrorType::ParserError, parse.ErrorMessage, parse.FallbackRequestId,
                                      nullptr, true);
                continue;
            }
            // One command outside BlockedCommands is enough to have the batch logged;
            // LogMessageDetails has it logged in any case.
            bool logged = LogMessageDetails;
            for (auto& command : parse.Batch->CommandQueue) {
                command->ShowInLog = !BlockedCommands().contains(command->Command);
                logged = logged || command->ShowInLog;
            }
            if (logged) {
                core::Logger().Log("Got API-Message: " + MessageForLog(*parse.Batch, item->Text));
            }
            if (OnApiMessage) {
                OnApiMessage(ApiEventAgs(parse.Batch, connection->Client));
            }
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("An API message could not be handed on: ") + error.what());
        }
    }
}

// Works the interest out from the flags, so it has to follow a change to Reading, Paused or
// WantsWrite. epoll reports errors and hang-ups without being asked.
void TcpServer::UpdateInterest(const std::shared_ptr<Connection>& connection) {
    epoll_event event{};
    event.events = (connection->Reading && !connection->Paused ? EPOLLIN : 0U) |
                   (connection->WantsWrite ? EPOLLOUT : 0U);
    event.data.fd = connection->Fd;
    ::epoll_ctl(_epoll, EPOLL_CTL_MOD, connection->Fd, &event);
}

// Sends until the queue is empty or the socket takes no more; the rest waits for EPOLLOUT.
// SendLock is held while sending, which is short because send does not block here. The closing
// comes after the inner block, when the lock has been released.
void TcpServer::WriteTo(const std::shared_ptr<Connection>& connection) {
    ClientData& client = *connection->Client;
    bool pending = false;
    bool failed = false;
    bool overflowed = false;
    {
        const std::lock_guard lock(client.SendLock);
        overflowed = client.Overflowed;
        while (!overflowed && client.SendOffset < client.SendMessageBuffer.size()) {
            const std::size_t size = std::min(kChunk, client.SendMessageBuffer.size() - client.SendOffset);
            // With MSG_NOSIGNAL a client that is gone gives an error here, not a SIGPIPE, which by
            // default ends the process.
            const ssize_t put = ::send(connection->Fd, client.SendMessageBuffer.data() + client.SendOffset,
                                       size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    failed = true;
                }
                break;
            }
            client.SendOffset += static_cast<std::size_t>(put);
            connection->LastActivity = Clock::now();
        }
        if (client.SendOffset == client.SendMessageBuffer.size()) {
            client.SendMessageBuffer.clear();
            client.SendOffset = 0;
        } else if (client.SendOffset > 1024 * 1024) {
            // Erasing moves the unsent rest, so it waits until more than 1 MiB has been sent.
            client.SendMessageBuffer.erase(0, client.SendOffset);
            client.SendOffset = 0;
        }
        pending = !client.SendMessageBuffer.empty();
    }
    if (overflowed) {
        core::Logger().LogWarning("An API client that did not read its results was disconnected");
        Close(connection->Fd);
        return;
    }
    if (failed) {
        core::Logger().LogError(SystemError("An API result could not be sent"));
        Close(connection->Fd);
        return;
    }
    if (!pending && connection->CloseWhenSent) {
        Close(connection->Fd);
        return;
    }
    // EPOLLOUT is asked for just while something is unsent; a writable socket would otherwise wake
    // the loop again and again.
    if (pending != connection->WantsWrite) {
        connection->WantsWrite = pending;
        UpdateInterest(connection);
    }
}

// A snapshot of shared pointers: callers close connections while they go through it, and Close
// changes the table under the same lock.
std::vector<std::shared_ptr<TcpServer::Connection>> TcpServer::Connections() const {
    std::vector<std::shared_ptr<Connection>> connections;
    const std::lock_guard lock(_connectionsLock);
    connections.reserve(_openConnections.size());
    for (const auto& [fd, connection] : _openConnections) {
        connections.push_back(connection);
    }
    return connections;
}

void TcpServer::Drop(const std::shared_ptr<Connection>& connection, const std::string& why) {
    core::Logger().LogWarning(why);
    Close(connection->Fd);
}

// Example: with a limit of 100 and a total of 90, this connection grows from 10 to 30, and 90 - 10
// + 30 = 110 is too much. If the oldest holds 40, closing it leaves a total of 50, and 50 - 10 +
// 30 = 70 fits.
void TcpServer::AccountUnfinished(const std::shared_ptr<Connection>& connection) {
    if (connection->Closed) {
        return;
    }
    // Held is the buffer's capacity, so reserved room counts too. Complete frames waiting during a
    // pause are included, since Unfinished asks just whether bytes are left.
    const std::size_t held = connection->Reader.Unfinished() ? connection->Reader.Held() : 0;
    // The connections whose messages were begun first are let go until this one's bytes fit, so the
    // total never counts more than the limit, even for a moment.
    while (_unfinishedBytes.load() - connection->Held + held > _options.MaxUnfinishedFrameBytes) {
        std::shared_ptr<Connection> oldest;
        std::size_t oldestHeld = 0;
        for (const auto& candidate : Connections()) {
            const std::size_t candidateHeld = candidate == connection ? held : candidate->Held;
            if (candidateHeld > 0 && (!oldest || candidate->UnfinishedSince < oldest->UnfinishedSince)) {
                oldest = candidate;
                oldestHeld = candidateHeld;
            }
        }
        if (!oldest) {
            break;
        }
        const double age = std::chrono::duration<double>(Clock::now() - oldest->UnfinishedSince).count();
        Drop(oldest,
             core::Format("An API connection was closed: the unfinished messages of all connections "
                          "took more than {0} bytes, and its own of {1} bytes was begun {2} s ago",
                          _options.MaxUnfinishedFrameBytes, oldestHeld, static_cast<std::int64_t>(age)));
        // Close has already taken its old share off the total; going on would add bytes for a
        // closed connection.
        if (oldest == connection) {
            return;
        }
    }
    _unfinishedBytes += held;
    _unfinishedBytes -= connection->Held;
    connection->Held = held;
}

// Example: three connections are quiet for 60, 2 and 5 s, and the first awaits a result. The
// search moves from the first to the second, which awaits nothing, and then to the third, which
// has been quiet for longer; that one is closed.
void TcpServer::MakeRoom() {
    const Clock::time_point now = Clock::now();
    std::shared_ptr<Connection> quietest;
    bool quietestAwaited = true;
    for (const auto& candidate : Connections()) {
        // One that nothing waits to answer goes before one that waits for its results or events.
        const bool awaited = candidate->Awaited();
        if (!quietest || (quietestAwaited && !awaited) ||
            (awaited == quietestAwaited && candidate->LastActivity < quietest->LastActivity)) {
            quietest = candidate;
            quietestAwaited = awaited;
        }
    }
    if (quietest) {
        Drop(quietest,
             core::Format("{0} open API connections: the one quiet for {1} s was closed to make room "
                          "for a new one",
                          _options.MaxConnections, static_cast<std::int64_t>(quietest->QuietSeconds(now))));
    }
}

// An awaited connection is kept however long it is quiet, since a result or event may still come
// for it. An unfinished frame gives no such protection.
void TcpServer::CloseIdle() {
    const Clock::time_point now = Clock::now();
    for (const auto& connection : Connections()) {
        if (now - connection->LastActivity >= _options.IdleLimit && !connection->Awaited() &&
            !connection->Closed) {
            Drop(connection, core::Format("An API connection quiet for {0} s was closed",
                                          static_cast<std::int64_t>(connection->QuietSeconds(now))));
        }
    }
}

// Frames waiting in the reader raise no epoll event, so HandleFrames is called here directly;
// otherwise they would lie there until the client sent more.
void TcpServer::ResumeWhereDone() {
    for (const auto& connection : Connections()) {
        if (!connection->Paused || connection->Closed ||
            connection->Outstanding() >= _options.MaxOutstandingMessages) {
            continue;
        }
        // Cleared and counted down before HandleFrames, which may pause the connection again and
        // count it once more.
        connection->Paused = false;
        --_pausedCount;
        UpdateInterest(connection);
        // The frames already read first.
        HandleFrames(connection);
        AccountUnfinished(connection);
    }
}

}  // namespace qzr::api
