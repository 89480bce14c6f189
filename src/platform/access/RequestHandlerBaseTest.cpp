#include "platform/access/RequestHandlerBase.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "platform/access/CacheNotFoundHttpRequestHandler.h"
#include "platform/access/CanceledAuthenticationHttpRequestHandler.h"
#include "platform/access/ErrorHandler.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

class ProbeHandler final : public RequestHandlerBase {
public:
    using RequestHandlerBase::CheckForBasicAuthentication;
    using RequestHandlerBase::RequestHandlerBase;
};

TEST(RequestHandlerBaseTest, OnlyABasicChallengeOnA401AsksForBasicAuthentication) {
    struct Case {
        std::int64_t code;
        HeaderValuesMap headers;
        bool expected;
    };
    const std::vector<Case> cases = {
        {401, {{"WWW-Authenticate", {"Bearer realm=\"x\"", "Negotiate"}}}, false},
        {401, {{"www-authenticate", {"Bearer", "bAsIc realm=\"plant\""}}}, true},
        {401, {}, false},
        {403, {{"WWW-Authenticate", {"Basic"}}}, false},
        {401, {{"WWW-Authenticate", {" Basic"}}}, false},
    };
    auto path = std::make_shared<RequestPath>("https://host/a");
    for (const auto& c : cases) {
        std::vector<bool> calls;
        ProbeHandler handler([&](bool basic) { calls.push_back(basic); }, path, nullptr);
        handler.CheckForBasicAuthentication(c.code, c.headers);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.expected) << c.code;
    }
    ProbeHandler silent(nullptr, path, nullptr);
    silent.CheckForBasicAuthentication(401, {});
}

TEST(ErrorHandlerTest, ReportsOnceInStatusAndLogWithoutSecrets) {
    testing::RequestTestEnvironment env;
    RequestPath path("https://ann:pw@host/a.bytes?token=xyz");
    ErrorHandler::Handle(path, "https://ann:pw@host/a.bytes?token=xyz", "Not Found", 404);
    ErrorHandler::Handle(path, "https://ann:pw@host/a.bytes?token=xyz", "Not Found", 404);
    ASSERT_EQ(env.StatusBar.Messages.size(), 1u);
    EXPECT_EQ(env.StatusBar.Calls, 2);
    EXPECT_EQ(env.StatusBar.LastFadeSeconds, 15.0);
    EXPECT_EQ(env.StatusBar.Messages[0],
              std::string(ErrorHandler::TermKey) + ": [https://host/a.bytes?token=***] 404 - Not Found");
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "404 - Not Found"), 2);
    EXPECT_FALSE(env.Log->Contains("pw@"));

    path.ShowErrorInStatus = false;
    env.Log->Clear();
    ErrorHandler::Handle(path, "https://host/b", "x", 500);
    EXPECT_EQ(env.StatusBar.Calls, 2);
    EXPECT_TRUE(env.Log->Lines().empty());
}

TEST(ImmediateHandlersTest, CacheMissEndsAt404AndReportsOnlyWhenAsked) {
    testing::RequestTestEnvironment env;
    const auto uri = shared::Uri::Parse("https://host/Data/a.bytes");
    auto path = std::make_shared<RequestPath>("https://host/Data/a.bytes");
    CacheNotFoundHttpRequestHandler shown(uri, path);
    EXPECT_TRUE(shown.IsDone());
    EXPECT_EQ(shown.ResponseCode(), 404);
    EXPECT_EQ(shown.ErrorMessage(), "Not found in cache");
    EXPECT_EQ(shown.Buffer(), nullptr);
    EXPECT_EQ(env.StatusBar.Calls, 1);

    path->ShowErrorInStatus = false;
    env.Log->Clear();
    CacheNotFoundHttpRequestHandler quiet(uri, path);
    EXPECT_EQ(quiet.ResponseCode(), 404);
    EXPECT_EQ(env.StatusBar.Calls, 1);
    EXPECT_TRUE(env.Log->Lines().empty());
}

TEST(ImmediateHandlersTest, CancelledLoginEndsAt401Silently) {
    testing::RequestTestEnvironment env;
    CanceledAuthenticationHttpRequestHandler handler(shared::Uri::Parse("https://host/x"), nullptr);
    EXPECT_TRUE(handler.IsDone());
    EXPECT_EQ(handler.ResponseCode(), 401);
    EXPECT_EQ(handler.ErrorMessage(), "Canceled by QZR");
    EXPECT_EQ(env.StatusBar.Calls, 0);
    EXPECT_TRUE(env.Log->Lines().empty());
}

}  // namespace
}  // namespace qzr::platform
