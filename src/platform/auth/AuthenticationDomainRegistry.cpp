#include "platform/auth/AuthenticationDomainRegistry.h"

#include <algorithm>

#include "platform/auth/UrlScope.h"

namespace qzr::platform {

std::shared_ptr<AuthenticationDomain> AuthenticationDomainRegistry::GetDomainEntry(std::string_view url) {
    std::shared_ptr<AuthenticationDomain> best;
    std::size_t bestDepth = 0;
    for (const auto& entry : _entries) {
        auto depth = UrlScope::CoveringDepth(entry->Domain(), url);
        if (depth && (!best || *depth > bestDepth)) {
            best = entry;
            bestDepth = *depth;
        }
    }
    return best;
}

std::shared_ptr<AuthenticationDomain> AuthenticationDomainRegistry::InitEntry(std::string_view domain) {
    for (const auto& entry : _entries) {
        if (entry->Domain() == domain) {
            return entry;
        }
    }
    auto entry = std::make_shared<AuthenticationDomain>(std::string(domain));
    _entries.push_back(entry);
    return entry;
}

void AuthenticationDomainRegistry::ResetDomain(std::string_view domain) {
    std::erase_if(_entries, [&](const auto& entry) { return entry->Domain() == domain; });
}

core::Routine AuthenticationDomainRegistry::GetHeaders(std::shared_ptr<AuthenticationDomain> entry, bool,
                                                       std::shared_ptr<HeaderTable> headers,
                                                       MessageCallback) {
    if (entry && headers) {
        for (const auto& [name, value] : entry->Headers()) {
            SetHeader(*headers, name, value);
        }
    }
    co_return;
}

void AuthenticationDomainRegistry::SetBasicAuthCredentials(const std::shared_ptr<AuthenticationDomain>& entry,
                                                           NetworkCredential credentials, bool) {
    if (entry) {
        entry->SetCredentials(std::move(credentials));
    }
}

std::shared_ptr<IBasicAuthenticationDialog> AuthenticationDomainRegistry::ShowBasicAuthenticationUi(
    const std::shared_ptr<AuthenticationDomain>& entry) {
    return _dialogFactory ? _dialogFactory(entry) : nullptr;
}

}  // namespace qzr::platform
