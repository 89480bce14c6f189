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
        ProbeHandler handler(
            nullptr, [&](bool basic) { calls.push_back(basic); }, path, nullptr);
        handler.CheckForBasicAuthentication(c.code, c.headers);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.expected) << c.code;
    }
    ProbeHandler silent(nullptr, nullptr, path, nullptr);
    silent.CheckForBasicAuthentication(401, {});
}

TEST(ErrorHandlerTest, ReportsOnceInStatusAndLogWithoutSecrets) {
    testing::RequestTestEnvironment env;
    const auto services = env.Handlers().Services();
    RequestPath path("https://ann:pw@host/a.bytes?token=xyz");
    ErrorHandler::Handle(services.get(), path, "https://ann:pw@host/a.bytes?token=xyz", "Not Found", 404);
    ErrorHandler::Handle(services.get(), path, "https://ann:pw@host/a.bytes?token=xyz", "Not Found", 404);
    ASSERT_EQ(env.StatusBar.Messages.size(), 1u);
    EXPECT_EQ(env.StatusBar.Calls, 2);
    EXPECT_EQ(env.StatusBar.LastFadeSeconds, 15.0);
    EXPECT_EQ(env.StatusBar.Messages[0],
              std::string(ErrorHandler::TermKey) + ": [https://host/a.bytes?token=***] 404 - Not Found");
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "404 - Not Found"), 2);
    EXPECT_FALSE(env.Log->Contains("pw@"));

    path.ShowErrorInStatus = false;
    env.Log->Clear();
    ErrorHandler::Handle(services.get(), path, "https://host/b", "x", 500);
    EXPECT_EQ(env.StatusBar.Calls, 2);
    EXPECT_TRUE(env.Log->Lines().empty());
}

// The report goes to the status bar and in the language of the services it is handed, not to what is
// registered; without services it is logged only.
TEST(ErrorHandlerTest, ReportsThroughTheServicesItIsHanded) {
    struct German final : ITermLocalizer {
        std::string Localize(std::string_view) const override { return "Fehler beim Herunterladen"; }
    } german;
    testing::RecordingStatusBar own;
    testing::RequestTestEnvironment env;  // registers a status bar of its own
    RequestServices services;
    services.StatusBar = [&own] { return &own; };
    services.Localizer = [&german] { return &german; };
    const RequestPath path("https://host/a.bytes");
    ErrorHandler::Handle(&services, path, "https://host/a.bytes", "Not Found", 404);
    ASSERT_EQ(own.Messages.size(), 1u);
    EXPECT_EQ(own.Messages[0], "Fehler beim Herunterladen: [https://host/a.bytes] 404 - Not Found");
    EXPECT_EQ(env.StatusBar.Calls, 0);

    ErrorHandler::Handle(nullptr, path, "https://host/b.bytes", "Gone", 410);
    ErrorHandler::Handle(&services, path, "https://host/c.bytes", "Gone", 410);
    services.StatusBar = nullptr;
    ErrorHandler::Handle(&services, path, "https://host/d.bytes", "Gone", 410);
    EXPECT_EQ(own.Calls, 2);
    EXPECT_EQ(env.StatusBar.Calls, 0);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "410 - Gone"), 3);
}

TEST(ImmediateHandlersTest, CacheMissEndsAt404AndReportsOnlyWhenAsked) {
    testing::RequestTestEnvironment env;
    const auto uri = shared::Uri::Parse("https://host/Data/a.bytes");
    auto path = std::make_shared<RequestPath>("https://host/Data/a.bytes");
    CacheNotFoundHttpRequestHandler shown(env.Handlers().Services(), uri, path);
    EXPECT_TRUE(shown.IsDone());
    EXPECT_EQ(shown.ResponseCode(), 404);
    EXPECT_EQ(shown.ErrorMessage(), "Not found in cache");
    EXPECT_EQ(shown.Buffer(), nullptr);
    EXPECT_EQ(env.StatusBar.Calls, 1);

    path->ShowErrorInStatus = false;
    env.Log->Clear();
    CacheNotFoundHttpRequestHandler quiet(env.Handlers().Services(), uri, path);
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
