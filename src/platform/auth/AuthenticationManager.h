#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/jobs/Routine.h"
#include "platform/auth/IAuthenticationManager.h"
#include "platform/auth/ProjectAuthenticationRepository.h"

namespace qzr::platform {

class AppAuthClient;

// The process-wide registry of authentication domains: finds the domain of an address, keeps each
// domain's configuration and credentials (remembered across runs in the encrypted store), supplies the
// headers of requests, running the OpenID Connect login when a login request needs it, and performs the
// password-grant login of the site-camera service. Main thread only.
//
// A domain covers an address when both have the same scheme, host and port and the domain's path segments
// lead the address's; among several, the one with the most segments wins. Plain text prefixes would hand a
// domain's credentials to "https://plant.example.com.evil.net/".
class AuthenticationManager final : public IAuthenticationManager {
public:
    using DialogFactory = std::function<std::shared_ptr<IBasicAuthenticationDialog>(
        const std::shared_ptr<AuthenticationDomain>& entry, bool offerRemember, const std::string& userName,
        const std::string& password)>;
    using HandlerFactory = std::function<std::shared_ptr<IOidcHandler>(const OpenIdConnectModel&)>;

    // The single instance, created on first use over the current settings' store.
    static AuthenticationManager* Instance();
    // Replaces the single instance (tests); null drops it, so the next Instance() makes a new one.
    static void SetInstance(std::unique_ptr<AuthenticationManager> instance);

    // Registers the stored domains. A null store keeps everything in memory.
    explicit AuthenticationManager(std::shared_ptr<ProjectAuthenticationRepository> repository);

    std::shared_ptr<AuthenticationDomain> GetDomainEntry(std::string_view url) override;
    std::shared_ptr<AuthenticationDomain> InitEntry(std::string_view domain) override;
    void SetConfig(std::string_view domain, AuthenticationConfigurationModel configuration);
    void Persist(const std::shared_ptr<AuthenticationDomain>& entry);
    void SetBasicAuthCredentials(const std::shared_ptr<AuthenticationDomain>& entry,
                                 NetworkCredential credentials, bool rememberPassword) override;
    void SetBasicAuthCredentials(const std::shared_ptr<AuthenticationDomain>& entry,
                                 std::optional<NetworkCredential> credentials, bool rememberPassword);
    void ClearBasicAuthCredentials(std::string_view domain);
    // Drops the entries inside the domain; the domain's own entry stays, pending, when it has a
    // configuration or credentials.
    void ResetDomain(std::string_view domain) override;
    // Drops the configurations at and inside the domain; the keys of the entries that had one.
    std::vector<std::string> ClearDomainConfiguration(std::string_view domain);

    core::Routine GetHeaders(std::shared_ptr<AuthenticationDomain> entry, bool automaticAuthAllowed,
                             std::shared_ptr<HeaderTable> headers, MessageCallback setMessage) override;
    core::Routine OidcLogin(std::shared_ptr<AuthenticationDomain> entry, MessageCallback setMessage);
    std::shared_ptr<IOidcHandler> GetHandler(const OpenIdConnectModel& model) const;

    std::shared_ptr<IBasicAuthenticationDialog> ShowBasicAuthenticationUi(
        const std::shared_ptr<AuthenticationDomain>& entry) override;

    // The site-camera service's login: its user name and password are posted to authUrl + "/authorize"
    // (https only, or plain http to this machine), and the answer's bearer token goes into the entry of the
    // folder that holds the endpoint.
    core::Routine TryZuviverOruzizLoginResourceOwnerGrant(std::string authUrl, std::string userName,
                                                          std::string password);

    ProjectAuthenticationRepository::ProjectMap GetProjectsAuthenticationData() const;
    void AddProject(const std::string& projectUrl,
                    ProjectAuthenticationRepository::AuthenticationValues values);
    void Remove(const std::string& projectUrl);

    // Hands the redirect of an OpenID Connect login to the login that waits for it. False when no login
    // waits or the redirect does not answer it.
    static bool FinishAuth(const std::optional<std::string>& callbackQuery);

    void SetDialogFactory(DialogFactory factory) { _dialogFactory = std::move(factory); }
    void SetHandlerFactory(HandlerFactory factory) { _handlerFactory = std::move(factory); }

    std::size_t Count() const { return _domainAuthClients.size(); }
    // The registered keys, in the order they were registered.
    std::vector<std::string> Keys() const;

    // The folder of an endpoint: the address up to and including its last "/".
    static std::string FolderOf(std::string_view url);

private:
    std::shared_ptr<AuthenticationDomain> ExactEntry(std::string_view key) const;
    void Register(std::string key, std::shared_ptr<AuthenticationDomain> entry);

    std::shared_ptr<ProjectAuthenticationRepository> _repository;
    std::vector<std::pair<std::string, std::shared_ptr<AuthenticationDomain>>> _domainAuthClients;
    DialogFactory _dialogFactory;
    HandlerFactory _handlerFactory;
};

}  // namespace qzr::platform
