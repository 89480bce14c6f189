// libFuzzer target for what an OpenID provider sends back: the redirect with its parameters, the token
// answer and the identity token judged against the provider's key set. Any bytes end in parameters,
// claims or an error of ours, never a crash. The input is the redirect address, a line break, the token
// answer, a line break, the identity token, a line break and the key set.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "platform/auth/IdTokenValidator.h"
#include "platform/auth/OidcClient.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

constexpr const char* kIssuer = "https://login.example/realm";
constexpr const char* kClient = "qzr-viewer";
constexpr std::int64_t kNow = 1'800'000'000;

// A provider's key set of one RSA key, and two tokens it signed for this client at kNow - 10 (one for
// this client alone, one for several with this one as the authorised party); made once with openssl.
// clang-format off
constexpr const char* kKeySet =
    R"({"keys":[{"kty":"RSA","kid":"k1","use":"sig","alg":"RS256","n":"uv5Gm8yys4x2JX20YMG-jOXdZr)"
    R"(AbE7PSYP0rgv9DKcni7ytSbBMk9ZK85yenB_AHF5AqPX1Rhqd_PrtjR_xrTSt-CYCuBupbSHkXd9rvTfxIZQDfsSZa)"
    R"(RID8QuzkJHIzPHK8QhheFIWleSysfPwJpDb1iHLoNNq3tQAvY-lnDa27XxyKusro7UU0aCSyGv_1xjQa7ZjrETXvvu)"
    R"(fviiZJFJacCPys6d6l6U_Y5FfRenimitW20otQiZlhGdPlcqejyjrcOZblvUn1SvIn0a4nmwVXmZedksT576fj0Wef)"
    R"(lfglevopwrrRzl21VCI3QkyLRyx8piWy_fXJWv81k7aPJQ","e":"AQAB"}]})";
constexpr const char* kToken =
    "eyJhbGciOiJSUzI1NiIsInR5cCI6IkpXVCIsImtpZCI6ImsxIn0.eyJpc3MiOiJodHRwczovL2xvZ2luLmV4YW1wbG"
    "UvcmVhbG0iLCJhdWQiOiJxenItdmlld2VyIiwic3ViIjoiYW5uYSIsImV4cCI6MTgwMDAwMDYwMCwiaWF0IjoxNzk5"
    "OTk5OTkwLCJub25jZSI6Im4tMFM2X1d6QTJNaiIsIm5hbWUiOiJBbm5hIEJlcmcifQ.daBONBlApDDM7o1eJlNO2Tv"
    "jSnxoK8t3ifLKGb_rcR-Y8AQjOj4pH7CULLB0Cl4Uew47FOiDnnyR3aiP9UhKnG2gCs0rh0UcSsEzQPj1_9No0GeQp"
    "G19S9Di4ZBL_0qFYnCR6xietrIjDo098u7X57Z_gZrckPoqU_kwU18gW7-a7xn9oR9gxolEI_vPCwGI_ci2etDs5gX"
    "ZLazBDMEyCb0h3IfQIUY_MiDdZsarzJtUSFmuRDeM7DLTIugo6Z31gDk5-X_SQwVLXrQYc5UJMnIh_vQ8ry9SqqHvS"
    "nMXEEMqSU1raiitBbTpzR-54MmyW-G3X8mUsKaTUfyaaf8gjg";
constexpr const char* kTokenForSeveral =
    "eyJhbGciOiJSUzI1NiIsInR5cCI6IkpXVCIsImtpZCI6ImsxIn0.eyJpc3MiOiJodHRwczovL2xvZ2luLmV4YW1wbG"
    "UvcmVhbG0iLCJhdWQiOlsicXpyLXZpZXdlciIsIm90aGVyIl0sInN1YiI6ImFubmEiLCJleHAiOjE4MDAwMDA2MDAs"
    "ImlhdCI6MTc5OTk5OTk5MCwibm9uY2UiOiJuLTBTNl9XekEyTWoiLCJuYW1lIjoiQW5uYSBCZXJnIiwiYXpwIjoicX"
    "pyLXZpZXdlciJ9.I5WAlWrqqX-slBZFYooBcEM6rvuLo2ZqiPVYzeCRlzY4-bB2wmo57DLat0PK9216f3NcbKEvKFi"
    "yf5yyIEBNZtGY5AAgHqn8ha5Axafu3sahel_PPaVkgJtOoEX5lo7sihKpeXIfPJQ2CrYUlX_jyWX-WlbE57pXgCli3"
    "AdkPXTQF3ViuKvLP4DG0L-R8mS7m_A_k2qtsdPlWofAgQpZu6CPslBaI3th_KFUFCFqQ9gRdo9p-EMX3IW7fBxPPse"
    "FLxAMZbetoGp3KJo_hXQZU8zaCnt9GqvMTxWg_UdfTse40V2Yex4LvSpqXY2_52rj-klkqjm4WGwIQ6EUC02DsQ";
// clang-format on

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // A key set of several keys and a token of many claims are longer than a few kilobytes.
    qzr::testing::SetMaxInputLength(argc, argv, 32 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const std::string answer =
            R"({"access_token":"a.b.c","token_type":"Bearer","expires_in":"3600","refresh_token":"r"})";
        const auto seed = [&](const std::string& name, const std::string& redirect,
                              const std::string& token) {
            qzr::testing::WriteSeed(*folder, name, redirect + "\n" + answer + "\n" + token + "\n" + kKeySet);
        };
        seed("login", "qzrapi://auth?code=SplxlOBeZQQYbYS6WxSbIA&state=af0ifjsldkj&session_state=x%20y",
             kToken);
        seed("several", "qzrapi://auth#code=a%2Bb&state=s", kTokenForSeveral);
        seed("error", "qzrapi://auth?error=access_denied&error_description=The+user+said+no", "a.b.c");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (int i = 0; i < 3; ++i) {
        const auto end = rest.find('\n');
        parts.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    parts.push_back(rest);
    qzr::platform::ParseRedirectParameters(parts[0]);
    const auto answer = qzr::core::OrderedJson::parse(parts[1], nullptr, false);
    if (!answer.is_discarded()) {
        qzr::platform::ReadTokenLifetime(answer);
    }
    const auto keySet = qzr::core::OrderedJson::parse(parts[3], nullptr, false);
    if (keySet.is_discarded()) {
        return 0;
    }
    qzr::platform::IdTokenValidator validator;
    validator.Issuer = kIssuer;
    validator.ClientId = kClient;
    validator.Nonce = "n-0S6_WzA2Mj";
    validator.Now = std::chrono::system_clock::time_point(std::chrono::seconds(kNow));
    try {
        validator.Validate(parts[2], keySet);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
