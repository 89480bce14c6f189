/*
 * Runs the OpenID Connect flows of a client: login by authorization code with PKCE, client
 * credentials, refresh and logout. They are routines that yield while a request or the browser is
 * pending. Each flow first loads the provider's discovery document, kept in _discovery once its
 * checks pass, and takes its endpoints from there. Loading and token validation report failure
 * through a shared string that stays empty on success, so it must be empty when handed in.
 * Identity tokens are judged against a cached key set, reloaded at most once per validation.
 * Logout throws on failure, while the other flows fill a result.
 */
#include "platform/auth/OidcClient.h"

#include <algorithm>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "platform/auth/IdTokenValidator.h"
#include "platform/auth/OidcCrypto.h"
#include "platform/auth/UrlScope.h"
#include "shared/uri/Loopback.h"

namespace qzr::platform {

namespace {

using Json = core::OrderedJson;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Works byte by byte and keeps only the unreserved characters of a URI: a space becomes "%20", "&"
// becomes "%26", and a two-byte UTF-8 character becomes two escapes. The loop variable must be
// unsigned, or a byte above 127 would give a negative index into Hex.
std::string PercentEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (base::Ascii::IsLetterOrDigit(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' ||
            c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 15]);
        }
    }
    return out;
}

// Reverses form encoding, where "+" stands for a space: "a+b%2Bc" gives "a b+c". Malformed escapes
// are no error but stay as they stand, so "%zz" and a trailing "%4" come out unchanged.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size()) {
            // The bound above guarantees both digits exist: for "%41" at position 0, 2 < 3 holds.
            // Only a complete valid pair moves the index past its digits.
            int hi = base::Ascii::HexValue(text[i + 1]);
            int lo = base::Ascii::HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
            } else {
                out.push_back('%');
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The first field of that name wins, and the comparison is case-sensitive. An absent field gives
// nullopt, which callers can tell from a field with an empty value.
std::optional<std::string> Parameter(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// Removes all trailing slashes, so that an authority written with or without one compares equal to
// the issuer and can take a path appended with "/".
std::string TrimSlash(std::string text) {
    while (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Tokens and codes cross these addresses; only TLS protects them, except on this machine.
bool IsSafeEndpoint(std::string_view url) {
    // An address that UrlScope cannot parse is refused as well. Plain http passes only for a
    // loopback host.
    auto scope = UrlScope::Parse(url);
    return scope &&
           (scope->Scheme == "https" || (scope->Scheme == "http" && shared::IsLoopbackHost(scope->Host)));
}

// Prefers the provider's own words, giving for example "The token request failed: invalid_grant
// (code expired)". Without an error field, status 0 means that no HTTP answer came and the reason
// phrase is used; otherwise the status code is named. The body may be the discarded value of a
// failed parse, hence the is_object test first.
std::string ErrorOf(const BackchannelResponse& response, const Json& body, const char* what) {
    std::string error = std::string(what) + " failed";
    if (body.is_object() && body.contains("error") && body["error"].is_string()) {
        error += ": " + body["error"].get<std::string>();
        if (body.contains("error_description") && body["error_description"].is_string()) {
            error += " (" + body["error_description"].get<std::string>() + ")";
        }
    } else if (response.StatusCode == 0) {
        error += ": " + (response.ReasonPhrase.empty() ? std::string("no answer") : response.ReasonPhrase);
    } else {
        error += ": HTTP " + std::to_string(response.StatusCode);
    }
    return error;
}

BackchannelRequest GetRequest(std::string uri) {
    BackchannelRequest request;
    request.Uri = std::move(uri);
    return request;
}

// A missing member and one that is not a string both read as empty, so callers need one empty()
// test for either case.
std::string Text(const Json& json, const char* name) {
    auto it = json.find(name);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<int> ReadTokenLifetime(const Json& tokens) {
    if (!tokens.is_object()) {
        return std::nullopt;
    }
    const auto it = tokens.find("expires_in");
    if (it == tokens.end()) {
        return std::nullopt;
    }
    double seconds = 0;
    // Unsigned must be tested before integer, because is_number_integer is also true for unsigned
    // values. Read as signed, 18446744073709551615 would become -1 and so a lifetime of 0 instead
    // of the maximum.
    if (it->is_number_unsigned()) {
        seconds = static_cast<double>(it->get<std::uint64_t>());
    } else if (it->is_number_integer()) {
        seconds = static_cast<double>(it->get<std::int64_t>());
    } else if (it->is_number_float()) {
        seconds = it->get<double>();
    } else if (it->is_string()) {
        std::string_view text = it->get_ref<const std::string&>();
        if (text.empty() ||
            !std::all_of(text.begin(), text.end(), [](char c) { return base::Ascii::IsDigit(c); })) {
            return std::nullopt;
        }
        // Leading zeros go first so that the length tells the size: "0000007200" leaves four
        // digits. For "000" find_first_not_of returns npos, min turns that into the length, and
        // the empty rest is read as "0". At most nine digits reach stol, which fit even a 32-bit
        // long.
        text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
        // Ten digits or more are beyond any lifetime believed anyway.
        seconds = text.size() >= 10 ? static_cast<double>(MaximumTokenLifetimeSeconds)
                                    : static_cast<double>(std::stol(std::string(text.empty() ? "0" : text)));
    } else {
        return std::nullopt;
    }
    // Written as a negated comparison so that a NaN, for which every ordering comparison is false,
    // also lands here.
    if (!(seconds >= 0)) {
        return 0;  // negative, or not a number
    }
    // The cap is applied while the value is still a double; converting a double beyond the range
    // of int would be undefined.
    return static_cast<int>(std::min(seconds, static_cast<double>(MaximumTokenLifetimeSeconds)));
}

// Serves both as the body of a form post and as the query of an address. The fields keep their
// order: a = "1 2" and b = "&" give "a=1%202&b=%26".
std::string FormEncode(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) {
            out.push_back('&');
        }
        out += PercentEncode(name) + "=" + PercentEncode(value);
    }
    return out;
}

Fields ParseRedirectParameters(std::string_view url) {
    std::string_view part;
    if (std::size_t q = url.find('?'); q != std::string_view::npos) {
        part = url.substr(q + 1);
        part = part.substr(0, part.find('#'));
    } else if (std::size_t h = url.find('#'); h != std::string_view::npos) {
        part = url.substr(h + 1);
    }
    Fields fields;
    while (!part.empty()) {
        std::size_t amp = part.find('&');
        std::string_view pair = part.substr(0, amp);
        // Splitting comes before decoding, so an escaped "&" or "=" stays inside its value. A pair
        // without "=" becomes a name with an empty value; that needs its own case because npos + 1
        // wraps to 0 and would return the whole pair as the value. Empty pairs, as in "a=1&&b=2",
        // are dropped.
        std::size_t eq = pair.find('=');
        if (!pair.empty()) {
            fields.emplace_back(PercentDecode(pair.substr(0, eq)), eq == std::string_view::npos
                                                                       ? std::string()
                                                                       : PercentDecode(pair.substr(eq + 1)));
        }
        part = amp == std::string_view::npos ? std::string_view() : part.substr(amp + 1);
    }
    return fields;
}

OidcClient::OidcClient(OidcClientOptions options) : _options(std::move(options)) {}

void OidcClient::Log(const std::string& message) const {
    if (_options.Log) {
        _options.Log("Information", message);
    }
}

// The issuer exactly as the provider spells it, a trailing slash included. Token validation and
// the "iss" check in Login use this form and not the configured authority.
std::string OidcClient::Issuer() const {
    return Text(_discovery, "issuer");
}

// Gives an empty string for an endpoint the document does not name. Only the three names checked
// in LoadProviderInformation are sure to be there; optional ones must be tested by the caller.
std::string OidcClient::Endpoint(const char* name) const {
    return Text(_discovery, name);
}

// Leaves error untouched on success. Since _discovery is assigned only after all checks, a failed
// load leaves nothing behind and the next flow tries again, while a successful one is reused for
// the life of the client.
core::Routine OidcClient::LoadProviderInformation(std::shared_ptr<std::string> error) {
    if (!_discovery.is_null() && _discovery.is_object()) {
        co_return;
    }
    const std::string authority = TrimSlash(_options.Settings.Authority.value_or(std::string()));
    if (authority.empty()) {
        *error = "Authority is required";
        co_return;
    }
    if (!IsSafeEndpoint(authority)) {
        *error = "The authority must be an https address";
        co_return;
    }
    auto pending =
        _options.Backchannel->SendAsync(GetRequest(authority + "/.well-known/openid-configuration"));
    while (!pending->IsDone()) {
        // The routine yields until the answer is there. The lambda holds a plain pointer, which
        // stays valid because pending lives in the routine's frame across the wait.
        co_yield core::WaitUntil{[w = pending.get()] { return w->IsDone(); }};
    }
    const BackchannelResponse& response = pending->Value();
    // With exceptions turned off, text that is no JSON gives a discarded value, which is_object
    // rejects below.
    Json document = Json::parse(response.Content, nullptr, false);
    if (response.StatusCode != 200 || !document.is_object()) {
        *error = "Loading the provider information failed: " +
                 (response.StatusCode == 0 ? response.ReasonPhrase
                                           : "HTTP " + std::to_string(response.StatusCode));
        co_return;
    }
    // The provider must name itself as the authority that was configured, or another could speak for it.
    if (TrimSlash(Text(document, "issuer")) != authority) {
        *error = "The provider information names another issuer";
        co_return;
    }
    // These three are needed by every login, so a document lacking one is refused as a whole, even
    // for flows that would not use it. The user info and end of session endpoints are optional and
    // are checked where they are used.
    for (const char* name : {"authorization_endpoint", "token_endpoint", "jwks_uri"}) {
        const std::string url = Text(document, name);
        if (url.empty()) {
            *error = std::string("The provider information has no ") + name;
            co_return;
        }
        if (!IsSafeEndpoint(url)) {
            *error = std::string("The provider's ") + name + " is no https address";
            co_return;
        }
    }
    _discovery = std::move(document);
    Log("Provider information loaded from " + authority);
}

// Needs a loaded _discovery for the address. On failure the previous key set stays in place,
// because _keySet is replaced only after the answer has passed.
core::Routine OidcClient::LoadKeySet(std::shared_ptr<std::string> error) {
    auto pending = _options.Backchannel->SendAsync(GetRequest(Endpoint("jwks_uri")));
    while (!pending->IsDone()) {
        co_yield core::WaitUntil{[w = pending.get()] { return w->IsDone(); }};
    }
    Json keys = Json::parse(pending->Value().Content, nullptr, false);
    if (pending->Value().StatusCode != 200 || !keys.is_object() || !keys.contains("keys")) {
        *error = "Loading the provider's signing keys failed";
        co_return;
    }
    _keySet = std::move(keys);
    _keySetLoaded = true;
}

// Sets claims on success and error otherwise. The refused flag separates the two kinds of failure:
// true when the token itself was rejected, false when the keys could not be loaded, which Refresh
// treats as passing. The token and nonce are taken by value because the routine outlives the call
// that created it.
core::Routine OidcClient::ValidateWithCurrentKeys(std::string token, std::optional<std::string> nonce,
                                                  std::shared_ptr<Json> claims,
                                                  std::shared_ptr<std::string> error,
                                                  std::shared_ptr<bool> refused) {
    *refused = false;
    bool reloaded = false;
    if (!_keySetLoaded) {
        core::Routine keys = LoadKeySet(error);
        co_yield std::move(keys);
        if (!error->empty()) {
            co_return;
        }
        // A set loaded just now counts as the one reload, so an unknown key is then final and no
        // second request is made.
        reloaded = true;
    }
    for (;;) {
        // Runs at most twice, since a second unknown key finds reloaded set. The reload stands
        // after the handlers because C++ does not allow co_yield inside a catch block.
        try {
            *claims = ValidateIdToken(token, nonce);
            co_return;
        } catch (const UnknownSigningKeyError& e) {
            if (reloaded) {
                *error = e.what();
                *refused = true;
                co_return;
            }
        } catch (const TokenValidationError& e) {
            *error = e.what();
            *refused = true;
            co_return;
        }
        // A provider that rotated its keys publishes the new one before it signs with it: load the set
        // once more and judge again.
        reloaded = true;
        core::Routine keys = LoadKeySet(error);
        co_yield std::move(keys);
        if (!error->empty()) {
            co_return;
        }
    }
}

// Hands over whatever answer came, including errors and status 0; judging it is left to the
// caller. The fields are taken by value so that they survive in the routine's frame.
core::Routine OidcClient::PostForm(std::string endpoint, Fields fields,
                                   std::shared_ptr<BackchannelResponse> response) {
    BackchannelRequest request;
    request.Method = HttpMethod::Post;
    request.Uri = std::move(endpoint);
    request.Content = FormEncode(fields);
    request.ContentType = "application/x-www-form-urlencoded";
    request.Headers.emplace_back("Accept", "application/json");
    auto pending = _options.Backchannel->SendAsync(std::move(request));
    while (!pending->IsDone()) {
        co_yield core::WaitUntil{[w = pending.get()] { return w->IsDone(); }};
    }
    *response = pending->Value();
}

// Needs both the provider information and the key set loaded. The clock is read anew on each call,
// so a second attempt after a key reload is judged at its own time. Throws when the token is
// rejected.
Json OidcClient::ValidateIdToken(const std::string& token, const std::optional<std::string>& nonce) const {
    IdTokenValidator validator;
    validator.Issuer = Issuer();
    validator.ClientId = _options.Settings.ClientId.value_or(std::string());
    validator.Nonce = nonce;
    validator.Now = _options.Clock();
    validator.ClockSkew = _options.ClockSkew;
    return validator.Validate(token, _keySet);
}

// Sends the user through the browser, exchanges the returned code for tokens, validates the
// identity token and then adds user info. IsError is set to false only at the very end, so an
// early return leaves the error text and no tokens in the result.
core::Routine OidcClient::Login(LoginRequest request, std::shared_ptr<LoginResult> result) {
    *result = LoginResult{};
    auto error = std::make_shared<std::string>();
    {
        core::Routine load = LoadProviderInformation(error);
        co_yield std::move(load);
    }
    if (!error->empty()) {
        result->Error = *error;
        co_return;
    }
    const OpenIdConnectModel& settings = _options.Settings;
    const std::string clientId = settings.ClientId.value_or(std::string());
    const std::string redirectUri = settings.RedirectUri.value_or(std::string());
    if (clientId.empty() || redirectUri.empty()) {
        result->Error = clientId.empty() ? "ClientId is required" : "RedirectUri is required";
        co_return;
    }

    // Three independent random values: state ties the browser's answer to this login, nonce ties
    // the identity token to it, and verifier proves to the token endpoint that the same client
    // redeems the code. Only the hash of the verifier travels through the browser.
    const std::string state = OidcCrypto::RandomToken();
    const std::string nonce = OidcCrypto::RandomToken();
    const std::string verifier = OidcCrypto::RandomToken();
    Fields query{{"response_type", "code"},
                 {"client_id", clientId},
                 {"redirect_uri", redirectUri},
                 {"scope", settings.Scope.value_or("openid")},
                 {"state", state},
                 {"nonce", nonce},
                 {"code_challenge", OidcCrypto::CodeChallengeS256(verifier)},
                 {"code_challenge_method", "S256"}};
    // Extra parameters can add to the request but not replace a value set above, such as state or
    // redirect_uri. Among extras of the same name the first one wins.
    for (const auto& [name, value] : request.FrontChannelExtraParameters) {
        if (!Parameter(query, name)) {
            query.emplace_back(name, value);
        }
    }
    std::string startUrl = Endpoint("authorization_endpoint");
    startUrl += (startUrl.find('?') == std::string::npos ? "?" : "&") + FormEncode(query);
    // Only the endpoint is logged, which keeps state and nonce out of the log.
    Log("Starting the browser login at " + Endpoint("authorization_endpoint"));

    // The state is passed along so that NativeBrowser can ignore a redirect that does not carry it
    // and go on waiting.
    auto browser = _options.Browser->InvokeAsync({startUrl, redirectUri, state});
    while (!browser->IsDone()) {
        co_yield core::WaitUntil{[w = browser.get()] { return w->IsDone(); }};
    }
    const BrowserResult& answer = browser->Value();
    if (!answer.IsSuccess) {
        result->Error =
            answer.Error.empty() ? std::string("The browser login did not complete") : answer.Error;
        co_return;
    }
    const Fields parameters = ParseRedirectParameters(answer.Response);
    // A refusal normally carries no code, so it is read first; the user then sees the provider's
    // reason and not a missing code.
    if (auto providerError = Parameter(parameters, "error")) {
        result->Error = *providerError;
        if (auto description = Parameter(parameters, "error_description")) {
            result->Error += ": " + *description;
        }
        co_return;
    }
    const auto code = Parameter(parameters, "code");
    // A cancelled wait also ends here: NativeBrowser then completes with the reply address and a
    // bare "?", which yields no parameters.
    if (!code || code->empty()) {
        result->Error = "Missing authorization code";
        co_return;
    }
    // The answer must belong to the login this client started, or an attacker's code could be slipped in.
    if (Parameter(parameters, "state") != state) {
        result->Error = "The login answer does not belong to this login (state mismatch)";
        co_return;
    }
    // The parameter is optional, so its absence is accepted. When present it must match the issuer
    // character for character.
    if (auto iss = Parameter(parameters, "iss"); iss && *iss != Issuer()) {
        result->Error = "The login answer comes from another issuer";
        co_return;
    }

    // The redirect address must be the same one that was sent in the browser step; a provider
    // compares the two before it redeems the code.
    Fields form{{"grant_type", "authorization_code"},
                {"code", *code},
                {"redirect_uri", redirectUri},
                {"code_verifier", verifier},
                {"client_id", clientId}};
    if (settings.ClientSecret && !settings.ClientSecret->empty()) {
        form.emplace_back("client_secret", *settings.ClientSecret);
    }
    // The same rule as for the browser request: an extra field cannot replace one already in the
    // form. A client_secret given here therefore counts only if none is configured.
    for (const auto& [name, value] : request.BackChannelExtraParameters) {
        if (!Parameter(form, name)) {
            form.emplace_back(name, value);
        }
    }
    auto response = std::make_shared<BackchannelResponse>();
    {
        core::Routine post = PostForm(Endpoint("token_endpoint"), std::move(form), response);
        co_yield std::move(post);
    }
    const Json tokens = Json::parse(response->Content, nullptr, false);
    if (response->StatusCode != 200 || !tokens.is_object()) {
        result->Error = ErrorOf(*response, tokens, "The token request");
        co_return;
    }
    const std::string idToken = Text(tokens, "id_token");
    const std::string accessToken = Text(tokens, "access_token");
    if (idToken.empty() || accessToken.empty()) {
        result->Error = "The token answer holds no identity or access token";
        co_return;
    }
    // The error string can be reused because it is still empty here; a failed provider load has
    // already returned.
    auto validated = std::make_shared<Json>();
    auto refused = std::make_shared<bool>(false);
    {
        core::Routine validate = ValidateWithCurrentKeys(idToken, nonce, validated, error, refused);
        co_yield std::move(validate);
    }
    if (!error->empty()) {
        result->Error = *error;
        co_return;
    }
    Json claims = std::move(*validated);

    const std::string userInfo = Endpoint("userinfo_endpoint");
    // User info is optional: without a usable endpoint, or when the request fails, the login still
    // succeeds. The address is checked here because the access token is about to be sent to it.
    if (!userInfo.empty() && IsSafeEndpoint(userInfo)) {
        BackchannelRequest get = GetRequest(userInfo);
        get.Headers.emplace_back("Authorization", "Bearer " + accessToken);
        get.Headers.emplace_back("Accept", "application/json");
        auto pending = _options.Backchannel->SendAsync(std::move(get));
        while (!pending->IsDone()) {
            co_yield core::WaitUntil{[w = pending.get()] { return w->IsDone(); }};
        }
        const Json info = Json::parse(pending->Value().Content, nullptr, false);
        // Claims of another user must not be mixed into this login's, and an answer that is not the
        // expected object adds nothing: the identity token's claims stand on their own.
        const auto sub = info.is_object() ? info.find("sub") : info.end();
        if (pending->Value().StatusCode == 200 && info.is_object() && sub != info.end() && sub->is_string() &&
            claims.contains("sub") && *sub == claims["sub"]) {
            // Only missing claims are filled in. With name = "A" in the identity token, an info
            // answer of name = "B" and email = "x" keeps "A" and adds the email.
            for (auto it = info.begin(); it != info.end(); ++it) {
                if (!claims.contains(it.key())) {
                    claims[it.key()] = it.value();
                }
            }
        } else {
            Log("The user info could not be loaded");
        }
    }

    const std::optional<int> expiresIn = ReadTokenLifetime(tokens);
    result->IsError = false;
    result->AccessToken = accessToken;
    result->RefreshToken = Text(tokens, "refresh_token");
    result->IdentityToken = idToken;
    // Without a readable lifetime the expiration keeps its default value, so unknown is not turned
    // into already expired.
    if (expiresIn) {
        result->AccessTokenExpiration = _options.Clock() + std::chrono::seconds(*expiresIn);
    }
    result->Claims = std::move(claims);
}

// Gets a token for the client itself, with no browser, user or identity token involved.
core::Routine OidcClient::RequestClientCredentialsToken(std::shared_ptr<ClientCredentialsResult> result) {
    *result = ClientCredentialsResult{};
    auto error = std::make_shared<std::string>();
    {
        core::Routine load = LoadProviderInformation(error);
        co_yield std::move(load);
    }
    if (!error->empty()) {
        result->Error = *error;
        co_return;
    }
    // Set before the token request, so the caller has this address even when that request fails.
    result->AuthorizationEndpoint = Endpoint("authorization_endpoint");
    Fields form{{"grant_type", "client_credentials"},
                {"client_id", _options.Settings.ClientId.value_or(std::string())}};
    if (_options.Settings.ClientSecret && !_options.Settings.ClientSecret->empty()) {
        form.emplace_back("client_secret", *_options.Settings.ClientSecret);
    }
    // Unlike Login there is no default scope; when none is configured the field is left out and
    // the provider decides.
    if (_options.Settings.Scope && !_options.Settings.Scope->empty()) {
        form.emplace_back("scope", *_options.Settings.Scope);
    }
    auto response = std::make_shared<BackchannelResponse>();
    {
        core::Routine post = PostForm(Endpoint("token_endpoint"), std::move(form), response);
        co_yield std::move(post);
    }
    const Json tokens = Json::parse(response->Content, nullptr, false);
    // A 200 answer without an access token is also treated as a failure.
    if (response->StatusCode != 200 || !tokens.is_object() || Text(tokens, "access_token").empty()) {
        result->Error = ErrorOf(*response, tokens, "The token request");
        co_return;
    }
    result->IsError = false;
    result->AccessToken = Text(tokens, "access_token");
    result->RefreshToken = Text(tokens, "refresh_token");
    result->ExpiresIn = ReadTokenLifetime(tokens);
}

// Trades a refresh token for a new access token. On failure IsRefused tells the caller whether
// trying again makes sense: a 400 sets it, while a 503 or status 0, meaning no answer, does not.
core::Routine OidcClient::Refresh(std::string refreshToken, std::shared_ptr<RefreshTokenResult> result) {
    *result = RefreshTokenResult{};
    auto error = std::make_shared<std::string>();
    {
        core::Routine load = LoadProviderInformation(error);
        co_yield std::move(load);
    }
    if (!error->empty()) {
        result->Error = *error;
        co_return;
    }
    Fields form{{"grant_type", "refresh_token"},
                {"refresh_token", refreshToken},
                {"client_id", _options.Settings.ClientId.value_or(std::string())}};
    if (_options.Settings.ClientSecret && !_options.Settings.ClientSecret->empty()) {
        form.emplace_back("client_secret", *_options.Settings.ClientSecret);
    }
    auto response = std::make_shared<BackchannelResponse>();
    {
        core::Routine post = PostForm(Endpoint("token_endpoint"), std::move(form), response);
        co_yield std::move(post);
    }
    const Json tokens = Json::parse(response->Content, nullptr, false);
    if (response->StatusCode != 200 || !tokens.is_object() || Text(tokens, "access_token").empty()) {
        result->Error = ErrorOf(*response, tokens, "The token refresh");
        // A 4xx answer is the provider's refusal; anything else may pass.
        result->IsRefused = response->StatusCode >= 400 && response->StatusCode < 500;
        co_return;
    }
    // A provider that does not rotate refresh tokens sends none back: the old one stays valid.
    result->RefreshToken =
        Text(tokens, "refresh_token").empty() ? refreshToken : Text(tokens, "refresh_token");
    // A refresh answer may leave out the identity token, and then nothing is validated. The new
    // refresh token is already in the result at this point, so it reaches the caller even if the
    // validation below fails.
    const std::string idToken = Text(tokens, "id_token");
    if (!idToken.empty()) {
        auto claims = std::make_shared<Json>();
        auto refused = std::make_shared<bool>(false);
        // No nonce is passed, because a refresh has no browser request that could have set one.
        core::Routine validate = ValidateWithCurrentKeys(idToken, std::nullopt, claims, error, refused);
        co_yield std::move(validate);
        if (!error->empty()) {
            result->Error = *error;
            // Keys that could not be loaded may load later; a token the keys refuse ends the session.
            result->IsRefused = *refused;
            co_return;
        }
    }
    result->IsError = false;
    result->AccessToken = Text(tokens, "access_token");
    result->IdentityToken = idToken;
    result->ExpiresIn = ReadTokenLifetime(tokens);
}

// Has no result to fill, so failures are thrown from within the routine. It only opens the
// provider's page and does not wait for the session to end there.
core::Routine OidcClient::Logout(LogoutRequest request) {
    auto error = std::make_shared<std::string>();
    {
        core::Routine load = LoadProviderInformation(error);
        co_yield std::move(load);
    }
    if (!error->empty()) {
        throw base::InvalidOperationError(*error);
    }
    const std::string endSession = Endpoint("end_session_endpoint");
    if (endSession.empty() || !IsSafeEndpoint(endSession)) {
        throw base::InvalidOperationError("The provider offers no end of session");
    }
    Fields query;
    // The hint is sent only when there is one; client_id always goes along, so the provider can
    // still tell which client is asking.
    if (!request.IdTokenHint.empty()) {
        query.emplace_back("id_token_hint", request.IdTokenHint);
    }
    query.emplace_back("client_id", _options.Settings.ClientId.value_or(std::string()));
    if (_options.Settings.PostLogoutRedirectUri && !_options.Settings.PostLogoutRedirectUri->empty()) {
        query.emplace_back("post_logout_redirect_uri", *_options.Settings.PostLogoutRedirectUri);
    }
    std::string url =
        endSession + (endSession.find('?') == std::string::npos ? "?" : "&") + FormEncode(query);
    _options.Browser->OpenHidden(url);
    // The full address may hold the identity token as a hint, so only the endpoint is logged.
    Log("The end of the session was requested at " + endSession);
}

}  // namespace qzr::platform
