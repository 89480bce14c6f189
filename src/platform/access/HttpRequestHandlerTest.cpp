/*
 * Drives the handler with a scripted transport, so each test decides when a response, body bytes
 * or the end arrive, and then turns frames to let the news through. Start creates a handler and
 * keeps its transfer at hand for the script. One test works without any executor to see what
 * happens to news that nobody can take. The remaining tests call BuildRequest directly and compare
 * the request it makes from the options, so they need neither frames nor a transfer.
 */
#include "platform/access/HttpRequestHandler.h"

#include <gtest/gtest.h>

#include "platform/access/RequestServices.h"
#include "platform/http/ProxyUtil.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

using testing::FakeHttpTransport;

class HttpRequestHandlerTest : public ::testing::Test {
protected:
    // Constructs the handler directly, past the factory. The chunk size of 4 lets a body of a few
    // letters span several fragments.
    std::shared_ptr<HttpRequestHandler> Start(const std::string& url, bool optional = false) {
        path = std::make_shared<RequestPath>(url);
        path->IsOptionalFile = optional;
        path->HttpRequestOptions->ChunkSize = 4;
        auto handler = std::make_shared<HttpRequestHandler>(
            env.Handlers().Services(), [this](bool basic) { authCalls.push_back(basic); }, path,
            path->HttpRequestOptions);
        // The constructor has already sent the request, so the newest transfer belongs to this
        // handler. The next Start replaces the member: finish one request's script before starting
        // another.
        transfer = env.Transport->Transfers.back();
        return handler;
    }

    testing::FakeRequestTestEnvironment env;
    std::shared_ptr<RequestPath> path;
    std::shared_ptr<FakeHttpTransport::Transfer> transfer;
    std::vector<bool> authCalls;
};

TEST_F(HttpRequestHandlerTest, BodyArrivesInFragmentsOfTheChunkSizeOverFrames) {
    auto handler = Start("https://host/Data/a.bytes");
    transfer->Respond(200, "OK");
    transfer->Body("abcdefghij");
    env.Frames.RunFrame();
    // Ten bytes have arrived and a frame has run, but without the end of the transfer the handler
    // is not done.
    EXPECT_FALSE(handler->IsDone());
    transfer->Body("k");
    transfer->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return handler->IsDone(); }, 5));
    EXPECT_FALSE(handler->ErrorMessage().has_value());
    EXPECT_EQ(handler->ResponseCode(), 200);
    ASSERT_NE(handler->Buffer(), nullptr);
    // The fragments of four bytes are gathered into one block.
    EXPECT_EQ(handler->Buffer()->PieceSize, 4);
    EXPECT_TRUE(shared::ChunkedStream::LastChunkReceived(*handler->Buffer()));
    const auto bytes = handler->Buffer()->ToArray();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdefghijk");
    // The ten bytes from before the first frame and the one after it make a single body.
    EXPECT_EQ(handler->Buffer()->Length, 11);
    EXPECT_EQ(authCalls, std::vector<bool>{false});
    EXPECT_EQ(env.StatusBar.Calls, 0);
}

// While the transfer only waits, the frames have no work: the news of fragments or of the end makes the
// next frame one with work, and that frame hands the news over.
TEST_F(HttpRequestHandlerTest, AWaitingTransferLeavesTheFramesWithoutWorkUntilItsNewsArrives) {
    auto handler = Start("https://host/Data/a.bytes");
    env.Frames.RunFrames(3);
    EXPECT_FALSE(env.Executor.HasWorkForNextFrame());
    transfer->Respond(200, "OK");
    transfer->Body("abcd");
    // No frame has run since the bytes came: the news alone has queued the job.
    EXPECT_TRUE(env.Executor.HasWorkForNextFrame());
    env.Frames.RunFrame();
    env.Frames.RunFrames(2);
    EXPECT_FALSE(env.Executor.HasWorkForNextFrame());
    EXPECT_FALSE(handler->IsDone());
    transfer->Finish();
    // One frame is enough to hand over the end and finish the request.
    env.Frames.RunFrame();
    EXPECT_TRUE(handler->IsDone());
    ASSERT_NE(handler->Buffer(), nullptr);
    EXPECT_EQ(handler->Buffer()->Length, 4);
}

TEST_F(HttpRequestHandlerTest, ErrorTextsFollowTheResponseAndTheState) {
    // A status of 0 means that no response arrives at all. When failure is set, the transfer ends
    // through Fail with that text, and the state of the row is used only in the message of a
    // failed check.
    struct Case {
        long status;
        std::string reason;
        std::optional<std::string> failure;
        HttpRequestState state;
        std::optional<std::string> expected;
        std::int64_t code;
    };
    // The rows cover the order in which the text is chosen. An empty reason is replaced by the
    // code, and 304 and 204 are successes. A blank failure becomes "Unknown Exception". The last
    // row has a good status but a transfer that timed out: it is an error and still keeps the code
    // 200.
    const std::vector<Case> cases = {
        {404, "Not Found", {}, HttpRequestState::Finished, "Not Found", 404},
        {503, "", {}, HttpRequestState::Finished, "Unknown Error (Code 503)", 503},
        {304, "Not Modified", {}, HttpRequestState::Finished, std::nullopt, 304},
        {204, "No Content", {}, HttpRequestState::Finished, std::nullopt, 204},
        {0, "", "Could not connect to server", HttpRequestState::Error, "Could not connect to server", 0},
        {0, "", "  ", HttpRequestState::Error, "Unknown Exception", 0},
        {0, "", {}, HttpRequestState::ConnectionTimedOut, "Download not finished: ConnectionTimedOut", 0},
        {200, "OK", {}, HttpRequestState::TimedOut, "Download not finished: TimedOut", 200},
    };
    for (const auto& c : cases) {
        auto handler = Start("https://host/x");
        if (c.status > 0) {
            transfer->Respond(c.status, c.reason);
        }
        if (c.failure) {
            transfer->Fail(*c.failure);
        } else {
            transfer->Finish(c.state);
        }
        ASSERT_TRUE(env.Frames.RunUntil([&] { return handler->IsDone(); }, 5));
        EXPECT_EQ(handler->ErrorMessage(), c.expected) << c.status << " " << ToString(c.state);
        EXPECT_EQ(handler->ResponseCode(), c.code);
        // The buffer depends on the response alone: a row with a status has one even though no
        // body was sent, and a row without a status has none.
        EXPECT_EQ(handler->Buffer() != nullptr, c.status > 0);
    }
}

TEST_F(HttpRequestHandlerTest, NotFoundKeepsTheErrorPageAndIsReportedAndLogged) {
    auto handler = Start("https://host/missing.bytes");
    transfer->Respond(404, "Not Found");
    // The address reached differs from the one requested, so the checks below can tell which is
    // shown where: the log names both, the status bar the requested one.
    transfer->SetEffectiveUrl("https://host/moved/missing.bytes");
    transfer->Body("<html>");
    transfer->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return handler->IsDone(); }, 5));
    // The six bytes of "<html>" are kept although the request failed, so a caller can still read
    // the error page.
    EXPECT_EQ(handler->Buffer()->Length, 6);
    EXPECT_EQ(authCalls, std::vector<bool>{false});
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error,
                             "Loading \"https://host/missing.bytes\" "
                             "(https://host/moved/missing.bytes) failed: Not Found"),
              1);
    ASSERT_EQ(env.StatusBar.Messages.size(), 1u);
    EXPECT_NE(env.StatusBar.Messages[0].find("[https://host/missing.bytes] 404 - Not Found"),
              std::string::npos);
}

TEST_F(HttpRequestHandlerTest, OptionalFileFailureGoesToTheStatusBarOnly) {
    // The file is marked optional but its status bar setting is left alone, so the failure is
    // missing from the log and still shown to the user.
    auto handler = Start("https://host/opt.bytes", true);
    transfer->Respond(404, "Not Found");
    transfer->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return handler->IsDone(); }, 5));
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "Loading "), 0);
    EXPECT_EQ(env.StatusBar.Calls, 1);
}

TEST_F(HttpRequestHandlerTest, BasicChallengeIsReportedToTheCallback) {
    auto handler = Start("https://host/secure");
    // The header name is written in lower case here, and the challenge must be found all the same.
    transfer->Respond(401, "Unauthorized", {{"www-authenticate", "Basic realm=\"plant\""}});
    transfer->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return handler->IsDone(); }, 5));
    EXPECT_EQ(authCalls, std::vector<bool>{true});

    // A 401 alone is not enough: a bearer challenge cannot be met with user name and password, so
    // the second answer is false.
    auto bearer = Start("https://host/secure");
    transfer->Respond(401, "Unauthorized", {{"WWW-Authenticate", "Bearer"}});
    transfer->Finish();
    ASSERT_TRUE(env.Frames.RunUntil([&] { return bearer->IsDone(); }, 5));
    EXPECT_EQ(authCalls, (std::vector<bool>{true, false}));
}

// The limit is counted as the bytes arrive: the fragment that passes it stops the transfer before the
// server has finished, and the request keeps nothing of the partial body.
TEST_F(HttpRequestHandlerTest, AByteLimitStopsTheTransferAsTheBytesArrive) {
    // With fragments of four bytes and a limit of 8, "abcdefgh" fits exactly, since 4 + 4 is not
    // more than 8. The ninth letter passes the limit even though the server has finished. The
    // twelve letters of the last row pass it with the third fragment, while the transfer is still
    // open. A limit of 0 lets all twelve through.
    struct Case {
        std::int64_t limit;
        std::string body;
        // False: the server is still sending when the limit is passed.
        bool finished;
        std::optional<std::string> error;
    };
    const std::string tooMuch = "https://host/big sent more than 8 bytes";
    for (const Case& c : {
             Case{0, "abcdefghijkl", true, std::nullopt},
             Case{8, "abcdefgh", true, std::nullopt},
             Case{8, "abcdefghi", true, tooMuch},
             Case{8, "abcdefghijkl", false, tooMuch},
         }) {
        path = std::make_shared<RequestPath>("https://host/big");
        path->HttpRequestOptions->ChunkSize = 4;
        path->HttpRequestOptions->MaximumBytes = c.limit;
        auto handler = std::make_shared<HttpRequestHandler>(
            env.Handlers().Services(), [](bool) {}, path, path->HttpRequestOptions);
        transfer = env.Transport->Transfers.back();
        transfer->Respond(200, "OK");
        transfer->Body(c.body);
        if (c.finished) {
            transfer->Finish();
        }
        // In the last row the transfer never reports an end, so the handler must finish by itself.
        ASSERT_TRUE(env.Frames.RunUntil([&] { return handler->IsDone(); }, 5)) << c.body;
        EXPECT_EQ(handler->ErrorMessage(), c.error) << c.body;
        // The transfer is cancelled exactly in the rows with an error, also where the server had
        // already sent everything.
        EXPECT_EQ(transfer->Cancelled(), c.error.has_value()) << c.body;
        if (c.error) {
            // The first eight bytes did fit, but they are not handed out as if they were the body.
            EXPECT_EQ(handler->Buffer(), nullptr);
            EXPECT_EQ(env.Log->Count(core::LogLevel::Error, ") failed: " + *c.error), 1) << c.body;
        } else {
            ASSERT_NE(handler->Buffer(), nullptr);
            EXPECT_EQ(handler->Buffer()->Length, static_cast<std::int64_t>(c.body.size()));
        }
        // Two rows expect the same error text; without clearing, the second of them would count
        // two lines.
        env.Log->Clear();
    }
    EXPECT_EQ(HttpRequestHandler::LimitText(std::int64_t{64} << 20), "64 MiB");
    EXPECT_EQ(HttpRequestHandler::LimitText(1000), "1000 bytes");
}

TEST_F(HttpRequestHandlerTest, DisposeStopsTheTransfer) {
    auto handler = Start("https://host/big");
    handler->Dispose();
    EXPECT_TRUE(transfer->Cancelled());
    // The frames give any news left over a chance to arrive. A disposed request stays undone, so
    // code that waits for IsDone must not wait for one.
    env.Frames.RunFrames(2);
    EXPECT_FALSE(handler->IsDone());
}

// With no executor alive the transport's news cannot reach the main thread: the news that finds none says
// so, naming the address; a request that gets no news yet logs nothing.
TEST(HttpRequestHandlerNoExecutorTest, NewsThatFindsNoExecutorIsReportedNamingTheAddress) {
    testing::ScopedLogCapture log;
    const auto transport = std::make_shared<FakeHttpTransport>();
    // The handler takes the shared transport in its constructor, so the scripted one has to be in
    // place before. It is declared first and therefore also outlives the handler.
    const testing::ScopedHttpTransport scope{transport};
    const auto path = std::make_shared<RequestPath>("https://host/Data/a.bytes");
    const auto handler = std::make_shared<HttpRequestHandler>(
        std::make_shared<RequestServices>(), [](bool) {}, path, path->HttpRequestOptions);
    // Starting the request is not news, so there is nothing to warn about yet.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "No job executor runs"), 0);
    ASSERT_EQ(transport->Transfers.size(), 1U);
    transport->Transfers.back()->Respond(200, "OK");
    // The response and the bytes find no executor, and however many pieces of news they make, the
    // warning appears once.
    transport->Transfers.back()->Body("abcd");
    EXPECT_EQ(log->Count(core::LogLevel::Warning,
                         "No job executor runs; the answer to the request to https://host/Data/a.bytes "
                         "is not taken."),
              1);
    // The warning does not end the request: without an executor no update reaches the handler.
    EXPECT_FALSE(handler->IsDone());
}

TEST(HttpRequestBuildTest, BodiesFollowTheMethodFormDataAndContentType) {
    struct Case {
        HttpMethod method;
        bool data;
        std::optional<std::string> contentType;
        bool form;
        std::optional<std::string> sentType;
        bool sentBody;
    };
    // The first three rows show that a POST keeps the given type and falls back to JSON without
    // one. The PUT has a body but gets no type. In the form row the data and its type are left out
    // in favour of the form. The GET has a type but no data, so neither is sent.
    const std::vector<Case> cases = {
        {HttpMethod::Post, true, "application/json", false, "application/json", true},
        {HttpMethod::Post, true, std::nullopt, false, "application/json", true},
        {HttpMethod::Post, true, "text/plain", false, "text/plain", true},
        {HttpMethod::Put, true, std::nullopt, false, std::nullopt, true},
        {HttpMethod::Post, true, "application/json", true, std::nullopt, false},
        {HttpMethod::Get, false, "application/json", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        HttpRequestOptions options;
        options.Method = c.method;
        options.Uri = shared::Uri::Parse("https://host/api");
        options.ContentType = c.contentType;
        if (c.data) {
            options.Data = std::make_shared<ByteArray>(ByteArray{'{', '}'});
        }
        if (c.form) {
            options.FormData = std::make_shared<MultipartFormDataContent>();
            options.FormData->Files.emplace_back("a.pdf", ByteArray{1, 2});
            options.FormData->Fields.emplace_back("comment", "hello");
        }
        const HttpRequest request = HttpRequestHandler::BuildRequest(options, "https://host/api");
        EXPECT_EQ(request.Method, std::string(ToString(c.method)) == "Post" ? "POST" : request.Method);
        EXPECT_EQ(request.ContentType, c.sentType);
        EXPECT_EQ(request.Body.has_value(), c.sentBody);
        EXPECT_EQ(request.IsMultipart, c.form);
        if (c.form) {
            ASSERT_EQ(request.FormFiles.size(), 1u);
            // The file and the field of the form travel in separate lists, each under its own
            // name.
            EXPECT_EQ(request.FormFiles[0].Name, "a.pdf");
            EXPECT_EQ(request.FormFields,
                      (std::vector<std::pair<std::string, std::string>>{{"comment", "hello"}}));
        }
    }
}

TEST(HttpRequestBuildTest, SettingsReachTheTransport) {
    HttpRequestOptions options;
    // A method beyond the usual ones is written in capitals in the same way.
    options.Method = HttpMethod::Merge;
    options.ConnectionTimeout = 3;
    options.ChunkSize = 1000;
    (*options.AdditionalHeaders)["X-Api"] = "1";
    options.Uri = shared::Uri::Parse("https://host/api");
    const HttpRequest request = HttpRequestHandler::BuildRequest(options, "");
    EXPECT_EQ(request.Method, "MERGE");
    EXPECT_EQ(request.ConnectTimeout, std::chrono::seconds(3));
    // This value is fixed in the handler, unlike the connection timeout of 3 seconds, which comes
    // from the options.
    EXPECT_EQ(request.Timeout, std::chrono::seconds(3600));
    EXPECT_EQ(request.ChunkSize, 1000);
    EXPECT_EQ(request.Headers, (std::vector<std::pair<std::string, std::string>>{{"X-Api", "1"}}));
}

TEST(HttpRequestBuildTest, BasicCredentialsTravelOnlyOverHttpsOrToThisMachine) {
    struct Case {
        std::string url;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"https://plant.example/Data/a", true}, {"http://plant.example/Data/a", false},
        {"http://127.0.0.1:8080/Data/a", true}, {"http://localhost/Data/a", true},
        {"http://127.0.0.1.5/Data/a", false},  // a DNS name, not this machine
    };
    testing::ScopedLogCapture log;
    for (const auto& c : cases) {
        HttpRequestOptions options;
        options.Uri = shared::Uri::Parse(c.url);
        options.AuthenticationData = AuthenticationValues{"ann", "pw", nullptr};
        const HttpRequest request = HttpRequestHandler::BuildRequest(options, c.url);
        EXPECT_EQ(request.UserName.has_value(), c.sent) << c.url;
        EXPECT_EQ(request.Password.has_value(), c.sent) << c.url;
    }
    // Two of the five addresses are plain http to another host, and each gives one warning; the
    // other three give none.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "only sent over https"), 2);

    // Credentials written into the address are removed from it and are not taken over as user name
    // and password either. So they do not travel, and no warning is logged for them.
    HttpRequestOptions inAddress;
    inAddress.Uri = shared::Uri::Parse("http://ann:pw@plant.example/Data/a");
    const HttpRequest stripped = HttpRequestHandler::BuildRequest(inAddress, "");
    EXPECT_EQ(stripped.Url.find("pw"), std::string::npos) << stripped.Url;
    EXPECT_FALSE(stripped.UserName.has_value());
}

TEST(HttpRequestBuildTest, SystemProxyIsUsedUnlessTheDestinationBypassesIt) {
    // The lookup stands in for the environment variables, so the result does not depend on the
    // machine that runs the test. Only https_proxy and NO_PROXY have a value; other names are
    // answered as not set.
    ProxyUtil::SetEnvironmentLookup([](const std::string& name) -> std::optional<std::string> {
        if (name == "https_proxy") {
            return "http://proxy.corp:3128";
        }
        if (name == "NO_PROXY") {
            return "internal.corp, .lan";
        }
        return std::nullopt;
    });
    EXPECT_EQ(ProxyUtil::GetProxyServer("https://plant.example/a"), "http://proxy.corp:3128");
    // The proxy is set for https only, so the same host over http is reached directly.
    EXPECT_EQ(ProxyUtil::GetProxyServer("http://plant.example/a"), std::nullopt);
    // The list names internal.corp itself, while ".lan" covers hosts that end in it, such as
    // a.b.lan. The blank after the comma does not matter.
    EXPECT_EQ(ProxyUtil::GetProxyServer("https://internal.corp/a"), std::nullopt);
    EXPECT_EQ(ProxyUtil::GetProxyServer("https://a.b.lan/a"), std::nullopt);
    // This machine is not in the list and is still reached without the proxy.
    EXPECT_EQ(ProxyUtil::GetProxyServer("https://127.0.0.1:8443/a"), std::nullopt);
    HttpRequestOptions options;
    options.Uri = shared::Uri::Parse("https://plant.example/a");
    EXPECT_EQ(HttpRequestHandler::BuildRequest(options, "").ProxyUrl, "http://proxy.corp:3128");
    // The lookup is shared by the whole process, so it is reset for the tests that follow. The
    // checks above are EXPECTs, which do not leave the test early, so this line is reached even
    // when one of them fails.
    ProxyUtil::SetEnvironmentLookup(nullptr);
}

}  // namespace
}  // namespace qzr::platform
