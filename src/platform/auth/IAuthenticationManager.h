#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/jobs/Routine.h"
#include "platform/auth/AuthenticationDomain.h"
#include "platform/auth/HeaderTable.h"
#include "platform/auth/IBasicAuthenticationDialog.h"

namespace qzr::platform {

// What a file downloader asks of the registry of authentication domains.
class IAuthenticationManager {
public:
    using MessageCallback = std::function<void(const std::string& message, bool isError)>;

    virtual ~IAuthenticationManager() = default;

    // The registered domain that covers `url` with the most path segments, or null.
    virtual std::shared_ptr<AuthenticationDomain> GetDomainEntry(std::string_view url) = 0;
    // The entry registered under exactly `domain`, created (pending) when there is none.
    virtual std::shared_ptr<AuthenticationDomain> InitEntry(std::string_view domain) = 0;
    // Forgets the domain's entry.
    virtual void ResetDomain(std::string_view domain) = 0;
    // Fills `headers` with what requests of the entry carry; may log in first when allowed.
    virtual core::Routine GetHeaders(std::shared_ptr<AuthenticationDomain> entry, bool automaticAuthAllowed,
                                     std::shared_ptr<HeaderTable> headers, MessageCallback setMessage) = 0;
    virtual void SetBasicAuthCredentials(const std::shared_ptr<AuthenticationDomain>& entry,
                                         NetworkCredential credentials, bool remember) = 0;
    // Opens the credentials dialog for the entry; null when no dialog can be shown.
    virtual std::shared_ptr<IBasicAuthenticationDialog> ShowBasicAuthenticationUi(
        const std::shared_ptr<AuthenticationDomain>& entry) = 0;
};

}  // namespace qzr::platform
