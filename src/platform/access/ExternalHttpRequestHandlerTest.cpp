#include "platform/access/ExternalHttpRequestHandler.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/CustomThreadPool.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/RequestHandlerFactory.h"
#include "shared/uri/PathHelper.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

// Stands in for a hosting program's framework: serves the files of a folder by address path, in chunks
// of the request's size, then a summary.
class FolderHttpHost final : public IExternalHttpHost {
public:
    explicit FolderHttpHost(std::filesystem::path root) : _root(std::move(root)) {}

    void Send(const HttpRequestMessage& request,
              const std::function<void(const HostReply&)>& onReply) override {
        Requests.push_back(request);
        if (ThrowOnSend) {
            throw base::IOError("host crashed");
        }
        const auto uri = shared::Uri::Parse(request.Uri);
        const std::string name = uri.AbsolutePath().substr(1);
        if (!shared::PathHelper::IsSafeRelativePath(name) ||
            !std::filesystem::is_regular_file(_root / name)) {
            onReply(DownloadChunk{ByteArray{'n', 'o'}});
            onReply(DownloadSummary{404, "Not Found", {}});
            return;
        }
        if (name == "secure.txt") {
            onReply(DownloadSummary{401, "Unauthorized", {{"WWW-Authenticate", {"Basic realm=\"x\""}}}});
            return;
        }
        std::ifstream in(_root / name, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t chunk = static_cast<std::size_t>(request.ChunkSize);
        for (std::size_t offset = 0; offset < content.size(); offset += chunk) {
            const std::string piece = content.substr(offset, chunk);
            onReply(DownloadChunk{ByteArray(piece.begin(), piece.end())});
        }
        if (!SkipSummary) {
            onReply(DownloadSummary{200, "", {}});
        }
    }

    std::vector<HttpRequestMessage> Requests;
    bool ThrowOnSend = false;
    bool SkipSummary = false;

private:
    std::filesystem::path _root;
};

class ExternalHttpRequestHandlerTest : public ::testing::Test {
protected:
    ExternalHttpRequestHandlerTest() {
        root = std::filesystem::temp_directory_path() /
               ("qzr-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root);
        std::ofstream(root / "model.bytes", std::ios::binary) << "0123456789";
        std::ofstream(root / "secure.txt") << "x";
        host = std::make_shared<FolderHttpHost>(root);
        env.Host = host.get();
    }
    ~ExternalHttpRequestHandlerTest() override {
        env.Host = nullptr;
        std::filesystem::remove_all(root);
    }

    std::shared_ptr<RequestHandlerBase> Run(const std::string& name, bool optional = false) {
        auto path = std::make_shared<RequestPath>("https://host/" + name);
        path->IsOptionalFile = optional;
        path->HttpRequestOptions->ChunkSize = 4;
        auto handler = env.Handlers().Create(path, [this](bool basic) { authCalls.push_back(basic); });
        EXPECT_TRUE(env.RunUntil([&] { return handler->IsDone(); }));
        return handler;
    }

    testing::RequestTestEnvironment env;
    std::filesystem::path root;
    std::shared_ptr<FolderHttpHost> host;
    std::vector<bool> authCalls;
};

TEST_F(ExternalHttpRequestHandlerTest, HostServesTheFileInChunks) {
    auto handler = Run("model.bytes");
    ASSERT_NE(dynamic_cast<ExternalHttpRequestHandler*>(handler.get()), nullptr);
    EXPECT_TRUE(IsNullOrWhiteSpace(handler->ErrorMessage()));
    EXPECT_EQ(handler->ResponseCode(), 200);
    ASSERT_NE(handler->Buffer(), nullptr);
    EXPECT_EQ(handler->Buffer()->PieceSize, 4);
    const auto bytes = handler->Buffer()->ToArray();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    EXPECT_EQ(authCalls, std::vector<bool>{false});
    ASSERT_EQ(host->Requests.size(), 1u);
    EXPECT_EQ(host->Requests[0].Method, "Get");
    EXPECT_EQ(host->Requests[0].ChunkSize, 4);
}

TEST_F(ExternalHttpRequestHandlerTest, MissingFileEndsWithTheHostsAnswer) {
    auto handler = Run("absent.bytes");
    EXPECT_EQ(handler->ErrorMessage(), "Not Found");
    EXPECT_EQ(handler->ResponseCode(), 404);
    EXPECT_EQ(
        env.Log->Count(core::LogLevel::Error, "Loading \"https://host/absent.bytes\" failed: Not Found"), 1);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "[https://host/absent.bytes] Status 404: \nno"), 1);
    EXPECT_EQ(env.StatusBar.Calls, 1);
}

TEST_F(ExternalHttpRequestHandlerTest, UnauthorizedIsLoggedEvenForOptionalFilesAndReportsTheChallenge) {
    auto handler = Run("secure.txt", true);
    EXPECT_EQ(handler->ResponseCode(), 401);
    EXPECT_EQ(authCalls, std::vector<bool>{true});
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "Status 401"), 1);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "Loading "), 0);
}

TEST_F(ExternalHttpRequestHandlerTest, HostFailuresEndAsFailedRequests) {
    host->ThrowOnSend = true;
    auto thrown = Run("model.bytes");
    EXPECT_EQ(thrown->ErrorMessage(), "Exception while downloading");
    EXPECT_EQ(thrown->ResponseCode(), 0);
    EXPECT_EQ(thrown->Buffer(), nullptr);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "Error while downloading 'https://host/model.bytes'"), 1);

    host->ThrowOnSend = false;
    host->SkipSummary = true;
    auto silent = Run("model.bytes");
    EXPECT_EQ(silent->ErrorMessage(), "Not started");
    EXPECT_EQ(silent->ResponseCode(), 0);
}

TEST_F(ExternalHttpRequestHandlerTest, ACallbackMayDisposeTheHandlerWhileItsResultsAreCopied) {
    auto path = std::make_shared<RequestPath>("https://host/secure.txt");
    auto holder = std::make_shared<std::shared_ptr<RequestHandlerBase>>();
    int calls = 0;
    auto handler = env.Handlers().Create(path, [holder, &calls](bool) {
        ++calls;
        (*holder)->Dispose();
    });
    *holder = handler;
    EXPECT_TRUE(env.RunUntil([&] { return handler->IsDone(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handler->ResponseCode(), 401);
    holder->reset();
}

// A host that holds every call until it is released, and serialises them as a real host does.
class HeldHttpHost final : public IExternalHttpHost {
public:
    void Send(const HttpRequestMessage&, const std::function<void(const HostReply&)>& onReply) override {
        std::lock_guard serial(_callLock);
        std::unique_lock lock(_lock);
        _released.wait(lock, [this] { return _open; });
        onReply(DownloadSummary{200, "", {}});
    }
    void Release() {
        {
            std::lock_guard lock(_lock);
            _open = true;
        }
        _released.notify_all();
    }

private:
    std::mutex _callLock;
    std::mutex _lock;
    std::condition_variable _released;
    bool _open = false;
};

TEST(ExternalHttpRequestHostTest, DownloadsWaitingForTheHostLeaveTheWorkerPoolFree) {
    testing::RequestTestEnvironment env;
    auto host = std::make_shared<HeldHttpHost>();
    env.Host = host.get();
    std::vector<std::shared_ptr<RequestHandlerBase>> downloads;
    const int inFlight = core::AsyncJob::ThreadPool().ThreadLimit() + 2;
    for (int i = 0; i < inFlight; ++i) {
        downloads.push_back(env.Handlers().Create(
            std::make_shared<RequestPath>("https://host/node" + std::to_string(i) + ".bytes"), [](bool) {}));
    }
    auto decode = std::make_shared<core::VoidAsyncJob>([] {});
    decode->Start();
    // Blocks for ever when the downloads hold every slot of the pool.
    const bool decoded = env.RunUntil([&] { return decode->IsDone(); });
    host->Release();
    EXPECT_TRUE(decoded);
    for (const auto& download : downloads) {
        EXPECT_TRUE(env.RunUntil([&] { return download->IsDone(); }));
        EXPECT_EQ(download->ResponseCode(), 200);
    }
    env.Host = nullptr;
}

}  // namespace
}  // namespace qzr::platform
