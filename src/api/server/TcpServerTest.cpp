#include "api/server/TcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "shared/uri/PortList.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/FrameDriver.h"

namespace qzr::api {
namespace {

using namespace std::chrono_literals;

// A client as any program would write it: plain sockets, the identifier, framed JSON.
class Client {
public:
    explicit Client(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    ~Client() { ::close(_fd); }

    void SendRaw(std::string_view bytes) {
        ASSERT_EQ(::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void SendFrame(std::string_view text) {
        const auto size = static_cast<std::uint32_t>(text.size());
        SendRaw(std::string{static_cast<char>(size >> 24U), static_cast<char>(size >> 16U),
                            static_cast<char>(size >> 8U), static_cast<char>(size)} +
                std::string(text));
    }
    // The next result frame, or none when the connection ended or nothing came within the deadline.
    std::optional<core::OrderedJson> Receive(std::chrono::seconds deadline = 30s) {
        std::string length;
        if (!Read(length, 4, deadline)) {
            return std::nullopt;
        }
        const auto size = (static_cast<std::uint32_t>(static_cast<unsigned char>(length[0])) << 24U) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(length[1])) << 16U) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(length[2])) << 8U) |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(length[3]));
        std::string text;
        if (!Read(text, size, deadline)) {
            return std::nullopt;
        }
        return core::OrderedJson::parse(text);
    }
    // True when the server closed the connection.
    bool Closed(std::chrono::seconds deadline = 30s) {
        std::string rest;
        return !Read(rest, 1, deadline) && _eof;
    }

private:
    bool Read(std::string& out, std::size_t count, std::chrono::seconds deadline) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (out.size() < count) {
            pollfd fd{_fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[65536];
            const ssize_t got = ::recv(_fd, buffer, std::min(sizeof(buffer), count - out.size()), 0);
            if (got <= 0) {
                _eof = true;
                return false;
            }
            out.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    int _fd = -1;
    bool _eof = false;
};

class TcpServerTest : public ::testing::Test {
protected:
    TcpServerTest() {
        folder = std::filesystem::temp_directory_path() / ("qzr-tcp-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        TcpServer::Options options;
        options.MaxFrameLength = 1024;
        options.MaxUnsentBytes = 1024 * 1024;
        shared::PortList::Options registry;
        registry.Folder = folder;
        options.PortRegistry = registry;
        server = std::make_unique<TcpServer>(options);
        // Answers every message with its command's name at once, on the network thread.
        server->OnApiMessage = [](const ApiEventAgs& e) {
            core::OrderedJson data = core::OrderedJson::object();
            data["Command"] = CommandName(e.CommandBatch->CommandQueue.front()->Command);
            if (e.CommandBatch->Condition == "big") {
                data["Padding"] = std::string(100000, 'p');
            }
            e.ResultCallbackHandler->ResultCallback(ErrorType::Success, std::string("OK"),
                                                    e.CommandBatch->RequestId, &data, false);
        };
        EXPECT_TRUE(server->Start(0));
    }
    ~TcpServerTest() override {
        server.reset();
        std::filesystem::remove_all(folder);
    }

    // The ports the registry lists now; none while it cannot be read.
    std::vector<std::int32_t> Entered() const {
        std::ifstream in(folder / "PortRegistry");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return shared::PortList::ParsePorts(text, [](const std::exception&) {});
    }
    // Waits until the server's own thread has entered its port.
    bool RunFramesUntilListed() const {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!Lists(server->Port())) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    bool Lists(std::int32_t port) const {
        const auto ports = Entered();
        return std::find(ports.begin(), ports.end(), port) != ports.end();
    }

    testing::ScopedLogCapture log;
    std::filesystem::path folder;
    std::unique_ptr<TcpServer> server;
};

// Runs frames, as the program does, until the condition holds or a generous deadline has passed.
bool RunFramesUntil(testing::FrameDriver& frames, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        frames.RunFrames(1);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST_F(TcpServerTest, APortTheRegistryLosesIsEnteredAgain) {
    core::ExecutionController jobs;
    testing::FrameDriver frames(jobs);
    const std::int32_t port = server->Port();
    ASSERT_TRUE(RunFramesUntil(frames, [&] { return Lists(port); }));
    // Another instance that found the registry unreadable writes a list of its own port. It replaces the
    // file whole, as a writer holding the registry's lock does in effect: a truncated file read between an
    // unlocked truncation and its write would lose the other port to the server's own rewrite.
    {
        {
            std::ofstream other(folder / "PortRegistry.other", std::ios::trunc);
            other << "[\n\t12345\n]";
        }
        std::filesystem::rename(folder / "PortRegistry.other", folder / "PortRegistry");
    }
    ASSERT_TRUE(RunFramesUntil(frames, [&] { return Lists(port) && Lists(12345); }));
    std::filesystem::remove(folder / "PortRegistry");
    ASSERT_TRUE(RunFramesUntil(frames, [&] { return Lists(port); }));
    EXPECT_EQ(Entered(), std::vector<std::int32_t>{port});
    EXPECT_TRUE(log->Contains("The port registry lost port " + std::to_string(port)));
    server->Stop();
    EXPECT_TRUE(Entered().empty());
}

TEST_F(TcpServerTest, ARegistryThatIsNoFileHoldsUpNothing) {
    ASSERT_TRUE(RunFramesUntilListed());
    // A pipe put in the registry's place would never answer a read.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::rename(folder / "pipe", folder / "PortRegistry");
    Client client(server->Port());
    client.SendRaw("QZRAPI1\n");
    client.SendFrame(R"({"Command":"Fit","RequestId":5,"CommandParameters":[]})");
    const auto result = client.Receive();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->at("RequestId"), 5);
}

TEST_F(TcpServerTest, RefreshingAStoppedServersPortEntersNothing) {
    core::ExecutionController jobs;
    testing::FrameDriver frames(jobs);
    server->Stop();
    std::filesystem::remove(folder / "PortRegistry");
    const auto routine = core::ExecutionController::StartRoutine(server->RefreshPortList());
    ASSERT_TRUE(RunFramesUntil(frames, [&] { return !jobs.IsRunning(routine); }));
    EXPECT_FALSE(std::filesystem::exists(folder / "PortRegistry"));
}

TEST_F(TcpServerTest, ThePortIsEnteredInTheRegistryAndRemovedAtStop) {
    const auto registry = folder / "PortRegistry";
    // The server's thread creates the registry and then writes it: wait for what it writes.
    std::vector<std::int32_t> ports;
    for (int i = 0; i < 6000 && (ports = Entered()).empty(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(ports.size(), 1U);
    EXPECT_EQ(ports[0], server->Port());
    server->Stop();
    std::ifstream after(registry);
    EXPECT_TRUE(core::OrderedJson::parse(after).empty());
}

TEST_F(TcpServerTest, TheStreamingStateAsItIsPolledLeavesNoLogLines) {
    Client client(server->Port());
    client.SendRaw("QZRAPI1\n");
    client.SendFrame(R"({"Command":"GetRenderStreamingInfo","RequestId":1,"CommandParameters":[]})");
    client.SendFrame(R"({"Command":"GetCameraView","RequestId":2,"CommandParameters":[]})");
    ASSERT_TRUE(client.Receive());
    ASSERT_TRUE(client.Receive());
    EXPECT_FALSE(log->Contains("GetRenderStreamingInfo"));
    EXPECT_TRUE(log->Contains("Got API-Message: "));
    EXPECT_TRUE(log->Contains("GetCameraView"));
}

TEST_F(TcpServerTest, StartingTwiceFails) {
    try {
        server->Start(0);
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "The API server is already running");
    }
}

TEST_F(TcpServerTest, HostileFramesGetErrorsAndTheMessagesAroundThemStillRun) {
    Client client(server->Port());
    client.SendRaw("QZRAPI1\n");
    client.SendFrame(R"({"Command":"Fit","RequestId":1,"CommandParameters":[]})");
    client.SendFrame(std::string(2000, 'x'));  // above the limit: skipped
    client.SendFrame("{\"Command\":\"Fit\",\"RequestId\":2,\"Model\":\"\xc3\x28\"}");
    client.SendFrame("{not json");
    client.SendFrame(R"({"Command":"Fit","RequestId":3,"CommandParameters":[]})");
    const std::vector<std::pair<int, std::int64_t>> expected{{0, 1}, {3, -1}, {3, -1}, {3, -1}, {0, 3}};
    for (const auto& [code, id] : expected) {
        const auto result = client.Receive();
        ASSERT_TRUE(result);
        EXPECT_EQ((*result)["ErrorCode"].get<int>(), code) << result->dump();
        EXPECT_EQ((*result)["RequestId"].get<std::int64_t>(), id) << result->dump();
    }
    // A negative length cannot be read past: an error, then the end of the connection.
    client.SendRaw(std::string("\xff\xff\xff\xff", 4));
    const auto result = client.Receive();
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["ErrorCode"].get<int>(), 3);
    EXPECT_TRUE(client.Closed());
}

TEST_F(TcpServerTest, AWrongIdentifierClosesTheConnectionWithoutAnAnswer) {
    Client client(server->Port());
    client.SendRaw("HELLO!!\n");
    EXPECT_TRUE(client.Closed());
}

TEST_F(TcpServerTest, AStalledClientHoldsUpNoOneElse) {
    Client stalled(server->Port());
    stalled.SendRaw("QZRAPI1\n");
    // Half a frame, then nothing; and large results that it never reads.
    for (int i = 0; i < 30; ++i) {
        stalled.SendFrame(R"({"Command":"Fit","Condition":"big","CommandParameters":[]})");
    }
    stalled.SendRaw(std::string("\x00\x00\x00\x40{", 5));
    Client other(server->Port());
    other.SendRaw("QZRAPI1\n");
    for (int i = 0; i < 20; ++i) {
        other.SendFrame(R"({"Command":"Select","RequestId":)" + std::to_string(i) +
                        R"(,"CommandParameters":[]})");
        const auto result = other.Receive();
        ASSERT_TRUE(result);
        EXPECT_EQ((*result)["RequestId"].get<int>(), i);
    }
}

TEST_F(TcpServerTest, AResultLargerThanOneWriteArrivesWhole) {
    Client client(server->Port());
    client.SendRaw("QZRAPI1\n");
    client.SendFrame(R"({"Command":"Fit","Condition":"big","RequestId":5,"CommandParameters":[]})");
    const auto result = client.Receive();
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["ResultData"]["Padding"].get<std::string>().size(), 100000U);
}

TEST_F(TcpServerTest, AClientThatNeverReadsItsResultsIsLetGo) {
    Client client(server->Port());
    client.SendRaw("QZRAPI1\n");
    // About 30 MB of results against a limit of 1 MB, more than the system's socket buffers take.
    for (int i = 0; i < 300; ++i) {
        client.SendFrame(R"({"Command":"Fit","Condition":"big","CommandParameters":[]})");
    }
    for (int i = 0; i < 3000 && log->Count(core::LogLevel::Warning, "did not read") == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(server->ConnectionCount(), 0U);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "did not read its results was disconnected"), 1);
}

// A server of its own limits whose messages with the condition "hold" are kept unanswered, their receivers
// held, as the executors hold those of messages in work, until the test answers them.
class LimitedServer {
public:
    explicit LimitedServer(const std::filesystem::path& folder, TcpServer::Options options) {
        options.MaxFrameLength = 64 * 1024;
        shared::PortList::Options registry;
        registry.Folder = folder;
        options.PortRegistry = registry;
        server = std::make_unique<TcpServer>(options);
        server->OnApiMessage = [this](const ApiEventAgs& e) {
            if (e.CommandBatch->Condition == "hold") {
                const std::lock_guard lock(_lock);
                _held.push_back(e);
                return;
            }
            e.ResultCallbackHandler->ResultCallback(ErrorType::Success, std::string("OK"),
                                                    e.CommandBatch->RequestId, nullptr, false);
        };
        EXPECT_TRUE(server->Start(0));
    }
    std::size_t Held() const {
        const std::lock_guard lock(_lock);
        return _held.size();
    }
    // Answers the held messages and lets go of their receivers; how many there were.
    std::size_t AnswerHeld() {
        std::vector<ApiEventAgs> held;
        {
            const std::lock_guard lock(_lock);
            held.swap(_held);
        }
        for (const ApiEventAgs& e : held) {
            e.ResultCallbackHandler->ResultCallback(ErrorType::Success, std::string("OK"),
                                                    e.CommandBatch->RequestId, nullptr, false);
        }
        return held.size();
    }
    // A client that has sent the identifier and been answered once (the server has taken it in).
    std::unique_ptr<Client> Connected() {
        auto client = std::make_unique<Client>(server->Port());
        client->SendRaw("QZRAPI1\n");
        client->SendFrame(R"({"Command":"Fit","RequestId":1,"CommandParameters":[]})");
        EXPECT_TRUE(client->Receive());
        return client;
    }

    std::unique_ptr<TcpServer> server;

private:
    mutable std::mutex _lock;
    std::vector<ApiEventAgs> _held;
};

bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Clients that each send all but the last byte of a long frame take no more memory together than the
// limit: those whose frames began first are let go, with a warning, and the server serves on.
TEST_F(TcpServerTest, UnfinishedFramesOfAllClientsTogetherStayWithinTheirLimit) {
    TcpServer::Options options;
    options.MaxUnfinishedFrameBytes = 300 * 1024;
    LimitedServer limited(folder, options);
    const std::string frame = "\"" + std::string(60000, 'x') + "\"";
    const auto size = static_cast<std::uint32_t>(frame.size());
    const std::string length{static_cast<char>(size >> 24U), static_cast<char>(size >> 16U),
                             static_cast<char>(size >> 8U), static_cast<char>(size)};
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 12; ++i) {
        clients.push_back(limited.Connected());
        clients.back()->SendRaw(length + frame.substr(0, frame.size() - 1));
        // Each one's frame begins after the one before: the server holds its bytes, or has let one go.
        ASSERT_TRUE(WaitUntil([&] {
            return limited.server->UnfinishedFrameBytes() >= 60000 ||
                   log->Count(core::LogLevel::Warning, "unfinished messages") > 0;
        }));
        EXPECT_LE(limited.server->UnfinishedFrameBytes(), options.MaxUnfinishedFrameBytes);
    }
    ASSERT_TRUE(WaitUntil([&] { return log->Count(core::LogLevel::Warning, "unfinished messages") >= 6; }));
    EXPECT_LE(limited.server->UnfinishedFrameBytes(), options.MaxUnfinishedFrameBytes);
    EXPECT_TRUE(clients.front()->Closed());
    // The newest finishes its frame (a JSON text, not a command) and is answered.
    clients.back()->SendRaw(frame.substr(frame.size() - 1));
    const auto answer = clients.back()->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["ErrorCode"].get<int>(), 3);
    EXPECT_TRUE(limited.Connected());
}

// At the connection limit a new client is taken in, and the connection that has been quiet longest, and
// that nothing waits to answer, makes room for it; a connection idle past the limit is closed unless it
// waits for something (here a message in work, as an event callback waits).
TEST_F(TcpServerTest, QuietConnectionsMakeRoomAndIdleOnesAreClosed) {
    {
        TcpServer::Options options;
        options.MaxConnections = 3;
        LimitedServer limited(folder, options);
        auto waiting = limited.Connected();
        waiting->SendFrame(R"({"Command":"Fit","Condition":"hold","RequestId":2,"CommandParameters":[]})");
        ASSERT_TRUE(WaitUntil([&] { return limited.Held() == 1; }));
        auto quiet = limited.Connected();
        auto third = limited.Connected();
        auto fourth = limited.Connected();
        EXPECT_TRUE(quiet->Closed());
        EXPECT_EQ(log->Count(core::LogLevel::Warning, "closed to make room"), 1);
        limited.AnswerHeld();
        const auto held = waiting->Receive();
        ASSERT_TRUE(held);
        EXPECT_EQ((*held)["RequestId"].get<int>(), 2);
    }
    TcpServer::Options options;
    // Long enough for a client to be taken in on a busy machine.
    options.IdleLimit = 3s;
    LimitedServer limited(folder, options);
    auto waiting = limited.Connected();
    waiting->SendFrame(R"({"Command":"Fit","Condition":"hold","RequestId":2,"CommandParameters":[]})");
    ASSERT_TRUE(WaitUntil([&] { return limited.Held() == 1; }));
    auto idle = limited.Connected();
    EXPECT_TRUE(idle->Closed());
    EXPECT_GE(log->Count(core::LogLevel::Warning, "was closed"), 1);
    limited.AnswerHeld();
    EXPECT_TRUE(waiting->Receive());
}

// A client with many messages in work is read no further until some are done; meanwhile others are
// served, and nothing it sent is lost.
TEST_F(TcpServerTest, AClientIsReadNoFurtherWhileManyOfItsMessagesAreInWork) {
    TcpServer::Options options;
    options.MaxOutstandingMessages = 4;
    LimitedServer limited(folder, options);
    auto busy = limited.Connected();
    for (int i = 0; i < 10; ++i) {
        busy->SendFrame(R"({"Command":"Fit","Condition":"hold","RequestId":)" + std::to_string(100 + i) +
                        R"(,"CommandParameters":[]})");
    }
    ASSERT_TRUE(WaitUntil([&] { return limited.Held() == 4; }));
    auto other = limited.Connected();
    EXPECT_EQ(limited.Held(), 4U);
    std::vector<int> answered;
    while (answered.size() < 10) {
        ASSERT_TRUE(WaitUntil([&] { return limited.Held() > 0; }));
        const std::size_t count = limited.AnswerHeld();
        EXPECT_LE(count, 4U);
        for (std::size_t i = 0; i < count; ++i) {
            const auto result = busy->Receive();
            ASSERT_TRUE(result);
            answered.push_back((*result)["RequestId"].get<int>());
        }
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(answered[i], 100 + i);
    }
}

}  // namespace
}  // namespace qzr::api
