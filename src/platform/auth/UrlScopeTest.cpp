#include "platform/auth/UrlScope.h"

#include <gtest/gtest.h>

namespace qzr::platform {
namespace {

TEST(UrlScopeTest, DomainsCoverTheirOriginAndPathSegmentsOnly) {
    struct Case {
        const char* domain;
        const char* url;
        bool within;
    };
    const Case cases[] = {
        {"https://plant.example.com", "https://plant.example.com/a/b.bytes", true},
        {"https://plant.example.com/", "https://plant.example.com", true},
        {"https://plant.example.com/plant", "https://plant.example.com/plant/Data/x", true},
        {"https://plant.example.com/plant/", "https://plant.example.com/plant", true},
        {"HTTPS://Plant.Example.com:443/plant", "https://plant.example.com/plant/x", true},
        {"https://plant.example.com", "https://plant.example.com.evil.net/a", false},
        {"https://plant.example.com", "https://evil.net/?u=https://plant.example.com", false},
        {"https://plant.example.com/plant", "https://plant.example.com/plant-other/x", false},
        {"https://plant.example.com/plant", "https://plant.example.com/plant/../other/x", false},
        {"https://plant.example.com/plant", "https://plant.example.com/plant/%2e%2e/other", false},
        {"https://plant.example.com", "http://plant.example.com/a", false},
        {"https://plant.example.com", "https://plant.example.com:8443/a", false},
        {"https://plant.example.com", "https://user@evil.net/a", false},
        {"https://plant.example.com", "https://plant.example.com@evil.net/a", false},
        {"http://127.0.0.1:8080/p", "http://127.0.0.1:8080/p/q?x=1", true},
        {"https://plant.example.com/plant/", "HTTPS://PLANT.EXAMPLE.COM/PLANT/DATA/X", true},
        {"not a url", "https://plant.example.com/a", false},
        {"https://plant.example.com", "plant.example.com/a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlScope::IsWithin(c.domain, c.url), c.within) << c.domain << " vs " << c.url;
    }
}

TEST(UrlScopeTest, BasicCredentialsTravelOverHttpsOrToThisMachineOnly) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://plant.example.com/a", true},
        {"http://plant.example.com/a", false},
        {"http://localhost:8080/a", true},
        {"http://127.0.0.5/a", true},
        {"http://[::1]:81/a", true},
        {"http://127.0.0.1.evil.net/a", false},
        {"http://localhost.evil.net/a", false},
        {"ftp://localhost/a", false},
        {"file:///tmp/a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlScope::MayCarryBasicCredentials(c.url), c.allowed) << c.url;
    }
}

TEST(UrlScopeTest, DomainKeysAreNormalisedInSchemeHostAndDefaultPortOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://Plant.Example.com/Site/unit7/", "https://plant.example.com/Site/unit7/"},
        {"HTTPS://plant.example.com:443/site/", "https://plant.example.com/site/"},
        {"http://plant.example.com:80/site", "http://plant.example.com/site"},
        {"http://plant.example.com:443/site", "http://plant.example.com:443/site"},
        {"https://plant.example.com:8443", "https://plant.example.com:8443"},
        {"https://[::1]:443/a?Q=1#F", "https://[::1]/a?Q=1#F"},
        {"https://[::1]:8443/a", "https://[::1]:8443/a"},
        {"https://Ann@Plant.example.com/a", "https://Ann@plant.example.com/a"},
        {"not a url", "not a url"},
    };
    for (const auto& [key, normalized] : cases) {
        EXPECT_EQ(UrlScope::NormalizeKey(key), normalized) << key;
    }
    EXPECT_TRUE(UrlScope::SameOrigin("https://Plant.example.com:443/a", "https://plant.example.com/b"));
    EXPECT_FALSE(UrlScope::SameOrigin("https://plant.example.com/a", "https://plant.example.com:8443/a"));
    EXPECT_FALSE(UrlScope::SameOrigin("https://plant.example.com/a", "http://plant.example.com/a"));
}

}  // namespace
}  // namespace qzr::platform
