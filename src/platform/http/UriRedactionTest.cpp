#include "platform/http/UriRedaction.h"

#include <gtest/gtest.h>

namespace qzr::platform {
namespace {

TEST(UriRedactionTest, UserInfoAndSecretQueryValuesAreRemoved) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://ann:pw@host/a?b=1", "https://host/a?b=1"},
        {"https://host/a?access_token=abc&v=2#frag", "https://host/a?access_token=***&v=2#frag"},
        {"https://host/a?X-Amz-Signature=s&X-Amz-Credential=c&id=7",
         "https://host/a?X-Amz-Signature=***&X-Amz-Credential=***&id=7"},
        {"https://host/cb?code=xyz&state=1&api_key=k", "https://host/cb?code=***&state=1&api_key=***"},
        {"https://host/path@with/at", "https://host/path@with/at"},
        {"file:///srv/pkg/Data/a.bytes", "file:///srv/pkg/Data/a.bytes"},
        {"Data/relative?password=1", "Data/relative?password=***"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(RedactUri(in), out) << in;
    }
}

TEST(UriRedactionTest, TextsLoseTheSecretsOfTheirAddressesQueriesAndJsonMembers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Load 'https://ann:pw@host/a?b=1' failed", "Load 'https://host/a?b=1' failed"},
        {R"(["ftp://u:p@h/x","https://h/y?token=t&id=2"])", R"(["ftp://h/x","https://h/y?token=***&id=2"])"},
        {"code=abc&state=1&Name=P-101", "code=***&state=1&Name=P-101"},
        {R"({"Password": "p\"w", "User":"ann", "ApiKey":"k"})",
         R"({"Password": "***", "User":"ann", "ApiKey":"***"})"},
        {R"({"Authority":"https://a:b@auth/realm","ClientId":"viewer"})",
         R"({"Authority":"https://auth/realm","ClientId":"viewer"})"},
        {"Tag=V-101 and ://nothing, plain text: kept", "Tag=V-101 and ://nothing, plain text: kept"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(RedactText(in), out) << in;
    }
}

}  // namespace
}  // namespace qzr::platform
