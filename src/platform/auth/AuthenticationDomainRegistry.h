#pragma once

#include <vector>

#include "platform/auth/IAuthenticationManager.h"

namespace qzr::platform {

// Entries matched by origin and path segments, headers as the entries hold them, no login flows of its own.
class AuthenticationDomainRegistry : public IAuthenticationManager {
public:
    using DialogFactory = std::function<std::shared_ptr<IBasicAuthenticationDialog>(
        const std::shared_ptr<AuthenticationDomain>&)>;

    void SetDialogFactory(DialogFactory factory) { _dialogFactory = std::move(factory); }

    std::shared_ptr<AuthenticationDomain> GetDomainEntry(std::string_view url) override;
    std::shared_ptr<AuthenticationDomain> InitEntry(std::string_view domain) override;
    void ResetDomain(std::string_view domain) override;
    core::Routine GetHeaders(std::shared_ptr<AuthenticationDomain> entry, bool automaticAuthAllowed,
                             std::shared_ptr<HeaderTable> headers, MessageCallback setMessage) override;
    void SetBasicAuthCredentials(const std::shared_ptr<AuthenticationDomain>& entry,
                                 NetworkCredential credentials, bool remember) override;
    std::shared_ptr<IBasicAuthenticationDialog> ShowBasicAuthenticationUi(
        const std::shared_ptr<AuthenticationDomain>& entry) override;

    std::size_t Count() const { return _entries.size(); }

private:
    std::vector<std::shared_ptr<AuthenticationDomain>> _entries;
    DialogFactory _dialogFactory;
};

}  // namespace qzr::platform
