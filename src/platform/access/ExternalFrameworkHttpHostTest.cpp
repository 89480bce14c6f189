#include "platform/access/ExternalFrameworkHttpHost.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/services/InstanceLocator.h"
#include "platform/ExternalFrameworkHandler.h"
#include "platform/access/ExternalHttpRequestHandler.h"
#include "platform/access/RequestHandlerFactory.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

// Speaks the stand-in host library's echo language: a request becomes "echo:" and the replies the test
// scripted for its address; "c:<bytes>" reads as a chunk, "s:<code>:<text>" as the summary.
class EchoCodec final : public IExternalHttpMessageCodec, public IExternalFrameworkCodec {
public:
    std::vector<std::uint8_t> EncodeRequest(const HttpRequestMessage& request) const override {
        const std::string text = "echo:" + Script.at(request.Uri);
        return {text.begin(), text.end()};
    }
    std::optional<HostReply> DecodeReply(std::span<const std::uint8_t> reply) const override {
        const std::string text(reply.begin(), reply.end());
        if (text.rfind("c:", 0) == 0) {
            return DownloadChunk{ByteArray(text.begin() + 2, text.end())};
        }
        if (text.rfind("s:", 0) == 0) {
            const auto colon = text.find(':', 2);
            return DownloadSummary{std::stoi(text.substr(2, colon - 2)), text.substr(colon + 1), {}};
        }
        return std::nullopt;
    }
    std::vector<std::uint8_t> EncodeTestMessage() const override { return {'p', 'r', 'o', 'b', 'e'}; }
    std::optional<bool> DecodeTestResult(std::span<const std::uint8_t> reply) const override {
        return std::string(reply.begin(), reply.end()) == "available";
    }

    std::map<std::string, std::string> Script;
};

class ExternalFrameworkHttpHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ExternalFrameworkHandler::Options options;
        options.libraryPath = std::filesystem::path(QZR_TEST_HOSTFRAMEWORK);
        options.codec = codec;
        ExternalFrameworkHandler::Configure(options);
        ASSERT_TRUE(ExternalFrameworkHandler::Initialize());
        ASSERT_TRUE(ExternalFrameworkHandler::TestAvailability());
        host = std::make_shared<ExternalFrameworkHttpHost>(codec);
        env.Host = host.get();
    }
    void TearDown() override {
        env.Host = nullptr;
        ExternalFrameworkHandler::Configure({});
    }

    std::shared_ptr<RequestHandlerBase> Run(const std::string& url) {
        auto path = std::make_shared<RequestPath>(url);
        path->HttpRequestOptions->ChunkSize = 3;
        auto handler = env.Handlers().Create(path, nullptr);
        EXPECT_NE(dynamic_cast<ExternalHttpRequestHandler*>(handler.get()), nullptr);
        EXPECT_TRUE(env.RunUntil([&] { return handler->IsDone(); }));
        return handler;
    }

    testing::RequestTestEnvironment env;
    std::shared_ptr<EchoCodec> codec = std::make_shared<EchoCodec>();
    std::shared_ptr<ExternalFrameworkHttpHost> host;
};

TEST_F(ExternalFrameworkHttpHostTest, TransfersGoThroughTheNativeLibrary) {
    codec->Script["https://host/a.bytes"] = "c:abc|c:def|c:g|s:200:";
    auto handler = Run("https://host/a.bytes");
    EXPECT_TRUE(IsNullOrWhiteSpace(handler->ErrorMessage()));
    EXPECT_EQ(handler->ResponseCode(), 200);
    ASSERT_NE(handler->Buffer(), nullptr);
    EXPECT_EQ(handler->Buffer()->PieceSize, 3);
    const auto bytes = handler->Buffer()->ToArray();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdefg");
    EXPECT_EQ(handler->Buffer()->Length, 7);
}

TEST_F(ExternalFrameworkHttpHostTest, ChunksThatBreakTheStreamRulesFailTheRequest) {
    codec->Script["https://host/b.bytes"] = "c:ab|c:cde|s:200:";
    auto handler = Run("https://host/b.bytes");
    EXPECT_EQ(handler->ErrorMessage(), "Exception while downloading");
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "Error while downloading 'https://host/b.bytes'"), 1);
}

}  // namespace
}  // namespace qzr::platform
