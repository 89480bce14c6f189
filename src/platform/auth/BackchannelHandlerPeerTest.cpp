#include "platform/auth/BackchannelHandler.h"

#include <gtest/gtest.h>

#include "testing/core/NginxServer.h"
#include "testing/platform/LoopbackHttpServer.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

// A token endpoint behind nginx that sends the client's requests on to another host.
TEST(BackchannelHandlerPeerTest, ATokenRequestIsNeverSentWhereARedirectPoints) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::LoopbackHttpServer elsewhere(testing::LoopbackHttpServer::Record, "127.0.0.2");
    std::string locations;
    for (const char* code : {"302", "303", "307", "308"}) {
        locations += std::string("location = /token") + code + " { return " + code + " " +
                     elsewhere.BaseUrl() + "/token; }\n";
    }
    testing::NginxServer server(locations);
    ASSERT_TRUE(server.Running()) << server.Error();
    testing::RequestTestEnvironment env;
    BackchannelHandler backchannel(false);

    for (const char* code : {"302", "303", "307", "308"}) {
        BackchannelRequest post;
        post.Method = HttpMethod::Post;
        post.Uri = server.BaseUrl() + "/token" + code;
        post.Content = "grant_type=refresh_token&refresh_token=r1&client_secret=s1";
        post.ContentType = "application/x-www-form-urlencoded";
        auto answer = backchannel.SendAsync(post);
        ASSERT_TRUE(env.RunUntil([&] { return answer->IsDone(); })) << code;
        EXPECT_EQ(answer->Value().StatusCode, std::stoi(code));
    }
    EXPECT_TRUE(elsewhere.Requests().empty());

    // A plain GET (discovery, keys) may still be sent on.
    BackchannelRequest get;
    get.Uri = server.BaseUrl() + "/token302";
    auto answer = backchannel.SendAsync(get);
    ASSERT_TRUE(env.RunUntil([&] { return answer->IsDone(); }));
    EXPECT_EQ(answer->Value().StatusCode, 200);
    EXPECT_EQ(answer->Value().Content, "recorded");
}

}  // namespace
}  // namespace qzr::platform
