#include "platform/auth/AuthenticationDomain.h"

#include "core/logging/IDebugLogger.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

AuthenticationDomain::AuthenticationDomain(std::string domain) : _domain(std::move(domain)) {}

AuthenticationDomain::~AuthenticationDomain() {
    if (_oidcClient) {
        _oidcClient->TokenChanged().Unsubscribe(_tokenSubscription);
    }
}

void AuthenticationDomain::EnqueueRequest(std::shared_ptr<IDomainRequest> request) {
    if (!request) {
        return;
    }
    if (!_authIsPending) {
        core::ExecutionController::StartRoutine(request->StartInternal());
        return;
    }
    _downloaders.push_back(std::move(request));
    if (!_requestHandlerRunning) {
        _requestHandlerRunning = true;
        _requestHandler = core::ExecutionController::StartRoutine(HandleRequests(shared_from_this()));
    }
}

core::Routine AuthenticationDomain::HandleRequests(std::shared_ptr<AuthenticationDomain> self) {
    while (!self->_downloaders.empty() && self->_authIsPending) {
        std::shared_ptr<IDomainRequest> next = std::move(self->_downloaders.front());
        self->_downloaders.pop_front();
        try {
            co_yield next->StartInternal();
        } catch (const std::exception& e) {
            // One failing request must not leave the others waiting at the gate for ever.
            self->LogError(e.what());
        }
    }
    std::deque<std::shared_ptr<IDomainRequest>> waiting;
    waiting.swap(self->_downloaders);
    self->_requestHandlerRunning = false;
    self->_requestHandler = {};
    for (auto& request : waiting) {
        self->EnqueueRequest(std::move(request));
    }
}

void AuthenticationDomain::CancelOutstandingRequests() {
    while (!_downloaders.empty()) {
        std::shared_ptr<IDomainRequest> request = std::move(_downloaders.front());
        _downloaders.pop_front();
        request->Cancel();
    }
}

void AuthenticationDomain::SetOidcClient(std::shared_ptr<IOidcHandler> handler) {
    if (_oidcClient) {
        _oidcClient->TokenChanged().Unsubscribe(_tokenSubscription);
        _tokenSubscription = 0;
    }
    _oidcClient = std::move(handler);
    if (_oidcClient) {
        _tokenSubscription = _oidcClient->TokenChanged().Subscribe([this] {
            UpdateOidcHeader();
            // The provider ended the session: requests wait at the gate again until a new login settles it.
            if (_oidcClient && _oidcClient->IsError() && !_oidcClient->AccessToken()) {
                _authIsPending = true;
            }
        });
    }
    UpdateOidcHeader();
}

void AuthenticationDomain::UpdateOidcHeader() {
    std::string value = "Bearer ";
    if (_oidcClient) {
        if (auto token = _oidcClient->AccessToken()) {
            value += *token;
        }
    }
    SetHeader(_headers, "Authorization", value);
    if (_authConfig && _authConfig->Oidc) {
        for (const auto& [name, header] : _authConfig->Oidc->AuthorizationHeaders) {
            SetHeader(_headers, name, header);
        }
    }
}

void AuthenticationDomain::Log(std::string_view message) const {
    core::Logger().Log("[" + RedactUri(_domain) + "]: " + std::string(message));
}

void AuthenticationDomain::LogError(std::string_view message) const {
    core::Logger().LogError("[" + RedactUri(_domain) + "]: " + std::string(message));
}

}  // namespace qzr::platform
