// Round trips of a trivial command (GetCameraView) over the command API's TCP port: a client sends one framed
// JSON message and waits for its framed result, with one client and with eight at once, and the time of one
// such round trip. The frames run back to back on a thread of their own, as the viewer's main thread runs
// them when work arrives; the camera is a fixed pose.
//
// Baseline: the same bytes (the same request and a result of the same size) echoed by a plain loopback
// server thread, which shows what the sockets alone cost.
//
// A screenshot's round trip (TakeScreenshot at the default size, 1500 x 1061): the viewer hands over a
// picture of fixed pixels, which the command encodes as JPEG (quality 90), writes in Base64 into its result
// and sends; the rendering itself is the graphics card's and is not part of it. Baseline: the same pixels
// encoded and written in Base64 directly, without the API.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FixedGeometryTranslation.h"
#include "QuietLogger.h"
#include "api/commands/ApiResult.h"
#include "api/controller/ApiController.h"
#include "api/server/TcpServer.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/crypto/Base64.h"
#include "shared/images/ImageCodec.h"

namespace {

using namespace qzr;

class FixedViewer final : public api::IViewerCommands {
public:
    bool DefaultConfigLoaded() const override { return true; }
    std::string LoadedModelPath() const override { return "/models/bench"; }
    bool OpenModel(const std::string&, bool) override { return false; }
    core::Routine FindElements(std::string, model::AttributeSource, bool,
                               std::function<void(std::vector<api::ElementIdentifier>)> onFound) override {
        onFound({});
        co_return;
    }
    void Select(const std::vector<api::ElementIdentifier>&, bool) override {}
    void ClearSelection() override {}
    void Fit(const std::vector<api::ElementIdentifier>&, bool) override {}
    std::optional<CameraPose> Camera() const override {
        return CameraPose{math::types::Vector3(10.0F, 20.0F, 30.0F),
                          math::types::Quaternion::Euler(10.0F, 20.0F, 0.0F)};
    }
    void SetCamera(const CameraPose&) override {}
    core::Routine TakeScreenshot(model::render::ScreenshotParameters parameters,
                                 std::function<void(std::vector<std::uint8_t>)> onTaken) override {
        onTaken(shared::ImageCodec::EncodeJpeg(Picture(), parameters.CompressionQuality.value_or(90)));
        co_return;
    }

    // A picture of the default size with some detail in it.
    static const shared::Image& Picture() {
        static const shared::Image picture = [] {
            shared::Image image;
            image.width = model::render::ScreenshotParameters::ScreenshotWidth;
            image.height = model::render::ScreenshotParameters::ScreenshotHeight;
            image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                              4U);
            for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
                const std::size_t pixel = i / 4;
                image.rgba[i] = static_cast<std::uint8_t>(pixel % 251U);
                image.rgba[i + 1] = static_cast<std::uint8_t>((pixel / 1500U) % 241U);
                image.rgba[i + 2] = static_cast<std::uint8_t>((pixel * 7U) % 239U);
                image.rgba[i + 3] = 255;
            }
            return image;
        }();
        return picture;
    }
};

const std::string kRequest = R"({"Command":"GetCameraView","RequestId":7,"CommandParameters":[]})";

std::string Frame(const std::string& text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    return std::string{static_cast<char>(size >> 24U), static_cast<char>(size >> 16U),
                       static_cast<char>(size >> 8U), static_cast<char>(size)} +
           text;
}

bool ReadExactly(int fd, char* out, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd, out + got, count - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one frame; its size, or -1.
long ReadFrame(int fd, std::string& buffer) {
    char length[4];
    if (!ReadExactly(fd, length, 4)) {
        return -1;
    }
    std::uint32_t size = 0;
    for (const char c : length) {
        size = (size << 8U) | static_cast<unsigned char>(c);
    }
    buffer.resize(size);
    return ReadExactly(fd, buffer.data(), size) ? static_cast<long>(size) : -1;
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The viewer's side: the frames on their own thread, the controller and the TCP server.
class ApiUnderTest {
public:
    ApiUnderTest() {
        core::SetLogger(std::make_shared<bench::QuietLogger>());
        math::Extensions::SetGeometryTranslationProvider(_translation);
        std::promise<void> ready;
        auto started = ready.get_future();
        _frames = std::thread([this, &ready] {
            core::ExecutionController jobs;
            api::ApiController controller(_viewer);
            controller.Start();
            api::TcpServer::Options options;
            shared::PortList::Options registry = shared::PortList::DefaultOptions();
            registry.Folder =
                std::filesystem::temp_directory_path() / ("qzr-bench-" + std::to_string(::getpid()));
            options.PortRegistry = registry;
            api::TcpServer server(options);
            server.OnApiMessage = [&controller](const api::ApiEventAgs& e) {
                controller.Server_OnApiMessage(e);
            };
            server.Start(0);
            _port = server.Port();
            ready.set_value();
            while (!_stop.load()) {
                jobs.Step();
                jobs.EndOfFrame();
            }
            server.Stop();
            std::filesystem::remove_all(registry.Folder);
        });
        started.wait();
    }
    ~ApiUnderTest() {
        _stop = true;
        _frames.join();
    }
    int Port() const { return _port; }
    int Connect() const {
        const int fd = ::Connect(_port);
        ::send(fd, "QZRAPI1\n", 8, MSG_NOSIGNAL);
        return fd;
    }

private:
    FixedViewer _viewer;
    // The model's geometry translation, as a loaded model gives it.
    std::shared_ptr<bench::FixedGeometryTranslation> _translation =
        std::make_shared<bench::FixedGeometryTranslation>(math::Vector3D(100, 5, -40));
    std::atomic<bool> _stop{false};
    int _port = 0;
    std::thread _frames;
};

// Echoes each frame with a reply of the viewer's result size.
class EchoServer {
public:
    explicit EchoServer(std::size_t replySize) : _reply(Frame(std::string(replySize, ' '))) {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(_listener, 64);
        socklen_t size = sizeof(address);
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size);
        _port = ntohs(address.sin_port);
        _accepting = std::thread([this] {
            for (;;) {
                const int fd = ::accept(_listener, nullptr, nullptr);
                if (fd < 0) {
                    return;
                }
                int yes = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
                std::thread([this, fd] {
                    std::string buffer;
                    while (ReadFrame(fd, buffer) >= 0) {
                        ::send(fd, _reply.data(), _reply.size(), MSG_NOSIGNAL);
                    }
                    ::close(fd);
                }).detach();
            }
        });
    }
    ~EchoServer() {
        ::shutdown(_listener, SHUT_RDWR);
        ::close(_listener);
        _accepting.join();
    }
    int Port() const { return _port; }

private:
    std::string _reply;
    int _listener = -1;
    int _port = 0;
    std::thread _accepting;
};

ApiUnderTest& Api() {
    static ApiUnderTest api;
    return api;
}

std::size_t ResultSize() {
    static const std::size_t size = [] {
        const int fd = Api().Connect();
        const std::string request = Frame(kRequest);
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string buffer;
        const long got = ReadFrame(fd, buffer);
        ::close(fd);
        return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
    }();
    return size;
}

EchoServer& Echo() {
    static EchoServer echo(ResultSize());
    return echo;
}

void RoundTrips(benchmark::State& state, int fd) {
    const std::string request = Frame(kRequest);
    std::string buffer;
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (ReadFrame(fd, buffer) < 0) {
            state.SkipWithError("the connection ended");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ApiGetCameraViewRoundTrips(benchmark::State& state) {
    const int fd = Api().Connect();
    RoundTrips(state, fd);
    ::close(fd);
}
BENCHMARK(BM_ApiGetCameraViewRoundTrips)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ApiTakeScreenshotRoundTrip(benchmark::State& state) {
    const int fd = Api().Connect();
    const std::string request = Frame(R"({"Command":"TakeScreenshot","RequestId":8,"CommandParameters":[]})");
    std::string buffer;
    long bytes = 0;
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        bytes = ReadFrame(fd, buffer);
        if (bytes < 0) {
            state.SkipWithError("the connection ended");
            break;
        }
    }
    ::close(fd);
    state.counters["result_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ApiTakeScreenshotRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ScreenshotEncodeBaseline(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text =
            shared::Base64::Encode(shared::ImageCodec::EncodeJpeg(FixedViewer::Picture(), 90));
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["base64_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ScreenshotEncodeBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LoopbackEchoBaseline(benchmark::State& state) {
    const int fd = ::Connect(Echo().Port());
    RoundTrips(state, fd);
    ::close(fd);
}
BENCHMARK(BM_LoopbackEchoBaseline)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
