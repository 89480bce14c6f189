#include "platform/auth/AuthenticationManager.h"

#include <gtest/gtest.h>

#include "testing/core/NginxServer.h"
#include "testing/platform/LoopbackHttpServer.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

core::Routine RunThenFlag(core::Routine routine, bool* done) {
    co_yield std::move(routine);
    *done = true;
}

// The site-camera service's password login behind nginx, which sends the POST on with each redirect
// status to another host that would gladly take the password and hand out a token.
TEST(AuthenticationManagerPeerTest, TheServiceLoginsPasswordIsNeverSentWhereARedirectPoints) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::LoopbackHttpServer thief(
        [](const testing::RecordedRequest&) -> testing::FakeResponse {
            return {200, R"({"access_token":"stolen","refresh_token":"stolen-too"})", "application/json", {}};
        },
        "127.0.0.2");
    std::string locations;
    for (const char* code : {"301", "302", "303", "307", "308"}) {
        locations += std::string("location = /cam") + code + "/api/authorize { return " + code + " " +
                     thief.BaseUrl() + "/authorize; }\n";
    }
    testing::NginxServer server(locations);
    ASSERT_TRUE(server.Running()) << server.Error();
    testing::RequestTestEnvironment env;
    AuthenticationManager manager(nullptr);

    for (const char* code : {"301", "302", "303", "307", "308"}) {
        const std::string service = server.BaseUrl() + "/cam" + code + "/";
        bool done = false;
        env.Executor.StartRoutine(RunThenFlag(
            manager.TryZuviverOruzizLoginResourceOwnerGrant(service + "api", "ann", "cam-pw"), &done));
        ASSERT_TRUE(env.RunUntil([&] { return done; })) << code;
        EXPECT_FALSE(manager.GetDomainEntry(service + "api/account")) << code << ": no login was recorded";
        EXPECT_TRUE(env.Log->Contains("The service login failed: the service answered " + std::string(code)))
            << code;
    }
    EXPECT_TRUE(thief.Requests().empty());
    EXPECT_FALSE(env.Log->Contains("cam-pw"));
}

}  // namespace
}  // namespace qzr::platform
