#include "platform/auth/IdTokenValidator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/json/OrderedJson.h"
#include "platform/auth/OidcCrypto.h"
#include "testing/base/RunCommand.h"

namespace qzr::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIssuer = "https://login.example/realm";
constexpr const char* kClient = "qzr-viewer";
constexpr std::int64_t kNow = 1'800'000'000;

// A provider of our own: an RSA key made by openssl, which also signs the tokens, so that each token's
// claims can be written as raw JSON text.
class Provider {
public:
    Provider() : _folder(fs::path(::testing::TempDir()) / ("id-token-" + std::to_string(::getpid()))) {
        fs::create_directories(_folder);
        int status = 0;
        testing::RunCommand("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + Key(),
                            status);
        if (status != 0) {
            return;
        }
        const std::string modulus = testing::CommandOutput("openssl rsa -in " + Key() + " -noout -modulus");
        const auto start = modulus.find('=');
        if (start == std::string::npos) {
            return;
        }
        std::string bytes;
        for (std::size_t i = start + 1; i + 1 < modulus.size() && modulus[i] != '\n'; i += 2) {
            bytes.push_back(static_cast<char>(std::stoi(modulus.substr(i, 2), nullptr, 16)));
        }
        _keySet =
            core::OrderedJson::parse(R"({"keys":[{"kty":"RSA","kid":"k1","use":"sig","alg":"RS256","n":")" +
                                     OidcCrypto::Base64UrlEncode(bytes) + R"(","e":"AQAB"}]})");
    }
    ~Provider() {
        std::error_code ignored;
        fs::remove_all(_folder, ignored);
    }

    bool Ready() const { return !_keySet.is_null(); }
    const core::OrderedJson& KeySet() const { return _keySet; }

    // A token with these claims, written as they stand, signed with the key.
    std::string Sign(const std::string& claims) const {
        const std::string input = OidcCrypto::Base64UrlEncode(R"({"alg":"RS256","typ":"JWT","kid":"k1"})") +
                                  "." + OidcCrypto::Base64UrlEncode(claims);
        const fs::path file = _folder / "input";
        std::ofstream(file, std::ios::binary) << input;
        const std::string signature =
            testing::CommandOutput("openssl dgst -sha256 -binary -sign " + Key() + " " + file.string());
        return input + "." + OidcCrypto::Base64UrlEncode(signature);
    }

private:
    std::string Key() const { return (_folder / "key.pem").string(); }

    fs::path _folder;
    core::OrderedJson _keySet;
};

// The claims of a token for this client at kNow, with the three times as given (as JSON text).
std::string Claims(const std::string& exp, const std::string& iat, const std::string& nbf = "") {
    return R"({"iss":"https://login.example/realm","aud":"qzr-viewer","sub":"anna","exp":)" + exp +
           R"(,"iat":)" + iat + (nbf.empty() ? "" : R"(,"nbf":)" + nbf) + "}";
}

TEST(IdTokenValidatorTest, TimeClaimsAreNumbersOfSecondsInARangeAndABadOneIsRefusedByName) {
    const Provider provider;
    if (!provider.Ready()) {
        GTEST_SKIP() << "openssl cannot make an RSA key here";
    }
    IdTokenValidator validator;
    validator.Issuer = kIssuer;
    validator.ClientId = kClient;
    validator.Now = std::chrono::system_clock::time_point(std::chrono::seconds(kNow));

    struct Case {
        const char* name;
        std::string claims;
        // Empty when the token is accepted.
        std::string refusal;
    };
    const std::string exp = "1800000600";
    const std::string iat = "1799999990";
    const std::string expRange = "The identity token's \"exp\" is no time between 1970 and 9999";
    const std::string iatRange = "The identity token's \"iat\" is no time between 1970 and 9999";
    const std::string nbfRange = "The identity token's \"nbf\" is no time between 1970 and 9999";
    const Case cases[] = {
        {"whole seconds", Claims(exp, iat), ""},
        {"fractions of a second", Claims("1800000600.75", "1799999990.5", "1799999990.25"), ""},
        {"a time in the year 9999", Claims("253402300799", iat), ""},
        {"exp as a text", Claims("\"1800000600\"", iat), "The identity token's \"exp\" is no number"},
        {"iat as true", Claims(exp, "true"), "The identity token's \"iat\" is no number"},
        {"nbf as null", Claims(exp, iat, "null"), "The identity token's \"nbf\" is no number"},
        {"exp missing", R"({"iss":"https://login.example/realm","aud":"qzr-viewer","sub":"a","iat":1})",
         "The identity token has no \"exp\" time"},
        // Adding the clock skew to the largest signed number overflowed: the token seemed expired
        // or, with undefined behaviour, valid.
        {"exp at the largest signed number", Claims("9223372036854775807", iat), expRange},
        // Read as a signed number it was -1.
        {"exp at the largest unsigned number", Claims("18446744073709551615", iat), expRange},
        // Converted to a whole number with undefined behaviour.
        {"exp as a huge double", Claims("1e300", iat), expRange},
        {"exp after the year 9999", Claims("253402300800", iat), expRange},
        {"a negative iat", Claims(exp, "-1"), iatRange},
        {"a negative fractional iat", Claims(exp, "-0.5"), iatRange},
        {"a huge negative nbf", Claims(exp, iat, "-1e300"), nbfRange},
        {"an nbf beyond the range", Claims(exp, iat, "1e19"), nbfRange},
        // A number too large for a double: the JSON reader refuses the whole claims part.
        {"exp beyond a double", Claims("1e400", iat), "The identity token's claims is no JSON object"},
        {"an expired token", Claims("1799999000", iat), "The identity token has expired"},
        {"a token not yet valid", Claims(exp, iat, "1800001000"), "The identity token is not valid yet"},
    };
    for (const Case& c : cases) {
        const std::string token = provider.Sign(c.claims);
        try {
            const auto claims = validator.Validate(token, provider.KeySet());
            EXPECT_EQ(c.refusal, "") << c.name << " was accepted";
            EXPECT_TRUE(claims.contains("sub")) << c.name;
        } catch (const TokenValidationError& e) {
            EXPECT_NE(c.refusal, "") << c.name << " was refused: " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.refusal, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace qzr::platform
