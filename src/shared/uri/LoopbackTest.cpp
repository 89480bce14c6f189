/*
 * Feeds one table of host texts to the loopback check, with accepted spellings first and near
 * misses after them.
 */
#include "shared/uri/Loopback.h"

#include <gtest/gtest.h>

namespace qzr::shared {
namespace {

TEST(LoopbackTest, ExactlyTheLoopbackAddressesAndLocalhost) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"127.0.0.1", true},
        {"127.255.3.4", true},
        {"::1", true},
        {"[::1]", true},
        {"0:0:0:0:0:0:0:1", true},
        {"[0::1]", true},
        {"127.0.0.1.5", false},
        {"127.1", false},
        {"127.0.0.01", false},
        {"127.0.0.256", false},
        {"0127.0.0.1", false},
        {"127.0.0.1.", false},
        {"128.0.0.1", false},
        {"localhost.", false},
        {"a.localhost", false},
        {"localhost.example.net", false},
        {"127.0.0.1.nip.io", false},
        {"::2", false},
        {"::ffff:127.0.0.1", false},
        {"[::1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
    }
    // The length 11 carries the zero byte and the "x" into the view.
    EXPECT_FALSE(IsLoopbackHost(std::string_view("127.0.0.1\0x", 11)));
}

}  // namespace
}  // namespace qzr::shared
