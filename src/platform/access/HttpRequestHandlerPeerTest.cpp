/*
 * Runs the handler and the real HTTP client against an nginx server started for each test, to
 * check what a scripted transport cannot show: redirects, error pages, basic authentication,
 * fragment sizes and the form of the sent body. SetUp starts the server and writes its files; Run
 * then creates a handler through the factory and turns frames until it is done. Where nginx is not
 * installed, the tests are skipped.
 */
#include "platform/access/HttpRequestHandler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/access/FileDownload.h"
#include "platform/access/RequestHandlerFactory.h"
#include "testing/core/NginxServer.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

// nginx has a request body for its log only where a location reads it, which proxy_pass does and
// return does not. So /echo logs the body and passes the request on to /sink, which answers with
// the method and content type it received. {prefix} and {port} are not nginx syntax and have to be
// replaced before nginx reads the text.
constexpr const char* Locations = R"(
    location = /fail { return 500; }
    location = /redirect { return 302 /files/small.txt; }
    location /protected/ { auth_basic "plant"; auth_basic_user_file {prefix}/htpasswd; }
    location = /echo { proxy_pass http://127.0.0.1:{port}/sink; access_log {prefix}/body.log body; }
    location = /sink { return 200 "$request_method $content_type"; }
)";

class HttpRequestHandlerPeerTest : public ::testing::Test {
protected:
    // The skip and the ASSERT checks return from the function they stand in, so they belong here
    // and not in a constructor. GoogleTest does not run the test body after either.
    void SetUp() override {
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        server = std::make_unique<testing::NginxServer>(Locations);
        ASSERT_TRUE(server->Running()) << server->Error();
        ASSERT_TRUE(server->AddBasicUser("ann", "s3cret"));
        server->WriteFile("files/small.txt", "small");
        server->WriteFile("protected/plan.txt", "plan");
    }

    std::shared_ptr<RequestPath> PathTo(const std::string& path) {
        return std::make_shared<RequestPath>(server->BaseUrl() + path);
    }

    std::shared_ptr<RequestHandlerBase> Run(std::shared_ptr<RequestPath> path) {
        auto handler =
            env.Handlers().Create(std::move(path), [this](bool basic) { authCalls.push_back(basic); });
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(env.RunUntil([&] { return handler->IsDone(); }));
        return handler;
    }

    // No buffer and an empty buffer both give an empty text; a test that must tell them apart has
    // to check the pointer itself.
    static std::string Text(const RequestHandlerBase& handler) {
        if (!handler.Buffer()) {
            return {};
        }
        const auto bytes = handler.Buffer()->ToArray();
        return std::string(bytes.begin(), bytes.end());
    }

    // Declared before the environment, so the server is destroyed after it.
    std::unique_ptr<testing::NginxServer> server;
    testing::RequestTestEnvironment env;
    std::vector<bool> authCalls;
};

TEST_F(HttpRequestHandlerPeerTest, OutcomesOfRealAnswers) {
    struct Case {
        std::string path;
        std::int64_t code;
        std::optional<std::string> error;
        std::string body;
    };
    // An empty body in a row stands for "some error page". The redirect row expects the code and
    // the body of its target, since redirects are followed by default.
    const std::vector<Case> cases = {
        {"/files/small.txt", 200, std::nullopt, "small"},
        {"/redirect", 200, std::nullopt, "small"},
        {"/files/none.txt", 404, "Not Found", ""},
        {"/fail", 500, "Internal Server Error", ""},
    };
    for (const auto& c : cases) {
        auto handler = Run(PathTo(c.path));
        ASSERT_NE(dynamic_cast<HttpRequestHandler*>(handler.get()), nullptr);
        EXPECT_EQ(handler->ResponseCode(), c.code) << c.path;
        EXPECT_EQ(handler->ErrorMessage(), c.error) << c.path;
        ASSERT_NE(handler->Buffer(), nullptr) << c.path;
        if (!c.body.empty()) {
            EXPECT_EQ(Text(*handler), c.body);
        } else {
            // The standard error pages of nginx show the status code, so the number is enough to
            // recognise them.
            EXPECT_NE(Text(*handler).find(std::to_string(c.code)), std::string::npos) << "error page";
        }
    }
    EXPECT_EQ(authCalls, std::vector<bool>(cases.size(), false));
    // The log line names the requested address and the one finally reached; without a redirect
    // they are the same.
    EXPECT_EQ(
        env.Log->Count(core::LogLevel::Error, "Loading \"" + server->BaseUrl() + "/files/none.txt\" (" +
                                                  server->BaseUrl() + "/files/none.txt) failed: Not Found"),
        1);
    // Only the 404 and the 500 reach the status bar.
    EXPECT_EQ(env.StatusBar.Messages.size(), 2u);
}

TEST_F(HttpRequestHandlerPeerTest, BasicChallengeThenCredentials) {
    auto anonymous = Run(PathTo("/protected/plan.txt"));
    EXPECT_EQ(anonymous->ResponseCode(), 401);
    // The handler does not try again after the challenge. It reports true, and the caller starts a
    // second request with credentials.
    EXPECT_EQ(authCalls, std::vector<bool>{true});

    auto path = PathTo("/protected/plan.txt");
    path->HttpRequestOptions->AuthenticationData = AuthenticationValues{"ann", "s3cret", nullptr};
    auto admitted = Run(path);
    EXPECT_EQ(admitted->ResponseCode(), 200);
    EXPECT_EQ(Text(*admitted), "plan");
    EXPECT_EQ(authCalls, (std::vector<bool>{true, false}));
}

TEST_F(HttpRequestHandlerPeerTest, LargeFileIsKeptInFragments) {
    // Five full mebibytes and seven bytes make six chunks: index 4 is the last full one, and index
    // 5 holds the remaining 7 bytes.
    const std::string content = server->WriteRandomFile("files/large.bin", 5 * 1024 * 1024 + 7);
    auto path = PathTo("/files/large.bin");
    path->HttpRequestOptions->ChunkSize = 1 << 20;
    auto handler = Run(path);
    ASSERT_EQ(handler->ResponseCode(), 200);
    ASSERT_EQ(handler->Buffer()->Chunks.size(), 6u);
    EXPECT_EQ(handler->Buffer()->Chunks[4].size(), 1u << 20);
    EXPECT_EQ(handler->Buffer()->Chunks[5].size(), 7u);
    EXPECT_EQ(Text(*handler), content);
}

TEST_F(HttpRequestHandlerPeerTest, PostedJsonAndFormsArriveWithTheirTypes) {
    auto json =
        std::make_shared<RequestPath>(server->BaseUrl() + "/echo", HttpRequestOptions::Template_Post());
    json->HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{'[', ']'});
    EXPECT_EQ(Text(*Run(json)), "POST application/json");

    auto form = PathTo("/echo");
    form->HttpRequestOptions->Method = HttpMethod::Post;
    // Data and a content type are set on purpose next to the form: the multipart type that arrives
    // shows that the form wins.
    form->HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{'x'});
    form->HttpRequestOptions->ContentType = "text/plain";
    form->HttpRequestOptions->FormData = std::make_shared<MultipartFormDataContent>();
    form->HttpRequestOptions->FormData->Files.emplace_back("shot.png", ByteArray{1, 2, 3});
    // Only the beginning is compared, because the boundary after it is not known in advance.
    EXPECT_EQ(Text(*Run(form)).rfind("POST multipart/form-data; boundary=", 0), 0u);
    // nginx writes its log after it has answered, so the test waits for the entry. It also escapes
    // a quotation mark in the log as \x22.
    EXPECT_NE(server->WaitForLog("shot.png", "body.log").find("filename=\\x22shot.png\\x22"),
              std::string::npos);
}

TEST_F(HttpRequestHandlerPeerTest, DownloadJobReadsServerAndLocalFilesAlike) {
    const auto local = server->Root() / "files" / "small.txt";
    for (const std::string& target : {server->BaseUrl() + "/files/small.txt", local.string()}) {
        // Declared inside the loop, so the second target cannot pass with the bytes of the first.
        shared::ChunkedData received;
        auto job = std::make_shared<FileDownload>(
            std::make_shared<RequestPath>(target),
            FileDownload::BytesCallback([&](shared::ChunkedData d) { received = d; }));
        env.Executor.EnqueueJob(job);
        ASSERT_TRUE(env.RunUntil([&] { return job->IsFinished(); }));
        ASSERT_NE(received, nullptr) << target;
        const auto bytes = received->ToArray();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "small") << target;
    }
}

}  // namespace
}  // namespace qzr::platform
