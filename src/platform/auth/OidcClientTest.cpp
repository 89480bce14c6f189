/*
 * Checks ReadTokenLifetime against a table of token answers, with the lifetime expected of each or
 * none.
 */
#include "platform/auth/OidcClient.h"

#include <gtest/gtest.h>

namespace qzr::platform {
namespace {

TEST(OidcClientTest, TokenLifetimesAreReadFromNumbersAndDigitTextsAndClamped) {
    using Json = core::OrderedJson;
    // The fraction of 299.9 is dropped, not rounded. 18446744073709551615 is the largest unsigned
    // 64-bit value; read as a signed one it would turn negative and clamp to 0 instead of the
    // maximum. The long text of zeros before 60 shows that length alone is no overflow.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {R"({"expires_in": 3600})", 3600},
        {R"({"expires_in": "3600"})", 3600},
        {R"({"expires_in": 299.9})", 299},
        {R"({"expires_in": 0})", 0},
        {R"({"expires_in": -5})", 0},
        {R"({"expires_in": 99999999999999999999})", MaximumTokenLifetimeSeconds},
        {R"({"expires_in": 18446744073709551615})", MaximumTokenLifetimeSeconds},
        {R"({"expires_in": "99999999999999999999999"})", MaximumTokenLifetimeSeconds},
        {R"({"expires_in": "0000000000000000000000060"})", 60},
        {R"({"expires_in": "000"})", 0},
        {R"({"expires_in": 1e300})", MaximumTokenLifetimeSeconds},
        {R"({"expires_in": "1 hour"})", std::nullopt},
        {R"({"expires_in": " 60"})", std::nullopt},
        {R"({"expires_in": "-60"})", std::nullopt},
        {R"({"expires_in": ""})", std::nullopt},
        {R"({"expires_in": null})", std::nullopt},
        {R"({"expires_in": true})", std::nullopt},
        {R"({"expires_in": [60]})", std::nullopt},
        {R"({"access_token": "a"})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const auto& [text, lifetime] : cases) {
        // EXPECT lets the loop go on after a mismatch, so the JSON text is printed to tell which
        // case failed.
        EXPECT_EQ(ReadTokenLifetime(Json::parse(text)), lifetime) << text;
    }
}

}  // namespace
}  // namespace qzr::platform
