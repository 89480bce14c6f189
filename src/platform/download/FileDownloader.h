#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/Routine.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestHandlerFactory.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationDomain.h"
#include "platform/auth/IAuthenticationManager.h"
#include "platform/auth/IDomainRequest.h"

namespace qzr::platform {

class CacheFileMapper;
class ILinkUrlProvider;

// One request of the open project: resolved through the offline copy's map and the package prefix, given
// its domain's credentials and headers, held at the domain's gate while its authentication is pending, and
// carried out by the handler that fits. Used once; main thread only. Always owned by a std::shared_ptr.
//
// Basic credentials are only handed to the transfer for https, or plain http to this machine; anywhere else
// they would cross the network readable by anyone on the way, so the request goes without them.
class FileDownloader final : public IFileDownloader,
                             public IDomainRequest,
                             public std::enable_shared_from_this<FileDownloader> {
public:
    using MessageCallback = std::function<void(const std::string& text, bool isError)>;

    // The handlers carry out the request and report its failure. The map and the provider may be null;
    // without an authentication registry the request belongs to no domain (no login, no credentials).
    FileDownloader(RequestHandlerFactory handlers, std::shared_ptr<CacheFileMapper> cacheFileMapper,
                   std::shared_ptr<const ILinkUrlProvider> modelFilePathProvider,
                   IAuthenticationManager* authenticationManager = nullptr);

    void Init(const std::string& filePath) override;
    void Init(std::shared_ptr<RequestPath> options) override;
    // A login request for the domain: its progress and error texts go to the callback. With
    // `optionalFile` the file's absence is an answer, not an error worth a log line.
    void LoginDomain(const std::string& authenticationDomain, const std::string& filePath,
                     MessageCallback messageCallback, bool optionalFile = false);
    // Ends the request at once: done, 401, "Canceled by QZR".
    void Cancel() override;
    void Dispose() {}

    shared::ChunkedData Buffer() const override;
    bool IsDone() const override;
    // UTF-8 unless a byte order mark names another encoding; the mark is not part of the text.
    std::string Text() const override;
    std::optional<std::string> ErrorMessage() const override;
    std::string Url() const override;
    std::shared_ptr<RequestPath> Path() const override { return _path; }
    std::int64_t ResponseCode() const override;

    // The key of the domain entry; settable before Init, the request URL by default.
    const std::optional<std::string>& AuthenticationDomain() const { return _authenticationDomain; }
    void SetAuthenticationDomain(std::string domain) { _authenticationDomain = std::move(domain); }

    const std::shared_ptr<HttpRequestOptions>& SentOptions() const { return _httpRequestOptions; }

    core::Routine StartInternal() override;

private:
    void InternalInit(std::shared_ptr<RequestPath> path);
    core::Routine PrepareRequest(bool doBasicAuth);
    // Why a basic challenge of a login cannot be answered (plain http, or a challenge from another
    // origin than the request's); none when the dialog may ask.
    std::optional<std::string> BasicLoginRefusal() const;
    void OnBasicAuthNecessary(bool necessary);
    void SetMessage(const std::string& message, bool isError);

    RequestHandlerFactory _handlers;
    std::shared_ptr<CacheFileMapper> _cacheFileMapper;
    std::shared_ptr<const ILinkUrlProvider> _modelFilePathProvider;
    IAuthenticationManager* _authenticationManager;
    std::shared_ptr<RequestHandlerBase> _requestHandler;
    bool _isHttpScheme = false;
    bool _waitingForAuth = false;
    std::shared_ptr<platform::AuthenticationDomain> _authEntry;
    std::shared_ptr<IBasicAuthenticationDialog> _basicAuthViewer;
    MessageCallback _messageCallback;
    bool _isLogin = false;
    std::optional<std::string> _loginErrorMessage;
    bool _firstUsage = true;
    std::shared_ptr<HttpRequestOptions> _httpRequestOptions;
    std::shared_ptr<RequestPath> _path;
    std::optional<std::string> _authenticationDomain;
};

// Downloaders bound to the open package's path provider and offline-copy map (either may be null) and to
// the authentication registry's domains (none without one), whose requests the given handlers carry out.
class FileDownloaderFactory final : public IFileDownloaderFactory {
public:
    FileDownloaderFactory(RequestHandlerFactory handlers,
                          std::shared_ptr<const ILinkUrlProvider> modelFilePathProvider,
                          std::shared_ptr<CacheFileMapper> cacheFileMapper,
                          IAuthenticationManager* authenticationManager = nullptr);
    std::shared_ptr<IFileDownloader> Create() override;

private:
    RequestHandlerFactory _handlers;
    std::shared_ptr<const ILinkUrlProvider> _modelFilePathProvider;
    std::shared_ptr<CacheFileMapper> _cacheFileMapper;
    IAuthenticationManager* _authenticationManager;
};

}  // namespace qzr::platform
