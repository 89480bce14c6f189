#include "platform/auth/AuthenticationManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/DirectFileDownloader.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AppAuthClient.h"
#include "platform/auth/NativeBrowser.h"
#include "platform/auth/UrlScope.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

namespace {

using Values = ProjectAuthenticationRepository::AuthenticationValues;

std::unique_ptr<AuthenticationManager> gInstance;

// The password travels in the request body: only TLS protects it, except on this machine.
bool MayCarryPassword(std::string_view url) {
    return UrlScope::MayCarryBasicCredentials(url);
}

// Keys that name the same domain: equal once normalised, in any case.
bool SameKey(std::string_view a, std::string_view b) {
    return base::Ascii::EqualsIgnoreCase(UrlScope::NormalizeKey(a), UrlScope::NormalizeKey(b));
}

// The stored keys of one domain, however they were written.
std::vector<std::string> StoredKeysOf(const ProjectAuthenticationRepository::ProjectMap& map,
                                      std::string_view key) {
    std::vector<std::string> keys;
    for (const auto& [stored, values] : map) {
        if (SameKey(stored, key)) {
            keys.push_back(stored);
        }
    }
    return keys;
}

std::string HostAndPort(std::string_view url) {
    auto scope = UrlScope::Parse(url);
    if (!scope) {
        return std::string(url);
    }
    return scope->Host + ":" + std::to_string(scope->Port);
}

}  // namespace

AuthenticationManager* AuthenticationManager::Instance() {
    if (!gInstance) {
        gInstance =
            std::make_unique<AuthenticationManager>(std::make_shared<ProjectAuthenticationRepository>());
    }
    return gInstance.get();
}

void AuthenticationManager::SetInstance(std::unique_ptr<AuthenticationManager> instance) {
    gInstance = std::move(instance);
}

AuthenticationManager::AuthenticationManager(std::shared_ptr<ProjectAuthenticationRepository> repository)
    : _repository(std::move(repository)) {
    auto stored = GetProjectsAuthenticationData();
    // Keys that differ only in the case of scheme or host, or in a default port, are one domain; the
    // record stored last speaks for it.
    std::vector<std::pair<std::string, const Values*>> records;
    for (const auto& [key, values] : stored) {
        const std::string normalized = UrlScope::NormalizeKey(key);
        auto same = std::find_if(records.begin(), records.end(),
                                 [&](const auto& record) { return SameKey(record.first, normalized); });
        if (same != records.end()) {
            same->second = &values;
        } else {
            records.emplace_back(normalized, &values);
        }
    }
    // Longer keys first, so that a key is registered before the shorter keys that lead it.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return base::Ascii::Lower(a.first) > base::Ascii::Lower(b.first);
    });
    for (const auto& [key, values] : records) {
        // Each stored domain gets an entry of its own: taking the entry of a registered domain that
        // covers it would hand that domain the credentials of this one.
        auto entry = ExactEntry(key);
        if (!entry) {
            entry = std::make_shared<AuthenticationDomain>(key);
            entry->SetAuthIsPending(true);
            Register(key, entry);
        }
        entry->SetCredentials(NetworkCredential{values->UserName.value_or(std::string()),
                                                values->Password.value_or(std::string())});
        entry->SetAuthConfig(values->AuthConfig);
    }
}

std::vector<std::string> AuthenticationManager::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : _domainAuthClients) {
        keys.push_back(key);
    }
    return keys;
}

std::shared_ptr<AuthenticationDomain> AuthenticationManager::ExactEntry(std::string_view key) const {
    for (const auto& [k, entry] : _domainAuthClients) {
        if (SameKey(k, key)) {
            return entry;
        }
    }
    return nullptr;
}

void AuthenticationManager::Register(std::string key, std::shared_ptr<AuthenticationDomain> entry) {
    for (auto& [k, e] : _domainAuthClients) {
        if (SameKey(k, key)) {
            e = std::move(entry);
            return;
        }
    }
    _domainAuthClients.emplace_back(std::move(key), std::move(entry));
}

std::shared_ptr<AuthenticationDomain> AuthenticationManager::GetDomainEntry(std::string_view url) {
    std::shared_ptr<AuthenticationDomain> best;
    std::size_t bestDepth = 0;
    for (const auto& [key, entry] : _domainAuthClients) {
        auto depth = UrlScope::CoveringDepth(key, url);
        if (depth && (!best || *depth > bestDepth)) {
            best = entry;
            bestDepth = *depth;
        }
    }
    return best;
}

std::shared_ptr<AuthenticationDomain> AuthenticationManager::InitEntry(std::string_view domain) {
    if (auto existing = GetDomainEntry(domain)) {
        existing->LogError("Entry already exists");
        return existing;
    }
    const std::string key = UrlScope::NormalizeKey(domain);
    auto entry = std::make_shared<AuthenticationDomain>(key);
    entry->SetAuthIsPending(true);
    Register(key, entry);
    return entry;
}

void AuthenticationManager::SetConfig(std::string_view domain,
                                      AuthenticationConfigurationModel configuration) {
    auto entry = ExactEntry(domain);
    if (!entry) {
        entry = InitEntry(domain);
    }
    entry->SetAuthConfig(std::move(configuration));
    entry->Log("authenticationConfiguration.json is set");
    Persist(entry);
}

void AuthenticationManager::Persist(const std::shared_ptr<AuthenticationDomain>& entry) {
    if (!entry) {
        return;
    }
    auto stored = GetProjectsAuthenticationData();
    Values values;
    if (const auto keys = StoredKeysOf(stored, entry->Domain()); !keys.empty()) {
        const Values& old = stored.at(keys.back());
        values.UserName = old.UserName;
        values.Password = old.Password;
    }
    values.AuthConfig = entry->AuthConfig();
    AddProject(entry->Domain(), std::move(values));
}

void AuthenticationManager::SetBasicAuthCredentials(const std::shared_ptr<AuthenticationDomain>& entry,
                                                    NetworkCredential credentials, bool rememberPassword) {
    SetBasicAuthCredentials(entry, std::optional<NetworkCredential>(std::move(credentials)),
                            rememberPassword);
}

void AuthenticationManager::SetBasicAuthCredentials(const std::shared_ptr<AuthenticationDomain>& entry,
                                                    std::optional<NetworkCredential> credentials,
                                                    bool rememberPassword) {
    if (!entry) {
        return;
    }
    entry->SetCredentials(credentials);
    if (!credentials) {
        return;
    }
    AddProject(entry->Domain(),
               Values{credentials->UserName, rememberPassword ? credentials->Password : std::string(),
                      entry->AuthConfig()});
    entry->Log("Persist credentials");
}

void AuthenticationManager::ClearBasicAuthCredentials(std::string_view domain) {
    auto entry = GetDomainEntry(domain);
    if (!entry) {
        const std::string key = UrlScope::NormalizeKey(domain);
        entry = std::make_shared<AuthenticationDomain>(key);
        Register(key, entry);
    }
    entry->SetCredentials(std::nullopt);
}

void AuthenticationManager::ResetDomain(std::string_view domain) {
    std::erase_if(_domainAuthClients, [&](const auto& item) {
        const auto& [key, entry] = item;
        if (!UrlScope::IsWithin(domain, key)) {
            return false;
        }
        if (SameKey(key, domain) && (entry->AuthConfig() || entry->Credentials())) {
            entry->SetAuthIsPending(true);
            return false;
        }
        return true;
    });
}

std::vector<std::string> AuthenticationManager::ClearDomainConfiguration(std::string_view domain) {
    std::vector<std::string> cleared;
    for (const auto& [key, entry] : _domainAuthClients) {
        if (UrlScope::IsWithin(domain, key) && entry->AuthConfig()) {
            entry->SetAuthConfig(std::nullopt);
            Persist(entry);
            cleared.push_back(key);
        }
    }
    return cleared;
}

core::Routine AuthenticationManager::GetHeaders(std::shared_ptr<AuthenticationDomain> entry,
                                                bool automaticAuthAllowed,
                                                std::shared_ptr<HeaderTable> headers,
                                                MessageCallback setMessage) {
    if (!entry) {
        co_return;
    }
    // A handler whose session the provider ended (a refused refresh) counts as none: log in again.
    const auto& handler = entry->OidcClient();
    const bool needsLogin = !handler || (handler->IsError() && !handler->AccessToken());
    if (needsLogin && entry->AuthConfig() && entry->AuthConfig()->Oidc && automaticAuthAllowed) {
        core::Routine login = OidcLogin(entry, setMessage);
        co_yield std::move(login);
    }
    if (headers) {
        for (const auto& [name, value] : entry->Headers()) {
            SetHeader(*headers, name, value);
        }
    }
}

core::Routine AuthenticationManager::OidcLogin(std::shared_ptr<AuthenticationDomain> entry,
                                               MessageCallback setMessage) {
    auto handler = GetHandler(*entry->AuthConfig()->Oidc);
    entry->SetOidcClient(handler);
    if (setMessage) {
        setMessage("Waiting for external authentication...", false);
    }
    core::Routine login = handler->LoginAsync();
    co_yield std::move(login);
    if (handler->IsError()) {
        if (setMessage) {
            setMessage("External authentication error\n" + handler->Error().value_or(std::string()), true);
        }
        entry->SetOidcClient(nullptr);
    } else {
        if (setMessage) {
            setMessage("Logged in", false);
        }
    }
}

std::shared_ptr<IOidcHandler> AuthenticationManager::GetHandler(const OpenIdConnectModel& model) const {
    if (_handlerFactory) {
        return _handlerFactory(model);
    }
    return std::make_shared<AppAuthClient>(model);
}

std::shared_ptr<IBasicAuthenticationDialog> AuthenticationManager::ShowBasicAuthenticationUi(
    const std::shared_ptr<AuthenticationDomain>& entry) {
    if (!_dialogFactory) {
        return nullptr;
    }
    const bool offerRemember =
        entry && entry->AuthConfig() && entry->AuthConfig()->Basic && entry->AuthConfig()->Basic->Remember;
    std::string userName;
    std::string password;
    if (entry && entry->Credentials()) {
        userName = entry->Credentials()->UserName;
        if (offerRemember) {
            password = entry->Credentials()->Password;
        }
    }
    return _dialogFactory(entry, offerRemember, userName, password);
}

std::string AuthenticationManager::FolderOf(std::string_view url) {
    std::string_view base = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = base.find("://");
    const std::size_t pathStart = scheme == std::string_view::npos ? 0 : base.find('/', scheme + 3);
    if (pathStart == std::string_view::npos) {
        return std::string(base) + "/";
    }
    return std::string(base.substr(0, base.rfind('/') + 1));
}

core::Routine AuthenticationManager::TryZuviverOruzizLoginResourceOwnerGrant(std::string authUrl,
                                                                             std::string userName,
                                                                             std::string password) {
    OpenIdConnectModel model;
    model.Authority = authUrl;
    model.Scope = "openid profile";
    model.RedirectUri = "qzrapi://auth";
    const std::string endpoint = authUrl + "/authorize";
    if (!MayCarryPassword(endpoint)) {
        core::Logger().LogError("[" + RedactUri(authUrl) +
                                "] The service login needs an https address; the password was not sent");
        co_return;
    }
    const std::string body = R"({ "grant_type": "password", "application": "viewer", "username": )" +
                             nlohmann::json(userName).dump() + R"(, "password": )" +
                             nlohmann::json(password).dump() + "}";
    auto options = std::make_shared<HttpRequestOptions>();
    options->Method = HttpMethod::Post;
    options->ContentType = "application/json";
    options->Data = std::make_shared<ByteArray>(body.begin(), body.end());
    // The password is for the service alone: a redirect, wherever it points, ends the login.
    options->FollowRedirects = false;
    auto path = std::make_shared<RequestPath>(endpoint, options);
    path->ShowErrorInStatus = false;
    std::shared_ptr<IFileDownloader> downloader;
    if (auto* factory = core::InstanceLocator::Resolve<IFileDownloaderFactory>()) {
        downloader = factory->Create();
    } else {
        // No package is open: a plain download, whose failure only the log and the caller see.
        downloader = std::make_shared<DirectFileDownloader>(RequestHandlerFactory(nullptr));
    }
    downloader->Init(path);
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    core::Logger().LogWarning("[" + HostAndPort(authUrl) + "] AUTHENTICATION DONE");
    if (const auto code = downloader->ResponseCode(); code >= 300 && code < 400) {
        core::Logger().LogError("[" + HostAndPort(authUrl) +
                                "] The service login failed: the service answered " + std::to_string(code) +
                                " and sends the login elsewhere; the password goes to the service's own "
                                "address only");
        co_return;
    }
    const std::string text = downloader->Text();
    if (text.empty()) {
        co_return;
    }
    const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        co_return;
    }
    OidcAuthorizeResult result;
    if (auto it = answer.find("access_token"); it != answer.end() && it->is_string()) {
        result.AccessToken = it->get<std::string>();
    }
    if (auto it = answer.find("refresh_token"); it != answer.end() && it->is_string()) {
        result.RefreshToken = it->get<std::string>();
    }

    const std::string domain = UrlScope::NormalizeKey(FolderOf(authUrl));
    std::erase_if(_domainAuthClients,
                  [&](const auto& item) { return UrlScope::IsWithin(domain, item.first); });
    // The service gets an entry of its own even under a registered shorter domain: its bearer token must
    // not go to the other requests of that domain.
    auto entry = std::make_shared<AuthenticationDomain>(domain);
    auto handler = GetHandler(model);
    entry->SetOidcClient(handler);
    handler->SetResultZuviverOruziz(result);
    entry->SetAuthIsPending(false);
    Register(domain, entry);
}

ProjectAuthenticationRepository::ProjectMap AuthenticationManager::GetProjectsAuthenticationData() const {
    return _repository ? _repository->GetProjectsWithAuthenticationData()
                       : ProjectAuthenticationRepository::ProjectMap();
}

void AuthenticationManager::AddProject(const std::string& projectUrl, Values values) {
    if (!_repository) {
        return;
    }
    auto map = _repository->GetProjectsWithAuthenticationData();
    // One record per domain: one written in another case or with its default port goes.
    for (const auto& key : StoredKeysOf(map, projectUrl)) {
        map.erase(key);
    }
    map.try_emplace(projectUrl, std::move(values));
    _repository->SetProjectAuthenticationData(map);
}

void AuthenticationManager::Remove(const std::string& projectUrl) {
    if (!_repository) {
        return;
    }
    auto map = _repository->GetProjectsWithAuthenticationData();
    for (const auto& key : StoredKeysOf(map, projectUrl)) {
        map.erase(key);
    }
    _repository->SetProjectAuthenticationData(map);
}

bool AuthenticationManager::FinishAuth(const std::optional<std::string>& callbackQuery) {
    auto browser = NativeBrowser::BrowserWaitingForResolve();
    if (!browser) {
        core::Logger().LogWarning("A login redirect arrived while no login waits for one; it was ignored");
        return false;
    }
    return browser->FinishAuth(callbackQuery);
}

}  // namespace qzr::platform
