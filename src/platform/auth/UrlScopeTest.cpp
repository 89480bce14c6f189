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

}  // namespace
}  // namespace qzr::platform
